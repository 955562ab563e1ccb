#include "window/fonts.hpp"

#include "ui/figure_rules.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include <fmt/format.h>

#include "base/log.hpp"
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
using BakeSizes = std::pair<const char*, std::vector<float>>;
const BakeSizes bake_sizes[] = {
    {"proportional", {12.0f, 12.5f, 13.0f, 13.5f, 14.0f, 14.5f, 15.0f, 16.0f, 22.0f}},
    {"bold", {11.5f, 14.5f, 18.0f, 22.0f, 24.0f, 26.0f}},
    {"monospace", {14.0f}},
    {"math", {15.5f, 21.0f}},
    {"math-it", {15.5f, 21.0f}},
    {"math-bf", {15.5f, 21.0f}},
};

// Fewer sizes for an atlas that would outgrow the renderer's textures: at a large scale a glyph
// drawn a few percent off its baked size still looks sharp.
const BakeSizes few_bake_sizes[] = {
    {"proportional", {12.5f, 14.5f, 22.0f}},
    {"bold", {14.5f, 24.0f}},
    {"monospace", {14.0f}},
    {"math", {15.5f}},
    {"math-it", {15.5f}},
    {"math-bf", {15.5f}},
};

// One way to build the atlas, each smaller than the one before: the glyphs' horizontal
// oversampling, the sizes baked, and whether the height may stop short of a power of two.
struct AtlasPlan {
    int oversample;
    std::span<const BakeSizes> sizes;
    bool exact_height;
};

const AtlasPlan atlas_plans[] = {
    {2, bake_sizes, false},
    {1, bake_sizes, true},
    {1, few_bake_sizes, true},
};

ImFont* bake_family(const FontDefinitions& defs, const std::vector<std::string>& fonts, float pixels, int oversample) {
    ImGuiIO& io = ImGui::GetIO();
    ImFont* merged = nullptr;
    for (const auto& name : fonts) {
        ImFontConfig cfg;
        cfg.MergeMode = merged != nullptr;
        cfg.OversampleH = oversample;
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

namespace {

// Bakes every family at the plan's sizes into a cleared atlas and builds it; true when the atlas
// fits a texture of `texture_limit` pixels a side.
bool build_atlas(FontSet& fonts, const FontDefinitions& defs, float zoom, const AtlasPlan& plan, int texture_limit) {
    ImGuiIO& io = ImGui::GetIO();
    forget_program_bytes(defs);  // an atlas built before must not free them as it clears
    io.Fonts->Clear();
    // The toolkit's own pictures (the mouse cursors) need a width of some hundred pixels.
    io.Fonts->TexDesiredWidth = std::clamp(texture_limit, 1024, 4096);
    io.Fonts->Flags = plan.exact_height ? ImFontAtlasFlags_NoPowerOfTwoHeight : ImFontAtlasFlags_None;
    fonts.zoom = zoom;
    fonts.baked.clear();
    for (const auto& [family, sizes] : plan.sizes) {
        auto list = defs.families.find(family);
        if (list == defs.families.end()) continue;
        for (float points : sizes)
            fonts.baked[family].push_back(
                {points * zoom, bake_family(defs, list->second, points * zoom, plan.oversample)});
    }
    // Body text is the proportional family at 14.5 points.
    float scale = 1.0f;
    io.FontDefault = fonts.find("proportional", body_text_points, &scale);
    const bool built = io.Fonts->Build();
    return built && io.Fonts->TexWidth <= texture_limit && io.Fonts->TexHeight <= texture_limit;
}

}  // namespace

bool install_fonts(FontSet& fonts, float zoom, int texture_limit) {
    FontDefinitions defs = toolkit_default_fonts();
    add_interface_fonts(defs);
    bool fits = false;
    for (size_t i = 0; i < std::size(atlas_plans) && !fits; ++i) {
        fits = build_atlas(fonts, defs, zoom, atlas_plans[i], texture_limit);
        if (fits && i > 0)
            log_line(fmt::format("the fonts at scale {} are baked smaller ({}x{} pixels) to fit the renderer's "
                                 "textures of {} pixels a side",
                                 zoom, ImGui::GetIO().Fonts->TexWidth, ImGui::GetIO().Fonts->TexHeight, texture_limit));
    }
    forget_program_bytes(defs);
    g_window_fonts = &fonts;
    return fits;
}

std::optional<float> largest_drawn_scale(float zoom, int texture_limit) {
    // The smallest atlas of each scale, tried downwards in tenths: the atlas grows with the
    // square of the scale, so the first that fits is the largest. The trials are built in a context
    // of their own, current while they run: the toolkit leaves the caller's context current when it
    // creates one, and building there would clear the window's atlas under the fonts that point
    // into it.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    FontDefinitions defs = toolkit_default_fonts();
    add_interface_fonts(defs);
    FontSet fonts;
    std::optional<float> largest;
    for (int tenths = int(std::ceil(zoom * 10)) - 1; tenths >= 5 && !largest; --tenths) {
        const float scale = float(tenths) / 10;
        if (build_atlas(fonts, defs, scale, atlas_plans[std::size(atlas_plans) - 1], texture_limit)) largest = scale;
    }
    forget_program_bytes(defs);
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
    return largest;
}

const FontSet& window_fonts() { return *g_window_fonts; }

void use_window_fonts(const FontSet& fonts) { g_window_fonts = &fonts; }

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
