#include "window/ask_box.hpp"

#include <algorithm>

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "app/operations.hpp"
#include "tal/text.hpp"
#include "ui/ask_rules.hpp"
#include "window/app.hpp"
#include "window/fonts.hpp"
#include "window/panel_util.hpp"
#include "window/theme.hpp"
#include "window/widgets.hpp"

namespace talvio {

namespace {

constexpr const char* field_id = "##composer";

// A soft shadow under the card: a few widening rounded rectangles of falling alpha.
void paint_shadow(ImDrawList* painter, ImVec2 min, ImVec2 max, float radius, uint8_t alpha) {
    const float z = zoom_factor();
    for (int i = 4; i >= 1; --i) {
        float grow = 4.0f * float(i) * z;
        Rgba c{0, 0, 0, uint8_t(alpha / 4)};
        painter->AddRectFilled(ImVec2(min.x - grow / 2, min.y - grow / 2 + 4 * z),
                               ImVec2(max.x + grow / 2, max.y + grow / 2 + 4 * z), to_imgui(c), radius + grow / 2);
    }
}

// The field's text changed outside the field (history keys, a submitted question emptied the
// box): the field lets go of its own copy and takes the focus back, reading the new text.
void reload_field_when_changed(App& app, ImGuiID id) {
    if (app.ask_text == app.panels.ask_shown) return;
    if (ImGui::GetActiveID() != id) return;
    ImGui::ClearActiveID();
    app.focus_ask = true;
}

// The text cursor goes to the end of a text the field takes from outside.
int cursor_to_end(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways) {
        bool* pending = static_cast<bool*>(data->UserData);
        if (*pending) {
            data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
            *pending = false;
        }
    }
    return 0;
}

bool any_popup_open() { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel); }

// The ask field, `text_w` points wide, at the cursor, with its hint painted while it is empty.
// Whether it has the focus now, and its height in pixels.
std::pair<bool, float> show_ask_field(App& app, const AskBoxInput& in, ImDrawList* painter, float text_w) {
    const Palette& p = *in.palette;
    const float z = zoom_factor();
    const ImGuiID id = ImGui::GetID(field_id);
    reload_field_when_changed(app, id);
    FontScope font("proportional", 15.5f);
    const float line = ImGui::GetTextLineHeight();
    const int rows = in.short_window ? 1 : 2;
    size_t lines = 1 + size_t(std::count(app.ask_text.begin(), app.ask_text.end(), '\n'));
    float content_h = float(std::max<size_t>(lines, size_t(rows))) * line + 8 * z;
    const float field_h = std::min(content_h, 132 * z);
    const ImVec2 field_pos = ImGui::GetCursorScreenPos();
    // A window that appears after this one takes the focus in its first frame, and an open
    // dialog keeps it: the request waits for a frame without either.
    if (app.focus_ask && !ImGui::IsWindowAppearing() && !any_popup_open()) {
        ImGui::SetWindowFocus();
        ImGui::SetKeyboardFocusHere(0);
        app.panels.ask_cursor_to_end = true;
        app.focus_ask = false;
    }
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(p.text));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 4 * z));
    const bool changed = ImGui::InputTextMultiline(field_id, &app.ask_text, ImVec2(std::max(1.0f, text_w * z), field_h),
                                                   ImGuiInputTextFlags_CallbackAlways, cursor_to_end,
                                                   &app.panels.ask_cursor_to_end);
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(2);
    const bool focused_now = ImGui::IsItemActive();
    if (changed) app.history_cursor.reset();
    // The toolkit's multi-line field has no hint: it is painted while the text is empty.
    if (app.ask_text.empty()) {
        // Measured as paint_text_line measures, so that it draws the hint as cut here, at a word.
        ImFont* f = ImGui::GetFont();
        const float size = ImGui::GetFontSize(), zoom = window_fonts().zoom;
        const std::string hint = ask_hint(ask_box_hint(app), in.short_window, text_w, [&](std::string_view s) {
            return f->CalcTextSizeA(size, FLT_MAX, 0.0f, s.data(), s.data() + s.size()).x / zoom;
        });
        paint_text_line(painter, hint, p.text_faint, false, ImVec2(field_pos.x, field_pos.y + 4 * z), 15.5f, text_w);
    }
    return {focused_now, field_h};
}

// The Ask button at the right end of the row (points from `card_min`, pixels), centred on it; a
// label wider than the row is cut at the card's inner edges rather than drawn over them.
void show_ask_button(App& app, AskBoxInput& in, ImVec2 card_min, float row_w, float button_w, float row_h) {
    const float z = zoom_factor();
    const bool enabled = !tal::text::trim(app.ask_text).empty();
    const char* ask_label = app.reading_in_progress ? "Reading" : "Ask";
    const float row_left = card_min.x + 16 * z, row_right = card_min.x + (16 + row_w) * z;
    const float button_left = std::max(row_left, row_right - accent_button_width(ask_label, button_w));
    ImGui::SetCursorScreenPos(ImVec2(button_left, card_min.y + 10 * z + (row_h - ask_button_height * z) / 2));
    ImGui::PushClipRect(ImVec2(row_left, card_min.y), ImVec2(std::max(row_left, row_right), FLT_MAX), true);
    Response ask = accent_button(*in.palette, ask_label, enabled, button_w, ask_button_height);
    ImGui::PopClipRect();
    if (ask.hovered) ImGui::SetTooltip("Enter");
    if (ask.clicked) in.submit = true;
    record_pixel_region(app.frame_notes, "ask_button", ask.min, ask.max);
}

// The card's shadow, fill and border, painted under its content.
void paint_ask_card(const Palette& p, ImDrawList* painter, ImVec2 card_min, ImVec2 card_max, bool focused) {
    const float z = zoom_factor();
    painter->ChannelsSetCurrent(0);
    paint_shadow(painter, card_min, card_max, 16 * z, p.dark ? 90 : 18);
    painter->AddRectFilled(card_min, card_max, to_imgui(p.card), 16 * z);
    if (focused) painter->AddRect(card_min, card_max, to_imgui(weaken(p.accent, 0.8f)), 16 * z, 0, 1.5f * z);
    else painter->AddRect(card_min, card_max, to_imgui(p.border), 16 * z, 0, 1.0f * z);
    painter->ChannelsMerge();
}

// The line under the card: the keys, or the reading under way.
void show_line_under_card(const App& app, const AskBoxInput& in) {
    const Palette& p = *in.palette;
    const float z = zoom_factor();
    if (in.short_window && !app.reading_in_progress) return;
    ImGui::Dummy(ImVec2(0, 4 * z - ImGui::GetStyle().ItemSpacing.y));
    ImGui::Dummy(ImVec2(6 * z, 1));
    ImGui::SameLine();
    if (app.reading_in_progress) {
        spinner(p.text_muted);
        ImGui::SameLine();
        plain_text(reading_line, p.text_muted, "proportional", 12);
    } else {
        plain_text(ask_keys_line, p.text_faint, "proportional", 12);
    }
}

}  // namespace

bool show_ask_box(App& app, AskBoxInput& in) {
    const float z = zoom_factor();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float available = ImGui::GetContentRegionAvail().x / z;
    const AskColumn column = ask_column(available);
    ImGui::SetCursorScreenPos(ImVec2(start.x + column.left * z, start.y));
    ImGui::BeginGroup();

    // The card: content first on the upper channel, the card's fill painted under it afterwards.
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->ChannelsSplit(2);
    painter->ChannelsSetCurrent(1);
    const ImVec2 card_min = ImGui::GetCursorScreenPos();
    const float row_w = std::max(0.0f, column.width - 16 - 10);
    // The button keeps to the card: in a column narrower than the row it wants, it gives up width
    // first, and the text region what is left.
    const float button_w = std::min(ask_button_width, row_w);
    const float text_w = std::max(0.0f, row_w - button_w - 12);
    ImGui::SetCursorScreenPos(ImVec2(card_min.x + 16 * z, card_min.y + 10 * z));
    const auto [focused_now, field_h] = show_ask_field(app, in, painter, text_w);
    const float row_h = std::max(field_h, ask_button_height * z);
    show_ask_button(app, in, card_min, row_w, button_w, row_h);

    const ImVec2 card_max(card_min.x + column.width * z, card_min.y + (10 + 10) * z + row_h);
    paint_ask_card(*in.palette, painter, card_min, card_max, focused_now || in.focused);
    record_pixel_region(app.frame_notes, "ask_box", card_min, card_max);
    ImGui::SetCursorScreenPos(ImVec2(card_min.x, card_max.y));
    ImGui::Dummy(ImVec2(column.width * z, 0));
    show_line_under_card(app, in);
    ImGui::EndGroup();
    app.panels.ask_shown = app.ask_text;
    // The height the panel needs, for the next frame's placement.
    const float used = (ImGui::GetItemRectMax().y - start.y) / z + 8 + 10;
    if (std::abs(used - app.panels.ask_height) > 0.5f) app.panels.ask_height = used;
    return focused_now;
}

void queue_ask(App& app, bool submit) {
    if (submit && !tal::text::trim(app.ask_text).empty()) app.pending_actions.push_back(act::Ask{app.ask_text});
}

}  // namespace talvio
