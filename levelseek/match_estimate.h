// How many matches a whole range holds, judged from a sample of it before a
// long scan: the seeds to try, spread evenly over the range, and the count
// to expect with its uncertainty. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// At most count seeds spread evenly from firstSeed to lastSeed, in
// ascending order: one, always the same, in each of count equal stretches.
// REQUIRES: firstSeed <= lastSeed, both 32-bit.
std::vector<std::int32_t> sampleSeeds(std::int64_t firstSeed, std::int64_t lastSeed, std::uint64_t count);

// The matches to expect among total seeds when found were found among
// tried, with a 95% range: the counts of a Poisson law around what was
// found, or, with none found, up to three times total / tried.
struct MatchEstimate {
    double expected = 0;
    double lowest = 0;
    double highest = 0;
};

// REQUIRES: 0 < tried <= total.
MatchEstimate estimateMatches(std::uint64_t found, std::uint64_t tried, std::uint64_t total);

// The sentence that says it, in French and ISO-8859-1, without "levelseek : "
// or a final period: "environ 1 100 graines attendues (de 900 à 1 300),
// d'après 200 000 graines essayées".
std::string estimateText(const MatchEstimate& estimate, std::uint64_t found, std::uint64_t tried);

// A count rounded by round to two significant digits, its thousands apart:
// down for a range's low end and up for its high end, so that the range
// said holds the one computed.
std::string roughCount(double count, double (*round)(double));
