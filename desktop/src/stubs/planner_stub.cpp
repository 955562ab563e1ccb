// Stand-in for the planner, which is not built yet: every sentence is refused.
// FIXME: replaced by the intent module.
#include "intent/plan.hpp"

namespace talvio {

PlanResult plan_sentence(std::string_view, const tal::json::Value&) {
    return std::string("the planner is not built yet");
}

}  // namespace talvio
