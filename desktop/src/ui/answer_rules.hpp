#pragma once
// answer_rules: the answer view's texts and sizes apart from the toolkit: the solve time line, the
// cut of a very long value, the sizes of the first value, and the card's input rules.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/capability.hpp"

namespace talvio {

inline constexpr size_t value_text_limit = 1500;
// A value text past 1500 characters becomes its first 1500, a blank and "…".
std::string shown_value_text(std::string_view display);

// "{} ms on this computer": 2 decimals below 1, 1 below 100, none from there, rounded to nearest.
std::string timing_text(double elapsed_ms);

// The answer rectangle below this height shows the compact first row.
inline constexpr float full_answer_min_height = 170.0f;
// The first value's size in points: up to 40 characters large, longer ones smaller.
float first_value_points(std::string_view value_text, bool compact);

// "Assumes: a; b".
std::string assumptions_line(const std::vector<std::string>& assumptions);

// Inputs form: two cells a row when the grid (available width minus 6) offers 820 points.
size_t input_columns(float available_width);
// The least width of a value field that shows a value: seven or eight characters of its text.
inline constexpr float least_value_width = 80;
// The label area's width beside the editor: 0.42 of the cell, within 96 to 250.
float input_label_width(float cell_width);
// A cell too narrow to hold its label area and a value field of the least width side by side
// stands the label above the editor.
bool input_cell_stacked(float cell_width, bool unit_field);
// The editor's width after the label area, or under it in a stacked cell, with or without a unit
// field; at least 50.
float input_editor_width(float cell_width, bool unit_field);
// The cell's height: one row, two when stacked.
float input_cell_height(float cell_width, bool unit_field);
// The narrowest cell whose stacked editor still has the least width.
float least_input_cell_width(bool unit_field);
// The hint of a value field for an input type, or none (empty).
std::string_view input_hint(std::string_view type, bool required);
// A combo box's shown text for the value text.
std::string_view choice_shown_text(std::string_view value_text, bool required);
template <class = void>
std::string_view choice_shown_text(std::string&&, bool) = delete;  // it may give back the text
// The choices of a combo box: "default" first for an optional input; "true" and "false" for a
// boolean.
std::vector<std::string> combo_choices(std::string_view type, const std::vector<std::string>& choices, bool required);

// Find row of a relation: one line per input, "{symbol}   {label}".
std::string find_choice_text(const FormInput& input);
// The Find box's shown text: the target's line, the bare target when no input has it, or nothing.
std::string find_shown_text(const CapabilityData& data);
// The width of the Find box: the available width less 4, at most 420.
float find_box_width(float available_width);

}  // namespace talvio
