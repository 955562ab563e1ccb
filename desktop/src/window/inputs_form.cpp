#include "window/inputs_form.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "tal/text.hpp"
#include "ui/answer_rules.hpp"
#include "window/cards.hpp"
#include "window/fonts.hpp"
#include "window/panel_util.hpp"
#include "window/theme.hpp"
#include "window/widgets.hpp"

namespace talvio {

namespace {

bool shown_input(const CapabilityData& data, const FormInput& in) {
    return !(data.target && *data.target == in.symbol);
}

void combo(const Palette& p, FormInput& in, size_t index, float width, FormOutput& out) {
    std::string id = fmt::format("##choice{}:{}", index, in.symbol);
    std::string shown(choice_shown_text(in.value_text, in.required));
    ImGui::SetNextItemWidth(width);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(p.text));
    if (ImGui::BeginCombo(id.c_str(), shown.c_str())) {
        // A choice is a set action, performed after the frame like a script's. The choice shown
        // ("default" for an optional input left empty) is the selected one, and choosing it again
        // changes nothing.
        const std::vector<std::string> items = combo_choices(in.type, in.choices, in.required);
        for (size_t i = 0; i < items.size(); ++i) {
            ImGui::PushID(int(i));
            if (ImGui::Selectable(items[i].c_str(), items[i] == shown) && items[i] != shown)
                out.actions->push_back(act::Set{in.symbol, items[i], std::nullopt});
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::PopStyleColor();
}

int cursor_to_end(ImGuiInputTextCallbackData* data) {
    bool* pending = static_cast<bool*>(data->UserData);
    if (*pending) {
        data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
        *pending = false;
    }
    return 0;
}

// The toolkit draws every character of an idle one-line field each frame, whether it shows or not:
// a long value (a whole sequence) would cost the frame far more than the rest of the page. While
// such a field is idle, its frame and the start of its text are painted instead; a click hands it
// back to the field, which then takes the keyboard focus with the whole text. True when the idle
// look was drawn.
ImGuiID wake_key(ImGuiID field) { return ImHashStr("wake", 0, field); }

bool show_long_value_idle(const std::string& value, const std::string& id, float width, bool focus_wanted,
                          bool& place_cursor) {
    constexpr size_t long_value_bytes = 4096;
    const ImGuiID field = ImGui::GetID(id.c_str());
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID wake = wake_key(field);
    // The focus asked for in one frame is given in the next, and the field then selects its whole
    // text, which the next key would replace: the cursor goes to the end instead.
    if (const int waking = storage->GetInt(wake, 0); waking > 0) {
        storage->SetInt(wake, waking - 1);
        if (waking == 2) ImGui::SetKeyboardFocusHere(0);
        place_cursor = waking == 1;
        return false;
    }
    if (value.size() <= long_value_bytes || focus_wanted || ImGui::GetActiveID() == field) return false;
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 size(width, ImGui::GetFontSize() + style.FramePadding.y * 2);
    const std::string button = id + "#idle";
    if (ImGui::InvisibleButton(button.c_str(), size)) storage->SetInt(wake, 2);
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_FrameBg), style.FrameRounding);
    // The first characters more than fill the field.
    const std::string_view start = tal::text::char_slice(value, 0, 400);
    const ImVec4 clip(min.x + style.FramePadding.x, min.y, max.x - style.FramePadding.x, max.y);
    painter->AddText(ImGui::GetFont(), ImGui::GetFontSize(),
                     ImVec2(min.x + style.FramePadding.x, min.y + style.FramePadding.y),
                     ImGui::GetColorU32(ImGuiCol_Text), start.data(), start.data() + start.size(), 0.0f, &clip);
    return true;
}

// A field that holds the keyboard edits its own copy of the text and writes it back every frame,
// over any value placed in its input meanwhile (a question read, a set step, a reset). A placed
// value is seen as a text other than the one the field showed at the end of the last frame: the
// field lets go of its copy, shows the placed text and takes the keyboard back with it. True when
// it let go.
bool let_go_of_replaced_text(ImGuiID field, const std::string& text, HeldField& held) {
    if (ImGui::GetActiveID() != field || held.id != field || held.text == text) return false;
    ImGui::ClearActiveID();
    held.id = 0;
    return true;
}

// After the field: what it shows while it holds the keyboard.
void remember_held_field(ImGuiID field, const std::string& text, HeldField& held) {
    if (ImGui::IsItemActive()) held = HeldField{field, text};
    else if (held.id == field) held.id = 0;
}

void input_cell(const Palette& p, FormInput& in, size_t index, float cell_w, FormOutput& out,
                const std::optional<std::string>& focus_input, HeldField& held) {
    const float z = zoom_factor();
    const bool unit_field = has_unit(in.unit);
    // A narrow cell stands its label above the editor, so that the value field keeps room to show
    // a value.
    const bool stacked = input_cell_stacked(cell_w / z, unit_field);
    const float label_w = stacked ? cell_w / z : input_label_width(cell_w / z);
    const std::string label_text = in.required ? in.label : in.label + " (optional)";
    ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##label", ImVec2(label_w * z, input_row_height * z));
    if (ImGui::IsItemHovered()) {
        std::string tip = fmt::format("{}: {}", in.symbol, label_text);
        ImGui::SetTooltip("%s", tip.c_str());
    }
    ImDrawList* painter = ImGui::GetWindowDrawList();
    {
        FontScope mono("monospace", 13.5f);
        const float sym_w = ImGui::CalcTextSize(in.symbol.c_str()).x;
        painter->AddText(ImVec2(at.x, at.y + 8 * z), to_imgui(p.accent), in.symbol.c_str());
        paint_text_line(painter, label_text, p.text_muted, false, ImVec2(at.x + sym_w + 6 * z, at.y + 8 * z), 12.5f,
                        std::max(10.0f, label_w - sym_w / z - 6));
    }
    if (stacked) {
        // The editor's line is as high as a row, the field centred in it as beside the label.
        const float field_h = (13.5f + 12) * z;  // monospace text and its margins
        ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + input_row_height * z + (input_row_height * z - field_h) / 2));
    } else {
        ImGui::SameLine(0, 6 * z);
    }
    const float editor_w = input_editor_width(cell_w / z, unit_field) * z;
    if (in.type == "choice" || in.type == "boolean") {
        combo(p, in, index, editor_w + 16 * z, out);
    } else {
        std::string id = fmt::format("##value{}:{}", index, in.symbol);
        std::string hint(input_hint(in.type, in.required));
        const bool focus_here = focus_input && *focus_input == in.symbol;
        FontScope mono("monospace", 13.5f);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8 * z, 6 * z));
        const ImGuiID field = ImGui::GetID(id.c_str());
        // The keyboard comes back as it does to a long value's field: in the next frame, with the
        // cursor at the end of the placed text.
        if (let_go_of_replaced_text(field, in.value_text, held)) ImGui::GetStateStorage()->SetInt(wake_key(field), 2);
        bool place_cursor = false;
        if (show_long_value_idle(in.value_text, id, editor_w, focus_here, place_cursor)) {
            ImGui::PopStyleVar();
        } else {
            if (focus_here) ImGui::SetKeyboardFocusHere(0);
            ImGui::SetNextItemWidth(editor_w);
            if (ImGui::InputTextWithHint(id.c_str(), hint.c_str(), &in.value_text, ImGuiInputTextFlags_CallbackAlways,
                                         cursor_to_end, &place_cursor))
                out.edited = true;
            remember_held_field(field, in.value_text, held);
            ImGui::PopStyleVar();
            // Enter ends the edit of a one-line field: the answer follows at once.
            if (ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                                               ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter))))
                out.actions->push_back(act::Compute{});
        }
    }
    if (unit_field) {
        ImGui::SameLine(0, 6 * z);
        std::string id = fmt::format("##unit{}:{}", index, in.symbol);
        FontScope mono("monospace", 13.5f);
        ImGui::SetNextItemWidth(58 * z);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8 * z, 6 * z));
        const ImGuiID field = ImGui::GetID(id.c_str());
        if (let_go_of_replaced_text(field, in.unit_text, held)) ImGui::SetKeyboardFocusHere(0);
        if (ImGui::InputText(id.c_str(), &in.unit_text)) out.edited = true;
        remember_held_field(field, in.unit_text, held);
        ImGui::PopStyleVar();
        if (ImGui::IsItemHovered()) {
            std::string tip = fmt::format("Unit (any unit of the same kind, e.g. {})", in.unit);
            ImGui::SetTooltip("%s", tip.c_str());
        }
    }
    if (stacked) {
        // The cell ends at the bottom of its second row.
        ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + 2 * input_row_height * z));
        ImGui::Dummy(ImVec2(1, 0));
    }
}

// A row of a card on a page that scrolls, brought whole into view in one frame, as a user would: the
// card centres the row when its own area does not hold it, and the page then moves just far enough
// to show the row where the card will have it. Both scrolls land together in the next frame, so
// the row does not wander between them. Called after the grid is laid out: a card drawn for the
// first time knows how far it scrolls only then. `cell` is in points.
void reveal_on_scrolled_page(const Rect& cell, ImGuiWindow* page) {
    const float z = zoom_factor();
    ImGuiWindow* card = ImGui::GetCurrentWindow();
    float top = cell.y0 * z, bottom = cell.y1 * z;
    const ImRect& area = card->InnerRect;
    if (top < area.Min.y || bottom > area.Max.y) {
        const float content = std::floor(card->DC.CursorMaxPos.y - card->DC.CursorStartPos.y);
        const float largest = std::max(0.0f, content - area.GetHeight());
        const float wanted = card->Scroll.y + (top + bottom) / 2 - (area.Min.y + area.Max.y) / 2;
        const float scroll = landed_scroll(wanted, largest);
        ImGui::SetScrollY(card, scroll);
        top -= scroll - card->Scroll.y;
        bottom -= scroll - card->Scroll.y;
    }
    // A little room around the row, so that its frame is not drawn against the page's edge.
    const float margin = page_reveal_margin * z;
    const ImRect& seen = page->InnerClipRect;
    float move = 0;
    if (bottom > seen.Max.y) move = bottom - seen.Max.y + margin;
    if (top - move < seen.Min.y) move = top - seen.Min.y - margin;
    if (move != 0) ImGui::SetScrollY(page, landed_scroll(page->Scroll.y + move, page->ScrollMax.y));
}

}  // namespace

void estimate_input_cells(const CapabilityData& data, float available, FormOutput& out) {
    if (out.cell_width) return;
    bool any = false;
    for (const FormInput& in : data.inputs) {
        if (!shown_input(data, in)) continue;
        any = true;
        out.unit_field = out.unit_field || has_unit(in.unit);
    }
    if (!any) return;
    const size_t columns = input_columns(available);
    const float grid_w = std::max(available - 6, 0.0f);
    out.cell_width = (grid_w - float(columns - 1) * 8) / float(columns);
}

namespace {

// Where the head's Reset and Compute stand, from the head's top-left corner, and the head's
// height, in pixels, for a head `avail` pixels wide. Right to left: Compute at the end, Reset
// before it, on the heading's row when both fit beside it; else on a row of their own below it;
// in a card narrower than the two, each on a row of its own. They never stand over the heading
// or each other.
struct HeadPlaces {
    ImVec2 reset, compute;
    float height = 0;
};

HeadPlaces place_head_buttons(float avail) {
    const float z = zoom_factor();
    const float gap = 8 * z, compute_w = 96 * z, compute_h = 32 * z, reset_h = 28 * z;
    float heading_w, heading_h;
    {
        FontScope font("bold", 15);
        heading_w = ImGui::CalcTextSize("Inputs").x;
        heading_h = ImGui::GetTextLineHeight();
    }
    const float buttons_w = std::max(outline_button_width("Reset"), 64 * z) + gap + compute_w;
    const float below = heading_h + ImGui::GetStyle().ItemSpacing.y;
    HeadPlaces places{ImVec2(avail - buttons_w, 0), ImVec2(avail - compute_w, 0), compute_h};
    if (heading_w + gap > places.reset.x) {
        places.reset.y = places.compute.y = below;
        if (places.reset.x < 0) {
            places.reset.x = places.compute.x = 0;
            places.compute.y = below + reset_h + ImGui::GetStyle().ItemSpacing.y;
        }
        places.height = places.compute.y + compute_h;
    }
    return places;
}

}  // namespace

float inputs_card_least_height(const CapabilityData& data, float inner_width) {
    const float z = zoom_factor();
    FormOutput cells;
    estimate_input_cells(data, inner_width, cells);
    const float row = cells.cell_width ? input_cell_height(*cells.cell_width, cells.unit_field) : input_row_height;
    // Margins above and below, the head, the space under it, a Find row with its space, one row.
    const float find = data.relation ? 30 + 2 : 0;
    return 2 * card_margin + place_head_buttons(inner_width * z).height / z + 4 + find + row + 2;
}

void show_inputs_head(const Palette& p, FormOutput& out, ReportedRegions& regions) {
    const float z = zoom_factor();
    const float avail = ImGui::GetContentRegionAvail().x;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    plain_text("Inputs", p.text, "bold", 15);
    if (avail / z > 420) {
        ImGui::SameLine();
        plain_text("the answer follows every change", p.text_faint, "proportional", 12);
    }
    const HeadPlaces places = place_head_buttons(avail);
    // The taller Compute comes last, so that the next row starts below it.
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(start.x + places.reset.x, start.y + places.reset.y));
    Response reset = outline_button(p.border, p.text_muted, "Reset");
    if (reset.hovered) ImGui::SetTooltip("Back to the worked example");
    if (reset.clicked) out.actions->push_back(act::Reset{});
    regions.emplace_back("reset_button", to_points(reset.min, reset.max));
    ImGui::SetCursorScreenPos(ImVec2(start.x + places.compute.x, start.y + places.compute.y));
    Response compute = accent_button(p, "Compute", true, 96, 32);
    if (compute.hovered) ImGui::SetTooltip("Ctrl+Enter");
    if (compute.clicked) out.actions->push_back(act::Compute{});
    regions.emplace_back("compute_button", to_points(compute.min, compute.max));
}

void show_find_row(const Palette& p, CapabilityData& data, FormOutput& out, ReportedRegions& regions) {
    const float z = zoom_factor();
    ImGui::AlignTextToFramePadding();
    plain_text("Find", p.text_muted, "proportional", 14.5f);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(find_box_width(ImGui::GetContentRegionAvail().x / z) * z);
    const std::string shown = find_shown_text(data);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(p.text));
    if (ImGui::BeginCombo("##find", shown.c_str())) {
        for (size_t i = 0; i < data.inputs.size(); ++i) {
            const FormInput& in = data.inputs[i];
            ImGui::PushID(int(i));
            const bool selected = data.target && *data.target == in.symbol;
            if (ImGui::Selectable(find_choice_text(in).c_str(), selected) && !selected)
                out.actions->push_back(act::Find{in.symbol});
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::PopStyleColor();
    regions.emplace_back("find", item_rect_points());
}

void show_input_grid(const Palette& p, CapabilityData& data, FormOutput& out,
                     const std::optional<std::string>& focus_input, const std::optional<std::string>& reveal,
                     ImGuiWindow* page_scroll, HeldField& held, ReportedRegions& regions) {
    const float z = zoom_factor();
    const float avail = ImGui::GetContentRegionAvail().x;
    out.rows_drawn = true;
    std::vector<size_t> shown;
    for (size_t i = 0; i < data.inputs.size(); ++i)
        if (shown_input(data, data.inputs[i])) shown.push_back(i);
    if (shown.empty()) {
        plain_text("This capability needs no inputs.", p.text_faint, "proportional", 14);
        return;
    }
    const size_t columns = input_columns(avail / z);
    const float grid_w = std::max(avail - 6 * z, 1.0f);
    const float cell_w = (grid_w - float(columns - 1) * ImGui::GetStyle().ItemSpacing.x) / float(columns);
    out.cell_width = cell_w / z;
    for (size_t i : shown) out.unit_field = out.unit_field || has_unit(data.inputs[i].unit);
    const Rect visible = clip_rect_points();
    std::optional<Rect> to_reveal;
    for (size_t row = 0; row * columns < shown.size(); ++row) {
        for (size_t c = 0; c < columns && row * columns + c < shown.size(); ++c) {
            const size_t i = shown[row * columns + c];
            FormInput& in = data.inputs[i];
            if (c > 0) ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x);
            ImGui::PushID(int(i));
            ImGui::BeginGroup();
            input_cell(p, in, i, cell_w, out, focus_input, held);
            ImGui::EndGroup();
            ImGui::PopID();
            Rect cell = item_rect_points();
            cell.x1 = std::max(cell.x1, cell.x0 + cell_w / z);
            const bool inside = cell.x0 >= visible.x0 && cell.y0 >= visible.y0 && cell.x1 <= visible.x1 &&
                                cell.y1 <= visible.y1;
            if (inside) out.rows_in_full.push_back(in.symbol);
            if (reveal && *reveal == in.symbol && !inside) {
                if (page_scroll) to_reveal = cell;
                else ImGui::SetScrollHereY(0.5f);
            }
            Rect seen = intersect(cell, visible);
            if (has_area(seen)) regions.emplace_back(fmt::format("input:{}", in.symbol), seen);
        }
        ImGui::Dummy(ImVec2(0, 2 * z - ImGui::GetStyle().ItemSpacing.y));
    }
    if (to_reveal) reveal_on_scrolled_page(*to_reveal, page_scroll);
}

}  // namespace talvio
