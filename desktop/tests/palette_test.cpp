#include "ui/palette.hpp"

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "case_names.hpp"

#include "ui/fonts_def.hpp"
#include "ui/theme_colors.hpp"
#include "window/app.hpp"
#include "window/fonts.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using talvio::Rgba;

struct WeakenCase {
    const char* name;
    bool dark;
    float factor;
    Rgba colour;
};

class AccentWeakened : public ::testing::TestWithParam<WeakenCase> {};

TEST_P(AccentWeakened, ChannelTimesFactorPlusHalf) {
    const auto& c = GetParam();
    EXPECT_EQ(talvio::weaken(talvio::make_palette(c.dark).accent, c.factor), c.colour);
}

INSTANTIATE_TEST_SUITE_P(Theme, AccentWeakened,
                         ::testing::Values(WeakenCase{"dark_0_6", true, 0.6f, {144, 31, 73, 153}},
                                           WeakenCase{"light_0_6", false, 0.6f, {120, 13, 54, 153}},
                                           WeakenCase{"dark_0_4", true, 0.4f, {96, 21, 49, 102}},
                                           WeakenCase{"light_0_22", false, 0.22f, {44, 5, 20, 56}},
                                           WeakenCase{"dark_0_5", true, 0.5f, {120, 26, 61, 128}},
                                           WeakenCase{"light_0_5", false, 0.5f, {100, 11, 45, 128}},
                                           WeakenCase{"dark_0_75", true, 0.75f, {180, 39, 92, 191}},
                                           WeakenCase{"light_0_75", false, 0.75f, {150, 16, 68, 191}},
                                           WeakenCase{"dark_0_8", true, 0.8f, {0xc0, 0x2a, 0x62, 204}},
                                           WeakenCase{"above_one_clamps", true, 2.0f, {255, 104, 244, 255}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Theme, SelectionFillAndAccentOfBothThemes) {
    EXPECT_EQ(talvio::theme_colors(true).selection_fill, (Rgba{96, 21, 49, 102}));
    EXPECT_EQ(talvio::theme_colors(false).selection_fill, (Rgba{44, 5, 20, 56}));
    EXPECT_EQ(talvio::theme_colors(true).accent_hover, (Rgba{144, 31, 73, 153}));
    EXPECT_EQ(talvio::make_palette(false).card, talvio::rgb(0xffffff));
    EXPECT_EQ(talvio::make_palette(true).accent, talvio::rgb(0xf0347a));
    EXPECT_EQ(talvio::make_palette(false).accent_soft, talvio::rgb(0xfbe4ed));
}

using List = std::vector<std::string>;

TEST(Fonts, FamiliesAfterInstall) {
    talvio::FontDefinitions defs = talvio::toolkit_default_fonts();
    const List p = defs.families.at("proportional");
    const List m = defs.families.at("monospace");
    talvio::add_interface_fonts(defs);
    auto with = [](List head, const List& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    EXPECT_EQ(defs.families.at("proportional"), with({"ui", "sans"}, p));
    EXPECT_EQ(defs.families.at("monospace"), with(with({"ui-mono", "mono"}, m), {"sans"}));
    EXPECT_EQ(defs.families.at("bold"), with({"ui-bold", "bold", "sans", "ui", "sans"}, p));
    EXPECT_EQ(defs.families.at("math"), with({"serif", "ui", "sans"}, p));
    EXPECT_EQ(defs.families.at("math-it"), with({"serif-it", "serif", "ui", "sans"}, p));
    EXPECT_EQ(defs.families.at("math-bf"), with({"serif-bf", "serif", "ui", "sans"}, p));
    for (const char* name : {"ui", "ui-bold", "ui-mono", "sans", "bold", "mono", "serif", "serif-it", "serif-bf"}) {
        ASSERT_TRUE(defs.font_data.count(name)) << name;
        // Every embedded file is a TrueType font.
        EXPECT_EQ(defs.font_data.at(name).substr(0, 4), std::string_view("\0\1\0\0", 4)) << name;
    }
}

// What the window relies on, whatever the version of Debian's font files: every embedded file loads
// into the toolkit's atlas with the window's glyph ranges, and the faces that stand behind every
// family draw the letters, symbols and scripts of answers and formulas.
TEST(Fonts, EmbeddedFilesLoadAndDrawTheInterfaceGlyphs) {
    talvio::FontDefinitions defs = talvio::toolkit_default_fonts();
    talvio::add_interface_fonts(defs);
    struct Face {
        const char* name;
        std::vector<ImWchar> glyphs;
    };
    const Face faces[] = {
        {"sans",
         {u'A', u'z', u'0', u'\u00b5', u'\u00e9', u'\u00b2', u'\u03b1', u'\u0394', u'\u2082', u'\u2192', u'\u2212',
          u'\u2264', u'\u221a', u'\u2026'}},
        {"ui-mono", {u'A', u'0', u'_', u'\u00b5', u'\u03b1'}},
        {"serif", {u'x', u'\u03c0', u'\u2211'}},
    };
    for (const Face& face : faces) {
        const std::string_view bytes = defs.font_data.at(face.name);
        ASSERT_FALSE(bytes.empty()) << face.name;
        ImFontAtlas atlas;
        ImFontConfig cfg;
        cfg.FontDataOwnedByAtlas = false;
        ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<char*>(bytes.data()), int(bytes.size()), 16.0f, &cfg,
                                                  talvio::font_glyph_ranges());
        ASSERT_NE(font, nullptr) << face.name;
        ASSERT_TRUE(atlas.Build()) << face.name;
        for (ImWchar c : face.glyphs)
            EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << face.name << " U+" << std::hex << int(c);
    }
}

// The font atlas is one texture, and a renderer takes textures only up to a size: the software
// renderer of headless runs 16384 pixels a side, many graphics cards 8192. At every scale the
// program takes, the atlas is built within the limit with every family's glyphs in it, or the scale
// is refused with the largest that fits, which does fit while the next tenth does not.
class FontAtlas : public ::testing::Test {
protected:
    FontAtlas() : m_context(ImGui::CreateContext()) {}
    ~FontAtlas() override { ImGui::DestroyContext(m_context); }

    // Every baked font of every family has its first letters, and the atlas is within the limit.
    static void expect_whole_atlas(const talvio::FontSet& fonts, int limit, const std::string& where) {
        const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        EXPECT_LE(atlas.TexWidth, limit) << where;
        EXPECT_LE(atlas.TexHeight, limit) << where;
        for (const auto& [family, baked] : fonts.baked)
            for (const auto& [pixels, font] : baked)
                for (ImWchar c : {u'A', u'x', u'\u03b1'})
                    EXPECT_NE(font->FindGlyphNoFallback(c), nullptr)
                        << where << ": " << family << " at " << pixels << " px lacks U+" << std::hex << int(c);
    }

private:
    ImGuiContext* m_context;
};

TEST_F(FontAtlas, EveryScaleFitsTheRenderersTextures) {
    for (int limit : {16384, 8192})
        for (float scale : {1.0f, 3.4f, 4.0f}) {
            const std::string where = fmt::format("scale {} within {}", scale, limit);
            talvio::FontSet fonts;
            ASSERT_TRUE(talvio::install_fonts(fonts, scale, limit)) << where;
            expect_whole_atlas(fonts, limit, where);
            // Each size the window asks for finds a font near it.
            float by = 0;
            for (float points : {12.0f, 14.5f, 26.0f}) {
                const ImFont* font = fonts.find("proportional", points, &by);
                ASSERT_NE(font, nullptr) << where;
                EXPECT_NEAR(by, 1.0f, 0.55f) << where << ", " << points << " points";
            }
        }
}

TEST_F(FontAtlas, AScaleThatCannotFitIsRefusedWithTheLargestThatDoes) {
    constexpr int limit = 1024;
    talvio::FontSet fonts;
    ASSERT_FALSE(talvio::install_fonts(fonts, 4.0f, limit));
    const std::optional<float> largest = talvio::largest_drawn_scale(4.0f, limit);
    ASSERT_TRUE(largest);
    ASSERT_LT(*largest, 4.0f);
    EXPECT_TRUE(talvio::install_fonts(fonts, *largest, limit)) << *largest;
    expect_whole_atlas(fonts, limit, fmt::format("scale {}", *largest));
    EXPECT_FALSE(talvio::install_fonts(fonts, *largest + 0.1f, limit)) << *largest + 0.1f;
    EXPECT_EQ(talvio::scale_not_drawn_message(4.0f, limit, largest),
              fmt::format("the scale 4 cannot be drawn with this renderer: its fonts do not fit a texture of 1024x1024 "
                          "pixels; a --scale or script \"scale\" of at most {} draws",
                          *largest));
    EXPECT_FALSE(talvio::largest_drawn_scale(4.0f, 16)) << "no scale fits a tiny texture";
}

// The trials build atlases of their own: the window's context stays current and its atlas, with the
// fonts the window draws with, stays as it was.
TEST_F(FontAtlas, TheTrialsLeaveTheWindowsContextAndAtlasAlone) {
    talvio::FontSet fonts;
    ASSERT_TRUE(talvio::install_fonts(fonts, 1.0f, 16384));
    ImGuiContext* window_context = ImGui::GetCurrentContext();
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const int width = atlas.TexWidth, height = atlas.TexHeight, count = atlas.Fonts.Size;
    float by = 0;
    const ImFont* body = fonts.find("proportional", 14.5f, &by);

    ASSERT_TRUE(talvio::largest_drawn_scale(4.0f, 1024));

    EXPECT_EQ(ImGui::GetCurrentContext(), window_context);
    EXPECT_EQ(ImGui::GetIO().Fonts, &atlas);
    EXPECT_EQ(atlas.TexWidth, width);
    EXPECT_EQ(atlas.TexHeight, height);
    EXPECT_EQ(atlas.Fonts.Size, count);
    EXPECT_TRUE(atlas.Fonts.contains(const_cast<ImFont*>(body)));
    EXPECT_NE(body->FindGlyphNoFallback(u'A'), nullptr);
}

}  // namespace
