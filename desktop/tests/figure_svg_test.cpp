// The clean-up a figure's SVG goes through before it is read, the pixel size of a render, the
// premultiplied-to-straight conversion, real renders of small documents, and the figure records.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "figure_svg.hpp"
#include "figures.hpp"
#include "ui/palette.hpp"

namespace {

using namespace talvio;

struct TextCase {
    const char* in;
    const char* out;
};

TEST(FigureSvg, CoordinateText) {
    const std::pair<double, const char*> cases[] = {
        {2.5, "2.5"}, {-0.001, "-0"},     {0, "0"},          {4520, "4520"}, {-4000, "-4000"},
        {1.005, "1"}, {100000, "100000"}, {3.14159, "3.14"}, {-2.5, "-2.5"}, {0.004, "0"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(coordinate_text(value), text) << value;
}

TEST(FigureSvg, ClampNumbers) {
    const TextCase cases[] = {
        {"250000", "100000"},
        {"-250000", "-100000"},
        {"-1e400", "0"},
        {"1e400", "0"},
        {"1e5", "1e5"},
        {"abc", "abc"},
        {"1e-400", "1e-400"},
        {"12.5 250000,3", "12.5 100000,3"},
        {"10-250000", "10-100000"},  // the sign after a number starts no number of its own
        {"2.5e+6", "100000"},
        {"e5", "e5"},
        {"-", "-"},
        {"1.2.3", "1.2.3"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(clamp_numbers(c.in), c.out) << c.in;
}

TEST(FigureSvg, PathData) {
    const TextCase cases[] = {
        {"M0,0 L10000,0", "M0,0 L4520,0 "},
        {"M-5000,-5000 L5000,5000", "M-4000,-4000 L4340,4340 "},
        {"M0,0 C250000,0 10,10 20,20", "M0,0 C100000,0 10,10 20,20"},
        // Within ±3000 the text stays byte for byte, even outside the box's x range on the left.
        {"M-3000,0  L2999.5,3000", "M-3000,0  L2999.5,3000"},
        // A segment wholly outside writes nothing; the next one starts with a move.
        {"M0,0 L0,-9000 L5000,-9000 L0,0", "M0,0 L0,-4000 M2222.22,-4000 L0,0 "},
        // Segments crossing two edges; the clipped ends agree with a geometry library's
        // intersection of each segment with the box.
        {"M-6000,1000 L1000,6000", "M-4000,2428.57 L-1324,4340 "},
        {"M-9000,-100 L9000,300", "M-4000,11.11 L4520,200.44 "},
        {"M3000,3000 L7000,5000", "M3000,3000 L4520,3760 "},
        // A second pair of an M command is a line.
        {"M0,0 100000,0", "M0,0 L4520,0 "},
        // The unpaired last number is dropped.
        {"M0,0 L9000,0 7", "M0,0 L4520,0 "},
        // A "-" inside a number starts the next one; an exponent's sign does not.
        {"M0-10 L1e4-10", "M0,-10 L4520,-10 "},
        // A number before the first command: not a polyline, the numbers are clamped.
        {"5 M0,0 L900000,0", "5 M0,0 L100000,0"},
        {"M0,0 Lx,9000", "M0,0 Lx,9000"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_path_data(c.in), c.out) << c.in;
}

TEST(FigureSvg, AttributePass) {
    const TextCase cases[] = {
        {R"(<rect x="250000" y="-1e400" width="1e5" height="abc"/>)",
         R"(<rect x="100000" y="0" width="1e5" height="abc"/>)"},
        {"<rect\nx=\"250000\"/>", "<rect\nx=\"250000\"/>"},  // a line break is not a blank
        {R"(<text font-size="250000" x="1e-400">)", R"(<text font-size="250000" x="1e-400">)"},
        {R"(<path d="M0,0 L10000,0"/>)", R"(<path d="M0,0 L4520,0 "/>)"},
        {R"(<polyline points="0,0 250000,1"/>)", R"(<polyline points="0,0 100000,1"/>)"},
        {R"(<g data-x="250000"/>)", R"(<g data-x="250000"/>)"},
        {R"(<a x="250000)", R"(<a x="250000)"},  // no closing quote: the rest as it is
        {"x=\"250000\"", "x=\"250000\""},        // nothing before the name
    };
    for (const auto& c : cases) EXPECT_EQ(clean_figure_svg(c.in, false), c.out) << c.in;
}

TEST(FigureSvg, DarkThemeLightensThreeGreysAndTheCellInkInOrder) {
    const std::string in = "#85828f #7f7c8a #8a8794 #0c0b10 #85828F #0C0B10";
    EXPECT_EQ(clean_figure_svg(in, true), "#b4b1bf #b9b6c4 #a19eac #fbfaff #85828F #0C0B10");
    EXPECT_EQ(clean_figure_svg(in, false), "#6a6872 #65636e #8a8794 #0c0b10 #85828F #0C0B10");
}

// One rule in both themes: the heat cells' colours move away from the ink of text on cells until
// that ink stands at its contrast on the fullest cell (0.9 of its colour over the card), darker in
// the dark theme and lighter in the light one; their classes stay. The light theme once kept the
// style sheet's cells, under which small digits measured 3.75 to 4.46 to 1 at a projector's scale;
// at 7 to 1 an 8-pixel digit still measured 4.46 in the dark theme and 4.0 in the light one.
TEST(FigureSvg, HeatCellsLeaveTheInkOfTextOnCellsItsContrastInBothThemes) {
    const std::string sheet = ".talp-hp{fill:#e0306f}.talp-hn{fill:#7a5cf0}.talp-ht{fill:#0c0b10}";
    EXPECT_GE(cell_ink_contrast(true), 8.0);
    EXPECT_GE(cell_ink_contrast(false), 10.0);
    for (bool dark : {true, false}) {
        const Palette palette = make_palette(dark);
        const Rgba ink = dark ? rgb(0xfbfaff) : rgb(0x0c0b10);
        const double target = cell_ink_contrast(dark);
        const std::string cleaned = clean_figure_svg(sheet, dark);
        for (const auto& [rule, fill] : {std::pair{".talp-hp{fill:#", rgb(0xe0306f)}, std::pair{".talp-hn{fill:#", rgb(0x7a5cf0)}}) {
            const Rgba moved = cell_fill_under_ink(fill, dark);
            EXPECT_NE(cleaned.find(fmt::format("{}{:02x}{:02x}{:02x}}}", rule, moved.r, moved.g, moved.b)), std::string::npos)
                << cleaned;
            EXPECT_GE(contrast_ratio(ink, over(moved, 0.9, palette.card)), target)
                << (dark ? "dark " : "light ") << rule;
            // Moved the least: the cell keeps more of its colour than the ink needs to give up.
            EXPECT_LT(contrast_ratio(ink, over(moved, 0.9, palette.card)), target + 0.5)
                << (dark ? "dark " : "light ") << rule;
            const bool lighter = moved.r + moved.g + moved.b > fill.r + fill.g + fill.b;
            EXPECT_EQ(lighter, !dark) << rule;
        }
    }
}

TEST(FigureSvg, LightThemeDarkensTextGreysTheGreyOfLinesAndTheGreenOfTextAndLines) {
    const struct {
        std::string in, light;
    } cases[] = {
        {".talp-t{fill:#85828f;font-size:14px}", ".talp-t{fill:#6a6872;font-size:14px}"},
        {".talp-l{fill:#7f7c8a}", ".talp-l{fill:#65636e}"},
        {".talp-vt{fill:#18a874;font-family:mono}", ".talp-vt{fill:#107551;font-family:mono}"},
        // The green of a curve or a dot takes a darker green of its own, to stand out as a line; the
        // thinner green of bars stays, and the grey of frames and discs.
        {".talp-c2{stroke:#18a874}.talp-d2{fill:#18a874}", ".talp-c2{stroke:#138a5e}.talp-d2{fill:#138a5e}"},
        {".talp-b2{fill:#18a87499}", ".talp-b2{fill:#18a87499}"},
        {".talp-d4{fill:#8a8794}", ".talp-d4{fill:#8a8794}"},
        // The grey of lines (frames, branches, reference lines) and of arrow heads darkens to the
        // text grey; the grid, the translucent greys and a marker's fill keep theirs.
        {".talp-f{fill:none;stroke:#8a8794}.talp-c4{stroke:#8a8794;stroke-width:1.8}",
         ".talp-f{fill:none;stroke:#6a6872}.talp-c4{stroke:#6a6872;stroke-width:1.8}"},
        {".talp-k{fill:none;stroke:#8a8794;stroke-width:2}.talp-kd{fill:#8a8794}",
         ".talp-k{fill:none;stroke:#6a6872;stroke-width:2}.talp-kd{fill:#6a6872}"},
        {".talp-g{stroke:#8a879455;stroke-width:1}.talp-b4{fill:#8a879473}.talp-ka{fill:#8a879424}",
         ".talp-g{stroke:#8a879455;stroke-width:1}.talp-b4{fill:#8a879473}.talp-ka{fill:#8a879424}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clean_figure_svg(c.in, false), c.light) << c.in;
        EXPECT_EQ(clean_figure_svg(c.in, true).find("#107551"), std::string::npos) << c.in;
    }
}

TEST(FigureSvg, PixelSize) {
    const struct {
        double w, h, scale;
        PixelSize size;
    } cases[] = {
        {520, 340, 2, {1040, 680}}, {520, 340, 100, {4096, 4096}},  {520, 340, 0.001, {1, 1}},
        {100.2, 50, 1, {101, 50}},  {10, 10, std::nan(""), {1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(figure_pixel_size(c.w, c.h, c.scale), c.size) << c.w << " " << c.scale;
}

TEST(FigureSvg, StraightAlpha) {
    // Expected values: channel / (alpha / 255) + 0.5, limited to 255 and truncated, as computed
    // with an array library in double precision.
    const std::pair<Rgba8, Rgba8> cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{9, 9, 9, 0}, {0, 0, 0, 0}},
        {{10, 20, 30, 255}, {10, 20, 30, 255}},
        {{128, 0, 0, 128}, {255, 0, 0, 128}},
        {{64, 32, 16, 128}, {128, 64, 32, 128}},
        {{1, 1, 1, 3}, {85, 85, 85, 3}},
        {{200, 0, 0, 100}, {255, 0, 0, 100}},  // an inconsistent pixel is limited to 255
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(straight_alpha(in), out) << int(in.r) << "/" << int(in.a);
}

TEST(FigureSvg, SurfaceRowsAndByteOrder) {
    // Two rows of two pixels with a padded stride, in native 32-bit ARGB.
    const uint32_t pixels[] = {0xff102030, 0x80400000, 0xdeadbeef, 0x00000000, 0xff000000, 0xdeadbeef};
    std::vector<uint8_t> out(16);
    surface_to_straight_rgba(reinterpret_cast<const unsigned char*>(pixels), 2, 2, 12, out);
    const std::vector<uint8_t> want{0x10, 0x20, 0x30, 0xff, 0x80, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0xff};
    EXPECT_EQ(out, want);
}

TEST(FigureSvg, SurfaceConversionFollowsThePixelFormulaForEveryAlphaAndChannel) {
    std::vector<uint32_t> surface;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c) surface.push_back(a << 24 | c << 16 | (255 - c) << 8 | (c / 2));
    std::vector<uint8_t> out(surface.size() * 4);
    surface_to_straight_rgba(reinterpret_cast<const unsigned char*>(surface.data()), 256, 256, 256 * 4, out);
    for (size_t i = 0; i < surface.size(); ++i) {
        const uint32_t v = surface[i];
        const Rgba8 want = straight_alpha({uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)});
        ASSERT_EQ((Rgba8{out[i * 4], out[i * 4 + 1], out[i * 4 + 2], out[i * 4 + 3]}), want) << i;
    }
}

const char* red_half = R"(<svg xmlns="http://www.w3.org/2000/svg" width="520" height="340">)"
                       R"(<rect x="0" y="0" width="260" height="340" fill="#ff0000" fill-opacity="0.5"/>)"
                       R"(<text x="300" y="100" font-family="sans-serif" font-size="20">ace</text></svg>)";

TEST(Rasterize, SizesAndPixels) {
    auto raster = rasterize_figure(red_half, false, 2);
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->width, 1040u);
    EXPECT_EQ(raster->height, 680u);
    EXPECT_FLOAT_EQ(raster->svg_width, 520);
    EXPECT_FLOAT_EQ(raster->svg_height, 340);
    ASSERT_EQ(raster->pixels.size(), 1040u * 680 * 4);
    auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &raster->pixels[(size_t(y) * raster->width + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const auto red = pixel(100, 100);
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], 0);
    EXPECT_NEAR(red[3], 128, 1);
    EXPECT_EQ(pixel(1000, 600), (std::array<int, 4>{0, 0, 0, 0}));
    // The text was drawn with a font: some pixels near it are opaque.
    size_t inked = 0;
    for (uint32_t y = 150; y < 210; ++y)
        for (uint32_t x = 600; x < 700; ++x) inked += pixel(x, y)[3] > 200;
    EXPECT_GT(inked, 50u);

    // The pixmap stops at 4096 pixels a side. (Text at a hundredfold size is beyond the font
    // library, so this document has none.)
    auto huge = rasterize_figure(R"(<svg xmlns="http://www.w3.org/2000/svg" width="520" height="340">)"
                                 R"(<rect x="0" y="0" width="260" height="340" fill="#85828f"/></svg>)",
                                 true, 100);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->width, 4096u);
    EXPECT_EQ(huge->height, 4096u);
    // Drawn in the dark theme: the grey was lightened before reading.
    EXPECT_EQ(std::vector<uint8_t>(huge->pixels.begin(), huge->pixels.begin() + 4),
              (std::vector<uint8_t>{0xb4, 0xb1, 0xbf, 0xff}));
}

TEST(Rasterize, SeveralThreadsDrawAtOnceAlike) {
    // Compute, figure and self-test threads draw at the same time; they share only the fonts.
    auto reference = rasterize_figure(red_half, true, 1.5f);
    ASSERT_TRUE(reference);
    std::vector<std::thread> threads;
    std::atomic<int> same{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 3; ++i) {
                auto r = rasterize_figure(red_half, true, 1.5f);
                if (r && r->pixels == reference->pixels) ++same;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(same.load(), 12);
}

TEST(Rasterize, NothingForEmptyOrBrokenDocuments) {
    for (const char* svg : {"", "<svg", "not xml at all", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect></svg>"})
        EXPECT_FALSE(rasterize_figure(svg, false, 2)) << svg;
}

TEST(Rasterize, ReachesNoOutsideFile) {
    // No base file is given, so a reference to a picture on disk draws nothing: a figure cannot read
    // files. The same picture embedded as data is drawn, so the reference itself was understood.
    const std::string png = (std::filesystem::path(TAL_TEST_DATA).parent_path().parent_path().parent_path() /
                             "data/desktop/icon.png")
                                .string();
    ASSERT_TRUE(std::filesystem::exists(png));
    auto doc = [](const std::string& href) {
        return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="10" )"
               R"(height="10"><image width="10" height="10" xlink:href=")" +
               href + R"("/></svg>)";
    };
    auto opaque = [](const std::shared_ptr<const FigureRaster>& r) {
        size_t n = 0;
        for (size_t i = 3; i < r->pixels.size(); i += 4) n += r->pixels[i] != 0;
        return n;
    };
    for (const std::string& href : {"file://" + png, png}) {
        auto raster = rasterize_figure(doc(href), false, 1);
        ASSERT_TRUE(raster) << href;
        EXPECT_EQ(opaque(raster), 0u) << href;
    }
    // A one-pixel red PNG as data.
    auto inline_picture = rasterize_figure(
        doc("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="),
        false, 1);
    ASSERT_TRUE(inline_picture);
    EXPECT_GT(opaque(inline_picture), 50u);
}

TEST(FigureEntries, ReadFromTheFigureAnswer) {
    std::vector<std::string> drawn;
    Rasterizer fake = [&](std::string_view svg, bool, float) -> std::shared_ptr<const FigureRaster> {
        drawn.emplace_back(svg);
        return std::make_shared<FigureRaster>();
    };
    EXPECT_TRUE(read_figure_entries("{\"svg\": \"<svg/>\"}", true, 2, fake).empty());
    EXPECT_TRUE(read_figure_entries("not json", true, 2, fake).empty());
    auto entries = read_figure_entries(
        R"([{"slug":"a","kind":"plot","title":"T","caption":"C","svg":"<svg/>"},{"title":"only","svg":7}])", true, 2,
        fake);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].slug, "a");
    EXPECT_EQ(entries[0].title, "T");
    EXPECT_EQ(entries[0].caption, "C");
    EXPECT_TRUE(entries[0].first_raster);
    EXPECT_EQ(entries[1].title, "only");
    EXPECT_EQ(entries[1].svg, "");
    EXPECT_FALSE(entries[1].first_raster);
    EXPECT_EQ(drawn, std::vector<std::string>{"<svg/>"});
}

}  // namespace
