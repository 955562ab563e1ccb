// The figures of a sample of sequences, of a fluctuating population size and of the expected
// coalescent genealogy, on the bundled model: which inputs and answers give a figure, the runs each
// spends, and where the drawn figure puts what it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "bio_test_util.hpp"
#include "figs_test_util.hpp"
#include "figure_context.hpp"
#include "figures/genetics_tree_figures.hpp"
#include "figures/population_figures.hpp"
#include "figures/sequence_figures.hpp"
#include "figures/phylogeny_figures.hpp"

namespace {

// Checks figure builders in two ways. A table of rows gives each builder a context and states
// whether a figure comes back, how many model runs are spent and which fragments the caption and
// the drawing contain. The single tests then take a drawn SVG apart into elements and compare
// coordinates, classes and labels with values worked out by hand or from a formula. Contexts come
// from the solved helpers, or from the answered helpers when a test has to choose the returned
// values itself. The optional last argument of the solved helpers is the number of runs already
// spent, and the expected counts fit a limit of 400.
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

// Adds no state of its own: it only ties the row type to the suite, because TEST_P needs a fixture
// class derived from TestWithParam. A new case is a new row in the table below, not a new test
// body.
class SampleBuilders : public ::testing::TestWithParam<BuilderCase> {};
TEST_P(SampleBuilders, FigureRunsAndTexts) { bio::test::check_builder_case(GetParam()); }

// n sequences of the given length, the i-th carrying a T at position i (when it has one).
std::string sample_of(size_t n, size_t length) {
    // With n = 3 and length = 4 this builds "TAAA ATAA AATA". Each T sits in a column of its own,
    // so as long as n is at least 2 and at most length, the sample has exactly n segregating
    // sites. A sequence whose index is past the last position stays all A.
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        std::string seq(length, 'A');
        if (i < length) seq[i] = 'T';
        // The separator goes before every sequence except the first, so the text neither starts
        // nor ends with a space.
        s += (i ? " " : "") + seq;
    }
    return s;
}

// Builds the text of a bracketed list, for example "[50, 50, 50]" for n = 3 and value = 50, in the
// same form as the hand-written sizes inputs. With n = 0 it gives "[]".
std::string sizes_of(size_t n, int value) {
    std::string s = "[";
    for (size_t i = 0; i < n; ++i) s += (i ? ", " : "") + std::to_string(value);
    return s + "]";
}

// Stand as the answer of rows that test the builder's own checks, so they need not agree with the
// sample. The 12 by 40 sample has 12 segregating sites, for instance, while S here says 2. When
// such a row expects no figure, the cause is the input and not an absent value.
const std::vector<std::pair<std::string, Value>> watterson_values = {
    {"S", Value::number(2.0)}, {"theta", Value::number(1.0)}, {"theta_site", Value::number(0.1)}};
// Holds both values the sample figure asks for. The rows that test an absent value therefore write
// their own list with just D or just k.
const std::vector<std::pair<std::string, Value>> tajima_values = {{"D", Value::number(0.5)}, {"k", Value::number(1.0)}};
// The last three of the six columns vary, with 1, 2 and 3 T among the four sequences. They differ
// in 3 + 4 + 3 = 10 of the 6 pairs' comparisons, so k = 10 / 6 = 1.667. Watterson's theta is 3 /
// (1 + 1/2 + 1/3) = 1.636. The rows and tests that use this sample expect these figures, so
// changing it means working them out again.
const std::string tajima_worked = "AAAAAA AAAAAT AAAATT AAATTT";

// Limits are tested from both sides: 12 sequences of 40 letters are drawn while 13 sequences or 41
// letters are not, and 40 sizes are drawn while 41 are not. The expected run count matters for
// refused figures too, because it shows how far a builder got. A missing k costs the Tajima sample
// figure no run, so it is noticed before the Watterson run, whereas the bars figure spends all
// four runs before a missing D stops it. The first list of texts belongs to the caption, the
// second to the SVG.
INSTANTIATE_TEST_SUITE_P(
    FiguresSamples, SampleBuilders,
    ::testing::Values(
        BuilderCase{
            "watterson_worked",
            bio::watterson_theta_figure,
            solved("bio_watterson_theta", {{"seqs", "AAAA AAAT AATT"}}),
            true,
            0,
            {"A sample of 3 aligned sequences; the 2 segregating sites (marked s, read from the sample)",
             "The model counts S = 2 segregating sites and returns Watterson's theta = 1.333 (0.3333 per site)."},
            {">S = 2, theta = 1.333, theta per site = 0.3333<"}},
        BuilderCase{"watterson_12_of_40",
                    bio::watterson_theta_figure,
                    answered("bio_watterson_theta", {{"seqs", sample_of(12, 40)}}, watterson_values),
                    true,
                    0,
                    {"A sample of 12 aligned sequences"},
                    {}},
        BuilderCase{"watterson_13_sequences",
                    bio::watterson_theta_figure,
                    answered("bio_watterson_theta", {{"seqs", sample_of(13, 40)}}, watterson_values),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"watterson_41_letters",
                    bio::watterson_theta_figure,
                    answered("bio_watterson_theta", {{"seqs", sample_of(12, 41)}}, watterson_values),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"watterson_one_sequence",
                    bio::watterson_theta_figure,
                    answered("bio_watterson_theta", {{"seqs", "AAAT"}}, watterson_values),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"watterson_unequal_lengths",
                    bio::watterson_theta_figure,
                    answered("bio_watterson_theta", {{"seqs", "AAAT AAT"}}, watterson_values),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"watterson_without_seqs",
                    bio::watterson_theta_figure,
                    answered("bio_watterson_theta", {}, watterson_values),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"watterson_without_theta_site",
                    bio::watterson_theta_figure,
                    answered("bio_watterson_theta", {{"seqs", "AAAA AAAT"}},
                             {{"S", Value::number(1.0)}, {"theta", Value::number(1.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{
            "watterson_large_s_significant",
            bio::watterson_theta_figure,
            answered("bio_watterson_theta", {{"seqs", "AAAA AAAT"}},
                     {{"S", Value::number(2.5)}, {"theta", Value::number(1.0)}, {"theta_site", Value::number(0.25)}}),
            true,
            0,
            {"counts S = 2.5 segregating sites"},
            {}},
        BuilderCase{"diversity_worked",
                    bio::nucleotide_diversity_figure,
                    solved("bio_nucleotide_diversity", {{"seqs", "aaaa AAAT AATT"}}),
                    true,
                    0,
                    {"The model returns the mean number of differences between two sequences k = 1.333 and the "
                     "nucleotide diversity pi = 0.3333."},
                    {">k = 1.333, pi = 0.3333<"}},
        BuilderCase{"diversity_no_segregating_site",
                    bio::nucleotide_diversity_figure,
                    answered("bio_nucleotide_diversity", {{"seqs", "ACGT ACGT"}},
                             {{"k", Value::number(0.0)}, {"pi", Value::number(0.0)}}),
                    true,
                    0,
                    {"A sample of 2 aligned sequences; the 0 segregating sites"},
                    {}},
        BuilderCase{"diversity_without_pi",
                    bio::nucleotide_diversity_figure,
                    answered("bio_nucleotide_diversity", {{"seqs", "ACGT ACGA"}}, {{"k", Value::number(1.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"tajima_sample_worked",
                    bio::tajima_d_sample_figure,
                    solved("bio_tajima_d", {{"seqs", tajima_worked}}),
                    true,
                    1,
                    {"the mean pairwise difference k = 1.667 (returned with D) with Watterson's theta = 1.636 (the "
                     "model's Watterson capability on the same sample); the model returns D = 0.1677."},
                    {">D = 0.1677, k = 1.667<", ">Watterson's theta:<", ">1.636<"}},
        BuilderCase{"tajima_sample_at_the_run_limit",
                    bio::tajima_d_sample_figure,
                    solved("bio_tajima_d", {{"seqs", tajima_worked}}, 400),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"tajima_sample_watterson_fails",
                    bio::tajima_d_sample_figure,
                    answered("bio_tajima_d", {{"seqs", "AAAA"}}, tajima_values),
                    false,
                    1,
                    {},
                    {}},
        // The Watterson run comes first, so a sample the panel cannot draw still spends it.
        BuilderCase{"tajima_sample_13_sequences",
                    bio::tajima_d_sample_figure,
                    answered("bio_tajima_d", {{"seqs", sample_of(13, 20)}}, tajima_values),
                    false,
                    1,
                    {},
                    {}},
        BuilderCase{"tajima_sample_without_k",
                    bio::tajima_d_sample_figure,
                    answered("bio_tajima_d", {{"seqs", tajima_worked}}, {{"D", Value::number(0.5)}}),
                    false,
                    0,
                    {},
                    {}},
        // Four runs: three fixed samples and the given one; the given run refused gives no bars.
        BuilderCase{"tajima_bars_given_refused",
                    bio::tajima_d_bars_figure,
                    solved("bio_tajima_d", {{"seqs", tajima_worked}}, 399),
                    false,
                    1,
                    {},
                    {}},
        BuilderCase{"tajima_bars_given_fails",
                    bio::tajima_d_bars_figure,
                    answered("bio_tajima_d", {{"seqs", "AAAA AAAA AAAA AAAA"}}, tajima_values),
                    false,
                    4,
                    {},
                    {}},
        BuilderCase{"tajima_bars_without_d",
                    bio::tajima_d_bars_figure,
                    answered("bio_tajima_d", {{"seqs", tajima_worked}}, {{"k", Value::number(1.0)}}),
                    false,
                    4,
                    {},
                    {}},
        BuilderCase{"fluctuating_worked",
                    bio::fluctuating_ne_figure,
                    solved("bio_ne_fluctuating_size", {{"sizes", "[1000, 10, 1000]"}}),
                    true,
                    0,
                    {"Census sizes [1000, 10, 1000] in successive generations (logarithmic axis): the model returns "
                     "the effective size Ne = 29.41, the harmonic mean, which a bottleneck drags below the arithmetic "
                     "mean 670 (computed from the sizes for comparison); heterozygosity retained 0.9491."},
                    {">Ne = 29.41<", ">arithmetic mean<", ">Ne (harmonic mean)<", ">generation<"}},
        BuilderCase{"fluctuating_40_sizes",
                    bio::fluctuating_ne_figure,
                    solved("bio_ne_fluctuating_size", {{"sizes", sizes_of(40, 50)}}),
                    true,
                    0,
                    {},
                    {}},
        BuilderCase{"fluctuating_41_sizes",
                    bio::fluctuating_ne_figure,
                    solved("bio_ne_fluctuating_size", {{"sizes", sizes_of(41, 50)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"fluctuating_zero_size",
                    bio::fluctuating_ne_figure,
                    answered("bio_ne_fluctuating_size", {{"sizes", "[100, 0, 100]"}},
                             {{"Ne", Value::number(1.0)}, {"retained", Value::number(0.5)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"fluctuating_negative_size",
                    bio::fluctuating_ne_figure,
                    answered("bio_ne_fluctuating_size", {{"sizes", "[100, -5, 100]"}},
                             {{"Ne", Value::number(1.0)}, {"retained", Value::number(0.5)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"fluctuating_without_retained",
                    bio::fluctuating_ne_figure,
                    answered("bio_ne_fluctuating_size", {{"sizes", "[100, 10]"}}, {{"Ne", Value::number(18.18)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{
            "coalescent_worked",
            bio::coalescent_genealogy_figure,
            solved("bio_coalescent_times", {{"n", "8"}, {"Ne", "1000"}}),
            true,
            7,
            {"Expected genealogy of 8 gene copies in a population of effective size Ne = 1000: the dashed levels",
             "The given n has t_mrca = 3500."},
            {">Ne = 1000: T(8) = 3500 generations<", ">n = 8, t_mrca = 3500 generations<", ">MRCA<",
             ">8 gene copies sampled now<", ">generations back<", "height=\"344\""}},
        // Five runs left: the sixth is refused, so the figure goes entirely, after the five it spent.
        BuilderCase{"coalescent_one_run_refused",
                    bio::coalescent_genealogy_figure,
                    solved("bio_coalescent_times", {{"n", "8"}, {"Ne", "1000"}}, 395),
                    false,
                    5,
                    {},
                    {}},
        BuilderCase{"coalescent_without_ne",
                    bio::coalescent_genealogy_figure,
                    answered("bio_coalescent_times", {{"n", "2"}, {"Ne", "1000"}}, {{"t_mrca", Value::number(2000.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"coalescent_ne_not_finite",
                    bio::coalescent_genealogy_figure,
                    [] {
                        // Starts from a complete, solved context and spoils one value, so nothing
                        // but the non-finite Ne can be the reason for the refusal. The expected
                        // count of 0 runs means the value has to be rejected before the builder
                        // starts on the genealogy's model runs.
                        auto c = solved_context("bio_coalescent_times", typed({{"n", "2"}, {"Ne", "1000"}}));
                        // The binding has to be a reference: with a copy, the NAN would be lost
                        // and the context would still hold its finite Ne.
                        for (auto& [name, x] : c.answer.si)
                            if (name == "Ne") x = NAN;
                        return c;
                    },
                    false,
                    0,
                    {},
                    {}}),
    row_name<BuilderCase>);

// The reader hands out one sequence per call and reports the end by returning nothing. Commas and
// white space both separate, and a run of them counts as one separator, so no empty sequence comes
// out. A text made only of separators gives the same result as an empty one.
TEST(FiguresSamples, ReadingASample) {
    struct Case {
        std::string text;
        std::vector<std::u32string> pieces;
    };
    const std::vector<Case> cases = {
        {"acgt,ACGT", {U"ACGT", U"ACGT"}},
        {" ,, aT\u3000 g\u00e9\t\n", {U"AT", U"G\u00e9"}},  // Unicode white space; only a-z change case
        {"", {}},
        {" , ,", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::u32string> pieces;
        // The cursor carries the reading position from one call to the next. It must start at 0
        // for each text and live outside the loop, otherwise the first sequence would be read
        // again and again.
        size_t cursor = 0;
        while (auto next = bio::next_sample_sequence(c.text, cursor)) pieces.emplace_back(next->begin(), next->end());
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

// The arguments after the sample and its flags are a column counted from 0 and the letter to
// class. The expected classes fit a comparison with the first sequence: its own letter gets
// talp-b4 in a segregating column, and a different letter gets talp-b.
TEST(FiguresSamples, LetterClasses) {
    std::vector<bio::SampleSequence> sample = {{U'A', U'A', U'A'}, {U'A', U'T', U'A'}};
    std::vector<bool> segregating = {false, true, false};
    // Both sequences have A in column 0, so there is nothing to highlight and the class is empty.
    // The panel tests below see talp-f on the cells of such columns.
    EXPECT_EQ(bio::sample_letter_class(sample, segregating, 0, U'A'), "");
    EXPECT_EQ(bio::sample_letter_class(sample, segregating, 1, U'A'), "talp-b4");
    EXPECT_EQ(bio::sample_letter_class(sample, segregating, 1, U'T'), "talp-b");
    // Column 2 is flagged as not segregating, yet a G, which differs from the A there, still gets
    // talp-b. The difference therefore counts before the flag does.
    EXPECT_EQ(bio::sample_letter_class(sample, segregating, 2, U'G'), "talp-b");
}

// Three sequences of four letters: w is 30, rows at 30, 64 and 98, the values at 148.
TEST(FiguresSamples, WattersonPanelGeometry) {
    auto context = solved_context("bio_watterson_theta", typed({{"seqs", "AAAA AAAT AATT"}}));
    bio::Figure figure = bio::watterson_theta_figure(context);
    ASSERT_TRUE(figure);
    // The class talp-bt alone does not single out the markers, so the text "s" is compared as
    // well.
    std::vector<std::string> markers;
    for (const Element& t : elements_of(figure->svg, "text", "talp-bt"))
        if (t.text == "s") markers.push_back(t.at("x") + "," + t.at("y"));
    // The two markers are 30 apart, which is one column width w. They name the columns where AAAA,
    // AAAT and AATT disagree.
    EXPECT_EQ(markers, (std::vector<std::string>{"134.0,22", "164.0,22"}));  // columns 3 and 4
    std::vector<std::string> tops;
    std::vector<std::string> classes;
    for (const Element& r : elements_of(figure->svg, "rect")) {
        // A letter cell is 28 wide, the column width of 30 less a gap of 2, and this width tells
        // the cells from other rectangles. Attributes are compared as text, so the one decimal in
        // "28.0" is part of the check.
        if (r.at("width") != "28.0") continue;
        // Stores a y only when it changes, which folds the four cells of a row into one entry. The
        // three expected tops thus also prove that cells are drawn row by row; column by column,
        // the list would have twelve entries.
        if (tops.empty() || tops.back() != r.at("y")) tops.push_back(r.at("y"));
        classes.push_back(r.at("class"));
    }
    EXPECT_EQ(tops, (std::vector<std::string>{"30.0", "64.0", "98.0"}));
    // One line of the list per sequence. In column 4 the letters are A, T and T, and the single A
    // still gets talp-b4, so the class follows the first sequence and not the majority.
    EXPECT_EQ(classes, (std::vector<std::string>{"talp-f", "talp-f", "talp-b4", "talp-b4",  //
                                                 "talp-f", "talp-f", "talp-b4", "talp-b",   //
                                                 "talp-f", "talp-f", "talp-b", "talp-b"}));
    std::vector<std::string> numbers;
    for (const Element& t : elements_of(figure->svg, "text", "talp-t"))
        numbers.push_back(t.text + "@" + t.at("x") + "," + t.at("y"));
    // Each row number has its baseline 19.8 below the top of its row: 30 + 19.8 = 49.8, then 83.8
    // and 117.8.
    EXPECT_EQ(numbers, (std::vector<std::string>{"1@52,49.8", "2@52,83.8", "3@52,117.8"}));
    auto label = elements_of(figure->svg, "text", "talp-lt");
    // Has to stop the test when it fails, because the lines after it index the first element.
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].text, "returned:");
    EXPECT_EQ(label[0].at("y"), "148.0");
    // The height leaves 20 below the value row at 148.
    EXPECT_NE(figure->svg.find("height=\"168\""), std::string::npos);
}

// Uses the widest sample the panel accepts, 40 letters, together with two identical sequences, so
// the narrow layout and the absence of markers are tested at once.
TEST(FiguresSamples, PanelWithoutSegregatingSites) {
    std::string seq(40, 'G');
    auto context = bio::test::answered_context("bio_nucleotide_diversity", typed({{"seqs", seq + "," + seq}}),
                                               {{"k", Value::number(0.0)}, {"pi", Value::number(0.0)}});
    bio::Figure figure = bio::nucleotide_diversity_figure(context);
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->svg.find(">s</text>"), std::string::npos);
    // No width filter here: every rectangle in the drawing has to carry the neutral class, so a
    // single highlighted cell anywhere fails the test.
    for (const Element& r : elements_of(figure->svg, "rect")) EXPECT_EQ(r.at("class"), "talp-f");
    EXPECT_NE(figure->svg.find("height=\"120\""), std::string::npos);  // two rows of 11 px are shorter than that
}

// A sample text is a user's input: its characters are escaped in the letters, raw in the caption.
TEST(FiguresSamples, LettersEscaped) {
    // "<" stands inside a sequence: glued to either end of one it would be a mark, which the reader refuses.
    auto context = bio::test::answered_context("bio_nucleotide_diversity", typed({{"seqs", "A<A &\"'"}}),
                                               {{"k", Value::number(1.0)}, {"pi", Value::number(0.5)}});
    // The text splits at the space into two sequences of three letters, A<A and &"', so the
    // equal-length rule holds and the panel is drawn.
    bio::Figure figure = bio::nucleotide_diversity_figure(context);
    ASSERT_TRUE(figure);
    // Each letter is a text element of its own, so the escaped form stands directly between the
    // end of one tag and the start of the next.
    EXPECT_NE(figure->svg.find(">&lt;<"), std::string::npos);
    EXPECT_NE(figure->svg.find(">&amp;<"), std::string::npos);
    EXPECT_NE(figure->svg.find(">&quot;<"), std::string::npos);
    // The caption has to repeat the input exactly as typed. Escaping it here as well would show
    // the reader &lt; in place of the character.
    EXPECT_NE(figure->caption.find("seqs = A<A &\"'"), std::string::npos) << figure->caption;
}

// The bars figure runs the model for the given sample again along with its three fixed samples,
// which makes four runs from a counter that starts at 0.
TEST(FiguresSamples, TajimaBars) {
    auto context = solved_context("bio_tajima_d", typed({{"seqs", tajima_worked}}));
    bio::Figure figure = bio::tajima_d_bars_figure(context);
    ASSERT_TRUE(figure);
    EXPECT_EQ(context.runs, 4u);
    EXPECT_EQ(figure->kind, "bars");
    EXPECT_EQ(figure->title, "Tajima's D for rare and intermediate-frequency variants");
    std::vector<std::string> classes;
    for (const Element& r : elements_of(figure->svg, "rect"))
        if (r.at("class").starts_with("talp-b")) classes.push_back(r.at("class"));
    // The given sample is the second bar and the only one with talp-b; the fixed samples share
    // talp-b4. The order matches the labels below and the order of the values in the caption,
    // which rise from -1.337 to 2.006.
    EXPECT_EQ(classes, (std::vector<std::string>{"talp-b4", "talp-b", "talp-b4", "talp-b4"}));
    std::vector<std::string> labels;
    for (const Element& t : elements_of(figure->svg, "text", "talp-t"))
        if (t.at("y") == "298" || t.attrs.count("transform") != 0) labels.push_back(t.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"rare variants", "given", "mixed", "intermediate"}));
    EXPECT_NE(figure->svg.find(">given sample: D = 0.1677<"), std::string::npos);
    // Rare variants pull D below 0, intermediate frequencies push it above.
    EXPECT_NE(figure->caption.find(
                  "D above 0): rare variants -1.337, given 0.1677, mixed 0.768, intermediate 2.006. Your inputs:"),
              std::string::npos)
        << figure->caption;
}

// A fixed sample that fails is left out; the others keep their order.
TEST(FiguresSamples, TajimaBarsAfterARefusedRun) {
    // With 397 runs spent, three remain, and the fourth is refused. The intermediate sample is the
    // one left out, so its run comes last. In the table, a start at 399 loses the whole figure,
    // because there the given sample's run is among those refused.
    auto context = solved_context("bio_tajima_d", typed({{"seqs", tajima_worked}}), 397);
    bio::Figure figure = bio::tajima_d_bars_figure(context);
    ASSERT_TRUE(figure);
    EXPECT_EQ(context.runs, 400u);
    EXPECT_NE(figure->caption.find("D above 0): rare variants -1.337, given 0.1677, mixed 0.768. Your inputs:"),
              std::string::npos)
        << figure->caption;
    // Two talp-b4 bars remain, rare variants and mixed; the given bar has a class of its own and
    // is not counted.
    EXPECT_EQ(elements_of(figure->svg, "rect", "talp-b4").size(), 2u);
}

// [1000, 10, 1000]: the bars stand on 5, half the smallest size, on an axis from 4 to 2500.
TEST(FiguresSamples, FluctuatingBarsAndLines) {
    auto context = solved_context("bio_ne_fluctuating_size", typed({{"sizes", "[1000, 10, 1000]"}}));
    bio::Figure figure = bio::fluctuating_ne_figure(context);
    ASSERT_TRUE(figure);
    // Rebuilds the figure's axis to get expected positions: 4 lies at y = 280, 2500 at y = 44, and
    // the last argument makes it logarithmic. Size 1000 then falls at about 77.6 and size 10 at
    // about 246.4. SVG y grows downwards, so the larger size has the smaller y.
    bio::figs::Axis axis{4, 2500, 280, 44, true};
    auto bars = elements_of(figure->svg, "rect", "talp-b4");
    ASSERT_EQ(bars.size(), 3u);
    std::vector<double> tops;
    for (const Element& bar : bars) {
        EXPECT_EQ(bar.at("width"), "60.0");
        // The bottom edge is the sum of two printed numbers, each rounded to one decimal, so the
        // error can reach 0.1. The tops are single printed numbers and get by with 0.051.
        EXPECT_NEAR(bar.number("y") + bar.number("height"), tal::axis_position(axis, 5), 0.11);
        tops.push_back(bar.number("y"));
    }
    EXPECT_NEAR(tops[0], tal::axis_position(axis, 1000), 0.051);
    EXPECT_NEAR(tops[1], tal::axis_position(axis, 10), 0.051);
    // Equal sizes have to print the same coordinate, so this needs no tolerance.
    EXPECT_EQ(tops[0], tops[2]);
    auto mean = elements_of(figure->svg, "path", "talp-c4");
    auto ne = elements_of(figure->svg, "path", "talp-c");
    ASSERT_FALSE(mean.empty());
    ASSERT_FALSE(ne.empty());
    // The dash pattern is what sets the arithmetic mean apart from Ne, whose line is solid.
    EXPECT_EQ(mean[0].at("stroke-dasharray"), "6 4");
    EXPECT_EQ(ne[0].at("stroke-dasharray"), "");
    // Reads the y of the path's first point, the number after the first comma; std::stod stops at
    // the first character that is not part of it. One point is enough because both lines are
    // horizontal.
    auto y_of = [](const Element& path) { return std::stod(path.at("d").substr(path.at("d").find(',') + 1)); };
    EXPECT_NEAR(y_of(mean[0]), tal::axis_position(axis, 670), 0.051);
    // The harmonic mean is 3 / (1/1000 + 1/10 + 1/1000) = 3 / 0.102 = 29.41. The arithmetic mean
    // above is 2010 / 3 = 670.
    EXPECT_NEAR(y_of(ne[0]), tal::axis_position(axis, 3 / 0.102), 0.051);
    std::vector<std::string> labels;
    for (const Element& t : elements_of(figure->svg, "text", "talp-t"))
        if (t.at("y") == "296") labels.push_back(t.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "3"}));
}

// With 25 generations, only every fifth number is written, counting from 1 and not from 0, while
// all 25 bars are still drawn. The three-generation test above expects every number.
TEST(FiguresSamples, FluctuatingLabelsEveryFifthGeneration) {
    auto context = solved_context("bio_ne_fluctuating_size", typed({{"sizes", sizes_of(25, 100)}}));
    bio::Figure figure = bio::fluctuating_ne_figure(context);
    ASSERT_TRUE(figure);
    std::vector<std::string> labels;
    for (const Element& t : elements_of(figure->svg, "text", "talp-t"))
        if (t.at("y") == "296") labels.push_back(t.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "6", "11", "16", "21"}));
    EXPECT_EQ(elements_of(figure->svg, "rect", "talp-b4").size(), 25u);
}

// The expected genealogy against the closed form T(k) = 4 Ne (1 - 1/k), with Ne 1000 and T(8) 3500.
TEST(FiguresSamples, CoalescentLevelsFromTheClosedForm) {
    auto context = solved_context("bio_coalescent_times", typed({{"n", "8"}, {"Ne", "1000"}}));
    bio::Figure figure = bio::coalescent_genealogy_figure(context);
    ASSERT_TRUE(figure);
    const double ne = 1000;
    // T(k) is the expected time for k copies to reach their common ancestor, so T(8) - T(j) is how
    // far back the eight copies are down to j lineages. For j = 5 that is 3500 - 3200 = 300
    // generations.
    auto closed = [ne](int k) { return k == 1 ? 0.0 : 4 * ne * (1 - 1.0 / k); };
    const double t8 = closed(8);
    std::vector<double> levels;
    for (const Element& p : elements_of(figure->svg, "path", "talp-c4")) {
        EXPECT_EQ(p.at("stroke-dasharray"), "5 4");
        levels.push_back(std::stod(p.at("d").substr(p.at("d").find(',') + 1)));
    }
    ASSERT_EQ(levels.size(), 7u);
    // The levels are drawn from seven lineages down to one, hence the index 7 - j. The time axis
    // puts the present at y = 290 and the ancestor 240 px above it: level 5 lies at 290 - 240 *
    // 300 / 3500 = 269.4.
    for (int j = 7; j >= 1; --j) EXPECT_NEAR(levels[7 - j], 290 - 240 * (t8 - closed(j)) / t8, 0.051) << j;
    EXPECT_EQ(levels.back(), 50.0);
    // Level 6 lies 6.5 px above level 7 and goes unlabelled; level 5 is 15.7 px from level 7.
    std::vector<std::string> labels;
    for (const Element& t : elements_of(figure->svg, "text", "talp-t")) labels.push_back(t.text);
    // The 166.7 of level 6 is the one absent here. The other six labels are the times T(8) - T(j),
    // from the most recent join to the oldest.
    EXPECT_EQ(labels, (std::vector<std::string>{"71.43", "300", "500", "833.3", "1500", "3500"}));
    std::vector<std::string> tips;
    for (const Element& c : elements_of(figure->svg, "circle", "talp-kd"))
        tips.push_back(c.at("cx") + "," + c.at("cy"));
    EXPECT_EQ(tips, (std::vector<std::string>{"110.0,290", "158.6,290", "207.1,290", "255.7,290", "304.3,290",
                                              "352.9,290", "401.4,290", "450.0,290"}));
    // The joins by tip number: 1-2, 4-5, 0-(1,2), 6-7, (0,1,2)-3, (4,5)-(6,7), the two halves.
    auto tip = [](double k) { return 110 + k * 340 / 7; };
    // Each pair holds the x of the two lineages that meet, and a joined lineage continues from the
    // midpoint of its pair. The order is that of the joins going back in time, so a pair may only
    // use tips and earlier joins.
    std::vector<std::pair<double, double>> joins = {
        {tip(1), tip(2)},
        {tip(4), tip(5)},
        {tip(0), (tip(1) + tip(2)) / 2},
        {tip(6), tip(7)},
        {(tip(0) + (tip(1) + tip(2)) / 2) / 2, tip(3)},
        {(tip(4) + tip(5)) / 2, (tip(6) + tip(7)) / 2},
    };
    // Added after the list is complete because it reads entries 4 and 5. The left half stands at
    // about 201.1 and the right half at about 377.1.
    joins.push_back({(joins[4].first + joins[4].second) / 2, (joins[5].first + joins[5].second) / 2});
    std::vector<std::pair<double, double>> drawn;
    for (const Element& p : elements_of(figure->svg, "path", "talp-k")) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Requires all four numbers to be read, so a path of another shape fails here and does not
        // pass as a line at 0,0.
        ASSERT_EQ(std::sscanf(p.at("d").c_str(), "M%lf,%lf L%lf,%lf", &x1, &y1, &x2, &y2), 4);
        // Keeps the horizontal joins and drops the other lines of the tree. Exact comparison works
        // because both ends of a join are parsed from the same printed y.
        if (y1 == y2) drawn.emplace_back(x1, x2);
    }
    // Eight copies need seven joins to become one. The check also protects the indexing of drawn
    // in the loop below.
    ASSERT_EQ(drawn.size(), joins.size());
    for (size_t i = 0; i < joins.size(); ++i) {
        EXPECT_NEAR(drawn[i].first, joins[i].first, 0.051) << i;
        EXPECT_NEAR(drawn[i].second, joins[i].second, 0.051) << i;
    }
    auto ancestor = elements_of(figure->svg, "circle", "talp-m");
    ASSERT_EQ(ancestor.size(), 1u);
    EXPECT_EQ(ancestor[0].at("cy"), "50.0");
    // The ancestor sits midway between the two halves, at about 289.1, and on the topmost level at
    // y = 50.
    EXPECT_NEAR(ancestor[0].number("cx"), (joins[6].first + joins[6].second) / 2, 0.051);
}

// The genealogy is of eight copies whatever n is given: only the value row and the caption's last
// sentence follow the given n.
TEST(FiguresSamples, CoalescentSameForEveryN) {
    // Splits one figure into the drawing, the value row and the caption, so that the part which
    // must not depend on n can be compared as a whole string.
    auto drawing = [](const char* n) {
        auto context = solved_context("bio_coalescent_times", typed({{"n", n}, {"Ne", "1000"}}));
        bio::Figure figure = bio::coalescent_genealogy_figure(context);
        EXPECT_TRUE(figure);
        // A fatal ASSERT cannot be used in a lambda that returns a value, since it expands to a
        // plain return. This line leaves by hand before the empty figure is dereferenced.
        if (!figure) return std::make_tuple(std::string(), std::string(), std::string());
        const std::string& svg = figure->svg;
        EXPECT_EQ(figure->title, "Expected coalescent genealogy of eight gene copies");
        EXPECT_EQ(elements_of(svg, "circle", "talp-kd").size(), 8u);
        EXPECT_EQ(elements_of(svg, "path", "talp-c4").size(), 7u);
        size_t from = svg.find("<text class=\"talp-mt\" x=\"16\"");
        // The "given:" label begins the value row and marks the cut: what comes before it has to
        // be identical for every n, what follows may differ.
        size_t to = svg.find("<text class=\"talp-lt\" x=\"16\" y=\"334.0\">given:</text>");
        EXPECT_NE(to, std::string::npos);
        return std::make_tuple(svg.substr(from, to - from), svg.substr(to), figure->caption);
    };
    auto [two, two_row, two_caption] = drawing("2");
    auto [forty, forty_row, forty_caption] = drawing("40");
    // Compares the complete markup between the two cuts, so any coordinate, label or class that
    // followed n would show up.
    EXPECT_EQ(two, forty);
    EXPECT_NE(two.find(">Ne = 1000: T(8) = 3500 generations<"), std::string::npos);
    // The closed form gives T(2) = 4000 * (1 - 1/2) = 2000 and T(40) = 4000 * (1 - 1/40) = 3900.
    EXPECT_NE(two_row.find(">n = 2, t_mrca = 2000 generations<"), std::string::npos);
    EXPECT_NE(forty_row.find(">n = 40, t_mrca = 3900 generations<"), std::string::npos);
    EXPECT_TRUE(two_caption.ends_with(" The given n has t_mrca = 2000. Your inputs: n = 2, Ne = 1000.")) << two_caption;
    EXPECT_TRUE(forty_caption.ends_with(" The given n has t_mrca = 3900. Your inputs: n = 40, Ne = 1000.")) << forty_caption;
}

}  // namespace
