// A figure's value comes first, then its stretch: "..40@0..499" is at
// most 40 in the stretch from 0 to 499. A measure asked for twice is one
// measure, whose bounds narrow, so that its CSV column comes once.

#include "conditions.h"

#include "decimal_integer.h"

#include <algorithm>
#include <array>

namespace {

// The largest factor readFactor accepts, in whole units; it is multiplied by thousandthsOfOne
// before the comparison, so "1000" passes and "1000.001" is refused.
constexpr std::int64_t largestFactor = 1000;
// Decimals allowed after the point; the whole part may have one digit more, so that "1000" fits.
constexpr std::size_t mostDecimals = 3;
constexpr std::int64_t decimalBase = 10;

// Prefix of refusals: the option's name, then its value as echoedArgument renders it.
std::string quotedOption(std::string_view name, std::string_view value) {
    return std::string(name) + " " + echoedArgument(value);
}

// Reads the stretch after the "@" of the option's value.
std::string readStretch(std::string_view name, std::string_view value, std::string_view text, Stretch& stretch) {
    // An "@" with nothing after it is refused here, before readInterval sees an empty text.
    if (text.empty())
        return quotedOption(name, value) + " : il manque le tron\xE7on apr\xE8s @ (A..B, A.., ..B ou un seul x)";
    std::int64_t first = 0;
    std::int64_t last = 0;
    // The limits handed to readInterval are the int32 range, and the casts below rely on them.
    std::string problem =
        readInterval(text, "le tron\xE7on de " + std::string(name), INT32_MIN, INT32_MAX, first, last);
    stretch = {static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
    return problem;
}

// A measure's identity is its figure, window and stretch; bounds are left out, so that a repeated
// condition finds the earlier one and narrows it.
bool sameMeasure(const Measure& left, const Measure& right) {
    return left.figure == right.figure && left.window == right.window && left.stretch.first == right.stretch.first &&
           left.stretch.last == right.stretch.last;
}

// Adds measure, or narrows the bounds of the same one given before; sets
// place to where it is.
std::string addMeasure(Constraints& constraints, const Measure& measure, std::size_t& place) {
    std::vector<Measure>& measures = constraints.measures;
    const auto same = std::find_if(measures.begin(), measures.end(),
                                   [&](const Measure& given) { return sameMeasure(given, measure); });
    // When nothing matches, place equals measures.size(), which is the index push_back gives the
    // new measure below, so place is right on both paths.
    place = static_cast<std::size_t>(same - measures.begin());
    if (same != measures.end()) {
        // A repeat only narrows. For example, --count ..60@0..249 and then --count 10..@0..249
        // leave one measure bounded 10..60, so the limit below never refuses it.
        narrow(same->bounds, measure.bounds);
        return {};
    }
    if (measures.size() == mostMeasures)
        return "au plus " + std::to_string(mostMeasures) +
               " figures de fen\xEAtres et de tron\xE7ons par recherche, les tron\xE7ons de --rising compris";
    measures.push_back(measure);
    return {};
}

// --count, --longest-gap or --densest: the figure's interval, then
// perhaps "@" and its stretch.
std::string addFigure(std::string_view name, std::string_view value, Constraints& constraints) {
    Measure measure;
    std::string_view rest = value;
    // A count may reach INT64_MAX, while a gap is a difference of int32 positions, so
    // --longest-gap is capped at INT32_MAX.
    std::int64_t highest = INT64_MAX;
    if (name == "--densest") {
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos)
            return "--densest attend FEN\xCATRE:INTERVALLE, par exemple 100:5.. ou 100:..12@0..499";
        // The window is the part before the colon, from 1 to INT32_MAX; the interval and stretch
        // are read from what follows it.
        if (std::string problem =
                readArgument(rest.substr(0, colon), "la fen\xEAtre de --densest", 1, INT32_MAX, measure.window);
            !problem.empty())
            return problem;
        measure.figure = Figure::densest;
        rest = rest.substr(colon + 1);
    } else if (name == "--longest-gap") {
        measure.figure = Figure::longestGap;
        highest = INT32_MAX;
    }
    // Without "@", find gives npos and substr keeps the whole rest as the interval.
    const std::size_t atSign = rest.find('@');
    const std::string_view interval = rest.substr(0, atSign);
    // A window's interval may be empty: the window is then only measured.
    if (!interval.empty() || measure.figure != Figure::densest) {
        if (std::string problem =
                readInterval(interval, name, 0, highest, measure.bounds.lowest, measure.bounds.highest);
            !problem.empty())
            return problem;
    }
    // The full value is passed along so that a refusal quotes the option as the user gave it.
    if (atSign != std::string_view::npos) {
        if (std::string problem = readStretch(name, value, rest.substr(atSign + 1), measure.stretch); !problem.empty())
            return problem;
    }
    // A whole-level count or gap narrows the single field for that figure instead of adding a
    // column: "--count 130.." raises constraints.count.lowest to 130. A window has no such field,
    // so it always becomes a measure.
    if (wholeLevel(measure.stretch) && measure.figure != Figure::densest) {
        narrow(measure.figure == Figure::count ? constraints.count : constraints.longestGap, measure.bounds);
        return {};
    }
    std::size_t place = 0;
    return addMeasure(constraints, measure, place);
}

// A factor such as 1.5, or 1,5 as French writes it, in thousandths.
bool readFactor(std::string_view text, std::uint32_t& thousandths) {
    // "." and "," are both accepted as the decimal point.
    const std::size_t point = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? "" : text.substr(point + 1);
    const auto digitsOnly = [](std::string_view digits) {
        return std::all_of(digits.begin(), digits.end(), [](char digit) { return digit >= '0' && digit <= '9'; });
    };
    // Refuses an empty or non-digit part, more than four whole digits or three decimals, and a
    // point with nothing after it, such as "1.".
    if (whole.empty() || whole.size() > mostDecimals + 1 || decimals.size() > mostDecimals || !digitsOnly(whole) ||
        !digitsOnly(decimals) || (point != std::string_view::npos && decimals.empty()))
        return false;
    std::int64_t value = 0;
    for (const char digit : whole)
        value = value * decimalBase + (digit - '0');
    std::int64_t fraction = 0;
    // Each decimal is worth a tenth of the previous one: in "1.25", the 2 counts thousandthsOfOne
    // / 10 twice and the 5 counts thousandthsOfOne / 100 five times.
    std::int64_t scale = thousandthsOfOne;
    for (const char digit : decimals) {
        scale /= decimalBase;
        fraction += (digit - '0') * scale;
    }
    value = value * thousandthsOfOne + fraction;
    // Zero, including "0.000", is refused, as is anything above largestFactor.
    if (value <= 0 || value > largestFactor * thousandthsOfOne)
        return false;
    thousandths = static_cast<std::uint32_t>(value);
    return true;
}

// --rising N or N:FACTOR.
std::string addRising(std::string_view value, Constraints& constraints) {
    const std::size_t colon = value.find(':');
    Rising rising;
    std::int64_t stretches = 0;
    // At least two stretches, since a rise compares neighbours, and at most mostMeasures, since
    // each stretch may need a column.
    if (std::string problem = readArgument(value.substr(0, colon), "--rising", 2, mostMeasures, stretches);
        !problem.empty())
        return problem;
    rising.stretches = static_cast<std::uint32_t>(stretches);
    // Without a colon, the factor stays as Rising sets it by default.
    if (colon != std::string_view::npos && !readFactor(value.substr(colon + 1), rising.factorThousandths))
        return "--rising : le facteur \"" + echoedArgument(value.substr(colon + 1)) +
               "\" n'est pas un nombre de 0,001 \xE0 1000 d'au plus trois d\xE9"
               "cimales, comme 1.5";
    // The same cut given twice must rise by both factors: by the larger.
    for (Rising& given : constraints.risings) {
        // Risings are merged by their number of stretches alone; the larger factor implies the
        // smaller one.
        if (given.stretches == rising.stretches) {
            given.factorThousandths = std::max(given.factorThousandths, rising.factorThousandths);
            return {};
        }
    }
    constraints.risings.push_back(rising);
    return {};
}

}  // namespace

bool isConditionOption(std::string_view name) {
    // The seven option names routed to addCondition.
    constexpr std::array<std::string_view, 7> conditions{"--count",   "--longest-gap", "--densest", "--clear-start",
                                                         "--first-x", "--last-x",      "--rising"};
    return std::find(conditions.begin(), conditions.end(), name) != conditions.end();
}

std::string addCondition(std::string_view name, std::string_view value, Constraints& constraints) {
    if (name == "--rising")
        return addRising(value, constraints);
    // Repeats of --clear-start keep the largest, which is the strictest.
    if (name == "--clear-start") {
        std::int64_t clearStart = 0;
        std::string problem = readArgument(value, name, INT32_MIN, INT32_MAX, clearStart);
        constraints.clearStart = std::max(constraints.clearStart, clearStart);
        return problem;
    }
    // The first and last x intervals intersect across repeats, as the figures do.
    if (name == "--first-x" || name == "--last-x") {
        Bounds given;
        std::string problem = readInterval(value, name, INT32_MIN, INT32_MAX, given.lowest, given.highest);
        narrow(name == "--first-x" ? constraints.firstX : constraints.lastX, given);
        return problem;
    }
    // Whatever remains is --count, --longest-gap or --densest.
    return addFigure(name, value, constraints);
}

std::string finishConditions(Constraints& constraints, std::int32_t levelLength) {
    // The partition comes before the rising stretches are added, so the places recorded in
    // rising.of below still point to the same measures afterwards. The stable partition also keeps
    // the order in which options were given.
    std::stable_partition(constraints.measures.begin(), constraints.measures.end(),
                          [](const Measure& measure) { return wholeLevel(measure.stretch); });
    for (Rising& rising : constraints.risings) {
        const std::int64_t stretches = rising.stretches;
        // Each stretch needs at least one unit, so a length below the number of stretches,
        // including zero or a negative length, is refused.
        if (levelLength < stretches)
            return "--rising " + std::to_string(stretches) + " : la longueur " + std::to_string(levelLength) +
                   " ne se coupe pas en " + std::to_string(stretches) + " tron\xE7ons d'au moins une unit\xE9";
        // Stretch k holds the x from k / stretches of the length, inclusive,
        // to (k + 1) / stretches of it, exclusive.
        const auto from = [&](std::int64_t stretch) { return (stretch * levelLength + stretches - 1) / stretches; };
        for (std::int64_t stretch = 0; stretch < stretches; ++stretch) {
            Measure count;
            // A lowest bound of 0 lets any count pass on its own; only the rise compares it.
            count.bounds.lowest = 0;
            count.stretch.first = static_cast<std::int32_t>(from(stretch));
            // The last stretch keeps its default end, so it reaches the end of the level.
            if (stretch + 1 < stretches)
                count.stretch.last = static_cast<std::int32_t>(from(stretch + 1) - 1);
            std::size_t place = 0;
            // An identical count given by the user is reused: with a length of 1000, --count
            // ..60@0..249 and --rising 4 share one column.
            if (std::string problem = addMeasure(constraints, count, place); !problem.empty())
                return problem;
            // Records the column for rises, which reads the measured counts through rising.of.
            rising.of[static_cast<std::size_t>(stretch)] = static_cast<std::uint8_t>(place);
        }
    }
    return {};
}
