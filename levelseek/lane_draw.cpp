// Choosing a lane kernel, and the query it is given.

#include "lane_draw.h"

#include "seed_jump.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int valueBits = 31;  // every value of random() is below 2^31

// Saturates to the 32-bit range, so an unbounded int64 limit such as INT64_MAX becomes INT32_MAX
// rather than wrapping.
std::int32_t clamped(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// A negative bound becomes 0, since the field it fills is unsigned.
std::uint64_t atLeastZero(std::int64_t value) {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(value, 0));
}

}  // namespace

// Lists the kernels this CPU can run, widest first, and always ends with the generic one, so the
// list is never empty and its front is the fastest choice. AVX-512 needs all four feature sets.
std::vector<LaneKernel> supportedLaneKernels() {
    std::vector<LaneKernel> kernels;
#if defined(__x86_64__)
    // Fills in the CPU data that the __builtin_cpu_supports checks below read.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl"))
        kernels.push_back(avx512LaneKernel);
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back(avx2LaneKernel);
#endif
    kernels.push_back(genericLaneKernel);
    return kernels;
}

// Sizes room for kernel.lanes lanes and points the query, a copy, at room's buffers before the
// draw, so one room serves many groups. After a successful draw, it turns each accepted lane's
// stretch tallies into its count and longest-gap measures.
LaneOutcome drawLaneGroup(const LaneKernel& kernel, LaneQuery query, const Constraints& constraints,
                          const std::uint32_t* seeds, LaneRoom& room, std::vector<LaneFigures>& figures) {
    figures.resize(kernel.lanes);
    if (query.windowCheckCount != 0) {
        // The ring is only needed when there are window checks.
        room.ring.resize(query.ringSlots * kernel.lanes);
        query.ring = room.ring.data();
    }
    const std::size_t tallies = query.stretchTallyCount;
    room.stretchFigures.resize(tallies * kernel.lanes);
    query.stretchFigures = room.stretchFigures.data();
    const LaneOutcome outcome = kernel.drawLevels(query, seeds, figures.data());
    if (outcome != LaneOutcome::drawn || tallies == 0)
        return outcome;
    // A lane's tallies, then what no lane reached and what every one did.
    std::vector<std::uint64_t>& tallied = room.tallied;
    // The two extra slots stand for a point below every asteroid (always 0) and a point above all
    // of them (the level's count).
    tallied.resize(tallies + 2);
    const auto slot = [&](std::int8_t tally) {
        return tally == noAsteroidBelow ? tallies : tally == everyAsteroidBelow ? tallies + 1 : std::size_t(tally);
    };
    for (std::size_t lane = 0; lane < kernel.lanes; ++lane) {
        LevelFigures& laneFigures = figures[lane].figures;
        // Lanes already rejected, or failing the whole-level bounds, keep their measures unset.
        if (figures[lane].rejected || !meetsWholeLevel(laneFigures, constraints))
            continue;
        // A lane's tallies sit at lane * tallies in room.stretchFigures.
        std::copy_n(room.stretchFigures.begin() + static_cast<std::ptrdiff_t>(lane * tallies), tallies,
                    tallied.begin());
        tallied[tallies] = 0;
        tallied[tallies + 1] = laneFigures.count;
        for (std::size_t index = 0; index < constraints.measures.size(); ++index) {
            const Figure figure = constraints.measures[index].figure;
            // A count over a stretch is the tally at its end point minus the tally at its start.
            // For example, stretch 0..99 has a start of noAsteroidBelow, so its count is
            // tallied[to] - 0.
            if (figure == Figure::count)
                laneFigures.measured[index] =
                    tallied[slot(query.toTally[index])] - tallied[slot(query.fromTally[index])];
            else if (figure == Figure::longestGap)
                laneFigures.measured[index] = tallied[slot(query.fromTally[index])];
        }
    }
    return outcome;
}

// Returns a pointer into kernels, valid only while that vector is unchanged. Returns nullptr when
// no kernel has that name.
const LaneKernel* laneKernelNamed(const std::vector<LaneKernel>& kernels, std::string_view name) {
    const auto named =
        std::find_if(kernels.begin(), kernels.end(), [&](const LaneKernel& kernel) { return kernel.name == name; });
    return named != kernels.end() ? &*named : nullptr;
}

namespace {

// With l = ceil(log2(divisor)) and a multiplier of ceil(2^(31 + l) /
// divisor), which is below 2^32, the quotient of a value below 2^31,
// (value * multiplier) >> (31 + l), is exact.
void setDivision(std::uint32_t divisor, std::uint32_t& multiplier, std::uint32_t& shift) {
    // For divisor 600: bit_width(599) = 10, the multiplier is ceil(2^41 / 600) = 3665038760, below
    // 2^32, and shift is 9. 31 + l is stored as l - 1, the shift left after the 32 bits of the
    // product's high word.
    const auto bits = static_cast<int>(std::bit_width(divisor - 1));
    multiplier = static_cast<std::uint32_t>(((std::uint64_t{1} << (valueBits + bits)) + divisor - 1) / divisor);
    shift = static_cast<std::uint32_t>(bits - 1);
}

}  // namespace

// Copies the last coefficient set that jumpCoefficients gives for valueIndex + 1, along with the
// word powers, into the query's fixed arrays. It also sets up exact division by divisor beside
// remainder.
JumpQuery makeJumpQuery(std::size_t valueIndex, std::uint32_t divisor, std::uint32_t remainder) {
    JumpQuery query;
    const JumpCoefficients coefficients = jumpCoefficients(valueIndex + 1).back();
    std::copy(coefficients.begin(), coefficients.end(), query.coefficients);
    std::copy(wordPowers().begin(), wordPowers().end(), query.powers);
    query.divisor = divisor;
    setDivision(divisor, query.multiplier, query.shift);
    query.remainder = remainder;
    return query;
}

namespace {

// The tallies of the stretches of counts and gaps, and the orders in which
// the lanes reach and leave them.
void addStretchTallies(const Constraints& constraints, LaneQuery& query) {
    // The point's tally: one for every point, however many stretches start
    // or end there.
    const auto pointTally = [&](std::int64_t point) -> std::int8_t {
        // A start at or below 0 has no asteroid before it, and a point past INT32_MAX has them
        // all, so neither takes a tally slot.
        if (point <= 0)
            return noAsteroidBelow;
        if (point > INT32_MAX)
            return everyAsteroidBelow;
        // Point tallies are shared: stretches 100..199 and 200..299 both use the tally at 200. Gap
        // tallies are never shared.
        for (std::size_t index = 0; index < query.stretchTallyCount; ++index) {
            const StretchTally& tally = query.stretchTallies[index];
            if (!tally.gap && tally.first == point)
                return static_cast<std::int8_t>(index);
        }
        StretchTally& tally = query.stretchTallies[query.stretchTallyCount];
        tally.first = static_cast<std::int32_t>(point);
        // A point tally is the empty stretch first..first-1.
        tally.last = static_cast<std::int32_t>(point - 1);
        return static_cast<std::int8_t>(query.stretchTallyCount++);
    };
    for (std::size_t index = 0; index < constraints.measures.size(); ++index) {
        const Measure& measure = constraints.measures[index];
        if (measure.figure == Figure::count) {
            query.fromTally[index] = pointTally(measure.stretch.first);
            // Widened before adding 1, so a stretch ending at INT32_MAX maps to everyAsteroidBelow
            // instead of overflowing.
            query.toTally[index] = pointTally(std::int64_t{measure.stretch.last} + 1);
            // Below a point no lane reached, a level's every asteroid.
            query.keepsCount = true;
        } else if (measure.figure == Figure::longestGap) {
            StretchTally& tally = query.stretchTallies[query.stretchTallyCount];
            tally.first = measure.stretch.first;
            tally.last = measure.stretch.last;
            tally.gap = true;
            query.fromTally[index] = static_cast<std::int8_t>(query.stretchTallyCount++);
        }
    }
    // byFirst and byLast hold the tally indices ordered by first and by last, so a kernel can walk
    // the points in order.
    for (std::size_t index = 0; index < query.stretchTallyCount; ++index) {
        query.byFirst[index] = static_cast<std::uint8_t>(index);
        query.byLast[index] = static_cast<std::uint8_t>(index);
    }
    const auto end = static_cast<std::ptrdiff_t>(query.stretchTallyCount);
    std::sort(query.byFirst, query.byFirst + end, [&](std::uint8_t left, std::uint8_t right) {
        return query.stretchTallies[left].first < query.stretchTallies[right].first;
    });
    std::sort(query.byLast, query.byLast + end, [&](std::uint8_t left, std::uint8_t right) {
        return query.stretchTallies[left].last < query.stretchTallies[right].last;
    });
}

// A window's bounds as tests at fixed lags: lowest asteroids within the
// window somewhere, and never highest + 1. A lag the ring cannot hold is
// left to the library's draw.
void addWindowChecks(const Constraints& constraints, LaneQuery& query) {
    // Only densest measures make checks. A lowest bound of n is tested at lag n - 1, and a finite
    // highest bound h at lag h as too dense.
    std::uint64_t longestLag = 0;
    const auto add = [&](const Measure& measure, std::int64_t lag, bool tooDense) {
        // A lag that would not fit in mostRingSlots sets libraryDecides instead of making a check.
        if (lag >= static_cast<std::int64_t>(mostRingSlots)) {
            query.libraryDecides = true;
            return;
        }
        WindowCheck& check = query.windowChecks[query.windowCheckCount++];
        check.lag = static_cast<std::uint32_t>(lag);
        check.window = static_cast<std::int32_t>(measure.window);
        check.first = measure.stretch.first;
        check.last = measure.stretch.last;
        check.tooDense = tooDense;
        longestLag = std::max(longestLag, std::uint64_t{check.lag});
    };
    for (const Measure& measure : constraints.measures) {
        if (measure.figure != Figure::densest)
            continue;
        if (measure.bounds.lowest > 0)
            add(measure, measure.bounds.lowest - 1, false);
        if (measure.bounds.highest != INT64_MAX)
            add(measure, measure.bounds.highest, true);
    }
    // The smallest power of two holding the longest lag plus one: lags 3 and 5 give 8 slots. With
    // no checks, this is 1.
    query.ringSlots = std::bit_ceil(longestLag + 1);
}

}  // namespace

LaneQuery makeLaneQuery(const LevelParameters& parameters, const Constraints& constraints) {
    LaneQuery query;
    query.levelLength = parameters.levelLength;
    // The values are never negative, so their remainder by maxDistance is
    // their remainder by its magnitude.
    const std::int64_t distance = parameters.maxDistance;
    // The magnitude of maxDistance.
    query.distance = static_cast<std::uint32_t>(distance < 0 ? -distance : distance);
    setDivision(query.distance, query.multiplier, query.shift);
    const Bounds every;
    // A count is kept when it is bounded. addStretchTallies may still set keepsCount afterwards,
    // so it must run after this line.
    query.keepsCount = constraints.count.lowest > 0 || constraints.count.highest != every.highest;
    query.keepsLongestGap = constraints.longestGap.lowest > 0 || constraints.longestGap.highest < INT32_MAX;
    // Lanes may leave early only for bounds that can fail mid-level: a count ceiling, gap bounds
    // or a clear start. A count floor alone does not allow this.
    query.rejects = constraints.count.highest != every.highest || query.keepsLongestGap || constraints.clearStart > 0;
    query.mostAsteroids = atLeastZero(constraints.count.highest);
    query.clearStart = clamped(constraints.clearStart);
    query.longestGapLimit = clamped(constraints.longestGap.highest);
    addStretchTallies(constraints, query);
    // Runs before the final rejects update, which depends on the too-dense checks it adds.
    addWindowChecks(constraints, query);
    // A window too dense leaves its level at once.
    query.rejects = query.rejects || std::any_of(query.windowChecks, query.windowChecks + query.windowCheckCount,
                                                 [](const WindowCheck& check) { return check.tooDense; });
    return query;
}
