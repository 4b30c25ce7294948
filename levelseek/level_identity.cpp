// The limits of a level, found from its lines and its seed's values.

#include "level_identity.h"

#include "asteroid_draw.h"
#include "level_parameters.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr std::int64_t twoTo31 = std::int64_t{1} << 31;
constexpr std::int64_t twoTo32 = std::int64_t{1} << 32;
constexpr std::int64_t decimalBase = 10;
constexpr std::int64_t largestPowerOfTen = 1'000'000'000'000'000'000;

// Widest range of magnitudes: |maxDistance| and |maxSpeedX - 1| reach 2^31.
constexpr std::int64_t highestMagnitude = twoTo31;
constexpr std::int64_t fewestDistance = 2;

void addPair(DivisorLimit& limit, std::uint32_t value, std::int64_t remainder) {
    if (remainder < 0 || remainder > value) {
        limit.impossible = true;
    } else if (remainder == value) {
        limit.lowest = std::max(limit.lowest, remainder + 1);
    } else {
        limit.divides = std::gcd(limit.divides, static_cast<std::uint64_t>(value - remainder));
        limit.lowest = std::max(limit.lowest, remainder + 1);
    }
}

// Some K fits: when K must divide, the number divided is one of them.
bool possible(const DivisorLimit& limit) {
    if (limit.impossible)
        return false;
    return limit.divides == 0 ? limit.lowest <= highestMagnitude
                              : static_cast<std::int64_t>(limit.divides) >= limit.lowest;
}

std::int64_t gapOf(const DrawnLine& line) {
    return std::int64_t{line.asteroid.x} - line.previousX;
}

// speedX - 1, wrapped as the draw wraps it.
std::int64_t speedXLessOne(const DrawnLine& line) {
    return static_cast<std::uint32_t>(line.asteroid.speedX) - std::uint32_t{1};
}

std::int32_t wrapped(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::vector<std::uint64_t> divisorsOf(std::uint64_t number) {
    std::vector<std::uint64_t> low;
    std::vector<std::uint64_t> high;
    for (std::uint64_t divisor = 1; divisor * divisor <= number; ++divisor) {
        if (number % divisor != 0)
            continue;
        low.push_back(divisor);
        if (divisor * divisor != number)
            high.push_back(number / divisor);
    }
    low.insert(low.end(), high.rbegin(), high.rend());
    return low;
}

// The maxSpeedY that the first line gives with modulus K.
std::int32_t speedYBound(const SpeedYLimit& limit, std::uint32_t modulus) {
    return wrapped(std::int64_t{limit.firstValue % modulus} - limit.firstSpeed);
}

bool modulusFits(const SpeedYLimit& limit, std::uint32_t modulus, const DrawnLine& line) {
    const std::int64_t apart = wrapped(std::int64_t{line.asteroid.speedY} - limit.firstSpeed);
    const std::int64_t first = limit.firstValue % modulus;
    return (std::int64_t{line.values[1]} - limit.firstValue - apart) % modulus == 0 && first + apart >= 0 &&
           first + apart < modulus;
}

// 2 maxSpeedY is +-K modulo 2^32, and maxSpeedY is the first value modulo
// K less the first speed: so (2q + 1) K or (2q - 1) K, q the first value's
// quotient by K, is the first value less the first speed, doubled, modulo
// 2^32; since that multiple lies between -K and 3 * 2^31, K divides one of
// three numbers with an odd quotient.
std::vector<std::uint32_t> firstModuli(const SpeedYLimit& limit) {
    const std::int64_t doubled = static_cast<std::uint32_t>(2 * (std::int64_t{limit.firstValue} - limit.firstSpeed));
    std::vector<std::uint32_t> moduli;
    const auto consider = [&](std::int64_t modulus) {
        if (modulus >= 2 && modulus <= twoTo31 && modulus % 2 == 0) {
            const auto candidate = static_cast<std::uint32_t>(modulus);
            const std::int32_t bound = speedYBound(limit, candidate);
            const std::int64_t twice = wrapped(2 * std::int64_t{bound});
            if ((twice < 0 ? -twice : twice) == modulus)
                moduli.push_back(candidate);
        }
    };
    for (const std::int64_t multiple : {doubled, doubled + twoTo32}) {
        if (multiple <= 0 || multiple >= 3 * twoTo31)
            continue;
        for (const std::uint64_t divisor : divisorsOf(static_cast<std::uint64_t>(multiple))) {
            if ((static_cast<std::uint64_t>(multiple) / divisor) % 2 == 1)
                consider(static_cast<std::int64_t>(divisor));
        }
    }
    if (doubled > 0)
        consider(twoTo32 - doubled);
    std::sort(moduli.begin(), moduli.end());
    moduli.erase(std::unique(moduli.begin(), moduli.end()), moduli.end());
    return moduli;
}

ValueRanges merged(ValueRanges ranges) {
    std::sort(ranges.begin(), ranges.end());
    ValueRanges result;
    for (const auto& range : ranges) {
        if (!result.empty() && range.first <= result.back().second + 1)
            result.back().second = std::max(result.back().second, range.second);
        else
            result.push_back(range);
    }
    return result;
}

// The magnitudes of limit from lowest to highest: one range, or the
// divisors.
ValueRanges magnitudes(const DivisorLimit& limit, std::int64_t lowest, std::int64_t highest) {
    lowest = std::max(lowest, limit.lowest);
    if (lowest > highest)
        return {};
    if (limit.divides == 0)
        return {{lowest, highest}};
    ValueRanges found;
    for (const std::uint64_t divisor : divisorsOf(limit.divides)) {
        const auto magnitude = static_cast<std::int64_t>(divisor);
        if (magnitude >= lowest && magnitude <= highest)
            found.emplace_back(magnitude, magnitude);
    }
    return found;
}

// The one magnitude to give: the roundest of a range, the smallest divisor.
std::int64_t chosenMagnitude(const DivisorLimit& limit, const ValueRanges& magnitudes) {
    if (limit.divides == 0)
        return roundest(magnitudes.front().first, magnitudes.front().second);
    return magnitudes.front().first;
}

ValueRanges signedDistances(const ValueRanges& magnitudes) {
    ValueRanges values;
    for (const auto& [low, high] : magnitudes) {
        values.emplace_back(-high, -low);
        if (low < twoTo31)
            values.emplace_back(low, std::min(high, twoTo31 - 1));
    }
    return merged(values);
}

// maxSpeedX for |maxSpeedX - 1| = M: M + 1, 1 - M, and -2^31 (whose
// difference wraps) for M = 2^31 - 1.
ValueRanges speedXBounds(const ValueRanges& magnitudes) {
    ValueRanges values;
    for (const auto& [low, high] : magnitudes) {
        values.emplace_back(1 - high, 1 - low);
        if (low + 1 < twoTo31)
            values.emplace_back(low + 1, std::min(high + 1, twoTo31 - 1));
        if (low <= twoTo31 - 1 && high >= twoTo31 - 1)
            values.emplace_back(-twoTo31, -twoTo31);
    }
    return merged(values);
}

}  // namespace

bool fits(const LevelInference& inference, const DrawnLine& line) {
    if (line.values[3] % static_cast<std::uint32_t>(drawRules::verticalRange) !=
        static_cast<std::uint32_t>(line.asteroid.y))
        return false;
    DivisorLimit distance = inference.distance;
    addPair(distance, line.values[0], gapOf(line));
    DivisorLimit speedX = inference.speedX;
    addPair(speedX, line.values[2], speedXLessOne(line));
    if (!possible(distance) || distance.lowest > highestMagnitude || !possible(speedX))
        return false;
    const SpeedYLimit& speedY = inference.speedY;
    if (!speedY.started) {
        SpeedYLimit first;
        first.firstValue = line.values[1];
        first.firstSpeed = line.asteroid.speedY;
        return !firstModuli(first).empty();
    }
    return std::any_of(speedY.moduli.begin(), speedY.moduli.end(),
                       [&](std::uint32_t modulus) { return modulusFits(speedY, modulus, line); });
}

void addLine(LevelInference& inference, const DrawnLine& line) {
    addPair(inference.distance, line.values[0], gapOf(line));
    addPair(inference.speedX, line.values[2], speedXLessOne(line));
    SpeedYLimit& speedY = inference.speedY;
    if (!speedY.started) {
        speedY.started = true;
        speedY.firstValue = line.values[1];
        speedY.firstSpeed = line.asteroid.speedY;
        speedY.moduli = firstModuli(speedY);
        return;
    }
    std::erase_if(speedY.moduli, [&](std::uint32_t modulus) { return !modulusFits(speedY, modulus, line); });
}

std::optional<IdentifiedLimits> chooseLimits(const LevelInference& inference, std::int64_t lengthLowest,
                                             std::int64_t lengthHighest) {
    // The last position may pass the length by |maxDistance| - 2, no more:
    // a distance that leaves every length possible, if there is one.
    const auto distancesUpTo = [&](std::int64_t length) {
        return magnitudes(inference.distance, fewestDistance,
                          std::min(highestMagnitude, std::int64_t{INT32_MAX} + 2 - length));
    };
    const ValueRanges distances = distancesUpTo(lengthLowest);
    const ValueRanges roomy = distancesUpTo(lengthHighest);
    const ValueRanges speedsX = magnitudes(inference.speedX, 1, highestMagnitude);
    if (lengthLowest > lengthHighest || distances.empty() || speedsX.empty() || inference.speedY.moduli.empty())
        return std::nullopt;
    IdentifiedLimits identified;
    LevelParameters& limits = identified.limits;
    const std::int64_t distance = chosenMagnitude(inference.distance, roomy.empty() ? distances : roomy);
    limits.maxDistance = wrapped(distance < twoTo31 ? distance : -distance);
    const auto mostLength = [&](std::int64_t magnitude) {
        return std::min(lengthHighest, std::int64_t{INT32_MAX} + 2 - magnitude);
    };
    // Each value said possible goes with some values of the others.
    identified.lengths = {{lengthLowest, mostLength(distances.front().first)}};
    limits.levelLength = wrapped(roundest(lengthLowest, mostLength(distance)));
    if (inference.speedX.divides == 0 && speedsX.front().first + 1 < twoTo31) {
        limits.maxSpeedX = wrapped(roundest(speedsX.front().first + 1, twoTo31 - 1));
    } else {
        const std::int64_t magnitude = speedsX.front().first;
        limits.maxSpeedX = wrapped(magnitude + 1 < twoTo31 ? magnitude + 1 : 1 - magnitude);
    }
    limits.maxSpeedY = speedYBound(inference.speedY, inference.speedY.moduli.front());
    identified.distances = signedDistances(distances);
    identified.speedsX = speedXBounds(speedsX);
    for (const std::uint32_t modulus : inference.speedY.moduli) {
        const std::int64_t bound = speedYBound(inference.speedY, modulus);
        identified.speedsY.emplace_back(bound, bound);
    }
    identified.speedsY = merged(identified.speedsY);
    if (checkParameters(limits) != ParameterProblem::none)
        return std::nullopt;
    return identified;
}

std::int64_t roundest(std::int64_t lowest, std::int64_t highest) {
    if (lowest <= 0 && highest >= 0)
        return 0;
    // Below zero, the mirror of the range above it.
    const std::int64_t sign = highest < 0 ? -1 : 1;
    const std::int64_t nearest = sign > 0 ? lowest : -highest;
    const std::int64_t farthest = sign > 0 ? highest : -lowest;
    for (std::int64_t power = largestPowerOfTen; power > 1; power /= decimalBase) {
        // The multiple of power nearest zero in the range, if any.
        const std::int64_t multiple = (nearest + power - 1) / power * power;
        if (multiple <= farthest)
            return sign * multiple;
    }
    return sign * nearest;
}
