// Many seeds' levels drawn side by side, one seed a lane of a vector: the
// C library's additive generator restated over lanes, and of the draw only
// what the figures need (the gap and the stop rule, with four values taken
// per asteroid). The kernels are compiled once per instruction set; the
// best one the processor has is chosen once, at run time. Every kernel is
// tested against the scalar draw with the C library's own generator.
#pragma once

#include "level.h"
#include "level_figures.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The most window tests and stretch tallies a query holds: a bound below
// and one above for each measure, or two points.
constexpr std::size_t mostWindowChecks = 2 * mostMeasures;
constexpr std::size_t mostStretchTallies = 2 * mostMeasures;

// A densest window tested at a fixed lag: whether some asteroid and the
// one lag asteroids before it both lie in the stretch, less than window
// units apart (then lag + 1 asteroids of the stretch share a window).
struct WindowCheck {
    std::uint32_t lag = 0;  // below the query's ring slots
    std::int32_t window = 1;
    std::int32_t first = INT32_MIN;  // the stretch, inclusive
    std::int32_t last = INT32_MAX;
    bool tooDense = false;  // finding it rejects the level; otherwise a level that never finds it is rejected
};

// What the lanes tally of the stretches, while some lane is from first to
// last: the longest gap of two successive asteroids in the stretch, or
// the asteroids below a point where a stretch starts or ends (first is
// the point, last the point less 1), whose differences are the counts.
struct StretchTally {
    std::int32_t first = INT32_MIN;  // inclusive
    std::int32_t last = INT32_MAX;
    bool gap = false;
};

// Where a measure's figure comes from among the tallies: an index, or one
// of these.
constexpr std::int8_t noAsteroidBelow = -1;     // a point no x lies below
constexpr std::int8_t everyAsteroidBelow = -2;  // a point beyond every x

// What a kernel needs: plain data, since the kernels share nothing else
// with the rest of the program.
struct LaneQuery {
    std::int32_t levelLength = 1;  // above 0
    std::uint32_t distance = 2;    // |maxDistance|, 2 to 2^31
    std::uint32_t multiplier = 0;  // with shift: gap = u - (((u * multiplier) >> 32) >> shift) * distance
    std::uint32_t shift = 0;
    bool keepsCount = true;                    // the figures' count is wanted; otherwise it is left 0
    bool keepsLongestGap = true;               // the figures' longest gap is wanted; otherwise it is left 0
    bool rejects = true;                       // levels are left as soon as they pass a limit below
    std::uint64_t mostAsteroids = UINT64_MAX;  // a level is rejected as soon as it has more
    std::int32_t clearStart = INT32_MIN;       // a level whose first x is below this is rejected
    std::int32_t longestGapLimit = INT32_MAX;  // a level with a longer gap is rejected
    // The tallies of stretches, with the order in which the lanes reach
    // them (by first) and leave them (by last), and room for their values,
    // lanes * stretchTallyCount of them, lane by lane. The asteroids below
    // a point are kept in 32 bits: a level of 2^32 asteroids leaves its
    // group to the library's draw.
    StretchTally stretchTallies[mostStretchTallies];
    std::size_t stretchTallyCount = 0;
    std::uint8_t byFirst[mostStretchTallies] = {};
    std::uint8_t byLast[mostStretchTallies] = {};
    std::uint64_t* stretchFigures = nullptr;
    // For each measure of the constraints: the tallies of the points where
    // its stretch starts and ends past it (a count), or of its gap.
    std::int8_t fromTally[mostMeasures] = {};
    std::int8_t toTally[mostMeasures] = {};
    // Densest windows, over a ring of the positions of the last ringSlots
    // asteroids of every lane (a power of two above every lag).
    WindowCheck windowChecks[mostWindowChecks];
    std::size_t windowCheckCount = 0;
    std::int32_t* ring = nullptr;
    std::size_t ringSlots = 0;
    // A window the ring cannot hold was left out: the levels that meet the
    // rest are to be measured by the library's draw.
    bool libraryDecides = false;
    // Read between rounds of asteroids, with __atomic_load_n: once true,
    // the draw is left unfinished. nullptr: never.
    const bool* stop = nullptr;
    // Asteroids drawn by the lanes that draw longest, added as the draw
    // goes, with __atomic_fetch_add, for a progress line. nullptr: not counted.
    std::uint64_t* drawn = nullptr;
};

// What the jump needs to examine a run of seeds on one value of the
// generator (see seed_jump.h): plain arrays, since the kernels must not
// compile the standard library's functions for their instruction sets.
constexpr std::size_t jumpWords = 31;  // the words a seed makes

struct JumpQuery {
    std::uint32_t coefficients[jumpWords] = {};  // of the value, over the seed's words
    std::uint32_t powers[jumpWords] = {};        // 16807^j modulo 2^31 - 1
    std::uint32_t divisor = 2;                   // the value is taken modulo this, 2 to 2^31...
    std::uint32_t multiplier = 0;                // (with shift, as LaneQuery's, for this divisor)
    std::uint32_t shift = 0;
    std::uint32_t remainder = 0;  // ...and must leave this
};

// The figures of one lane's level. A rejected level was left as soon as a
// limit was passed: its figures are partial, and it meets no constraints.
// The densest windows are not among the figures: the lanes only test them,
// and reject the levels that fail.
struct LaneFigures {
    LevelFigures figures;
    bool rejected = false;
};

enum class LaneOutcome {
    drawn,
    stopped,  // *query.stop became true: the figures are not written
    tooLong,  // a level reached 2^32 asteroids, more than the tallies of stretches hold: the figures are not written
};

struct LaneKernel {
    const char* name = "";  // the instruction set
    std::size_t lanes = 0;  // seeds per call
    // Draws the levels of seeds[0] to [lanes - 1], any seeds, into
    // figures[0] to [lanes - 1].
    // Its lanes draw in step, vectorsPerGroup vectors of lanesPerVector.
    LaneOutcome (*drawLevels)(const LaneQuery& query, const std::uint32_t* seeds, LaneFigures* figures) = nullptr;
    // Writes the first count values of the generator seeded with seeds[0]
    // to [lanes - 1]: values[k * lanes + lane] is the k-th value of that lane.
    void (*randomValues)(const std::uint32_t* seeds, std::size_t count, std::uint32_t* values) = nullptr;
    // Writes to found, in ascending order, the seeds of firstSeed to
    // firstSeed + count - 1 whose value of query leaves query.remainder,
    // and returns how many. Seed 0, which draws as seed 1 does, is never
    // among them: it is the caller's to examine.
    // REQUIRES: firstSeed + count - 1 <= 2^31 - 1; found has room for count.
    std::size_t (*jumpMatches)(const JumpQuery& query, std::int32_t firstSeed, std::uint32_t count,
                               std::int32_t* found) = nullptr;
};

// Returns the kernels this processor can run, the fastest first.
std::vector<LaneKernel> supportedLaneKernels();

// The most positions of a lane the ring keeps: a window whose test needs
// more is left to the library's draw.
constexpr std::size_t mostRingSlots = 4096;

// The room a group's draw needs beside its query, kept from one group to
// the next.
struct LaneRoom {
    std::vector<std::int32_t> ring;
    std::vector<std::uint64_t> stretchFigures;
    std::vector<std::uint64_t> tallied;
};

// Draws the levels of seeds[0] to [kernel.lanes - 1] into figures (resized
// to kernel.lanes), for query, made by makeLaneQuery() for constraints.
// The figures of stretches are worked out only for the levels that are
// not rejected and meet the constraints on the whole level.
// Returns LaneOutcome::stopped when *query.stop became true, and
// LaneOutcome::tooLong when a level had too many asteroids for the lanes;
// either way figures are not to be used.
LaneOutcome drawLaneGroup(const LaneKernel& kernel, LaneQuery query, const Constraints& constraints,
                          const std::uint32_t* seeds, LaneRoom& room, std::vector<LaneFigures>& figures);

// Returns the kernel named name ("generic", "avx2", "avx512") among
// kernels, or nullptr when there is none of that name.
const LaneKernel* laneKernelNamed(const std::vector<LaneKernel>& kernels, std::string_view name);

// Returns the query for parameters and constraints, without room: it keeps
// only the figures the constraints bound, tests the
// windows they bound, and tallies the stretches they name.
// REQUIRES: parameters.levelLength > 0 and checkParameters() accepts them.
LaneQuery makeLaneQuery(const LevelParameters& parameters, const Constraints& constraints);

// Returns the query for the value of index valueIndex of random() (from 0)
// to leave remainder modulo divisor.
// REQUIRES: 2 <= divisor <= 2^31, remainder < divisor.
JumpQuery makeJumpQuery(std::size_t valueIndex, std::uint32_t divisor, std::uint32_t remainder);

// The kernels, defined each in its own file.
extern const LaneKernel genericLaneKernel;
#if defined(__x86_64__)
extern const LaneKernel avx2LaneKernel;
extern const LaneKernel avx512LaneKernel;
#endif
