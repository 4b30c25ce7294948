// The figures, one position at a time.

#include "level_figures.h"

#include <algorithm>

namespace {

bool within(std::int64_t value, const Bounds& bounds) {
    return value >= bounds.lowest && value <= bounds.highest;
}

// Counts above 2^63 - 1 would need a level longer than any disk holds;
// they are pinned there so that the comparison stays sound.
std::int64_t asSigned(std::uint64_t count) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(count, INT64_MAX));
}

}  // namespace

// The first asteroid only sets firstX, since a gap needs two; each later one widens longestGap by
// its distance from lastX, taken in 64 bits: lastX -5 and position 7 give 12.
void addPosition(FigureTracker& tracker, std::int32_t position) {
    LevelFigures& figures = tracker.figures;
    if (figures.count == 0)
        figures.firstX = position;
    else
        figures.longestGap =
            std::max(figures.longestGap, static_cast<std::int32_t>(std::int64_t{position} - figures.lastX));
    figures.lastX = position;
    ++figures.count;
}

bool unbounded(const Bounds& bounds) {
    return bounds.lowest == INT64_MIN && bounds.highest == INT64_MAX;
}

// Takes the intersection: {0, 10} narrowed by {5, 20} becomes {5, 10}; disjoint bounds leave
// lowest above highest, which no value passes.
void narrow(Bounds& bounds, const Bounds& more) {
    bounds.lowest = std::max(bounds.lowest, more.lowest);
    bounds.highest = std::min(bounds.highest, more.highest);
}

bool meetsConstraints(const LevelFigures& figures, const Constraints& constraints) {
    // An empty level has no ends, so it passes only when neither end is bounded, and clearStart,
    // which bounds asteroids, holds vacuously.
    const bool ends = figures.count == 0
                          ? unbounded(constraints.firstX) && unbounded(constraints.lastX)
                          : within(figures.firstX, constraints.firstX) && within(figures.lastX, constraints.lastX) &&
                                figures.firstX >= constraints.clearStart;
    return ends && within(asSigned(figures.count), constraints.count) &&
           within(figures.longestGap, constraints.longestGap) && within(asSigned(figures.densest), constraints.densest);
}

// The ends are compared only when there are asteroids: at count 0 they carry no meaning.
bool sameFigures(const LevelFigures& left, const LevelFigures& right) {
    return left.count == right.count && left.longestGap == right.longestGap && left.densest == right.densest &&
           (left.count == 0 || (left.firstX == right.firstX && left.lastX == right.lastX));
}
