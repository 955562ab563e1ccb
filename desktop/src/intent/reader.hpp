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
};
// Not this reader's clause, a message that ends planning, or the actions it plans.
using ClauseOutcome = std::variant<NotRead, std::string, PlanPiece>;

}  // namespace talvio::intent
