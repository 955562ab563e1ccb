/*
 * Turns the computed outputs of an answer into a single titled and captioned figure, as a heat map
 * or a bar chart. Three independent functions each look for one shape of data in the same context
 * and return nothing when it is absent, which leaves the choice and order of attempts to the
 * caller. The matrix and component figures stop at the first output that fits, while the
 * side-by-side figure pools single numbers across all outputs. Where a function takes k, it is the
 * fewest values worth drawing.
 */
#include "tal/figures/answer_figures.hpp"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "tal/engine/figure_services.hpp"
#include "tal/figures/bar_chart.hpp"
#include "tal/figures/heat_map.hpp"
#include "tal/figures/labels.hpp"
#include "tal/figures/kit.hpp"
#include "tal/num.hpp"

namespace tal {

namespace {

constexpr size_t max_components = 30;
// Applied by cutting the list short, whereas max_components rejects an object that exceeds it.
constexpr size_t max_side_by_side = 12;
constexpr size_t matrix_title_length = 60;

}  // namespace

std::optional<DrawnFigure> matrix_figure(const EngineFigureContext& context) {
    for (const AnswerOutput& output : context.outputs) {
        // The test is for the substring anywhere in the name, so "edges" and "knowledge" are both
        // skipped.
        if (output.name.find("edge") != std::string::npos) continue;
        std::optional<std::vector<std::vector<double>>> rows = json_point_rows(output.value);
        // A single cell is not drawn as a matrix; the smallest accepted shapes are 1 x 2 and 2 x
        // 1.
        if (!rows || rows->size() * rows->front().size() < 2) continue;
        size_t r = rows->size(), c = rows->front().size();
        std::vector<std::string> row_labels, column_labels;
        for (size_t i = 1; i <= r; ++i) row_labels.push_back(std::to_string(i));
        for (size_t i = 1; i <= c; ++i) column_labels.push_back(std::to_string(i));
        DrawnFigure figure;
        figure.body = heat_map_svg(*rows, row_labels, column_labels, context.answer_summary);
        const std::string& t = output.meaning.empty() ? output.name : output.meaning;
        figure.title = fmt::format("{} ({} x {})", computed_title(shorten_title(t, matrix_title_length)), r, c);
        figure.caption = fmt::format(
            "Each cell is one entry of {} for your inputs (row by row; shade by size and sign).", output.name);
        return figure;
    }
    return std::nullopt;
}

std::optional<DrawnFigure> component_bars_figure(const EngineFigureContext& context, size_t k) {
    for (const AnswerOutput& output : context.outputs) {
        const json::Value& v = output.value;
        // An object with both "re" and "im" is taken as one complex number, not as a set of
        // components.
        if (!v.is_object() || (v.find("re") && v.find("im"))) continue;
        size_t entries = v.members().size();
        // This counts all members, numeric or not, so an object of 31 members is rejected even if
        // only five are numbers.
        if (entries < k || entries > max_components) continue;
        std::vector<std::pair<std::string, double>> parts;
        for (const auto& [key, value] : v.members())
            if (std::optional<double> x = finite_number(value)) parts.emplace_back(key, *x);
        // The count is tested again because non-numeric members were dropped: with k = 3, an
        // object of three members with one text value passes the first test and fails here. The
        // empty test matters when k is 0.
        if (parts.size() < k || parts.empty()) continue;
        std::vector<std::string> categories;
        BarGroup group{output.name, {}};
        std::string listed;
        for (const auto& [key, x] : parts) {
            categories.push_back(key);
            group.values.push_back(x);
            listed += (listed.empty() ? "" : ", ") + fmt::format("{} {}", key, sig4(x));
        }
        // The second field of QuantityRef is left empty, so the label is asked for by output name
        // alone, without naming a component.
        std::string label = quantity_label(context.outputs, QuantityRef{output.name, std::nullopt});
        std::string plain = drop_parenthesized_tail(label);
        DrawnFigure figure;
        figure.body = bar_chart_svg(categories, {group}, {}, "",
                                    quantity_axis_label(context.outputs, QuantityRef{output.name, std::nullopt}),
                                    context.answer_summary);
        figure.title = computed_title(plain);
        figure.caption = fmt::format("{} for your inputs: {}.", capitalize_first(plain), listed);
        return figure;
    }
    return std::nullopt;
}

std::optional<DrawnFigure> values_side_by_side_figure(const EngineFigureContext& context, size_t k) {
    // The pairs point into context.outputs rather than copying, so they hold only while the
    // context does.
    std::vector<std::pair<const AnswerOutput*, double>> numeric;
    for (const AnswerOutput& output : context.outputs)
        if (std::optional<double> x = finite_number(output.value)) numeric.emplace_back(&output, *x);
    if (numeric.empty()) return std::nullopt;
    std::vector<std::pair<const AnswerOutput*, double>> best;
    for (const auto& [output, x] : numeric) {
        std::vector<std::pair<const AnswerOutput*, double>> set;
        // Units are compared as text, so the same unit spelled in two ways forms two groups.
        for (const auto& entry : numeric)
            if (entry.first->unit_text == output->unit_text) set.push_back(entry);
        // The strict comparison keeps the earliest group on a tie. With units m, s, s, m both
        // groups have two values and the m group is drawn; one more s would make that group win.
        if (set.size() > best.size()) best = std::move(set);
    }
    // The size is taken before the cut below, so k is tested against the whole group: 15 values
    // satisfy k = 13 although 12 are drawn.
    size_t m = best.size();
    if (m < k) return std::nullopt;
    if (best.size() > max_side_by_side) best.resize(max_side_by_side);
    std::vector<std::string> categories;
    BarGroup group{"", {}};
    std::string listed;
    for (const auto& [output, x] : best) {
        categories.push_back(output->name);
        group.values.push_back(x);
        listed += (listed.empty() ? "" : "; ") + fmt::format("{} ({}) = {}", output->name,
                                                             output->meaning.empty() ? output->name : output->meaning,
                                                             sig4(x));
    }
    const std::string& unit = best.front().first->unit_text;
    // A unit of "1" marks a dimensionless value and is left off the axis, as an empty one is.
    std::string y_title = unit.empty() || unit == "1" ? "Value" : fmt::format("Value ({})", unit);
    DrawnFigure figure;
    figure.body = bar_chart_svg(categories, {group}, {}, "", y_title, context.answer_summary);
    // A lone value is titled by its own quantity label, since there is nothing to compare it with.
    // This happens only when k is 0 or 1.
    figure.title = m == 1 ? computed_title(drop_parenthesized_tail(
                                quantity_label(context.outputs, QuantityRef{best.front().first->name, std::nullopt})))
                          : "The computed values side by side";
    figure.caption = fmt::format("{} for your inputs: {}.", m == 1 ? "The answer" : "Every answer of one unit", listed);
    return figure;
}

}  // namespace tal
