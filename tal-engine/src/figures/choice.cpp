/*
 * Draws a bar chart of the first tracked quantity over the options of one boolean or choice input,
 * with the user's own option highlighted. choice_figure goes through the inputs in order, passes
 * over those with too few or too many options or too few evaluations left, and returns the first
 * chart that draw_choices can make. The user's option takes its value from the outputs already at
 * hand, while the others are solved from the shared budget.
 */
#include "tal/figures/choice.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

#include "tal/engine/figure_services.hpp"
#include "tal/figures/bar_chart.hpp"
#include "tal/figures/labels.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

constexpr size_t max_choices = 12;
constexpr size_t label_length = 60;
constexpr size_t meaning_length = 50;

std::optional<DrawnFigure> draw_choices(const EngineFigureContext& context, FigureBudget& budget,
                                        const std::string& name, const InputValue& value, const InputSpec& spec) {
    // The caller must have checked that something is tracked, as choice_figure does; front() on an
    // empty list is undefined.
    const QuantityRef& plotted = context.tracked.front();
    const std::string written = input_value_text(value).value_or("");
    std::string current = text::to_lower(text::trim(written));
    std::vector<std::optional<double>> values;
    std::optional<size_t> highlight;
    for (size_t i = 0; i < spec.choices.size(); ++i) {
        const std::string& label = spec.choices[i];
        if (text::to_lower(label) == current) {
            values.push_back(quantity_number(context.outputs, plotted));
            highlight = i;
            continue;
        }
        std::optional<SolveOutcome> outcome = evaluate_point(budget, inputs_with_text(context.inputs, name, label));
        // An option without an answer still takes a slot, because the caption and the chart pair
        // values[i] with spec.choices[i].
        values.push_back(outcome ? quantity_number(answer_outputs(*budget.model, budget.key, *outcome), plotted)
                                 : std::nullopt);
    }
    double lo = INFINITY, hi = -INFINITY;
    size_t present = 0;
    for (const auto& v : values)
        if (v) {
            ++present;
            lo = std::min(lo, *v);
            hi = std::max(hi, *v);
        }
    // A chart needs two numbers that differ: 5 and 5 give 0 > 5e-12, which is false, so nothing is
    // drawn. The negated form also refuses a NaN difference, as from two infinite values.
    if (present < 2 || !(hi - lo > 1e-12 * std::max(std::fabs(lo), std::fabs(hi)))) return std::nullopt;

    std::string label = quantity_label(context.outputs, plotted);
    std::string plain = drop_parenthesized_tail(label);
    std::string listed;
    for (size_t i = 0; i < values.size(); ++i)
        listed += (i ? "; " : "") +
                  fmt::format("{}: {}", spec.choices[i], values[i] ? format_significant(4, *values[i]) : "no answer");
    DrawnFigure figure;
    figure.title = fmt::format("{} for each choice of {}", shorten_title(plain, label_length),
                               lowercase_first_word(shorten_text(spec.meaning, meaning_length)));
    figure.caption = fmt::format(
        "{} for every choice of {}, every other input as you entered it (highlighted: your choice). {}.",
        capitalize_first(plain), name, listed);
    // The axes take their titles whole and fit them to their room.
    figure.body = single_group_bar_chart(spec.choices, BarGroup{"", values}, highlight, capitalize_first(spec.meaning),
                                         quantity_axis_label(context.outputs, plotted), context.answer_summary);
    return figure;
}

}  // namespace

std::optional<DrawnFigure> choice_figure(const EngineFigureContext& context, FigureBudget& budget) {
    if (context.tracked.empty() || context.inputs.empty()) return std::nullopt;
    for (const auto& [name, value] : context.inputs) {
        const InputSpec* spec = spec_named(context.input_specs, name);
        if (spec == nullptr || (spec->type != "boolean" && spec->type != "choice")) continue;
        size_t n = spec->choices.size();
        // The user's own option costs no solve, so four options need three evaluations left.
        if (n < 2 || n > max_choices || n - 1 > evaluations_left(budget)) continue;
        if (std::optional<DrawnFigure> figure = draw_choices(context, budget, name, value, *spec)) return figure;
    }
    return std::nullopt;
}

}  // namespace tal
