// The population-genetics figures on the bundled model: Hardy-Weinberg bars, triangle and exact test,
// the heat maps of drift, FST and heterozygote advantage, the allele-frequency trajectories and the
// field of effective size; and the triangle, field and heat-map parts they draw with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bio_test_util.hpp"
#include "figs_test_util.hpp"
#include "figure_context.hpp"
#include "figures/population_figures.hpp"
#include "figures/kit_population.hpp"
#include "tal/figures/drawing.hpp"
#include "tal/num.hpp"

namespace {

BIO_PRINT_ROWS_BY_NAME()

using bio::test::answered;
using bio::test::BuilderCase;
using bio::test::Element;
using bio::test::elements_of;
using bio::test::row_name;
using bio::test::solved;
using bio::test::solved_context;
using bio::test::typed;
using tal::json::Value;

using Numbers = std::vector<double>;

// Keeps the order in which elements_of returns the elements, so a test that compares the result
// with a literal list checks the order of the texts as well as their wording.
std::vector<std::string> texts_of(const std::vector<Element>& elements) {
    std::vector<std::string> out;
    for (const Element& e : elements) out.push_back(e.text);
    return out;
}

// Heat-map labels: rows are anchored at their end, columns centred.
std::vector<std::string> table_labels(const std::string& svg, const std::string& anchor) {
    // Labels keep the order they have in the drawing. The anchor filter lets a test check the row
    // axis ("end") and the column axis ("middle") separately, although both use the class talp-bt.
    std::vector<std::string> out;
    for (const Element& e : elements_of(svg, "text", "talp-bt"))
        if (e.at("text-anchor") == anchor) out.push_back(e.text);
    return out;
}

// The largest signed 64-bit value, so adding one to it overflows. It is written as text because
// inputs are given as text. As n_aa beside n_AA = 30 and n_Aa = 40, a configuration with k
// heterozygotes needs n_aa + (40 - k) / 2 aa individuals, which passes the limit for k below 40.
// Of k = 0, 2, ..., 100 that leaves 40 to 100, hence the 31 runs that row expects.
const std::string max_int64 = "9223372036854775807";

// ---- Building blocks ----

struct GivenCase {
    // gtest accepts letters, digits and underscores in the name of a parameterised test and wants
    // each name once per suite, which is why a tolerance is spelled "within_1e_9".
    const char* name;
    Numbers fixed;
    // The user's input, which has to find a place among the fixed axis values.
    double given;
    Numbers expected;
};
class AxisValuesWithGiven : public ::testing::TestWithParam<GivenCase> {};
// The comparison is exact, with no tolerance. In the row within_1e_9 the given 25.0000000001 lies
// closer than 1e-9 to 25, and the expected axis holds the plain 25: the fixed value stays, and the
// near twin is neither added beside it nor put in its place.
TEST_P(AxisValuesWithGiven, AddsAndSorts) {
    const GivenCase& c = GetParam();
    EXPECT_EQ(bio::axis_values_with_given(c.fixed, c.given), c.expected);
}
// Between them the rows place the given value in the middle, on top of a fixed value, before all
// of them, and among fractions. A value that is added lengthens the axis by one, and with it the
// heat map by a row or a column.
INSTANTIATE_TEST_SUITE_P(
    FiguresPopgen, AxisValuesWithGiven,
    ::testing::Values(GivenCase{"inside", {5, 10, 25, 50, 100, 250}, 30, {5, 10, 25, 30, 50, 100, 250}},
                      GivenCase{"within_1e_9", {5, 10, 25, 50, 100, 250}, 25 + 1e-10, {5, 10, 25, 50, 100, 250}},
                      GivenCase{"below_all", {5, 10, 25, 50, 100, 250}, 1, {1, 5, 10, 25, 50, 100, 250}},
                      GivenCase{"coefficient", {0.25, 0.5, 1, 2}, 0.3, {0.25, 0.3, 0.5, 1, 2}}),
    row_name<GivenCase>);

// Not-a-number compares false with everything, so it breaks the ordering a sort relies on. The
// expected result is the two finite values sorted, 5 then 10, with the odd one left at the end.
// The elements are checked one at a time because NAN does not equal itself, so comparing whole
// vectors would fail even on the right result.
TEST(FiguresPopgen, AxisValuesKeepNotANumberInPlace) {
    Numbers values = bio::axis_values_with_given(std::vector<double>{10, 5}, NAN);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 10);
    EXPECT_TRUE(std::isnan(values[2]));
}

struct AxisCase {
    const char* name;
    // How many values are asked for, which is an upper bound: with whole set the result can be
    // shorter, as in 21 asked for and 9 returned between 2 and 10.
    size_t n;
    // True for inputs that count things, such as breeding males; the values are then whole numbers
    // inside the range.
    bool whole;
    // Both ends belong to the range and appear in the result when they can: 45 to 135 starts at 45
    // and ends at 135.
    double low, high;
    Numbers expected;
};
class FieldAxisValues : public ::testing::TestWithParam<AxisCase> {};
// Exact equality works on these values because they are whole numbers or steps such as 0.5 that a
// double holds exactly.
TEST_P(FieldAxisValues, Values) {
    const AxisCase& c = GetParam();
    EXPECT_EQ(bio::field_axis_values(c.n, c.whole, c.low, c.high), c.expected);
}
// With whole set there are two ways to the result. If the range holds no more than n whole
// numbers, all of them are listed: 5 to 15 gives 11 values for n = 21. Otherwise n evenly spaced
// values are rounded: 45 to 135 in 15 values has steps of 90 / 14 = 6.43, so 51.43 becomes 51 and
// 57.86 becomes 58. For 0 to 5 in 5 values the steps are 0, 1.25, 2.5, 3.75, 5, which round to 0,
// 1, 3, 4, 5. A range without a whole number gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    FiguresPopgen, FieldAxisValues,
    ::testing::Values(
        AxisCase{"all_whole_numbers", 21, true, 2, 10, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
        AxisCase{"no_whole_number", 21, true, 2.5, 2.9, {}},
        AxisCase{"real", 15, false, 0, 14, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        AxisCase{"males_around_10", 21, true, 5, 15, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        AxisCase{
            "females_around_90", 15, true, 45, 135, {45, 51, 58, 64, 71, 77, 84, 90, 96, 103, 109, 116, 122, 129, 135}},
        AxisCase{"repeats_merged", 5, true, 0, 5, {0, 1, 3, 4, 5}},
        AxisCase{"real_steps_from_the_low_end", 3, false, 1, 2, {1, 1.5, 2}}),
    row_name<AxisCase>);

// The range 2 to 200 in 21 values has steps of 198 / 20 = 9.9, so value 15 is 2 + 148.5 = 150.5,
// an exact half. Rounding halves to even would give 150 instead of 151, which makes this entry the
// one that tells the two rules apart.
TEST(FiguresPopgen, FieldAxisValuesRoundHalvesAwayFromZero) {
    Numbers values = bio::field_axis_values(21, true, 2, 200);
    ASSERT_EQ(values.size(), 21u);
    EXPECT_EQ(values[15], 151);  // from 150.5
    EXPECT_EQ(values.front(), 2);
    EXPECT_EQ(values.back(), 200);
    // Strictly increasing, so no two columns or rows of a field can share a value.
    for (size_t i = 1; i < values.size(); ++i) EXPECT_LT(values[i - 1], values[i]);
}

TEST(FiguresPopgen, FieldLabelAndTexts) {
    // Ten characters at 6 each are 60 wide, and at 500 the label moves left by that amount to 440.
    // At 300 it starts 10 to the right instead. The accented string has ten characters but 20
    // bytes in UTF-8; counting bytes would make it 120 wide and the result 380.
    EXPECT_DOUBLE_EQ(bio::field_label_x("0123456789", 500, 6), 440);
    EXPECT_DOUBLE_EQ(bio::field_label_x("0123456789", 300, 6), 310);
    EXPECT_DOUBLE_EQ(bio::field_label_x("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 500, 6),
                     440);  // characters, not bytes
    // Four significant digits are kept, and large numbers change to exponent form: 1234567 becomes
    // 1.235e+06, while 20 and 0.5 get no padding zeros.
    EXPECT_EQ(bio::number_texts(std::vector<double>{20, 1234567, 0.5}),
              (std::vector<std::string>{"20", "1.235e+06", "0.5"}));
    EXPECT_EQ(bio::population_label(250), "N 250");
    EXPECT_EQ(bio::population_label(12.5), "N 12.5");
    // A population size too long for four digits takes the exponent form too, which keeps the row
    // label short.
    EXPECT_EQ(bio::population_label(2e9), "N 2e+09");
    EXPECT_EQ(bio::generations_label(200), "t 200");
    EXPECT_EQ(bio::sig4(0.123456), "0.1235");
}

TEST(FiguresPopgen, TrianglePointsAndPaths) {
    // The corners stand for AA at the left, Aa at the top and aa at the right. The base is 340
    // wide and the height is 360 - 65.56 = 294.44, or 340 x 0.866, so the triangle is equilateral
    // to within rounding.
    const bio::TriangleCorners corners{{90, 360}, {260, 65.56}, {430, 360}};
    // The three numbers are the weights of the corners in their order. A weight of 1 with two
    // zeros has to land exactly on its corner, and the arithmetic loses nothing there, so exact
    // equality is right.
    EXPECT_EQ(bio::triangle_point(corners, 1, 0, 0), (bio::figs::Point{90, 360}));
    EXPECT_EQ(bio::triangle_point(corners, 0, 1, 0), (bio::figs::Point{260, 65.56}));
    EXPECT_EQ(bio::triangle_point(corners, 0, 0, 1), (bio::figs::Point{430, 360}));
    const bio::figs::Point three[] = {{90, 360}, {260, 65.56}, {430, 360}};
    // The first point gets M and the later ones L, coordinates are rounded to one decimal (65.56
    // to 65.6), and each point is followed by a space, the last one too. DeFinettiCornersAndCurve
    // checks for that trailing space in the finished figure.
    EXPECT_EQ(bio::polyline_path_data(three), "M90.0,360.0 L260.0,65.6 L430.0,360.0 ");
    EXPECT_EQ(bio::polyline_path_data(std::span(three, 1)), "M90.0,360.0 ");
    // No points give an empty string and not a lone M, which would be invalid path data.
    EXPECT_EQ(bio::polyline_path_data({}), "");
}

TEST(FiguresPopgen, OrderByDistanceIsStable) {
    using P = bio::figs::Point;
    // The points (-1, 0) and (0, 1) are both at distance 1 and must come out in the order they
    // went in, so that the same input leads to the same drawing each time.
    EXPECT_EQ(bio::order_by_distance({{3, 0}, {-1, 0}, {0, 1}, {2, 0}}, {0, 0}),
              (std::vector<P>{{-1, 0}, {0, 1}, {2, 0}, {3, 0}}));
    std::vector<P> many;
    // The points alternate between the two sides of the origin at distances 0 to 29, all on the x
    // axis, so the absolute value of the first coordinate is the distance itself.
    for (int i = 0; i < 30; ++i) many.push_back({static_cast<double>(i % 2 ? i : -i), 0});
    std::vector<P> ordered = bio::order_by_distance(many, {0, 0});
    for (size_t i = 1; i < ordered.size(); ++i) EXPECT_LE(std::fabs(ordered[i - 1].first), std::fabs(ordered[i].first));
    // All three lie at distance 5, so the output has to equal the input.
    EXPECT_EQ(bio::order_by_distance({{0, 5}, {5, 0}, {-5, 0}}, {0, 0}), (std::vector<P>{{0, 5}, {5, 0}, {-5, 0}}));
}

TEST(FiguresPopgen, FieldCellsAndBlanks) {
    bio::Field field = {{1.0, std::nullopt, 2.0}, {3.0, 4.0, std::nullopt}};
    // Values are collected row by row and blanks are skipped, so the result can be shorter than
    // rows times columns: four values from six cells here.
    EXPECT_EQ(bio::field_cell_values(field), (Numbers{1, 2, 3, 4}));
    bio::figs::CellPosition cursor;
    // The cursor is the caller's and carries the search from one call to the next. Each hit moves
    // it past the cell returned; if it stayed there, the second call would give (0, 1) again and a
    // loop over the blanks would not end.
    EXPECT_EQ(bio::next_blank_cell(field, cursor), (bio::figs::CellPosition{0, 1}));
    EXPECT_EQ(bio::next_blank_cell(field, cursor), (bio::figs::CellPosition{1, 2}));
    EXPECT_FALSE(bio::next_blank_cell(field, cursor));
    bio::figs::CellPosition start;
    // Rows may differ in length. An empty row has no cell to read and so no blank, and the search
    // must step over it without indexing into it.
    EXPECT_FALSE(bio::next_blank_cell(bio::Field{{1.0}, {}}, start));
}

TEST(FiguresPopgen, FieldValueRoundsWholeInputsAndCountsOneRun) {
    auto context = solved_context("bio_ne_sex_ratio", typed({{"N_m", "10"}, {"N_f", "90"}}));
    EXPECT_EQ(bio::field_axis_title(context, "N_m"), "number of breeding males, N_m");
    EXPECT_EQ(bio::field_axis_title(context, "Ne"), "effective population size, Ne");
    EXPECT_EQ(bio::field_axis_title(context, "X"), "X");
    // A count of 10.5 is rounded to 11 before the model sees it: 4 x 11 x 20 / 31 = 28.39. Left as
    // 10.5 it would give 4 x 10.5 x 20 / 30.5 = 27.54, far outside the tolerance.
    std::optional<double> ne = bio::ne_field_value(context, 10.5, 20);
    ASSERT_TRUE(ne);
    EXPECT_NEAR(*ne, 4.0 * 11 * 20 / 31, 1e-9);  // N_m passed as 11
    // The counter covers the runs made for the drawing. The run that produced the given answer is
    // not in it, or it would read 2 here.
    EXPECT_EQ(context.runs, 1u);
    // With the limit used up the call returns no value and leaves the counter as it was, so runs
    // cannot climb past run_limit.
    context.runs = context.run_limit;
    EXPECT_FALSE(bio::ne_field_value(context, 10, 20));
    EXPECT_EQ(context.runs, context.run_limit);
}

// ---- Heat-map grid ----

TEST(FiguresPopgen, HeatMapGridNeedsTwoCellsAndRingsTheGiven) {
    auto context = solved_context("bio_drift_heterozygosity", typed({{"N", "10"}, {"i", "10"}, {"t", "1"}}));
    // Rows 1 and 2 and columns 3 and 4 keep the axes apart, so swapping row and column would show
    // in the products and in the ring's place.
    bio::HeatMapAxes axes{{1, 2}, {3, 4}, bio::sig4, bio::sig4, "rows", "columns"};
    int calls = 0;
    auto one_cell = [&](double r, double c) -> bio::figs::TableCell {
        ++calls;
        // Of the four cells, the one at row 1, column 3 has a value and the other three are blank,
        // which is one too few for a heat map.
        return r == 1 && c == 3 ? std::optional<double>(0.5) : std::nullopt;
    };
    EXPECT_FALSE(bio::heat_map_grid(context, "T", axes, one_cell, "h", {}, "c"));
    // The refusal comes after all four cells are computed: the number of cells with a value isn't
    // known before that, so the runs are spent even when no figure results.
    EXPECT_EQ(calls, 4);
    auto all = [](double r, double c) -> bio::figs::TableCell { return r * c; };
    // The given point is matched to the axes with a tolerance, as in axis_values_with_given:
    // 2.0000000001 still rings row 2. An exact comparison would lose the ring when an input
    // differs from its axis value by a rounding error.
    bio::Figure ringed = bio::heat_map_grid(context, "T", axes, all, "h", {true, 2 + 1e-10, 3}, "c");
    ASSERT_TRUE(ringed);
    auto ring = elements_of(ringed->svg, "rect", "talp-c2");
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].at("style"), "stroke-width:3");
    // The products come out row by row: 1 x 3, 1 x 4, 2 x 3, 2 x 4.
    EXPECT_EQ(texts_of(elements_of(ringed->svg, "text", "talp-ht")), (std::vector<std::string>{"3", "4", "6", "8"}));
    // Row 2 is on its axis but 3.5 is not among the columns 3 and 4. Both have to match, so the
    // map is drawn without a ring.
    bio::Figure unringed = bio::heat_map_grid(context, "T", axes, all, "h", {true, 2, 3.5}, "c");
    ASSERT_TRUE(unringed);
    EXPECT_TRUE(elements_of(unringed->svg, "rect", "talp-c2").empty());
    // The slug is the solver's key with hyphens for underscores, followed by the kind of figure.
    EXPECT_EQ(unringed->slug, "bio-drift-heterozygosity-heatmap");
}

// The heat maps as drawn for given inputs, one of them the drift figure whose neighbours "0.0052" and
// "2.7e-05" once ran together: every number keeps two pixels of its square free on each side and
// stands apart from the next in its row.
TEST(FiguresPopgen, HeatMapNumbersStandApart) {
    struct Given {
        const char* key;
        std::vector<std::pair<std::string, std::string>> inputs;
        // A plain function pointer, so one table can hold the different heat-map builders; they
        // share this signature.
        bio::Figure (*build)(tal::FigureContext&);
    };
    // These inputs lead to awkward numbers: sizes and times off the fixed axes, long decay that
    // gives tiny values in exponent form, frequencies close to 0 and 1, and fitnesses with many
    // digits.
    const std::vector<Given> given = {
        {"bio_drift_heterozygosity", {{"N", "10"}, {"i", "10"}, {"t", "1"}}, bio::drift_heterozygosity_figure},
        {"bio_drift_heterozygosity", {{"N", "30"}, {"i", "30"}, {"t", "500"}}, bio::drift_heterozygosity_figure},
        {"bio_drift_heterozygosity", {{"N", "7"}, {"i", "7"}, {"t", "3000"}}, bio::drift_heterozygosity_figure},
        {"bio_fst", {{"p", "[0.001, 0.999]"}}, bio::fst_figure},
        {"bio_heterozygote_advantage",
         {{"w_AA", "0.123456"}, {"w_Aa", "1.00001"}, {"w_aa", "0.654321"}},
         bio::heterozygote_advantage_figure},
    };
    for (const Given& g : given) {
        auto context = solved_context(g.key, typed(g.inputs));
        bio::Figure figure = g.build(context);
        ASSERT_TRUE(figure) << g.key;
        const std::vector<bio::test::CellNumber> cells = bio::test::cell_numbers(figure->svg);
        // Guards the loop below: if no cell numbers were found in the drawing, there would be
        // nothing crowded to report and the check would pass on an empty list. A heat map with
        // five values on each axis already has 25 cells.
        EXPECT_GE(cells.size(), 25u) << g.key;
        // Each fault is reported without stopping, so a single run lists the crowded cells of all
        // the figures.
        for (const std::string& fault : bio::test::crowded_cell_numbers(cells, 1.4, 4))
            ADD_FAILURE() << g.key << ": " << fault;
    }
    // The drift example's first row: 0.0052 keeps the cells' size, 2.7e-05 is set smaller.
    auto context = solved_context("bio_drift_heterozygosity", typed({{"N", "10"}, {"i", "10"}, {"t", "1"}}));
    bio::Figure drift = bio::drift_heterozygosity_figure(context);
    ASSERT_TRUE(drift);
    // Both flags start false and are set on finding the text at the right size, so a missing
    // number fails the test just as a wrong size does. The numbers belong to the row N = 5, where
    // 0.9 of the heterozygosity is left each generation: 0.9^50 = 0.0052 and 0.9^100 = 2.7e-05.
    bool small = false, usual = false;
    for (const bio::test::CellNumber& c : bio::test::cell_numbers(drift->svg)) {
        if (c.text == "2.7e-05") small = c.font < 13;
        if (c.text == "0.0052") usual = c.font == 13;
    }
    EXPECT_TRUE(small && usual) << drift->svg;
}

TEST(FiguresPopgen, NumberListInputForFstCells) {
    auto context = solved_context("bio_fst", typed({{"p", "[0.2, 0.8]"}}));
    // Two subpopulations: HS = mean 2p(1 - p), HT = 2 pbar (1 - pbar), FST = (HT - HS) / HT.
    std::optional<double> fst = bio::fst_cell(context, 0.1, 0.7);
    ASSERT_TRUE(fst);
    double hs = (2 * 0.1 * 0.9 + 2 * 0.7 * 0.3) / 2;
    double ht = 2 * 0.4 * 0.6;
    EXPECT_NEAR(*fst, (ht - hs) / ht, 1e-12);
    EXPECT_EQ(context.runs, 1u);
}

// ---- Builders: runs and texts ----

class PopgenBuilders : public ::testing::TestWithParam<BuilderCase> {};
// A row names the builder and its context, then says whether a figure is expected, how many runs
// it takes, and which pieces of text the caption and the drawing must hold.
TEST_P(PopgenBuilders, FigureRunsAndTexts) { bio::test::check_builder_case(GetParam()); }

// These counts add up to 1000. p = (2 x 298 + 489) / 2000 = 0.5425, so AA is expected 1000 x
// 0.5425^2 = 294.3 times. Expected heterozygosity is 2 x 0.5425 x 0.4575 = 0.4964 and F = 1 -
// 0.489 / 0.4964 = 0.01488, the figures the caption quotes.
const std::vector<std::pair<std::string, std::string>> hw_counts = {{"n_AA", "298"}, {"n_Aa", "489"}, {"n_aa", "213"}};
// 100 individuals with 2 x 30 + 40 = 100 copies of A. The number of heterozygotes has the parity
// of that count, so it can be 0, 2, ..., 100: 51 configurations, each needing one run.
const std::vector<std::pair<std::string, std::string>> exact_30_40_30 = {
    {"n_AA", "30"}, {"n_Aa", "40"}, {"n_aa", "30"}};

// An answer filled in by hand, for counts that give no figure, such as all zeros or a single
// possible configuration. It holds values for the outputs, unlike the row hw_bars_without_chi2,
// where the gap in the answer is the point of the row.
std::vector<std::pair<std::string, Value>> hw_answer() {
    return {{"p", Value::number(0.5)},       {"q", Value::number(0.5)},         {"exp_AA", Value::number(1.0)},
            {"exp_Aa", Value::number(2.0)},  {"exp_aa", Value::number(1.0)},    {"chi2", Value::number(0.0)},
            {"p_value", Value::number(1.0)}, {"Ho", Value::number(0.5)},        {"He", Value::number(0.5)},
            {"F", Value::number(0.0)},       {"p_observed", Value::number(0.5)}};
}

// The run counts follow from the grids: 6 x 6 = 36 for drift, 7 x 5 = 35 once N = 30 adds a row
// and t = 10 is already a column, 4 curves x 40 times = 160 for haploid selection, 3 x 60 = 180
// for recessive lethals, 11 x 15 = 165 for the sex ratio. The number after the inputs in solved is
// the runs already used out of 400. With 164 left the sex-ratio field starts no run at all, while
// drift with one left spends it and then gives up.
INSTANTIATE_TEST_SUITE_P(
    FiguresPopgen, PopgenBuilders,
    ::testing::Values(
        BuilderCase{"hw_bars",
                    bio::hardy_weinberg_bars_figure,
                    solved("bio_hardy_weinberg_test", hw_counts),
                    true,
                    0,
                    {"Observed genotype counts AA = 298, Aa = 489, aa = 213 beside",
                     "p = 0.5425, q = 0.4575: 294.3, 496.4, 209.3. chi2 = 0.2215, p-value 0.6379; observed "
                     "heterozygosity 0.489 against expected 0.4964 (F = 0.01488)."},
                    {">chi2 = 0.2215, p-value 0.6379<", ">observed<", ">expected<", ">genotype<"}},
        BuilderCase{"hw_bars_without_chi2",
                    bio::hardy_weinberg_bars_figure,
                    answered("bio_hardy_weinberg_test", hw_counts, {{"exp_AA", Value::number(1.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"de_finetti",
                    bio::de_finetti_figure,
                    solved("bio_hardy_weinberg_test", hw_counts),
                    true,
                    51,
                    {"(populations of 1000 at 49 allele frequencies)",
                     "AA = 298, Aa = 489, aa = 213 (observed frequencies) beside their expected point (294.3, 496.4, "
                     "209.3)."},
                    {"height=\"410\"", "d=\"M90.0,360.0 L430.0,360.0 L260.0,65.6 Z\"", ">observed (298, 489, 213)<",
                     ">curve: Hardy-Weinberg<"}},
        BuilderCase{"de_finetti_all_zero",
                    bio::de_finetti_figure,
                    answered("bio_hardy_weinberg_test", {{"n_AA", "0"}, {"n_Aa", "0"}, {"n_aa", "0"}}, hw_answer()),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"de_finetti_runs_refused",
                    bio::de_finetti_figure,
                    solved("bio_hardy_weinberg_test", hw_counts, 400 - 3),
                    false,
                    3,
                    {},
                    {}},
        BuilderCase{
            "exact_test",
            bio::hw_exact_test_figure,
            solved("bio_hardy_weinberg_exact_test", exact_30_40_30),
            true,
            51,
            {"Exact Hardy-Weinberg test for 100 individuals carrying 100 copies of allele A:",
             "Marked: the most probable count, 50, 0.1586. The given counts (AA 30, Aa 40, aa 30) give p-value "
             "0.04686 (highlighted bar)."},
            {">given Aa = 40: p-value 0.04686<", ">two-sided p-value<", ">probability (bars)<", ">50: 0.1586<"}},
        BuilderCase{"exact_test_101_configurations",
                    bio::hw_exact_test_figure,
                    solved("bio_hardy_weinberg_exact_test", {{"n_AA", "0"}, {"n_Aa", "200"}, {"n_aa", "0"}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{
            "exact_test_all_zero",
            bio::hw_exact_test_figure,
            answered("bio_hardy_weinberg_exact_test", {{"n_AA", "0"}, {"n_Aa", "0"}, {"n_aa", "0"}}, hw_answer()),
            false,
            0,
            {},
            {}},
        BuilderCase{
            "exact_test_one_configuration",
            bio::hw_exact_test_figure,
            answered("bio_hardy_weinberg_exact_test", {{"n_AA", "2"}, {"n_Aa", "0"}, {"n_aa", "0"}}, hw_answer()),
            false,
            0,
            {},
            {}},
        // Saturated counts: sums beyond 64 bits give too many configurations, not an overflow.
        BuilderCase{"exact_test_saturated_counts",
                    bio::hw_exact_test_figure,
                    answered("bio_hardy_weinberg_exact_test",
                             {{"n_AA", max_int64}, {"n_Aa", max_int64}, {"n_aa", max_int64}}, hw_answer()),
                    false,
                    0,
                    {},
                    {}},
        // Few configurations but aa counts beyond 64 bits for k < 40: those are never passed on.
        BuilderCase{"exact_test_aa_beyond_64_bits",
                    bio::hw_exact_test_figure,
                    answered("bio_hardy_weinberg_exact_test", {{"n_AA", "30"}, {"n_Aa", "40"}, {"n_aa", max_int64}},
                             hw_answer()),
                    false,
                    31,
                    {},
                    {}},
        BuilderCase{"drift",
                    bio::drift_heterozygosity_figure,
                    solved("bio_drift_heterozygosity", {{"N", "10"}, {"i", "10"}, {"t", "1"}}),
                    true,
                    36,
                    {"for population sizes 5, 10, 25, 50, 100, 250 (rows) after 1, 10, 25, 50, 100, 200 generations",
                     "Ringed: the inputs given, N = 10, t = 1, retained = 0.95."},
                    {">N = 10, t = 1: retained 0.95<", ">population size N<", ">generations t<"}},
        BuilderCase{"drift_30_10",
                    bio::drift_heterozygosity_figure,
                    solved("bio_drift_heterozygosity", {{"N", "30"}, {"i", "30"}, {"t", "10"}}),
                    true,
                    35,
                    {"sizes 5, 10, 25, 30, 50, 100, 250 (rows) after 10, 25, 50, 100, 200 generations"},
                    {">N 30<"}},
        BuilderCase{"drift_one_run_left",
                    bio::drift_heterozygosity_figure,
                    solved("bio_drift_heterozygosity", {{"N", "10"}, {"i", "10"}, {"t", "1"}}, 399),
                    false,
                    1,
                    {},
                    {}},
        BuilderCase{"drift_without_retained",
                    bio::drift_heterozygosity_figure,
                    answered("bio_drift_heterozygosity", {{"N", "10"}, {"i", "10"}, {"t", "1"}}, {}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"fst",
                    bio::fst_figure,
                    solved("bio_fst", {{"p", "[0.2, 0.8]"}}),
                    true,
                    36,
                    {"The given p = [0.2, 0.8] gives HS = 0.32, HT = 0.5, FST = 0.36."},
                    {">given p = [0.2, 0.8]: FST = 0.36<", ">allele frequency, subpopulation 2<"}},
        BuilderCase{
            "fst_three_frequencies", bio::fst_figure, solved("bio_fst", {{"p", "[0.1, 0.3, 0.5]"}}), true, 25, {}, {}},
        BuilderCase{"het_advantage",
                    bio::heterozygote_advantage_figure,
                    solved("bio_heterozygote_advantage", {{"w_AA", "0.8"}, {"w_Aa", "1"}, {"w_aa", "0.6"}}),
                    true,
                    36,
                    {"(w_Aa = 1)", "The inputs given, w_AA = 0.8, w_aa = 0.6, give p_eq = 0.6667."},
                    {">w_AA = 0.8, w_aa = 0.6: p_eq = 0.6667<", ">fitness w_AA<", ">fitness w_aa<"}},
        BuilderCase{
            "haploid_selection",
            bio::haploid_selection_figure,
            solved("bio_haploid_selection", {{"p0", "0.5"}, {"s", "1"}, {"t", "1"}}),
            true,
            160,
            {"from p0 = 0.5 for selection coefficients 0.25, 0.5, 1, 2 (the given s = 1 among them): each curve "
             "is p_t the model returns at 40 times up to 40 generations",
             "Marked: the inputs given, t = 1, p = 0.6667."},
            {">p0 = 0.5, s = 1<", ">s = 1 (given)<", ">t = 1, p = 0.6667<", ">generations t<"}},
        BuilderCase{"haploid_selection_s_0_3",
                    bio::haploid_selection_figure,
                    solved("bio_haploid_selection", {{"p0", "0.1"}, {"s", "0.3"}, {"t", "10"}}),
                    true,
                    200,
                    {"coefficients 0.25, 0.3, 0.5, 1, 2 (the given s = 0.3 among them)"},
                    {">s = 0.3 (given)<"}},
        BuilderCase{"haploid_selection_without_p_t",
                    bio::haploid_selection_figure,
                    answered("bio_haploid_selection", {{"p0", "0.5"}, {"s", "1"}, {"t", "1"}}, {}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"recessive_lethal_0_2",
                    bio::recessive_lethal_figure,
                    solved("bio_recessive_lethal", {{"q0", "0.2"}, {"t", "1"}}),
                    true,
                    120,
                    {"from q0 = 0.2, 0.05: each curve is q_t the model returns for t = 1 to 60",
                     "Marked: the inputs given, q0 = 0.2, t = 1, q_t = 0.1667."},
                    {">q0 = 0.2 (given)<", ">q0 = 0.05<", ">t = 1, q = 0.1667<"}},
        BuilderCase{"recessive_lethal_0_5",
                    bio::recessive_lethal_figure,
                    solved("bio_recessive_lethal", {{"q0", "0.5"}, {"t", "1000"}}),
                    true,
                    180,
                    {"from q0 = 0.5, 0.2, 0.05: each curve is q_t the model returns for t = 1 to 1000"},
                    {}},
        BuilderCase{
            "sex_ratio",
            bio::ne_sex_ratio_figure,
            solved("bio_ne_sex_ratio", {{"N_m", "10"}, {"N_f", "90"}}),
            true,
            165,
            {"Ne (effective population size) over N_m from 5 to 15 and N_f from 45 to 135: each of the 11 x 15 "
             "cells is one run of the model, shaded by its value (light 18 to dark 54); iso-lines at Ne = 20, "
             "30, 40, 50. Marked: the inputs given, N_m = 10, N_f = 90, Ne = 36."},
            {">number of breeding males, N_m<", ">number of breeding females, N_f<", ">Ne = 36<", "height=\"360\""}},
        BuilderCase{"sex_ratio_164_runs_left",
                    bio::ne_sex_ratio_figure,
                    solved("bio_ne_sex_ratio", {{"N_m", "10"}, {"N_f", "90"}}, 400 - 164),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"sex_ratio_without_ne",
                    bio::ne_sex_ratio_figure,
                    answered("bio_ne_sex_ratio", {{"N_m", "10"}, {"N_f", "text"}}, {}),
                    false,
                    0,
                    {},
                    {}}),
    row_name<BuilderCase>);

// ---- Builders: what the drawings hold ----

TEST(FiguresPopgen, DeFinettiCornersAndCurve) {
    // Counts of 25, 50, 25 are in exact Hardy-Weinberg proportions for p = 0.5, so the observed
    // and expected points must coincide.
    auto context = solved_context("bio_hardy_weinberg_test", typed({{"n_AA", "25"}, {"n_Aa", "50"}, {"n_aa", "25"}}));
    bio::Figure figure = bio::de_finetti_figure(context);
    ASSERT_TRUE(figure);
    auto labels = elements_of(figure->svg, "text", "talp-bt");
    ASSERT_EQ(texts_of(labels), (std::vector<std::string>{"AA", "aa", "Aa"}));
    EXPECT_EQ(labels[2].at("x"), "260.0");
    // The label sits 8 above the top corner: 65.56 - 8 = 57.56, printed as 57.6.
    EXPECT_EQ(labels[2].at("y"), "57.6");
    // In Hardy-Weinberg proportions the observed ring sits on the expected dot.
    auto expected = elements_of(figure->svg, "circle", "talp-d3");
    auto observed = elements_of(figure->svg, "circle", "talp-m");
    // One circle of each kind is in the triangle and a second one is its sample in the legend.
    ASSERT_EQ(expected.size(), 2u);
    ASSERT_EQ(observed.size(), 2u);
    EXPECT_EQ(expected[0].at("cx"), observed[0].at("cx"));
    EXPECT_EQ(expected[0].at("cy"), observed[0].at("cy"));
    // Equal shares of AA and aa cancel sideways: 0.25 x 90 + 0.5 x 260 + 0.25 x 430 = 260.
    EXPECT_EQ(observed[0].at("cx"), "260.0");
    // Both show where they coincide: the observed ring, drawn after the expected dot, is hollow and
    // round the dot; its legend sample is drawn alike.
    EXPECT_LT(figure->svg.find("<circle class=\"talp-d3\""), figure->svg.find("<circle class=\"talp-m"));
    for (const Element& ring : observed) {
        EXPECT_EQ(ring.at("style"), "fill:none;stroke-width:2");
        EXPECT_EQ(ring.at("class"), "talp-m talp-hk");
        EXPECT_GE(ring.number("r") - 1, expected[0].number("r"));  // the rim starts where the dot ends
    }
    // The curve runs from near the aa corner (p small) to near the AA corner, through the middle.
    auto curve = elements_of(figure->svg, "path", "talp-c");
    ASSERT_EQ(curve.size(), 1u);
    const std::string& d = curve[0].at("d");
    EXPECT_EQ(d.back(), ' ');  // the path data as polyline_path_data writes it
    std::vector<double> xs;
    // Stops at each M or L and reads the number after it; stod ends at the comma, so x alone is
    // taken. Moving on by one character keeps the search from finding the same letter again.
    for (size_t at = 0; (at = d.find_first_of("ML", at)) != std::string::npos; ++at)
        xs.push_back(std::stod(d.substr(at + 1)));
    // One point for each of the 49 allele frequencies named in the caption.
    ASSERT_EQ(xs.size(), 49u);
    // On the curve x = 90 p^2 + 520 p (1 - p) + 430 (1 - p)^2, which simplifies to 430 - 340 p.
    // Above 400 therefore means p below about 0.09, and below 120 means p above about 0.91.
    EXPECT_GT(xs.front(), 400);
    EXPECT_LT(xs.back(), 120);
}

TEST(FiguresPopgen, ExactTestBars) {
    auto context = solved_context("bio_hardy_weinberg_exact_test", typed(exact_30_40_30));
    bio::Figure figure = bio::hw_exact_test_figure(context);
    ASSERT_TRUE(figure);
    std::vector<Element> bars;
    // The bar for the given count has the class talp-b and the others talp-b4. Both are collected
    // in one pass to keep their order from left to right, which the index arithmetic below depends
    // on.
    for (const Element& r : elements_of(figure->svg, "rect"))
        if (r.at("class") == "talp-b" || r.at("class") == "talp-b4") bars.push_back(r);
    ASSERT_EQ(bars.size(), 51u);
    size_t highlighted = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        // The width of 4.47 is printed to one decimal. Neighbouring bars are 2 x 416 / 102 = 8.16
        // apart, so they do not touch.
        EXPECT_EQ(bars[i].at("width"), "4.5");
        // The x axis runs from -1 to 101: bar k = 2i is centred at 84 + 416 (k + 1) / 102.
        double centre = bars[i].number("x") + 4.47 / 2;
        // Printed coordinates are rounded to one decimal and can be off by 0.05, which is where
        // the tolerance of 0.06 comes from. Bar 20 is centred at 84 + 416 x 41 / 102 = 251.2.
        EXPECT_NEAR(centre, 84 + 416 * (2.0 * static_cast<double>(i) + 1) / 102, 0.06);
        if (bars[i].at("class") == "talp-b") {
            ++highlighted;
            EXPECT_EQ(i, 20u);  // k = 40
        }
    }
    EXPECT_EQ(highlighted, 1u);
    // The p-values are drawn as dots over the bars, one for each configuration.
    EXPECT_EQ(elements_of(figure->svg, "circle", "talp-d2").size(), 51u);
}

TEST(FiguresPopgen, ExactTestOddHeterozygotes) {
    // Copies of A: 2 x 2 + 1 = 5, and as many of a. Each homozygote uses up two copies, so with an
    // odd count the number of heterozygotes is odd too and the series starts at 1, not 0.
    auto context = solved_context("bio_hardy_weinberg_exact_test",
                                  typed({{"n_AA", "2"}, {"n_Aa", "1"}, {"n_aa", "2"}}));
    bio::Figure figure = bio::hw_exact_test_figure(context);
    ASSERT_TRUE(figure);
    EXPECT_EQ(context.runs, 3u);  // k = 1, 3, 5
    // The given count, k = 1, is the one highlighted bar; 3 and 5 are the other two.
    EXPECT_EQ(elements_of(figure->svg, "rect", "talp-b").size(), 1u);
    EXPECT_EQ(elements_of(figure->svg, "rect", "talp-b4").size(), 2u);
}

TEST(FiguresPopgen, DriftGridAgainstClosedForm) {
    auto context = solved_context("bio_drift_heterozygosity", typed({{"N", "10"}, {"i", "10"}, {"t", "1"}}));
    bio::Figure figure = bio::drift_heterozygosity_figure(context);
    ASSERT_TRUE(figure);
    // The given N = 10 and t = 1 are already on the fixed axes, so both stay at six values.
    EXPECT_EQ(table_labels(figure->svg, "end"),
              (std::vector<std::string>{"N 5", "N 10", "N 25", "N 50", "N 100", "N 250"}));
    EXPECT_EQ(table_labels(figure->svg, "middle"),
              (std::vector<std::string>{"t 1", "t 10", "t 25", "t 50", "t 100", "t 200"}));
    std::vector<std::string> cells = texts_of(elements_of(figure->svg, "text", "talp-ht"));
    ASSERT_EQ(cells.size(), 36u);
    const double sizes[] = {5, 10, 25, 50, 100, 250};
    const double times[] = {1, 10, 25, 50, 100, 200};
    // (1 - 1/(2N))^t to 3 significant digits, or 2 where 3 do not fit the cell.
    for (size_t r = 0; r < 6; ++r)
        for (size_t c = 0; c < 6; ++c) {
            // The model's closed form, worked out here independently of the solver. For N = 10 and
            // t = 10 it is 0.95^10 = 0.5987, which reads 0.599 at three digits.
            double retained = std::pow(1 - 1 / (2 * sizes[r]), times[c]);
            // Cell texts come row by row, six to a row, so row r and column c are at r x 6 + c.
            const std::string& cell = cells[r * 6 + c];
            EXPECT_TRUE(cell == bio::figs::format_number(3, retained) || cell == tal::format_significant(2, retained))
                << sizes[r] << " " << times[c] << ": " << cell;
        }
    auto ring = elements_of(figure->svg, "rect", "talp-c2");
    ASSERT_EQ(ring.size(), 1u);
    // Row N 10 (the second), column t 1 (the first): the ring's corner lies 1 px outside that cell.
    auto cell_rects = elements_of(figure->svg, "rect", "talp-hp");
    ASSERT_EQ(cell_rects.size(), 36u);
    // Index 6 is the second row's first cell. The ring's corner is offset by 1 so that its thick
    // stroke frames the cell without covering the number.
    EXPECT_NEAR(ring[0].number("x"), cell_rects[6].number("x") - 1, 0.06);
    EXPECT_NEAR(ring[0].number("y"), cell_rects[6].number("y") - 1, 0.06);
}

TEST(FiguresPopgen, FstGridAddsEachFrequencyToItsAxis) {
    auto context = solved_context("bio_fst", typed({{"p", "[0.2, 0.8]"}}));
    bio::Figure figure = bio::fst_figure(context);
    ASSERT_TRUE(figure);
    // The first frequency, 0.2, joins the rows and the second, 0.8, joins the columns. The axes
    // therefore differ, and swapping the subpopulations would show up here.
    EXPECT_EQ(table_labels(figure->svg, "end"), (std::vector<std::string>{"0.1", "0.2", "0.3", "0.5", "0.7", "0.9"}));
    EXPECT_EQ(table_labels(figure->svg, "middle"),
              (std::vector<std::string>{"0.1", "0.3", "0.5", "0.7", "0.8", "0.9"}));
    EXPECT_EQ(elements_of(figure->svg, "rect", "talp-c2").size(), 1u);
    // A list of three frequencies has no single place on a two-way grid, and 1.5 is not a
    // frequency. Neither adds a value to an axis, so a drawn grid keeps its five fixed values each
    // way and has no ring.
    for (const char* p : {"[0.1, 0.3, 0.5]", "[0.2, 1.5]"}) {
        auto plain = solved_context("bio_fst", typed({{"p", p}}));
        bio::Figure grid = bio::fst_figure(plain);
        // The layout is checked where the model gave an answer; inputs it turned down leave values
        // empty.
        if (!plain.answer.values.empty()) {
            ASSERT_TRUE(grid) << p;
            EXPECT_EQ(table_labels(grid->svg, "end").size(), 5u) << p;
            EXPECT_EQ(table_labels(grid->svg, "middle").size(), 5u) << p;
            EXPECT_TRUE(elements_of(grid->svg, "rect", "talp-c2").empty()) << p;
        }
    }
}

TEST(FiguresPopgen, HeterozygoteAdvantageRing) {
    // The homozygotes lose 0.2 and 0.4 against the heterozygote, so the equilibrium is 0.4 / (0.2
    // + 0.4) = 0.6667, and the ring belongs to row 0.8, column 0.6.
    auto context = solved_context("bio_heterozygote_advantage",
                                  typed({{"w_AA", "0.8"}, {"w_Aa", "1"}, {"w_aa", "0.6"}}));
    bio::Figure figure = bio::heterozygote_advantage_figure(context);
    ASSERT_TRUE(figure);
    EXPECT_EQ(table_labels(figure->svg, "end"), (std::vector<std::string>{"0.5", "0.6", "0.7", "0.8", "0.9", "0.95"}));
    auto ring = elements_of(figure->svg, "rect", "talp-c2");
    ASSERT_EQ(ring.size(), 1u);
    // The ring takes the ink of lines on cells, which stands out from the shaded cell it rings.
    EXPECT_EQ(ring[0].at("class"), "talp-c2 talp-hk");
    std::vector<Element> cells;
    for (const Element& r : elements_of(figure->svg, "rect"))
        if (r.at("class") == "talp-hp" || r.at("class") == "talp-hn" || r.at("class") == "talp-f") cells.push_back(r);
    ASSERT_EQ(cells.size(), 36u);
    EXPECT_NEAR(ring[0].number("x"), cells[3 * 6 + 1].number("x") - 1, 0.06);  // row 0.8, column 0.6
    EXPECT_NEAR(ring[0].number("y"), cells[3 * 6 + 1].number("y") - 1, 0.06);
}

std::vector<std::string> curve_classes(const std::string& svg) {
    std::vector<std::string> out;
    // Separates the data curves from other paths of the same classes by the length of their data.
    // A line of two points, such as "M90.0,360.0 L260.0,65.6 ", is 24 characters and is dropped,
    // while a curve of 40 points is far beyond 40 characters.
    for (const Element& p : elements_of(svg, "path"))
        if (p.at("class").starts_with("talp-c") && p.at("d").find(' ') != std::string::npos && p.at("d").size() > 40)
            out.push_back(p.at("class"));
    return out;
}

TEST(FiguresPopgen, HaploidSelectionCurves) {
    auto context = solved_context("bio_haploid_selection", typed({{"p0", "0.5"}, {"s", "1"}, {"t", "1"}}));
    bio::Figure figure = bio::haploid_selection_figure(context);
    ASSERT_TRUE(figure);
    // The others cycle by their place in the list: s = 0.25 (i = 0) and s = 2 (i = 3) share a colour.
    EXPECT_EQ(curve_classes(figure->svg), (std::vector<std::string>{"talp-c2", "talp-c3", "talp-c", "talp-c2"}));

    // t 100: the times are k × 2.5 to the nearest whole number, halves away from zero.
    auto later = solved_context("bio_haploid_selection", typed({{"p0", "0.5"}, {"s", "1"}, {"t", "100"}}));
    bio::Figure spread = bio::haploid_selection_figure(later);
    ASSERT_TRUE(spread);
    // The first talp-c2 path is the curve for s = 0.25, the first coefficient in the list.
    const Element first = elements_of(spread->svg, "path", "talp-c2").front();
    std::vector<double> xs;
    const std::string& d = first.at("d");
    for (size_t at = 0; (at = d.find_first_of("ML", at)) != std::string::npos; ++at)
        xs.push_back(std::stod(d.substr(at + 1)));
    // The 40 times the model is run for, and before them the starting point at t = 0.
    ASSERT_EQ(xs.size(), 41u);
    // The first five multiples of 2.5 are 0, 2.5, 5, 7.5 and 10; the halves go up to 3 and 8. At t
    // = 3 the x position is 84 + 416 x 3 / 100 = 96.48, whereas an unrounded 2.5 would give 94.4.
    const double times[] = {0, 3, 5, 8, 10};
    for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(xs[k], 84 + 416 * times[k] / 100, 0.06) << k;
    EXPECT_NEAR(xs.back(), 500, 0.06);
}

TEST(FiguresPopgen, RecessiveLethalAgainstClosedForm) {
    auto context = solved_context("bio_recessive_lethal", typed({{"q0", "0.2"}, {"t", "1"}}));
    bio::Figure figure = bio::recessive_lethal_figure(context);
    ASSERT_TRUE(figure);
    // The curve through the given q0 is drawn first and takes talp-c; the comparison curve from
    // 0.05 follows in talp-c2.
    EXPECT_EQ(curve_classes(figure->svg), (std::vector<std::string>{"talp-c", "talp-c2"}));
    // q_t = q0 / (1 + t q0): the given curve ends at t = 60 with 0.2 / 13.
    const std::string d = elements_of(figure->svg, "path", "talp-c").front().at("d");
    // The last L starts the curve's final point, and its y is the number after the next comma.
    size_t last = d.find_last_of('L');
    double y = std::stod(d.substr(d.find(',', last) + 1));
    double low = -0.01, high = 0.21;  // 0 .. 0.2 padded by 5 % of the span
    // SVG y grows downwards, so larger frequencies get smaller y. With 0.2 / 13 = 0.01538 the
    // point lies (0.01538 + 0.01) / 0.22 = 0.1154 of the way up, at 280 - 27.23 = 252.77.
    EXPECT_NEAR(y, 280 - 236 * (0.2 / 13 - low) / (high - low), 0.06);
}

TEST(FiguresPopgen, SexRatioField) {
    auto context = solved_context("bio_ne_sex_ratio", typed({{"N_m", "10"}, {"N_f", "90"}}));
    bio::Figure figure = bio::ne_sex_ratio_figure(context);
    ASSERT_TRUE(figure);
    std::vector<Element> cells;
    // The cells are picked out by their crisp-edge rendering, which tells them from the drawing's
    // other rectangles.
    for (const Element& r : elements_of(figure->svg, "rect"))
        if (r.at("shape-rendering") == "crispEdges") cells.push_back(r);
    ASSERT_EQ(cells.size(), 165u);
    // The first cell is a half cell at the lower left corner, its value Ne(5, 45) = 18 the lightest.
    EXPECT_EQ(cells[0].at("x"), "78.0");
    EXPECT_EQ(cells[0].at("fill-opacity"), "0.08");
    EXPECT_NEAR(cells[0].number("y") + cells[0].number("height"), 298, 0.06);
    // The last cell is Ne(15, 135) = 4 x 15 x 135 / 150 = 54, the largest value of the field, so
    // it gets the strongest shade.
    EXPECT_EQ(cells.back().at("fill-opacity"), "0.82");
    EXPECT_EQ(elements_of(figure->svg, "path", "talp-hk").size(), 4u);  // Ne = 20, 30, 40, 50
    std::vector<std::string> y_ticks;
    // The tick labels of the vertical axis share x = 70, which tells them from those of the
    // horizontal axis. The field starts at 45, yet the ticks stand at round numbers inside it.
    for (const Element& t : elements_of(figure->svg, "text", "talp-t"))
        if (t.at("x") == "70") y_ticks.push_back(t.text);
    EXPECT_EQ(y_ticks, (std::vector<std::string>{"60", "80", "100", "120"}));
    // The marker: Ne = 36 at (N_m 10, N_f 90), its label beside it, clear of every line and text.
    auto marker = elements_of(figure->svg, "circle", "talp-m");
    ASSERT_EQ(marker.size(), 1u);
    // The given inputs are the middle of both ranges, since each runs from half to one and a half
    // times the input. Five males right of the left edge at 78, at 34 px each, is 78 + 170 = 248.
    EXPECT_EQ(marker[0].at("cx"), "248.0");
    EXPECT_EQ(marker[0].at("cy"), "159.0");
    // On the shaded field the label takes the cells' ink.
    auto label = elements_of(figure->svg, "text", "talp-hc");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].text, "Ne = 36");
    const tal::FigureDrawing drawn = tal::read_drawing(figure->svg);
    for (const tal::DrawnText& t : drawn.texts) {
        if (t.text != "Ne = 36") continue;
        const tal::DrawnBox box = t.bounds();
        // Each term is the distance from the marker's centre to one side of the label's box,
        // positive when the marker is outside that side. The largest is the gap between them, and
        // it must stay below 30 for the label to read as belonging to the marker.
        EXPECT_LT(std::max({box.x0 - 248, 248 - box.x1, box.y0 - 159, 159 - box.y1}), 30);
        for (const tal::DrawnSegment& line : drawn.strokes) EXPECT_FALSE(tal::text_meets_segment(t, line));
        // A text would meet itself, so it is left out by comparing addresses. That works because
        // both loops take references into the same list; a copy in either loop would have an
        // address of its own.
        for (const tal::DrawnText& other : drawn.texts)
            if (&other != &t) { EXPECT_FALSE(tal::texts_meet(t, other)) << other.text; }
    }
    // No iso-line label within 30 x 22 px of the marker.
    const std::vector<Element> level_labels = elements_of(figure->svg, "text", "talp-ht");
    // Without this check the loop below would pass on a drawing that has no iso-line labels at
    // all.
    EXPECT_FALSE(level_labels.empty());
    for (const Element& t : level_labels)
        if (t.at("x") != "458.0") {
            EXPECT_TRUE(std::fabs(t.number("x") - 248) > 30 || std::fabs(t.number("y") + 3 - 159) > 22) << t.text;
        }
}

TEST(FiguresPopgen, SexRatioSmallGrids) {
    // N_f 1: 0.5 .. 1.5 holds the one whole number 1, too few for a field.
    auto thin = solved_context("bio_ne_sex_ratio", typed({{"N_m", "10"}, {"N_f", "1"}}));
    EXPECT_FALSE(bio::ne_sex_ratio_figure(thin));
    // The axes are built and checked before the first run, so a field that is too thin costs
    // nothing from the run limit.
    EXPECT_EQ(thin.runs, 0u);
    // N_m 2 and N_f 2: the whole numbers 1, 2, 3 on each axis; every run solves.
    auto small = solved_context("bio_ne_sex_ratio", typed({{"N_m", "2"}, {"N_f", "2"}}));
    bio::Figure figure = bio::ne_sex_ratio_figure(small);
    ASSERT_TRUE(figure);
    EXPECT_EQ(small.runs, 9u);
    EXPECT_NE(figure->caption.find("each of the 3 x 3 cells"), std::string::npos);
    // The remark about blank cells belongs to fields where some run gave no value. Here all nine
    // have one, so the caption must leave it out.
    EXPECT_EQ(figure->caption.find("blank cells"), std::string::npos);
}

}  // namespace
