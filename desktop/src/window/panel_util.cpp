/*
 * Converts between the toolkit's pixels and layout points, and wraps the toolkit calls that panels
 * share. Every conversion goes through the zoom of the window's fonts, read afresh on each call.
 * The recording helpers turn pixel rectangles into points and pass them on with the current clip
 * rectangle, so they have to run while the window they describe is still current. The two fitted
 * labels share one routine and differ only in the rule that shortens the text.
 */
#include "window/panel_util.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <imgui_internal.h>

#include "ui/text_fit.hpp"
#include "window/fonts.hpp"
#include "window/theme.hpp"
#include "window/widgets.hpp"
#include "tal/clamp.hpp"

namespace talvio {

float zoom_factor() { return window_fonts().zoom; }

// Divides by the zoom, which must not be zero: at zoom 1.5 a pixel x of 30 becomes 20 points.
Rect to_points(ImVec2 min, ImVec2 max) {
    float z = zoom_factor();
    return Rect{min.x / z, min.y / z, max.x / z, max.y / z};
}

ImVec2 to_pixels(float x, float y) {
    float z = zoom_factor();
    return ImVec2(x * z, y * z);
}

Rect clip_rect_points() {
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImVec2 min = list->GetClipRectMin(), max = list->GetClipRectMax();
    return to_points(min, max);
}

float landed_scroll(float wanted, float largest) { return tal::clamp_between(std::floor(wanted), 0.0f, largest); }

Rect item_rect_points() { return to_points(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()); }

// Call it straight after the item, since the next item submitted replaces the rectangle read here.
void record_item_region(FrameNotes& record, std::string_view name) {
    record_visible_region(record, name, item_rect_points(), clip_rect_points());
}

void record_pixel_region(FrameNotes& record, std::string_view name, ImVec2 min, ImVec2 max) {
    record_visible_region(record, name, to_points(min, max), clip_rect_points());
}

bool begin_fixed_panel(const char* id, ImVec2 pos, ImVec2 size, Rgba fill, Rgba stroke, float stroke_width,
                       ImVec4 margins, ImGuiWindowFlags extra, bool resizable) {
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | (resizable ? 0 : ImGuiWindowFlags_NoResize) |
                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollbar |
                             ImGuiWindowFlags_NoScrollWithMouse;
    float z = zoom_factor();
    ImGui::SetNextWindowPos(pos);
    // A negative size means "fill the rest" to the toolkit: never hand it one.
    ImGui::SetNextWindowSize(ImVec2(std::max(size.x, 0.0f), std::max(size.y, 0.0f)));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imgui_vec(fill));
    ImGui::PushStyleColor(ImGuiCol_Border, to_imgui_vec(stroke));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, stroke_width);
    // Without this the style's minimum size would keep a panel from being as narrow or low as
    // asked, such as one sliding in.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(0, 0));
    // The toolkit pads both sides alike; the right and bottom margins are kept by the contents.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margins.x * z, margins.z * z));
    bool open = ImGui::Begin(id, nullptr, flags | extra);
    // Begin has read the styles by now, so they are popped before the contents draw; the counts
    // must match the pushes above.
    ImGui::PopStyleVar(4);
    ImGui::PopStyleColor(2);
    return open;
}

RegionRightEdge::RegionRightEdge(float x) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Widgets and width queries read one or the other of these two edges, so both are saved and
    // moved together.
    m_content = window->ContentRegionRect.Max.x;
    m_work = window->WorkRect.Max.x;
    window->ContentRegionRect.Max.x = x;
    window->WorkRect.Max.x = x;
}

// Restores into whichever window is current, so the scope must end in the window where it began.
RegionRightEdge::~RegionRightEdge() {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->ContentRegionRect.Max.x = m_content;
    window->WorkRect.Max.x = m_work;
}

void label(std::string_view text, Rgba colour, std::string_view family, float points) {
    FontScope font(family, points);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(colour));
    wrapped_text(text);
    ImGui::PopStyleColor();
}

namespace {

using LineFit = std::string (*)(std::string_view, float, const std::function<float(std::string_view)>&);

bool fitted_label(std::string_view text, Rgba colour, std::string_view family, float points, float max_width,
                  LineFit fit) {
    // Comes first because the font and size read below are those this scope selects.
    FontScope font(family, points);
    float z = zoom_factor();
    ImFont* f = ImGui::GetFont();
    float size = ImGui::GetFontSize();
    // The toolkit measures in pixels while the limit is in points, hence the division: at zoom 2,
    // 300 pixels count as 150.
    std::string shown = fit(text, max_width, [&](std::string_view s) {
        return f->CalcTextSizeA(size, FLT_MAX, 0.0f, s.data(), s.data() + s.size()).x / z;
    });
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_vec(colour));
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
    ImGui::PopStyleColor();
    return shown != text;
}

}  // namespace

bool label_one_line(std::string_view text, Rgba colour, std::string_view family, float points, float max_width) {
    return fitted_label(text, colour, family, points, max_width, fit_one_line);
}

bool label_at_word(std::string_view text, Rgba colour, std::string_view family, float points, float max_width) {
    return fitted_label(text, colour, family, points, max_width, fit_at_word);
}

}  // namespace talvio
