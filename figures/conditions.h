// The conditions a designer sets on a level's figures, as options and
// their values (--count 60..@500..999): read into Constraints for
// levelseek's search, and for levelview's --values, which marks their
// stretches. Pure: every refusal is returned as French text, in
// ISO-8859-1, without a final period, an argument quoted in it set apart
// as the user's bytes (see user_text.h).
#pragma once

#include "level_figures.h"

#include <cstdint>
#include <string>
#include <string_view>

// Whether name, the option without "=value", sets a condition: --count,
// --longest-gap, --densest, --clear-start, --first-x, --last-x or --rising.
bool isConditionOption(std::string_view name);

// Adds the condition of the option name, given value, to constraints.
// Conditions add up: a figure given again must lie within both intervals,
// and a stretch of the level is written after the figure's value and "@"
// (A..B, A.., ..B or a single x). Returns what is wrong, or an empty string.
// REQUIRES: isConditionOption(name).
std::string addCondition(std::string_view name, std::string_view value, Constraints& constraints);

// Once every condition was added, for a level of levelLength: cuts the
// length of each rising level into its stretches, and puts the measures in
// the order of their columns (the windows of the whole level first).
// Returns what is wrong, or an empty string.
std::string finishConditions(Constraints& constraints, std::int32_t levelLength);
