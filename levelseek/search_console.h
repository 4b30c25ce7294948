// What both of levelseek's runs, the search and the identification of a
// level, say to a person and how they end: standard output gathered in
// large writes, the progress line on a terminal, the signals that stop a
// search, and the choice of the lane kernel.
#pragma once

#include "lane_draw.h"
#include "seed_scan.h"
#include "seek_request.h"

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds pollInterval{100};
constexpr std::chrono::milliseconds progressInterval{250};
constexpr std::size_t outputChunk = std::size_t{1} << 16;
constexpr int exitBySignal = 128;
constexpr double percent = 100;
constexpr double million = 1e6;
constexpr std::int64_t secondsPerMinute = 60;
constexpr std::int64_t secondsPerHour = 3600;

// The first SIGINT or SIGTERM that came, 0 before any.
extern volatile std::sig_atomic_t interruption;

// A line for a person on standard error, in the user's character set.
void tell(std::string_view latin1Text);

bool interrupted();

// Standard output, gathered in large writes; a write that fails is kept
// in mind and reported, as the other programs do.
struct Output {
    std::string pending;
    int error = 0;  // the errno of the first write that failed
};

void flush(Output& output);

// Hands the rest to the system and closes standard output, so that a
// failure to store it is seen. Returns whether it was all stored.
bool finishOutput(Output& output);

void tellLost(const Output& output);

unsigned usableProcessors();

// A count with its thousands apart, as French writes them (a no-break space).
std::string grouped(std::uint64_t count);

std::string duration(double seconds);

// "aucune graine trouvée", "1 graine trouvée", "12 graines trouvées".
std::string found(std::uint64_t matches);

// The progress line, rewritten in place on a terminal and erased at the end.
struct Progress {
    bool shown = false;         // standard error is a terminal, or --progress was given
    bool inLog = false;         // shown, standard error not being a terminal
    bool sharedScreen = false;  // standard output is a terminal too
    bool onScreen = false;
    std::uint64_t total = 0;      // seeds in the range
    double asteroidsPerSeed = 0;  // when the levels are long: the asteroids a lane group is expected to draw
    std::size_t lanes = 1;        // seeds a lane group draws
    Clock::time_point start = Clock::now();
    Clock::time_point lastShown = start;
};

void showProgress(Progress& progress, const SeedScan& scan, std::uint64_t matches);

void eraseProgress(Progress& progress);

// On a terminal, the last word of a search: what it found, among how
// many seeds, in how long.
void tellSummary(const Progress& progress, std::uint64_t examined, std::uint64_t matches);

// SIGINT and SIGTERM only note that they came, in interruption; see
// search_console.cpp.
void catchInterruptions();

// Blocks SIGINT and SIGTERM in the calling thread while it lives, so that
// the threads it starts meanwhile never take them.
struct InterruptionsBlocked {
    sigset_t previous{};
    InterruptionsBlocked();
    ~InterruptionsBlocked();
    InterruptionsBlocked(const InterruptionsBlocked&) = delete;
    InterruptionsBlocked& operator=(const InterruptionsBlocked&) = delete;
};

// The kernel LEVELSEEK_KERNEL names, or the fastest; nullptr, after saying
// why, when the name is unknown or the processor cannot run that kernel.
const LaneKernel* forcedOrFastest(const std::vector<LaneKernel>& kernels);

// The kernel, if its generator follows the C library's; nullptr, after
// saying so, when the search must draw with the library's own.
const LaneKernel* checkedKernel(const LaneKernel& kernel);

// " ; pour reprendre : levelseek ...": the whole command that resumes
// request, the options given anew (givenAnew, plain words) first, then
// request's other arguments as they were, each quoted for the shell and
// set apart as the user's bytes. A name the terminal cannot show stands
// as LISTE or FICHIER, and the line says so.
std::string resumeLine(const SeekRequest& request, const std::string& givenAnew);
