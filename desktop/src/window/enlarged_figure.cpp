#include "window/enlarged_figure.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include "app/figure_render.hpp"
#include "ui/figure_rules.hpp"
#include "window/fonts.hpp"
#include "window/panel_util.hpp"
#include "window/texture.hpp"
#include "window/theme.hpp"
#include "window/widgets.hpp"

namespace talvio {

namespace {

// An outline button's size for its label, in pixels.
ImVec2 button_size(std::string_view text) {
    FontScope font("proportional", 13);
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 t = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    return {t.x + style.FramePadding.x * 2, std::max(28 * zoom_factor(), t.y + style.FramePadding.y * 2)};
}

ImVec2 text_size(std::string_view text, std::string_view family, float points, float wrap = -1.0f) {
    FontScope font(family, points);
    return ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, wrap);
}

struct HeaderButton {
    std::string_view text, region;
    Action action;
};

void show_enlarged_header(App& app, const Palette& p, size_t i, size_t n, float width, std::string_view title,
                          std::optional<Action>& action) {
    const float z = zoom_factor();
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    std::vector<HeaderButton> buttons{{"Close", "close_button", act::Close{}}};
    if (n > 1) {
        buttons.push_back({"Next \u203a", "next_button", act::NextFigure{}});
        buttons.push_back({"\u2039 Previous", "previous_button", act::PreviousFigure{}});
    }
    const std::string position = n > 1 ? fmt::format("{} of {}", i + 1, n) : std::string();

    // The row is at least as wide as its buttons and position, so that none of them stands left of
    // the dialog's edge.
    float needed = 10 * z;
    for (const HeaderButton& b : buttons) needed += button_size(b.text).x + gap;
    if (!position.empty()) needed += text_size(position, "proportional", 12.5f).x + gap;
    width = std::max(width, needed);
    // Right to left: the buttons, the position, then the title in what is left.
    float x = start.x + width;
    float row_h = 0;
    std::vector<float> lefts;
    for (const HeaderButton& b : buttons) {
        const ImVec2 size = button_size(b.text);
        x -= size.x;
        lefts.push_back(x);
        x -= gap;
        row_h = std::max(row_h, size.y);
    }
    ImVec2 position_size;
    if (!position.empty()) {
        position_size = text_size(position, "proportional", 12.5f);
        x -= position_size.x;
    }
    const float position_left = x;
    // Where the buttons leave the title too little room, it takes a line of its own below them.
    const bool title_below = x - gap - start.x < 120 * z;
    const float title_width = title_below ? width : std::max(x - gap - start.x, 10 * z);
    const ImVec2 title_size = text_size(title, "bold", 17, title_width);
    row_h = std::max({row_h, title_below ? 0.0f : title_size.y, position_size.y});

    for (size_t k = 0; k < buttons.size(); ++k) {
        const ImVec2 size = button_size(buttons[k].text);
        ImGui::SetCursorScreenPos(ImVec2(lefts[k], start.y + (row_h - size.y) / 2));
        ImGui::PushID(int(k));
        const Response r = outline_button(p.border, p.text_muted, buttons[k].text);
        ImGui::PopID();
        record_visible_region(app.frame_notes, buttons[k].region, to_points(r.min, r.max), clip_rect_points());
        if (r.clicked) action = buttons[k].action;
    }
    if (!position.empty()) {
        ImGui::SetCursorScreenPos(ImVec2(position_left, start.y + (row_h - position_size.y) / 2));
        plain_text(position, p.text_faint, "proportional", 12.5f);
    }
    if (title_below) {
        ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + row_h + ImGui::GetStyle().ItemSpacing.y));
        plain_text(title, p.text, "bold", 17, title_width);
        return;
    }
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + (row_h - title_size.y) / 2));
    plain_text(title, p.text, "bold", 17, title_width);
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + row_h));
}

}  // namespace

void show_enlarged_figure(App& app, const Palette& p, size_t index, std::optional<Action>& action) {
    CapabilityPage* page = app.page();
    if (!page || index >= page->figures.size()) return;
    const float z = zoom_factor();
    FigureView& view = page->figures[index];
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float s = enlarged_figure_scale(display.x / z, display.y / z, view.natural_width, view.natural_height);
    const ImVec2 shown(s * view.natural_width * z, s * view.natural_height * z);

    show_enlarged_header(app, p, index, page->figures.size(), shown.x, view.entry.title, action);
    ImGui::Dummy(ImVec2(shown.x, 6 * z - ImGui::GetStyle().ItemSpacing.y));

    const float ppp = z * ImGui::GetIO().DisplayFramebufferScale.x;
    request_figure_raster(app, index, true, figure_raster_width(shown.x / z, ppp));

    const ImVec2 min = ImGui::GetCursorScreenPos();
    const std::shared_ptr<Texture>& texture = view.enlarged_slot.texture ? view.enlarged_slot.texture
                                                                         : view.inline_slot.texture;
    if (texture) {
        ImGui::Dummy(shown);
        // The raster keeps its own proportions inside the shown size.
        float w = shown.x, h = shown.y;
        if (texture->width > 0 && texture->height > 0) {
            const float aspect = float(texture->width) / float(texture->height);
            if (w / h > aspect) w = h * aspect;
            else h = w / aspect;
        }
        const ImVec2 a(min.x + (shown.x - w) / 2, min.y + (shown.y - h) / 2), b(a.x + w, a.y + h);
        if (texture->id != 0) ImGui::GetWindowDrawList()->AddImage(texture->imgui_id(), a, b);
        record_visible_region(app.frame_notes, "enlarged_figure", to_points(a, b), clip_rect_points());
    } else {
        plain_text(figure_not_drawn, p.bad, "proportional", 14);
    }
    if (!view.entry.caption.empty()) {
        ImGui::Dummy(ImVec2(0, 4 * z - ImGui::GetStyle().ItemSpacing.y));
        plain_text(view.entry.caption, p.text_muted, "proportional", 13, shown.x);
    }
}

}  // namespace talvio
