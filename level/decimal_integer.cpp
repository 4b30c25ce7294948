/*
 * Reads decimal integers from text a person typed and turns any failure into one French message.
 * readInteger() only sorts text into integer, not an integer or too large; readArgument() adds the
 * bound check and the message; readInterval() splits on the first ".." and hands each end to
 * readArgument(). Every quoted argument goes through echoedArgument().
 */
#include "decimal_integer.h"

#include "user_text.h"

#include <algorithm>
#include <charconv>
#include <limits>

IntegerReading readInteger(std::string_view text, std::int64_t& value) {
    std::string_view digits = text;
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+'))
        digits.remove_prefix(1);
    // The digit check comes before from_chars, so a blank, a second sign or any other byte is
    // notInteger rather than a partial read.
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char character) { return character >= '0' && character <= '9'; }))
        return IntegerReading::notInteger;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // 2^63, the magnitude of INT64_MIN: a negative value may reach it, a positive one stops one
    // below. "-9223372036854775808" is accepted and "9223372036854775808" is tooLarge; from_chars
    // fails only on runs beyond 2^64 - 1, which are tooLarge as well.
    constexpr auto largestMagnitude = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    if (error != std::errc() || magnitude > largestMagnitude - (negative ? 0 : 1))
        return IntegerReading::tooLarge;
    // Negating in unsigned arithmetic and then converting keeps 2^63 well defined: it becomes
    // INT64_MIN. Value is written only here, so on notInteger or tooLarge it keeps what the caller
    // had.
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return IntegerReading::integer;
}

std::string echoedArgument(std::string_view text) {
    constexpr std::size_t longestEchoed = 40;
    // The cut is made before marking, so the "..." added after it is outside the user's bytes.
    const bool cut = text.size() > longestEchoed;
    return markedUserBytes(text.substr(0, longestEchoed)) + (cut ? "..." : "");
}

std::string readArgument(std::string_view text, std::string_view what, std::int64_t lowest, std::int64_t highest,
                         std::int64_t& value) {
    const IntegerReading reading = readInteger(text, value);
    if (reading == IntegerReading::notInteger)
        return std::string(what) + " : \"" + echoedArgument(text) + "\" n'est pas un nombre entier";
    const bool fits = reading == IntegerReading::integer;
    // Only a value that was read and lies from lowest to highest is accepted, with an empty
    // string.
    if (fits && value >= lowest && value <= highest)
        return {};
    // A bound of 2^63 - 1 only says "no bound" to a reader: name the other.
    if (highest == INT64_MAX)
        return std::string(what) + " : " + echoedArgument(text) +
               (fits ? " est inf\xE9rieur \xE0 " + std::to_string(lowest) : std::string(" est bien trop grand"));
    // Both bounds are real here, so the message gives the whole range.
    return std::string(what) + " : " + echoedArgument(text) + " est hors de " + std::to_string(lowest) + " \xE0 " +
           std::to_string(highest);
}

std::string readInterval(std::string_view text, std::string_view what, std::int64_t lowest, std::int64_t highest,
                         std::int64_t& first, std::int64_t& last) {
    // The first ".." is the separator: "1...5" leaves ".5" as the high end, which is not an
    // integer.
    const std::size_t dots = text.find("..");
    // Open ends keep these defaults: ".." alone yields lowest..highest with no problem.
    first = lowest;
    last = highest;
    if (dots == std::string_view::npos) {
        std::string problem = readArgument(text, what, lowest, highest, first);
        // A single N is N..N; last is copied even when reading N failed.
        last = first;
        return problem;
    }
    std::string problem;
    const std::string_view low = text.substr(0, dots);
    const std::string_view high = text.substr(dots + 2);
    if (!low.empty())
        problem = readArgument(low, what, lowest, highest, first);
    // The high end is read only once the low end has been read without a problem, so the message
    // names the first fault.
    if (problem.empty() && !high.empty())
        problem = readArgument(high, what, lowest, highest, last);
    // Checked only when both ends were read: "9..3" is refused with both values named.
    if (problem.empty() && first > last)
        problem = std::string(what) + " : le minimum " + std::to_string(first) + " d\xE9passe le maximum " +
                  std::to_string(last);
    return problem;
}
