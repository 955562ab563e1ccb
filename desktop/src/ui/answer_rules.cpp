/*
 * Works out the texts and point sizes of the answer view and its input form from plain arguments,
 * keeping no state between calls. The room left beside the label area decides whether an input
 * cell is stacked, and that one decision also sets the editor's width and the cell's height, so
 * the three agree as long as they get the same cell width and unit field flag.
 */
#include "ui/answer_rules.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "tal/text.hpp"
#include "ui/frame_notes.hpp"

namespace talvio {

std::string shown_value_text(std::string_view display) {
    // Only the first 1500 characters are looked at: the text may be a long sequence, cut every frame.
    const std::string_view head = tal::text::char_slice(display, 0, value_text_limit);
    // Byte sizes are equal just when nothing was cut, so the rest of a long text is never counted.
    if (head.size() == display.size()) return std::string(display);
    return std::string(head) + " \u2026";
}

// The decimals are chosen before rounding, so 0.999 shows as "1.00" and 99.97 as "100.0".
std::string timing_text(double ms) {
    // fmt rounds correctly from the double's exact value.
    std::string number = ms < 1     ? fmt::format("{:.2f}", ms)
                         : ms < 100 ? fmt::format("{:.1f}", ms)
                                    : fmt::format("{:.0f}", ms);
    return number + " ms on this computer";
}

float first_value_points(std::string_view value_text, bool compact) {
    const bool short_text = tal::text::char_count(value_text) <= 40;
    if (compact) return short_text ? 22.0f : 15.0f;
    return short_text ? 30.0f : 17.0f;
}

std::string assumptions_line(const std::vector<std::string>& assumptions) {
    std::string out = "Assumes: ";
    for (size_t i = 0; i < assumptions.size(); ++i) {
        if (i) out += "; ";
        out += assumptions[i];
    }
    return out;
}

size_t input_columns(float available_width) { return available_width - 6 >= 820 ? 2 : 1; }

float input_label_width(float cell_width) { return std::clamp(0.42f * cell_width, 96.0f, 250.0f); }

namespace {

float unit_field_room(bool unit_field) { return unit_field ? 74 + 6 : 0; }

float beside_editor_width(float cell_width, bool unit_field) {
    return cell_width - input_label_width(cell_width) - unit_field_room(unit_field) - 16;
}

}  // namespace

// A 200 point cell has a 96 point label area, leaving 200 - 96 - 16 = 88, enough for 80. A unit
// field takes 80 more, leaving 8, so that cell is stacked and its editor gets 200 - 80 - 16 = 104.
bool input_cell_stacked(float cell_width, bool unit_field) {
    return beside_editor_width(cell_width, unit_field) < least_value_width;
}

float input_editor_width(float cell_width, bool unit_field) {
    const float w = input_cell_stacked(cell_width, unit_field) ? cell_width - unit_field_room(unit_field) - 16
                                                               : beside_editor_width(cell_width, unit_field);
    // The floor matters only for stacked cells, since an editor beside its label already has at
    // least 80.
    return std::max(w, 50.0f);
}

float input_cell_height(float cell_width, bool unit_field) {
    return input_cell_stacked(cell_width, unit_field) ? 2 * input_row_height : input_row_height;
}

// Gives 96 without a unit field and 176 with one.
float least_input_cell_width(bool unit_field) { return least_value_width + unit_field_room(unit_field) + 16; }

std::string_view input_hint(std::string_view type, bool required) {
    if (type == "vector") return "e.g. 1, 2, 3";
    if (type == "matrix") return "e.g. [[1, 2], [3, 4]]";
    if (type == "choice" || type == "boolean") return "";
    return required ? "" : "default";
}

std::string_view choice_shown_text(std::string_view value_text, bool required) {
    if (!value_text.empty()) return value_text;
    return required ? "choose" : "default";
}

std::vector<std::string> combo_choices(std::string_view type, const std::vector<std::string>& choices, bool required) {
    std::vector<std::string> out;
    // This entry shifts the others by one, so an index here is not an index into choices for an
    // optional input.
    if (!required) out.push_back("default");
    if (type == "boolean") {
        out.push_back("true");
        out.push_back("false");
    } else {
        out.insert(out.end(), choices.begin(), choices.end());
    }
    return out;
}

std::string find_choice_text(const FormInput& input) { return fmt::format("{}   {}", input.symbol, input.label); }

std::string find_shown_text(const CapabilityData& data) {
    if (!data.target) return "";
    for (const FormInput& in : data.inputs)
        if (in.symbol == *data.target) return find_choice_text(in);
    return *data.target;
}

// Widths below 4 give 0 instead of a negative size.
float find_box_width(float available_width) { return std::max(0.0f, std::min(available_width - 4, 420.0f)); }

}  // namespace talvio
