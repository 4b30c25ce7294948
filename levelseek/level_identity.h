// From a level file and a seed to the four limits that made it, if any:
// pure computation over the file's lines and the seed's values of random().
//
// Each limit is found by what the draw does with it. A gap is the first
// value of its asteroid modulo |maxDistance|, so |maxDistance| divides
// every value less its gap and lies above every gap; the same holds for
// |maxSpeedX - 1| with speedX - 1. A vertical speed is (v mod K) - maxSpeedY
// with K = |2 maxSpeedY| (wrapped): K is one of the few that the first line
// allows (its value and speed tie 2 maxSpeedY to an odd multiple of K,
// modulo 2^32), and each line after keeps those that still fit. The length
// lies between the last two positions.
#pragma once

#include "level.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One line of a level file beside the four values of random() that drew it.
struct DrawnLine {
    Asteroid asteroid;             // as the file has it
    std::int32_t previousX = 0;    // x of the line before, 0 for the first
    std::uint32_t values[4] = {};  // 0 to 2^31 - 1: the values for the gap, speedY, speedX and y, in the order drawn
};

// The magnitudes K from lowest on for which value mod K gave each
// remainder seen.
struct DivisorLimit {
    std::uint64_t divides = 0;  // every K divides this; 0 while no value exceeded its remainder
    std::int64_t lowest = 1;    // every K is at least this
    bool impossible = false;    // a remainder above its value was seen
};

// The possible K = |2 maxSpeedY| (wrapped) and what they are checked with.
struct SpeedYLimit {
    bool started = false;
    std::uint32_t firstValue = 0;       // the first line's value for speedY
    std::int32_t firstSpeed = 0;        // the first line's speedY
    std::vector<std::uint32_t> moduli;  // the K still possible, even, 2 to 2^31, ascending
};

// What the lines added so far allow of the three limits that shape them.
struct LevelInference {
    DivisorLimit distance;  // |maxDistance|, 2 to 2^31
    DivisorLimit speedX;    // |maxSpeedX - 1| (wrapped), 1 to 2^31
    SpeedYLimit speedY;
};

// Returns whether some limits give line as well as every line added.
bool fits(const LevelInference& inference, const DrawnLine& line);

// Adds line. REQUIRES: fits(inference, line).
void addLine(LevelInference& inference, const DrawnLine& line);

// The values one limit could have had, as inclusive ranges, ascending.
using ValueRanges = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Four limits that give the lines added, and every value each could have
// had with some values of the others (a longer length may need a shorter
// distance).
struct IdentifiedLimits {
    LevelParameters limits;  // the seed is not set
    ValueRanges lengths;
    ValueRanges distances;
    ValueRanges speedsX;
    ValueRanges speedsY;
};

// Chooses the limits that give every line added and a length from
// lengthLowest to lengthHighest: the roundest length, the smallest
// magnitudes for the others (the roundest when any above a bound will
// do), as a designer would have typed them. nullopt when there are none.
// REQUIRES: at least one line was added.
std::optional<IdentifiedLimits> chooseLimits(const LevelInference& inference, std::int64_t lengthLowest,
                                             std::int64_t lengthHighest);

// The number from lowest to highest with the most zeros at its end, the
// nearest zero of those. REQUIRES: lowest <= highest.
std::int64_t roundest(std::int64_t lowest, std::int64_t highest);
