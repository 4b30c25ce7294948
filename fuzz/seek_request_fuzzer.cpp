// Property fuzzer for levelseek's command line: arbitrary bytes, one
// argument a line, go to its reader. A refusal must be one short line; an
// accepted request must hold together (every range in order, or refused as
// having no value in common, the window at least 1, every stretch in order)
// and read back the same when written out again as arguments.

#include "seek_request.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The longest refusal, in bytes, still taken as one short line.
constexpr std::size_t longestProblem = 200;
// Thousandths in one, for writing a rising level's factor back as a decimal.
constexpr std::uint32_t thousand = 1000;

// A broken promise prints which one and aborts, so that the fuzzer records the input as a crash.
void require(bool holds, const char* promise) {
    if (!holds) {
        static_cast<void>(std::fprintf(stderr, "broken promise: %s\n", promise));
        std::abort();
    }
}

// Both ends are written, even the INT64_MIN or INT64_MAX of an open end, so the reader must take
// those as bounds for the round trip to hold.
std::string range(const Bounds& bounds) {
    return std::to_string(bounds.lowest) + ".." + std::to_string(bounds.highest);
}

bool same(const Bounds& left, const Bounds& right) {
    return left.lowest == right.lowest && left.highest == right.highest;
}

// A measure's figure, window and stretch are compared through its column name, then its bounds; a
// rising level is compared on its stretch count and factor only.
bool sameMeasures(const Constraints& left, const Constraints& right) {
    if (left.measures.size() != right.measures.size() || left.risings.size() != right.risings.size())
        return false;
    for (std::size_t index = 0; index < left.measures.size(); ++index) {
        const Measure& one = left.measures[index];
        const Measure& other = right.measures[index];
        if (columnName(one) != columnName(other) || !same(one.bounds, other.bounds))
            return false;
    }
    for (std::size_t index = 0; index < left.risings.size(); ++index) {
        if (left.risings[index].stretches != right.risings[index].stretches ||
            left.risings[index].factorThousandths != right.risings[index].factorThousandths)
            return false;
    }
    return true;
}

// The request written out as arguments: every option that differs from its
// default, with its value after "=" or as the next argument.
std::vector<std::string> written(const SeekRequest& request) {
    // A default request, to tell which options differ from their defaults and must be written.
    const SeekRequest defaults;
    const Constraints& constraints = request.constraints;
    std::vector<std::string> arguments;
    // A seed list replaces the seed range, so only one of the two forms is written.
    if (request.seedsFrom.empty())
        arguments.push_back("--seeds=" + std::to_string(request.firstSeed) + ".." + std::to_string(request.lastSeed));
    else
        arguments.insert(arguments.end(), {"--seeds-from", request.seedsFrom, "--skip", std::to_string(request.skip)});
    if (!same(constraints.count, defaults.constraints.count))
        arguments.insert(arguments.end(), {"--count", range(constraints.count)});
    if (!same(constraints.longestGap, defaults.constraints.longestGap))
        arguments.insert(arguments.end(), {"--longest-gap", range(constraints.longestGap)});
    if (constraints.clearStart != defaults.constraints.clearStart)
        arguments.insert(arguments.end(), {"--clear-start", std::to_string(constraints.clearStart)});
    for (const Measure& measure : constraints.measures) {
        const std::string stretch = "@" + stretchText(measure.stretch);
        // A densest window with bounds that let every value through is written with an empty
        // range, as "--densest=100:@..".
        if (measure.figure == Figure::densest)
            arguments.push_back("--densest=" + std::to_string(measure.window) + ":" +
                                (unbounded(measure.bounds) ? "" : range(measure.bounds)) + stretch);
        else
            arguments.push_back(std::string(measure.figure == Figure::count ? "--count=" : "--longest-gap=") +
                                range(measure.bounds) + stretch);
    }
    // The factor is written with three decimals: 1500 gives "1.500", and 2050 gives "2" then
    // to_string(1050) without its first digit, "050", so "2.050".
    for (const Rising& rising : constraints.risings)
        arguments.push_back("--rising=" + std::to_string(rising.stretches) + ":" +
                            std::to_string(rising.factorThousandths / thousand) + "." +
                            std::to_string(thousand + rising.factorThousandths % thousand).substr(1));
    if (request.mostMatches != 0)
        arguments.insert(arguments.end(), {"--first", std::to_string(request.mostMatches)});
    if (request.threads != 0)
        arguments.insert(arguments.end(), {"--threads", std::to_string(request.threads)});
    if (request.csv)
        arguments.emplace_back("--csv");
    if (!request.header)
        arguments.emplace_back("--no-header");
    // The four limits follow "--", so a negative limit cannot be read as an option.
    arguments.emplace_back("--");
    for (const std::int32_t limit :
         {request.limits.levelLength, request.limits.maxDistance, request.limits.maxSpeedX, request.limits.maxSpeedY})
        arguments.push_back(std::to_string(limit));
    return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> arguments;
    // Each line is one argument, the last one included: "a\nb" gives "a" and "b", "a\n" gives "a"
    // and "", and empty input gives one empty argument. Once end reaches the size, begin passes it
    // and the loop stops.
    for (std::size_t begin = 0; begin <= input.size();) {
        const std::size_t end = std::min(input.find('\n', begin), input.size());
        arguments.push_back(input.substr(begin, end - begin));
        begin = end + 1;
    }
    SeekRequest request;
    const std::string problem = parseSeekRequest(arguments, request);
    // A refusal must fit in longestProblem bytes and hold no line feed; nothing else is checked on
    // a refused request.
    if (!problem.empty()) {
        require(problem.size() <= longestProblem && problem.find('\n') == std::string::npos,
                "a refusal is one short line");
        return 0;
    }
    // A request for help or the version carries no search to check.
    if (request.help || request.version)
        return 0;
    const Constraints& constraints = request.constraints;
    // The seeds are held wider than 32 bits, so the reader must keep them within 32-bit values and
    // in order.
    require(request.firstSeed <= request.lastSeed && request.firstSeed >= INT32_MIN && request.lastSeed <= INT32_MAX,
            "the seeds are a range of 32-bit values in order");
    // Conditions add up: two intervals of one figure may have no value in
    // common, which the search refuses before any scan.
    bool disjoint = constraints.count.lowest > constraints.count.highest ||
                    constraints.longestGap.lowest > constraints.longestGap.highest ||
                    constraints.firstX.lowest > constraints.firstX.highest ||
                    constraints.lastX.lowest > constraints.lastX.highest;
    for (const Measure& measure : constraints.measures)
        disjoint = disjoint || measure.bounds.lowest > measure.bounds.highest;
    // The reader accepts bounds that cross, so such a request must be refused by
    // impossibleCondition() with its words for no value in common, and is not written back.
    if (disjoint) {
        require(impossibleCondition(request).find("aucune valeur en commun") != std::string::npos,
                "intervals with no value in common are refused");
        return 0;
    }
    require(constraints.measures.size() <= mostMeasures, "the measures are bounded");
    for (const Measure& measure : constraints.measures) {
        require(measure.stretch.first <= measure.stretch.last, "a stretch is in order");
        // A window of at least one unit exactly when the figure is densest, so every other figure
        // carries window 0.
        require((measure.figure == Figure::densest) == (measure.window >= 1), "a window is at least one unit");
        // A count or a longest gap of the whole level belongs in constraints.count or
        // constraints.longestGap, never among the measures.
        require(!wholeLevel(measure.stretch) || measure.figure == Figure::densest,
                "a count or gap of the whole level is not a stretch's");
    }
    for (const Rising& rising : constraints.risings) {
        // Each stretch of a rising level must point at a measure that exists and is a count.
        for (std::uint32_t stretch = 0; stretch < rising.stretches; ++stretch)
            require(rising.of[stretch] < constraints.measures.size() &&
                        constraints.measures[rising.of[stretch]].figure == Figure::count,
                    "a rising level counts its stretches");
    }
    require(request.threads <= mostThreads, "the threads are bounded");

    // The round trip: the accepted request is written out as arguments, read again, and must be
    // accepted.
    const std::vector<std::string> again = written(request);
    SeekRequest reread;
    require(parseSeekRequest(std::vector<std::string_view>(again.begin(), again.end()), reread).empty(),
            "a request written out is accepted");
    // Every field that written() sets must read back unchanged; the measures and rising levels are
    // compared by sameMeasures().
    require(
        reread.firstSeed == request.firstSeed && reread.lastSeed == request.lastSeed &&
            same(reread.constraints.count, constraints.count) &&
            same(reread.constraints.longestGap, constraints.longestGap) &&
            sameMeasures(reread.constraints, constraints) && reread.constraints.clearStart == constraints.clearStart &&
            reread.mostMatches == request.mostMatches && reread.threads == request.threads &&
            reread.csv == request.csv && reread.header == request.header && reread.seedsFrom == request.seedsFrom &&
            reread.skip == request.skip && reread.limits.levelLength == request.limits.levelLength &&
            reread.limits.maxDistance == request.limits.maxDistance &&
            reread.limits.maxSpeedX == request.limits.maxSpeedX && reread.limits.maxSpeedY == request.limits.maxSpeedY,
        "a request written out reads back the same");
    return 0;
}
