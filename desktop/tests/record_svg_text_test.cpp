// SVG text for cards, captions and lesson pictures: escaping, measuring in the carried fonts,
// wrapping, and SVG drawn into premultiplied pixels from any thread.
#include "record/svg_text.hpp"

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "card_fonts.hpp"
#include "figures.hpp"
#include "tal/figures/document.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;
using namespace talvio::record;

struct EscapeCase {
    const char* name;
    const char* text;
    const char* escaped;
};
class MarkupEscape : public ::testing::TestWithParam<EscapeCase> {};
TEST_P(MarkupEscape, MarkupCharactersBecomeEntitiesApostrophesStay) {
    EXPECT_EQ(tal::escape_markup(GetParam().text), GetParam().escaped);
}
// An ampersand is escaped even where it already begins an entity, so a text must pass through here
// only once. The literals are split after `\x01` because the compiler would otherwise read the `b`
// as one more hex digit.
INSTANTIATE_TEST_SUITE_P(Cases, MarkupEscape,
                         ::testing::Values(EscapeCase{"all_kinds", R"(a & b < c > "d" 'e')",
                                                      R"(a &amp; b &lt; c &gt; &quot;d&quot; 'e')"},
                                           EscapeCase{"entity_text_escaped_again", "&amp;", "&amp;amp;"},
                                           EscapeCase{"plain", "Welcome", "Welcome"}, EscapeCase{"empty", "", ""},
                                           EscapeCase{"non_ascii_kept", "Zürich – ok", "Zürich – ok"},
                                           EscapeCase{"control_character_replaced",
                                                      "a\x01"
                                                      "b",
                                                      "a\xef\xbf\xbd"
                                                      "b"}));

TEST(CardFonts, AreInTheCurrentFontSet) {
    figure_raster_options();
    EXPECT_TRUE(card_fonts_in_current_set());
}

struct BlankCase {
    const char* name;
    const char* text;
};
class BlankWidth : public ::testing::TestWithParam<BlankCase> {};
// The result has to be exactly zero, and a no-break space counts as blank too.
TEST_P(BlankWidth, IsZero) {
    EXPECT_EQ(text_width(GetParam().text, false, 34), 0.0f);
    EXPECT_EQ(text_width(GetParam().text, true, 70), 0.0f);
}
INSTANTIATE_TEST_SUITE_P(Cases, BlankWidth,
                         ::testing::Values(BlankCase{"empty", ""}, BlankCase{"blanks", "    "},
                                           BlankCase{"tabs_and_line_feeds", "\t\n \r"},
                                           BlankCase{"no_break_space", "\xc2\xa0"}));

TEST(SvgTextWidth, IsSetInLiberationSans) {
    // Liberation Sans sets this at about 500 pixels; DejaVu Sans, the fallback, at about 553.
    const float w = text_width("Hello World", false, 100);
    // The band from 480 to 520 takes in 500 and leaves out 553, so setting the text in the
    // fallback font fails the test.
    EXPECT_GT(w, 480);
    EXPECT_LT(w, 520);
    EXPECT_GT(text_width("Hello World", true, 100), w);
    EXPECT_NEAR(text_width("Hello World", false, 50), w / 2, 2);
}

TEST(SvgTextWidth, MarkupCharactersAreMeasuredAsText) {
    // Read as markup, the bare `&` would make the measuring document unreadable. Taken as text,
    // all of it adds to the width of `bold`.
    EXPECT_GT(text_width("<b>bold</b> & \"so\"", false, 20), text_width("bold", false, 20));
}

TEST(SvgTextWidth, AControlCharacterIsMeasuredAsTheReplacementCharacter) {
    // XML forbids it, so the measuring document holds U+FFFD in its place and can still be read.
    EXPECT_FLOAT_EQ(text_width("a\x01"
                               "b",
                               false, 20),
                    text_width("a\xef\xbf\xbd"
                               "b",
                               false, 20));
    EXPECT_FLOAT_EQ(text_width("\xc3\xa9\x01", true, 10), text_width("\xc3\xa9\xef\xbf\xbd", true, 10));
    // 3 characters * 20 pixels * 0.55 = 33 is a width found by mere counting. Any other result
    // shows that the text was really measured.
    EXPECT_NE(text_width("a\x01"
                         "b",
                         false, 20),
              3 * 20 * 0.55f);
}

struct WrapCase {
    const char* name;
    const char* text;
    float max_width;
    std::vector<std::string> lines;
};
class WrapText : public ::testing::TestWithParam<WrapCase> {};
TEST_P(WrapText, GathersWordsGreedily) {
    EXPECT_EQ(wrap_text(GetParam().text, false, 20, GetParam().max_width), GetParam().lines);
}
// A limit of 1 pixel is narrower than each word, yet no word is cut: each gets a line of its own.
// At 60 pixels the long word overflows its line alone, and `c d` starts a fresh one after it. A
// no-break space separates words and comes back as a plain blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapText,
    ::testing::Values(WrapCase{"empty", "", 1000, {}}, WrapCase{"only_blanks", " \t\n ", 1000, {}},
                      WrapCase{"runs_of_white_space_become_one_blank", "  a \t b\n\nc  ", 1000, {"a b c"}},
                      WrapCase{"no_break_space_separates",
                               "a\xc2\xa0"
                               "b",
                               1000,
                               {"a b"}},
                      WrapCase{"one_word_a_line_when_narrow", "one two three", 1, {"one", "two", "three"}},
                      WrapCase{"long_word_stands_alone",
                               "a b supercalifragilisticexpialidocious c d",
                               60,
                               {"a b", "supercalifragilisticexpialidocious", "c d"}}));

TEST(WrapText, FillsLinesUpToTheWidth) {
    // The limit is exactly the width of the wider pair, so a line that just reaches it must still
    // be accepted.
    const float two_words = std::max(text_width("alpha beta", false, 20), text_width("gamma delta", false, 20));
    EXPECT_EQ(wrap_text("alpha beta gamma delta", false, 20, two_words),
              (std::vector<std::string>{"alpha beta", "gamma delta"}));
}

// The left half is opaque red and the right half blue at half opacity, so one small picture shows
// both a plain and a premultiplied colour.
constexpr const char* half_red =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2">)"
    R"(<rect width="2" height="2" fill="#ff0000"/><rect x="2" width="2" height="2" fill="#0000ff" fill-opacity="0.5"/></svg>)";

TEST(SvgToPixels, GivesPremultipliedRgbaRows) {
    auto p = svg_to_pixels(half_red, 4, 2);
    ASSERT_TRUE(p.has_value()) << p.error().message;
    ASSERT_EQ(p->width, 4u);
    ASSERT_EQ(p->height, 2u);
    ASSERT_EQ(p->pixels.size(), 4u * 2 * 4);
    const uint8_t* left = &p->pixels[0];
    EXPECT_EQ((std::vector<uint8_t>(left, left + 4)), (std::vector<uint8_t>{255, 0, 0, 255}));
    // Row 1, column 3 is the last pixel and begins at byte (4 + 3) * 4 = 28. Its blue is 255 *
    // 0.5, about 128 and equal to its alpha; without premultiplying it would be 255. One step is
    // left for rounding.
    const uint8_t* right = &p->pixels[(1 * 4 + 3) * 4];
    EXPECT_EQ(right[0], 0);
    EXPECT_EQ(right[1], 0);
    EXPECT_NEAR(right[2], 128, 1);
    EXPECT_NEAR(right[3], 128, 1);
}

TEST(SvgToPixels, DrawsAtTheDocumentsOwnSizeUnscaled) {
    auto p = svg_to_pixels(half_red, 8, 3);
    ASSERT_TRUE(p.has_value());
    // The index is (row * width + column) * 4, plus 3 for the alpha byte. The document is 4 by 2,
    // so column 5 and row 2 lie outside it.
    EXPECT_EQ(p->pixels[(0 * 8 + 0) * 4 + 3], 255);  // inside the document
    EXPECT_EQ(p->pixels[(0 * 8 + 5) * 4 + 3], 0);    // right of it: transparent
    EXPECT_EQ(p->pixels[(2 * 8 + 0) * 4 + 3], 0);    // below it
}

TEST(SvgToPixels, ZeroSizeCountsAsOne) {
    auto p = svg_to_pixels(half_red, 0, 0);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->width, 1u);
    EXPECT_EQ(p->height, 1u);
    EXPECT_EQ(p->pixels, (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST(SvgToPixels, RefusesWidthsBeyondTheLimit) {
    // 2^29 pixels of four bytes make a row of 2^31 bytes, one more than a signed 32-bit number can
    // hold.
    EXPECT_FALSE(svg_to_pixels(half_red, 536'870'912, 1).has_value());
    EXPECT_FALSE(svg_to_pixels(half_red, UINT32_MAX, 1).has_value());
}

TEST(SvgToPixels, RefusesTextThatIsNotSvg) {
    // The last text is well formed except for a control character, which XML 1.0 forbids. This is
    // why escape_markup puts U+FFFD in its place before a text goes into a document.
    for (const char* bad : {"", "not xml", "<svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>\x01</text></svg>"})
        EXPECT_FALSE(svg_to_pixels(bad, 4, 4).has_value()) << bad;
}

TEST(SvgToPixels, ReachesNoFile) {
    // Loaded without a base, a document cannot pull a picture in from the disk.
    auto p = svg_to_pixels(
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
        R"(width="4" height="4"><image width="4" height="4" xlink:href="file:///usr/share/pixmaps/debian-logo.png"/></svg>)",
        4, 4);
    ASSERT_TRUE(p.has_value());
    // Starting at 3 and stepping by 4 visits just the alpha bytes. The picture that is not loaded
    // is no error: the document is still drawn, and stays transparent.
    for (size_t i = 3; i < p->pixels.size(); i += 4) EXPECT_EQ(p->pixels[i], 0);
}

TEST(SvgToPixels, SameResultFromManyThreads) {
    const std::string text =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40">)"
        R"(<text x="4" y="30" font-family="Liberation Sans, DejaVu Sans" font-size="24">Ag &amp; Q</text></svg>)";
    auto reference = svg_to_pixels(text, 120, 40);
    ASSERT_TRUE(reference.has_value());
    std::vector<std::thread> threads;
    // One counter for each thread, all in place before the first thread starts, so the threads
    // write without a lock and no element moves. `reference` is only read from then on.
    std::vector<int> same(6, 0);
    for (size_t t = 0; t < same.size(); ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 5; ++k) {
                auto p = svg_to_pixels(text, 120, 40);
                same[t] += p && p->pixels == reference->pixels;
            }
        });
    // The counters may be read only after every thread has ended.
    for (auto& th : threads) th.join();
    for (int n : same) EXPECT_EQ(n, 5);
}

}  // namespace
