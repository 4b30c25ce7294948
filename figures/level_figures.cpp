// The figures, one position at a time, their bounds and their names.

#include "level_figures.h"

namespace {

// Both bounds are inclusive.
bool within(std::int64_t value, const Bounds& bounds) {
    return value >= bounds.lowest && value <= bounds.highest;
}

// Counts above 2^63 - 1 would need a level longer than any disk holds;
// they are pinned there so that the comparison stays sound.
std::int64_t asSigned(std::uint64_t count) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(count, INT64_MAX));
}

// Each stretch must hold at least factor times the count of the one before. The test multiplies
// instead of dividing, so no rounding enters: with a factor of 1.5 and 40 before, 60 after passes
// and 59 fails.
bool rises(const LevelFigures& figures, const Rising& rising) {
    for (std::uint32_t stretch = 1; stretch < rising.stretches; ++stretch) {
        // At most 2^64 asteroids times 10^6 thousandths: 128 bits hold it.
        const auto before = static_cast<unsigned __int128>(figures.measured[rising.of[stretch - 1]]);
        const auto after = static_cast<unsigned __int128>(figures.measured[rising.of[stretch]]);
        if (after * thousandthsOfOne < before * rising.factorThousandths)
            return false;
    }
    return true;
}

// columnName writes these names and readColumnName reads them back, so a CSV header round-trips.
constexpr std::string_view countName = "count";
constexpr std::string_view gapName = "longest_gap";
constexpr std::string_view densestName = "densest_";

// An integer in the one form levelseek writes: no sign but a minus, no
// leading zero, within lowest..highest.
std::optional<std::int64_t> shortestInteger(std::string_view text, std::int64_t lowest, std::int64_t highest) {
    // Ten digits cover any int32 magnitude, and the value cannot overflow int64.
    constexpr int base = 10;
    constexpr std::size_t mostDigits = 10;
    const bool negative = text.starts_with('-');
    const std::string_view digits = text.substr(negative ? 1 : 0);
    // Refuses "", "007" and "-0" but accepts "0"; a "+" fails in the digit loop.
    if (digits.empty() || digits.size() > mostDigits || (digits[0] == '0' && (digits.size() > 1 || negative)))
        return std::nullopt;
    std::int64_t value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * base + (digit - '0');
    }
    value = negative ? -value : value;
    if (value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<Stretch> readStretch(std::string_view text) {
    // The column form always has "..", even for a single x.
    const std::size_t dots = text.find("..");
    if (dots == std::string_view::npos)
        return std::nullopt;
    const std::string_view first = text.substr(0, dots);
    const std::string_view last = text.substr(dots + 2);
    Stretch stretch;
    if (!first.empty()) {
        // INT32_MIN and INT32_MAX are the values stretchText leaves empty, so they are excluded as
        // written numbers to keep each stretch one text.
        const std::optional<std::int64_t> value = shortestInteger(first, INT32_MIN + std::int64_t{1}, INT32_MAX);
        if (!value)
            return std::nullopt;
        stretch.first = static_cast<std::int32_t>(*value);
    }
    if (!last.empty()) {
        const std::optional<std::int64_t> value = shortestInteger(last, INT32_MIN, INT32_MAX - std::int64_t{1});
        if (!value)
            return std::nullopt;
        stretch.last = static_cast<std::int32_t>(*value);
    }
    // A reversed stretch, or ".." (the whole level, whose column has no "@"), is refused.
    if (stretch.first > stretch.last || wholeLevel(stretch))
        return std::nullopt;
    return stretch;
}

}  // namespace

bool wholeLevel(const Stretch& stretch) {
    return stretch.first == INT32_MIN && stretch.last == INT32_MAX;
}

// Only a pointer is kept, so the constraints must outlive the tracker.
FigureTracker::FigureTracker(const Constraints& constraints) : constraints(&constraints) {}

void addPosition(FigureTracker& tracker, std::int32_t position) {
    LevelFigures& figures = tracker.figures;
    // The first position sets firstX; each later one offers its distance from the previous
    // position as the longest gap.
    const bool first = figures.count == 0;
    if (first)
        figures.firstX = position;
    else
        figures.longestGap =
            std::max(figures.longestGap, static_cast<std::int32_t>(std::int64_t{position} - figures.lastX));
    const std::vector<Measure>& measures = tracker.constraints->measures;
    for (std::size_t index = 0; index < measures.size(); ++index) {
        const Measure& measure = measures[index];
        // Densest windows are not measured here; only counts and gaps are.
        if (!inside(measure.stretch, position))
            continue;
        if (measure.figure == Figure::count)
            ++figures.measured[index];
        else if (measure.figure == Figure::longestGap && !first && inside(measure.stretch, figures.lastX))
            figures.measured[index] =
                std::max(figures.measured[index], static_cast<std::uint64_t>(std::int64_t{position} - figures.lastX));
    }
    // Updated after the loop, because the gap test above needs the previous position.
    figures.lastX = position;
    ++figures.count;
}

void addKeptPosition(FigureTracker& tracker, std::int32_t position) {
    const std::vector<Measure>& measures = tracker.constraints->measures;
    // One queue per measure, indexed like measures; only densest ones receive positions.
    tracker.kept.resize(measures.size());
    for (std::size_t index = 0; index < measures.size(); ++index) {
        if (measures[index].figure == Figure::densest)
            tracker.kept[index].push_back(position);
    }
    // The callback hands back the oldest kept position of a window and drops it from its queue.
    addPosition(tracker, position, [&](std::size_t index) {
        const std::int32_t trailing = tracker.kept[index].front();
        tracker.kept[index].pop_front();
        return trailing;
    });
}

bool measuresWindows(const Constraints& constraints) {
    return std::any_of(constraints.measures.begin(), constraints.measures.end(),
                       [](const Measure& measure) { return measure.figure == Figure::densest; });
}

bool unbounded(const Bounds& bounds) {
    return bounds.lowest == INT64_MIN && bounds.highest == INT64_MAX;
}

// Intersection: 10..60 narrowed by 30..100 gives 30..60. A disjoint pair leaves lowest above
// highest, which no value meets.
void narrow(Bounds& bounds, const Bounds& more) {
    bounds.lowest = std::max(bounds.lowest, more.lowest);
    bounds.highest = std::min(bounds.highest, more.highest);
}

bool meetsWholeLevel(const LevelFigures& figures, const Constraints& constraints) {
    // An empty level has no ends, so it passes only when neither end is constrained. The clear
    // start is checked against firstX only when there is one.
    const bool ends = figures.count == 0
                          ? unbounded(constraints.firstX) && unbounded(constraints.lastX)
                          : within(figures.firstX, constraints.firstX) && within(figures.lastX, constraints.lastX) &&
                                figures.firstX >= constraints.clearStart;
    return ends && within(asSigned(figures.count), constraints.count) &&
           within(figures.longestGap, constraints.longestGap);
}

// With windowsMeasured false, densest bounds are skipped, and only the other figures decide.
bool meetsConstraints(const LevelFigures& figures, const Constraints& constraints, bool windowsMeasured) {
    if (!meetsWholeLevel(figures, constraints))
        return false;
    const std::vector<Measure>& measures = constraints.measures;
    for (std::size_t index = 0; index < measures.size(); ++index) {
        // Whole-level figures are checked first, then each measure, then each rise.
        const bool decided = windowsMeasured || measures[index].figure != Figure::densest;
        if (decided && !within(asSigned(figures.measured[index]), measures[index].bounds))
            return false;
    }
    return std::all_of(constraints.risings.begin(), constraints.risings.end(),
                       [&](const Rising& rising) { return rises(figures, rising); });
}

bool sameFigures(const LevelFigures& left, const LevelFigures& right, const Constraints& constraints) {
    const std::size_t measures = constraints.measures.size();
    return left.count == right.count && left.longestGap == right.longestGap &&
           (left.count == 0 || (left.firstX == right.firstX && left.lastX == right.lastX)) &&
           std::equal(left.measured.begin(), left.measured.begin() + static_cast<std::ptrdiff_t>(measures),
                      right.measured.begin());
}

// Open ends are written empty: "..499", "500..".
std::string stretchText(const Stretch& stretch) {
    return (stretch.first == INT32_MIN ? std::string() : std::to_string(stretch.first)) + ".." +
           (stretch.last == INT32_MAX ? std::string() : std::to_string(stretch.last));
}

std::string columnName(const Measure& measure) {
    // Gives names such as "count@0..249", "longest_gap@..99" or "densest_100".
    std::string name(measure.figure == Figure::count ? countName : measure.figure == Figure::longestGap ? gapName : "");
    if (measure.figure == Figure::densest)
        name = std::string(densestName) + std::to_string(measure.window);
    if (!wholeLevel(measure.stretch))
        name += "@" + stretchText(measure.stretch);
    return name;
}

std::optional<Measure> readColumnName(std::string_view name) {
    const std::size_t atSign = name.find('@');
    const std::string_view figure = name.substr(0, atSign);
    Measure measure;
    if (figure == countName || figure == gapName) {
        measure.figure = figure == countName ? Figure::count : Figure::longestGap;
    } else if (figure.starts_with(densestName)) {
        // The window has the same range as in --densest.
        const std::optional<std::int64_t> window = shortestInteger(figure.substr(densestName.size()), 1, INT32_MAX);
        if (!window)
            return std::nullopt;
        measure.figure = Figure::densest;
        measure.window = *window;
    } else {
        return std::nullopt;
    }
    // A whole-level count or gap is never a column, since addFigure keeps it in a single field, so
    // such a name is refused; a whole-level window is accepted.
    if (atSign == std::string_view::npos)
        return measure.figure == Figure::densest ? std::optional(measure) : std::nullopt;
    const std::optional<Stretch> stretch = readStretch(name.substr(atSign + 1));
    if (!stretch)
        return std::nullopt;
    measure.stretch = *stretch;
    return measure;
}
