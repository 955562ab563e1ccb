#pragma once
// explanation_rules: what the explanation panel shows for a page, apart from the toolkit: whether
// the filled explanation and the formula frame appear, whether the formula is typeset or shown as
// its plain equation, and for each condition its typeset tree or its text.
#include <optional>
#include <string>
#include <vector>

#include "compute.hpp"
#include "data/description.hpp"

namespace talvio {

struct ConditionRow {
    const tal::json::Value* tree = nullptr;  // a tree that passed the shape check, or null
    std::string text;                        // shown when there is no tree
};

struct ExplanationPlan {
    const std::string* meaning = nullptr;    // the filled explanation of a solved answer
    bool formula = false;                    // the "Formula" heading and frame
    const tal::json::Value* math = nullptr;  // the tree to typeset, or null for the equation parts
    bool purpose = false;
    std::vector<ConditionRow> conditions;
};

// `cap` may be null (a page without its description record).
ExplanationPlan plan_explanation(const std::optional<Answer>& answer, const CapData* cap);

// A condition as text: the text itself, or any other JSON value written out.
std::string condition_text(const tal::json::Value& condition);

}  // namespace talvio
