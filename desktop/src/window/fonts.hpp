#pragma once
// fonts: the interface fonts baked into the toolkit's font atlas, one merged font per family and
// size, and the scope that draws text in a family at a size in points.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace talvio {

class FontSet {
public:
    // The font of the family baked closest to `points`, and the scale that brings it there.
    ImFont* find(std::string_view family, float points, float* scale) const;
    float zoom = 1.0f;
    std::map<std::string, std::vector<std::pair<float, ImFont*>>, std::less<>> baked;
};

// The side of the largest texture every OpenGL renderer takes.
constexpr int least_texture_limit = 4096;

// Builds the font definitions (proportional, monospace, "bold", "math", "math-it", "math-bf") into
// the current toolkit context's atlas; the toolkit draws with them from its next frame on. An atlas
// that would outgrow the renderer's textures (`texture_limit` pixels a side) is built smaller, with
// less oversampling and then fewer baked sizes; false when even the smallest does not fit.
bool install_fonts(FontSet& fonts, float zoom, int texture_limit = least_texture_limit);

// The largest scale, in tenths below `zoom`, whose smallest atlas fits the renderer's textures;
// none when not even the smallest scale fits. Built in a toolkit context of its own.
std::optional<float> largest_drawn_scale(float zoom, int texture_limit);

// The characters baked for every family, as the toolkit's list of inclusive ranges ending in 0.
const ImWchar* font_glyph_ranges();

// The font set of the window, for the widgets (window thread only).
const FontSet& window_fonts();
// Makes a font set built before the window's again, for a toolkit context that shares the atlas it
// was built into.
void use_window_fonts(const FontSet& fonts);

// Draws with a family at a size in points until the scope ends.
class FontScope {
public:
    FontScope(std::string_view family, float points);
    ~FontScope();
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    ImFont* m_font;
    float m_old_scale;
};

}  // namespace talvio
