#include "window/answer_view.hpp"

#include <algorithm>

#include <imgui.h>

#include "app/state.hpp"
#include "compute.hpp"
#include "ui/answer_rules.hpp"
#include "ui/text_fit.hpp"
#include "window/fonts.hpp"
#include "window/panel_util.hpp"
#include "window/theme.hpp"
#include "window/widgets.hpp"

namespace talvio {

namespace {

// Starts the next item at the right end of the current row, `width` pixels wide.
void place_at_right(float width) {
    ImGui::SameLine();
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorScreenPos(
        ImVec2(std::max(ImGui::GetCursorScreenPos().x, right - width), ImGui::GetCursorScreenPos().y));
}

// The exact text as the tooltip of the last item.
void exact_tooltip(const AnswerRow& row) {
    if (!ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40);
    ImGui::TextUnformatted(row.exact.data(), row.exact.data() + row.exact.size());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

void copy_button(const Palette& p, std::optional<Rect>& copy_rect, std::vector<Action>& actions) {
    Response r = outline_button(p.border, p.text_muted, "Copy");
    if (r.hovered) ImGui::SetTooltip("Copy every digit");
    copy_rect = to_points(r.min, r.max);
    if (r.clicked) actions.push_back(act::CopyAnswer{});
}

// A compact first value is drawn no smaller than this to fit its row, and a label beside it is left
// out where fewer points than this remain for it.
constexpr float least_value_points = 13;
constexpr float least_label_points = 40;

float text_width(std::string_view text, std::string_view family, float points) {
    FontScope font(family, points);
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

// A value in the "bold" family and its unit at another size, wrapping at `wrap` pixels.
void value_with_unit(const Palette& p, const std::string& value, const std::string& unit, float value_points,
                     float unit_points, std::string_view gap, float wrap) {
    ImGui::BeginGroup();
    plain_text(value, p.text, "bold", value_points, wrap);
    if (!unit.empty()) {
        ImGui::SameLine(0, 0);
        std::string u = std::string(gap) + unit;
        plain_text(u, p.text_muted, "proportional", unit_points);
    }
    ImGui::EndGroup();
}

// The text cut to one line of `max_width` points, drawn; gives what was drawn.
std::string one_line(std::string_view text, Rgba colour, std::string_view family, float points, float max_width) {
    const float z = zoom_factor();
    label_one_line(text, colour, family, points, max_width);
    return fit_one_line(text, max_width, [&](std::string_view t) { return text_width(t, family, points) / z; });
}

// The compact first row when its value does not fit where the row usually leaves it: the value wins
// the room over its label, which takes only what the value leaves, and over the Copy button in a
// very narrow card; it is drawn smaller, down to `least_value_points`, rather than cut; only a value
// wider than the whole row at that size is cut, and then it keeps its first characters. Gives the
// value's text as drawn.
std::string compact_value_first(const Palette& p, const AnswerRow& row, const std::string& line, float size,
                                std::optional<Rect>& copy_rect, std::optional<Rect>& value_rect,
                                std::vector<Action>& actions) {
    const float z = zoom_factor();
    const float gap = ImGui::GetStyle().ItemSpacing.x / z;
    const float copy = outline_button_width("Copy") / z;
    const float whole = text_width(line, "bold", size) / z;
    // What the row has after its name, less the Copy button at its end; in a card too narrow for
    // the value beside the button even at the least size, the button gives way too.
    const float after_name = ImGui::GetContentRegionAvail().x / z;
    const bool with_copy = after_name - gap - copy >= std::min(whole, whole * least_value_points / size);
    const float room = std::max(min_line_width, with_copy ? after_name - gap - copy : after_name);
    const float points = whole <= room ? size : std::max(least_value_points, size * room / whole);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    std::string shown = one_line(line, p.text, "bold", points, room);
    value_rect = item_rect_points();
    exact_tooltip(row);
    const float used = ImGui::GetItemRectSize().x / z;
    const float left = room - used - gap;
    if (left >= least_label_points && !row.label.empty()) {
        // The label stands at the right end, before Copy, in what the value left.
        const float label = std::min(left, text_width(row.label, "proportional", 12.5f) / z);
        ImGui::SameLine();
        place_at_right(label * z + gap * z + copy * z);
        label_one_line(row.label, p.text_muted, "proportional", 12.5f, label);
        wrapped_tooltip(row.label);
    }
    if (!with_copy) return shown;
    ImGui::SameLine();
    place_at_right(copy * z);
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, start.y));
    copy_button(p, copy_rect, actions);
    return shown;
}

}  // namespace

void show_answer_head(const CapabilityPage& page, const Palette& p, bool driven) {
    const float z = zoom_factor();
    Rgba status = p.text_muted;
    std::string headline = "Computing";
    if (page.answer) {
        status = page.answer->solved ? p.good : p.bad;
        headline = page.answer->solved ? "Answer" : std::string(outcome_headline(page.answer->outcome));
    }
    ImVec2 at = ImGui::GetCursorScreenPos();
    const float line = 20 * z;
    ImGui::Dummy(ImVec2(10 * z, line));
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(at.x + 5 * z, at.y + line / 2), 4.5f * z, to_imgui(status));
    ImGui::SameLine();
    plain_text(headline, status, "bold", 15);
    if (!page.edited) {
        ImGui::SameLine();
        plain_text("worked example", p.text_faint, "proportional", 12);
    }
    if (page.computing) {
        place_at_right(16 * z);
        spinner(p.text_muted);
    } else if (page.answer && page.answer->solved && !driven) {
        std::string t = timing_text(page.answer->elapsed_ms);
        place_at_right(text_width(t, "proportional", 12));
        plain_text(t, p.text_faint, "proportional", 12);
    }
}

void show_answer_body(const CapabilityPage& page, const Palette& p, float card_height, AnswerBodyRects& rects,
                      std::vector<Action>& actions, std::string& value_shown) {
    std::optional<Rect>& copy_rect = rects.copy;
    const float z = zoom_factor();
    const float avail = ImGui::GetContentRegionAvail().x;
    if (!page.answer) {
        plain_text("The answer appears here.", p.text_faint, "proportional", 14);
        return;
    }
    const Answer& a = *page.answer;
    if (!a.solved) {
        // The error box: its fill painted under the message afterwards.
        ImDrawList* painter = ImGui::GetWindowDrawList();
        painter->ChannelsSplit(2);
        painter->ChannelsSetCurrent(1);
        const ImVec2 min = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(ImVec2(min.x + 14 * z, min.y + 10 * z));
        plain_text(a.message, p.text, "proportional", 15, std::max(1.0f, avail - 28 * z));
        const float bottom = ImGui::GetItemRectMax().y + 10 * z;
        painter->ChannelsSetCurrent(0);
        painter->AddRectFilled(min, ImVec2(min.x + avail, bottom), to_imgui(p.bad_soft), 10 * z);
        painter->ChannelsMerge();
        ImGui::SetCursorScreenPos(ImVec2(min.x, bottom));
        ImGui::Dummy(ImVec2(avail, 0));
        return;
    }
    const bool compact = card_height < full_answer_min_height;
    // The names of the rows after the first stand in a column 70 points wide; a longer name
    // ("p_all_recessive") widens the column rather than losing its end, up to a third of the row.
    float name_column = 70;
    for (size_t i = 1; i < a.rows.size(); ++i)
        name_column = std::max(name_column, text_width(a.rows[i].name, "proportional", 13.5f) / z + 8);
    name_column = std::min(name_column, std::max(70.0f, avail / z / 3));
    for (size_t i = 0; i < a.rows.size(); ++i) {
        const AnswerRow& row = a.rows[i];
        const std::string value = shown_value_text(row.display);
        ImGui::PushID(int(i));
        if (i == 0 && !compact) {
            plain_text(row.name, p.accent, "monospace", 14);
            ImGui::SameLine();
            label_one_line(row.label, p.text_muted, "proportional", 13, ImGui::GetContentRegionAvail().x / z);
            const float size = first_value_points(value, false);
            value_with_unit(p, value, row.unit, size, size * 0.62f, "  ", std::max(1.0f, avail - 70 * z));
            rects.value = item_rect_points();
            value_shown = value;
            exact_tooltip(row);
            place_at_right(60 * z);
            copy_button(p, copy_rect, actions);
            if (a.rows.size() > 1) {
                ImGui::Dummy(ImVec2(0, 6 * z - ImGui::GetStyle().ItemSpacing.y));
                ImGui::Separator();
            }
        } else if (i == 0) {
            plain_text(row.name, p.accent, "monospace", 15);
            ImGui::SameLine();
            const float size = first_value_points(value, true);
            std::string line = row.unit.empty() ? value : value + "  " + row.unit;
            const float usual_room = std::max(10.0f, (avail / z) - 150);
            if (text_width(line, "bold", size) / z <= usual_room) {
                value_shown = one_line(line, p.text, "bold", size, usual_room);
                rects.value = item_rect_points();
                exact_tooltip(row);
                place_at_right(200 * z);
                label_one_line(row.label, p.text_muted, "proportional", 12.5f, 130);
                ImGui::SameLine();
                copy_button(p, copy_rect, actions);
            } else {
                value_shown = compact_value_first(p, row, line, size, copy_rect, rects.value, actions);
            }
        } else {
            ImVec2 cell = ImGui::GetCursorScreenPos();
            ImGui::Dummy(ImVec2(name_column * z, 20 * z));
            if (paint_text_line(ImGui::GetWindowDrawList(), row.name, p.accent, false, cell, 13.5f, name_column))
                wrapped_tooltip(row.name);
            ImGui::SameLine();
            value_with_unit(p, value, row.unit, 15.5f, 13.5f, " ", std::max(avail / 2, 120 * z));
            exact_tooltip(row);
            ImGui::SameLine();
            label_one_line(row.label, p.text_faint, "proportional", 12.5f,
                           std::max(10.0f, ImGui::GetContentRegionAvail().x / z));
        }
        ImGui::PopID();
    }
    if (!a.formula_line.empty()) {
        ImGui::Dummy(ImVec2(0, 4 * z - ImGui::GetStyle().ItemSpacing.y));
        plain_text(a.formula_line, p.text_faint, "proportional", 12.5f, avail);
    }
    if (!a.assumptions.empty()) plain_text(assumptions_line(a.assumptions), p.text_faint, "proportional", 12.5f, avail);
    // An underscore's ink reaches to the foot of its line, which the card's edge would cut when the
    // last line stands right on it ("S_i" read as "S  i"): the body ends a little below its last line.
    ImGui::Dummy(ImVec2(0, 2 * z));
}

}  // namespace talvio
