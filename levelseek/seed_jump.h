// The C library's additive generator seen as what it is once seeded: a
// linear map, modulo 2^32, of the 31 words the seed makes. The k-th value
// of random() after srandom(seed) is
//     (c[k][0] * w[0] + ... + c[k][30] * w[30]) mod 2^32 >> 1,
// where w are the seed's words and the coefficients c follow from the
// recurrence alone. A seed is then checked on one value with 31
// multiply-adds, without the 310 steps of the warm-up; and between two
// seeds s and s + d the words move by d times fixed steps modulo 2^31 - 1,
// which is what the lanes' jump does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t seedWordCount = 31;
constexpr std::uint32_t wordModulus = 0x7FFFFFFF;  // 2^31 - 1
constexpr std::uint32_t wordMultiplier = 16807;

using SeedWords = std::array<std::uint32_t, seedWordCount>;

// The coefficients of one value over the seed's words.
using JumpCoefficients = std::array<std::uint32_t, seedWordCount>;

// The coefficients of the values 0 to count - 1 of random() after srandom().
std::vector<JumpCoefficients> jumpCoefficients(std::size_t count);

// The words srandom(seed) makes: w[0] is the seed (1 for 0) and w[j] is
// 16807^j times the seed (1 for 0), modulo 2^31 - 1, in 0 to 2^31 - 2.
SeedWords seedWords(std::int32_t seed);

// 16807^j modulo 2^31 - 1, for j = 0 to 30: w[j] of seed 1.
const SeedWords& wordPowers();

// The value of random() whose coefficients are given, for the seed whose
// words are given: 0 to 2^31 - 1.
std::uint32_t jumpedValue(const JumpCoefficients& coefficients, const SeedWords& words);
