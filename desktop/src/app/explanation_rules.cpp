/*
 * Decides what the explanation panel shows from an optional answer and an optional description
 * record, and draws nothing itself. The plan points into both instead of copying their trees and
 * meaning, so they must outlive it unchanged.
 */
#include "app/explanation_rules.hpp"

#include "math/tree_check.hpp"

namespace talvio {

namespace {

const tal::json::Value* checked(const std::optional<tal::json::Value>& tree) {
    // A truthy result from validate_math_tree is a rejection, so the tree is treated as absent.
    if (!tree || tree->is_null() || math::validate_math_tree(*tree)) return nullptr;
    return &*tree;
}

}  // namespace

std::string condition_text(const tal::json::Value& condition) {
    return condition.is_string() ? condition.text() : tal::json::write(condition);
}

ExplanationPlan plan_explanation(const std::optional<Answer>& answer, const CapData* cap) {
    ExplanationPlan plan;
    if (answer && answer->solved && answer->explanation) plan.meaning = &*answer->explanation;
    if (!cap) return plan;
    // Set even when the tree fails the check below; plan.math is then null.
    plan.formula = !cap->eq.empty() || cap->math.has_value();
    plan.math = checked(cap->math);
    plan.purpose = !cap->purpose.empty();
    for (size_t i = 0; i < cap->conditions.size(); ++i) {
        ConditionRow row;
        // cond_math may be shorter than conditions; a condition without a tree falls back to its
        // text.
        if (i < cap->cond_math.size()) row.tree = checked(cap->cond_math[i]);
        if (!row.tree) row.text = condition_text(cap->conditions[i]);
        plan.conditions.push_back(std::move(row));
    }
    return plan;
}

}  // namespace talvio
