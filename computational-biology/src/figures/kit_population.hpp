#pragma once
// kit_population: the parts that the population-genetics figures share. Points of a genotype
// triangle and the path through them; the axes, cells, titles and labels of the shaded field of
// effective size; and the heat-map grid of one output over two inputs, with its cells and labels.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figures/kit_chart.hpp"
#include "figures/kit_builder.hpp"

namespace bio {

// ---- Points of the genotype triangle ----

// "M" before the first point and "L" before the others, each x,y with one decimal and a blank.
std::string polyline_path_data(std::span<const figs::Point> points);
struct TriangleCorners {
    figs::Point p1;
    figs::Point p2;
    figs::Point p3;
};
// a × P1 + b × P2 + c × P3, coordinate by coordinate, summed in that order.
figs::Point triangle_point(const TriangleCorners& corners, double a, double b, double c);

// ---- The field of effective size ----

// A field holds one row per x value and one cell per y value; an empty cell is a refused run.
using Field = std::vector<std::vector<figs::TableCell>>;

// n values from low to high. On a whole-number axis: every whole number in range when there are at
// most n, else n rounded values (halves away from zero) with repeats dropped; none when the range
// holds no whole number.
std::vector<double> field_axis_values(size_t n, bool whole_numbers, double low, double high);
// One run with "N_m" and "N_f" (in that order) changed, each passed whole when the capability
// declares it an integer; the run's "Ne".
std::optional<double> ne_field_value(tal::FigureContext& context, double n_m, double n_f);
std::vector<double> field_cell_values(const Field& field);
// "{meaning}, {symbol} ({unit})": the prefix left out when the meaning is the symbol itself, the unit
// when it is none or "1".
std::string field_axis_title(const tal::FigureContext& context, std::string_view symbol);
// Where a label starts beside a colour bar at a of width b: 4 px right of it, yet ending by x 516.
double field_label_x(std::string_view label, double a, double b);
std::vector<std::string> number_texts(std::span<const double> values);
// Steps from `cursor` row by row to the next empty cell; the cursor moves past it.
std::optional<figs::CellPosition> next_blank_cell(const Field& field, figs::CellPosition& cursor);
// Nearest to the reference first; equal distances keep their order.
std::vector<figs::Point> order_by_distance(std::vector<figs::Point> points, figs::Point reference);

// ---- Heat-map grid ----

using CellFunction = std::function<figs::TableCell(double row_value, double column_value)>;
using LabelFunction = std::function<std::string(double value)>;

struct HeatMapGiven {
    bool ringed = false;
    double row_value = 0;
    double column_value = 0;
};

// The fixed values with the given one added unless one lies within 1e-9 of it, sorted ascending by a
// stable insertion sort (a not-a-number stays where it is).
std::vector<double> axis_values_with_given(std::span<const double> fixed, double given);

struct HeatMapAxes {
    std::vector<double> row_values;
    std::vector<double> column_values;
    LabelFunction row_label;
    LabelFunction column_label;
    std::string row_title;
    std::string column_title;
};

// One run per cell, rows outside; no figure when fewer than 2 cells have a value.
Figure heat_map_grid(tal::FigureContext& context, std::string_view title, const HeatMapAxes& axes,
                     const CellFunction& cell, std::string_view header, const HeatMapGiven& given,
                     std::string_view caption);

figs::TableCell drift_cell(tal::FigureContext& context, double row_value, double column_value);
figs::TableCell fst_cell(tal::FigureContext& context, double row_value, double column_value);
figs::TableCell heterozygote_advantage_cell(tal::FigureContext& context, double row_value, double column_value);

std::string population_label(double value);   // "N 250"
std::string generations_label(double value);  // "t 200"

// ---- Shared readers ----

// A typed input as a number: an integer as its value, a yes/no as 1 or 0, any other kind not a
// number; nothing when the input is missing.
std::optional<double> typed_number(const tal::FigureContext& context, std::string_view name);
// Whether the capability declares the input as a whole number.
bool integer_input(const tal::FigureContext& context, std::string_view name);
// A whole-number input value: x rounded to the nearest (halves away from zero), saturating.
tal::InputValue rounded_integer_input(double x);

}  // namespace bio
