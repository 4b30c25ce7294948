// The figures of one level that a designer may ask for, on the whole level
// or on a stretch of it, the bounds a search sets on them, and their names
// as levelseek's CSV columns. Fed one position at a time, in memory that
// does not grow with the level: a densest window's trailing edge is the
// same level drawn again behind the leading one, so no position is kept.
// Pure, and shared by every way of drawing and by every program.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Inclusive bounds on one figure; the defaults let every value through.
struct Bounds {
    std::int64_t lowest = INT64_MIN;
    std::int64_t highest = INT64_MAX;
};

// A stretch of the level: the asteroids whose x lies from first to last,
// inclusive. The defaults are the whole level.
struct Stretch {
    std::int32_t first = INT32_MIN;
    std::int32_t last = INT32_MAX;
};

enum class Figure : std::uint8_t {
    count,       // the asteroids of the stretch
    longestGap,  // the largest x[i] - x[i-1] of two successive asteroids both in the stretch; 0 below two
    densest,     // the most asteroids of the stretch whose x lie in one window of `window` units
};

// One figure measured on a stretch, and the bounds it must lie within.
struct Measure {
    Figure figure = Figure::count;
    Stretch stretch;
    std::int64_t window = 0;  // units of the window, 1 to 2^31 - 1, for Figure::densest; 0 otherwise
    Bounds bounds;
};

// The most measures one search keeps: windows, stretches and the stretches
// of a rising level together.
constexpr std::size_t mostMeasures = 32;

// A factor of 1, in thousandths.
constexpr std::uint32_t thousandthsOfOne = 1000;

// A rising level: its length cut into equal stretches, each holding at
// least factor times as many asteroids as the one before.
struct Rising {
    std::uint32_t stretches = 2;                         // 2 to mostMeasures
    std::uint32_t factorThousandths = thousandthsOfOne;  // the factor, in thousandths: 1 to 1,000,000
    std::array<std::uint8_t, mostMeasures> of{};         // the measure of each stretch's count, in order
};

// What a level must meet, all of it.
struct Constraints {
    Bounds count;
    Bounds longestGap;
    Bounds firstX;                        // bounded: an empty level, which has no first x, does not meet it
    Bounds lastX;                         // the same
    std::int64_t clearStart = INT64_MIN;  // no asteroid has x below this
    // The windows of the whole level first, then the figures of stretches,
    // in the order of their CSV columns; at most mostMeasures.
    std::vector<Measure> measures;
    std::vector<Rising> risings;  // each must hold
};

struct LevelFigures {
    std::uint64_t count = 0;      // asteroids, lines of the level file
    std::int32_t firstX = 0;      // x of the first asteroid, when count > 0
    std::int32_t lastX = 0;       // x of the last asteroid, when count > 0
    std::int32_t longestGap = 0;  // largest x[i] - x[i-1] between successive asteroids; 0 below two
    // The figure of each measure of the constraints they were taken for.
    std::array<std::uint64_t, mostMeasures> measured{};
};

// Returns whether stretch is the whole level.
bool wholeLevel(const Stretch& stretch);

// Returns whether position lies in stretch.
inline bool inside(const Stretch& stretch, std::int64_t position) {
    return position >= stretch.first && position <= stretch.last;
}

// Works out the figures from the positions of a level's asteroids, in order.
struct FigureTracker {
    // Measures what constraints name; they must outlive the tracker.
    explicit FigureTracker(const Constraints& constraints);

    // A densest window's trailing edge: the asteroids of the stretch behind
    // the leading one, and the x of the oldest still inside the window.
    struct Window {
        std::uint64_t entered = 0;  // asteroids of the stretch added
        std::uint64_t left = 0;     // of those, the ones the window has left behind
        std::int32_t trailingX = 0;
        bool started = false;
    };

    const Constraints* constraints;
    LevelFigures figures;
    std::int32_t previousX = 0;
    std::array<Window, mostMeasures> windows;
    std::vector<std::deque<std::int32_t>> kept;  // with addKeptPosition(): each window's positions
};

// Adds the next asteroid's position, for constraints without a densest
// window. REQUIRES: position is not below the previous one.
void addPosition(FigureTracker& tracker, std::int32_t position);

// Adds the next asteroid's position. nextTrailing(measure) gives the
// positions of the same level again, from its first asteroid on, one a
// call, for the window of that measure; it is never called for an
// asteroid not yet added. REQUIRES: position is not below the previous one.
template <typename NextTrailing>
void addPosition(FigureTracker& tracker, std::int32_t position, NextTrailing&& nextTrailing) {
    addPosition(tracker, position);
    const std::vector<Measure>& measures = tracker.constraints->measures;
    for (std::size_t index = 0; index < measures.size(); ++index) {
        const Measure& measure = measures[index];
        if (measure.figure != Figure::densest || !inside(measure.stretch, position))
            continue;
        FigureTracker::Window& window = tracker.windows[index];
        const auto nextInStretch = [&] {
            std::int32_t trailing = nextTrailing(index);
            while (trailing < measure.stretch.first)
                trailing = nextTrailing(index);
            return trailing;
        };
        ++window.entered;
        if (!window.started) {
            window.started = true;
            window.trailingX = nextInStretch();
        }
        while (std::int64_t{position} - window.trailingX >= measure.window) {
            window.trailingX = nextInStretch();
            ++window.left;
        }
        std::uint64_t& densest = tracker.figures.measured[index];
        densest = std::max(densest, window.entered - window.left);
    }
}

// Adds the next asteroid's position, for a draw that cannot be made again
// behind itself: each window's trailing edge comes from the positions it
// holds, kept in the tracker, so memory grows with the windows, not the
// level. REQUIRES: position is not below the previous one.
void addKeptPosition(FigureTracker& tracker, std::int32_t position);

// Returns whether constraints measure a densest window.
bool measuresWindows(const Constraints& constraints);

// Returns whether bounds let every value through.
bool unbounded(const Bounds& bounds);

// Narrows bounds to the values that more lets through as well.
void narrow(Bounds& bounds, const Bounds& more);

// Returns whether figures meet the constraints on the whole level: its
// count, its longest gap, its ends and its clear start.
bool meetsWholeLevel(const LevelFigures& figures, const Constraints& constraints);

// Returns whether figures meet every constraint. Without windowsMeasured,
// the densest windows are taken as met (the lanes decide them as they draw).
bool meetsConstraints(const LevelFigures& figures, const Constraints& constraints, bool windowsMeasured = true);

// Returns whether the figures are the same, every measure of constraints
// included.
bool sameFigures(const LevelFigures& left, const LevelFigures& right, const Constraints& constraints);

// The CSV column of a measure, as levelseek writes it: "densest_100" for a
// window of the whole level, "count@500..999", "longest_gap@..499",
// "densest_100@0.." for a stretch.
std::string columnName(const Measure& measure);

// Reads a column name as columnName() writes it, bounds left open. Returns
// nullopt when name is not one.
std::optional<Measure> readColumnName(std::string_view name);

// The stretch's text: "A..B", "A..", "..B" or "..".
std::string stretchText(const Stretch& stretch);
