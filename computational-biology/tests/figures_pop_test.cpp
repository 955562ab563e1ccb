// The ecology, Leslie and flux-network figures on the bundled model, and the bar and arrow parts
// they draw with.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bio_test_util.hpp"
#include "figs_test_util.hpp"
#include "figure_context.hpp"
#include "figures/genetics_tree_figures.hpp"
#include "figures/population_figures.hpp"
#include "figures/phylogeny_figures.hpp"

namespace {

// Checks figure builders from model inputs to finished SVG, and the bar, legend and arrow helpers
// on their own. A table of cases feeds each builder a context and compares whether a figure comes
// out, along with a count and pieces of text. The tests after it look at details a text search
// cannot settle, such as how many bars share a class or where labels stand. The inputs in leslie
// and flux are shared by several of these cases, so changing a number there changes expected
// values in more than one place.
BIO_PRINT_ROWS_BY_NAME()

using bio::test::answered;
using bio::test::BuilderCase;
using bio::test::elements_of;
using bio::test::row_name;
using bio::test::solved;
using bio::test::solved_context;
using bio::test::typed;
using tal::json::Value;

class PopBuilders : public ::testing::TestWithParam<BuilderCase> {};
// Rows that expect no figure pin down the limits: 61 counts for bio_ace, 25 species for the beta
// diversity figure, nine classes for the projection, a zero count for bio_ace, a zero catch, and
// bounds that do not match the matrix. A refused figure has no texts to look for, so those lists
// stay empty.
TEST_P(PopBuilders, FigureRunsAndTexts) { bio::test::check_builder_case(GetParam()); }

// Writes a list of n rising whole numbers as input text: counts_of(3, 1) gives "[1, 2, 3]". A
// separator precedes every number but the first, and n = 0 gives "[]". It serves to reach a
// builder's size limit without spelling out long lists.
std::string counts_of(size_t n, int value) {
    std::string s = "[";
    for (size_t i = 0; i < n; ++i) s += (i ? ", " : "") + std::to_string(value + static_cast<int>(i));
    return s + "]";
}

// Three classes: F and n0 have one entry per class, S one fewer, for the steps between
// neighbouring classes. The input t is 1, yet the projection figure runs on to t = 12.
const std::vector<std::pair<std::string, std::string>> leslie = {
    {"F", "[0, 1.5, 1]"}, {"S", "[0.5, 0.8]"}, {"n0", "[100, 50, 20]"}, {"t", "1"}};
// Two balances over four reactions: the first equals the second, and the second equals the third
// plus the fourth. The objective weighs the third alone. Its own bound of 100 is out of reach,
// because the second is capped at 8, so the optimum is 8 with the fourth at 0.
const std::vector<std::pair<std::string, std::string>> flux = {
    {"S", "[[1, -1, 0, 0], [0, 1, -1, -1]]"}, {"lb", "[0, 0, 0, 0]"}, {"ub", "[10, 8, 100, 3]"}, {"c", "[0, 0, 1, 0]"}};

// Worked values: Chao1 is 7 + 3² / (2 × 2) = 9.25. Bray-Curtis is (4 + 7 + 2 + 3) / 36 = 0.4444.
// The Schumacher estimate is (10 × 10² + 10 × 18²) / (2 × 10 + 3 × 18) = 4240 / 74 = 57.3.
// Richness doubles with each tenfold area, so z = log10 2 = 0.301. Rows built with answered hand
// in the result themselves, which allows an output to be left out, as with r2. In the refused
// growth rate row the count drops from 61 to 60 and the caption ends without a number for lambda.
INSTANTIATE_TEST_SUITE_P(
    FiguresPop, PopBuilders,
    ::testing::Values(
        BuilderCase{"ace",
                    bio::ace_figure,
                    solved("bio_ace", {{"counts", "[1, 1, 2, 3, 5, 8, 20, 50]"}, {"rare_threshold", "10"}}),
                    true,
                    0,
                    {"8 species are observed; the model returns ace = 9.719."},
                    {">rare at or below 10<", ">ACE = 9.719 species<"}},
        BuilderCase{"ace_61_counts",
                    bio::ace_figure,
                    answered("bio_ace", {{"counts", counts_of(61, 1)}, {"rare_threshold", "10"}},
                             {{"ace", Value::number(70.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{
            "ace_zero_count",
            bio::ace_figure,
            answered("bio_ace", {{"counts", "[0, 1, 2]"}, {"rare_threshold", "10"}}, {{"ace", Value::number(3.0)}}),
            false,
            0,
            {},
            {}},
        BuilderCase{"chao1",
                    bio::chao1_figure,
                    solved("bio_chao1", {{"counts", "[1, 1, 1, 2, 2, 5, 10]"}, {"form", "classic"}}),
                    true,
                    0,
                    {"7 species observed, 3 of them once and 2 twice", "Chao1 (classic)"},
                    {">Chao1 = 9.25<"}},
        BuilderCase{"chao1_zero_listed",
                    bio::chao1_figure,
                    solved("bio_chao1", {{"counts", "[1, 0, 1, 2, 2, 5, 10]"}, {"form", "classic"}}),
                    true,
                    0,
                    {"counts = [1, 0, 1, 2, 2, 5, 10]", "6 species observed"},
                    {}},
        BuilderCase{"beta",
                    bio::beta_diversity_figure,
                    solved("bio_beta_diversity", {{"x", "[6, 7, 4, 0]"}, {"y", "[10, 0, 6, 3]"}}),
                    true,
                    0,
                    {},
                    {">sp 1<", ">sp 4<", ">Bray-Curtis 0.4444, Jaccard 0.5, Sorensen 0.3333<", "height=\"374\""}},
        BuilderCase{"beta_25_species",
                    bio::beta_diversity_figure,
                    answered("bio_beta_diversity", {{"x", counts_of(25, 1)}, {"y", counts_of(25, 2)}},
                             {{"bray_curtis", Value::number(0.1)},
                              {"jaccard", Value::number(0.0)},
                              {"sorensen", Value::number(0.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{
            "schumacher",
            bio::schumacher_eschmeyer_figure,
            solved("bio_schumacher_eschmeyer", {{"C", "[10, 10, 10]"}, {"R", "[0, 2, 3]"}, {"M", "[0, 10, 18]"}}),
            true,
            0,
            {"model's estimate N = 57.3."},
            {">N = 57.3<"}},
        BuilderCase{"schumacher_catch_zero",
                    bio::schumacher_eschmeyer_figure,
                    answered("bio_schumacher_eschmeyer",
                             {{"C", "[10, 0, 10]"}, {"R", "[0, 0, 3]"}, {"M", "[0, 10, 18]"}},
                             {{"N", Value::number(50.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"species_area",
                    bio::species_area_figure,
                    solved("bio_species_area", {{"A", "[1, 10, 100, 1000]"}, {"S", "[10, 20, 40, 80]"}}),
                    true,
                    0,
                    {"c = 10, z = 0.301 (r2 = 1)"},
                    {">S = 10 A^0.301<", ">c = 10<"}},
        BuilderCase{"species_area_without_r2",
                    bio::species_area_figure,
                    answered("bio_species_area", {{"A", "[10, 100]"}, {"S", "[20, 40]"}},
                             {{"c", Value::number(10.0)}, {"z", Value::number(0.30103)}}),
                    true,
                    0,
                    {"(r2 = nan)"},
                    {">c = 10<"}},
        BuilderCase{"leslie_projection",
                    bio::leslie_projection_figure,
                    solved("bio_leslie_projection", leslie),
                    true,
                    13,
                    {"split by age class; growth settles to lambda = "},
                    {">t = 12: total 360.2<", ">class 3<"}},
        BuilderCase{"leslie_convergence",
                    bio::leslie_convergence_figure,
                    solved("bio_leslie_projection", leslie),
                    true,
                    61,
                    {"at the dominant rate lambda = "},
                    {">given n0<", ">all newborn<", ">all in the oldest class<"}},
        BuilderCase{"leslie_growth_rate_refused",
                    bio::leslie_convergence_figure,
                    solved("bio_leslie_projection", leslie, 400 - 60),
                    true,
                    60,
                    {"at the dominant rate."},
                    {}},
        BuilderCase{"leslie_nine_classes",
                    bio::leslie_projection_figure,
                    answered("bio_leslie_projection",
                             {{"F", counts_of(9, 0)}, {"S", counts_of(8, 0)}, {"n0", counts_of(9, 1)}, {"t", "1"}},
                             {{"total", Value::number(1.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"flux",
                    bio::flux_balance_figure,
                    solved("bio_flux_balance_analysis", flux),
                    true,
                    0,
                    {"(2 metabolites M1 to M2, 4 reactions R1 to R4"},
                    {">optimal objective = 8<", "d=\"M170.0,102 Q260.0,38.0 339.5,95.3\"", "<path class=\"talp-kd\" d=\"M346.0,100.0 L", ">* R3 [0, 100]<",
                     "d=\"M440.0,214.0 L"}},
        BuilderCase{"flux_wrong_bounds",
                    bio::flux_balance_figure,
                    answered("bio_flux_balance_analysis",
                             {{"S", "[[1, -1]]"}, {"lb", "[0]"}, {"ub", "[1, 1]"}, {"c", "[1, 0]"}},
                             {{"objective", Value::number(1.0)}}),
                    false,
                    0,
                    {},
                    {}}),
    row_name<BuilderCase>);

TEST(FiguresPop, AceBars) {
    // The threshold is 8, a value that also occurs among the counts, so the test decides on which
    // side of the limit it falls.
    auto context = solved_context("bio_ace",
                                  typed({{"counts", "[1, 1, 2, 3, 5, 8, 20, 50]"}, {"rare_threshold", "8"}}));
    bio::Figure figure = bio::ace_figure(context);
    ASSERT_TRUE(figure);
    std::vector<std::string> classes;
    // Eight bars share 416 pixels, 52 for each, and a bar fills 0.7 of that: 36.4. Filtering on
    // this width leaves out the frame and other rectangles.
    for (const auto& r : elements_of(figure->svg, "rect"))
        if (r.at("width") == "36.4") classes.push_back(r.at("class"));
    // The bars stand in falling order, though the counts are given rising: 50 and 20 come first
    // and have the other class.
    EXPECT_EQ(classes, (std::vector<std::string>{"talp-b4", "talp-b4", "talp-b", "talp-b", "talp-b", "talp-b", "talp-b",
                                                 "talp-b"}));  // 8 itself is rare
}

TEST(FiguresPop, AceLabelsEveryFifthRank) {
    // Sixty counts are still accepted, one fewer than the refused row in the table above.
    auto context = bio::test::answered_context(
        "bio_ace", typed({{"counts", counts_of(60, 1)}, {"rare_threshold", "10"}}), {{"ace", Value::number(60.0)}});
    bio::Figure figure = bio::ace_figure(context);
    ASSERT_TRUE(figure);
    std::vector<std::string> labels;
    // The rank labels stand on the baseline 296, which separates them from the value axis labels
    // of the same class.
    for (const auto& t : elements_of(figure->svg, "text", "talp-t"))
        if (t.at("y") == "296") labels.push_back(t.text);
    // Ranks 1, 6, 11 and so on up to 56 make 12 labels; one for each of the 60 narrow bars would
    // overlap.
    ASSERT_EQ(labels.size(), 12u);
    EXPECT_EQ(labels[1], "6");
    EXPECT_EQ(labels.back(), "56");
}

TEST(FiguresPop, LeslieStackedBarsAndLegend) {
    auto context = solved_context("bio_leslie_projection", typed(leslie));
    bio::Figure figure = bio::leslie_projection_figure(context);
    ASSERT_TRUE(figure);
    size_t segments = 0;
    for (const auto& r : elements_of(figure->svg, "rect"))
        if (r.at("width") == "22.0") ++segments;
    // Thirteen bars for t = 0 to 12, with one segment for each of the three classes. Segments are
    // recognised by the bar width of 22.
    EXPECT_EQ(segments, 13u * 3u);
    std::vector<std::string> swatches;
    for (const auto& r : elements_of(figure->svg, "rect"))
        if (r.at("y") == "28") swatches.push_back(r.at("x"));
    // Each swatch 4 px before its label, 14 px after the label before it, the labels as the font sets them.
    EXPECT_EQ(swatches, (std::vector<std::string>{"425.3", "350.7", "276.0"}));
}

TEST(FiguresPop, LegendAndGrowthCaption) {
    // Without entries the result is an empty string, so a caller can append it as it is.
    EXPECT_EQ(bio::legend_from_right({}), "");
    // The rate is rounded to four significant digits, 1.051.
    EXPECT_EQ(bio::growth_rate_caption(1.0512345),
              "; growth settles to lambda = 1.051 per step (the model's growth-rate capability)");
}

TEST(FiguresPop, LogBarFrameAndSegments) {
    // A low end of 0 cannot stand on a log axis and becomes 0.5, a hundredth of 50. Padding then
    // gives 0.5 × 0.8 = 0.4 and 50 × 1.25 = 62.5.
    bio::figs::Plot plot = bio::log_bar_frame(3, "y", "", 0, 50);
    EXPECT_DOUBLE_EQ(plot.y.low, 0.4);
    EXPECT_DOUBLE_EQ(plot.y.high, 62.5);
    // Equal ends widen by a factor of ten each way, from 5 to 0.5 and 50, and so end at the same
    // padded axis.
    bio::figs::Plot same = bio::log_bar_frame(3, "y", "", 5, 5);
    EXPECT_DOUBLE_EQ(same.y.low, 0.4);
    EXPECT_DOUBLE_EQ(same.y.high, 62.5);
    // Counted beforehand, so that just the points added by the next call are measured.
    size_t before = plot.points.size();
    // Both ends of the segment lie beyond the axis of 0.4 to 62.5. It is cut to the frame, from 44
    // to 280, instead of being dropped or drawn outside.
    bio::draw_bar_segment(plot, 0.5, 1e-9, 1000, "talp-b", 10);
    auto bar = elements_of(plot.body, "rect", "talp-b");
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].at("y"), "44.0");
    EXPECT_EQ(bar[0].at("height"), "236.0");
    // A bar leaves points along its area, so that code which looks for free room in the plot finds
    // it occupied.
    EXPECT_EQ(plot.points.size() - before, 20u);
    bio::draw_bar_segment(plot, 0.5, 0, 10, "talp-b2", 10);  // 0 has no place on a logarithmic axis
    EXPECT_TRUE(elements_of(plot.body, "rect", "talp-b2").empty());
    // Position 1.5 of 3 categories is the middle of the frame, 84 + 416 / 2 = 292. The label is
    // shortened to nine characters, dots included.
    bio::draw_category_labels(plot, {{1.5, "a long category"}});
    auto label = elements_of(plot.body, "text", "talp-t");
    EXPECT_EQ(label.back().text, "a long...");
    EXPECT_EQ(label.back().at("x"), "292.0");
}

TEST(FiguresPop, NumberListInput) {
    // JSON has no way to write NaN, so it becomes null and the list keeps its length and order.
    tal::InputValue v = bio::number_list_input(std::vector<double>{0.1, NAN, 1});
    // Checked first, because std::get throws if the variant holds another kind.
    ASSERT_EQ(v.kind(), tal::InputValue::Kind::Json);
    const auto& items = std::get<tal::json::Value>(v.value).items();
    ASSERT_EQ(items.size(), 3u);
    // The number's text stays as short as "0.1", without the digits a longer form of the double
    // would add.
    EXPECT_EQ(items[0].text(), "0.1");
    EXPECT_TRUE(items[1].is_null());
    EXPECT_EQ(items[2].as_double(), 1.0);
}

struct ArrowCase {
    const char* name;
    // The arrow runs from (x1, y1) to its tip at (x2, y2).
    double x1, y1, x2, y2;
    std::string expected;
};
class Arrow : public ::testing::TestWithParam<ArrowCase> {};
TEST_P(Arrow, ShaftAndHead) {
    const ArrowCase& c = GetParam();
    std::string body;
    // Appends to the string it is given, so several arrows can be collected in one body.
    bio::draw_arrow(body, "talp-c", c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(body, c.expected);
    // A grey shaft gets a grey head: the head always takes its shaft's colour.
    std::string grey;
    // Drawn into a string of its own, so that the search below cannot match anything from the
    // first arrow.
    bio::draw_arrow(grey, "talp-k", c.x1, c.y1, c.x2, c.y2);
    EXPECT_NE(grey.find("<path class=\"talp-kd\""), std::string::npos) << grey;
}
// The head is 8 pixels long and reaches 5 to each side. The shaft ends at the head's base, 92 of
// 100, so its blunt end does not show at the tip. Pointing down, the same offsets turn with the
// direction. When start and tip coincide there is no direction to divide by a length, and all the
// points collapse onto the tip instead of turning into NaN.
INSTANTIATE_TEST_SUITE_P(
    FiguresPop, Arrow,
    ::testing::Values(
        ArrowCase{"across", 0, 0, 100, 0,
                  "<path class=\"talp-c\" d=\"M0.0,0.0 L92.0,0.0\"/><path class=\"talp-d\" d=\"M100.0,0.0 L92.0,5.0 "
                  "L92.0,-5.0 Z\"/>"},
        ArrowCase{"down", 0, 0, 0, 100,
                  "<path class=\"talp-c\" d=\"M0.0,0.0 L0.0,92.0\"/><path class=\"talp-d\" d=\"M0.0,100.0 L-5.0,92.0 "
                  "L5.0,92.0 Z\"/>"},
        ArrowCase{
            "start_on_tip", 7, 7, 7, 7,
            "<path class=\"talp-c\" d=\"M7.0,7.0 L7.0,7.0\"/><path class=\"talp-d\" d=\"M7.0,7.0 L7.0,7.0 L7.0,7.0 "
            "Z\"/>"}),
    row_name<ArrowCase>);

}  // namespace
