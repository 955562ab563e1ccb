#pragma once
// reader: what a phrase reader makes of one clause.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "action/action.hpp"

namespace talvio::intent {

struct NotRead {};
struct PlanPiece {
    std::vector<Action> actions;
    std::optional<std::string> say;
    // Which words of the clause the reader read, by position: its own phrase words, the value it
    // sets, the input it names. The clause is planned only when every other word is a filler the
    // planner knows (see reading.hpp); a reader that says nothing has read nothing.
    std::vector<bool> read;
};
// Not this reader's clause, a message that ends planning, or the actions it plans.
using ClauseOutcome = std::variant<NotRead, std::string, PlanPiece>;

}  // namespace talvio::intent
