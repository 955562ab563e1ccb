/*
 * Measures a model description in two passes, both walking the models by position and their
 * capabilities in id order. ask_check hands each non-empty example question to the caller's reader
 * and counts where the question's own capability turns up. math_check sends formula and condition
 * trees through check_formula, which validates before it lays out, and gathers the failure texts.
 * Both return plain counts that ask_line and math_lines later turn into text, so nothing is
 * printed here. The description given for a position must belong to the model registered at that
 * position.
 */
#include "selftest/checks.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

#include "math/tree_check.hpp"
#include "tal/num.hpp"

namespace talvio {

namespace msg {
constexpr std::string_view ask =
    "ASK example_questions={} read_as_own_capability={} ({:.1f}%) own_in_top6={} ({:.1f}%)\n";
constexpr std::string_view not_finite = "empty or not finite: {} x {}+{}";
constexpr std::string_view formula_failure = "{}/{}: {}";
constexpr std::string_view condition_failure = "{}/{} (condition): {}";
constexpr std::string_view not_typeset = "  formula not typeset: {}\n";
constexpr std::string_view math =
    "MATH formulas={} typeset={} ({:.2f}%) shown_as_text={} conditions={} conditions_with_typeset_math={} "
    "failed={}\n";
}  // namespace msg

namespace {

constexpr float formula_points = 21.0f;
constexpr float condition_points = 15.5f;
constexpr size_t failures_listed_at_most = 20;

// The description keeps its capabilities without an order; the checks visit them by id, so that the
// same description always lists its failures alike.
std::vector<std::pair<const std::string*, const CapData*>> caps_by_id(const ModelDescription& description) {
    // The pairs point into the description's own entries instead of copying them, so the list may
    // be used only while that description lives and keeps those entries.
    std::vector<std::pair<const std::string*, const CapData*>> caps;
    caps.reserve(description.caps.size());
    for (const auto& [id, cap] : description.caps) caps.emplace_back(&id, &cap);
    // Compares the id strings behind the pointers; comparing the pointers themselves would order
    // by memory address, which can differ between runs.
    std::sort(caps.begin(), caps.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    return caps;
}

// count × 100 over the whole, or over 1 when there is nothing.
double percent(uint64_t count, uint64_t whole) { return double(count) * 100.0 / double(whole == 0 ? 1 : whole); }

// An absent tree and a JSON null both count as no formula.
bool is_tree(const std::optional<tal::json::Value>& tree) { return tree && !tree->is_null(); }

}  // namespace

AskCounts ask_check(std::span<const ModelRegistration> models, const DescriptionOf& description,
                    const QuestionReader& read_question) {
    AskCounts counts;
    for (size_t position = 0; position < models.size(); ++position) {
        const std::string_view model = models[position].name;
        for (const auto& [id, cap] : caps_by_id(description(position))) {
            if (cap->question.empty()) continue;
            ++counts.example_questions;
            const AskedReading reading = read_question(cap->question);
            const auto* read = std::get_if<QuestionReading>(&reading);
            // A question that yields no reading stays in example_questions but scores no hit, so
            // it lowers both percentages.
            if (!read) continue;
            // Model and key must both match: the same capability id under another model is not a
            // hit.
            auto is_own = [&](const SearchHit& hit) { return hit.model_id == model && hit.key == *id; };
            if (is_own(read->capability)) {
                ++counts.read_as_own_capability;
                // A direct reading counts in both figures, so own_in_top6 is never below
                // read_as_own_capability. With 200 questions, 150 read directly and 30 found among
                // the alternatives, the line shows 150 (75.0%) and 180 (90.0%).
                ++counts.own_in_top6;
            } else if (std::any_of(read->alternatives.begin(), read->alternatives.end(), is_own)) {
                ++counts.own_in_top6;
            }
        }
    }
    return counts;
}

std::string ask_line(const AskCounts& counts) {
    return fmt::format(msg::ask, counts.example_questions, counts.read_as_own_capability,
                       percent(counts.read_as_own_capability, counts.example_questions), counts.own_in_top6,
                       percent(counts.own_in_top6, counts.example_questions));
}

std::variant<FormulaSize, std::string> check_formula(const tal::json::Value& tree, const math::MathFonts& fonts,
                                                     float size) {
    // Layout sees only trees that passed validation; a rejected tree returns here with the
    // validator's text.
    if (auto failure = math::validate_math_tree(tree)) return *failure;
    const Rgba ink{0, 0, 0, 255};
    const math::MathContext context{fonts, ink, ink};
    const math::MathBox box = math::layout_math(context, tree, math::MathStyle{size, size, true});
    // Finiteness needs its own test, because a NaN width compares false with <= 0 and would pass
    // as a good size. Ascent and descent need only be finite; zero is accepted for them.
    const bool finite = std::isfinite(box.width) && std::isfinite(box.ascent) && std::isfinite(box.descent);
    if (!finite || box.width <= 0)
        return fmt::format(msg::not_finite, tal::plain_decimal(box.width), tal::plain_decimal(box.ascent),
                           tal::plain_decimal(box.descent));
    return FormulaSize{box.width, box.ascent, box.descent};
}

MathCounts math_check(std::span<const ModelRegistration> models, const DescriptionOf& description,
                      const math::MathFonts& fonts) {
    MathCounts counts;
    for (size_t position = 0; position < models.size(); ++position) {
        const std::string_view model = models[position].name;
        for (const auto& [id, cap] : caps_by_id(description(position))) {
            // A capability with equation text but no tree still counts as a formula; it is neither
            // typeset nor a failure.
            if (!cap->eq.empty() || is_tree(cap->math)) {
                ++counts.formulas;
                if (is_tree(cap->math)) {
                    auto checked = check_formula(*cap->math, fonts, formula_points);
                    if (auto* failure = std::get_if<std::string>(&checked))
                        counts.failures.push_back(fmt::format(msg::formula_failure, model, *id, *failure));
                    else ++counts.typeset;
                }
            }
            counts.conditions += cap->conditions.size();
            // Condition trees are counted apart from the conditions themselves: a null entry is
            // skipped without a failure, and only a tree that lays out raises the typeset count.
            for (const auto& tree : cap->cond_math) {
                if (!is_tree(tree)) continue;
                auto checked = check_formula(*tree, fonts, condition_points);
                if (auto* failure = std::get_if<std::string>(&checked))
                    counts.failures.push_back(fmt::format(msg::condition_failure, model, *id, *failure));
                else ++counts.conditions_with_typeset_math;
            }
        }
    }
    return counts;
}

std::string math_lines(const MathCounts& counts) {
    std::string text;
    for (size_t i = 0; i < counts.failures.size() && i < failures_listed_at_most; ++i)
        text += fmt::format(msg::not_typeset, counts.failures[i]);
    // Formulas minus typeset cannot wrap below zero, since typeset rises only after formulas has.
    // Ten formulas with seven typeset, one failed and two without a tree give 70.00% and
    // shown_as_text=3. The failed figure is the full number of failures, condition trees included,
    // even when fewer are listed above.
    text += fmt::format(msg::math, counts.formulas, counts.typeset, percent(counts.typeset, counts.formulas),
                        counts.formulas - counts.typeset, counts.conditions, counts.conditions_with_typeset_math,
                        counts.failures.size());
    return text;
}

}  // namespace talvio
