#include "window/top_bar.hpp"

#include <algorithm>

#include "base/identity.hpp"
#include "base/log.hpp"
#include "data/index.hpp"
#include "app/panel_rules.hpp"
#include "ui/text_fit.hpp"
#include "window/fonts.hpp"
#include "window/panel_util.hpp"
#include "window/theme.hpp"
#include "window/widgets.hpp"
#include "tal/clamp.hpp"

namespace talvio {

namespace {

constexpr float bar_height = 52;

// A button without a frame: only its text, which stays its colour when hovered or pressed.
bool frameless_button(const char* id, std::string_view text, Rgba colour, std::string_view family, float points) {
    FontScope font(family, points);
    std::string label(text);
    label += id;
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(colour));
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4 * zoom_factor(), 4 * zoom_factor()));
    bool clicked = ImGui::Button(label.c_str());
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(4);
    return clicked;
}

// Centres the next item of height `h` pixels in the bar.
void centre_next(float h) { ImGui::SetCursorPosY(std::max(0.0f, (bar_height * zoom_factor() - h) / 2)); }

void record_in_window(FrameNotes& record, std::string_view name, const Rect& window) {
    record_visible_region(record, name, item_rect_points(), window);
}

// Width in points of a frameless button's text.
float frameless_width(std::string_view text, std::string_view family, float points) {
    FontScope font(family, points);
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x / zoom_factor() + 8;
}

}  // namespace

void show_top_bar(const TopBarInput& in, std::vector<Action>& pending, FrameNotes& record) {
    const Palette& p = *in.palette;
    const float z = zoom_factor();
    const IndexModel* model = find_index_model(load_model_index(), model_id);
    const std::string_view theme_label = theme_button_label(in.dark);
    float about_w = outline_button_width("About");
    float theme_w = outline_button_width(theme_label);
    float spacing = ImGui::GetStyle().ItemSpacing.x;

    // At a large scale the window holds few points: what does not fit is left out, never drawn
    // over its neighbour.
    TopBarWidths widths;
    widths.nav = frameless_width("\u2630", "proportional", 16);
    widths.home = frameless_width("TALVIO", "bold", 18);
    if (model) {
        FontScope font("proportional", 15);
        widths.name = ImGui::CalcTextSize(model->display.c_str()).x / z;
    }
    widths.theme = theme_w / z;
    widths.about = about_w / z;
    widths.spacing = spacing / z;
    const TopBarFit fit = fit_top_bar(widths, ImGui::GetWindowWidth() / z);

    // 1. The navigation toggle.
    centre_next(ImGui::GetTextLineHeight() * 16 / 14.5f + 8 * z);
    if (frameless_button("##nav", "\u2630", p.text_muted, "proportional", 16))
        pending.push_back(act::Nav{in.wide ? Visibility::Hide : Visibility::Show});
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(navigation_tooltip(in.wide)).c_str());
    record_in_window(record, "nav_button", in.window);

    // 2. The product name, which leads home.
    ImGui::SameLine();
    centre_next(ImGui::GetTextLineHeight() * 18 / 14.5f + 8 * z);
    if (frameless_button("##home", "TALVIO", p.accent, "bold", 18)) pending.push_back(act::Home{});
    if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::SetTooltip("Home");
    }
    record_in_window(record, "home_button", in.window);

    // 3. The model's display name.
    if (model && fit.name) {
        ImGui::SameLine();
        FontScope font("proportional", 15);
        centre_next(ImGui::GetTextLineHeight());
        label(model->display, p.text, "proportional", 15);
    }

    // 4 and 5. After 14 points, the breadcrumb area, clipped to itself.
    ImGui::SameLine(0, 14 * z);
    float avail_points = ImGui::GetContentRegionAvail().x / z;
    float crumb_w = std::min(breadcrumb_width(avail_points), fit.crumb_room);
    centre_next(40 * z);
    ImVec2 crumb_min = ImGui::GetCursorScreenPos();
    ImVec2 crumb_max(crumb_min.x + crumb_w * z, crumb_min.y + 40 * z);
    ImGui::Dummy(ImVec2(crumb_w * z, 40 * z));
    if (in.capability_name && crumb_w >= 24) {
        ImDrawList* painter = ImGui::GetWindowDrawList();
        painter->PushClipRect(crumb_min, crumb_max, true);
        float slash_w;
        {
            FontScope font("proportional", 14);
            slash_w = ImGui::CalcTextSize("/").x;
        }
        float y = crumb_min.y + (40 * z - 14 * z * 1.2f) / 2;
        paint_text_line(painter, "/", p.text_faint, false, ImVec2(crumb_min.x, y), 14, crumb_w);
        float name_x = crumb_min.x + slash_w + 8 * z;
        // The name ends at a whole word where it is cut.
        const float name_room = std::max(0.0f, (crumb_max.x - name_x) / z);
        std::string name;
        {
            FontScope font("proportional", 14);
            name = fit_at_word(*in.capability_name, name_room, [z](std::string_view t) {
                return ImGui::CalcTextSize(t.data(), t.data() + t.size()).x / z;
            });
        }
        paint_text_line(painter, name, p.text, false, ImVec2(name_x, y), 14, name_room);
        painter->PopClipRect();
    }

    // 6. Right to left: About, then the theme switch.
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowWidth() - 14 * z;
    float button_h = std::max(28 * z, ImGui::GetTextLineHeight() * 13 / 14.5f + ImGui::GetStyle().FramePadding.y * 2);
    float top = ImGui::GetWindowPos().y + (bar_height * z - button_h) / 2;

    if (fit.theme) {
        ImGui::SetCursorScreenPos(ImVec2(right - about_w - theme_w - spacing, top));
        if (outline_button(p.border, p.text_muted, theme_label).clicked)
            pending.push_back(act::Theme{in.dark ? ThemeChoice::Light : ThemeChoice::Dark});
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Switch the theme");
        record_in_window(record, "theme_button", in.window);
    }

    if (fit.about) {
        ImGui::SetCursorScreenPos(ImVec2(right - about_w, top));
        if (outline_button(p.border, p.text_muted, "About").clicked) pending.push_back(act::About{});
        record_in_window(record, "about_button", in.window);
    }
}

bool show_about(const Palette& p, Renderer renderer) {
    const float z = zoom_factor();
    // The box fits the window: narrower than 460 points where the window is, its text wrapped, and
    // lower than its text where the window is, the text scrolling above the Close row that stays.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float margins = 2 * (24 + 12) * z;
    const float width = tal::clamp_between(display.x - margins, 120 * z, 460 * z);
    const float close_row = (8 + 28) * z + ImGui::GetStyle().ItemSpacing.y * 2;
    const ImGuiID text_height_id = ImGui::GetID("about-text-height");
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const float wanted = storage->GetFloat(text_height_id, display.y);
    const float room = display.y - margins - close_row;
    const float text_h = tal::clamp_between(wanted, 40 * z, std::max(room, 40 * z));
    ImGui::BeginChild("about-text", ImVec2(width, text_h), false, ImGuiWindowFlags_NoBackground);
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width - (wanted > room ? ImGui::GetStyle().ScrollbarSize : 0));
    label(app_title(), p.accent, "bold", 24);
    label(about_version_line(program_version), p.text_muted, "proportional", 14.5f);
    ImGui::Dummy(ImVec2(width, 8 * z));

    size_t models = 0;
    uint64_t capabilities = 0;
    for (const IndexModel& model : load_model_index()) {
        ++models;
        for (const IndexTopic& topic : model.topics) capabilities += topic.caps.size();
    }
    label(about_counts_line(models, capabilities), p.text, "proportional", 14.5f);
    label(about_offline_line, p.text, "proportional", 14.5f);

    ImGui::Dummy(ImVec2(width, 8 * z));
    small_heading(p.text_faint, "Keyboard");
    label(about_keyboard_line, p.text_muted, "proportional", 12.5f);

    ImGui::Dummy(ImVec2(width, 8 * z));
    small_heading(p.text_faint, "This computer");
    label(drawn_with_line(current_renderer().value_or(renderer)), p.text_muted, "proportional", 12.5f);
    label(crash_folder_line(data_folder().string()), p.text_muted, "proportional", 12.5f);
    ImGui::PopTextWrapPos();
    storage->SetFloat(text_height_id, ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y);
    ImGui::EndChild();

    ImGui::Dummy(ImVec2(width, 8 * z));
    float close_w = outline_button_width("Close");
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, width - close_w));
    return outline_button(p.border, p.text_muted, "Close").clicked;
}

}  // namespace talvio
