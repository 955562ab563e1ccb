#pragma once
// request_limits: how much of a JSON request the engine reads. Every reader of a request (a solve,
// a figure, a control step of the desktop) reads with these, so no door builds more of a long list
// than the engine would.
#include "tal/json.hpp"

namespace tal {

// How a request is read: nested no deeper than any JSON the engine reads, each list keeping at most
// 10,000 items, each object at most 10,000 members and the whole at most 200,000 values. A longer list
// is counted, not built, and is refused by its count where it is read: the inputs' pairs here, a list
// or matrix input by its coercion. A request needs a few thousand values at most (a list input holds
// at most 500 numbers, a matrix 30 rows of 30), so every limit refuses what no capability could take.
inline constexpr json::ReadLimits request_read_limits{
    .max_depth = json::default_max_depth, .max_items = 10'000, .max_members = 10'000, .max_values = 200'000};

}  // namespace tal
