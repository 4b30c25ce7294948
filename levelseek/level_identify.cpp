// The run of --identify. The file is read once, strictly, keeping its first
// lines, its last two and its length; a file read again later is the file
// itself, or, for standard input that is not a file, a copy made as it was
// read, so that memory does not grow with the level. The seeds are scanned
// by the lanes' jump on the vertical position of a few lines (a group),
// every thread at once, and each seed that fits them is examined on the
// main thread, in seed order: the limits are inferred from its values
// along the whole file, and the level of the five values chosen is drawn
// with levelgen's draw and compared with the file line by line. When no
// seed gives the whole file, the seed whose level agrees with most of it
// is said, with where the file leaves it; when the first group finds no
// seed at all (a line of it edited), the next groups are tried.

#include "level_identify.h"

#include "asteroid_draw.h"
#include "lane_draw.h"
#include "level_identity.h"
#include "level_parameters.h"
#include "level_reader.h"
#include "search_console.h"
#include "seed_jump.h"
#include "seed_scan.h"
#include "user_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t keptLines = 64;
constexpr std::size_t groupLines = 4;  // their y carry about 37 bits, more than a seed's 32
constexpr std::size_t mostGroups = 3;
constexpr std::size_t valuesPerAsteroid = 4;
constexpr std::size_t readChunk = std::size_t{1} << 16;
constexpr std::uint64_t seedsPerBlock = std::uint64_t{1} << 18;
constexpr std::uint64_t mostUndecided = 100;  // seeds of a short file listed without limits or --first
constexpr std::uint64_t linesBetweenLooks = std::uint64_t{1} << 16;
constexpr std::uint32_t seedsBetweenLooks = 1024;
constexpr std::size_t mostShownValues = 6;

// The file, read once: what the scan needs, and a way to read it again.
struct LevelFile {
    std::string name;     // as the user gave it
    std::string shown;    // in the user's character set
    int descriptor = -1;  // read again from start, when it has more than keptLines lines
    off_t start = 0;
    bool owned = false;           // the descriptor is closed with the file
    FILE* copy = nullptr;         // standard input that is not a file, as it was read
    std::vector<Asteroid> first;  // its first lines, up to keptLines
    std::uint64_t count = 0;
    Asteroid last;
    Asteroid beforeLast;  // when count >= 2
    LevelFile() = default;
    LevelFile(const LevelFile&) = delete;
    LevelFile& operator=(const LevelFile&) = delete;
    ~LevelFile() {
        if (copy != nullptr)
            static_cast<void>(std::fclose(copy));
        else if (owned)
            close(descriptor);
    }
};

enum class Outcome {
    done,
    failed,       // said why
    interrupted,  // by SIGINT or SIGTERM
};

Outcome cannotRead(const LevelFile& file, int error) {
    tell("levelseek : impossible de lire ");
    static_cast<void>(writeWhole(STDERR_FILENO, file.shown + forUser(" : ") + reasonFor(error) + ".\n"));
    return Outcome::failed;
}

void keep(LevelFile& file, const Asteroid& asteroid) {
    if (file.first.size() < keptLines)
        file.first.push_back(asteroid);
    file.beforeLast = file.last;
    file.last = asteroid;
    ++file.count;
}

// Reads the file to its end or its first bad line, keeping what the scan
// needs and copying it where it cannot be read again.
Outcome readLines(LevelFile& file, LevelReader& reader) {
    std::vector<char> buffer(readChunk);
    std::vector<Asteroid> asteroids;
    for (;;) {
        if (interrupted())
            return Outcome::interrupted;
        const ssize_t got = read(file.descriptor, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return cannotRead(file, errno);
        if (got == 0)
            return Outcome::done;
        const std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
        const bool good = readLevelChunk(reader, chunk, asteroids);
        for (const Asteroid& asteroid : asteroids)
            keep(file, asteroid);
        if (!good)
            return Outcome::done;
        if (file.copy != nullptr && std::fwrite(chunk.data(), 1, chunk.size(), file.copy) != chunk.size())
            return cannotRead(file, errno);
    }
}

Outcome readLevelFile(const std::string& path, LevelFile& file) {
    const bool standardInput = path == "-";
    file.name = path;
    file.shown = standardInput ? forUser(
                                     "l'entr\xE9"
                                     "e standard")
                               : shownName(path);
    file.descriptor = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.descriptor < 0)
        return cannotRead(file, errno);
    file.owned = !standardInput;
    struct stat status {};
    const bool regular = fstat(file.descriptor, &status) == 0 && S_ISREG(status.st_mode);
    file.start = regular ? lseek(file.descriptor, 0, SEEK_CUR) : -1;
    if (file.start < 0) {
        file.copy = std::tmpfile();
        if (file.copy == nullptr)
            return cannotRead(file, errno);
    }
    LevelReader reader;
    if (const Outcome outcome = readLines(file, reader); outcome != Outcome::done)
        return outcome;
    if (!reader.error.description.empty() || !finishLevel(reader)) {
        static_cast<void>(writeWhole(STDERR_FILENO, forUser("levelseek : ") + file.shown +
                                                        forUser(", ligne " + std::to_string(reader.error.lineNumber) +
                                                                " : " + reader.error.description + ".\n")));
        return Outcome::failed;
    }
    if (file.copy != nullptr) {
        if (std::fflush(file.copy) != 0)
            return cannotRead(file, errno);
        file.descriptor = fileno(file.copy);
        file.start = 0;
    }
    return Outcome::done;
}

// The file read again, a line at a time.
struct LevelStream {
    const LevelFile* file = nullptr;
    LevelReader reader;
    std::vector<char> buffer;
    std::vector<Asteroid> batch;
    std::size_t next = 0;
    std::uint64_t taken = 0;
    bool broken = false;  // the file no longer reads as it did
};

void startStream(const LevelFile& file, LevelStream& stream) {
    stream.file = &file;
    if (file.count > keptLines) {
        stream.buffer.resize(readChunk);
        stream.broken = lseek(file.descriptor, file.start, SEEK_SET) < 0;
    }
}

bool nextAsteroid(LevelStream& stream, Asteroid& asteroid) {
    const LevelFile& file = *stream.file;
    if (stream.taken == file.count || stream.broken)
        return false;
    if (file.count <= keptLines) {
        asteroid = file.first[stream.taken++];
        return true;
    }
    while (stream.next == stream.batch.size()) {
        const ssize_t got = read(file.descriptor, stream.buffer.data(), stream.buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        stream.next = 0;
        if (got <= 0 ||
            !readLevelChunk(stream.reader, {stream.buffer.data(), static_cast<std::size_t>(got)}, stream.batch)) {
            stream.broken = true;
            return false;
        }
    }
    asteroid = stream.batch[stream.next++];
    ++stream.taken;
    return true;
}

bool sameAsteroid(const Asteroid& left, const Asteroid& right) {
    return left.x == right.x && left.y == right.y && left.speedX == right.speedX && left.speedY == right.speedY;
}

// What every thread of the scan reads: the lines of one group.
struct Probe {
    const LaneKernel* kernel = nullptr;  // nullptr: the C library's draw, seed by seed
    LibraryAccess library = LibraryAccess::reentrant;
    std::size_t firstLine = 0;                   // the group's, counted from 0
    std::vector<DrawnLine> lines;                // the group's lines; their values unused
    JumpQuery lanes;                             // the y of the group's first line
    std::vector<JumpCoefficients> coefficients;  // of the values up to the group's last
    std::optional<LevelParameters> limits;       // given: the lines must be drawn with them
};

bool lineDrawn(const Probe& probe, const DrawnLine& line, const std::uint32_t* values) {
    if (values[3] % static_cast<std::uint32_t>(drawRules::verticalRange) != static_cast<std::uint32_t>(line.asteroid.y))
        return false;
    if (!probe.limits)
        return true;
    Asteroid drawn;
    drawn.x = line.previousX;
    std::size_t taken = 0;
    return drawNextAsteroid(
               *probe.limits, [&] { return static_cast<std::int32_t>(values[taken++]); }, drawn) &&
           sameAsteroid(drawn, line.asteroid);
}

bool seedFits(const Probe& probe, std::int32_t seed) {
    const SeedWords words = seedWords(seed);
    for (std::size_t line = 0; line < probe.lines.size(); ++line) {
        std::uint32_t values[valuesPerAsteroid];
        for (std::size_t value = 0; value < valuesPerAsteroid; ++value)
            values[value] =
                jumpedValue(probe.coefficients[(probe.firstLine + line) * valuesPerAsteroid + value], words);
        if (!lineDrawn(probe, probe.lines[line], values))
            return false;
    }
    return true;
}

bool seedFitsByLibrary(const Probe& probe, std::int32_t seed) {
    LibraryDraw draw;
    startLibraryDraw(draw, seed, probe.library);
    for (std::size_t skipped = 0; skipped < probe.firstLine * valuesPerAsteroid; ++skipped)
        nextLibraryValue(draw);
    for (const DrawnLine& line : probe.lines) {
        std::uint32_t values[valuesPerAsteroid];
        for (std::uint32_t& value : values)
            value = nextLibraryValue(draw);
        if (!lineDrawn(probe, line, values))
            return false;
    }
    return true;
}

bool stopRequested(const bool* stop) {
    return __atomic_load_n(stop, __ATOMIC_RELAXED);
}

// Examines one block of seeds, on the scan's threads.
bool examineBlock(const Probe& probe, std::int32_t firstSeed, std::uint32_t count, const bool* stop,
                  std::vector<SeedMatch>& matches) {
    if (probe.kernel == nullptr) {
        for (std::uint32_t offset = 0; offset < count; ++offset) {
            if (offset % seedsBetweenLooks == 0 && stopRequested(stop))
                return false;
            const auto seed = static_cast<std::int32_t>(std::int64_t{firstSeed} + offset);
            if (seedFitsByLibrary(probe, seed))
                matches.push_back({seed, {}});
        }
        return true;
    }
    thread_local std::vector<std::int32_t> found;
    found.resize(count);
    const std::size_t foundCount = probe.kernel->jumpMatches(probe.lanes, firstSeed, count, found.data());
    const auto consider = [&](std::int32_t seed) {
        if (seedFits(probe, seed))
            matches.push_back({seed, {}});
    };
    std::size_t index = 0;
    for (; index < foundCount && found[index] < 0; ++index)
        consider(found[index]);
    if (firstSeed <= 0 && std::int64_t{firstSeed} + count > 0)
        consider(0);
    for (; index < foundCount; ++index)
        consider(found[index]);
    return true;
}

Probe probeFor(const LevelFile& file, std::size_t group, const LaneKernel* kernel, LibraryAccess library,
               const SeekRequest& request) {
    Probe probe;
    probe.kernel = kernel;
    probe.library = library;
    probe.firstLine = group * groupLines;
    const std::size_t end = std::min<std::size_t>(probe.firstLine + groupLines, file.first.size());
    for (std::size_t line = probe.firstLine; line < end; ++line) {
        DrawnLine drawn;
        drawn.asteroid = file.first[line];
        drawn.previousX = line == 0 ? 0 : file.first[line - 1].x;
        probe.lines.push_back(drawn);
    }
    probe.coefficients = jumpCoefficients(end * valuesPerAsteroid);
    probe.lanes = makeJumpQuery(probe.firstLine * valuesPerAsteroid + 3, drawRules::verticalRange,
                                static_cast<std::uint32_t>(file.first[probe.firstLine].y));
    if (request.limitsGiven)
        probe.limits = request.limits;
    return probe;
}

// How the file stands beside one level.
struct Comparison {
    enum class End {
        same,
        differs,      // at line, the first that differs
        fileShorter,  // the file stops at line - 1, before the level's end
        fileLonger,   // the level ends at line - 1, the file goes on
    };
    End end = End::same;
    std::uint64_t agreeing = 0;  // lines equal in both, in place
    std::uint64_t line = 0;
    Asteroid inFile;
    Asteroid inLevel;
};

// Draws the level of values with levelgen's own draw and compares it with
// the file. Returns false when interrupted or when the file no longer
// reads as it did.
bool compareWithFile(const LevelFile& file, const LevelParameters& values, Comparison& comparison) {
    LevelStream stream;
    startStream(file, stream);
    comparison = {};
    bool stopped = false;
    std::uint64_t drawn = 0;
    withProcessGenerator([&] {
        generateLevel(values, [&](const Asteroid& asteroid) {
            ++drawn;
            Asteroid inFile;
            if (!nextAsteroid(stream, inFile)) {
                if (comparison.end == Comparison::End::same)
                    comparison = {Comparison::End::fileShorter, comparison.agreeing, drawn, {}, asteroid};
                return false;
            }
            if (sameAsteroid(inFile, asteroid))
                ++comparison.agreeing;
            else if (comparison.end == Comparison::End::same)
                comparison = {Comparison::End::differs, comparison.agreeing, drawn, inFile, asteroid};
            stopped = drawn % linesBetweenLooks == 0 && interrupted();
            return !stopped;
        });
    });
    Asteroid more;
    if (!stopped && comparison.end == Comparison::End::same && nextAsteroid(stream, more))
        comparison = {Comparison::End::fileLonger, comparison.agreeing, drawn + 1, more, {}};
    return !stopped && !stream.broken;
}

// What the seed's values say of the limits along the file, from fromLine
// on (the lines before are left out: an edited one among them would make
// every limit wrong). A line that no limits can give beside the lines
// before is left out too.
struct Inference {
    LevelInference state;
    std::uint64_t added = 0;
    std::uint64_t firstLeftOut = 0;  // counted from 1; 0: none
    bool addedAfter = false;         // a line was added after that one
    Asteroid lastAdded;              // of the lines before the first left out
    Asteroid beforeLastAdded;
    std::uint64_t addedBefore = 0;  // lines added before the first left out
};

bool inferLimits(const LevelFile& file, std::int32_t seed, std::size_t fromLine, LibraryAccess access,
                 Inference& inference) {
    LevelStream stream;
    startStream(file, stream);
    LibraryDraw draw;
    startLibraryDraw(draw, seed, access);
    DrawnLine line;
    Asteroid asteroid;
    std::int32_t previousX = 0;
    while (nextAsteroid(stream, asteroid)) {
        line.asteroid = asteroid;
        line.previousX = previousX;
        for (std::uint32_t& value : line.values)
            value = nextLibraryValue(draw);
        previousX = asteroid.x;
        if (stream.taken <= fromLine)
            continue;
        if (fits(inference.state, line)) {
            addLine(inference.state, line);
            ++inference.added;
            inference.addedAfter = inference.firstLeftOut != 0;
            if (inference.firstLeftOut == 0) {
                inference.beforeLastAdded = inference.lastAdded;
                inference.lastAdded = asteroid;
                ++inference.addedBefore;
            }
        } else if (inference.firstLeftOut == 0) {
            inference.firstLeftOut = stream.taken;
        }
        if (stream.taken % linesBetweenLooks == 0 && interrupted())
            return false;
    }
    return !stream.broken;
}

// The limits to try for a seed: with the file's last two positions for
// the length; when only lines at its end were left out, with those before
// them; and a length past the last line, for a file cut where two
// asteroids share a position.
std::optional<IdentifiedLimits> limitsFor(const LevelFile& file, const Inference& inference) {
    if (inference.added == 0)
        return std::nullopt;
    std::vector<std::pair<std::int64_t, std::int64_t>> lengths;
    const auto afterLast = [](const Asteroid& last) { return std::int64_t{last.x} + 1; };
    if (inference.firstLeftOut == 0 || inference.addedAfter)
        lengths.emplace_back(file.count >= 2 ? afterLast(file.beforeLast) : 1, file.last.x);
    if (inference.firstLeftOut != 0 && inference.addedBefore > 0)
        lengths.emplace_back(inference.addedBefore >= 2 ? afterLast(inference.beforeLastAdded) : 1,
                             inference.lastAdded.x);
    const Asteroid& lastKept = inference.firstLeftOut != 0 && !inference.addedAfter ? inference.lastAdded : file.last;
    lengths.emplace_back(afterLast(lastKept), afterLast(lastKept));
    for (const auto& [lowest, highest] : lengths) {
        if (auto limits = chooseLimits(inference.state, lowest, highest))
            return limits;
    }
    return std::nullopt;
}

// A seed's verdict: the limits that give the file, or the nearest level.
struct Verdict {
    std::int32_t seed = 0;
    std::optional<IdentifiedLimits> limits;  // when found
    Comparison comparison;
};

std::string valuesText(const LevelParameters& values) {
    return std::to_string(values.seed) + ' ' + std::to_string(values.levelLength) + ' ' +
           std::to_string(values.maxDistance) + ' ' + std::to_string(values.maxSpeedX) + ' ' +
           std::to_string(values.maxSpeedY);
}

std::string asteroidText(const Asteroid& asteroid) {
    return std::to_string(asteroid.x) + ' ' + std::to_string(asteroid.y) + ' ' + std::to_string(asteroid.speedX) + ' ' +
           std::to_string(asteroid.speedY);
}

std::string rangeText(const std::pair<std::int64_t, std::int64_t>& range, std::string_view between) {
    if (range.first == range.second)
        return std::to_string(range.first);
    return std::to_string(range.first) + std::string(between) + std::to_string(range.second);
}

// A column of --csv: "1000..1005", "-20 20".
std::string csvValues(const ValueRanges& ranges) {
    std::string text;
    for (const auto& range : ranges)
        text += (text.empty() ? "" : " ") + rangeText(range, "..");
    return text;
}

// For a person: "997 \xE0 1005", "-20 ou 20", "2, 4, 8 ou 16".
std::string frenchValues(const ValueRanges& ranges) {
    std::string text;
    const std::size_t shown = std::min(ranges.size(), mostShownValues);
    for (std::size_t index = 0; index < shown; ++index) {
        if (index > 0)
            text += index + 1 == ranges.size() ? " ou " : ", ";
        text += rangeText(ranges[index], " \xE0 ");
    }
    if (shown < ranges.size())
        text += ", etc. (" + std::to_string(ranges.size()) + " possibilit\xE9s)";
    return text;
}

struct Identification {
    const SeekRequest* request = nullptr;
    LevelFile file;
    const LaneKernel* kernel = nullptr;
    LibraryAccess library = LibraryAccess::reentrant;
    Output output;
    Progress progress;
    std::uint64_t written = 0;            // solutions written
    std::uint64_t fitting = 0;            // seeds the scan found in the group
    std::vector<std::int32_t> undecided;  // with few lines and no limits: the first seeds found
    std::optional<Verdict> nearest;
};

bool deferred(const Identification& identification) {
    const SeekRequest& request = *identification.request;
    return identification.file.count < groupLines && !request.limitsGiven && request.mostMatches == 0;
}

bool enough(const Identification& identification) {
    const std::uint64_t most = identification.request->mostMatches;
    return most != 0 && identification.written >= most;
}

void writeSolution(Identification& identification, const LevelParameters& values, const IdentifiedLimits* found) {
    const SeekRequest& request = *identification.request;
    std::string& line = identification.output.pending;
    if (!request.csv) {
        line += valuesText(values) + '\n';
    } else {
        line += std::to_string(values.seed) + ',' + std::to_string(values.levelLength) + ',' +
                std::to_string(values.maxDistance) + ',' + std::to_string(values.maxSpeedX) + ',' +
                std::to_string(values.maxSpeedY);
        if (found != nullptr)
            line += ',' + csvValues(found->lengths) + ',' + csvValues(found->distances) + ',' +
                    csvValues(found->speedsX) + ',' + csvValues(found->speedsY);
        else
            line += ",,,,";
        line += '\n';
    }
    ++identification.written;
    if (identification.progress.sharedScreen)
        eraseProgress(identification.progress);
    flush(identification.output);
    if (found != nullptr && identification.progress.shown) {
        eraseProgress(identification.progress);
        tell("levelseek : " + std::to_string(values.seed) + " donne ce fichier avec longueur : " +
             frenchValues(found->lengths) + " ; distance : " + frenchValues(found->distances) +
             " ; vitesse horizontale : " + frenchValues(found->speedsX) +
             " ; vitesse verticale : " + frenchValues(found->speedsY) + ".\n");
    }
}

// Keeps verdict as the nearest level when it agrees with more of the file.
void keepNearest(Identification& identification, const Verdict& verdict) {
    if (!identification.nearest || verdict.comparison.agreeing > identification.nearest->comparison.agreeing)
        identification.nearest = verdict;
}

// What one attempt at a seed's limits came to.
enum class Attempt {
    solved,    // the file was written as a solution, or the given limits judged
    tryLater,  // the limits inferred from that line on do not give the file
    failed,    // said why
    interrupted,
};

// Infers seed's limits from fromLine on (or takes the given ones), draws
// the level of the five values and compares it with the file.
Attempt attemptSeed(Identification& identification, std::int32_t seed, std::size_t fromLine) {
    const SeekRequest& request = *identification.request;
    const LevelFile& file = identification.file;
    const auto readFailure = [&] {
        if (interrupted())
            return Attempt::interrupted;
        cannotRead(file, EIO);
        return Attempt::failed;
    };
    Verdict verdict;
    verdict.seed = seed;
    LevelParameters values = request.limits;
    if (!request.limitsGiven) {
        Inference inference;
        if (!inferLimits(file, seed, fromLine, identification.library, inference))
            return readFailure();
        verdict.limits = limitsFor(file, inference);
        if (!verdict.limits)
            return Attempt::tryLater;
        values = verdict.limits->limits;
    }
    values.seed = seed;
    if (!compareWithFile(file, values, verdict.comparison))
        return readFailure();
    if (verdict.comparison.end == Comparison::End::same) {
        writeSolution(identification, values, verdict.limits ? &*verdict.limits : nullptr);
        return Attempt::solved;
    }
    if (request.limitsGiven) {
        IdentifiedLimits given;
        given.limits = request.limits;
        verdict.limits = given;
    }
    keepNearest(identification, verdict);
    return request.limitsGiven ? Attempt::solved : Attempt::tryLater;
}

// Examines one seed the scan found: writes it when it gives the file,
// keeps it as the nearest when it agrees with more of it. The limits are
// inferred from fromLine on; when they do not give the file, again from
// the line after, then the one after that, since an edited line among
// the first can mislead every limit (an edited x spoils two gaps).
Outcome examineSeed(Identification& identification, std::int32_t seed, std::size_t fromLine) {
    constexpr std::size_t mostSkipped = 2;
    const std::uint64_t lines = identification.file.count;
    for (std::size_t skipped = 0; skipped <= mostSkipped && fromLine + skipped < lines; ++skipped) {
        switch (attemptSeed(identification, seed, fromLine + skipped)) {
        case Attempt::solved:
            return Outcome::done;
        case Attempt::failed:
            return Outcome::failed;
        case Attempt::interrupted:
            return Outcome::interrupted;
        case Attempt::tryLater:
            break;
        }
    }
    return Outcome::done;
}

std::string resumeHint(const Identification& identification, std::int64_t next) {
    const SeekRequest& request = *identification.request;
    if (next > request.lastSeed)
        return {};
    std::string anew = "--seeds " + std::to_string(next) + ".." + std::to_string(request.lastSeed);
    if (request.mostMatches != 0)
        anew += " --first " + std::to_string(request.mostMatches - identification.written);
    if (request.csv)
        anew += " --no-header";
    std::string hint = resumeLine(request, anew);
    if (request.identify == "-")
        hint +=
            ", le m\xEAme level sur l'entr\xE9"
            "e standard";
    return hint;
}

int endInterrupted(Identification& identification, const std::string& hint) {
    eraseProgress(identification.progress);
    if (!finishOutput(identification.output))
        tellLost(identification.output);
    if (enough(identification))
        return 0;
    static_cast<void>(writeWhole(STDERR_FILENO, forUserWithBytes("levelseek : interrompu" + hint + "\n")));
    return exitBySignal + interruption;
}

// Examines the seeds a scan handed back, in order; with few lines and no
// limits, only counts them, keeping the first. On an interruption, next is
// the seed to resume from.
Outcome examineMatches(Identification& identification, std::size_t fromLine, std::vector<SeedMatch>& matches,
                       std::int64_t& next) {
    for (const SeedMatch& match : matches) {
        ++identification.fitting;
        if (deferred(identification)) {
            if (identification.undecided.size() <= mostUndecided)
                identification.undecided.push_back(match.seed);
            continue;
        }
        const Outcome outcome = examineSeed(identification, match.seed, fromLine);
        if (outcome == Outcome::interrupted) {
            next = match.seed;
            return outcome;
        }
        if (outcome == Outcome::failed || enough(identification) || identification.output.error != 0)
            return outcome;
    }
    matches.clear();
    return Outcome::done;
}

// Scans the range on group's lines, examining each seed found as it comes.
// Returns the place where an interruption stopped it, as the next seed.
Outcome scanGroup(Identification& identification, std::size_t group, std::int64_t& next) {
    const SeekRequest& request = *identification.request;
    const Probe probe = probeFor(identification.file, group, identification.kernel, identification.library, request);
    ScanSetup setup;
    setup.parameters = request.limits;
    setup.firstSeed = request.firstSeed;
    setup.lastSeed = request.lastSeed;
    setup.threads = request.threads != 0 ? request.threads : usableProcessors();
    setup.kernel = identification.kernel;
    setup.library = identification.library;
    setup.examine = [&probe](std::int32_t firstSeed, std::uint32_t count, const bool* stop,
                             std::vector<SeedMatch>& matches) {
        return examineBlock(probe, firstSeed, count, stop, matches);
    };
    setup.examinedPerBlock = seedsPerBlock;
    identification.progress.start = Clock::now();
    ScanHandle scan;
    {
        const InterruptionsBlocked blocked;
        scan = startScan(setup);
    }
    std::vector<SeedMatch> matches;
    const auto examineAll = [&] { return examineMatches(identification, probe.firstLine, matches, next); };
    for (;;) {
        if (interrupted()) {
            eraseProgress(identification.progress);
            const std::uint64_t place = stopScan(*scan, matches);
            next = request.firstSeed + static_cast<std::int64_t>(place);
            if (const Outcome outcome = examineAll(); outcome != Outcome::done)
                return outcome;
            return Outcome::interrupted;
        }
        std::int32_t wrongSeed = 0;
        const ScanStep step = takeNextBlock(*scan, pollInterval, matches, wrongSeed);
        if (step == ScanStep::finished)
            return Outcome::done;
        if (step == ScanStep::starved) {
            eraseProgress(identification.progress);
            tell("levelseek : m\xE9moire insuffisante.\n");
            return Outcome::failed;
        }
        const Outcome outcome = examineAll();
        if (outcome != Outcome::done || enough(identification) || identification.output.error != 0) {
            if (outcome == Outcome::interrupted)
                static_cast<void>(stopScan(*scan, matches));
            return outcome;
        }
        showProgress(identification.progress, *scan, identification.written);
    }
}

void tellNearest(const Identification& identification) {
    const Verdict& verdict = *identification.nearest;
    const Comparison& comparison = verdict.comparison;
    LevelParameters values = verdict.limits->limits;
    values.seed = verdict.seed;
    std::string text = "levelseek : aucune graine ne donne exactement ce fichier ; le plus proche est le level de " +
                       valuesText(values) + " (" + grouped(comparison.agreeing) +
                       (comparison.agreeing < 2 ? " ligne sur " : " lignes sur ") + grouped(identification.file.count) +
                       (comparison.agreeing < 2 ? " y est \xE0 sa place).\n" : " y sont \xE0 leur place).\n");
    const std::string line = std::to_string(comparison.line);
    switch (comparison.end) {
    case Comparison::End::differs:
        text +=
            "levelseek : le fichier s'en \xE9"
            "carte \xE0 la ligne " +
            line + " : \xAB " + asteroidText(comparison.inFile) + " \xBB dans le fichier, \xAB " +
            asteroidText(comparison.inLevel) + " \xBB dans le level.\n";
        break;
    case Comparison::End::fileShorter:
        text += "levelseek : le fichier s'arr\xEAte avant la fin du level, qui continue \xE0 la ligne " + line +
                " par \xAB " + asteroidText(comparison.inLevel) + " \xBB.\n";
        break;
    case Comparison::End::fileLonger:
        text += "levelseek : le fichier continue apr\xE8s la fin du level, \xE0 la ligne " + line + " : \xAB " +
                asteroidText(comparison.inFile) + " \xBB.\n";
        break;
    case Comparison::End::same:
        break;
    }
    tell(text);
}

Outcome examineUndecided(Identification& identification) {
    if (identification.fitting > mostUndecided) {
        tell("levelseek : " + grouped(identification.fitting) + " graines donnent les y de ces " +
             std::to_string(identification.file.count) +
             " lignes ; c'est trop peu d'asteroides pour trouver la graine seule : donnez les quatre limites "
             "LONGUEUR DISTANCE VITESSE_X VITESSE_Y, qui les d\xE9partagent, ou --first N pour lister les "
             "premi\xE8res.\n");
        return Outcome::failed;
    }
    for (const std::int32_t seed : identification.undecided) {
        const Outcome outcome = examineSeed(identification, seed, 0);
        if (outcome == Outcome::interrupted)
            static_cast<void>(endInterrupted(identification, resumeHint(identification, seed)));
        if (outcome != Outcome::done)
            return outcome;
    }
    return Outcome::done;
}

int identify(Identification& identification) {
    const SeekRequest& request = *identification.request;
    const std::uint64_t total = static_cast<std::uint64_t>(request.lastSeed - request.firstSeed + 1);
    identification.progress.inLog = isatty(STDERR_FILENO) != 1;
    identification.progress.shown = !identification.progress.inLog || request.progress;
    identification.progress.sharedScreen = isatty(STDOUT_FILENO) == 1;
    identification.progress.total = total;
    if (request.csv && request.header)
        identification.output.pending =
            "seed,length,max_distance,max_speed_x,max_speed_y,lengths,max_distances,max_speeds_x,max_speeds_y\n";
    const std::size_t groups = std::clamp<std::size_t>(
        std::min<std::size_t>(identification.file.first.size(), keptLines) / groupLines, 1, mostGroups);
    for (std::size_t group = 0; group < groups; ++group) {
        std::int64_t next = request.firstSeed;
        const Outcome outcome = scanGroup(identification, group, next);
        if (outcome == Outcome::failed)
            return 1;
        if (outcome == Outcome::interrupted)
            return endInterrupted(identification, group == 0 ? resumeHint(identification, next)
                                                             : std::string(" ; aucune graine ne donne exactement "
                                                                           "ce fichier, et la recherche d'un level "
                                                                           "proche n'a pas abouti"));
        if (identification.output.error != 0)
            break;
        // A group that found seeds found the solutions, or the nearest.
        if (identification.fitting > 0)
            break;
    }
    eraseProgress(identification.progress);
    if (deferred(identification) && examineUndecided(identification) != Outcome::done)
        return interrupted() ? exitBySignal + interruption : 1;
    if (!finishOutput(identification.output)) {
        tellLost(identification.output);
        return 1;
    }
    if (identification.written > 0) {
        tellSummary(identification.progress, total, identification.written);
        return 0;
    }
    if (identification.nearest)
        tellNearest(identification);
    else
        tell("levelseek : aucune graine ne donne ce fichier, m\xEAme en partie.\n");
    return 1;
}

}  // namespace

int identifyLevel(const SeekRequest& request) {
    catchInterruptions();
    Identification identification;
    identification.request = &request;
    const Outcome reading = readLevelFile(request.identify, identification.file);
    if (reading == Outcome::failed)
        return 1;
    if (reading == Outcome::interrupted) {
        tell("levelseek : interrompu pendant la lecture du level.\n");
        return exitBySignal + interruption;
    }
    if (identification.file.count == 0) {
        tell("levelseek : ce level est vide : c'est celui de toute graine avec une longueur de 0 ou moins.\n");
        Output& output = identification.output;
        if (request.csv && request.header)
            output.pending =
                "seed,length,max_distance,max_speed_x,max_speed_y,lengths,max_distances,max_speeds_x,max_speeds_y\n";
        if (!finishOutput(output)) {
            tellLost(output);
            return 1;
        }
        return 0;
    }
    const std::vector<LaneKernel> kernels = supportedLaneKernels();
    const LaneKernel* const kernel = forcedOrFastest(kernels);
    if (kernel == nullptr)
        return 1;
    identification.kernel = checkedKernel(*kernel);
    identification.library = libraryAccess();
    return identify(identification);
}
