// The parts the population-genetics figures share: triangle points and paths, the axes and cells of
// the field of effective size, the heat-map grid with its cells and labels, and input readers.
#include "figures/kit_population.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "figures/genetics_tree_figures.hpp"
#include "tal/figures/records.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace bio {

namespace {

// Finds the procedure whose key the context names. The pointer leads into the context's model, so
// it must not outlive that model; it is null when there is no model or no key matches.
const tal::Procedure* procedure_of(const tal::FigureContext& context) {
    if (context.model == nullptr) return nullptr;
    for (const tal::Procedure& procedure : context.model->procedures)
        if (procedure.key == context.key) return &procedure;
    return nullptr;
}

// The kind of the capability's input of that symbol, else of its output; nothing when neither.
const std::string* quantity_kind(const tal::FigureContext& context, std::string_view symbol) {
    // A result that is not null also proves that context.model is set, which field_axis_title
    // relies on when it looks the kind up.
    const tal::Procedure* procedure = procedure_of(context);
    if (procedure == nullptr) return nullptr;
    for (const tal::ProcedureInput& input : procedure->inputs)
        if (input.symbol == symbol) return &input.kind;
    for (const tal::ProcedureOutput& output : procedure->outputs)
        if (output.symbol == symbol) return &output.kind;
    return nullptr;
}

// A refused run and a run that lacks the output both become an empty cell, so the callers need
// only one test.
figs::TableCell run_output(const std::optional<tal::SolveOutcome>& run, std::string_view output) {
    if (!run) return std::nullopt;
    return tal::outcome_number(*run, output);
}

}  // namespace

// ---- Points of the genotype triangle ----

std::string polyline_path_data(std::span<const figs::Point> points) {
    std::string out;
    for (size_t i = 0; i < points.size(); ++i)
        out += fmt::format("{}{},{} ", i == 0 ? "M" : "L", figs::fixed1(points[i].first),
                           figs::fixed1(points[i].second));
    return out;
}

// The point stays within the triangle when the weights are not negative and add up to 1. With
// corners (0, 0), (100, 0) and (0, 80), the weights 0.25, 0.5 and 0.25 give (50, 20).
figs::Point triangle_point(const TriangleCorners& corners, double a, double b, double c) {
    return {a * corners.p1.first + b * corners.p2.first + c * corners.p3.first,
            a * corners.p1.second + b * corners.p2.second + c * corners.p3.second};
}

// ---- The field of effective size ----

std::vector<double> field_axis_values(size_t n, bool whole_numbers, double low, double high) {
    std::vector<double> values;
    // Below two values there is no step to take: n = 1 would divide by zero, and n = 0 would wrap
    // round in n - 1.
    if (n < 2) return values;
    double last = static_cast<double>(n - 1);
    if (!whole_numbers) {
        // Both ends are included: 5 values from 0 to 10 are 0, 2.5, 5, 7.5 and 10.
        for (size_t i = 0; i < n; ++i) values.push_back(low + static_cast<double>(i) / last * (high - low));
        return values;
    }
    // The ends move inwards, so no value leaves the range: 1.2 to 4.8 becomes 2 to 4.
    double a = std::ceil(low);
    double b = std::floor(high);
    // Written as a negation so that a not-a-number end also returns the empty list.
    if (!(a <= b)) return values;
    double m = b - a + 1;
    if (m <= static_cast<double>(n)) {
        // The size test also ends the loop for numbers so large that adding 1 no longer changes
        // them.
        for (double v = a; v <= b && values.size() < n; v += 1) values.push_back(v);
        return values;
    }
    for (size_t i = 0; i < n; ++i) {
        // From 1 to 10 with n = 3 the middle value 5.5 rounds to 6, giving 1, 6 and 10. The values
        // never decrease, so comparing with the last one kept is enough to drop repeats.
        double v = std::round(a + static_cast<double>(i) / last * (b - a));
        if (values.empty() || values.back() != v) values.push_back(v);
    }
    return values;
}

std::optional<double> ne_field_value(tal::FigureContext& context, double n_m, double n_f) {
    // The type is looked up for each name, because one of the two inputs may be declared an
    // integer and the other not.
    auto value_of = [&](std::string_view name, double x) {
        return integer_input(context, name) ? rounded_integer_input(x) : tal::InputValue::number(x);
    };
    return run_output(
        tal::solve_with_changed_inputs(context, {{"N_m", value_of("N_m", n_m)}, {"N_f", value_of("N_f", n_f)}}), "Ne");
}

// Flattens the field row by row without its empty cells, so a position in the result no longer
// tells the row or column.
std::vector<double> field_cell_values(const Field& field) {
    std::vector<double> out;
    for (const auto& row : field)
        for (const figs::TableCell& cell : row)
            if (cell) out.push_back(*cell);
    return out;
}

std::string field_axis_title(const tal::FigureContext& context, std::string_view symbol) {
    std::string unit;
    if (const std::string* kind = quantity_kind(context, symbol)) {
        auto found = context.model->kinds.find(*kind);
        if (found != context.model->kinds.end() && found->second.unit != "1") unit = found->second.unit;
    }
    std::string meaning = figs::quantity_meaning(context, symbol);
    std::string prefix = meaning == symbol ? "" : meaning + ", ";
    if (unit.empty()) return prefix + std::string(symbol);
    return fmt::format("{}{} ({})", prefix, symbol, unit);
}

double field_label_x(std::string_view label, double a, double b) {
    // Allows 7.6 px for each character, not each byte. At a = 480 and b = 20, a label of 5
    // characters would start at 504 but is pulled back to 516 - 38 = 478.
    return std::min(a + b + 4, 516 - 7.6 * static_cast<double>(tal::text::char_count(label)));
}

std::vector<std::string> number_texts(std::span<const double> values) {
    std::vector<std::string> out;
    for (double v : values) out.push_back(tal::format_significant(4, v));
    return out;
}

std::optional<figs::CellPosition> next_blank_cell(const Field& field, figs::CellPosition& cursor) {
    // Neither loop sets a start, so the search resumes where the cursor stands, and the column
    // returns to 0 only when the row advances. Start with a cursor at row 0, column 0 and reuse
    // it: each call then gives the next empty cell, and nothing once the field is used up.
    for (; cursor.row < field.size(); ++cursor.row, cursor.column = 0)
        for (; cursor.column < field[cursor.row].size(); ++cursor.column)
            if (!field[cursor.row][cursor.column]) return figs::CellPosition{cursor.row, cursor.column++};
    return std::nullopt;
}

std::vector<figs::Point> order_by_distance(std::vector<figs::Point> points, figs::Point reference) {
    // The root is left out because it would not change the order; offsets of 3 and 4 compare as
    // 25.
    auto distance = [&](const figs::Point& p) {
        double dx = p.first - reference.first;
        double dy = p.second - reference.second;
        return dx * dx + dy * dy;
    };
    // NOTE: pixel points are finite, so the squared distances order consistently.
    std::stable_sort(points.begin(), points.end(),
                     [&](const figs::Point& a, const figs::Point& b) { return distance(a) < distance(b); });
    return points;
}

// ---- Heat-map grid ----

std::vector<double> axis_values_with_given(std::span<const double> fixed, double given) {
    std::vector<double> values(fixed.begin(), fixed.end());
    // The tolerance keeps a given 0.1 + 0.2 from adding a second row beside a fixed 0.3.
    // heat_map_grid uses the same 1e-9 to find the ring, so the fixed value that stands in for the
    // given one is still found.
    bool present = std::any_of(values.begin(), values.end(), [&](double v) { return std::fabs(v - given) < 1e-9; });
    if (!present) values.push_back(given);
    // Insertion sort on "greater than": stable, and a not-a-number never moves.
    for (size_t i = 1; i < values.size(); ++i)
        for (size_t j = i; j > 0 && values[j - 1] > values[j]; --j) std::swap(values[j - 1], values[j]);
    return values;
}

// Fills the cells by calling the cell function for each pair of row and column values, finds the
// cell to ring, makes the labels and hands all of it to the table drawing, whose final y becomes
// the figure's height.
Figure heat_map_grid(tal::FigureContext& context, std::string_view title, const HeatMapAxes& axes,
                     const CellFunction& cell, std::string_view header, const HeatMapGiven& given,
                     std::string_view caption) {
    Field cells;
    size_t present = 0;
    for (double r : axes.row_values) {
        // The reference stays valid because the outer vector grows only at the start of the next
        // row.
        std::vector<figs::TableCell>& row = cells.emplace_back();
        for (double c : axes.column_values) {
            row.push_back(cell(r, c));
            // Tests whether the cell holds a value, not what the value is, so a result of 0
            // counts.
            if (row.back()) ++present;
        }
    }
    if (present < 2) return std::nullopt;
    std::optional<figs::CellPosition> ring;
    if (given.ringed) {
        auto near = [](const std::vector<double>& values, double v) {
            return std::find_if(values.begin(), values.end(), [&](double x) { return std::fabs(x - v) < 1e-9; });
        };
        auto row = near(axes.row_values, given.row_value);
        auto column = near(axes.column_values, given.column_value);
        // The ring needs a match on both axes; with only one, the grid is drawn without it.
        if (row != axes.row_values.end() && column != axes.column_values.end())
            ring = figs::CellPosition{static_cast<size_t>(row - axes.row_values.begin()),
                                      static_cast<size_t>(column - axes.column_values.begin())};
    }
    std::vector<std::string> row_labels;
    for (double r : axes.row_values) row_labels.push_back(axes.row_label(r));
    std::vector<std::string> column_labels;
    for (double c : axes.column_values) column_labels.push_back(axes.column_label(c));
    figs::Drawn table = figs::matrix_table_svg(cells, row_labels, column_labels, axes.row_title, axes.column_title,
                                               header, ring, {}, 3);
    return tal::make_model_figure(context, "heatmap", title, table.y, caption, table.body);
}

figs::TableCell drift_cell(tal::FigureContext& context, double row_value, double column_value) {
    // The row value is used for both N and i, so the two stay equal in every cell, while the
    // column value becomes t.
    int64_t n = tal::saturating_i64(row_value);
    return run_output(
        tal::solve_with_changed_inputs(context, {{"N", tal::InputValue::integer(n)},
                                                 {"i", tal::InputValue::integer(n)},
                                                 {"t", tal::InputValue::integer(tal::saturating_i64(column_value))}}),
        "retained");
}

figs::TableCell fst_cell(tal::FigureContext& context, double row_value, double column_value) {
    // The two axis values form one list p, row first, so a cell compares a pair of entries.
    const double p[] = {row_value, column_value};
    return run_output(tal::solve_with_changed_inputs(context, {{"p", number_list_input(p)}}), "FST");
}

figs::TableCell heterozygote_advantage_cell(tal::FigureContext& context, double row_value, double column_value) {
    // Only the two homozygote inputs are replaced, the row giving w_AA and the column w_aa.
    return run_output(tal::solve_with_changed_inputs(context, {{"w_AA", tal::InputValue::number(row_value)},
                                                               {"w_aa", tal::InputValue::number(column_value)}}),
                      "p_eq");
}

std::string population_label(double value) { return "N " + figs::format_number(6, value); }
std::string generations_label(double value) { return "t " + figs::format_number(6, value); }

// ---- Shared readers ----

std::optional<double> typed_number(const tal::FigureContext& context, std::string_view name) {
    std::optional<tal::TypedInput> input = tal::typed_input(context, name);
    if (!input) return std::nullopt;
    switch (input->kind()) {
    case tal::TypedInput::Kind::Number: return std::get<double>(input->value);
    case tal::TypedInput::Kind::Int: return static_cast<double>(std::get<int64_t>(input->value));
    case tal::TypedInput::Kind::Bool: return std::get<bool>(input->value) ? 1.0 : 0.0;
    // Not-a-number marks an input that is there but has no numeric reading, so a caller that needs
    // a usable number must test for it as well as for a missing input.
    default: return NAN;
    }
}

bool integer_input(const tal::FigureContext& context, std::string_view name) {
    // Only the inputs are searched, so an unknown name or the name of an output gives false, and
    // ne_field_value then passes the number unrounded.
    const tal::Procedure* procedure = procedure_of(context);
    if (procedure == nullptr) return false;
    for (const tal::ProcedureInput& input : procedure->inputs)
        if (input.symbol == name) return input.type == "integer";
    return false;
}

// Rounding comes before the conversion, so 2.5 gives 3 and -2.5 gives -3.
tal::InputValue rounded_integer_input(double x) { return tal::InputValue::integer(tal::saturating_i64(std::round(x))); }

}  // namespace bio
