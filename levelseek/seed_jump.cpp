// The coefficients are found by running the recurrence on vectors of
// coefficients instead of words: r[i] = r[i - 3] + r[i - 31], from
// r[0..30] the unit vectors and r[31..33] = r[0..2], the k-th value being
// r[344 + k] >> 1.

#include "seed_jump.h"

namespace {

constexpr std::size_t firstSum = 34;
constexpr std::size_t firstValue = 344;
constexpr std::size_t nearLag = 3;
constexpr std::size_t farLag = 31;

std::uint32_t timesMultiplier(std::uint64_t word, std::uint64_t factor) {
    return static_cast<std::uint32_t>(word * factor % wordModulus);
}

}  // namespace

std::vector<JumpCoefficients> jumpCoefficients(std::size_t count) {
    std::vector<JumpCoefficients> words(firstValue + count);
    for (std::size_t index = 0; index < seedWordCount; ++index)
        words[index][index] = 1;
    for (std::size_t index = seedWordCount; index < firstSum; ++index)
        words[index] = words[index - seedWordCount];
    for (std::size_t index = firstSum; index < words.size(); ++index) {
        for (std::size_t word = 0; word < seedWordCount; ++word)
            words[index][word] = words[index - nearLag][word] + words[index - farLag][word];
    }
    return {words.begin() + firstValue, words.end()};
}

const SeedWords& wordPowers() {
    static const SeedWords powers = [] {
        SeedWords made{};
        made[0] = 1;
        for (std::size_t index = 1; index < seedWordCount; ++index)
            made[index] = timesMultiplier(made[index - 1], wordMultiplier);
        return made;
    }();
    return powers;
}

SeedWords seedWords(std::int32_t seed) {
    if (seed == 0)
        seed = 1;
    // The library's steps keep every word congruent to 16807^j times the
    // seed read as signed, and in 0 to 2^31 - 2: for every seed, negative
    // ones and 2^31 - 1 included, that is the product taken modulo 2^31 - 1.
    const std::int64_t modulus = wordModulus;
    const auto reduced = static_cast<std::uint64_t>((std::int64_t{seed} % modulus + modulus) % modulus);
    SeedWords words{};
    words[0] = static_cast<std::uint32_t>(seed);
    for (std::size_t index = 1; index < seedWordCount; ++index)
        words[index] = timesMultiplier(reduced, wordPowers()[index]);
    return words;
}

std::uint32_t jumpedValue(const JumpCoefficients& coefficients, const SeedWords& words) {
    std::uint32_t sum = 0;
    for (std::size_t index = 0; index < seedWordCount; ++index)
        sum += coefficients[index] * words[index];
    return sum >> 1;
}
