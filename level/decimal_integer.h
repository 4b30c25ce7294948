// The one form of an integer that the three programs read from a person,
// in an argument, a line of a list or a column of levelseek's CSV: the
// form levelgen's dialogue reads, and the French words for an argument
// that is not one, or not within bounds. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class IntegerReading {
    integer,     // value holds it
    notInteger,  // not of the form
    tooLarge,    // of the form, beyond what 64 bits hold
};

// Reads the whole of text: an optional sign, + or -, then one or more
// decimal digits, leading zeros allowed ("+7" is 7, "058" is 58, "-0" is
// 0), and nothing else, no blank either.
IntegerReading readInteger(std::string_view text, std::int64_t& value);

// An argument quoted in a message: cut after 40 bytes, so that a message
// stays short, and set apart by userBytesMark (see user_text.h), so that
// it is shown as the user's bytes and not as text.
std::string echoedArgument(std::string_view text);

// Reads the whole of text, an integer, into value from lowest to highest.
// Returns what is wrong, in French and ISO-8859-1 after "what : ", without
// a final period, or an empty string.
std::string readArgument(std::string_view text, std::string_view what, std::int64_t lowest, std::int64_t highest,
                         std::int64_t& value);

// Reads MIN..MAX, MIN.., ..MAX, .. or a single integer N (N..N) into
// first and last, within lowest..highest; an open end is lowest or
// highest. Returns what is wrong, as readArgument() does.
std::string readInterval(std::string_view text, std::string_view what, std::int64_t lowest, std::int64_t highest,
                         std::int64_t& first, std::int64_t& last);
