// The estimate before a scan.

#include "match_estimate.h"

#include "search_console.h"

#include <algorithm>
#include <cmath>

namespace {

// z for a two-sided 95% range; the spread is 1.96 times sqrt(found), the Poisson law's standard
// deviation.
constexpr double twoSided95 = 1.96;
constexpr double ruleOfThree = 3;  // no event in n trials: a rate of at most 3 / n, at 95%
// Counts below 100 are shown whole; from 100 up, roughCount keeps two significant digits.
constexpr double significant = 100;

// A fixed scramble of index (splitmix64's finaliser), so that the same
// range always gives the same sample.
std::uint64_t mixed(std::uint64_t index) {
    constexpr std::uint64_t golden = 0x9E3779B97F4A7C15U;
    constexpr std::uint64_t firstFactor = 0xBF58476D1CE4E5B9U;
    constexpr std::uint64_t secondFactor = 0x94D049BB133111EBU;
    constexpr unsigned firstShift = 30;
    constexpr unsigned secondShift = 27;
    constexpr unsigned lastShift = 31;
    // Depends on index alone, so a given range and count always yield the same sample.
    std::uint64_t value = index + golden;
    value = (value ^ (value >> firstShift)) * firstFactor;
    value = (value ^ (value >> secondShift)) * secondFactor;
    return value ^ (value >> lastShift);
}

}  // namespace

std::vector<std::int32_t> sampleSeeds(std::int64_t firstSeed, std::int64_t lastSeed, std::uint64_t count) {
    const auto total = static_cast<std::uint64_t>(lastSeed - firstSeed + 1);
    // With count at most total, each stratum is at least one seed wide, so the modulo below never
    // divides by zero.
    count = std::min(count, total);
    std::vector<std::int32_t> seeds;
    seeds.reserve(count);
    // One seed drawn in each of count equal strata: nearby seeds' levels
    // are alike, so a fixed stride could keep a biased set.
    for (std::uint64_t index = 0; index < count; ++index) {
        // For total 10 and count 4, strata start at 0, 2, 5, 7 with widths 2, 3, 2, 3.
        const std::uint64_t start = index * total / count;
        const std::uint64_t width = (index + 1) * total / count - start;
        seeds.push_back(static_cast<std::int32_t>(firstSeed + static_cast<std::int64_t>(start + mixed(index) % width)));
    }
    return seeds;
}

MatchEstimate estimateMatches(std::uint64_t found, std::uint64_t tried, std::uint64_t total) {
    // For found 100, tried 1000, total 10000: scale 10, spread 19.6, expected 1000, range 804 to
    // 1196.
    const double scale = static_cast<double>(total) / static_cast<double>(tried);
    const auto seen = static_cast<double>(found);
    if (found == 0)
        return {0, 0, std::min(static_cast<double>(total), ruleOfThree * scale)};
    const double spread = twoSided95 * std::sqrt(seen);
    // The low end is clamped at zero when 1.96 sqrt(seen) exceeds seen, that is for 1 to 3 found.
    return {seen * scale, std::max(seen - spread, 0.0) * scale,
            std::min((seen + spread) * scale, static_cast<double>(total))};
}

std::string roughCount(double count, double (*round)(double)) {
    if (count < significant)
        return grouped(static_cast<std::uint64_t>(round(count)));
    // unit is a tenth of the leading power of ten: 1234 gives unit 100, then 1200 rounded or 1300
    // with ceil.
    const double unit = std::pow(10.0, std::floor(std::log10(count)) - 1);
    return grouped(static_cast<std::uint64_t>(round(count / unit) * unit));
}

std::string estimateText(const MatchEstimate& estimate, std::uint64_t found, std::uint64_t tried) {
    const std::string after = grouped(tried) + (tried == 1 ? " graine essay\xE9"
                                                             "e"
                                                           : " graines essay\xE9"
                                                             "es");
    // With nothing found, only an upper bound is given, rounded up.
    if (found == 0)
        return "aucune graine sur " + after + " : peut-\xEAtre aucune dans tout l'intervalle (au plus environ " +
               roughCount(estimate.highest, [](double value) { return std::ceil(value); }) + ")";
    return "environ " + roughCount(estimate.expected, [](double value) { return std::round(value); }) +
           " graines attendues (de " + roughCount(estimate.lowest, [](double value) { return std::floor(value); }) +
           " \xE0 " + roughCount(estimate.highest, [](double value) { return std::ceil(value); }) + "), d'apr\xE8s " +
           after;
}
