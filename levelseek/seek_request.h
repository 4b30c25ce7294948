// levelseek's command line, read into a request. Pure: every refusal is
// returned as text for main() to write.
#pragma once

#include "level.h"
#include "level_figures.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SeekRequest {
    LevelParameters limits;              // the four limits; the seed is not used
    std::int64_t firstSeed = INT32_MIN;  // the seeds to scan, inclusive, in ascending signed order
    std::int64_t lastSeed = INT32_MAX;
    bool seedRange = false;  // --seeds was given
    std::string seedsFrom;   // --seeds-from: the file of the seeds to examine instead ("-": standard input)
    std::uint64_t skip = 0;  // --skip: the lines of that file examined before
    Constraints constraints;
    std::string constraintGiven;    // the first condition given (--count, --clear-start, --rising, ...)
    std::string identify;           // --identify: the level file whose values are wanted ("-": standard input)
    bool limitsGiven = false;       // the four limits were given (with --identify they may not be)
    std::uint64_t mostMatches = 0;  // --first; 0: every match
    unsigned threads = 0;           // 0: every processor the process may use
    bool progress = false;          // --progress: the progress line even when standard error is not a terminal
    bool estimate = false;          // --estimate: say how many matches to expect, and stop
    bool csv = false;
    bool header = true;  // with csv: the header line comes first
    // The arguments as given but --seeds, --skip, --first, --no-header and
    // --estimate, which a resumed search gives anew.
    std::vector<std::string> resumedArguments;
    bool help = false;
    bool version = false;
};

// The most threads --threads accepts.
constexpr unsigned mostThreads = 1024;

// Reads arguments (without the program's name) into request. Returns what
// is wrong with them, in French and ISO-8859-1, without a final period, or
// an empty string. A negative number is a value, never an option. An
// argument quoted in that text stands as it was given, in bytes of any
// character set, set apart by userBytesMark (see user_text.h).
// A condition given twice must hold both times; any other option given
// twice counts as given last.
std::string parseSeekRequest(const std::vector<std::string_view>& arguments, SeekRequest& request);

// Returns, in French and ISO-8859-1 without a final period, why no level of
// request's limits can meet its conditions, or an empty string when some
// may (a search would then be needed to know).
// REQUIRES: checkParameters() accepts request.limits.
std::string impossibleCondition(const SeekRequest& request);

// The text of levelseek --help, in ISO-8859-1.
extern const std::string_view seekUsage;
