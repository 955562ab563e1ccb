#pragma once
// panel_util: the bridge between the toolkit's pixels and the points of the layout record. Panels
// lay out in pixels (points times the zoom); regions and rows are recorded in points, clipped to
// the drawing surface, and only where something of them is visible.
#include <string_view>

#include <imgui.h>

#include "ui/frame_notes.hpp"
#include "ui/palette.hpp"

namespace talvio {

float zoom_factor();  // pixels per point of the window's fonts and layout

Rect to_points(ImVec2 min, ImVec2 max);
ImVec2 to_pixels(float x, float y);

// The current window's clip rectangle, in points.
Rect clip_rect_points();
// Where the toolkit puts a vertical scroll asked for: whole pixels, from 0 up to the largest scroll.
float landed_scroll(float wanted, float largest);
// The last item's rectangle, in points.
Rect item_rect_points();

// Records the last item's rectangle under `name`, clipped to the current clip rectangle.
void record_item_region(FrameNotes& record, std::string_view name);
// Records a pixel rectangle under `name`, clipped to the current clip rectangle.
void record_pixel_region(FrameNotes& record, std::string_view name, ImVec2 min, ImVec2 max);

// A fixed, undecorated toolkit window at a pixel rectangle with a fill, a border colour and inner
// margins in points. Always paired with ImGui::End(), whatever it returns.
bool begin_fixed_panel(const char* id, ImVec2 pos, ImVec2 size, Rgba fill, Rgba stroke, float stroke_width,
                       ImVec4 margins /* left, right, top, bottom */, ImGuiWindowFlags extra = 0,
                       bool resizable = false);

// Within its scope the current region ends at pixel x: what takes "the available width" (rows,
// right-aligned buttons, wrapping) stops there instead of at the window's edge.
class RegionRightEdge {
public:
    explicit RegionRightEdge(float x);
    ~RegionRightEdge();
    RegionRightEdge(const RegionRightEdge&) = delete;
    RegionRightEdge& operator=(const RegionRightEdge&) = delete;

private:
    float m_content, m_work;
};

// A label in a family and size, in a colour.
void label(std::string_view text, Rgba colour, std::string_view family, float points);
// The same, cut to one line at `max_width` points with an ellipsis; true when it was cut.
bool label_one_line(std::string_view text, Rgba colour, std::string_view family, float points, float max_width);
// The same, shortened at a word rather than inside one (fit_at_word).
bool label_at_word(std::string_view text, Rgba colour, std::string_view family, float points, float max_width);

}  // namespace talvio
