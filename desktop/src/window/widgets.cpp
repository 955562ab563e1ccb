#include "window/widgets.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "ui/text_fit.hpp"
#include "ui/value_text.hpp"
#include "window/fonts.hpp"
#include "window/theme.hpp"

namespace talvio {

namespace {

struct ButtonLook {
    float text_points;
    const char* family;
    Rgba text;
    Rgba fill;
    float border_width;
    Rgba border;
    float radius;
    ImVec2 min_size;
};

Response framed_button(std::string_view text, const ButtonLook& look) {
    FontScope font(look.family, look.text_points);
    std::string label(text);
    label += "##button";
    ImVec2 text_size = ImGui::CalcTextSize(label.c_str(), nullptr, true);
    const ImGuiStyle& style = ImGui::GetStyle();
    float zoom = window_fonts().zoom;
    ImVec2 size(std::max(look.min_size.x * zoom, text_size.x + style.FramePadding.x * 2),
                std::max(look.min_size.y * zoom, text_size.y + style.FramePadding.y * 2));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(look.text));
    ImGui::PushStyleColor(ImGuiCol_Button, to_imgui_vec(look.fill));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, to_imgui_vec(look.fill));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, to_imgui_vec(look.fill));
    ImGui::PushStyleColor(ImGuiCol_Border, to_imgui_vec(look.border));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, look.border_width);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, look.radius * zoom);
    Response r;
    r.clicked = ImGui::Button(label.c_str(), size);
    r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    r.min = ImGui::GetItemRectMin();
    r.max = ImGui::GetItemRectMax();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(5);
    return r;
}

}  // namespace

Response chip(const Palette& p, std::string_view text, bool selected) {
    ButtonLook look{13.0f,
                    "proportional",
                    selected ? p.accent : p.text,
                    selected ? p.accent_soft : p.raised,
                    1.0f,
                    selected ? weaken(p.accent, 0.5f) : p.border,
                    255.0f,
                    ImVec2(0, 28)};
    Response r = framed_button(text, look);
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return r;
}

Response outline_button(Rgba border, Rgba text_colour, std::string_view text) {
    ButtonLook look{13.0f, "proportional", text_colour, Rgba{0, 0, 0, 0}, 1.0f, border, 8.0f, ImVec2(0, 28)};
    return framed_button(text, look);
}

float outline_button_width(std::string_view text) {
    FontScope font("proportional", 13.0f);
    ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    return size.x + ImGui::GetStyle().FramePadding.x * 2;
}

float accent_button_width(std::string_view text, float min_width) {
    FontScope font("bold", 14.5f);
    const float zoom = window_fonts().zoom;
    return std::max(min_width * zoom, ImGui::CalcTextSize(text.data(), text.data() + text.size()).x +
                                          ImGui::GetStyle().FramePadding.x * 2);
}

Response accent_button(const Palette& p, std::string_view text, bool enabled, float min_width, float min_height) {
    ButtonLook look{14.5f,
                    "bold",
                    enabled ? Rgba{255, 255, 255, 255} : weaken(p.accent, 0.75f),
                    enabled ? accent_button_fill : p.accent_soft,
                    0.0f,
                    Rgba{0, 0, 0, 0},
                    10.0f,
                    ImVec2(min_width, min_height)};
    // Disabled for this one widget; the widgets after it are enabled again.
    bool disable = !enabled;
    if (disable) ImGui::BeginDisabled(true);
    Response r = framed_button(text, look);
    if (disable) {
        ImGui::EndDisabled();
        r.clicked = false;
    }
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return r;
}

void spinner(Rgba colour, float points) {
    const float z = window_fonts().zoom;
    const float d = points * z;
    ImVec2 min = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(d, d));
    if (!ImGui::IsItemVisible()) return;
    const float t = animations_disabled() ? 0.0f : float(ImGui::GetTime());
    const float start = t * 6.0f;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->PathArcTo(ImVec2(min.x + d / 2, min.y + d / 2), d / 2 - 1.5f * z, start, start + 4.2f, 24);
    painter->PathStroke(to_imgui(colour), 0, 2.0f * z);
}

void wrapped_text(std::string_view text) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float wrap_pos = window->DC.TextWrapPos;
    if (wrap_pos < 0) {
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        return;
    }
    // The toolkit's own wrap breaks after any full stop or comma, splitting "0.30103" in two, so the
    // lines are made here and drawn as one item with its wrap turned off.
    const float width = ImGui::CalcWrapWidthForPos(window->DC.CursorPos, wrap_pos);
    ImFont* f = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    std::string shown;
    for (const std::string& line : wrap_lines(text, width, [&](std::string_view s) {
             return f->CalcTextSizeA(size, FLT_MAX, 0.0f, s.data(), s.data() + s.size()).x;
         })) {
        shown += line;
        shown += '\n';
    }
    if (!shown.empty()) shown.pop_back();
    ImGui::PushTextWrapPos(-1.0f);
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
    ImGui::PopTextWrapPos();
}

void plain_text(std::string_view text, Rgba colour, std::string_view family, float points, float wrap) {
    FontScope font(family, points);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(colour));
    if (wrap > 0) ImGui::PushTextWrapPos(ImGui::GetCursorPos().x + wrap);
    wrapped_text(text);
    if (wrap > 0) ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void small_heading(Rgba colour, std::string_view text, float max_width) {
    FontScope font("bold", 11.5f);
    const std::string upper = upper_case_text(text);
    std::string shown = upper;
    if (max_width > 0) {
        const float zoom = window_fonts().zoom;
        ImFont* f = ImGui::GetFont();
        const float size = ImGui::GetFontSize();
        shown = fit_at_word(upper, max_width, [&](std::string_view s) {
            return f->CalcTextSizeA(size, FLT_MAX, 0.0f, s.data(), s.data() + s.size()).x / zoom;
        });
    }
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(colour));
    ImGui::TextUnformatted(shown.c_str(), shown.c_str() + shown.size());
    ImGui::PopStyleColor();
    if (shown != upper) wrapped_tooltip(text);
}

bool paint_text_line(ImDrawList* painter, std::string_view text, Rgba colour, bool bold, ImVec2 top_left, float points,
                     float max_width) {
    FontScope font(bold ? "bold" : "proportional", points);
    float zoom = window_fonts().zoom;
    ImFont* f = ImGui::GetFont();
    float size = ImGui::GetFontSize();
    std::string shown = fit_one_line(text, max_width, [&](std::string_view s) {
        return f->CalcTextSizeA(size, FLT_MAX, 0.0f, s.data(), s.data() + s.size()).x / zoom;
    });
    ImVec2 pos(std::floor(top_left.x + 0.5f), std::floor(top_left.y + 0.5f));
    painter->AddText(f, size, pos, to_imgui(colour), shown.data(), shown.data() + shown.size());
    return shown != text;
}

void wrapped_tooltip(std::string_view whole) {
    if (!ImGui::IsItemHovered()) return;
    // As wide as a short paragraph reads, and never wider than the window: a window made smaller
    // would see a wider one run off its edge.
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 display = ImGui::GetIO().DisplaySize, safe = style.DisplaySafeAreaPadding;
    const ImVec2 pad(style.WindowPadding.x + style.WindowBorderSize, style.WindowPadding.y + style.WindowBorderSize);
    const float font = ImGui::GetFontSize();
    const float wrap = std::max(font * 4, std::min(font * 40, display.x - 2 * safe.x - 2 * pad.x));
    // The toolkit keeps a tooltip inside the window's safe area only where it fits there both ways;
    // one too high for the window it leaves beside the pointer, its right part off the window. Such
    // a one stands from the window's top, across from the pointer, inside the window's sides.
    ImFont* f = ImGui::GetFont();
    const std::vector<std::string> lines = wrap_lines(whole, wrap, [&](std::string_view t) {
        return f->CalcTextSizeA(font, FLT_MAX, 0.0f, t.data(), t.data() + t.size()).x;
    });
    float widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, f->CalcTextSizeA(font, FLT_MAX, 0.0f, line.data(), line.data() + line.size()).x);
    const ImVec2 size(widest + 2 * pad.x, float(lines.size()) * font + 2 * pad.y);
    if (size.y > display.y - 2 * safe.y) {
        const float x = ImGui::GetIO().MousePos.x + font;
        ImGui::SetNextWindowPos(ImVec2(std::max(safe.x, std::min(x, display.x - safe.x - size.x)), safe.y));
    }
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(wrap + style.WindowPadding.x);
    wrapped_text(whole);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

Response list_row(const Palette& p, std::string_view text, bool selected, bool accent_text, float width) {
    float zoom = window_fonts().zoom;
    float w = width > 0 ? width : ImGui::GetContentRegionAvail().x;
    std::string id = "##row:" + std::string(text);
    ImGui::InvisibleButton(id.c_str(), ImVec2(std::max(w, 1.0f), 27.0f * zoom));
    Response r;
    r.clicked = ImGui::IsItemClicked();
    r.hovered = ImGui::IsItemHovered();
    r.min = ImGui::GetItemRectMin();
    r.max = ImGui::GetItemRectMax();
    if (ImGui::IsItemVisible()) {
        ImDrawList* painter = ImGui::GetWindowDrawList();
        if (selected) painter->AddRectFilled(r.min, r.max, to_imgui(p.accent_soft), 7.0f * zoom);
        else if (r.hovered) painter->AddRectFilled(r.min, r.max, to_imgui(p.raised_strong), 7.0f * zoom);
        if (selected)
            painter->AddRectFilled(ImVec2(r.min.x, r.min.y + 6 * zoom), ImVec2(r.min.x + 3 * zoom, r.min.y + 21 * zoom),
                                   to_imgui(p.accent), 2.0f * zoom);
        const bool cut = paint_text_line(painter, text, selected || accent_text ? p.accent : p.text, false,
                                         ImVec2(r.min.x + 10 * zoom, (r.min.y + r.max.y) / 2 - 9 * zoom), 13.5f,
                                         w / zoom - 18.0f);
        if (cut) wrapped_tooltip(text);
    }
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return r;
}

}  // namespace talvio
