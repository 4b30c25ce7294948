// What both of levelseek's runs say to a person and how they end: the
// output gathered in large writes, the progress line on a terminal, the
// signals that stop a search, and the choice of the lane kernel.

#include "search_console.h"

#include "user_text.h"

#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

volatile std::sig_atomic_t interruption = 0;

namespace {

// The first signal is the one the exit status tells; a second one, during
// the stop, changes nothing.
extern "C" void noteInterruption(int signal) {
    if (interruption == 0)
        interruption = signal;
}

}  // namespace

void tell(std::string_view latin1Text) {
    static_cast<void>(writeWhole(STDERR_FILENO, forUser(latin1Text)));
}

bool interrupted() {
    return interruption != 0;
}

void flush(Output& output) {
    if (output.error == 0)
        output.error = writeWhole(STDOUT_FILENO, output.pending);
    output.pending.clear();
}

bool finishOutput(Output& output) {
    flush(output);
    if (output.error == 0 && close(STDOUT_FILENO) != 0 && errno != EBADF)
        output.error = errno;
    return output.error == 0;
}

void tellLost(const Output& output) {
    static_cast<void>(writeWhole(STDERR_FILENO, forUser("levelseek : impossible d'\xE9"
                                                        "crire sur la sortie standard : ") +
                                                    reasonFor(output.error) + ".\n"));
}

unsigned usableProcessors() {
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) > 0)
        return static_cast<unsigned>(CPU_COUNT(&processors));
    return std::max(1U, std::thread::hardware_concurrency());
}

namespace {

std::string decimal(double value, int decimals) {
    constexpr std::size_t longestDecimal = 32;
    std::array<char, longestDecimal> text{};
    static_cast<void>(std::snprintf(text.data(), text.size(), "%.*f", decimals, value));
    std::string result = text.data();
    if (const std::size_t point = result.find('.'); point != std::string::npos)
        result[point] = ',';
    return result;
}

}  // namespace

std::string grouped(std::uint64_t count) {
    constexpr std::size_t groupDigits = 3;
    const std::string digits = std::to_string(count);
    std::string result;
    for (std::size_t index = 0; index < digits.size(); ++index) {
        if (index > 0 && (digits.size() - index) % groupDigits == 0)
            result += '\xA0';
        result += digits[index];
    }
    return result;
}

std::string duration(double seconds) {
    constexpr double tenths = 10;
    if (seconds < tenths)
        return decimal(seconds, 1) + " s";
    const std::int64_t whole = std::llround(seconds);
    if (whole >= secondsPerHour)
        return std::to_string(whole / secondsPerHour) + " h " +
               std::to_string(whole % secondsPerHour / secondsPerMinute) + " min";
    if (whole >= secondsPerMinute)
        return std::to_string(whole / secondsPerMinute) + " min " + std::to_string(whole % secondsPerMinute) + " s";
    return std::to_string(whole) + " s";
}

std::string found(std::uint64_t matches) {
    if (matches == 0)
        return "aucune graine trouv\xE9"
               "e";
    return grouped(matches) + (matches == 1 ? " graine trouv\xE9"
                                              "e"
                                            : " graines trouv\xE9"
                                              "es");
}

namespace {

// The columns of the terminal on standard error; 80 when it does not say.
std::size_t terminalColumns() {
    constexpr std::size_t usualColumns = 80;
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return usualColumns;
}

// The share of the search done. Long levels take long per seed: it is
// then told by the asteroids drawn, so that it moves from the first second,
// the lanes' and the library's draws of the seeds the lanes found, in the
// share found so far (all of them, until the lanes have told).
double shareDone(const Progress& progress, const ScanTally& tally) {
    const double total = static_cast<double>(progress.total);
    const double bySeeds = static_cast<double>(tally.seeds) / total;
    if (progress.asteroidsPerSeed <= 0)
        return bySeeds;
    const double found =
        tally.laneSeeds > 0 ? static_cast<double>(tally.candidates) / static_cast<double>(tally.laneSeeds) : 1;
    const double work = progress.asteroidsPerSeed * total * (1 / static_cast<double>(progress.lanes) + found);
    const double done = static_cast<double>(tally.laneAsteroids + tally.libraryAsteroids) / work;
    constexpr double notYetAll = 0.999;
    return std::max(bySeeds, std::min(notYetAll, done));
}

// The line's parts, most useful first; those that do not fit the terminal
// are left out from the least useful on, so that the line never wraps (a
// wrapped line cannot be rewritten in place).
std::string progressLine(const Progress& progress, const ScanTally& tally, std::uint64_t matches, double seconds) {
    const double share = shareDone(progress, tally);
    std::vector<std::string> parts{decimal(percent * share, 1) + " %"};
    if (share > 0)
        parts.push_back("encore " + duration(seconds * (1 - share) / share));
    parts.push_back(found(matches));
    parts.push_back(grouped(tally.seeds) + " graines sur " + grouped(progress.total));
    if (seconds > 0) {
        const auto asteroids = static_cast<double>(tally.laneAsteroids + tally.libraryAsteroids);
        parts.push_back(progress.asteroidsPerSeed > 0
                            ? decimal(asteroids / seconds / million, 1) + " M asteroides/s"
                            : decimal(static_cast<double>(tally.seeds) / seconds / million, 1) + " M graines/s");
    }
    // The ISO-8859-1 text has one byte a character.
    const std::size_t room = terminalColumns() - 1;
    std::string line = "levelseek : " + parts.front();
    for (std::size_t part = 1; part < parts.size(); ++part) {
        if (line.size() + 2 + parts[part].size() <= room)
            line += ", " + parts[part];
    }
    return line.substr(0, room);
}

}  // namespace

void showProgress(Progress& progress, const SeedScan& scan, std::uint64_t matches) {
    const Clock::time_point now = Clock::now();
    // In a log, a line now and then rather than one rewritten in place.
    constexpr std::chrono::seconds logInterval{10};
    const auto interval = progress.inLog ? std::chrono::duration_cast<Clock::duration>(logInterval)
                                         : std::chrono::duration_cast<Clock::duration>(progressInterval);
    if (!progress.shown || progress.total == 0 || now - progress.lastShown < interval)
        return;
    progress.lastShown = now;
    const double seconds = std::chrono::duration<double>(now - progress.start).count();
    const std::string line = progressLine(progress, scanTally(scan), matches, seconds);
    if (progress.inLog) {
        tell(line + "\n");
        return;
    }
    tell("\r" + line + "\x1B[K");
    progress.onScreen = true;
}

void eraseProgress(Progress& progress) {
    if (progress.onScreen)
        tell("\r\x1B[K");
    progress.onScreen = false;
}

void tellSummary(const Progress& progress, std::uint64_t examined, std::uint64_t matches) {
    if (!progress.shown)
        return;
    const double seconds = std::chrono::duration<double>(Clock::now() - progress.start).count();
    tell("levelseek : " + found(matches) + " sur " + grouped(examined) + (examined < 2 ? " graine" : " graines") +
         ", en " + duration(seconds) + ".\n");
}

// SIGINT and SIGTERM only note that they came, in the main thread (the
// scan's threads start with them blocked). A second one during the stop,
// which lasts a moment, changes nothing: the run still ends with what was
// found and how to resume. A signal the caller chose to ignore stays
// ignored.
void catchInterruptions() {
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = noteInterruption;
        sigemptyset(&action.sa_mask);
        sigaddset(&action.sa_mask, SIGINT);
        sigaddset(&action.sa_mask, SIGTERM);
        static_cast<void>(sigaction(signal, &action, nullptr));
    }
}

InterruptionsBlocked::InterruptionsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
}

InterruptionsBlocked::~InterruptionsBlocked() {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

const LaneKernel* forcedOrFastest(const std::vector<LaneKernel>& kernels) {
    const char* const forced = std::getenv("LEVELSEEK_KERNEL");
    if (forced == nullptr || *forced == '\0')
        return &kernels.front();
    if (const LaneKernel* kernel = laneKernelNamed(kernels, forced))
        return kernel;
    const std::string_view name = forced;
    const bool known = name == "generic" || name == "avx2" || name == "avx512";
    tell("levelseek : LEVELSEEK_KERNEL=");
    static_cast<void>(writeWhole(STDERR_FILENO, shownName(name)));
    tell(known ? " : ce processeur n'a pas ces instructions.\n"
               : " : noyau inconnu ; les noyaux sont generic, avx2 et avx512.\n");
    return nullptr;
}

const LaneKernel* checkedKernel(const LaneKernel& kernel) {
    if (kernelAgreesWithLibrary(kernel))
        return &kernel;
    tell(
        "levelseek : le random() de cette biblioth\xE8que C ne suit pas le g\xE9n\xE9rateur que levelseek "
        "conna\xEEt ; la recherche se fait avec celui de la biblioth\xE8que, sur un seul fil, plus lentement.\n");
    return nullptr;
}

std::string resumeLine(const SeekRequest& request, const std::string& givenAnew) {
    std::string command = " ; pour reprendre : levelseek " + givenAnew;
    std::string unshown;
    for (const std::string& word : request.resumedArguments) {
        command += ' ';
        if (const std::optional<std::string> quoted = shellWord(word)) {
            command += markedUserBytes(*quoted);
        } else {
            const bool list = word == request.seedsFrom;
            command += list ? "LISTE" : "FICHIER";
            unshown = list ? ", LISTE \xE9tant la m\xEAme liste (son nom ne peut pas s'afficher tel quel)"
                           : ", FICHIER \xE9tant le m\xEAme fichier (son nom ne peut pas s'afficher tel quel)";
        }
    }
    return command + unshown;
}
