/*
 * Checks the pieces an SVG figure is put together from, mostly against literal markup and numbers.
 * Tick values feed the axes, the axes are written into a body string, and the document wraps that
 * body with the style sheet, an escaped title and description, and ids built from one prefix.
 * Several tests then pass the finished document to librsvg, which shows that it parses as well as
 * matches. The style sheet is checked twice against one constant table: rule by rule with colours
 * removed, then as one exact string, so a change of colour alone fails only the second check.
 */
#include "tal/figures/document.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "figures_fixtures.hpp"
#include "tal/figures/text_measure.hpp"

namespace {

using tal::FigureAxis;

// The 32 rules every figure is drawn with, as written before any colour was changed for contrast.
constexpr std::pair<const char*, const char*> written_rules[] = {
    {".talp-g", "stroke:#8a879455;stroke-width:1"},
    {".talp-f", "fill:none;stroke:#8a8794"},
    {".talp-t", "fill:#85828f;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:14px"},
    {".talp-l", "fill:#7f7c8a;font-size:15px;font-weight:600"},
    {".talp-c", "fill:none;stroke:#e0306f;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round"},
    {".talp-c2,.talp-c3,.talp-c4", "fill:none;stroke-width:2.4;stroke-linejoin:round;stroke-linecap:round"},
    {".talp-c2", "stroke:#18a874"},
    {".talp-c3", "stroke:#7a5cf0"},
    {".talp-c4", "stroke:#8a8794;stroke-width:1.8"},
    {".talp-m", "fill:#18a874;stroke:#8a8794;stroke-width:1"},
    {".talp-mt", "fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:15px;font-weight:600"},
    {".talp-d", "fill:#e0306f"},
    {".talp-d2", "fill:#18a874"},
    {".talp-d3", "fill:#7a5cf0"},
    {".talp-d4", "fill:#8a8794"},
    {".talp-b", "fill:#e0306f99"},
    {".talp-b2", "fill:#18a87499"},
    {".talp-b3", "fill:#7a5cf099"},
    {".talp-b4", "fill:#8a879473"},
    {".talp-s", "fill:#e0306f40"},
    {".talp-s2", "fill:#18a87440"},
    {".talp-s3", "fill:#7a5cf040"},
    {".talp-s4", "fill:#8a879440"},
    {".talp-bt", "fill:#7f7c8a;font-size:13px;font-weight:600"},
    {".talp-lt", "fill:#7f7c8a;font-size:13px"},
    {".talp-k", "fill:none;stroke:#8a8794;stroke-width:2;stroke-linejoin:round;stroke-linecap:round"},
    {".talp-kd", "fill:#8a8794"},
    {".talp-ka", "fill:#8a879424"},
    {".talp-vt", "fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:13px"},
    {".talp-hp", "fill:#e0306f"},
    {".talp-hn", "fill:#7a5cf0"},
    {".talp-ht", "fill:#7f7c8a;font-family:ui-monospace,Menlo,Consolas,monospace"},
};

// The selector keeps its leading dot and the declarations come without their braces. Both are
// copies, independent of the view that rules_of shortens as it reads.
struct Rule {
    std::string selector, declarations;
};

// Splits a flat sheet at its braces: ".talp-d{fill:#e0306f}" gives ".talp-d" and "fill:#e0306f".
// Nested blocks are not understood, since the first closing brace ends a rule.
std::vector<Rule> rules_of(std::string_view sheet) {
    std::vector<Rule> out;
    while (!sheet.empty()) {
        const size_t open = sheet.find('{'), close = sheet.find('}');
        // Without an opening brace followed by a closing one the rest cannot be split. It is kept
        // as a last rule marked "unclosed", so a comparison fails and shows the text instead of
        // the loop running on.
        if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
            out.push_back({std::string(sheet), "unclosed"});
            break;
        }
        // The length leaves out both braces: in "a{b}" they stand at 1 and 3, and 3 - 1 - 1 = 1
        // character remains.
        out.push_back({std::string(sheet.substr(0, open)), std::string(sheet.substr(open + 1, close - open - 1))});
        // Each pass removes at least the closing brace, so the loop ends. Anything between two
        // rules, even a blank, becomes part of the next selector and would show up as a
        // difference.
        sheet.remove_prefix(close + 1);
    }
    return out;
}

// Every colour as one mark: what a rule says apart from its colours.
std::string without_colours(const std::string& declarations) {
    // Copies each character and, after a "#", skips the hex digits that follow:
    // "stroke:#8a879455;stroke-width:1" becomes "stroke:#;stroke-width:1". Six and eight digits
    // shrink alike, so a change of opacity written into the colour passes unnoticed too. The cast
    // to unsigned char is needed because isxdigit is undefined for negative values.
    std::string out;
    for (size_t i = 0; i < declarations.size(); ++i) {
        out += declarations[i];
        if (declarations[i] != '#') continue;
        while (i + 1 < declarations.size() && std::isxdigit(static_cast<unsigned char>(declarations[i + 1]))) ++i;
    }
    return out;
}

// The sheet holds the 32 rules, in their order, with their selectors and every declaration but the
// colours, which contrast may change; then the ink classes alone, each no more than a paint. No
// series class is added (a fifth curve colour once was) and none is left out.
TEST(FigureStyleSheet, HoldsTheWrittenClassesInOrderColoursAside) {
    const std::vector<Rule> sheet = rules_of(tal::figure_style_sheet());
    const size_t written = std::size(written_rules);
    // This must stop the test on a mismatch, because both loops below index the sheet by these two
    // counts and would read past the end of a shorter one.
    ASSERT_EQ(sheet.size(), written + std::size(tal::figure_ink_classes));
    for (size_t i = 0; i < written; ++i) {
        EXPECT_EQ(sheet[i].selector, written_rules[i].first) << i;
        EXPECT_EQ(without_colours(sheet[i].declarations), without_colours(written_rules[i].second))
            << sheet[i].selector;
    }
    for (size_t i = 0; i < std::size(tal::figure_ink_classes); ++i) {
        const Rule& ink = sheet[written + i];
        EXPECT_EQ(ink.selector, "." + std::string(tal::figure_ink_classes[i]));
        const std::string paint = without_colours(ink.declarations);
        // With the colour removed, a rule of one paint is exactly "fill:#" or "stroke:#". A second
        // declaration, or even a trailing semicolon, leaves more text and fails.
        EXPECT_TRUE(paint == "fill:#" || paint == "stroke:#")
            << ink.selector << " sets " << ink.declarations;
    }
}

// The colours as they stand: the heat cells' text and the ink classes in the ink of text on cells.
TEST(FigureStyleSheet, IsItsRulesExactly) {
    std::string expected;
    // The selector is wrapped in a string_view so that == compares characters and not pointer
    // addresses. Only .talp-ht differs from the table, with #0c0b10 in place of #7f7c8a.
    for (const auto& [selector, declarations] : written_rules)
        expected += std::string(selector) + "{" +
                    (std::string_view(selector) == ".talp-ht"
                         ? std::string("fill:#0c0b10;font-family:ui-monospace,Menlo,Consolas,monospace")
                         : std::string(declarations)) +
                    "}";
    // The ink rules follow with no separator, in the order of figure_ink_classes that the previous
    // test requires.
    expected += ".talp-hc{fill:#0c0b10}.talp-hk{stroke:#0c0b10}.talp-ik{fill:#000000}";
    EXPECT_EQ(tal::figure_style_sheet(), expected);
}

TEST(EscapeMarkup, EntitiesAndForbiddenCharacters) {
    // Escaping is not idempotent: "&lt;" becomes "&amp;lt;", so a text must pass through once
    // only. Apostrophes stay as they are. Control characters, U+FFFE, U+FFFF and broken UTF-8
    // bytes each turn into U+FFFD, while tab, newline and carriage return are legal in XML and
    // stay. The string with a zero byte is given its length, as it would otherwise end at that
    // byte.
    const std::pair<std::string, std::string> cases[] = {
        {"a<b & c's", "a&lt;b &amp; c's"},
        {"\"q\"", "&quot;q&quot;"},
        {"a>b", "a&gt;b"},
        {"&lt;", "&amp;lt;"},
        {"a\u0007b", "a\uFFFDb"},
        {std::string("a\0b", 3), "a\uFFFDb"},
        {"tab\tnew\nline\r", "tab\tnew\nline\r"},
        {"\x0b\x0c\x1f", "\uFFFD\uFFFD\uFFFD"},
        {"\uFFFE\uFFFF\uFFFD", "\uFFFD\uFFFD\uFFFD"},
        {"bad \xff byte", "bad \uFFFD byte"},
        {"µm ß", "µm ß"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(tal::escape_markup(in), out) << in;
}

TEST(FixedNumbers, OneDecimalWithoutLocaleAndNonFiniteSpelledForTheScreen) {
    EXPECT_EQ(tal::fixed1(161), "161.0");
    // The double nearest 0.05 lies slightly above it, so it rounds up to 0.1. -2.25 is exact in
    // binary, a true tie, and goes to the even digit, giving -2.2.
    EXPECT_EQ(tal::fixed1(0.05), "0.1");
    EXPECT_EQ(tal::fixed1(-2.25), "-2.2");
    EXPECT_EQ(tal::fixed1(std::nan("")), "NaN");
    EXPECT_EQ(tal::fixed1(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(tal::fixed1(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(tal::fixed0(412.0), "412");
    // Minus zero loses its sign, so a label at the origin does not read "-0".
    EXPECT_EQ(tal::fixed0(-0.0), "0");
}

TEST(SvgDocument, RootAttributesTitleDescriptionAndClipIds) {
    // The height 412.5 is written as 413, in the viewBox and in the height attribute alike. Each
    // CLIPID in the body becomes the document's id with "-k", so the reference still finds its
    // clip path and two documents with different ids on one page do not share one.
    std::string doc = tal::svg_document("talr-k-1", "a<b", "x & y", 412.5,
                                        "<clipPath id=\"CLIPID\"/><g clip-path=\"url(#CLIPID)\"/>");
    std::string expected =
        "<svg class=\"talp\" viewBox=\"0 0 520 413\" role=\"img\" aria-labelledby=\"talr-k-1-t\" "
        "aria-describedby=\"talr-k-1-d\" xmlns=\"http://www.w3.org/2000/svg\" font-family=\"system-ui, sans-serif\" "
        "font-size=\"12\" width=\"520\" height=\"413\"><style>" +
        std::string(tal::figure_style_sheet()) +
        "</style><title id=\"talr-k-1-t\">a&lt;b</title><desc id=\"talr-k-1-d\">x &amp; y</desc>"
        "<clipPath id=\"talr-k-1-k\"/><g clip-path=\"url(#talr-k-1-k)\"/></svg>";
    EXPECT_EQ(doc, expected);
    EXPECT_NE(tal::svg_document("i", "t", "d", 340, "").find("viewBox=\"0 0 520 340\""), std::string::npos);
    figfix::Rendered r = figfix::render_svg(doc);
    EXPECT_TRUE(r.ok) << r.error;
    // The fixture renders at zoom 2: 2 * 520 = 1040 and 2 * 413 = 826.
    EXPECT_EQ(r.width, 1040);
    EXPECT_EQ(r.height, 826);
}

TEST(SvgDocument, ForbiddenCharacterInACaptionStillParses) {
    // XML 1.0 forbids these control characters even as character references, so a parser would
    // reject the whole document if they were left in.
    figfix::Rendered r = figfix::render_svg(tal::svg_document("i", "bell\u0007", "Your inputs: a = \u0001.", 340, ""));
    EXPECT_TRUE(r.ok) << r.error;
}

// An axis is given as low, high, the pixel of low, the pixel of high, and whether it is
// logarithmic.
struct TickCase {
    FigureAxis axis;
    std::vector<double> ticks;
};

TEST(TickValues, LinearAndLogarithmicAxes) {
    const double inf = std::numeric_limits<double>::infinity();
    // From 0 to 1 the step is 0.2. An axis with equal ends gets that one value. From 1 to 1e12
    // there are 13 powers of ten, so every third is taken. From 2 to 8 there is none, and the
    // geometric middle, the root of 2 * 8 = 16, gives 4.
    const TickCase cases[] = {
        {{0, 1, 96, 504, false}, {0, 0.2, 0.4, 0.6000000000000001, 0.8, 1}},
        {{5, 5, 96, 504, false}, {5}},
        {{1, 1e12, 96, 504, true}, {1, 1e3, 1e6, 1e9, 1e12}},
        {{2, 8, 96, 504, true}, {4}},
        {{0.01, 10, 96, 504, true}, {0.01, 0.1, 1, 10}},
    };
    for (const TickCase& c : cases) {
        std::vector<double> got = tal::tick_values(c.axis, tal::engine_ticks);
        // The loop below reads the expected ticks by the same index, so the sizes must agree
        // first.
        ASSERT_EQ(got.size(), c.ticks.size()) << c.axis.low << ".." << c.axis.high;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.ticks[i]) << i;
    }
    std::vector<double> around_zero = tal::tick_values({-0.7, 0.3, 96, 504, false}, tal::engine_ticks);
    ASSERT_EQ(around_zero.size(), 5u);
    EXPECT_EQ(around_zero[3], 0.0);
    // Minus zero equals zero, so the comparison above would let it through; only the sign bit
    // tells them apart.
    EXPECT_FALSE(std::signbit(around_zero[3]));
    EXPECT_DOUBLE_EQ(around_zero[0], -0.6);
    EXPECT_DOUBLE_EQ(around_zero[4], 0.2);
    EXPECT_EQ(tal::tick_values({1, std::nan(""), 96, 504, false}, tal::engine_ticks).size(), 1u);
    // Ends at 0 or infinity stay within the doubles and end.
    for (FigureAxis axis :
         {FigureAxis{1, inf, 0, 1, true}, FigureAxis{0, 1, 0, 1, true}, FigureAxis{0, inf, 0, 1, true}}) {
        // The logarithm of 0 or infinity is infinite, so a walk over the powers of ten needs
        // bounds of its own. Only the number of ticks is checked here, from one to six, not their
        // values.
        std::vector<double> ticks = tal::tick_values(axis, tal::engine_ticks);
        EXPECT_GE(ticks.size(), 1u);
        EXPECT_LE(ticks.size(), 6u);
    }
}

// The two families' rules part where a logarithmic axis holds fewer than two powers of ten.
TEST(TickValues, ModelRulesFillOneTwoFiveWhereTheEngineTakesTheMiddle) {
    const FigureAxis no_decade{2, 9, 96, 504, true};
    // The geometric middle of 2 and 9 is about 4.243. It is written as sqrt(9 / 2) * 2 because the
    // vectors are compared bit for bit, and sqrt(18) may differ in the last digit.
    EXPECT_EQ(tal::tick_values(no_decade, tal::engine_ticks), (std::vector<double>{std::sqrt(9.0 / 2) * 2}));
    EXPECT_EQ(tal::tick_values(no_decade, tal::model_ticks), (std::vector<double>{2, 5}));
    const FigureAxis one_decade{5, 50, 96, 504, true};
    EXPECT_EQ(tal::tick_values(one_decade, tal::engine_ticks), (std::vector<double>{10}));
    // Between 5 and 50 the multiples 1, 2 and 5 of each power of ten leave 5, 10, 20 and 50; ticks
    // on the two ends count as inside.
    EXPECT_EQ(tal::tick_values(one_decade, tal::model_ticks), (std::vector<double>{5, 10, 20, 50}));
}

TEST(DrawAxes, TicksFrameTitlesAndHeader) {
    std::string svg;
    // With neither axis nor text only the frame is drawn: x from 96 to 504 is 408 wide, y from 44
    // to 278 is 234 high.
    tal::draw_axes(svg, std::nullopt, std::nullopt, "", "", "");
    EXPECT_EQ(svg, "<rect class=\"talp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>");

    svg.clear();
    tal::draw_axes(svg, FigureAxis{0, 1, 96, 504, false}, FigureAxis{0, 10, 278, 44, false}, std::string(70, 'x'),
                   std::string(40, 'y'), "a<b");
    // The tick 0.2 lies at 96 + 0.2 * 408 = 177.6.
    EXPECT_NE(svg.find("<line class=\"talp-g\" x1=\"177.6\" y1=\"44\" x2=\"177.6\" y2=\"278\"/><text class=\"talp-t\" "
                       "x=\"177.6\" y=\"298\" text-anchor=\"middle\">0.2</text>"),
              std::string::npos);
    // The y axis maps low to 278 and high to 44, since SVG counts y downwards, so the label 0
    // stands at the bottom.
    EXPECT_NE(svg.find("<line class=\"talp-g\" x1=\"96\" y1=\"278.0\" x2=\"504\" y2=\"278.0\"/><text class=\"talp-t\" "
                       "x=\"90\" y=\"283.0\" text-anchor=\"end\">0</text>"),
              std::string::npos);
    // One word wider than the room has no aside to drop and no place to wrap: it ends with "…"
    // where the font reaches the room's edge.
    EXPECT_NE(svg.find("<text class=\"talp-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">" +
                       tal::shorten_to_width(std::string(70, 'x'), 432, 15, tal::FigureFace::sans_bold) + "</text>"),
              std::string::npos);
    // The title is centred on the plot's height, (44 + 278) / 2 = 161, and turned a quarter to the
    // left.
    EXPECT_NE(svg.find("<text class=\"talp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">" +
                       tal::shorten_to_width(std::string(40, 'y'), 300, 15, tal::FigureFace::sans_bold) + "</text>"),
              std::string::npos);
    EXPECT_NE(svg.find("<text class=\"talp-mt\" x=\"96\" y=\"20\">a&lt;b</text>"), std::string::npos);
    figfix::Rendered r = figfix::render_svg(tal::svg_document("talr-t-1", "t", "d", 340, svg));
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.height, 680);
}

TEST(DrawAxes, LongTitlesAreWrittenWholeOrGiveWayByTheirRule) {
    const std::string x_title = "Concentration of the more concentrated strand in the duplex, as given (mM)";
    const std::string y_title = "Expected number of species in a subsample (count)";
    const std::string header = "translation stops or truncates at the first stop codon of the reading frame";
    std::string svg;
    // The titles here have several words and the x title an aside before its unit, unlike the
    // single long words of the previous test, so wrapping and dropping the aside come before any
    // cut.
    tal::draw_axes(svg, FigureAxis{0, 1, 96, 504, false}, FigureAxis{0, 10, 278, 44, false}, x_title, y_title,
                   header);
    // The x title loses its aside but keeps its unit, on two lines; the y title wraps to two lines beside the
    // ticks; the header wraps to two lines above the plot. Nothing ends in an ellipsis.
    EXPECT_EQ(svg.find("as given"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<text class=\"talp-l\" x=\"300.0\" y=\"319\" text-anchor=\"middle\">Concentration of"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<text class=\"talp-l\" x=\"300.0\" y=\"335\" text-anchor=\"middle\">"), std::string::npos)
        << svg;
    // The unit must close up to the last word kept: ", as given (mM)" shrinks to " (mM)".
    EXPECT_NE(svg.find("duplex (mM)</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("transform=\"translate(14,161.0) rotate(-90)\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("transform=\"translate(30,161.0) rotate(-90)\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("<text class=\"talp-mt\" x=\"96\" y=\"17\">"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<text class=\"talp-mt\" x=\"96\" y=\"34\">"), std::string::npos) << svg;
    // Both spellings of an ellipsis are searched for, the single character and three dots.
    EXPECT_EQ(svg.find("\u2026"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("..."), std::string::npos) << svg;
}

}  // namespace
