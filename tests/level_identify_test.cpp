// levelseek --identify: the jump against the C library's generator on every
// kernel, the limits found from a seed's values against the levels levelgen
// draws, and the program run for real on files levelgen wrote, whole,
// edited, cut and extended.

#include "asteroid_draw.h"
#include "lane_draw.h"
#include "level_identity.h"
#include "program_run.h"
#include "seed_jump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(SeedJump, GivesTheLibrarysValuesOnEveryKernel) {
    const std::vector<JumpCoefficients> coefficients = jumpCoefficients(64);
    for (const std::int32_t seed : {0, 1, -1, INT32_MIN, INT32_MAX, INT32_MAX - 1, INT32_MIN + 1, 16807, -127773}) {
        srandom(static_cast<unsigned>(seed));
        for (std::size_t value = 0; value < coefficients.size(); ++value)
            ASSERT_EQ(jumpedValue(coefficients[value], seedWords(seed)), static_cast<std::uint32_t>(random()))
                << "seed " << seed << ", value " << value;
    }
    // Runs that start at either end of the seeds, cross 0 and end at the
    // last seed, of a length no lane group divides.
    constexpr std::uint32_t count = 3001;
    for (const LaneKernel& kernel : supportedLaneKernels()) {
        for (const std::int64_t first :
             {std::int64_t{INT32_MIN}, std::int64_t{-1500}, std::int64_t{INT32_MAX} - count + 1}) {
            for (const std::uint32_t remainder : {0U, 599U}) {
                SCOPED_TRACE(std::string(kernel.name) + " from " + std::to_string(first));
                const JumpQuery query = makeJumpQuery(7, 600, remainder);
                std::vector<std::int32_t> found(count);
                found.resize(kernel.jumpMatches(query, static_cast<std::int32_t>(first), count, found.data()));
                std::vector<std::int32_t> expected;
                for (std::int64_t seed = first; seed < first + count; ++seed) {
                    if (seed != 0 &&
                        jumpedValue(coefficients[7], seedWords(static_cast<std::int32_t>(seed))) % 600 == remainder)
                        expected.push_back(static_cast<std::int32_t>(seed));
                }
                EXPECT_EQ(found, expected);
            }
        }
    }
}

std::vector<Asteroid> levelOf(const LevelParameters& parameters) {
    std::vector<Asteroid> level;
    generateLevel(parameters, [&](const Asteroid& asteroid) {
        level.push_back(asteroid);
        return true;
    });
    return level;
}

bool contains(const ValueRanges& ranges, std::int64_t value) {
    for (const auto& [low, high] : ranges) {
        if (value >= low && value <= high)
            return true;
    }
    return false;
}

// The limits found give the level again, and each limit it was made with
// is among those said to be possible.
TEST(LevelIdentity, FindsLimitsThatGiveTheLevelAgain) {
    const LevelParameters cases[] = {
        {42, 1000, 20, 5, 3},
        {-7, 1000, -20, -3, -3},
        {0, 50, 2, 0, 1},
        {INT32_MIN, 100000, 1000, 2, 1073741824},  // a doubling that wraps
        {INT32_MAX, 1, INT32_MIN, INT32_MIN, INT32_MAX},
        {9, 300, 1000000, 1000000, 1000000},  // one asteroid
        {77, 1, 10, 10, -10},
        {11, 100, 100000, -2147483647, -5},
        {5, 1073741825, 1073741824, 7, -1073741825},  // the length and distance at their largest
        {123, 1000000, 3, 4, 2},                      // a million asteroids
    };
    for (const LevelParameters& made : cases) {
        SCOPED_TRACE(std::to_string(made.seed));
        const std::vector<Asteroid> level = levelOf(made);
        LevelInference inference;
        srandom(static_cast<unsigned>(made.seed));
        std::int32_t previousX = 0;
        for (const Asteroid& asteroid : level) {
            DrawnLine line{asteroid, previousX, {}};
            for (std::uint32_t& value : line.values)
                value = static_cast<std::uint32_t>(random());
            ASSERT_TRUE(fits(inference, line));
            addLine(inference, line);
            previousX = asteroid.x;
        }
        const std::int64_t lowest = level.size() >= 2 ? std::int64_t{level[level.size() - 2].x} + 1 : 1;
        const std::optional<IdentifiedLimits> found = chooseLimits(inference, lowest, level.back().x);
        ASSERT_TRUE(found);
        LevelParameters again = found->limits;
        again.seed = made.seed;
        const std::vector<Asteroid> drawn = levelOf(again);
        ASSERT_EQ(drawn.size(), level.size());
        for (std::size_t index = 0; index < level.size(); ++index)
            ASSERT_TRUE(drawn[index].x == level[index].x && drawn[index].y == level[index].y &&
                        drawn[index].speedX == level[index].speedX && drawn[index].speedY == level[index].speedY);
        EXPECT_TRUE(contains(found->lengths, made.levelLength));
        EXPECT_TRUE(contains(found->distances, made.maxDistance));
        EXPECT_TRUE(contains(found->speedsX, made.maxSpeedX));
        EXPECT_TRUE(contains(found->speedsY, made.maxSpeedY));
        // A line that does not follow is refused.
        DrawnLine wrong{level.front(), 0, {}};
        wrong.asteroid.y = (wrong.asteroid.y + 1) % 600;
        EXPECT_FALSE(fits(inference, wrong));
    }
    // One line whose gap is its value: any distance above it would do.
    LevelInference single;
    const DrawnLine line{{5, 34, 8, 1}, 0, {5, 10, 7, 1234}};
    ASSERT_TRUE(fits(single, line));
    addLine(single, line);
    const std::optional<IdentifiedLimits> any = chooseLimits(single, 1, 5);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->distances, (ValueRanges{{-2147483648, -6}, {6, 2147483647}}));
    EXPECT_EQ(any->limits.maxDistance, 1000000000);  // the roundest, as any above 5 would do
    EXPECT_EQ(any->limits.maxSpeedX, 1000000000);
    EXPECT_EQ(roundest(995, 1003), 1000);
    EXPECT_EQ(roundest(1001, 1099), 1010);
    EXPECT_EQ(roundest(7, 7), 7);
    EXPECT_EQ(roundest(1, 2147483647), 1000000000);
    EXPECT_EQ(roundest(0, 5), 0);
    EXPECT_EQ(roundest(-5, 0), 0);
    EXPECT_EQ(roundest(-1003, -995), -1000);
    EXPECT_EQ(roundest(1000, 1003), 1000);
    EXPECT_EQ(roundest(990, 1000), 1000);
    // A gap above its value, which no distance gives; and a length so long
    // that no distance leaves the line where it is.
    EXPECT_FALSE(fits(LevelInference{}, {{7, 34, 8, 1}, 0, {5, 10, 7, 1234}}));
    EXPECT_FALSE(chooseLimits(single, INT32_MAX - 1, INT32_MAX));
}

struct Identified {
    ProgramRun run;
    std::string level;  // the level.txt identified
};

// Writes the level of values with levelgen, changed by edit, and runs
// levelseek --identify on it with arguments.
Identified identify(const std::string& values, const std::vector<std::string>& arguments,
                    std::string (*edit)(std::string) = nullptr, const ProgramSetup& setup = {}) {
    const TemporaryFolder folder;
    Identified result;
    if (!values.empty() && runProgram(LEVELGEN_PROGRAM, folder.path, values + "\n").status != 0)
        ADD_FAILURE() << "levelgen refused " << values;
    result.level = values.empty() ? "" : readFile(folder.path / "level.txt");
    if (edit != nullptr)
        result.level = edit(result.level);
    writeFile(folder.path / "level.txt", result.level);
    std::vector<std::string> all{"--identify", "level.txt"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ProgramSetup withLocale = setup;
    withLocale.environment.push_back("LC_ALL=C.UTF-8");
    result.run = runProgram(LEVELSEEK_PROGRAM, folder.path, "", all, withLocale);
    return result;
}

std::string levelgenWrites(const std::string& values) {
    const TemporaryFolder folder;
    runProgram(LEVELGEN_PROGRAM, folder.path, values);
    return readFile(folder.path / "level.txt");
}

std::string seedsAround(std::int64_t seed) {
    return std::to_string(std::max<std::int64_t>(seed - 300, INT32_MIN)) + ".." +
           std::to_string(std::min<std::int64_t>(seed + 300, INT32_MAX));
}

// Every line printed, fed to levelgen, gives the file again, byte for byte.
TEST(Levelseek, IdentifiesLevelsLevelgenMade) {
    struct Case {
        std::string values;
        std::string output;
        std::vector<std::string> limits;  // given to levelseek
    };
    const Case cases[] = {
        {"42 1000 20 5 3", "42 1000 20 5 3\n", {}},
        {"-7 1000 -20 -3 -3", "-7 1000 20 5 -3\n", {}},
        {"1 4000 300 2 1073741824", "0 4000 300 2 1073741824\n1 4000 300 2 1073741824\n", {}},
        {"2147483647 4000 2 0 2147483647", "2147483647 4000 2 2 2147483647\n", {}},
        {"-2147483648 5000 -100 -2147483648 1", "-2147483648 5000 100 2140000000 1\n", {}},
        {"-1 1073741825 1073741824 -7 -1073741825", "-1 1000000000 1073741824 9 -1073741825\n", {}},
        {"99 100000 7 1000000 -1", "99 100000 7 1000000 -1\n", {}},
        {"123456 1000000 5 9 4", "123456 1000000 5 9 4\n", {}},    // 500,190 lines
        {"5 30 20 5 3", "5 30 20 5 3\n", {"30", "20", "5", "3"}},  // two asteroids and the limits
        {"42 40 20 5 3", "42 40 20 5 3\n", {}},                    // four asteroids: their y are enough
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.values);
        const std::int64_t seed = std::stoll(example.values);
        std::vector<std::string> arguments{"--seeds", seedsAround(seed)};
        arguments.insert(arguments.end(), example.limits.begin(), example.limits.end());
        const Identified identified = identify(example.values, arguments);
        EXPECT_EQ(identified.run.status, 0) << identified.run.errors;
        EXPECT_EQ(identified.run.output, example.output);
        std::istringstream lines(identified.run.output);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(levelgenWrites(line + "\n"), identified.level) << line;
    }
    // Every value each limit could have had, said with --progress even
    // into a log; a few of them when there are many.
    const Identified said = identify("42 1000 20 5 3", {"--seeds", "40..50", "--progress"});
    EXPECT_EQ(said.run.errors.rfind(utf8("levelseek : 42 donne ce fichier avec longueur : 995 \xE0 1003 ; distance : "
                                         "-20 ou 20 ; vitesse horizontale : -3 ou 5 ; vitesse verticale : 3.\n"),
                                    0),
              0u)
        << said.run.errors;
    EXPECT_NE(identify("6 1 20 5 3", {"--seeds", "0..20", "--first", "1", "--progress"})
                  .run.errors.find(utf8("-26441140, etc. (138 possibilit\xE9s) ; vitesse horizontale")),
              std::string::npos);
    // Standard input that is not a file is kept as it is read, to be read again.
    const TemporaryFolder folder;
    runProgram(LEVELGEN_PROGRAM, folder.path, "42 1000 20 5 3\n");
    const ProgramRun piped =
        runProgram("/bin/sh", folder.path, "",
                   {"-c", std::string("cat level.txt | ") + LEVELSEEK_PROGRAM + " --identify - --seeds 0..100"});
    EXPECT_EQ(piped.output, "42 1000 20 5 3\n") << piped.errors;
    const Identified csv = identify("42 1000 20 5 3", {"--seeds", "40..50", "--csv"});
    EXPECT_EQ(csv.run.output,
              "seed,length,max_distance,max_speed_x,max_speed_y,lengths,max_distances,max_speeds_x,max_speeds_y\n"
              "42,1000,20,5,3,995..1003,-20 20,-3 5,3\n");
}

std::string editedAtLine50(std::string level) {
    return level.replace(level.find("458 436 1 -2"), 12, "458 437 1 -2");
}
std::string editedAtLine2(std::string level) {
    return level.replace(level.find("18 540 2 1"), 10, "18 541 2 1");
}
std::string cutAtATie(std::string level) {
    std::size_t end = 0;
    for (int line = 0; line < 40; ++line)
        end = level.find('\n', end) + 1;
    return level.substr(0, end);
}
// Its x is a gap that the next line's depends on too.
std::string editedAtLine1(std::string level) {
    return level.replace(0, 11, "7 441 2 -3\n");
}
std::string editedSpeedX(std::string level) {
    return level.replace(level.find("458 436 1 -2"), 12, "458 436 2 -2");
}
// The lines added would make a level of a longer length.
std::string extended(std::string level) {
    return level + "1010 5 1 1\n";
}
std::string notALevel(std::string) {
    return "1 2 3 4\n5 6 7 8\n9 10 11 12\n13 14 15 16\n";
}
std::string badLine(std::string level) {
    return level.replace(level.find("18 540 2 1"), 10, "18 540 2 01");
}

TEST(Levelseek, SaysWhereAFileLeavesTheNearestLevel) {
    const std::string nearest =
        "levelseek : aucune graine ne donne exactement ce fichier ; le plus proche est le level de 42 1000 20 5 3 (";
    struct Case {
        std::string (*edit)(std::string);
        std::string errors;
    };
    const Case cases[] = {
        {editedAtLine50, nearest + "110 lignes sur 111 y sont \xE0 leur place).\nlevelseek : le fichier s'en \xE9"
                                   "carte \xE0 la ligne 50 : \xAB 458 437 1 -2 \xBB dans le fichier, \xAB 458 436 1 -2 "
                                   "\xBB dans le level.\n"},
        {editedAtLine2, nearest + "110 lignes sur 111 y sont \xE0 leur place).\nlevelseek : le fichier s'en \xE9"
                                  "carte \xE0 la ligne 2 : \xAB 18 541 2 1 \xBB dans le fichier, \xAB 18 540 2 1 \xBB "
                                  "dans le level.\n"},
        {editedAtLine1, nearest + "110 lignes sur 111 y sont \xE0 leur place).\nlevelseek : le fichier s'en \xE9"
                                  "carte \xE0 la ligne 1 : \xAB 7 441 2 -3 \xBB dans le fichier, \xAB 6 441 2 -3 \xBB "
                                  "dans le level.\n"},
        {editedSpeedX, nearest + "110 lignes sur 111 y sont \xE0 leur place).\nlevelseek : le fichier s'en \xE9"
                                 "carte \xE0 la ligne 50 : \xAB 458 436 2 -2 \xBB dans le fichier, \xAB 458 436 1 -2 "
                                 "\xBB dans le level.\n"},
        {extended, nearest + "111 lignes sur 112 y sont \xE0 leur place).\nlevelseek : le fichier continue apr\xE8s la "
                             "fin du level, \xE0 la ligne 112 : \xAB 1010 5 1 1 \xBB.\n"},
        {notALevel, "levelseek : aucune graine ne donne ce fichier, m\xEAme en partie.\n"},
        {badLine,
         "levelseek : level.txt, ligne 2 : speedY : \"01\" n'est pas \xE9"
         "crit sous sa forme la plus courte (z\xE9ro en t\xEAte ou -0).\n"},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.errors);
        const Identified identified = identify("42 1000 20 5 3", {"--seeds", "0..5000"}, example.edit);
        EXPECT_EQ(identified.run.status, 1);
        EXPECT_EQ(identified.run.output, "");
        EXPECT_EQ(identified.run.errors, utf8(example.errors));
    }
    const Identified cut = identify("42 1000 20 5 3", {"--seeds", "0..5000"}, cutAtATie);
    EXPECT_EQ(cut.run.status, 1);
    EXPECT_NE(cut.run.errors.find(utf8("le fichier s'arr\xEAte avant la fin du level, qui continue \xE0 la ligne 41")),
              std::string::npos)
        << cut.run.errors;
}

TEST(Levelseek, AsksForTheLimitsOfVeryShortLevels) {
    const Identified one = identify("6 1 20 5 3", {"--seeds", "0..999999"});
    EXPECT_EQ(one.run.status, 1);
    EXPECT_EQ(one.run.output, "");
    EXPECT_EQ(one.run.errors.rfind(utf8("levelseek : 1\xA0"), 0), 0u) << one.run.errors;
    const Identified listed = identify("6 1 20 5 3", {"--seeds", "0..999999", "--first", "2"});
    EXPECT_EQ(listed.run.status, 0);
    EXPECT_EQ(std::count(listed.run.output.begin(), listed.run.output.end(), '\n'), 2);
    // Adjacent values of a limit are written as one range.
    const Identified csv = identify("6 1 20 5 3", {"--seeds", "0..999999", "--first", "1", "--csv", "--no-header"});
    EXPECT_EQ(csv.run.output.rfind("6,1,2,2,3,1,", 0), 0u) << csv.run.output;
    EXPECT_NE(csv.run.output.find(" -5..-4 -2 2 4..5 10..11 "), std::string::npos);
    // Across 0, in ascending order, 0 (whose level is seed 1's) among them.
    const std::string across = identify("1 1 20 5 3", {"--seeds", "-3000..3000", "--first", "8"}).run.output;
    std::vector<std::int64_t> seeds;
    std::istringstream acrossLines(across);
    for (std::string line; std::getline(acrossLines, line);)
        seeds.push_back(std::stoll(line));
    EXPECT_EQ(seeds, (std::vector<std::int64_t>{-2644, -2038, -1849, -1476, -413, -384, 0, 1})) << across;
    // Three asteroids: the few seeds that fit are all listed.
    EXPECT_EQ(identify("14 30 20 5 3", {"--seeds", "-100000..100000"}).run.output, "14 20 20 5 3\n");
    const Identified narrowed = identify("6 1 20 5 3", {"--seeds", "0..999999", "1", "20", "5", "3"});
    EXPECT_NE(narrowed.run.output.find("6 1 20 5 3\n"), std::string::npos);
    const Identified empty = identify("", {});
    EXPECT_EQ(empty.run.status, 0);
    EXPECT_EQ(empty.run.output, "");
    EXPECT_EQ(empty.run.errors, utf8("levelseek : ce level est vide : c'est celui de toute graine avec une longueur "
                                     "de 0 ou moins.\n"));
}

// Interrupted, it says how to go on; that line, pasted, finds the seed.
TEST(Levelseek, ResumesAnInterruptedIdentification) {
    ProgramSetup interrupted;
    interrupted.limit = std::chrono::milliseconds(300);
    interrupted.signalAtLimit = SIGTERM;
    // A range that takes a few seconds, the optimizer or not.
#if defined(__SANITIZE_ADDRESS__)
    const std::string seeds = "-150000000..100";
#else
    const std::string seeds = "-1500000000..100";
#endif
    const Identified stopped = identify("42 1000 20 5 3", {"--seeds", seeds}, nullptr, interrupted);
    EXPECT_EQ(stopped.run.status, 128 + SIGTERM);
    const std::string resume = "levelseek : interrompu ; pour reprendre : levelseek --seeds ";
    ASSERT_EQ(stopped.run.errors.rfind(resume, 0), 0u) << stopped.run.errors;
    const std::string rest = stopped.run.errors.substr(resume.size());
    const std::string range = rest.substr(0, rest.find(' '));
    EXPECT_EQ(rest.substr(range.size()), " --identify level.txt\n");
    EXPECT_EQ(range.substr(range.find("..")), "..100");
    // The plain kernel, or a build without the optimizer, takes a while.
    ProgramSetup patient;
    patient.limit = std::chrono::milliseconds(300000);
    const Identified resumed = identify("42 1000 20 5 3", {"--seeds", range}, nullptr, patient);
    EXPECT_EQ(resumed.run.output, "42 1000 20 5 3\n");
}

// With a C library whose generator is not the one the lanes know; the
// seed is the first of the range.
TEST(Levelseek, IdentifiesWithTheLibrarysOwnGenerator) {
    ProgramSetup otherLibrary;
    otherLibrary.environment = {"LD_PRELOAD=" OTHER_RANDOM_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0"};
    const TemporaryFolder folder;
    runProgram(LEVELGEN_PROGRAM, folder.path, "40 300 20 5 3\n", {}, otherLibrary);
    const ProgramRun run =
        runProgram(LEVELSEEK_PROGRAM, folder.path, "", {"--identify", "-", "--seeds", "40..140"}, [&] {
            ProgramSetup withInput = otherLibrary;
            withInput.standardInput = folder.path / "level.txt";
            return withInput;
        }());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "40 300 20 5 3\n");
}

// All 2^32 seeds, the limits not given, through a pipe. Left out of the
// sanitizers' build, whose unoptimised lanes would take minutes.
TEST(LevelseekWhole, IdentifiesALevelAmongAllSeeds) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a whole range without the optimizer";
#endif
    const TemporaryFolder folder;
    runProgram(LEVELGEN_PROGRAM, folder.path, "-1234567 1000 20 5 3\n");
    ProgramSetup slow;
    slow.limit = std::chrono::milliseconds(300000);
    const ProgramRun run =
        runProgram("/bin/sh", folder.path, "",
                   {"-c", std::string("cat level.txt | ") + LEVELSEEK_PROGRAM + " --identify -"}, slow);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "-1234567 1000 20 5 3\n");
}

}  // namespace
