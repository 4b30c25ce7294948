// levelseek: finds, among levelgen's 2^32 seeds, those whose levels meet a
// designer's constraints, and lists them in ascending order, one a line, or
// as CSV with each level's figures. The seeds are examined many at a time,
// a vector lane each, on every processor; every seed listed has had its
// level drawn once more with the C library's generator, the way levelgen
// draws it, and its figures checked again.

#include "lane_draw.h"
#include "level_identify.h"
#include "level_parameters.h"
#include "match_estimate.h"
#include "search_console.h"
#include "seed_list.h"
#include "seed_scan.h"
#include "seek_request.h"
#include "user_text.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

int refuse(const std::string& problem) {
    static_cast<void>(writeWhole(
        STDERR_FILENO, forUser("levelseek : ") + forUserWithBytes(problem) + forUser(". Voir levelseek --help.\n")));
    return 1;
}

// How far the list of --seeds-from was read.
enum class ListReading {
    whole,        // to its end, every line good
    failed,       // said why
    interrupted,  // by SIGINT or SIGTERM, before its end
};

// The seeds of --seeds-from and what a resumed search needs of the list.
struct ListSeeds {
    SeedList list;
    bool rereadable = false;  // a regular file, which a resumed search reads again
};

// The seeds of --seeds-from, each once at its first place, read whole
// before anything is written, so that a bad line leaves standard output
// empty; a signal stops the read at once.
ListReading readSeedList(const SeekRequest& request, ListSeeds& seeds) {
    const bool standardInput = request.seedsFrom == "-";
    const std::string name = standardInput ? forUser(
                                                 "l'entr\xE9"
                                                 "e standard")
                                           : shownName(request.seedsFrom);
    const int descriptor = standardInput ? STDIN_FILENO : open(request.seedsFrom.c_str(), O_RDONLY | O_CLOEXEC);
    const auto cannotRead = [&](int error) {
        tell("levelseek : impossible de lire ");
        static_cast<void>(writeWhole(STDERR_FILENO, name + forUser(" : ") + reasonFor(error) + ".\n"));
        return ListReading::failed;
    };
    if (descriptor < 0)
        return cannotRead(errno);
    struct stat status {};
    seeds.rereadable = !standardInput && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    SeedListReader reader;
    std::vector<std::int32_t> read;
    bool badLine = false;
    const int error = readListLines(
        descriptor,
        [&](std::string_view line) {
            if (interrupted())
                return false;
            std::int32_t seed = 0;
            std::string problem;
            const SeedLine kind = readSeedLine(reader, line, seed, problem);
            if (kind == SeedLine::seed)
                read.push_back(seed);
            if (kind != SeedLine::bad)
                return true;
            static_cast<void>(writeWhole(STDERR_FILENO, forUser("levelseek : ") + name + forUser(", ") +
                                                            forUserWithBytes(problem) + forUser(".\n")));
            badLine = true;
            return false;
        },
        interrupted);
    if (!standardInput)
        close(descriptor);
    if (badLine)
        return ListReading::failed;
    if (interrupted())
        return ListReading::interrupted;
    if (error != 0)
        return cannotRead(error);
    const std::uint64_t firstLine = reader.header ? 2 : 1;
    if (!firstPlaces(std::move(read), firstLine, request.skip, interrupted, seeds.list))
        return ListReading::interrupted;
    return ListReading::whole;
}

void writeMatch(Output& output, const SeekRequest& request, std::int32_t seed, const LevelFigures& figures) {
    std::string& line = output.pending;
    line += std::to_string(seed);
    if (request.csv) {
        line += ',' + std::to_string(figures.count) + ',';
        if (figures.count > 0)
            line += std::to_string(figures.firstX) + ',' + std::to_string(figures.lastX);
        else
            line += ',';
        line += ',' + std::to_string(figures.longestGap);
        for (std::size_t index = 0; index < request.constraints.measures.size(); ++index)
            line += ',' + std::to_string(figures.measured[index]);
    }
    line += '\n';
    if (line.size() >= outputChunk)
        flush(output);
}

void writeMatches(const SeekRequest& request, const std::vector<SeedMatch>& matches, Output& output,
                  std::uint64_t& written) {
    for (const SeedMatch& match : matches) {
        if (request.mostMatches != 0 && written == request.mostMatches)
            return;
        writeMatch(output, request, match.seed, match.figures);
        ++written;
    }
}

// How many asteroids a lane group of lanes seeds is expected to draw, when
// that is so many that the progress line should count them; 0 otherwise.
double expectedAsteroids(const LevelParameters& limits) {
    constexpr double manyAsteroids = 1e6;
    const double distance = std::abs(static_cast<double>(limits.maxDistance));
    const double perSeed = static_cast<double>(limits.levelLength) / ((distance - 1) / 2);
    return perSeed >= manyAsteroids ? perSeed : 0;
}

// How to resume a search stopped before its place'th seed, written
// matches written: the whole command to run again, after "; "; or why
// there is no way to; or nothing when every seed was examined. A list not
// read to its end resumes where it was to start.
std::string resumeHint(const ScanSetup& setup, const SeekRequest& request, const ListSeeds& list,
                       std::optional<std::uint64_t> place, std::uint64_t written) {
    std::string rest;
    if (request.mostMatches != 0)
        rest += " --first " + std::to_string(request.mostMatches - written);
    if (request.csv)
        rest += " --no-header";
    if (request.seedsFrom.empty()) {
        const std::int64_t next = setup.firstSeed + static_cast<std::int64_t>(place.value_or(0));
        if (next > setup.lastSeed)
            return {};
        return resumeLine(request, "--seeds " + std::to_string(next) + ".." + std::to_string(setup.lastSeed) + rest);
    }
    if (place && *place >= list.list.seeds.size())
        return {};
    if (request.seedsFrom == "-")
        return " ; l'entr\xE9"
               "e standard ne se relit pas : pas de reprise";
    if (!list.rereadable)
        return " ; la liste " + markedUserBytes(request.seedsFrom) + " ne se relit pas : pas de reprise";
    return resumeLine(request, "--skip " + std::to_string(place ? lineOf(list.list, *place) - 1 : request.skip) + rest);
}

// After SIGINT or SIGTERM: writes what is pending, says how to resume from
// the place'th seed (from where the search was to start when it had not
// started), and returns the exit status. A --first met by then is a
// complete answer.
int endInterrupted(const ScanSetup& setup, const SeekRequest& request, const ListSeeds& list,
                   std::optional<std::uint64_t> place, Output& output, std::uint64_t written) {
    const bool lost = !finishOutput(output);
    if (lost)
        tellLost(output);
    if (request.mostMatches != 0 && written == request.mostMatches)
        return lost ? 1 : 0;
    const std::string message = "levelseek : interrompu" + resumeHint(setup, request, list, place, written);
    static_cast<void>(writeWhole(STDERR_FILENO, forUserWithBytes(message + "\n")));
    return exitBySignal + interruption;
}

// The output's header line, for CSV.
std::string csvHeader(const SeekRequest& request) {
    if (!request.csv || !request.header)
        return {};
    std::string header = "seed,count,first_x,last_x,longest_gap";
    for (const Measure& measure : request.constraints.measures)
        header += ',' + columnName(measure);
    return header + '\n';
}

Progress progressFor(const SeekRequest& request, const ScanSetup& setup) {
    Progress progress;
    progress.inLog = isatty(STDERR_FILENO) != 1;
    progress.shown = !progress.inLog || request.progress;
    progress.sharedScreen = isatty(STDOUT_FILENO) == 1;
    progress.total =
        setup.seeds != nullptr ? setup.seeds->size() : static_cast<std::uint64_t>(setup.lastSeed - setup.firstSeed + 1);
    if (setup.kernel != nullptr && request.limits.levelLength > 0) {
        progress.asteroidsPerSeed = expectedAsteroids(request.limits);
        progress.lanes = setup.kernel->lanes;
    }
    return progress;
}

// What a block handed back asks of the search.
enum class BlockTaken {
    goOn,
    done,    // the scan is over, or standard output was lost
    failed,  // said why; the status is 1
};

BlockTaken takeBlock(SeedScan& scan, const SeekRequest& request, Progress& progress, Output& output,
                     std::uint64_t& written) {
    std::vector<SeedMatch> matches;
    std::int32_t wrongSeed = 0;
    const ScanStep step = takeNextBlock(scan, pollInterval, matches, wrongSeed);
    if (step == ScanStep::finished)
        return BlockTaken::done;
    if (step == ScanStep::starved) {
        eraseProgress(progress);
        tell("levelseek : m\xE9moire insuffisante.\n");
        return BlockTaken::failed;
    }
    if (!matches.empty()) {
        if (progress.sharedScreen)
            eraseProgress(progress);
        writeMatches(request, matches, output, written);
        flush(output);
        if (output.error != 0)
            return BlockTaken::done;
    }
    if (step == ScanStep::wrong) {
        eraseProgress(progress);
        tell("levelseek : erreur interne : le level de la graine " + std::to_string(wrongSeed) +
             ", tir\xE9 de nouveau avec random(), ne donne pas ce que la recherche a trouv\xE9 ; "
             "la graine n'est pas \xE9"
             "crite.\n");
        return BlockTaken::failed;
    }
    showProgress(progress, scan, written);
    return BlockTaken::goOn;
}

// Before a long scan, on a terminal or with --estimate: how many matches
// the range holds, judged from an evenly spread sample of it, examined
// for half a second at most. Returns false when interrupted.
bool tellEstimate(const SeekRequest& request, const ScanSetup& setup) {
    constexpr std::uint64_t sampleSize = 200000;
    constexpr std::chrono::milliseconds budget{500};
    const auto total = static_cast<std::uint64_t>(setup.lastSeed - setup.firstSeed + 1);
    if (total <= sampleSize && !request.estimate)
        return true;
    const std::vector<std::int32_t> sample = sampleSeeds(setup.firstSeed, setup.lastSeed, sampleSize);
    ScanSetup sampling = setup;
    sampling.seeds = &sample;
    ScanHandle scan;
    {
        const InterruptionsBlocked blocked;
        scan = startScan(sampling);
    }
    const Clock::time_point deadline = Clock::now() + budget;
    std::vector<SeedMatch> matches;
    std::uint64_t tried = 0;
    for (;;) {
        if (interrupted())
            return false;
        std::int32_t wrongSeed = 0;
        const ScanStep step = takeNextBlock(*scan, pollInterval, matches, wrongSeed);
        if (step == ScanStep::finished) {
            tried = sample.size();
            break;
        }
        // A fault is the scan's to report, on the whole range.
        if (step == ScanStep::wrong || step == ScanStep::starved)
            return true;
        if (Clock::now() >= deadline) {
            tried = stopScan(*scan, matches);
            break;
        }
    }
    if (tried == 0)
        tell(
            "levelseek : pas d'estimation : ses levels sont trop longs pour en examiner un é"
            "chantillon en une demi-seconde.\n");
    else
        tell("levelseek : " + estimateText(estimateMatches(matches.size(), tried, total), matches.size(), tried) +
             ".\n");
    return true;
}

int seek(const SeekRequest& request) {
    // Caught from the start, so that a signal during the check of the
    // generator still ends the search the same way.
    catchInterruptions();
    const std::vector<LaneKernel> kernels = supportedLaneKernels();
    const LaneKernel* const kernel = forcedOrFastest(kernels);
    if (kernel == nullptr)
        return 1;
    ScanSetup setup;
    setup.parameters = request.limits;
    setup.constraints = request.constraints;
    setup.firstSeed = request.firstSeed;
    setup.lastSeed = request.lastSeed;
    setup.threads = request.threads != 0 ? request.threads : usableProcessors();
    Output output;
    output.pending = csvHeader(request);
    ListSeeds list;
    if (!request.seedsFrom.empty()) {
        const ListReading reading = readSeedList(request, list);
        if (reading == ListReading::failed)
            return 1;
        if (reading == ListReading::interrupted)
            return endInterrupted(setup, request, list, std::nullopt, output, 0);
        setup.seeds = &list.list.seeds;
    }
    setup.kernel = request.limits.levelLength > 0 ? checkedKernel(*kernel) : kernel;
    setup.library = libraryAccess();

    if (setup.seeds == nullptr && (request.estimate || isatty(STDERR_FILENO) == 1)) {
        if (!tellEstimate(request, setup))
            return endInterrupted(setup, request, list, std::nullopt, output, 0);
        if (request.estimate)
            return 0;
    }
    Progress progress = progressFor(request, setup);
    ScanHandle scan;
    {
        const InterruptionsBlocked blocked;
        scan = startScan(setup);
    }
    std::uint64_t written = 0;
    while (request.mostMatches == 0 || written < request.mostMatches) {
        if (interruption != 0) {
            eraseProgress(progress);
            std::vector<SeedMatch> matches;
            const std::uint64_t place = stopScan(*scan, matches);
            writeMatches(request, matches, output, written);
            return endInterrupted(setup, request, list, place, output, written);
        }
        const BlockTaken taken = takeBlock(*scan, request, progress, output, written);
        if (taken == BlockTaken::failed)
            return 1;
        if (taken == BlockTaken::done)
            break;
    }
    const std::uint64_t examined = std::min(scanTally(*scan).seeds, progress.total);
    scan.reset();
    eraseProgress(progress);
    if (!finishOutput(output)) {
        tellLost(output);
        return 1;
    }
    tellSummary(progress, examined, written);
    return 0;
}

// Writes text to standard output for --help and --version. Returns the
// exit status: a text that never reached anyone is a failure.
int answer(std::string_view text) {
    Output output;
    output.pending = forUser(text);
    if (!finishOutput(output)) {
        tellLost(output);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argumentCount, char** arguments) {
    adoptUserLocale();
    const std::vector<std::string_view> words(arguments + 1, arguments + argumentCount);
    SeekRequest request;
    if (const std::string problem = parseSeekRequest(words, request); !problem.empty())
        return refuse(problem);
    if (request.help)
        return answer(seekUsage);
    if (request.version)
        return answer("levelseek " LEVELGEN_VERSION "\n");
    // The limits levelgen refuses are refused with its very words.
    if (const ParameterProblem refusal = checkParameters(request.limits); refusal != ParameterProblem::none) {
        tell(refusalFor(refusal));
        return 1;
    }
    if (const std::string impossible = impossibleCondition(request); !impossible.empty()) {
        tell("levelseek : " + impossible + ".\n");
        return 1;
    }
    // Out of memory anywhere, the search says so in French and fails.
    try {
        if (!request.identify.empty())
            return identifyLevel(request);
        return seek(request);
    } catch (const std::bad_alloc&) {
        tell("levelseek : m\xE9moire insuffisante.\n");
        return 1;
    }
}
