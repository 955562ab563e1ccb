#include "window/fonts.hpp"

#include <cmath>

#include "ui/fonts_def.hpp"

namespace talvio {

namespace {

const FontSet* g_window_fonts = nullptr;

// Latin, Greek, punctuation, super- and subscripts, letterlike symbols, arrows, mathematical
// operators, floor and ceiling brackets, small triangles, the close cross, and the sun and moon of
// the theme switch.
const ImWchar glyph_ranges[] = {
    0x0020, 0x024F, 0x0370, 0x03FF, 0x2000, 0x206F, 0x2070, 0x209F, 0x2100, 0x214F,
    0x2190, 0x21FF, 0x2200, 0x22FF, 0x2308, 0x230B, 0x25B2, 0x25BE, 0x2600, 0x2600,
    0x2715, 0x2715, 0x2630, 0x2630, 0x263E, 0x263E, 0x27E8, 0x27E9, 0,
};

// The sizes at which each family is baked; other sizes scale the nearest one.
const std::pair<const char*, std::vector<float>> bake_sizes[] = {
    {"proportional", {12.0f, 12.5f, 13.0f, 13.5f, 14.0f, 14.5f, 15.0f, 16.0f, 22.0f}},
    {"bold", {11.5f, 14.5f, 18.0f, 22.0f, 24.0f, 26.0f}},
    {"monospace", {14.0f}},
    {"math", {15.5f, 21.0f}},
    {"math-it", {15.5f, 21.0f}},
    {"math-bf", {15.5f, 21.0f}},
};

ImFont* bake_family(const FontDefinitions& defs, const std::vector<std::string>& fonts, float pixels) {
    ImGuiIO& io = ImGui::GetIO();
    ImFont* merged = nullptr;
    for (const auto& name : fonts) {
        ImFontConfig cfg;
        cfg.MergeMode = merged != nullptr;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        cfg.PixelSnapH = false;
        cfg.SizePixels = pixels;
        auto data = defs.font_data.find(name);
        if (data == defs.font_data.end()) continue;
        ImFont* font;
        if (data->second.empty()) {
            // The toolkit's own built-in font.
            font = io.Fonts->AddFontDefault(&cfg);
        } else {
            // The bytes stay the program's: the atlas reads them in place while it builds (an atlas
            // that does not own its input copies it, every file once per size) and is made to
            // forget them afterwards, so it never frees them (`forget_program_bytes`).
            cfg.FontDataOwnedByAtlas = true;
            font = io.Fonts->AddFontFromMemoryTTF(const_cast<char*>(data->second.data()), int(data->second.size()),
                                                  pixels, &cfg, glyph_ranges);
        }
        if (!merged) merged = font;
    }
    return merged;
}

// The built atlas no longer reads the font files; the program's own bytes are taken out of its
// input so that it never frees them. The toolkit's built-in font is the atlas's own and stays.
void forget_program_bytes(const FontDefinitions& defs) {
    for (ImFontConfig& cfg : ImGui::GetIO().Fonts->ConfigData)
        for (const auto& [name, bytes] : defs.font_data)
            if (!bytes.empty() && cfg.FontData == bytes.data()) cfg.FontData = nullptr;
}

}  // namespace

const ImWchar* font_glyph_ranges() { return glyph_ranges; }

ImFont* FontSet::find(std::string_view family, float points, float* scale) const {
    auto it = baked.find(family);
    if (it == baked.end() || it->second.empty()) it = baked.find(std::string_view("proportional"));
    float pixels = points * zoom;
    const std::pair<float, ImFont*>* best = nullptr;
    for (const auto& entry : it->second)
        if (!best || std::fabs(entry.first - pixels) < std::fabs(best->first - pixels)) best = &entry;
    *scale = pixels / best->first;
    return best->second;
}

void install_fonts(FontSet& fonts, float zoom) {
    FontDefinitions defs = toolkit_default_fonts();
    add_interface_fonts(defs);
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    io.Fonts->TexDesiredWidth = 4096;
    fonts.zoom = zoom;
    fonts.baked.clear();
    for (const auto& [family, sizes] : bake_sizes) {
        auto list = defs.families.find(family);
        if (list == defs.families.end()) continue;
        for (float points : sizes)
            fonts.baked[family].push_back({points * zoom, bake_family(defs, list->second, points * zoom)});
    }
    // Body text is the proportional family at 14.5 points.
    float scale = 1.0f;
    io.FontDefault = fonts.find("proportional", 14.5f, &scale);
    io.Fonts->Build();
    forget_program_bytes(defs);
    g_window_fonts = &fonts;
}

const FontSet& window_fonts() { return *g_window_fonts; }

FontScope::FontScope(std::string_view family, float points) {
    float scale = 1.0f;
    m_font = window_fonts().find(family, points, &scale);
    m_old_scale = m_font->Scale;
    m_font->Scale = scale;
    ImGui::PushFont(m_font);
}

FontScope::~FontScope() {
    // Restored before the pop, so the outer font's size is computed from its own scale.
    m_font->Scale = m_old_scale;
    ImGui::PopFont();
}

}  // namespace talvio
