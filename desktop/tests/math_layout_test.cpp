/*
 * Checks the layout of formula trees, their validation, their painting and their fitting to a
 * panel by exact numbers. Simple fonts with fixed proportions replace real ones, so positions can
 * be worked out by hand from the size. Most tests parse a JSON tree, lay it out at 21 points and
 * look up runs, lines or dots in the resulting box. In a box the baseline lies at y = 0 and y
 * grows downwards, so what stands above the baseline has a negative y, while ascent and descent
 * are both given as distances from it. The expected sums keep their factors in ems visible.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "case_names.hpp"
#include "math/fit.hpp"
#include "math/layout.hpp"
#include "math/paint.hpp"
#include "math/tree_check.hpp"
#include "tal/text.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::math;
using talvio::Rgba;

// Tolerance in points, for the rounding of sums of floats; it is far below the smallest spacing
// checked here.
constexpr float eps = 0.001f;

// Every character is half an em wide; a run with characters has its baseline 0.8 em below its top.
class HalfEmFonts : public MathFonts {
public:
    // Counts characters and not bytes, so "−" with its three bytes is as wide as "x": 10.5 points
    // at 21. For an empty text the baseline stays as RunMetrics sets it, which leaves the layout
    // to use its own estimate.
    RunMetrics measure(std::string_view, float size, std::string_view text) const override {
        RunMetrics m;
        m.width = float(tal::text::char_count(text)) * 0.5f * size;
        if (!text.empty()) m.baseline = 0.8f * size;
        return m;
    }
};

// These three are initialised in the order they are written, and the context is built from the two
// before it, so they must stay in this order.
const HalfEmFonts fonts;
const Rgba ink{10, 20, 30, 255};
const MathContext ctx{fonts, ink, ink};

// A text that does not parse is recorded as a failure and gives an empty node, so that the missing
// value is never read.
Node tree(std::string_view json) {
    auto parsed = tal::json::parse(json);
    EXPECT_TRUE(parsed.ok()) << json;
    return parsed.ok() ? *parsed.value : Node();
}

// The base is the size at the top of the formula, which limits how small scripts get. Left at 0 it
// equals the size, as for a formula that is not itself inside a script.
MathBox lay(std::string_view json, float size = 21, bool display = true, float base = 0) {
    return layout_math(ctx, tree(json), MathStyle{size, base > 0 ? base : size, display});
}

// A text run found in a box: where its baseline starts and its size.
struct RunAt {
    // NAN until found: a comparison with it fails, so a run that is missing also fails the checks
    // of its position.
    float x = NAN, baseline = NAN, size = NAN;
};
// Finds the run with exactly this text, by default the first. The count goes down only at a match,
// because the text is compared before it: nth = 1 passes over one match and takes the second.
RunAt find_run(const MathBox& box, std::string_view text, int nth = 0) {
    for (const MathItem& item : box.items)
        if (const auto* t = std::get_if<TextItem>(&item))
            if (t->run->text == text && nth-- == 0) {
                // The offset is the top of the run, so the baseline is found by adding the same
                // share of the size that the layout took away: 0.8 from the fonts above, or 0.93
                // for a run without characters.
                const float b = t->run->text.empty() ? 0.93f * t->run->size : 0.8f * t->run->size;
                return RunAt{t->offset.x, t->offset.y + b, t->run->size};
            }
    ADD_FAILURE() << "no run " << text;
    return {};
}

// The pointers lead into the box, which must outlive them. A temporary box will do only if the
// result is used up within the same statement.
template <typename T>
std::vector<const T*> items_of(const MathBox& box) {
    std::vector<const T*> out;
    for (const MathItem& item : box.items)
        if (const auto* x = std::get_if<T>(&item)) out.push_back(x);
    return out;
}

// --- metrics of whole boxes -------------------------------------------------------------------

struct MetricsCase {
    const char* name;
    const char* json;
    float width, ascent, descent;  // in points at 21
};

class BoxMetrics : public ::testing::TestWithParam<MetricsCase> {};

TEST_P(BoxMetrics, AtTwentyOnePoints) {
    const MetricsCase& c = GetParam();
    MathBox b = lay(c.json);
    EXPECT_NEAR(b.width, c.width, eps);
    EXPECT_NEAR(b.ascent, c.ascent, eps);
    EXPECT_NEAR(b.descent, c.descent, eps);
}

// At 21 points a tall letter reaches 0.74 em up (15.54) and a short one 0.54 em (11.34);
// descenders go 0.22 em down and other letters 0.02. The minus takes 0.22 em (4.62) on both sides
// between two operands, 31.5 + 9.24 = 40.74, but none at the start or after an opening
// parenthesis. Malformed nodes give an empty box and no error. The matrix without rows still has
// the axis height of 0.3 em, 6.3, as its ascent.
INSTANTIATE_TEST_SUITE_P(
    Math, BoxMetrics,
    ::testing::Values(
        MetricsCase{"empty_group", R"J(["g", []])J", 0, 0, 0},
        MetricsCase{"group_without_list", R"J(["g", "x"])J", 0, 0, 0},
        MetricsCase{"unknown_tag", R"J(["zz", "x"])J", 0, 0, 0}, MetricsCase{"not_a_list", "3", 0, 0, 0},
        MetricsCase{"empty_italic", R"J(["i"])J", 0, 0.54f * 21, 0.02f * 21},
        MetricsCase{"x_short", R"J(["i", "x"])J", 10.5f, 0.54f * 21, 0.02f * 21},
        MetricsCase{"y_descends", R"J(["i", "y"])J", 10.5f, 0.54f * 21, 0.22f * 21},
        MetricsCase{"b_tall", R"J(["i", "b"])J", 10.5f, 0.74f * 21, 0.02f * 21},
        MetricsCase{"digit_tall", R"J(["n", "7"])J", 10.5f, 0.74f * 21, 0.02f * 21},
        MetricsCase{"parenthesis", R"J(["r", "("])J", 10.5f, 0.74f * 21, 0.22f * 21},
        MetricsCase{"greek_capital_tall", R"J(["r", "Σ"])J", 10.5f, 0.74f * 21, 0.02f * 21},
        MetricsCase{"space_one_em", R"J(["s", 1.0])J", 21, 0, 0},
        MetricsCase{"space_not_a_number", R"J(["s", "x"])J", 0, 0, 0},
        MetricsCase{"negative_space", R"J(["s", -0.5])J", -10.5f, 0, 0},
        MetricsCase{"prose_smaller", R"J(["t", "ab"])J", 0.94f * 21, 0.74f * 0.94f * 21, 0.02f * 0.94f * 21},
        MetricsCase{"display_fraction", R"J(["f", ["n", "1"], ["n", "2"]])J", 15.54f, 26.1975f, 13.5975f},
        MetricsCase{"leading_minus_unary", R"J(["g", [["o", "−"], ["n", "1"]]])J", 21, 15.54f, 0.42f},
        MetricsCase{"binary_minus", R"J(["g", [["i", "a"], ["o", "−"], ["n", "1"]]])J", 31.5f + 4 * 0.22f * 21 / 2,
                    15.54f, 0.42f},
        MetricsCase{"minus_after_open", R"J(["g", [["r", "("], ["o", "−"], ["n", "1"]]])J", 31.5f, 15.54f, 4.62f},
        MetricsCase{"max_word", R"J(["L", "max", null, null])J", 31.5f + 2.1f, 11.34f, 0.42f},
        MetricsCase{"empty_matrix_body", R"J(["m", []])J", 0, 6.3f, 0}));

// A script has 0.71 of the size around it: 21 gives 14.91. At 10 that would be 7.1, which is
// raised to 10.5, half the top size of 21. With NAN as the top size there is no lower bound and
// 7.1 stays.
TEST(MathScriptSize, NeverBelowHalfTheTopSize) {
    EXPECT_NEAR(script_size(MathStyle{21, 21, true}), 14.91f, eps);
    EXPECT_NEAR(script_size(MathStyle{10, 21, false}), 10.5f, eps);
    EXPECT_NEAR(script_size(MathStyle{10, NAN, false}), 7.1f, eps);
}

// The flag is for one italic character alone: "gap" has three, and a digit or upright "S" comes
// from another font. The tests of scripts and hats below expect other offsets over a lone italic
// letter than over other bases.
TEST(MathRuns, SingleItalicAndBaseline) {
    EXPECT_TRUE(lay(R"J(["i", "S"])J").single_italic);
    EXPECT_FALSE(lay(R"J(["i", "gap"])J").single_italic);
    EXPECT_FALSE(lay(R"J(["n", "S"])J").single_italic);
    // Without a glyph the baseline is 0.93 of the size below the run's top.
    const MathBox empty = lay(R"J(["i"])J");
    auto texts = items_of<TextItem>(empty);
    ASSERT_EQ(texts.size(), 1u);
    // The run's top is this far above y = 0, which puts its baseline on the baseline of the box.
    EXPECT_NEAR(texts[0]->offset.y, -0.93f * 21, eps);
    EXPECT_EQ(texts[0]->run->family, "math-it");
    EXPECT_EQ(items_of<TextItem>(lay(R"J(["t", "so"])J"))[0]->run->family, "prose");
    EXPECT_EQ(items_of<TextItem>(lay(R"J(["k", "M"])J"))[0]->run->family, "math-bf");
}

// --- spacing inside groups ----------------------------------------------------------------------

struct GapCase {
    const char* name;
    const char* json;
    const char* run;  // the run whose start is checked
    // Measured from the left edge of the group, so it contains the widths and gaps of what comes
    // before the run.
    float x;          // its start, at 21 points unless `size` says otherwise
    float size = 21;
    // A size below this base marks the group as part of a script, where the gaps are tighter.
    float base = 21;
};

class GroupSpacing : public ::testing::TestWithParam<GapCase> {};

TEST_P(GroupSpacing, RunStartsWhereTheRulesPutIt) {
    const GapCase& c = GetParam();
    MathBox b = lay(c.json, c.size, false, c.base);
    EXPECT_NEAR(find_run(b, c.run).x, c.x, eps);
}

// A relation has 0.28 em on both sides at the top, so "0" starts at 21 + 11.76 = 32.76. In a
// script the gap falls to 0.168 em of the smaller size: 14.91 + 5.01 = 19.92. A word keeps 0.2 em
// from an identifier or number but none from an opening parenthesis. A member that is no node is
// passed over as if absent, so the plus after it still has "a" as its left operand.
INSTANTIATE_TEST_SUITE_P(
    Math, GroupSpacing,
    ::testing::Values(
        GapCase{"relation_at_top", R"J(["g", [["i", "a"], ["o", "≤"], ["n", "0"]]])J", "0", 10.5f * 2 + 2 * 0.28f * 21},
        GapCase{"relation_in_script", R"J(["g", [["i", "a"], ["o", "≤"], ["n", "0"]]])J", "0",
                0.5f * 14.91f * 2 + 2 * 0.168f * 14.91f, 14.91f},
        GapCase{"binary_minus", R"J(["g", [["i", "a"], ["o", "−"], ["n", "1"]]])J", "−", 10.5f + 0.22f * 21},
        GapCase{"leading_minus", R"J(["g", [["o", "−"], ["n", "1"]]])J", "1", 10.5f},
        GapCase{"word_then_identifier", R"J(["g", [["r", "ln"], ["i", "x"]]])J", "x", 21 + 0.2f * 21},
        GapCase{"word_then_open", R"J(["g", [["r", "ln"], ["r", "("]]])J", "(", 21},
        GapCase{"number_then_word", R"J(["g", [["n", "2"], ["r", "log"]]])J", "log", 10.5f + 0.2f * 21},
        GapCase{"after_comma", R"J(["g", [["i", "i"], ["p", ","], ["i", "j"]]])J", "j", 21 + 0.17f * 21},
        GapCase{"invalid_member_skipped", R"J(["g", [["i", "a"], 5, ["o", "+"], ["n", "1"]]])J", "+",
                10.5f + 0.22f * 21}));

// --- fractions, scripts, roots and accents -------------------------------------------------------

TEST(MathFraction, DisplayFractionParts) {
    // The bar is 1.155 thick and centred on the axis, 6.3 above the baseline. Both parts keep 3.36
    // from it: the numerator's lowest point is -10.6575 + 0.42 = -10.2375 against the bar's top at
    // -6.8775. The parts are 10.5 wide with 2.52 on both sides, which makes the width 15.54, and
    // the bar stops 1.26 short of the box's edges.
    MathBox b = lay(R"J(["f", ["n", "1"], ["n", "2"]])J");
    EXPECT_NEAR(find_run(b, "1").size, 21, eps);
    EXPECT_NEAR(find_run(b, "1").baseline, -10.6575f, eps);
    EXPECT_NEAR(find_run(b, "2").baseline, 13.1775f, eps);
    EXPECT_NEAR(find_run(b, "2").x, 2.52f, eps);
    auto bars = items_of<RectItem>(b);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0]->min.x, 1.26f, eps);
    EXPECT_NEAR(bars[0]->min.y, -6.8775f, eps);
    EXPECT_NEAR(bars[0]->max.x, b.width - 1.26f, eps);
    EXPECT_NEAR(bars[0]->max.y, -5.7225f, eps);
    // Outside display the parts are at the script size.
    EXPECT_NEAR(find_run(lay(R"J(["f", ["n", "1"], ["n", "2"]])J", 21, false), "1").size, 14.91f, eps);
}

// Only the number 0 removes the bar. The text "0" and any other number checked here keep it.
TEST(MathFraction, FourthElementZeroDropsTheBar) {
    EXPECT_TRUE(items_of<RectItem>(lay(R"J(["f", ["i", "n"], ["i", "k"], 0])J")).empty());
    EXPECT_EQ(items_of<RectItem>(lay(R"J(["f", ["i", "n"], ["i", "k"], 1])J")).size(), 1u);
    EXPECT_EQ(items_of<RectItem>(lay(R"J(["f", ["i", "n"], ["i", "k"], "0"])J")).size(), 1u);
}

TEST(MathScripts, SuperscriptOffsets) {
    MathBox x2 = lay(R"J(["^", ["i", "x"], ["n", "2"]])J");
    EXPECT_NEAR(find_run(x2, "2").x, 10.5f + 0.06f * 21, eps);
    EXPECT_NEAR(find_run(x2, "2").baseline, -8.82f, eps);
    EXPECT_NEAR(find_run(x2, "2").size, 14.91f, eps);
    EXPECT_NEAR(find_run(lay(R"J(["^", ["n", "5"], ["n", "2"]])J"), "2").x, 10.5f + 0.02f * 21, eps);
    // A group as superscript, even of one symbol, is an ordinary script.
    MathBox ct = lay(R"J(["^", ["i", "c"], ["g", [["r", "⊤"]]]])J");
    EXPECT_NEAR(find_run(ct, "⊤").size, 14.91f, eps);
    EXPECT_NEAR(find_run(ct, "⊤").x, 10.5f + 0.06f * 21, eps);
}

// A prime is set at 0.92 of the size and almost on the baseline, where a superscript would have
// 0.71 and be raised by 0.42 em. After the italic "H" it starts at 14.07 and is 9.66 wide, so the
// box is 23.73 wide. The result no longer counts as a single italic letter, so a further script
// follows it after only 0.02 em, at 24.15.
TEST(MathScripts, PrimeSitsCloseAndIsNoScript) {
    MathBox h = lay(R"J(["^", ["i", "H"], ["r", "′"]])J");
    ASSERT_EQ(items_of<TextItem>(h).size(), 2u);
    const RunAt prime = find_run(h, "′");
    EXPECT_NEAR(prime.x, 10.5f + 0.17f * 21, eps);
    EXPECT_NEAR(prime.baseline, -0.06f * 21, eps);
    EXPECT_NEAR(prime.size, 0.92f * 21, eps);
    EXPECT_NEAR(h.width, 10.5f + 0.17f * 21 + 0.5f * 0.92f * 21, eps);
    EXPECT_FALSE(h.single_italic);
    EXPECT_NEAR(find_run(lay(R"J(["^", ["n", "5"], ["r", "′"]])J"), "′").x, 10.5f + 0.04f * 21, eps);
    // The rest of a group after the prime stays a superscript, placed after the prime.
    MathBox rest = lay(R"J(["^", ["i", "p"], ["g", [["r", "′"], ["n", "2"]]]])J");
    EXPECT_NEAR(find_run(rest, "2").x, 10.5f + 0.17f * 21 + 0.5f * 0.92f * 21 + 0.02f * 21, eps);
}

// Only the space between the scripts is checked, not their places: from the lowest point of the
// "2" to the top of the tall "t" there must be at least 0.12 em, 2.52 points. As y grows
// downwards, the lower script has the larger value.
TEST(MathScripts, BothScriptsKeepTheirGap) {
    MathBox m = lay(R"J(["^_", ["i", "M"], ["g", [["i", "t"]]], ["g", [["n", "2"]]]])J");
    const float sigma = 14.91f;
    const float bottom_of_two = find_run(m, "2").baseline + 0.02f * sigma;
    const float top_of_t = find_run(m, "t").baseline - 0.74f * sigma;
    EXPECT_GE(top_of_t - bottom_of_two, 0.12f * 21 - eps);
}

// Writing the script around the operator or inside it must come to the same layout, so a tree may
// use either form.
TEST(MathScripts, ScriptOnLargeOperatorGivesLimits) {
    MathBox a = lay(R"J(["_", ["L", "∑", null, null], ["i", "i"]])J");
    MathBox b = lay(R"J(["L", "∑", ["i", "i"], null])J");
    EXPECT_NEAR(a.width, b.width, eps);
    EXPECT_NEAR(find_run(a, "i").baseline, find_run(b, "i").baseline, eps);
}

TEST(MathRoot, SignMovesRightForAWideIndex) {
    // Returns a copy of the points, so it may be called with a temporary box.
    auto sign = [](const MathBox& b) { return items_of<PolylineItem>(b).at(0)->points; };
    MathBox plain = lay(R"J(["q", ["g", [["i", "N"]]]])J");
    EXPECT_NEAR(sign(plain)[0].x, 0, eps);
    ASSERT_EQ(sign(plain).size(), 5u);
    // The highest part of the sign: the ascent of a tall letter and 0.16 em of space above it,
    // 18.9 points in all.
    const float A = 0.74f * 21 + 0.16f * 21;
    EXPECT_NEAR(sign(plain)[3].y, -A, eps);
    // The index may reach over 0.35 of the sign's own width of 13.02, that is 4.557. "123" is
    // 15.879 wide at the index's size of 10.586, so the sign moves right by 11.322. The blank
    // index of 0.2 em is narrower than that overlap, and the sign stays at 0 instead of moving
    // left.
    EXPECT_NEAR(plain.width, 0.62f * 21 + 10.5f + 0.16f * 21, eps);
    // The index is laid out at the script size of the script size.
    const float ss = std::max(0.71f * 14.91f, 10.5f);
    MathBox indexed = lay(R"J(["q", ["i", "N"], ["n", "123"]])J");
    EXPECT_NEAR(find_run(indexed, "123").size, ss, eps);
    EXPECT_NEAR(sign(indexed)[0].x, 1.5f * ss - 0.35f * 0.62f * 21, eps);
    EXPECT_NEAR(sign(lay(R"J(["q", ["i", "N"], ["s", 0.2]])J"))[0].x, 0, eps);
}

// The tip is the middle point of the hat's line. Over a group it stands at half the width, 5.25;
// over a lone italic letter it moves right by 0.08 em to 6.93, to follow the slant. The same "S"
// inside a group gets no shift.
TEST(MathAccent, HatCentredOnGroupsAndShiftedOnItalics) {
    auto hat_tip = [](const MathBox& b) { return items_of<PolylineItem>(b).at(0)->points.at(1).x; };
    EXPECT_NEAR(hat_tip(lay(R"J(["a", "hat", ["g", [["i", "S"]]]])J")), 5.25f, eps);
    EXPECT_NEAR(hat_tip(lay(R"J(["a", "hat", ["i", "S"]])J")), 5.25f + 0.08f * 21, eps);
    MathBox bar = lay(R"J(["a", "bar", ["i", "x"]])J");
    ASSERT_EQ(items_of<RectItem>(bar).size(), 1u);
    // The letter's own height, 0.1 em of space and 0.22 em for the accent: 0.86 em, or 18.06
    // points.
    EXPECT_NEAR(bar.ascent, 0.54f * 21 + 0.1f * 21 + 0.22f * 21, eps);
    MathBox wave = lay(R"J(["a", "squiggle", ["i", "x"]])J");
    ASSERT_EQ(items_of<PolylineItem>(wave).size(), 1u);
    EXPECT_EQ(items_of<PolylineItem>(wave)[0]->points.size(), 13u);
    EXPECT_EQ(items_of<DiscItem>(lay(R"J(["a", "ddot", ["i", "x"]])J")).size(), 2u);
    EXPECT_EQ(items_of<RingItem>(lay(R"J(["a", "ring", ["i", "x"]])J")).size(), 1u);
}

// --- fences, large operators and matrices -------------------------------------------------------

TEST(MathFences, ShortBodyKeepsTextParentheses) {
    // A low body keeps its parentheses as characters from the font, with 0.04 em between them and
    // the body: "x" starts at 11.34 and the whole is 33.18 wide.
    MathBox b = lay(R"J(["d", "(", ")", ["g", [["i", "x"]]]])J");
    EXPECT_TRUE(items_of<PolylineItem>(b).empty());
    EXPECT_NEAR(find_run(b, "x").x, 10.5f + 0.04f * 21, eps);
    EXPECT_NEAR(b.width, 31.5f + 2 * 0.04f * 21, eps);
}

TEST(MathFences, TallBodyStretchesCurves) {
    // A fraction is too tall for characters, so both parentheses are drawn as curves 0.45 em
    // (9.45) wide that reach 0.08 em past the body at both ends: from -27.8775 to 15.2775. The
    // body stands 0.1 em inside them, which gives 18.9 + 4.2 + 15.54 = 38.64 for the width.
    MathBox b = lay(R"J(["d", "(", ")", ["f", ["n", "1"], ["n", "2"]]])J");
    auto curves = items_of<PolylineItem>(b);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0]->points.size(), 17u);
    EXPECT_NEAR(curves[0]->points.front().y, -(26.1975f + 0.08f * 21), eps);
    EXPECT_NEAR(curves[0]->points.back().y, 13.5975f + 0.08f * 21, eps);
    EXPECT_NEAR(curves[0]->points.front().x, 0.7f * 0.45f * 21, eps);
    EXPECT_NEAR(find_run(b, "1").x, 0.45f * 21 + 0.1f * 21 + 2.52f, eps);
    EXPECT_NEAR(b.width, 2 * 0.45f * 21 + 2 * 0.1f * 21 + 15.54f, eps);
    // A tall body reaches at least 0.74 em up and 0.22 em down before the overhang.
    MathBox low = lay(R"J(["d", "[", "]", ["m", [[["n", "1"]], [["n", "2"]]]]])J");
    auto square = items_of<PolylineItem>(low);
    ASSERT_EQ(square.size(), 2u);
    EXPECT_EQ(square[0]->points.size(), 4u);
}

TEST(MathFences, EmptyAndUnlistedFences) {
    // An empty fence still takes 0.05 em, and with the usual gap of 0.04 em the body starts at
    // 1.89. A fence that has no drawing of its own stays a character at the normal size even
    // beside a tall body.
    MathBox b = lay(R"J(["d", "", ")", ["i", "x"]])J");
    EXPECT_NEAR(find_run(b, "x").x, 0.05f * 21 + 0.04f * 21, eps);
    MathBox odd = lay(R"J(["d", "⦃", "⦄", ["f", ["n", "1"], ["n", "2"]]])J");
    EXPECT_TRUE(items_of<PolylineItem>(odd).empty());
    EXPECT_NEAR(find_run(odd, "⦃").size, 21, eps);
}

// The box must be exactly as high and deep as asked, here 20 and 10, and 0.45 em wide whatever the
// fence. A fence left out of the drawing code would come back without a line and fail the first
// check.
TEST(MathFences, EveryListedFenceDraws) {
    for (const char* fence : {"(", ")", "[", "]", "⌈", "⌉", "⌊", "⌋", "‖", "⟨", "⟩", "|", "{", "}"}) {
        MathBox d = stretch_delimiter(fonts, fence, 20, 10, 21, ink);
        EXPECT_FALSE(items_of<PolylineItem>(d).empty()) << fence;
        EXPECT_NEAR(d.width, 0.45f * 21, eps) << fence;
        EXPECT_NEAR(d.ascent, 20, eps) << fence;
        EXPECT_NEAR(d.descent, 10, eps) << fence;
    }
    // Kept in a variable because the points are read through pointers into the box in the
    // statements that follow.
    const MathBox curly = stretch_delimiter(fonts, "{", 20, 10, 21, ink);
    auto brace = items_of<PolylineItem>(curly);
    // An odd number of points gives the brace a true middle: of the 49, number 24 is the cusp,
    // with 24 on either side.
    ASSERT_EQ(brace[0]->points.size(), 49u);
    EXPECT_NEAR(brace[0]->points[24].x, 0.08f * 0.45f * 21, eps);  // the cusp at the middle
    EXPECT_NEAR(brace[0]->points[0].x, 0.82f * 0.45f * 21, eps);
    EXPECT_EQ(items_of<PolylineItem>(stretch_delimiter(fonts, "‖", 20, 10, 21, ink)).size(), 2u);
}

TEST(MathLargeOperator, SumStacksInDisplayOnly) {
    MathBox shown = lay(R"J(["L", "∑", ["g", [["i", "i"]]], null])J");
    EXPECT_NEAR(find_run(shown, "∑").size, 1.45f * 21, eps);
    const float T = 0.5f * 1.45f * 21;
    EXPECT_NEAR(find_run(shown, "i").x, (T - 0.5f * 14.91f) / 2, eps);
    // Moves the operator so that its middle lies on the axis. At 30.45 points it reaches 23.4465
    // up and 7.6125 down, so its middle is 7.917 above the baseline; lowering it by 1.617 leaves
    // the 6.3 of the axis.
    const float a = 0.77f * 1.45f * 21, d = 0.25f * 1.45f * 21, shift = (a - d) / 2 - 6.3f;
    // From the baseline down: the operator's depth of 7.6125, its shift of 1.617, a gap of 2.52
    // and the height of the short "i", 8.0514. That comes to 19.8009.
    EXPECT_NEAR(find_run(shown, "i").baseline, d + shift + 0.12f * 21 + 0.54f * 14.91f, eps);
    EXPECT_NEAR(shown.width, T + 0.1f * 21, eps);

    // Outside display the sum is smaller and its limit stands to its right, at 11.55, instead of
    // centred below it.
    MathBox inline_sum = lay(R"J(["L", "∑", ["g", [["i", "i"]]], null])J", 21, false);
    EXPECT_NEAR(find_run(inline_sum, "∑").size, 1.1f * 21, eps);
    EXPECT_NEAR(find_run(inline_sum, "i").x, 0.5f * 1.1f * 21, eps);
}

TEST(MathLargeOperator, IntegralAndWords) {
    // The integral keeps its limits at its side in display too. The upper one starts at the sign's
    // full width, 18.375, and the lower one 0.18 em further left, at 14.595, under the slant of
    // the sign.
    MathBox in = lay(R"J(["L", "∫", ["n", "0"], ["i", "t"]])J");
    EXPECT_NEAR(find_run(in, "∫").size, 1.75f * 21, eps);
    EXPECT_NEAR(find_run(in, "0").x, 0.5f * 1.75f * 21 - 0.18f * 21, eps);
    EXPECT_NEAR(find_run(in, "t").x, 0.5f * 1.75f * 21, eps);
    EXPECT_NEAR(find_run(lay(R"J(["L", "∫", null, null])J", 21, false), "∫").size, 1.25f * 21, eps);
    // A limit under a word is centred even outside display.
    MathBox word = lay(R"J(["L", "max", ["i", "k"], null])J", 21, false);
    // The word is 31.5 wide and the limit 7.455, so the limit starts at 12.0225.
    EXPECT_NEAR(find_run(word, "k").x, (31.5f - 0.5f * 14.91f) / 2, eps);
}

TEST(MathMatrix, ThreeByThreeWithParentheses) {
    // The letters are all short ones, lower than the 14.7 up and 4.2 down that a row takes at
    // least, so these minimums set the line spacing.
    MathBox m = lay(R"J(["m", [[["i", "a"], ["i", "c"], ["i", "e"]], [["i", "m"], ["i", "n"], ["i", "o"]],
                             [["i", "r"], ["i", "s"], ["i", "u"]]], "(", ")", "c"])J");
    const float fence = 0.45f * 21, pad = 0.18f * 21;
    EXPECT_NEAR(find_run(m, "a").x, fence + pad, eps);
    EXPECT_NEAR(find_run(m, "c").x, fence + pad + 10.5f + 0.8f * 21, eps);
    // Three rows of 18.9 and two gaps of 5.88 make 68.46. Half of it above and half below the axis
    // puts the top at -40.53, the first baseline at -25.83 and the second at -1.05.
    const float H = 3 * (14.7f + 4.2f) + 2 * 0.28f * 21;
    const float top = -(6.3f + H / 2);
    EXPECT_NEAR(find_run(m, "a").baseline, top + 14.7f, eps);
    EXPECT_NEAR(find_run(m, "m").baseline, top + 14.7f + 4.2f + 5.88f + 14.7f, eps);
    auto curves = items_of<PolylineItem>(m);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_NEAR(curves[0]->points.front().y, top - 0.06f * 21, eps);
    // Two fences of 9.45, two pads of 3.78, three columns of 10.5 and two column gaps of 16.8 make
    // 91.56.
    EXPECT_NEAR(m.width, 2 * fence + 2 * pad + 3 * 10.5f + 2 * 0.8f * 21, eps);
}

TEST(MathMatrix, AlignmentsAndEdges) {
    MathBox rl = lay(R"J(["m", [[["i", "a"], ["i", "b"]], [["n", "10"], ["n", "20"]]], "", "", "rl"])J");
    EXPECT_NEAR(find_run(rl, "a").x, 10.5f, eps);  // right-aligned first column
    // The first column is as wide as "10", 21 points. The gap after it is 21 as well, a whole em,
    // where the centred matrix above has 0.8 em.
    EXPECT_NEAR(find_run(rl, "b").x, 21 + 21, eps);
    MathBox bare = lay(R"J(["m", [[["i", "a"]]]])J");
    EXPECT_TRUE(items_of<PolylineItem>(bare).empty());
    // Without fences the padding of 0.18 em goes too, and only the cell's own width is left.
    EXPECT_NEAR(bare.width, 10.5f, eps);
    // No rows: a body of no width and no height of its own, centred on the axis, fences around it.
    MathBox none = lay(R"J(["m", [], "(", ")"])J");
    EXPECT_EQ(items_of<PolylineItem>(none).size(), 2u);
    EXPECT_NEAR(none.width, 2 * 0.45f * 21 + 2 * 0.18f * 21, eps);
    // The fences overhang the empty body by 0.06 em at both ends, so 6.3 becomes 7.56 above the
    // baseline and 0 becomes 1.26 below it.
    EXPECT_NEAR(none.ascent, 0.3f * 21 + 0.06f * 21, eps);
    EXPECT_NEAR(none.descent, 0.06f * 21, eps);
}

// --- tree validation ----------------------------------------------------------------------------

struct CheckCase {
    const char* name;
    const char* json;
    const char* failure;  // empty: passes
};

// The check stops at the first fault and returns its text; a sound tree returns nothing, which the
// test turns into an empty text for the comparison.
class TreeCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(TreeCheck, FirstFailureOrPass) {
    auto failure = validate_math_tree(tree(GetParam().json));
    EXPECT_EQ(failure.value_or(""), GetParam().failure);
}

// A value that is no list with a tag is quoted back as "not a node". A known tag with too few
// parts reads like an unknown one for f, q and ^_, while i, s and g name the part they lack. Extra
// parts of an italic run are ignored. A matrix holds rows of cells, so in [["n", "1"]] the row is
// ["n", "1"] and its first cell is the bare text "n", which is the fault reported.
INSTANTIATE_TEST_SUITE_P(
    Math, TreeCheck,
    ::testing::Values(
        CheckCase{"number", "3", "not a node: 3"}, CheckCase{"text", "\"x\"", "not a node: \"x\""},
        CheckCase{"fraction_short", R"J(["f", ["n", "1"]])J", "unknown node f with 1 arguments"},
        CheckCase{"italic_bare", R"J(["i"])J", "i: text"}, CheckCase{"italic_number", R"J(["i", 3])J", "i: text"},
        CheckCase{"italic_extra", R"J(["i", "x", "y"])J", ""}, CheckCase{"space_bare", R"J(["s"])J", "s: em"},
        CheckCase{"space_text", R"J(["s", "1"])J", "s: em"}, CheckCase{"space", R"J(["s", 0.25])J", ""},
        CheckCase{"group_bare", R"J(["g"])J", "g: row"}, CheckCase{"group_text", R"J(["g", "x"])J", "g: row"},
        CheckCase{"group_empty", R"J(["g", []])J", ""},
        CheckCase{"matrix_rows", R"J(["m", "rows", "(", ")"])J", "m: rows"},
        CheckCase{"matrix_row", R"J(["m", ["x"], "(", ")"])J", "m: row"},
        CheckCase{"matrix_row_of_parts", R"J(["m", [["n", "1"]], "(", ")"])J", "not a node: \"n\""},
        CheckCase{"matrix_fence", R"J(["m", [[["n", "1"]]], null, ")"])J", "m: text"},
        CheckCase{"max_word", R"J(["L", "max", null, null])J", ""},
        CheckCase{"operator_name", R"J(["L", 5, null, null])J", "L: text"},
        CheckCase{"both_scripts", R"J(["^_", ["i", "x"], ["n", "1"], ["n", "2"]])J", ""},
        CheckCase{"both_scripts_short", R"J(["^_", ["i", "x"], ["n", "1"]])J", "unknown node ^_ with 2 arguments"},
        CheckCase{"unknown_tag", R"J(["^^", 1, 2, 3])J", "unknown node ^^ with 3 arguments"},
        CheckCase{"deep_failure", R"J(["g", [["n", "1"], ["x", 1]]])J", "unknown node x with 1 arguments"},
        CheckCase{"fence_texts", R"J(["d", "(", 1, ["i", "x"]])J", "d: text"},
        CheckCase{"root_bare", R"J(["q"])J", "unknown node q with 0 arguments"},
        CheckCase{"root_index", R"J(["q", ["i", "x"], 3])J", "not a node: 3"},
        CheckCase{"accent", R"J(["a", "hat", ["i", "x"]])J", ""}));

// --- parenthesis curve and painting -------------------------------------------------------------

TEST(MathParenthesis, CurvePoints) {
    // Points 0 to 16, ends included, so 17 of them, evenly spaced in y from -12 to 4. With a width
    // of 10 the expected x follows 7 - 4.5 sin(πi/16): 7 at the ends, 3.818 at point 4 and 2.5 in
    // the middle.
    auto open = parenthesis_curve(0, 16, -12, 4, 10, false);
    ASSERT_EQ(open.size(), 17u);
    EXPECT_FLOAT_EQ(open[0].x, 7);
    EXPECT_FLOAT_EQ(open[0].y, -12);
    EXPECT_FLOAT_EQ(open[4].x, 3.8180199f);
    EXPECT_FLOAT_EQ(open[4].y, -8);
    EXPECT_FLOAT_EQ(open[8].x, 2.5f);
    EXPECT_FLOAT_EQ(open[8].y, -4);
    EXPECT_FLOAT_EQ(open[16].x, 7.0000005f);
    EXPECT_FLOAT_EQ(open[16].y, 4);
    // The closing curve is the mirror image within the same width, 10 - x: 3 at the ends and 7.5
    // in the middle.
    auto close = parenthesis_curve(0, 16, -12, 4, 10, true);
    EXPECT_FLOAT_EQ(close[0].x, 3);
    EXPECT_FLOAT_EQ(close[4].x, 6.18198f);
    EXPECT_FLOAT_EQ(close[8].x, 7.5f);
    EXPECT_FLOAT_EQ(close[16].x, 2.9999995f);
    // A first point behind the last one gives no points at all.
    EXPECT_TRUE(parenthesis_curve(5, 4, -12, 4, 10, false).empty());
}

TEST(MathPaint, ShapesAtTheOriginAndTransparentStrokes) {
    // One formula with bars, a root sign, a dot, a ring and text, so that several kinds of item
    // pass through the painter together.
    MathBox b = lay(R"J(["g", [["f", ["n", "1"], ["i"]], ["q", ["i", "x"]], ["a", "dot", ["i", "x"]],
                            ["a", "ring", ["i", "x"]]]])J");
    std::vector<Shape> shapes;
    paint_math_items(shapes, b.items, ink, 100, 50);
    // Every item but the empty italic run becomes a shape.
    EXPECT_EQ(shapes.size(), b.items.size() - 1);
    // The first path among the shapes must belong to the first line among the items, the root
    // sign, because painting keeps the order. The next checks depend on this.
    const auto* path = [&]() -> const PathShape* {
        for (const Shape& s : shapes)
            if (auto* p = std::get_if<PathShape>(&s)) return p;
        return nullptr;
    }();
    ASSERT_NE(path, nullptr);
    EXPECT_GT(path->stroke, 0);
    const auto& sign = *items_of<PolylineItem>(b).at(0);
    EXPECT_NEAR(path->points[0].x, sign.points[0].x + 100, eps);
    EXPECT_NEAR(path->points[0].y, sign.points[0].y + 50, eps);

    std::vector<Shape> clear;
    paint_math_items(clear, b.items, Rgba{0, 0, 0, 0}, 0, 0);
    // An invisible colour must not drop shapes: their number stays the same and only the stroke of
    // the paths goes to 0.
    EXPECT_EQ(clear.size(), shapes.size());
    for (const Shape& s : clear)
        if (auto* p = std::get_if<PathShape>(&s)) {
            EXPECT_EQ(p->stroke, 0);
        }
}

// --- fitting to the panel -----------------------------------------------------------------------

const char* two_clauses =
    R"J(["g", [["i", "a"], ["o", "="], ["i", "b"], ["s", 1.0], ["i", "c"], ["o", "="], ["i", "d"]]])J";

// One clause is 31.5 wide with two relation gaps of 5.88, so 43.26, and both with the 21 of the
// wide space make 107.52. The narrow panel cannot hold that, so the formula breaks at the space.
// The space itself disappears there: the second line starts at 0 and is exactly one clause wide.
TEST(MathFit, WideSpaceBreaksNarrowPanels) {
    const float clause = 2 * 10.5f + 10.5f + 2 * 0.28f * 21;
    auto wide = fit_formula(ctx, tree(two_clauses), 500);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_NEAR(wide[0].width, 2 * clause + 21, eps);
    auto narrow = fit_formula(ctx, tree(two_clauses), clause + 10);
    ASSERT_EQ(narrow.size(), 2u);
    EXPECT_NEAR(narrow[1].width, clause, eps);
    EXPECT_NEAR(find_run(narrow[1], "c").x, 0, eps);
    EXPECT_EQ(items_of<TextItem>(narrow[0]).size(), 3u);
}

TEST(MathFit, LongSegmentShrinksUntilItPaintsWhole) {
    // 40 identifiers: 420 points at 21.
    std::string many = "[\"g\", [";
    // The separator is made a std::string first because two C texts cannot be joined with a plus.
    for (int i = 0; i < 40; ++i) many += std::string(i ? "," : "") + "[\"i\", \"x\"]";
    many += "]]";
    auto some = fit_formula(ctx, tree(many), 350);
    ASSERT_EQ(some.size(), 1u);
    // 420 points must go into 350, so the size falls in the same proportion, from 21 to 17.5.
    EXPECT_NEAR(find_run(some[0], "x").size, 21 * 350 / 420.0f, 0.01f);
    // Where 70 % of the size is still too wide, smaller still: the line is never cut at the edge.
    auto least = fit_formula(ctx, tree(many), 100);
    // Here the painted width counts, not the sum of the advances. The lower bound of 95 keeps the
    // line from being shrunk much further than the panel of 100 asks for.
    EXPECT_LT(find_run(least[0], "x").size, 0.7f * 21);
    EXPECT_LE(painted_extent(least[0]).width(), 100.0f);
    EXPECT_GT(painted_extent(least[0]).width(), 95.0f);
    // A panel under 80 points is fitted as if it had 80.
    auto tiny = fit_formula(ctx, tree(R"J(["r", "abcdefghij"])J"), 20);
    // Ten letters take 105 points at 21. Fitted to 80 and not to 20, they come out at a size of
    // 16.
    EXPECT_NEAR(find_run(tiny[0], "abcdefghij").size, 21 * 80 / 105.0f, 0.01f);
}

// The tree is full of wide spaces at which a formula would break into lines, yet a condition comes
// back as a single box. Its normal size is 15.5, and twenty pairs of a letter and a space take 465
// points there.
TEST(MathFit, ConditionsShrinkButNeverBreak) {
    std::string many = "[\"g\", [";
    for (int i = 0; i < 20; ++i) many += std::string(i ? "," : "") + "[\"i\", \"x\"], [\"s\", 1.0]";
    many += "]]";
    const float full = 20 * (0.5f * 15.5f + 15.5f);
    MathBox some = fit_condition(ctx, tree(many), 400);
    // 15.5 × 400 / 465 is about 13.33, still above the 11.625 that three quarters of the size
    // would give.
    EXPECT_NEAR(find_run(some, "x").size, 15.5f * 400 / full, 0.01f);
    // 75 % while that fits; a condition wider than that is made smaller until it paints whole.
    MathBox three_quarters = fit_condition(ctx, tree(many), 0.76f * full);
    EXPECT_NEAR(find_run(three_quarters, "x").size, 15.5f * 0.76f, 0.01f);
    // 300 is under 65 % of the full width, so three quarters of the size is still too wide and the
    // second, stricter shrinking has to act.
    MathBox least = fit_condition(ctx, tree(many), 300);
    EXPECT_LT(find_run(least, "x").size, 11.625f);
    EXPECT_LE(painted_extent(least).width(), 300.0f);
    EXPECT_GT(painted_extent(least).width(), 285.0f);
    MathBox fits = fit_condition(ctx, tree(R"J(["g", [["i", "t"], ["o", "≥"], ["n", "0"]]])J"), 400);
    EXPECT_NEAR(find_run(fits, "t").size, 15.5f, eps);
}

// Fonts whose glyphs reach past their line and their advance, as a large sum or an italic does.
class OverhangingFonts : public MathFonts {
public:
    RunMetrics measure(std::string_view, float size, std::string_view text) const override {
        RunMetrics m;
        m.width = float(tal::text::char_count(text)) * 0.5f * size;
        if (text.empty()) return m;
        m.baseline = 0.8f * size;
        // The box of the glyphs, measured from the top left of the run. At 20 points a
        // one-character run has an advance of 10, while its glyph goes from -2 to 14 across and
        // from -1 to 26 down.
        m.ink = Ink{-0.1f * size, -0.05f * size, m.width + 0.2f * size, 1.3f * size};
        return m;
    }
};

TEST(MathFit, PaintedExtentHoldsGlyphsStrokesAndTheirCorners) {
    const OverhangingFonts overhanging;
    const MathContext wide_ink{overhanging, ink, ink};
    // A run's glyphs: beyond its line below and above, and beyond its advance on both sides.
    const MathBox run = layout_math(wide_ink, tree(R"J(["r", "∑"])J"), {20, 20, true});
    // The run's top lies at -16, its baseline share of 20 points. The glyph's box added to it
    // reaches from -17 to 10, well beyond the line, which ends at 4.
    const Extent r = painted_extent(run);
    EXPECT_NEAR(r.top, -0.8f * 20 - 1, eps);
    EXPECT_NEAR(r.bottom, -0.8f * 20 + 26, eps);
    EXPECT_NEAR(r.left, -2, eps);
    EXPECT_NEAR(r.right, 10 + 4, eps);
    // Without the glyphs' boxes the line of the run counts, never less than the estimate.
    const Extent plain = painted_extent(layout_math(ctx, tree(R"J(["r", "∑"])J"), {20, 20, true}));
    EXPECT_NEAR(plain.bottom, 0.2f * 20, eps);
    // A stroke 2 wide turning sharply at (5, 10): its corner reaches along the bisector, with the
    // soft edge of half a point.
    MathBox v;
    // Built by hand, as only the extent of a bare line with a sharp corner is of interest.
    v.items.push_back(PolylineItem{{Point{0, 0}, Point{5, 10}, Point{10, 0}}, 2});
    v.width = 10;
    const Extent e = painted_extent(v);
    // Half the stroke and the soft edge make 1.5. The sides leave the corner at a slope of 5
    // across to 10 up, so the outer corner lies 1.5 × √5, about 3.354, below the point and the
    // extent ends at 13.354. Adding only 1.5 would cut the tip off.
    EXPECT_NEAR(e.bottom, 10 + 1.5f * std::sqrt(5.0f), 0.01f);
    EXPECT_NEAR(e.left, -1.5f, eps);
    EXPECT_NEAR(e.right, 11.5f, eps);
    // A disc and a ring by their radius, the ring's stroke half outside it.
    MathBox dots;
    dots.items.push_back(DiscItem{Point{0, -5}, 2});
    dots.items.push_back(RingItem{Point{20, -5}, 3, 1});
    const Extent d = painted_extent(dots);
    // The ring reaches higher: 5 + 3 + 0.5 = 8.5 above the baseline, against 7 for the disc. It
    // also sets the right edge, 20 + 3.5, while the disc sets the left.
    EXPECT_NEAR(d.top, -8.5f, eps);
    EXPECT_NEAR(d.right, 23.5f, eps);
    EXPECT_NEAR(d.left, -2, eps);
}

}  // namespace
