// levelseek: its lanes against the C library's generator and the scalar
// draw, one known answer made by levelgen itself, the properties a sharded
// or threaded search relies on, and its refusals, run for real.

#include "asteroid_draw.h"
#include "conditions.h"
#include "decimal_integer.h"
#include "lane_draw.h"
#include "match_estimate.h"
#include "program_run.h"
#include "seed_list.h"
#include "seed_scan.h"
#include "seek_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Folder named seek beside the catalogue file's folder; the known-answer test reads its arguments
// and its expected CSV from here.
const fs::path seekFiles = fs::path(LEVELGEN_CATALOGUE).parent_path() / "seek";
// Every run below gets this environment entry, so levelseek writes its French messages under one
// fixed UTF-8 locale whatever the test runner's own locale is; the expected strings hold those
// UTF-8 bytes.
const std::vector<std::string> utf8Locale{"LC_ALL=C.UTF-8"};

// Runs levelseek with the given arguments, with a fresh temporary folder passed as its folder. The
// caller's setup is copied and the locale entry is appended after its own environment entries, so
// a test can pass any setup without repeating the locale. The ProgramRun returned carries the
// status, standard output and standard error that the tests compare.
ProgramRun runLevelseek(const std::vector<std::string>& arguments, const ProgramSetup& setup = {}) {
    // A local, so the folder stays alive for the whole run and goes only when the function
    // returns.
    const TemporaryFolder folder;
    ProgramSetup withLocale = setup;
    withLocale.environment.insert(withLocale.environment.end(), utf8Locale.begin(), utf8Locale.end());
    return runProgram(LEVELSEEK_PROGRAM, folder.path, "", arguments, withLocale);
}

// Checks every lane kernel the build supports against srandom()/random(): for each seed in each
// lane, the kernel's 1000 values must be the library's 1000 values for that seed, in order.
TEST(LaneKernels, GiveTheCLibrarysValuesInEveryLane) {
    // random_r() gives every thread random()'s very sequence.
    EXPECT_EQ(libraryAccess(), LibraryAccess::reentrant);
    // Seeds at both ends of 32 bits and on both sides of 0x80000000, where an unsigned seed turns
    // negative as a signed one, plus small and ordinary values: 15 in all.
    const std::vector<std::uint32_t> seeds{0,     1,      0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x80000001, 0x7FFFFFFE, 2,
                                           16807, 127773, 0xFFFEB9BD, 3141592653, 271828182,  0x5EED5EED, 42};
    constexpr std::size_t count = 1000;
    for (const LaneKernel& kernel : supportedLaneKernels()) {
        SCOPED_TRACE(kernel.name);
        // The check levelseek makes before it searches, the jump's included.
        EXPECT_TRUE(kernelAgreesWithLibrary(kernel));
        // lanes holds one seed per lane; values is filled value by value with all lanes of value k
        // side by side, so value k of a lane sits at k * kernel.lanes + lane, as the check below
        // reads it.
        std::vector<std::uint32_t> lanes(kernel.lanes);
        std::vector<std::uint32_t> values(count * kernel.lanes);
        // Each seed of the table takes every lane position in turn.
        for (std::size_t shift = 0; shift < kernel.lanes; ++shift) {
            // The index wraps over the table: with 8 lanes and shift 3, lane 0 takes seeds[3] and
            // lane 7 takes seeds[10]; with 16 lanes at shift 0, lane 15 wraps to seeds[0].
            for (std::size_t lane = 0; lane < kernel.lanes; ++lane)
                lanes[lane] = seeds[(lane + shift) % seeds.size()];
            kernel.randomValues(lanes.data(), count, values.data());
            for (std::size_t lane = 0; lane < kernel.lanes; ++lane) {
                // The library generator is reseeded for each lane before its values are read, so
                // each lane is compared with the sequence of its own seed and not with what the
                // previous lane's reading left.
                srandom(lanes[lane]);
                for (std::size_t k = 0; k < count; ++k)
                    ASSERT_EQ(values[k * kernel.lanes + lane], static_cast<std::uint32_t>(random()))
                        << "seed " << lanes[lane] << " in lane " << lane << ", value " << k;
            }
        }
    }
}

// Conditions as options give them, for a level of length.
Constraints conditions(const std::vector<std::pair<std::string_view, std::string_view>>& options,
                       std::int32_t length = 1000) {
    // Each option goes through addCondition in the order given, then finishConditions runs once,
    // after all of them, with the level length. Any problem text fails the current test, but the
    // constraints built so far are still returned.
    Constraints constraints;
    for (const auto& [name, value] : options)
        EXPECT_EQ(addCondition(name, value, constraints), "") << name << " " << value;
    EXPECT_EQ(finishConditions(constraints, length), "");
    return constraints;
}

// For every lane, the level is found to match exactly when its scalar draw
// with the C library's generator matches, and the figures the lanes keep
// are the scalar draw's.
TEST(LaneKernels, AgreeWithTheScalarDraw) {
    // One comparison: a name for the trace, the level limits (their seed field is overwritten for
    // each lane), the conditions, and where the seeds start.
    struct Case {
        const char* what;
        LevelParameters parameters;
        Constraints constraints;
        // Unsigned so that the additions below wrap: from 0x7FFFFFF0 the seeds run across
        // 0x7FFFFFFF into 0x80000000, that is INT32_MAX then INT32_MIN as a level seed, and from
        // 0xFFFFFFF0 they wrap to 0, running from -16 up through 0.
        std::uint32_t firstSeed;
    };
    // Shared by two cases, one of them with a distance of INT32_MIN.
    const Constraints counted = conditions({{"--count", "100..110"}, {"--longest-gap", "..18"}});
    const Case cases[] = {
        {"nothing asked", {0, 1000, 20, 5, 3}, {}, static_cast<std::uint32_t>(-300)},
        {"count and longest gap", {0, 1000, 20, 5, 3}, counted, 0x7FFFFFF0},
        {"densest window, negative distance", {0, 5000, -7, 2, 1}, conditions({{"--densest", "10:..9"}}), 0xFFFFFFF0},
        {"a window of one unit", {0, 300, 2, 2, 1}, conditions({{"--densest", "1:3.."}}), 5},
        {"a clear start", {0, 500, 40, 5, 3}, conditions({{"--clear-start", "20"}, {"--longest-gap", "30..37"}}), 1000},
        {"too many asteroids", {0, 1000, 40, 5, 3}, conditions({{"--count", "..40"}}), 77},
        {"the widest distance", {0, 100000, INT32_MIN, 2, 1}, counted, 9},
        {"positions near 2^31", {0, 2146000000, 1400000, 2, 1}, {}, 123},
        {"stretches, windows and a rising level",
         {0, 1000, 20, 5, 3},
         conditions({{"--count", "..60@0..499"},
                     {"--count", "50..@500.."},
                     {"--count", "..@17"},
                     {"--longest-gap", "..15@250..749"},
                     {"--longest-gap", "..@..249"},
                     {"--densest", "50:4..9@100..899"},
                     {"--densest", "25:..5"},
                     {"--rising", "3:0.9"}}),
         400},
        // Nothing bounded: every lane's figures, at the stretches' very ends.
        {"narrow stretches, every lane",
         {0, 1000, 20, 5, 3},
         conditions({{"--count", "..@500"},
                     {"--count", "..@..0"},
                     {"--count", "..@1010.."},
                     {"--count", "..@..1094"},
                     {"--longest-gap", "..@480..500"},
                     {"--longest-gap", "..@990.."}}),
         3000},
        {"stretches near 2^31",
         {0, 2146000000, 1400000, 2, 1},
         conditions({{"--count", "..@2140000000.."}, {"--longest-gap", "..@1000000000..2145999999"}}, 2146000000),
         123},
    };
    // Every case runs on every kernel, so all kernels see the same seeds and the same conditions.
    for (const LaneKernel& kernel : supportedLaneKernels()) {
        for (const Case& example : cases) {
            SCOPED_TRACE(std::string(kernel.name) + ", " + example.what);
            const LaneQuery query = makeLaneQuery(example.parameters, example.constraints);
            // room is reused by all four groups of a case; lanes receives one LaneFigures per lane
            // from drawLaneGroup.
            LaneRoom room;
            std::vector<LaneFigures> lanes;
            std::vector<std::uint32_t> seeds(kernel.lanes);
            // Four groups per case. Groups 0 to 2 take firstSeed + group * lanes + lane, so they
            // follow on from each other; group 3 spaces its lanes 7919 apart. With 8 lanes, group
            // 1 covers firstSeed + 8 to firstSeed + 15, and lane 2 of group 3 gets firstSeed + 24
            // + 15838.
            for (std::uint32_t group = 0; group < 4; ++group) {
                // Consecutive seeds, but for the last group, spread out.
                for (std::size_t lane = 0; lane < kernel.lanes; ++lane)
                    seeds[lane] = example.firstSeed +
                                  static_cast<std::uint32_t>(group * kernel.lanes + lane * (group == 3 ? 7919 : 1));
                // Draws every lane's level in one call, from the kernel, the query made from the
                // conditions, and the conditions themselves.
                drawLaneGroup(kernel, query, example.constraints, seeds.data(), room, lanes);
                for (std::size_t lane = 0; lane < kernel.lanes; ++lane) {
                    LevelParameters parameters = example.parameters;
                    // The unsigned seed is turned into the signed level seed by wrapping modulo
                    // 2^32, so 0x80000000 becomes INT32_MIN.
                    parameters.seed = static_cast<std::int32_t>(seeds[lane]);
                    // The scalar reference: the same level drawn with the C library's generator,
                    // the constraints telling it which figures to measure.
                    const LevelFigures scalar = libraryFigures(parameters, example.constraints);
                    const LevelFigures& found = lanes[lane].figures;
                    // The scalar verdict decides: the lane must report a match, not rejected and
                    // its figures meeting the constraints, exactly when the scalar figures meet
                    // them, so matches and non-matches are both checked.
                    const bool matches = meetsConstraints(scalar, example.constraints);
                    ASSERT_EQ(!lanes[lane].rejected && meetsConstraints(found, example.constraints, false), matches)
                        << "seed " << parameters.seed;
                    // A rejected lane has only its verdict compared; its figures are not looked
                    // at.
                    if (lanes[lane].rejected)
                        continue;
                    EXPECT_EQ(found.firstX, scalar.firstX) << "seed " << parameters.seed;
                    EXPECT_EQ(found.lastX, scalar.lastX) << "seed " << parameters.seed;
                    // Figures the query does not keep need not agree: the count is compared only
                    // when it is kept, and when the longest gap is not kept the lane must give 0
                    // for it.
                    if (query.keepsCount) {
                        EXPECT_EQ(found.count, scalar.count) << "seed " << parameters.seed;
                    }
                    EXPECT_EQ(found.longestGap, query.keepsLongestGap ? scalar.longestGap : 0);
                    // Measured figures are compared only for a lane whose figures meet the
                    // whole-level conditions, and densest figures are left out of this comparison.
                    const bool measured = meetsWholeLevel(found, example.constraints);
                    for (std::size_t index = 0; index < example.constraints.measures.size(); ++index) {
                        if (measured && example.constraints.measures[index].figure != Figure::densest) {
                            EXPECT_EQ(found.measured[index], scalar.measured[index])
                                << "seed " << parameters.seed << ", " << index;
                        }
                    }
                }
            }
        }
    }
}

// The expected answer was written by tests/seek/make_known_answer.py from
// the real levelgen's level files, seed by seed.
TEST(Levelseek, GivesTheAnswerLevelgenGives) {
    // The arguments file holds one argument per line, each passed as it stands, so an argument may
    // contain spaces; the CSV file is the expected standard output, byte for byte.
    std::istringstream lines(readFile(seekFiles / "known_answer.arguments"));
    std::vector<std::string> arguments;
    for (std::string line; std::getline(lines, line);)
        arguments.push_back(line);
    const ProgramRun run = runLevelseek(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, readFile(seekFiles / "known_answer.csv"));
}

// Takes its first list by value, appends the second and returns the copy, so calls read as
// with(prefix, limits) and leave both inputs unchanged.
std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The same search gives the same bytes on any number of threads and cut
// into shards, and lists exactly the seeds whose levels, drawn by levelgen's
// own generateLevel(), have the asked count: half of them, so that a seed
// lost or repeated at the edge of a block shows.
TEST(Levelseek, ListsTheSameSeedsHoweverTheSearchIsCut) {
    // The condition, then the four limits: length 1000, distance 20, horizontal speed 5 and
    // vertical speed 3.
    const std::vector<std::string> limits{"--count", "106..", "1000", "20", "5", "3"};
    // The one-thread run over 12,001 seeds is the reference that every other way of cutting the
    // search must reproduce.
    const ProgramRun whole = runLevelseek(with({"--seeds", "-6000..6000", "--threads", "1"}, limits));
    ASSERT_EQ(whole.status, 0) << whole.errors;
    EXPECT_EQ(runLevelseek(with({"--seeds", "-6000..6000", "--threads", "3"}, limits)).output, whole.output);
    // The first shard is a seed short of two blocks.
    EXPECT_EQ(runLevelseek(with({"--seeds", "-6000..2190"}, limits)).output +
                  runLevelseek(with({"--seeds", "2191..6000"}, limits)).output,
              whole.output);
    std::string expected;
    // The reference list is worked out with levelgen's own generator, one seed at a time in
    // increasing order, the order in which levelseek lists its matches.
    for (std::int32_t seed = -6000; seed <= 6000; ++seed) {
        int count = 0;
        // The callback returns ++count > 0, true for every asteroid, so the draw runs to the end
        // and count ends at the level's total.
        generateLevel({seed, 1000, 20, 5, 3}, [&](const Asteroid&) { return ++count > 0; });
        if (count >= 106)
            expected += std::to_string(seed) + "\n";
    }
    EXPECT_EQ(whole.output, expected);
}

// What the scan found is listed only when the C library's draw gives it
// again: a match whose figures disagree is refused, by the lanes' check of
// the figures they keep and by the library fallback's check of them all.
TEST(SeedScan, ConfirmsOnlyWhatTheLibraryDrawsAgain) {
    ScanSetup setup;
    setup.parameters = {0, 1000, 20, 5, 3};
    // The upper end is INT64_MAX, so only the lower bound of 110 takes effect.
    setup.constraints.count = {110, INT64_MAX};
    const std::vector<LaneKernel> kernels = supportedLaneKernels();
    // Seed 0 has 117 asteroids, the first at 3 and the last at 1018.
    const LaneFigures found{{117, 3, 1018, 0, {}}, false};
    // Every figure of seed 0 from the library draw with no conditions, the starting point for the
    // fallback cases.
    const LevelFigures exact = libraryFigures(setup.parameters, {});
    // Copies exact and changes one field through a pointer to member, giving figures that differ
    // from the library's in that field alone. Inside this test the name hides the file's with()
    // helper.
    const auto with = [&](std::int32_t LevelFigures::*field, std::int32_t value) {
        LaneFigures tampered{exact, false};
        tampered.figures.*field = value;
        return tampered;
    };
    struct Case {
        const char* what;
        bool lanes;  // otherwise the library fallback found it
        std::int32_t seed;
        LaneFigures figures;
        bool confirmed;
    };
    // "another count" claims 116, which still meets the 110 lower bound, yet it is refused because
    // the library draws 117; seed 1 is confirmed with seed 0's figures because its level is the
    // same.
    const Case cases[] = {
        {"as found", true, 0, found, true},
        {"seed 1, the same level", true, 1, found, true},
        {"another count", true, 0, {{116, 3, 1018, 0, {}}, false}, false},
        {"another first x", true, 0, {{117, 4, 1018, 0, {}}, false}, false},
        {"another last x", true, 0, {{117, 3, 1017, 0, {}}, false}, false},
        {"rejected", true, 0, {found.figures, true}, false},
        {"a seed whose level does not match", true, 2, found, false},
        {"the fallback, as found", false, 0, {exact, false}, true},
        {"the fallback, another first x", false, 0, with(&LevelFigures::firstX, 4), false},
        {"the fallback, another last x", false, 0, with(&LevelFigures::lastX, 1017), false},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.what);
        // A kernel in the setup marks a find made by the lanes; nullptr marks a find of the
        // library fallback. The pointer is to an element of the local kernels vector, which
        // outlives the loop.
        setup.kernel = example.lanes ? &kernels.front() : nullptr;
        LevelFigures figures;
        // figures is the output argument; only the returned verdict is compared.
        EXPECT_EQ(confirmMatch(setup, example.seed, example.figures, figures), example.confirmed);
    }
}

TEST(Levelseek, AnswersSmallSearchesExactly) {
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    // The open ends of --seeds reach the 32-bit limits: "2147483646.." gives two seeds, and
    // "..-2147483647" starts at -2147483648. With --first 2 and no --seeds, the expected output
    // starts near the lowest seed and stops after two matches. In the CSV an empty level shows
    // count 0, empty first_x and last_x, and a longest gap of 0.
    const Case cases[] = {
        // A level of length 0 or less is empty whatever the seed.
        {{"--seeds", "2147483646..", "0", "0", "0", "0"}, "2147483646\n2147483647\n"},
        {{"--seeds", "..-2147483647", "--csv", "-5", "1", "1", "0"},
         "seed,count,first_x,last_x,longest_gap\n-2147483648,0,,,0\n-2147483647,0,,,0\n"},
        {{"--seeds", "-3..3", "--count", "1..", "0", "0", "0", "0"}, ""},
        {{"--seeds", "-1..1", "--count", "0", "--densest", "10:0", "0", "0", "0", "0"}, "-1\n0\n1\n"},
        {{"--first", "2", "--csv", "--no-header", "--count", "120..", "1000", "20", "5", "3"},
         "-2147483549,121,6,1002,19\n-2147483543,124,0,1005,19\n"},
        // A longest gap of 1 at least: the levels of two asteroids or more.
        {{"--seeds", "0..9", "--longest-gap", "1..", "1", "2", "2", "1"}, "2\n3\n8\n"},
        // An empty level has no last x to lie anywhere.
        {{"--seeds", "0..1", "--last-x", "..5", "0", "0", "0", "0"}, ""},
        // Seeds 0 and 1 give the same level, of exactly 117 asteroids.
        {{"--seeds", "-5..5", "--count", "117", "1000", "20", "5", "3"}, "0\n1\n"},
        {{"--seeds", "0..300", "--longest-gap", "30..34", "500", "40", "5", "3"}, "182\n194\n213\n214\n220\n"},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.arguments.front());
        // Each case must end with status 0 and give exactly the expected standard output; standard
        // error is shown only when the status check fails.
        const ProgramRun run = runLevelseek(example.arguments);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, example.output);
    }
}

// Conditions add up, a condition given twice included; the first and last
// positions narrow a search exactly as the CSV's columns say.
TEST(Levelseek, AddsUpItsConditions) {
    const std::vector<std::string> seeds{"--seeds", "0..2999"};
    // 3,000 seeds, all listed in CSV because no condition is given; the expected list is filtered
    // from these rows by hand.
    const ProgramRun every = runLevelseek(with(seeds, {"--csv", "--no-header", "1000", "20", "5", "3"}));
    std::string expected;
    std::istringstream rows(every.output);
    for (std::string row; std::getline(rows, row);) {
        std::vector<std::int64_t> columns;
        std::istringstream fields(row);
        for (std::string field; std::getline(fields, field, ',');)
            columns.push_back(std::stoll(field));
        // The filter is what the options below add up to: count 100..110 with 104.. gives
        // 104..110, first x 3.. with ..5 gives 3..5, and the last x is at least 1005. The columns
        // are seed, count, first_x and last_x, in CSV order.
        const bool fits =
            columns[1] >= 104 && columns[1] <= 110 && columns[2] >= 3 && columns[2] <= 5 && columns[3] >= 1005;
        if (fits)
            expected += std::to_string(columns[0]) + "\n";
    }
    const ProgramRun narrowed =
        runLevelseek(with(seeds, {"--count", "100..110", "--count", "104..", "--first-x", "3..", "--first-x", "..5",
                                  "--last-x", "1005..", "1000", "20", "5", "3"}));
    EXPECT_EQ(narrowed.status, 0) << narrowed.errors;
    // At least one seed of the range must meet all the conditions, so the comparison is never
    // between two empty outputs.
    EXPECT_NE(expected, "");
    EXPECT_EQ(narrowed.output, expected);
}

// A figure as the manual page defines it, worked out the slow way from the
// positions of a level.
std::uint64_t figureByDefinition(const std::vector<std::int32_t>& positions, const Measure& measure) {
    // The positions inside the measure's stretch, both ends included, widened to 64 bits so the
    // differences between them cannot overflow.
    std::vector<std::int64_t> in;
    for (const std::int32_t x : positions) {
        if (x >= measure.stretch.first && x <= measure.stretch.last)
            in.push_back(x);
    }
    // A count is the number of positions inside the stretch; a longest gap or densest window
    // starts at 0, which is what a stretch with no positions gives.
    std::uint64_t figure = measure.figure == Figure::count ? in.size() : 0;
    for (std::size_t first = 0; first < in.size(); ++first) {
        // A gap is taken between neighbouring positions in the order drawn, and only between
        // positions that are both inside the stretch.
        if (measure.figure == Figure::longestGap && first > 0)
            figure = std::max<std::uint64_t>(figure, static_cast<std::uint64_t>(in[first] - in[first - 1]));
        std::uint64_t inWindow = 0;
        // Counts the positions less than window units past in[first], so each window is [x, x +
        // window). With a window of 10 and positions 0, 5, 9, 10, the window from 0 holds 0, 5 and
        // 9, giving 3, since 10 - 0 is not below 10. The loop stops at the first position out of
        // reach.
        for (std::size_t next = first; next < in.size() && in[next] - in[first] < measure.window; ++next)
            ++inWindow;
        if (measure.figure == Figure::densest)
            figure = std::max(figure, inWindow);
    }
    return figure;
}

// Whether the level of positions, of the given length, meets every
// measure and rising level of constraints, by their definitions.
bool meetsByDefinition(const std::vector<std::int32_t>& positions, const Constraints& constraints,
                       std::int64_t length) {
    for (const Measure& measure : constraints.measures) {
        // Bounds are inclusive: a figure equal to lowest or highest meets them.
        const auto figure = static_cast<std::int64_t>(figureByDefinition(positions, measure));
        if (figure < measure.bounds.lowest || figure > measure.bounds.highest)
            return false;
    }
    for (const Rising& rising : constraints.risings) {
        // One counter per equal part of the level.
        std::vector<std::int64_t> counts(rising.stretches);
        for (const std::int32_t x : positions)
            ++counts[static_cast<std::size_t>(
                std::min<std::int64_t>(x * std::int64_t{rising.stretches} / length, rising.stretches - 1))];
        for (std::size_t stretch = 1; stretch < counts.size(); ++stretch) {
            // Each part must hold at least factor times the part before, compared in thousandths
            // to stay in integers: with 1.1, that is 1100, so a part after one of 20 needs 22,
            // since 22 * 1000 equals 20 * 1100.
            if (counts[stretch] * 1000 < counts[stretch - 1] * rising.factorThousandths)
                return false;
        }
    }
    return true;
}

// Stretches, windows and rising levels: levelseek lists exactly the seeds
// whose levels, drawn by levelgen's own generateLevel(), meet them by
// their definitions, and its CSV gives each figure as defined.
TEST(Levelseek, FindsWhatTheDefinitionsFind) {
    // The conditions as option pairs, the level limits with seed 0, and the last seed of a range
    // that starts at 0.
    struct Case {
        std::vector<std::pair<std::string_view, std::string_view>> conditions;
        LevelParameters limits;
        std::int32_t lastSeed;  // from 0
    };
    const Case cases[] = {
        {{{"--rising", "4:1.1"}}, {0, 1000, 20, 5, 3}, 3999},
        {{{"--rising", "3"}, {"--count", "..55@0..499"}, {"--rising", "2:1.05"}}, {0, 1000, 20, 5, 3}, 1999},
        {{{"--count", "27..@0..249"},
          {"--longest-gap", "..17@250..449"},
          {"--densest", "60:..10@100..899"},
          {"--densest", "25:6.."},
          {"--longest-gap", "..@..99"}},
         {0, 1000, 20, 5, 3},
         3999},
        // A stretch narrower than the widest gap, which a level may skip.
        {{{"--count", "..2@500..520"}, {"--densest", "3:3..@0.."}, {"--densest", "5:1..@1500..1503"}},
         {0, 2000, -9, 2, 1},
         999},
        // A window that holds more positions than the lanes keep.
        {{{"--densest", "20000:..5690"}}, {0, 40000, 8, 2, 1}, 60},
    };
    for (const Case& example : cases) {
        // The same option pairs are parsed here for the reference and passed on the command line
        // below, so both sides read identical conditions.
        const Constraints constraints = conditions(example.conditions, example.limits.levelLength);
        // Flags and seed range first, then the conditions, then the four limits, in the order
        // levelseek takes them.
        std::vector<std::string> arguments{"--csv", "--no-header", "--seeds", "0.." + std::to_string(example.lastSeed)};
        for (const auto& [name, value] : example.conditions)
            arguments.insert(arguments.end(), {std::string(name), std::string(value)});
        for (const std::int32_t limit : {example.limits.levelLength, example.limits.maxDistance,
                                         example.limits.maxSpeedX, example.limits.maxSpeedY})
            arguments.push_back(std::to_string(limit));
        // Elements 4 and 5 are the first condition's name and value, coming after the two flags
        // and the --seeds pair.
        SCOPED_TRACE(arguments[4] + " " + arguments[5]);
        std::string expected;
        for (std::int32_t seed = 0; seed <= example.lastSeed; ++seed) {
            LevelParameters parameters = example.limits;
            parameters.seed = seed;
            std::vector<std::int32_t> positions;
            // The callback keeps every asteroid's x and returns true, so the whole level is drawn.
            generateLevel(parameters, [&](const Asteroid& asteroid) {
                positions.push_back(asteroid.x);
                return true;
            });
            if (!meetsByDefinition(positions, constraints, example.limits.levelLength))
                continue;
            // The CSV's longest gap is taken over all positions, not within any stretch.
            std::int64_t longestGap = 0;
            for (std::size_t index = 1; index < positions.size(); ++index)
                longestGap = std::max<std::int64_t>(longestGap, positions[index] - positions[index - 1]);
            expected += std::to_string(seed) + "," + std::to_string(positions.size()) + "," +
                        std::to_string(positions.front()) + "," + std::to_string(positions.back()) + "," +
                        std::to_string(longestGap);
            // One extra column for each entry of constraints.measures, in that order, each holding
            // the figure worked out by definition.
            for (const Measure& measure : constraints.measures)
                expected += "," + std::to_string(figureByDefinition(positions, measure));
            expected += "\n";
        }
        const ProgramRun run = runLevelseek(arguments);
        EXPECT_EQ(run.status, 0) << run.errors;
        // Each case must find at least one seed, so the comparison is never between two empty
        // outputs.
        EXPECT_NE(expected, "");
        EXPECT_EQ(run.output, expected);
    }
}

// The estimate made before a scan holds the true count within its range.
TEST(Levelseek, EstimatesWhatTheRangeHolds) {
    // Two million seeds with a count of 130 or more.
    const std::vector<std::string> search{"--seeds", "0..1999999", "--count", "130..", "1000", "20", "5", "3"};
    const ProgramRun whole = runLevelseek(with({"--progress"}, search));
    // One output line per match, so counting the newlines counts the matches.
    const auto found = std::count(whole.output.begin(), whole.output.end(), '\n');
    // Out of a terminal, --progress still ends with what was found.
    EXPECT_NE(whole.errors.find("graines trouv\xC3\xA9"
                                "es sur 2\xC2\xA0"
                                "000\xC2\xA0"
                                "000 graines"),
              std::string::npos)
        << whole.errors;
    // With --estimate nothing is listed: the estimate is written to standard error only.
    const ProgramRun estimate = runLevelseek(with({"--estimate"}, search));
    EXPECT_EQ(estimate.status, 0);
    EXPECT_EQ(estimate.output, "");
    std::string text = estimate.errors;
    // The numbers are grouped with a two-byte separator; removing it lets the range be read as
    // plain integers.
    for (std::size_t space; (space = text.find("\xC2\xA0")) != std::string::npos;)
        text.erase(space, 2);
    // The range reads "(de A", a separating word, then "B)": lowest, the word, then highest, whose
    // reading stops at the closing parenthesis. For "(de 8000 à 12000)" it gives 8000 and 12000.
    const std::size_t from = text.find("(de ");
    ASSERT_NE(from, std::string::npos) << estimate.errors;
    std::istringstream range(text.substr(from + 4));
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    std::string to;
    range >> lowest >> to >> highest;
    // A slow build may try fewer than 200,000 seeds in its half second:
    // the range is then wider, and still holds the count.
    EXPECT_LE(lowest, found);
    EXPECT_GE(highest, found);
    EXPECT_NE(text.find(" graines essay\xC3\xA9"
                        "es.\n"),
              std::string::npos)
        << text;
}

// Every refusal is one line on standard error, status 1, and nothing on
// standard output.
TEST(Levelseek, RefusesWhatItCannotUse) {
    // The ending of most refusals; the refusals of the limits themselves and of conditions that no
    // level can meet end with their own explanation and a full stop instead.
    const std::string seeHelp = ". Voir levelseek --help.\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string errors;
    };
    // An escape byte in an argument or in the environment comes back written as the four
    // characters \x1B, while valid UTF-8 letters are written as they are. A missing option value,
    // a wrong number of limits, and options that do not go together are each refused on one line
    // too.
    const Case cases[] = {
        {{"1000", "1", "5", "3"}, "La distance max entre 2 asteroides doit \xC3\xAAtre au moins 2 ou au plus -2.\n"},
        {{"1000", "20", "1", "3"}, "La vitesse horizontale maximale doit \xC3\xAAtre diff\xC3\xA9rente de 1.\n"},
        {{"--seeds", "5..-5", "1000", "20", "5", "3"},
         "levelseek : --seeds : le minimum 5 d\xC3\xA9passe le maximum -5" + seeHelp},
        {{"--seeds", "0..2147483648", "1000", "20", "5", "3"},
         "levelseek : --seeds : 2147483648 est hors de -2147483648 \xC3\xA0 2147483647" + seeHelp},
        {{"--count=12a", "1000", "20", "5", "3"}, "levelseek : --count : \"12a\" n'est pas un nombre entier" + seeHelp},
        {{"--densest", "0:", "1000", "20", "5", "3"},
         "levelseek : la fen\xC3\xAAtre de --densest : 0 est hors de 1 \xC3\xA0 2147483647" + seeHelp},
        {{"--first", "0", "1000", "20", "5", "3"}, "levelseek : --first : 0 est inf\xC3\xA9rieur \xC3\xA0 1" + seeHelp},
        {{"--first", "99999999999999999999", "1000", "20", "5", "3"},
         "levelseek : --first : 99999999999999999999 est bien trop grand" + seeHelp},
        {{"--fast", "1000", "20", "5", "3"}, "levelseek : option inconnue : --fast" + seeHelp},
        {{"--fast\x1B[2J\xC3\xA9", "1000", "20", "5", "3"},
         "levelseek : option inconnue : --fast\\x1B[2J\xC3\xA9" + seeHelp},
        {{"--seeds", "1..2", "--seeds-from", "-", "1000", "20", "5", "3"},
         "levelseek : --seeds et --seeds-from ne vont pas ensemble : une plage ou une liste de graines" + seeHelp},
        {{"1000", "20", "5", "3", "--threads"}, "levelseek : l'option --threads attend une valeur" + seeHelp},
        {{"1000", "-20", "5"},
         "levelseek : il faut quatre limites, LONGUEUR DISTANCE VITESSE_X VITESSE_Y, et non 3" + seeHelp},
        // Stretches and rising levels written wrong.
        {{"--count", "..40@", "1000", "20", "5", "3"},
         "levelseek : --count ..40@ : il manque le tron\xC3\xA7on apr\xC3\xA8s @ (A..B, A.., ..B ou un seul x)" +
             seeHelp},
        {{"--count=..40@9..5", "1000", "20", "5", "3"},
         "levelseek : le tron\xC3\xA7on de --count : le minimum 9 d\xC3\xA9passe le maximum 5" + seeHelp},
        {{"--densest", "50:..9@x", "1000", "20", "5", "3"},
         "levelseek : le tron\xC3\xA7on de --densest : \"x\" n'est pas un nombre entier" + seeHelp},
        {{"--rising", "4:0", "1000", "20", "5", "3"},
         "levelseek : --rising : le facteur \"0\" n'est pas un nombre de 0,001 \xC3\xA0 1000 d'au plus trois "
         "d\xC3\xA9"
         "cimales, comme 1.5" +
             seeHelp},
        {{"--rising", "8", "5", "20", "5", "3"},
         "levelseek : --rising 8 : la longueur 5 ne se coupe pas en 8 tron\xC3\xA7ons d'au moins une unit\xC3\xA9" +
             seeHelp},
        {{"--rising", "32", "--count", "..@7", "1000", "20", "5", "3"},
         "levelseek : au plus 32 figures de fen\xC3\xAAtres et de tron\xC3\xA7ons par recherche, les tron\xC3\xA7ons "
         "de --rising compris" +
             seeHelp},
        {{"--count", "..5@2000..", "1000", "20", "5", "3"},
         "levelseek : --count ...@2000.. : aucun asteroide n'a un x dans ce tron\xC3\xA7on, les x allant de 0 "
         "\xC3\xA0 1018 (la longueur plus la distance max moins 2).\n"},
        {{"--estimate", "--seeds-from", "-", "1000", "20", "5", "3"},
         "levelseek : --estimate ne va qu'avec une plage de graines, pas avec --seeds-from" + seeHelp},
        // Conditions no level of these limits can meet, refused before any scan.
        {{"--clear-start", "150", "5000", "20", "5", "3"},
         "levelseek : --clear-start 150 : aucun level de ces limites ne commence aussi loin ; le x du premier "
         "asteroide est son \xC3\xA9"
         "cart depuis 0, et un \xC3\xA9"
         "cart va de 0 \xC3\xA0 19 (la distance max moins 1).\n"},
        {{"--count", "..100", "--longest-gap", "..5", "1000", "20", "5", "3"},
         "levelseek : --count : aucun level de ces limites n'a moins de 200 asteroides, \xC3\xA0 des \xC3\xA9"
         "carts d'au plus 5 jusqu'\xC3\xA0 la longueur 1000.\n"},
        {{"--count", "5..10", "--count", "11..", "1000", "20", "5", "3"},
         "levelseek : --count : les intervalles donn\xC3\xA9s n'ont aucune valeur en commun.\n"},
        {{"--last-x", "..999", "1000", "-20", "5", "3"},
         "levelseek : --last-x : aucun level de ces limites ne finit l\xC3\xA0, son dernier x allant de 1000 \xC3\xA0 "
         "1018 (la longueur plus la distance max moins 2).\n"},
        {{"--longest-gap", "20..", "1000", "20", "5", "3"},
         "levelseek : --longest-gap : aucun level de ces limites n'a un \xC3\xA9"
         "cart aussi grand ; un \xC3\xA9"
         "cart va de 0 \xC3\xA0 19 (la distance max moins 1).\n"},
        {{"--densest", "10:0", "1000", "20", "5", "3"},
         "levelseek : --densest 10: : aucun level de ces limites n'a de fen\xC3\xAAtre sans asteroide, chacun "
         "\xC3\xA9tant "
         "dans une fen\xC3\xAAtre.\n"},
    };
    // Each refusal: status 1, nothing on standard output, and exactly the expected line on
    // standard error.
    for (const Case& example : cases) {
        SCOPED_TRACE(example.errors);
        const ProgramRun run = runLevelseek(example.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, example.errors);
    }
    // The expected version line joins the program name and LEVELGEN_VERSION at compile time.
    EXPECT_EQ(runLevelseek({"--version"}).output, "levelseek " LEVELGEN_VERSION "\n");
    // Every line of either program's help fits an 80-column terminal.
    for (const char* program : {LEVELSEEK_PROGRAM, LEVELVIEW_PROGRAM}) {
        // The help is read in the same UTF-8 locale and in a fresh folder, but through runProgram
        // directly, since two programs are checked.
        const TemporaryFolder folder;
        ProgramSetup setup;
        setup.environment = utf8Locale;
        std::istringstream help(runProgram(program, folder.path, "", {"--help"}, setup).output);
        for (std::string line; std::getline(help, line);) {
            const auto columns =
                std::count_if(line.begin(), line.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
            EXPECT_LE(columns, 80) << program << ": " << line;
        }
    }
    // rfind from position 0 only matches at the very start, so this checks that the help begins
    // with the usage line.
    EXPECT_EQ(
        runLevelseek({"--help"}).output.rfind("Usage : levelseek [OPTIONS] LONGUEUR DISTANCE VITESSE_X VITESSE_Y\n", 0),
        0u);
}

TEST(Levelseek, ReportsWhatGoesWrongAsItSearches) {
    // The same search serves every case below.
    const std::vector<std::string> search{"--seeds", "0..19999", "--count", "125..", "1000", "20", "5", "3"};
    const std::string cannotWrite =
        "levelseek : impossible d'\xC3\xA9"
        "crire sur la sortie standard : ";
    struct Case {
        const char* what;
        std::vector<std::string> environment;
        const char* standardOutput;
        bool closed;
        std::string errors;
    };
    // Each case breaks one thing: standard output is /dev/full, where every write fails as on a
    // full disk; standard output is closed; or the kernel named in the environment does not exist,
    // its escape byte echoed written out.
    const Case cases[] = {
        {"a full disk", {}, "/dev/full", false, cannotWrite + "disque plein.\n"},
        {"standard output closed", {}, "", true, cannotWrite + "descripteur de fichier ferm\xC3\xA9 ou invalide.\n"},
        {"an unknown kernel",
         {"LEVELSEEK_KERNEL=sse9\x1B[2J"},
         "",
         false,
         "levelseek : LEVELSEEK_KERNEL=sse9\\x1B[2J : noyau inconnu ; les noyaux sont generic, avx2 et avx512.\n"},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.what);
        ProgramSetup setup;
        setup.environment = example.environment;
        setup.standardOutput = example.standardOutput;
        setup.closeStandardOutput = example.closed;
        const ProgramRun run = runLevelseek(search, setup);
        // Only the status and standard error are checked here, not what reached standard output.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, example.errors);
    }

    // With another C library's random(), the search still gives that
    // library's levels: it says so once and draws with the library's own,
    // here a 64-bit linear congruential generator.
    ProgramSetup otherLibrary;
    // The preloaded library supplies its own random(); AddressSanitizer's check that its runtime
    // comes first among the loaded libraries is turned off so that the preload does not stop the
    // program.
    otherLibrary.environment = {"LD_PRELOAD=" OTHER_RANDOM_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0"};
    const ProgramRun other = runLevelseek(search, otherLibrary);
    EXPECT_EQ(other.status, 0);
    // The warning is the only text on standard error, and the status is still 0.
    EXPECT_EQ(other.errors,
              "levelseek : le random() de cette biblioth\xC3\xA8que C ne suit pas le g\xC3\xA9n\xC3\xA9rateur que "
              "levelseek conna\xC3\xAEt ; la recherche se fait avec celui de la biblioth\xC3\xA8que, sur un seul fil, "
              "plus lentement.\n");
    std::string expected;
    for (std::int32_t seed = 0; seed < 20000; ++seed) {
        // The other generator's state starts from the seed's 32 bits, zero-extended: seed -1
        // starts at 4294967295.
        std::uint64_t state = static_cast<std::uint32_t>(seed);
        std::uint64_t count = 0;
        drawAsteroids(
            {seed, 1000, 20, 5, 3},
            [&] {
                // Each call steps the 64-bit state and returns its top 31 bits, state >> 33, which
                // always lie in 0..2^31 - 1 as an int32.
                state = state * 6364136223846793005U + 1442695040888963407U;
                return static_cast<std::int32_t>(state >> 33);
            },
            [&](const Asteroid&) { return ++count > 0; });
        // As above, count ends at the level's total, and only seeds with 125 or more are listed.
        if (count >= 125)
            expected += std::to_string(seed) + "\n";
    }
    EXPECT_EQ(other.output, expected);
    // The list must hold some seed, so equality is not met by two empty outputs.
    EXPECT_NE(other.output, "");
}

// Interrupted, levelseek writes every match below the first seed it had
// not examined, says how to resume, and ends with 128 + the signal.
TEST(Levelseek, LeavesAnExactPrefixWhenInterrupted) {
    // No --seeds, so the search covers every 32-bit seed and cannot finish in the 600 ms before
    // SIGTERM.
    const std::vector<std::string> limits{"--count", "130..", "1000", "20", "5", "3"};
    ProgramSetup interrupted;
    interrupted.limit = std::chrono::milliseconds(600);
    interrupted.signalAtLimit = SIGTERM;
    const ProgramRun run = runLevelseek(limits, interrupted);
    // The exit status is 128 plus the signal's number, as shells report a death by signal.
    EXPECT_EQ(run.status, 128 + SIGTERM);
    const std::string resume = "levelseek : interrompu ; pour reprendre : levelseek --seeds ";
    ASSERT_EQ(run.errors.rfind(resume, 0), 0u) << run.errors;
    const std::string rest = run.errors.substr(resume.size());
    // next is the text up to "..", the first seed not examined, which may be negative.
    const std::string next = rest.substr(0, rest.find(".."));
    // After the seed come the open upper end, then the original conditions and limits, so the
    // resumed search covers exactly what is left.
    EXPECT_EQ(rest.substr(next.size()), "..2147483647 --count 130.. 1000 20 5 3\n");
    const std::string below = std::to_string(std::stoll(next) - 1);
    // A search from the lowest seed up to next - 1 must give exactly the interrupted run's output:
    // nothing lost below next, nothing written at or past it.
    EXPECT_EQ(run.output, runLevelseek(with({"--seeds", ".." + below}, limits)).output);
}

// Levels of about 316,000 asteroids, each of which takes a while: a stop
// still comes within a second or two, the blocks not finished dropped,
// what was written is every seed below the one to resume from (every seed
// matches), and the resume line is one levelseek accepts, --first and
// --no-header included.
TEST(Levelseek, StopsAtOnceInTheMiddleOfLongLevels) {
    // Every level of length 3,000,000 here has at least one asteroid, so with --count 1.. every
    // seed matches and the output runs 0, 1, 2, ... in order.
    const std::vector<std::string> longLevels{"--count", "1..", "--seeds", "0..40000", "3000000", "20", "5", "3"};
    struct Case {
        std::vector<std::string> options;
        std::string header;
        std::string resumeEnd;  // after the first seed to resume from
    };
    // With --csv the header was already written, so the resume line adds --no-header; with --first
    // the resume line keeps --first, and only the text up to it is checked.
    const Case cases[] = {
        {{"--csv"},
         "seed,count,first_x,last_x,longest_gap\n",
         "..40000 --no-header --csv --count 1.. 3000000 20 5 3\n"},
        {{"--first", "100000"}, "", "..40000 --first "},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.options.front());
        ProgramSetup interrupted;
        interrupted.limit = std::chrono::milliseconds(1500);
        interrupted.signalAtLimit = SIGINT;
        // An impatient second signal changes nothing, the status included.
        // (Sent after SIGINT, the lower number: both pending at once, the
        // system hands over SIGINT first too.)
        interrupted.secondSignal = SIGTERM;
        // The stop must come within two seconds of the signal sent at 1.5 s.
        const auto start = std::chrono::steady_clock::now();
        const ProgramRun run = runLevelseek(with(example.options, longLevels), interrupted);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500 + 2000));
        EXPECT_EQ(run.status, 128 + SIGINT);
        const std::string resume = "levelseek : interrompu ; pour reprendre : levelseek --seeds ";
        ASSERT_EQ(run.errors.rfind(resume, 0), 0u) << run.errors;
        const std::string rest = run.errors.substr(resume.size());
        // stoll reads the leading integer of the resume text, the first seed to resume from.
        const std::int64_t next = std::stoll(rest);
        // Compares only the text right after that number, up to the length of the expected ending.
        EXPECT_EQ(rest.substr(std::to_string(next).size(), example.resumeEnd.size()), example.resumeEnd);
        // After the header, the lines must run 0, 1, 2, ... with no gap, and stop right at next.
        std::istringstream lines(run.output.substr(example.header.size()));
        std::int64_t seed = 0;
        for (std::string line; std::getline(lines, line); ++seed)
            ASSERT_EQ(std::stoll(line), seed);
        EXPECT_EQ(seed, next);
        EXPECT_EQ(run.output.substr(0, example.header.size()), example.header);
        // The resume line, read back as levelseek reads its arguments.
        std::istringstream words("--seeds " + rest);
        std::vector<std::string> again;
        for (std::string word; words >> word;)
            again.push_back(word);
        SeekRequest request;
        EXPECT_EQ(parseSeekRequest(std::vector<std::string_view>(again.begin(), again.end()), request), "");
        EXPECT_EQ(request.firstSeed, next);
    }

    // A list resumes by its lines, its name quoted for the shell: the hint
    // pasted into one goes on with the next seeds. A list that cannot be
    // read again, stopped while it is read, says so.
    {
        const TemporaryFolder folder;
        std::string list;
        // 40,001 seeds, 0 to 40000, one per line, so line n holds seed n - 1.
        for (int seed = 0; seed <= 40000; ++seed)
            list += std::to_string(seed) + "\n";
        // A name holding ; and $(x), characters that a shell would act on if they were left
        // unquoted.
        writeFile(folder.path / "my list;$(x).txt", list);
        ProgramSetup interrupted;
        interrupted.limit = std::chrono::milliseconds(1500);
        interrupted.signalAtLimit = SIGINT;
        const std::vector<std::string> limits{"--count", "1..", "3000000", "20", "5", "3"};
        const ProgramRun run = runProgram(LEVELSEEK_PROGRAM, folder.path, "",
                                          with({"--seeds-from", "my list;$(x).txt"}, limits), interrupted);
        EXPECT_EQ(run.status, 128 + SIGINT);
        // done counts the lines written, which must be the first done lines of the list, in order.
        const auto done = std::count(run.output.begin(), run.output.end(), '\n');
        EXPECT_EQ(run.output, list.substr(0, run.output.size()));
        const std::string hint =
            " --skip " + std::to_string(done) + " --seeds-from 'my list;$(x).txt' --count 1.. 3000000 20 5 3";
        EXPECT_EQ(run.errors, "levelseek : interrompu ; pour reprendre : levelseek" + hint + "\n");
        const ProgramRun resumed =
            runProgram("/bin/sh", folder.path, "", {"-c", LEVELSEEK_PROGRAM + hint + " --first 2"});
        EXPECT_EQ(resumed.output, std::to_string(done) + "\n" + std::to_string(done + 1) + "\n") << resumed.errors;

        // Stopped while it waits for the writer, which would go on for 5 s.
        interrupted.limit = std::chrono::milliseconds(300);
        const auto start = std::chrono::steady_clock::now();
        // exec replaces the shell with levelseek, so the signal sent to the run reaches levelseek
        // itself.
        const ProgramRun fifo = runProgram("/bin/sh", folder.path, "",
                                           {"-c", "mkfifo seeds; (echo 1; sleep 5) > seeds & exec " LEVELSEEK_PROGRAM
                                                  " --seeds-from seeds 1000 20 5 3"},
                                           interrupted);
        // The stop must come well before the writer's 5 s are up.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
        EXPECT_EQ(fifo.status, 128 + SIGINT);
        // A pipe cannot be read from its start again, so no resume line is given.
        EXPECT_EQ(fifo.errors, "levelseek : interrompu ; la liste seeds ne se relit pas : pas de reprise\n");
    }

    // A SIGINT the caller ignores, as a shell does for a job in the
    // background, stays ignored: the search goes on to its end.
    ProgramSetup ignoring;
    ignoring.limit = std::chrono::milliseconds(100);
    ignoring.signalAtLimit = SIGINT;
    ignoring.environment = utf8Locale;
    const TemporaryFolder folder;
    const ProgramRun ignored = runProgram(
        "/bin/sh", folder.path, "",
        {"-c", "trap '' INT; exec " LEVELSEEK_PROGRAM " --count 1.. --seeds 0..63 3000000 20 5 3"}, ignoring);
    EXPECT_EQ(ignored.status, 0) << ignored.errors;
    // All 64 seeds of 0..63 are listed despite the SIGINT sent at 100 ms.
    EXPECT_EQ(std::count(ignored.output.begin(), ignored.output.end(), '\n'), 64);
}

// On an 80-column terminal the progress line never wraps, and the search
// ends with one line that says what it found.
TEST(Levelseek, FitsItsProgressLineToTheTerminal) {
    const TemporaryFolder folder;
    ProgramSetup setup;
    setup.environment = utf8Locale;
    // script runs the command in a pseudo-terminal and copies what the terminal shows into
    // run.output; --return makes it end with the command's status, and /dev/null is where it would
    // keep its typescript. stty fixes the terminal at 80 columns, and standard output goes to
    // /dev/null, so only what levelseek writes to standard error remains.
    const ProgramRun run = runProgram(
        "/usr/bin/script", folder.path, "",
        {"--quiet", "--return", "--command",
         "stty cols 80 rows 24; exec " LEVELSEEK_PROGRAM " --count 1.. --seeds 0..191 3000000 20 5 3 >/dev/null",
         "/dev/null"},
        setup);
    EXPECT_EQ(run.status, 0);
    std::size_t lines = 0;
    std::string screen = run.output;
    // Clear-to-end-of-line sequences and CR LF pairs both become a single CR, so splitting on CR
    // yields each piece of text drawn as one row.
    for (const std::string erase : {"\x1B[K", "\r\n"})
        for (std::size_t at; (at = screen.find(erase)) != std::string::npos;)
            screen.replace(at, erase.size(), "\r");
    std::istringstream rows(screen);
    for (std::string row; std::getline(rows, row, '\r');) {
        // Columns are counted as for the help: the bytes that are not UTF-8 continuation bytes.
        const auto columns = std::count_if(row.begin(), row.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
        EXPECT_LE(columns, 80) << row;
        // A row containing " %" is taken as a progress line; at least one must appear.
        lines += row.find(" %") != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(lines, 0u) << run.output;
    // The final line reports all 192 seeds as found, since every level of this length matches
    // --count 1..
    EXPECT_NE(run.output.find("levelseek : 192 graines trouv\xC3\xA9"
                              "es sur 192 graines, en "),
              std::string::npos)
        << run.output;
}

// --seeds-from examines the seeds of a list, in its order, each once at its
// first place, from a file, standard input or levelseek's own CSV, with the
// lanes, whatever seeds they are given; a bad line is refused with its
// number and nothing on standard output.
TEST(Levelseek, ExaminesTheSeedsOfAList) {
    const TemporaryFolder folder;
    // Writes the list to list.txt, makes that same file standard input, appends the limits 1000 20
    // 5 3 and runs levelseek in the folder, so "-" and "list.txt" both read the same text.
    const auto search = [&](const std::string& list, std::vector<std::string> arguments) {
        writeFile(folder.path / "list.txt", list);
        ProgramSetup setup;
        setup.environment = utf8Locale;
        setup.standardInput = folder.path / "list.txt";
        arguments.insert(arguments.end(), {"1000", "20", "5", "3"});
        return runProgram(LEVELSEEK_PROGRAM, folder.path, "", arguments, setup);
    };
    std::string consecutive;
    // More than one read's worth of lines.
    for (int seed = -9000; seed <= 9000; ++seed)
        consecutive += std::to_string(seed) + "\n";
    // Read from standard input, 18,001 consecutive seeds must give the same output as the equal
    // range search.
    EXPECT_EQ(search(consecutive, {"--seeds-from", "-", "--count", "110.."}).output,
              runLevelseek({"--seeds", "-9000..9000", "--count", "110..", "1000", "20", "5", "3"}).output);
    const std::string header = "seed,count,first_x,last_x,longest_gap\n";
    struct Case {
        std::string list;
        std::vector<std::string> options;
        std::string output;
    };
    const Case cases[] = {
        {"58\n-5\n116\n58\n1\n0",
         {"--seeds-from", "list.txt", "--csv"},
         header + "58,117,17,1003,19\n-5,107,15,1010,19\n116,118,17,1007,19\n1,117,3,1018,19\n0,117,3,1018,19\n"},
        {header + "58,117,17,1003,19\n-5,107,15,1010,19\n", {"--seeds-from", "-", "--count", "110.."}, "58\n"},
        // Lines 1 and 2 were examined before: 58 is not examined again.
        {"58\n-5\n116\n58\n1\n", {"--seeds-from", "list.txt", "--skip", "2"}, "116\n1\n"},
        {"", {"--seeds-from", "-", "--csv"}, header},
        {"seed,count,first_x,last_x,longest_gap,densest_100\n58,117,17,1003,19,14\n", {"--seeds-from", "-"}, "58\n"},
        // Integers as levelgen reads them; a level without asteroids has no x.
        {"+58\n0116\n-0\n2147483647\n-2147483648\n", {"--seeds-from", "-"}, "58\n116\n0\n2147483647\n-2147483648\n"},
        {header + "58,0,,,0\n", {"--seeds-from", "-"}, "58\n"},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.list);
        const ProgramRun run = search(example.list, example.options);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, example.output);
    }
    // Each refusal names the list, or standard input for "-", and the line number, then quotes the
    // line with control bytes written as escapes: a CR as \x0D, a NUL as \x00.
    const std::string notASeed = " n'est pas une graine, un entier de -2147483648 \xC3\xA0 2147483647.\n";
    // A CSV list must keep its 5 columns on every line, and a plain list may not turn into CSV
    // halfway, nor a CSV list into a plain one. The header naming densest_x is quoted only up to
    // its first 40 characters, followed by "...". The last list is built with an explicit length
    // of 4, so its NUL byte stays inside the string.
    const Case refused[] = {
        {"1\n\n3\n", {"--seeds-from", "list.txt"}, "levelseek : list.txt, ligne 2 : \"\"" + notASeed},
        {"1\n2147483648\n",
         {"--seeds-from", "-"},
         "levelseek : l'entr\xC3\xA9"
         "e standard, ligne 2 : \"2147483648\"" +
             notASeed},
        {"7\r\n",
         {"--seeds-from", "-"},
         "levelseek : l'entr\xC3\xA9"
         "e standard, ligne 1 : \"7\\x0D\"" +
             notASeed},
        {header + "1,2,3\n",
         {"--seeds-from", "list.txt"},
         "levelseek : list.txt, ligne 2 : \"1,2,3\" n'a pas les 5 colonnes du CSV de levelseek.\n"},
        {"58,117,17,1003,19\n-5,107,15,1010,19,3\n",
         {"--seeds-from", "list.txt"},
         "levelseek : list.txt, ligne 2 : \"-5,107,15,1010,19,3\" n'a pas les 5 colonnes du CSV de levelseek.\n"},
        {"seed,count,first_x,last_x,longest_gap,densest_x\n",
         {"--seeds-from", "list.txt"},
         "levelseek : list.txt, ligne 1 : \"seed,count,first_x,last_x,longest_gap,de...\"" + notASeed},
        {"1\n", {"--seeds-from", "missing.txt"}, "levelseek : impossible de lire missing.txt : fichier introuvable.\n"},
        {"1\n", {"--seeds-from", "."}, "levelseek : impossible de lire . : c'est un dossier.\n"},
        {"5,x,y,z,w\n",
         {"--seeds-from", "list.txt"},
         "levelseek : list.txt, ligne 1 : \"5,x,y,z,w\" : la colonne count n'est pas un nombre entier.\n"},
        {header + "58,117,17,1003,<img>\n",
         {"--seeds-from", "list.txt"},
         "levelseek : list.txt, ligne 2 : \"58,117,17,1003,<img>\" : la colonne longest_gap n'est pas un nombre "
         "entier.\n"},
        {"1\n58,117\n",
         {"--seeds-from", "list.txt"},
         "levelseek : list.txt, ligne 2 : \"58,117\" est une ligne de CSV, dans une liste d'une graine par ligne.\n"},
        {"1,2\n",
         {"--seeds-from", "list.txt"},
         "levelseek : list.txt, ligne 1 : \"1,2\" n'a pas les 5 colonnes du CSV de levelseek.\n"},
        {"58,117,17,1003,19\n1\n",
         {"--seeds-from", "list.txt"},
         "levelseek : list.txt, ligne 2 : \"1\" n'a pas les 5 colonnes du CSV de levelseek.\n"},
        {std::string("5\0"
                     "6\n",
                     4),
         {"--seeds-from", "list.txt"},
         "levelseek : list.txt, ligne 1 : \"5\\x006\"" + notASeed},
    };
    // Each refused list: status 1, nothing on standard output, one line on standard error.
    for (const Case& example : refused) {
        SCOPED_TRACE(example.output);
        const ProgramRun run = search(example.list, example.options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, example.output);
    }
}

// The first places of a list's seeds, the lines already done left out, the
// line each comes from, below a header; a stop gives up.
TEST(SeedList, KeepsEachSeedAtItsFirstPlace) {
    SeedListReader reader;
    std::int32_t seed = 0;
    std::string problem;
    // readSeedLine recognises levelseek's CSV header as a header line and records it in the
    // reader.
    EXPECT_EQ(readSeedLine(reader, "seed,count,first_x,last_x,longest_gap", seed, problem), SeedLine::header);
    EXPECT_TRUE(reader.header);
    SeedList list;
    // Lines 2 to 8; lines 2 and 3 were done before.
    ASSERT_TRUE(firstPlaces({5, 3, 5, 1, 3, -7, 1}, 2, 3, {}, list));
    EXPECT_EQ(list.seeds, (std::vector<std::int32_t>{1, -7}));
    EXPECT_EQ(lineOf(list, 0), 5u);
    EXPECT_EQ(lineOf(list, 1), 7u);
    // Asked for the index just past the last seed, lineOf gives 9, the line after the last one.
    EXPECT_EQ(lineOf(list, 2), 9u);
    // A stop callback that returns true makes firstPlaces give up and return false.
    EXPECT_FALSE(firstPlaces(
        {5, 3}, 1, 0, [] { return true; }, list));
}

// The one form of an integer, at the ends of 64 bits.
SeekRequest parsed(const std::vector<std::string_view>& arguments) {
    // Parses the arguments and fails the current test on any problem text, returning the request
    // either way.
    SeekRequest request;
    EXPECT_EQ(parseSeekRequest(arguments, request), "");
    return request;
}

// Each bound right at what a level of 1000 20 5 3 can do, then one past it.
TEST(SeekRequest, RefusesOnlyConditionsNoLevelCanMeet) {
    // Each row of possible has a partner at the same place in impossible: the same condition with
    // its bound moved one step past what a level of 1000 20 5 3 can reach. With distance 20 a gap
    // runs from 0 to 19, so --clear-start 19 and --longest-gap 19.. can happen while 20 cannot,
    // and a last x runs from 1000 to 1018.
    const std::vector<std::vector<std::string_view>> possible{
        {"--clear-start", "19"},
        {"--first-x", "19.."},
        {"--first-x", "..0"},
        {"--last-x", "..1000"},
        {"--last-x", "1018.."},
        {"--longest-gap", "19.."},
        {"--count", "..53"},
        {"--densest", "10:..1"},
        {"--densest", "10:60..", "--count", "..60"},
        {"--count", "..21@0..400"},
        {"--longest-gap", "19..@0..499"},
        {"--count", "..51@12..1000"},
        {"--count", "..@1018.."},
        {"--densest", "10:..0@1000.."},
    };
    // --densest 10:..0 is refused over the whole level and over 0..999, yet accepted over 1000..,
    // a stretch a level may leave empty.
    const std::vector<std::vector<std::string_view>> impossible{
        {"--clear-start", "20"},
        {"--first-x", "20.."},
        {"--first-x", "..-1"},
        {"--last-x", "..999"},
        {"--last-x", "1019.."},
        {"--longest-gap", "20.."},
        {"--count", "..52"},
        {"--densest", "10:..0"},
        {"--densest", "10:61..", "--count", "..60"},
        {"--count", "..20@0..400"},
        {"--longest-gap", "20..@0..499"},
        {"--count", "..50@12..1000"},
        {"--count", "..@1019.."},
        {"--densest", "10:..0@0..999"},
    };
    const std::vector<std::string_view> limits{"1000", "20", "5", "3"};
    for (const auto* table : {&possible, &impossible}) {
        for (std::vector<std::string_view> arguments : *table) {
            arguments.insert(arguments.end(), limits.begin(), limits.end());
            // impossibleCondition returns an empty text exactly when some level can meet the
            // conditions.
            EXPECT_EQ(impossibleCondition(parsed(arguments)).empty(), table == &possible)
                << arguments.front() << arguments[1];
        }
    }
    // What a resumed search gives anew is left out of the rest.
    EXPECT_EQ(parsed({"--seeds", "1..2", "--first=3", "--no-header", "--estimate", "--csv", "--count=5..", "1000", "--",
                      "20", "5", "3"})
                  .resumedArguments,
              (std::vector<std::string>{"--csv", "--count=5..", "1000", "--", "20", "5", "3"}));
    // --skip and its value are dropped too; --seeds-from and --progress stay.
    EXPECT_EQ(parsed({"--skip", "4", "--seeds-from", "a", "--progress", "1000", "20", "5", "3"}).resumedArguments,
              (std::vector<std::string>{"--seeds-from", "a", "--progress", "1000", "20", "5", "3"}));
    SeekRequest identify;
    // --identify refuses --densest beside it, and the returned text is compared whole.
    EXPECT_EQ(parseSeekRequest({"--identify", "x", "--densest", "10:"}, identify),
              "--identify et --densest ne vont pas ensemble : c'est le fichier qui dit ce que doit \xEAtre le level");
}

// A rising level's factor: a decimal of at most three decimals, with a
// point or a comma, from 0.001 to 1000.
TEST(SeekRequest, ReadsARisingFactor) {
    // Each value is paired with the thousandths it should give, 0 marking a refusal. "4" alone
    // means factor 1, 1000 thousandths; a comma reads as the decimal point; digits are needed on
    // both sides of it; 1.2345 has four decimals; 0, 1000.001 and 10000 fall outside 0.001..1000;
    // and 1e3 is not accepted.
    const std::pair<std::string_view, std::uint32_t> factors[] = {
        {"4", 1000},        {"4:1.5", 1500}, {"4:1,5", 1500}, {"4:0.001", 1},  {"4:1000", 1000000},
        {"4:007.25", 7250}, {"4:1.", 0},     {"4:.5", 0},     {"4:1.2345", 0}, {"4:0", 0},
        {"4:1000.001", 0},  {"4:x", 0},      {"4:1e3", 0},    {"4:10000", 0},
    };
    for (const auto& [value, thousandths] : factors) {
        SCOPED_TRACE(value);
        Constraints constraints;
        const std::string problem = addCondition("--rising", value, constraints);
        // The problem text is empty exactly for the accepted values.
        EXPECT_EQ(problem.empty(), thousandths != 0) << problem;
        if (thousandths != 0) {
            // at(0) reads the only rising of a fresh Constraints, and throws rather than reading
            // past the end if none was added.
            EXPECT_EQ(constraints.risings.at(0).factorThousandths, thousandths);
        }
    }
}

// Every figure has one column name, read back as written; any other
// spelling is not levelseek's.
TEST(LevelFigures, NamesItsColumnsInOneForm) {
    for (const std::string_view name :
         {"densest_100", "count@0..499", "longest_gap@500..", "densest_7@..-3", "count@-2147483647..2147483646",
          "count@5..5", "count@2147483647..", "count@..-2147483648"}) {
        // readColumnName followed by columnName must give back the very same text, so each figure
        // has one spelling.
        const std::optional<Measure> measure = readColumnName(name);
        ASSERT_TRUE(measure) << name;
        EXPECT_EQ(columnName(*measure), name);
    }
    // Refused: count and longest_gap with no stretch, a window of 0, leading zeros, -0, a plus
    // sign, both ends open, a reversed stretch, a single x (one x is written 5..5), a letter, an
    // unknown figure, and an end at a 32-bit limit written out, which must be left open as in
    // count@2147483647.. and count@..-2147483648.
    for (const std::string_view name :
         {"count", "longest_gap", "densest_0", "densest_01", "densest_2147483648", "count@..", "count@5..3",
          "count@01..5", "count@-0..5", "count@+1..5", "count@5", "densest_100@0..x", "gap@0..9", "count@0..2147483647",
          "count@-2147483648.."}) {
        EXPECT_FALSE(readColumnName(name)) << name;
    }
}

TEST(MatchEstimate, SamplesEveryStretchOnceAndSaysWhatItFound) {
    // Ten samples from the 1,000 seeds -500..499, one in each 100-seed stretch: sample i lies in
    // [-500 + 100i, -400 + 100i).
    const std::vector<std::int32_t> sample = sampleSeeds(-500, 499, 10);
    ASSERT_EQ(sample.size(), 10u);
    bool strided = true;
    for (std::size_t index = 0; index < sample.size(); ++index) {
        EXPECT_GE(sample[index], -500 + 100 * static_cast<int>(index));
        EXPECT_LT(sample[index], -400 + 100 * static_cast<int>(index));
        // strided stays true only if every sample sits at the same offset in its stretch; the
        // check below requires it false, so the offsets vary.
        strided = strided && (sample[index] - sample[0]) % 100 == 0;
    }
    EXPECT_FALSE(strided);
    // A range of 3 seeds, smaller than the sample asked for, gives each of its seeds.
    EXPECT_EQ(sampleSeeds(7, 9, 200000), (std::vector<std::int32_t>{7, 8, 9}));
    // No match in 200,000 tries over 4,294,967,296 seeds yields an upper bound rather than a
    // figure.
    EXPECT_EQ(estimateText(estimateMatches(0, 200000, 4294967296), 0, 200000),
              "aucune graine sur 200\xA0"
              "000 graines essay\xE9"
              "es : peut-\xEAtre aucune dans tout l'intervalle (au plus environ 65\xA0"
              "000)");
    // One match from one try over 10 seeds: about 10, from 0 to 10.
    EXPECT_EQ(estimateText(estimateMatches(1, 1, 10), 1, 1),
              "environ 10 graines attendues (de 0 \xE0 10), d'apr\xE8s 1 graine essay\xE9"
              "e");
    // 100 matches in 1,000 tries over 100,000 seeds give 100 / 1000 * 100000 = 10,000, shown with
    // a range of 8,000 to 12,000.
    EXPECT_EQ(estimateText(estimateMatches(100, 1000, 100000), 100, 1000),
              "environ 10\xA0"
              "000 graines attendues (de 8\xA0"
              "000 \xE0 12\xA0"
              "000), d'apr\xE8s 1\xA0"
              "000 graines essay\xE9"
              "es");
}

TEST(SeedList, ReadsIntegersAsLevelgenDoes) {
    struct Case {
        std::string_view text;
        IntegerReading reading;
        std::int64_t value;
    };
    // The whole text must be the integer: at most one sign, decimal digits only, no space and no
    // 0x prefix. Past the 64-bit range the reading is tooLarge rather than notInteger.
    const Case cases[] = {
        {"+007", IntegerReading::integer, 7},
        {"-0", IntegerReading::integer, 0},
        {"9223372036854775807", IntegerReading::integer, INT64_MAX},
        {"-9223372036854775808", IntegerReading::integer, INT64_MIN},
        {"9223372036854775808", IntegerReading::tooLarge, 0},
        {"-9223372036854775809", IntegerReading::tooLarge, 0},
        {"", IntegerReading::notInteger, 0},
        {"-", IntegerReading::notInteger, 0},
        {"+-1", IntegerReading::notInteger, 0},
        {"1 ", IntegerReading::notInteger, 0},
        {"0x1", IntegerReading::notInteger, 0},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.text);
        std::int64_t value = 0;
        EXPECT_EQ(readInteger(example.text, value), example.reading);
        // The value is checked only for accepted readings.
        if (example.reading == IntegerReading::integer) {
            EXPECT_EQ(value, example.value);
        }
    }
}

// The three ways of combining searches that the manual page shows, run as
// it shows them, on negative seeds too, against the answer worked out here.
TEST(Levelseek, CombinesWithTheShellsTools) {
    const TemporaryFolder folder;
    // The script defines $levelseek, then runs four searches over -3000..3000 into files, negative
    // seeds included so that numeric and text order differ; LC_ALL=C, set after them, makes sort,
    // grep and join compare bytes the same way on any machine.
    const std::string searches = std::string("levelseek=") + LEVELSEEK_PROGRAM +
                                 "\n"
                                 "$levelseek --seeds -3000..3000 --count 110.. 1000 20 5 3 > a.txt\n"
                                 "$levelseek --seeds -3000..3000 --clear-start 12 1000 20 5 3 > b.txt\n"
                                 "$levelseek --csv --seeds -3000..3000 --count 110.. 1000 20 5 3 > a.csv\n"
                                 "$levelseek --csv --seeds -3000..3000 --clear-start 12 --densest 50: 1000 20 5 3 "
                                 "> b.csv\n"
                                 "export LC_ALL=C\n";
    // Union, by merging the two numerically sorted lists and dropping repeats; difference, by
    // removing from a.txt every whole line that b.txt holds; intersection, by joining the CSVs on
    // the seed column, which join needs sorted as text, then sorting back by number.
    const std::string recipes[] = {
        "sort -m -n -u a.txt b.txt",
        "grep -vxFf b.txt a.txt",
        "join -t, <(tail -n +2 a.csv | sort -t, -k1,1) <(tail -n +2 b.csv | sort -t, -k1,1) | sort -t, -k1,1n",
    };
    std::string either;
    std::string onlyFirst;
    std::string both;
    // Asking for densest 50: makes libraryFigures measure that window in measured[0], the extra
    // column of b.csv.
    const Constraints windowOf50 = conditions({{"--densest", "50:"}});
    for (std::int32_t seed = -3000; seed <= 3000; ++seed) {
        const LevelFigures figures = libraryFigures({seed, 1000, 20, 5, 3}, windowOf50);
        const bool first = figures.count >= 110;
        // --clear-start 12 is taken here as a first x of at least 12.
        const bool second = figures.firstX >= 12;
        const std::string row = std::to_string(seed) + "," + std::to_string(figures.count) + "," +
                                std::to_string(figures.firstX) + "," + std::to_string(figures.lastX) + "," +
                                std::to_string(figures.longestGap);
        either += first || second ? std::to_string(seed) + "\n" : "";
        onlyFirst += first && !second ? std::to_string(seed) + "\n" : "";
        // A joined row is a.csv's row, then b.csv's columns without the seed, which
        // row.substr(row.find(',')) gives with its leading comma, then the densest figure.
        both +=
            first && second ? row + row.substr(row.find(',')) + "," + std::to_string(figures.measured[0]) + "\n" : "";
    }
    const std::string expected[] = {either, onlyFirst, both};
    for (std::size_t recipe = 0; recipe < std::size(recipes); ++recipe) {
        SCOPED_TRACE(recipes[recipe]);
        // bash rather than sh for the process substitutions; each recipe reruns the four searches
        // before it, in the same folder.
        const ProgramRun run = runProgram("/bin/bash", folder.path, "", {"-c", searches + recipes[recipe]});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, expected[recipe]);
    }
}

}  // namespace
