// The figures of crosses and pedigrees on the bundled model: genotypes read for drawing, the
// Punnett grid and its shading, the offspring and phenotype figures, the pedigree by generation,
// the haplotype table and the inbreeding of five kinds of related parents.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bio_test_util.hpp"
#include "figs_test_util.hpp"
#include "figure_context.hpp"
#include "figures/genetics_tree_figures.hpp"
#include "figures/pedigree_figures.hpp"
#include "figures/population_figures.hpp"
#include "figures/kit_punnett.hpp"
#include "figures/model_figures.hpp"

namespace {

// Checks the genetics figures from their parts up to the finished list. Genotype text is read into
// allele pairs, these give gametes, two sets of gametes give a Punnett grid, and the grid is drawn
// as SVG; pedigree text is likewise read into parent and child pairs before it is laid out by
// generation. The builders then run on a context, either a solved one or one whose outputs the
// test hands in, which allows answers that disagree with their inputs. Positions, widths and
// classes are compared as the exact text in the SVG, so a change of layout or number format shows
// up here.
BIO_PRINT_ROWS_BY_NAME()

using bio::test::answered;
using bio::test::answered_context;
using bio::test::BuilderCase;
using bio::test::Element;
using bio::test::elements_of;
using bio::test::row_name;
using bio::test::solved;
using bio::test::solved_context;
using bio::test::typed;
using tal::json::Value;

// ---- Genotypes read for drawing (the procedures' reader, at most three genes) ----

struct GenotypeCase {
    // Names the row in the test output.
    const char* name;
    std::string text;
    // Nothing here means that the reader must refuse the text; genes is then 0 and is not looked
    // at.
    std::optional<std::string> genotype;  // its genotype text, or nothing
    size_t genes;
};
// The reader takes one to three genes written without separators, each as the two cases of one
// letter or that letter twice.
class ReadGenotype : public ::testing::TestWithParam<GenotypeCase> {};
TEST_P(ReadGenotype, AsTheCrossesReadIt) {
    const GenotypeCase& c = GetParam();
    std::optional<bio::FigureGenotype> g = bio::read_figure_genotype(c.text);
    // Stops the test on a mismatch, since the lines below read both optionals.
    ASSERT_EQ(g.has_value(), c.genotype.has_value());
    if (!g) return;
    // The text form puts the upper case letter first, so "aA" comes back as "Aa" even though the
    // stored pair keeps the order it was typed in.
    EXPECT_EQ(bio::genotype_text(*g), *c.genotype);
    EXPECT_EQ(g->size(), c.genes);
}
// The refused rows differ from accepted ones by a single fault: a fourth gene, a blank or slash,
// an unpaired letter, a gene given twice, or letters outside ASCII. "Aa x aa" is refused as a
// whole, so a cross typed into one parent field gets no figure.
INSTANTIATE_TEST_SUITE_P(FiguresCross, ReadGenotype,
                         ::testing::Values(GenotypeCase{"cross_sign_x_is_a_letter", "Aa x aa", std::nullopt, 0},
                                           GenotypeCase{"blank_between_genes", "Aa Bb", std::nullopt, 0},
                                           GenotypeCase{"one_gene_spaced", "A a", std::nullopt, 0},
                                           GenotypeCase{"four_genes", "AaBbCcDd", std::nullopt, 0},
                                           GenotypeCase{"two_genes_in_one_pair", "Ab", std::nullopt, 0},
                                           GenotypeCase{"slash_and_digits", "Aa/Bb 2", std::nullopt, 0},
                                           GenotypeCase{"one_gene_twice", "AaAa", std::nullopt, 0},
                                           GenotypeCase{"two_genes", "AaBb", "AaBb", 2},
                                           GenotypeCase{"lower_first_is_written_upper_first", "aA", "Aa", 1},
                                           GenotypeCase{"three_genes", "AaBbCc", "AaBbCc", 3},
                                           GenotypeCase{"odd_count", "AaB", std::nullopt, 0},
                                           GenotypeCase{"no_letters", "12 ", std::nullopt, 0},
                                           GenotypeCase{"letters_beyond_ascii", "\xC3\xA9\xC3\xA9", std::nullopt, 0},
                                           GenotypeCase{"accented_case_differs", "\xC3\x89\xC3\xA9", std::nullopt, 0}),
                         row_name<GenotypeCase>);

// The typed order matters later: it sets the order of the gametes and so which row or column of
// the grid comes first.
TEST(FiguresCross, AllelesKeepTheirWrittenOrder) {
    std::optional<bio::FigureGenotype> g = bio::read_figure_genotype("aA");
    ASSERT_TRUE(g);
    EXPECT_EQ((*g)[0], (bio::AllelePair{U'a', U'A'}));
}

TEST(FiguresCross, GametesLastGeneFastest) {
    // Each gene doubles the count, so two genes give 2 × 2 = 4 gametes. The first gene changes
    // slowest, which fixes the order of the grid's rows and columns.
    std::vector<bio::Gamete> g = bio::gametes_of(*bio::read_figure_genotype("AaBb"));
    EXPECT_EQ(g, (std::vector<bio::Gamete>{{U'A', U'B'}, {U'A', U'b'}, {U'a', U'B'}, {U'a', U'b'}}));
    // Keeping equal gametes apart gives each cell of the grid the same weight. AA by aa still has
    // four cells, and a share of cells can be read as a probability.
    EXPECT_EQ(bio::gametes_of(*bio::read_figure_genotype("AA")).size(), 2u);  // alike gametes stay apart
}

TEST(FiguresCross, GridNeedsTheSameGenes) {
    // Parents must have the same genes, in letter and in number; otherwise no grid is made and the
    // optional is empty.
    EXPECT_FALSE(bio::punnett_grid(*bio::read_figure_genotype("Aa"), *bio::read_figure_genotype("Bb")));
    EXPECT_FALSE(bio::punnett_grid(*bio::read_figure_genotype("Aa"), *bio::read_figure_genotype("AaBb")));
    std::optional<bio::PunnettGrid> grid = bio::punnett_grid(*bio::read_figure_genotype("Aa"),
                                                             *bio::read_figure_genotype("aA"));
    ASSERT_TRUE(grid);
    // The second parent was typed "aA", so its column a comes before column A. Row A gives Aa, AA
    // and row a gives aa, Aa; the last cell joins a with A and is still written upper case first.
    EXPECT_EQ(grid->cells, (std::vector<std::vector<std::string>>{{"Aa", "AA"}, {"aa", "Aa"}}));
    // Cells are matched by their written text, which works because "Aa" and "aA" have already
    // become the same string.
    EXPECT_EQ(bio::count_matching_cells(grid->cells, "Aa"), 2u);
}

// ---- The grid's geometry ----

struct GridCase {
    // Each row crosses one parent with itself, so n genes give 2^n rows and 2^n columns.
    const char* name;
    std::string parent;
    // A string on purpose: it is compared with the attribute as written, so "228.0" and "228"
    // would differ.
    std::string first_cell_x;
    std::string cell_width;
    std::string font;
    // The y at which the drawn grid ends, with the space above it included.
    double height;
};
class GridGeometry : public ::testing::TestWithParam<GridCase> {};
TEST_P(GridGeometry, CellsFontAndHeight) {
    const GridCase& c = GetParam();
    bio::FigureGenotype g = *bio::read_figure_genotype(c.parent);
    bio::PunnettGrid grid = *bio::punnett_grid(g, g);
    // The callback picks a class for a cell by its text. Returning nothing for each of them leaves
    // the whole grid in the unshaded class, so the count below can expect rows times columns.
    bio::figs::Drawn drawn = bio::punnett_grid_svg(grid.rows, grid.columns, grid.cells,
                                                   [](std::string_view) { return std::optional<std::string>(); });
    EXPECT_NEAR(drawn.y, c.height, 1e-9);
    std::vector<Element> cells = elements_of(drawn.body, "rect", "talp-ka");
    ASSERT_EQ(cells.size(), grid.rows.size() * grid.columns.size());
    EXPECT_EQ(cells[0].at("x"), c.first_cell_x);
    EXPECT_EQ(cells[0].at("width"), c.cell_width);
    // A label too wide for its cell at the class's size is set in the monospace class instead.
    std::vector<Element> labels = elements_of(drawn.body, "text", "talp-hc");
    // The labels use one class or the other depending on how well they fit, so both lists are
    // joined and labels[0] exists in either case.
    for (const Element& e : elements_of(drawn.body, "text", "talp-ht")) labels.push_back(e);
    ASSERT_FALSE(labels.empty());
    // The size as the renderer takes it: the text's style outweighs its class, its class a font-size.
    const std::string style = labels[0].at("style");
    // Whichever way the size is written, it must equal the row's font: the attribute holds the
    // bare number, as in "14", and the style holds it with its unit, as in "font-size:10px".
    EXPECT_EQ(style.empty() ? labels[0].at("font-size") : style, style.empty() ? c.font : "font-size:" + c.font + "px");
}
// Heights follow from the pitch, with the header as one more row. One gene gives 3 × 64 + 44 = 236
// and two give 5 × 64 + 44 = 364. Three genes need nine rows, which share 380 at about 42.2 each,
// so 380 + 44 = 424 and a cell is 40.2 wide instead of 62.
INSTANTIATE_TEST_SUITE_P(FiguresCross, GridGeometry,
                         ::testing::Values(GridCase{"monohybrid", "Aa", "228.0", "62.0", "14", 236},
                                           // x0 100: the first cell stands one header column further right
                                           GridCase{"dihybrid", "AaBb", "164.0", "62.0", "14", 364},
                                           GridCase{"trihybrid", "AaBbCc", "112.2", "40.2", "10", 424}),
                         row_name<GridCase>);

TEST(FiguresCross, MonohybridHeadersAndCells) {
    bio::FigureGenotype g = *bio::read_figure_genotype("Aa");
    bio::PunnettGrid grid = *bio::punnett_grid(g, g);
    // Here the callback does shade: cells whose genotype is the asked "Aa" get a class of their
    // own.
    std::string body = bio::punnett_grid_svg(grid.rows, grid.columns, grid.cells, [](std::string_view cell) {
                           return bio::asked_genotype_class("Aa", cell);
                       }).body;
    std::vector<Element> headers = elements_of(body, "text", "talp-bt");
    ASSERT_EQ(headers.size(), 4u);  // two column headers, then each row's header
    EXPECT_EQ(headers[0].text, "A");
    EXPECT_EQ(headers[0].at("x"), "260.0");
    // One pitch of 64 to the right of the first column; the row headers stand the same 64 to its
    // left, at 196.
    EXPECT_EQ(headers[1].at("x"), "324.0");
    EXPECT_EQ(headers[0].at("y"), "72.4");
    EXPECT_EQ(headers[2].at("x"), "196.0");
    std::vector<std::string> texts;
    for (const Element& t : elements_of(body, "text", "talp-hc")) texts.push_back(t.text);
    // Read row by row: row A gives AA, Aa and row a gives Aa, aa.
    EXPECT_EQ(texts, (std::vector<std::string>{"AA", "Aa", "Aa", "aa"}));
    // The two shaded cells are the two Aa; the four boxes counted next stand behind the four
    // headers.
    EXPECT_EQ(elements_of(body, "rect", "talp-b").size(), 2u);
    EXPECT_EQ(elements_of(body, "rect", "talp-f").size(), 4u);
}

// ---- Phenotype classes ----

TEST(FiguresCross, PhenotypeNames) {
    // The genotype is read two characters at a time. A piece with an upper case letter shows the
    // dominant trait and is written with "_" for the allele that does not matter; a piece without
    // one stays as it is.
    EXPECT_EQ(bio::phenotype_name("aa"), "aa");
    EXPECT_EQ(bio::phenotype_name("AA"), "A_");
    EXPECT_EQ(bio::phenotype_name("Aa"), "A_");
    EXPECT_EQ(bio::phenotype_name("AaBb"), "A_ B_");
    EXPECT_EQ(bio::phenotype_name("Aabb"), "A_ bb");
    EXPECT_EQ(bio::phenotype_name("aabb"), "aa bb");
    EXPECT_EQ(bio::phenotype_name("AaB"), "A_ B_");  // a last single character is a piece of its own
}

TEST(FiguresCross, PhenotypeClassesSortedStablyAndCycled) {
    // Given out of order, with the two classes of count 3 in the reverse of their expected order.
    std::vector<bio::PhenotypeClass> classes = {{"aa bb", 1}, {"aa B_", 3}, {"A_ B_", 9}, {"A_ bb", 3}};
    std::stable_sort(classes.begin(), classes.end(), bio::phenotype_class_order);
    std::vector<std::string> names;
    for (const auto& c : classes) names.push_back(c.name);
    // Larger counts come first. "aa B_" stood before "A_ bb" in the input but comes after it here,
    // so equal counts are ordered by name, where upper case sorts before lower case, and not by
    // where they stood.
    EXPECT_EQ(names, (std::vector<std::string>{"A_ B_", "A_ bb", "aa B_", "aa bb"}));
    bio::PhenotypeClassTable table = {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7"};
    // "aaBb" has the phenotype "aa B_", which is at index 2 of the sorted list and so takes the
    // third class of the table.
    EXPECT_EQ(bio::phenotype_cell_class(classes, table, "aaBb"), "c2");
    // A phenotype that is not in the list falls back to the first class, so a cell is never left
    // without one.
    EXPECT_EQ(bio::phenotype_cell_class(classes, table, "CcDd"), "c0");  // not a class of the list
}

TEST(FiguresCross, PositionsAndProbabilityLabels) {
    // Positions count from 0 and include each repeat.
    EXPECT_EQ(bio::genotype_positions({"AA", "Aa", "aa", "Aa"}, "Aa"), (std::vector<size_t>{1, 3}));
    EXPECT_TRUE(bio::genotype_positions({"AA"}, "aa").empty());
    // Labels stop at the shorter list. After a budget cut there are fewer probabilities than
    // genotypes, and the third genotype gets no label.
    EXPECT_EQ(bio::genotype_probability_labels({"AA", "Aa", "aa"}, {0.25, 0.5}),
              (std::vector<std::string>{"AA 0.25", "Aa 0.5"}));
}

// ---- Builders ----

const std::vector<std::pair<std::string, std::string>> mono = {
    {"parent1", "Aa"}, {"parent2", "Aa"}, {"offspring", "Aa"}};
// P and Q are the parents of S and D, who are the parents of X. The pairs are out of order and
// have blanks around the dash, so a figure that recognises full sibs must compare the pairs as a
// set.
const std::vector<std::pair<std::string, std::string>> full_sibs_shuffled = {
    {"pedigree", "S - X, P - S, D - X, Q - S, P - D, Q - D"}, {"individual", "X"}};

// After its name, a row gives the builder, its context, whether a figure is drawn, the runs it
// spends, pieces of the caption and pieces of the SVG. Rows without a figure leave both lists of
// pieces empty.
class CrossBuilders : public ::testing::TestWithParam<BuilderCase> {};
// The runs of a row are those of the builder alone: a context that starts at 399 used runs still
// expects 1.
TEST_P(CrossBuilders, FigureRunsAndTexts) { bio::test::check_builder_case(GetParam()); }

// With one run left the offspring figure keeps the one bar it could afford and says that it sums
// to 0.25; with none left there is no figure. The Punnett square spends no runs but must agree
// with the answer: two of four cells make 0.5, so a given probability of 0.25 draws nothing. A
// ratio with blanks around it is accepted and shown as given, while blanks inside it, as in "3 :
// 1", prevent the figure. Missing outputs prevent it too.
INSTANTIATE_TEST_SUITE_P(
    FiguresCross, CrossBuilders,
    ::testing::Values(
        BuilderCase{"offspring_mono",
                    bio::offspring_genotypes_figure,
                    solved("bio_cross_genotype_probability", mono),
                    true,
                    3,
                    {"each bar a run of the model: AA 0.25, Aa 0.5, aa 0.25; together they sum to 1. "
                     "Highlighted: the asked genotype, Aa."},
                    {">sum = 1<"}},
        BuilderCase{
            "offspring_dihybrid_nine_bars",
            bio::offspring_genotypes_figure,
            solved("bio_cross_genotype_probability", {{"parent1", "AaBb"}, {"parent2", "AaBb"}, {"offspring", "AaBB"}}),
            true,
            9,
            {"AABB 0.0625, AABb 0.125,", "Highlighted: the asked genotype, AaBB."},
            {}},
        BuilderCase{"offspring_one_run_left",
                    bio::offspring_genotypes_figure,
                    solved("bio_cross_genotype_probability", mono, 399),
                    true,
                    1,
                    {": AA 0.25; together they sum to 0.25."},
                    {">sum = 0.25<"}},
        BuilderCase{"offspring_no_run_left",
                    bio::offspring_genotypes_figure,
                    solved("bio_cross_genotype_probability", mono, 400),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"offspring_cross_sign",
                    bio::offspring_genotypes_figure,
                    answered("bio_cross_genotype_probability",
                             {{"parent1", "Aa x aa"}, {"parent2", "Aa"}, {"offspring", "Aa"}},
                             {{"probability", Value::number(0.5)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"punnett_mono",
                    bio::genotype_punnett_figure,
                    solved("bio_cross_genotype_probability", mono),
                    true,
                    0,
                    {"cells of the asked genotype Aa are shaded (2 of 4). The model returns probability = 0.5 (1/2)."},
                    {">P(Aa) = 0.5<", "height=\"236\""}},
        BuilderCase{
            "punnett_asked_lower_first",
            bio::genotype_punnett_figure,
            solved("bio_cross_genotype_probability", {{"parent1", "Aa"}, {"parent2", "Aa"}, {"offspring", "aA"}}),
            true,
            0,
            {"(2 of 4)"},
            {">P(Aa) = 0.5<"}},
        BuilderCase{"punnett_probability_disagrees",
                    bio::genotype_punnett_figure,
                    answered("bio_cross_genotype_probability", mono, {{"probability", Value::number(0.25)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"punnett_genes_differ",
                    bio::genotype_punnett_figure,
                    answered("bio_cross_genotype_probability",
                             {{"parent1", "Aa"}, {"parent2", "Bb"}, {"offspring", "Aa"}},
                             {{"probability", Value::number(0.5)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"punnett_trihybrid",
                    bio::genotype_punnett_figure,
                    solved("bio_cross_genotype_probability",
                           {{"parent1", "AaBbCc"}, {"parent2", "AaBbCc"}, {"offspring", "AaBbCc"}}),
                    true,
                    0,
                    {"(8 of 64)"},
                    {"height=\"424\"", "class=\"talp-lt talp-ht\"", "style=\"font-size:10px\""}},
        BuilderCase{"phenotype_dihybrid",
                    bio::phenotype_punnett_figure,
                    solved("bio_cross_phenotype_ratio", {{"parent1", "AaBb"}, {"parent2", "AaBb"}}),
                    true,
                    0,
                    {"The model returns ratio = 9:3:3:1, p_all_dominant = 0.5625, p_all_recessive = 0.0625."},
                    {">phenotype ratio 9:3:3:1<", ">ratio 9:3:3:1, 9 genotypes, 4 phenotypes<"}},
        BuilderCase{"phenotype_one_class",
                    bio::phenotype_punnett_figure,
                    solved("bio_cross_phenotype_ratio", {{"parent1", "AA"}, {"parent2", "aa"}}),
                    true,
                    0,
                    {"ratio = 1,"},
                    {">A_ (4)<"}},
        BuilderCase{"phenotype_ratio_with_blanks",
                    bio::phenotype_punnett_figure,
                    answered("bio_cross_phenotype_ratio", {{"parent1", "Aa"}, {"parent2", "Aa"}},
                             {{"ratio", Value::string("3 : 1")},
                              {"n_genotypes", Value::number(3.0)},
                              {"n_phenotypes", Value::number(2.0)},
                              {"p_all_dominant", Value::number(0.75)},
                              {"p_all_recessive", Value::number(0.25)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"phenotype_ratio_trimmed",
                    bio::phenotype_punnett_figure,
                    answered("bio_cross_phenotype_ratio", {{"parent1", "Aa"}, {"parent2", "Aa"}},
                             {{"ratio", Value::string(" 3:1 ")},
                              {"n_genotypes", Value::number(3.0)},
                              {"n_phenotypes", Value::number(2.0)},
                              {"p_all_dominant", Value::number(0.75)},
                              {"p_all_recessive", Value::number(0.25)}}),
                    true,
                    0,
                    {},
                    {">phenotype ratio  3:1 <"}},
        BuilderCase{"phenotype_without_counts",
                    bio::phenotype_punnett_figure,
                    answered("bio_cross_phenotype_ratio", {{"parent1", "Aa"}, {"parent2", "Aa"}},
                             {{"ratio", Value::string("3:1")},
                              {"p_all_dominant", Value::number(0.75)},
                              {"p_all_recessive", Value::number(0.25)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{
            "haplotypes",
            bio::haplotype_table_figure,
            solved("bio_linkage_disequilibrium", {{"n_AB", "40"}, {"n_Ab", "10"}, {"n_aB", "10"}, {"n_ab", "40"}}),
            true,
            0,
            {"AB = 40, Ab = 10, aB = 10, ab = 40.", "D = 0.15, D' = 0.6, r2 = 0.36."},
            {">D = 0.15, D' = 0.6, r2 = 0.36<", ">first locus<", ">second locus<"}},
        BuilderCase{"haplotypes_without_r2",
                    bio::haplotype_table_figure,
                    answered("bio_linkage_disequilibrium",
                             {{"n_AB", "30"}, {"n_Ab", "10"}, {"n_aB", "10"}, {"n_ab", "30"}},
                             {{"D", Value::number(0.125)}, {"D_prime", Value::number(0.5)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"kinds_full_sibs_shuffled",
                    bio::inbreeding_kinds_figure,
                    solved("bio_pedigree_inbreeding", full_sibs_shuffled),
                    true,
                    5,
                    {"parent offspring: P-S, Q-S, P-X, S-X; full sibs:",
                     "Highlighted: the given pedigree (S-X, P-S, D-X, Q-S, P-D, Q-D)."},
                    {">given pedigree: F = 0.25<"}},
        BuilderCase{"kinds_after_399_runs",
                    bio::inbreeding_kinds_figure,
                    solved("bio_pedigree_inbreeding", full_sibs_shuffled, 399),
                    true,
                    1,
                    {},
                    {">given<"}},
        BuilderCase{"pedigree_four_pairs",
                    bio::pedigree_figure,
                    solved("bio_pedigree_inbreeding", {{"pedigree", "A-C, B-C, C-E, D-E"}, {"individual", "E"}}),
                    true,
                    0,
                    {"The pedigree A-C, B-C, C-E, D-E drawn by generation", "(read from the pedigree: none)",
                     "coefficient F = 0."},
                    {">F(E) = 0<", "height=\"310\""}},
        BuilderCase{"pedigree_individual_absent",
                    bio::pedigree_figure,
                    answered("bio_pedigree_inbreeding", {{"pedigree", "A-C, B-C"}, {"individual", "Z"}},
                             {{"F", Value::number(0.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"pedigree_without_f",
                    bio::pedigree_figure,
                    answered("bio_pedigree_inbreeding", {{"pedigree", "A-C, B-C"}, {"individual", "C"}}, {}),
                    false,
                    0,
                    {},
                    {}}),
    row_name<BuilderCase>);

// ---- What the figures show ----

std::vector<std::string> classes_of(const std::string& svg, const std::vector<std::string>& wanted) {
    // Classes come back in document order, so for a bar chart the list reads from the first bar to
    // the last. The whole class attribute is compared, so an element that carries two classes
    // matches neither of them.
    std::vector<std::string> out;
    for (const Element& r : elements_of(svg, "rect"))
        if (std::find(wanted.begin(), wanted.end(), r.at("class")) != wanted.end()) out.push_back(r.at("class"));
    return out;
}

TEST(FiguresCross, OffspringBarsHighlightTheAskedGenotype) {
    auto context = solved_context("bio_cross_genotype_probability", typed(mono));
    bio::Figure figure = bio::offspring_genotypes_figure(context);
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->title, "Offspring genotype probabilities of Aa x Aa");
    // The bars are AA, Aa, aa. The asked Aa keeps the strong class and the other two step back to
    // the pale one.
    EXPECT_EQ(classes_of(figure->svg, {"talp-b", "talp-b4"}),
              (std::vector<std::string>{"talp-b4", "talp-b", "talp-b4"}));
    std::vector<std::string> labels;
    // Other texts share this class; the height 298.0 picks out the genotype names below the bars.
    for (const Element& t : elements_of(figure->svg, "text", "talp-t"))
        if (t.at("y") == "298.0") labels.push_back(t.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"AA", "Aa", "aa"}));
}

TEST(FiguresCross, OffspringOutsideTheCrossHighlightsNothing) {
    // AA by aa can only give Aa, so the asked aa has probability 0 and no bar of its own.
    auto context = solved_context("bio_cross_genotype_probability",
                                  typed({{"parent1", "AA"}, {"parent2", "aa"}, {"offspring", "aa"}}));
    bio::Figure figure = bio::offspring_genotypes_figure(context);
    ASSERT_TRUE(figure);
    // With nothing to highlight, the bar keeps the strong class. The pale class is used only to
    // set other bars off against a highlighted one.
    EXPECT_EQ(classes_of(figure->svg, {"talp-b", "talp-b4"}), (std::vector<std::string>{"talp-b"}));  // one bar, Aa
    EXPECT_NE(figure->caption.find(": Aa 1; together"), std::string::npos) << figure->caption;
}

TEST(FiguresCross, PhenotypeSquareShadesByClass) {
    auto context = solved_context("bio_cross_phenotype_ratio", typed({{"parent1", "AaBb"}, {"parent2", "AaBb"}}));
    bio::Figure figure = bio::phenotype_punnett_figure(context);
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->title, "Punnett square of AaBb x AaBb: phenotype classes");
    std::vector<Element> swatches;
    std::vector<std::string> cells;
    // One pass sorts the rectangles by their width as written: 12 is a legend swatch, 62.0 is a
    // cell or a header box, and the class tells those two apart.
    for (const Element& r : elements_of(figure->svg, "rect")) {
        if (r.at("width") == "12") swatches.push_back(r);
        else if (r.at("width") == "62.0" && r.at("class") != "talp-f") cells.push_back(r.at("class"));
    }
    ASSERT_EQ(swatches.size(), 4u);
    std::vector<std::string> swatch_classes;
    for (const Element& s : swatches) swatch_classes.push_back(s.at("class"));
    // The classes follow the sorted phenotypes, so the most frequent one has the first class.
    // Legend and cells must use the same order, or the colours would name the wrong phenotype.
    EXPECT_EQ(swatch_classes, (std::vector<std::string>{"talp-b", "talp-b2", "talp-b3", "talp-b4"}));
    EXPECT_EQ(swatches[0].at("x"), "16.0");
    EXPECT_EQ(swatches[0].at("y"), "366.0");
    EXPECT_EQ(swatches[1].at("x"), "114.0");  // (5 + 5) × 7.4 + 24 further on
    std::vector<std::string> legend;
    for (const Element& t : elements_of(figure->svg, "text", "talp-lt"))
        if (t.at("y") == "376.0") legend.push_back(t.text);
    // The counts add up to the 4 × 4 cells: 9 + 3 + 3 + 1 = 16.
    EXPECT_EQ(legend, (std::vector<std::string>{"A_ B_ (9)", "A_ bb (3)", "aa B_ (3)", "aa bb (1)"}));
    // Row AB, columns AB, Ab, aB, ab: all dominant; the last cell of the last row is aabb.
    ASSERT_EQ(cells.size(), 16u);
    // The row gamete AB brings both dominant alleles, so its four cells are A_ B_ whatever the
    // column adds.
    EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + 4), std::vector<std::string>(4, "talp-b"));
    EXPECT_EQ(cells.back(), "talp-b4");
    EXPECT_NE(figure->svg.find("height=\"424\""), std::string::npos);  // the value row ends 364 + 40 + 20
}

std::map<std::string, Element> node_texts(const std::string& svg) {
    // If a name is drawn more than once, emplace keeps the first text and drops the later ones.
    std::map<std::string, Element> out;
    // Names stand on their boxes in the cells' ink.
    for (const Element& t : elements_of(svg, "text", "talp-hc")) out.emplace(t.text, t);
    return out;
}

TEST(FiguresCross, PedigreeByGeneration) {
    auto context = solved_context("bio_pedigree_inbreeding",
                                  typed({{"pedigree", "A-C, B-C, C-E, D-E"}, {"individual", "E"}}));
    bio::Figure figure = bio::pedigree_figure(context);
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->title, "Pedigree of E with its inbreeding coefficient");
    std::map<std::string, Element> nodes = node_texts(figure->svg);
    // Looking up a name that was not drawn adds an empty element to the map, so a missing person
    // fails the comparison of positions. This is also why the map is not const.
    auto at = [&](const std::string& name) { return nodes[name].at("x") + "," + nodes[name].at("y"); };
    // A, B and D have no parents in the text and share the top row, although D's child E stands
    // two rows further down. Three names divide a width of 520 into steps of 130; a single name
    // stands in the middle at 260.
    EXPECT_EQ(at("A"), "130.0,65.0");
    EXPECT_EQ(at("B"), "260.0,65.0");
    EXPECT_EQ(at("D"), "390.0,65.0");
    EXPECT_EQ(at("C"), "260.0,165.0");
    // E goes one row below C, the lower of its parents, and not below D. Rows are 100 apart, from
    // 65 to 265.
    EXPECT_EQ(at("E"), "260.0,265.0");
    std::vector<Element> lines = elements_of(figure->svg, "path", "talp-k");
    // One line for each parent and child pair.
    ASSERT_EQ(lines.size(), 4u);
    // The first pair, A-C. The line leaves 7 below the text of A, at 65 + 7 = 72, and stops 17
    // above the text of C, at 165 - 17 = 148, so it runs between the boxes and not through the
    // names.
    EXPECT_EQ(lines[0].at("d"), "M130.0,72.0 L260.0,148.0");
    // Name-list order A, C, B, E, D: the individual's box is the fourth, one letter 28 wide.
    std::vector<Element> boxes;
    // The rounded corner marks the name boxes; leaving out the outline class keeps one rectangle
    // for each name.
    for (const Element& r : elements_of(figure->svg, "rect"))
        if (r.at("rx") == "5" && r.at("class") != "talp-k") boxes.push_back(r);
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[3].at("class"), "talp-b");
    // At 8 for each character plus 16, one letter would get only 24, so 28 shows that boxes have a
    // least width.
    EXPECT_EQ(boxes[3].at("width"), "28.0");
    EXPECT_EQ(classes_of(figure->svg, {"talp-b2"}).size(), 1u);  // the legend's swatch only
}

TEST(FiguresCross, PedigreeHalfSibsShareOneAncestor) {
    // A is a parent of both B and C, and these are the parents of X. The coefficient is handed in:
    // the one path B, A, C gives (1/2)^3 = 0.125.
    auto context = answered_context("bio_pedigree_inbreeding",
                                    typed({{"pedigree", "A-B, A-C, B-X, C-X"}, {"individual", "X"}}),
                                    {{"F", Value::number(0.125)}});
    bio::Figure figure = bio::pedigree_figure(context);
    ASSERT_TRUE(figure);
    std::vector<Element> boxes;
    for (const Element& r : elements_of(figure->svg, "rect"))
        if (r.at("rx") == "5" && r.at("class") != "talp-k") boxes.push_back(r);
    ASSERT_EQ(boxes.size(), 4u);  // A, B, C, X
    // Boxes are in order of first mention, so the first is A, the ancestor common to both parents,
    // in its own class. B is only a parent and stays plain.
    EXPECT_EQ(boxes[0].at("class"), "talp-b2");
    EXPECT_EQ(boxes[1].at("class"), "talp-ka");
    EXPECT_NE(figure->caption.find("(read from the pedigree: A)"), std::string::npos);
}

// Links G0 to G1, G1 to G2 and so on. chain(6) has five pairs and ends at G5; fewer than two
// generations give an empty text.
std::string chain(size_t generations) {
    std::string s;
    // The parentheses are needed: without them the + would bind to the second branch alone, and
    // the names would be lost from the second pair on.
    for (size_t g = 1; g < generations; ++g) s += (g > 1 ? ", " : "") + fmt::format("G{}-G{}", g - 1, g);
    return s;
}
// One parent P with the given number of children, so star(17) has 18 names in only two
// generations.
std::string star(size_t children) {
    std::string s;
    for (size_t c = 1; c <= children; ++c) s += (c > 1 ? ", " : "") + fmt::format("P-C{}", c);
    return s;
}

// Each pedigree goes past one limit at most: chain(7) has seven generations but only seven names,
// and star(18) has nineteen names but two generations.
struct LimitCase {
    const char* name;
    std::string pedigree;
    std::string individual;
    // A pedigree beyond a limit gets no figure at all; it is not cut down to fit.
    bool drawn;
};
class PedigreeLimits : public ::testing::TestWithParam<LimitCase> {};
TEST_P(PedigreeLimits, DrawnWithinLimits) {
    const LimitCase& c = GetParam();
    // The coefficient is handed in, so the size of the pedigree is what decides whether it is
    // drawn.
    auto context = answered_context("bio_pedigree_inbreeding",
                                    typed({{"pedigree", c.pedigree}, {"individual", c.individual}}),
                                    {{"F", Value::number(0.0)}});
    EXPECT_EQ(bio::pedigree_figure(context).has_value(), c.drawn);
}
INSTANTIATE_TEST_SUITE_P(FiguresCross, PedigreeLimits,
                         ::testing::Values(LimitCase{"six_generations", chain(6), "G5", true},
                                           LimitCase{"seven_generations", chain(7), "G6", false},
                                           LimitCase{"eighteen_names", star(17), "P", true},
                                           LimitCase{"nineteen_names", star(18), "P", false}),
                         row_name<LimitCase>);

TEST(FiguresCross, PedigreeNamesEscapedInTheBodyOnly) {
    // The name holds two characters that have a meaning in SVG. It passes through the pedigree
    // reader unchanged because it has no dash, comma or blank.
    auto context = answered_context("bio_pedigree_inbreeding",
                                    typed({{"pedigree", "A-a<b&c, B-a<b&c"}, {"individual", "a<b&c"}}),
                                    {{"F", Value::number(0.0)}});
    bio::Figure figure = bio::pedigree_figure(context);
    ASSERT_TRUE(figure);
    // Title and caption are plain text and keep the name as typed; the markup inside the SVG must
    // carry it escaped.
    EXPECT_EQ(figure->title, "Pedigree of a<b&c with its inbreeding coefficient");
    EXPECT_NE(figure->caption.find("the individual a<b&c is shaded"), std::string::npos);
    EXPECT_NE(figure->svg.find(">F(a&lt;b&amp;c) = 0<"), std::string::npos);
    EXPECT_NE(figure->svg.find("text-anchor=\"middle\" style=\"font-weight:600\">a&lt;b&amp;c<"), std::string::npos);
    // Five characters: 8 × 5 + 16 wide.
    EXPECT_NE(figure->svg.find("width=\"56.0\""), std::string::npos);
}

TEST(FiguresCross, PedigreeTextReading) {
    using P = bio::PedigreePair;
    EXPECT_EQ(bio::pedigree_pairs_of_text("A-C, B-C, C-E, D-E"),
              (std::vector<P>{{"A", "C"}, {"B", "C"}, {"C", "E"}, {"D", "E"}}));
    // Empty pieces between commas are skipped, blanks around names are trimmed, and "D" is dropped
    // because it has no dash and so names no pair.
    EXPECT_EQ(bio::pedigree_pairs_of_text("A-C,, B - C ,D"), (std::vector<P>{{"A", "C"}, {"B", "C"}}));
    // Only the first dash separates, so "P-Q-R" gives the child "Q-R". A piece that starts with a
    // dash is kept with an empty parent and is not refused.
    EXPECT_EQ(bio::pedigree_pairs_of_text("-X, P-Q-R"), (std::vector<P>{{"", "X"}, {"P", "Q-R"}}));
    // The written form has no blanks, whatever was typed; the captions list the pairs in this
    // form.
    EXPECT_EQ(bio::pair_texts({{"A", "C"}, {"B", "C"}}), (std::vector<std::string>{"A-C", "B-C"}));
}

// The number after a pair does not become part of the child's name: "A-C 1" gives the child "C",
// which must equal the individual for the figure to find it.
TEST(FiguresCross, PedigreeEdgeWeightsIgnored) {
    auto context = answered_context("bio_pedigree_inbreeding",
                                    typed({{"pedigree", "A-C 1, B-C 2"}, {"individual", "C"}}),
                                    {{"F", Value::number(0.0)}});
    std::optional<std::vector<bio::PedigreePair>> pairs = bio::pedigree_pairs(context);
    ASSERT_TRUE(pairs);
    EXPECT_EQ(*pairs, (std::vector<bio::PedigreePair>{{"A", "C"}, {"B", "C"}}));
}

TEST(FiguresCross, InbreedingKindsHighlightTheMatchingKind) {
    auto context = solved_context("bio_pedigree_inbreeding", typed(full_sibs_shuffled));
    bio::Figure figure = bio::inbreeding_kinds_figure(context);
    ASSERT_TRUE(figure);
    // Five kinds are drawn, and the second, full sibs, is highlighted. The given pairs match that
    // kind although they come in another order, so no bar is added for them.
    EXPECT_EQ(classes_of(figure->svg, {"talp-b", "talp-b4"}),
              (std::vector<std::string>{"talp-b4", "talp-b", "talp-b4", "talp-b4", "talp-b4"}));
    std::vector<std::string> labels;
    // Labels are set one word to a line, so they are collected from two heights. This figure
    // writes the heights without a decimal, unlike the offspring figure with its 298.0.
    for (const Element& t : elements_of(figure->svg, "text", "talp-t"))
        if (t.at("y") == "298" || t.at("y") == "314") labels.push_back(t.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"parent", "offspring", "full", "sibs", "half", "sibs", "uncle", "niece",
                                                "first", "cousins"}));
}

TEST(FiguresCross, InbreedingKindsGivenBarForAnotherName) {
    // The same family as full sibs but with the individual called x and not X. Kinds are matched
    // by name and not by shape, so none of the five fits.
    auto context = answered_context(
        "bio_pedigree_inbreeding",
        typed({{"pedigree", "S - x, P - S, D - x, Q - S, P - D, Q - D"}, {"individual", "x"}}),
        {{"F", Value::number(0.25)}});
    bio::Figure figure = bio::inbreeding_kinds_figure(context);
    ASSERT_TRUE(figure);
    // Each of the five kinds costs one run. The sixth bar costs none, as it takes the coefficient
    // the answer already holds.
    EXPECT_EQ(context.runs, 5u);
    // The given pedigree becomes a bar of its own at the end and is the highlighted one; the five
    // kinds all step back.
    EXPECT_EQ(classes_of(figure->svg, {"talp-b", "talp-b4"}),
              (std::vector<std::string>{"talp-b4", "talp-b4", "talp-b4", "talp-b4", "talp-b4", "talp-b"}));
    EXPECT_NE(figure->svg.find(">given<"), std::string::npos);
}

// ---- The figure entry: titles in order ----

struct TitlesCase {
    // Names the row in the test output.
    const char* name;
    const char* key;
    std::vector<std::pair<std::string, std::string>> inputs;
    // The whole list in order, so an extra, missing or moved figure fails the row.
    std::vector<std::string> titles;
};
class CrossTitles : public ::testing::TestWithParam<TitlesCase> {};
TEST_P(CrossTitles, InOrder) {
    const TitlesCase& c = GetParam();
    // Starts from a solved answer with no runs used beforehand, so the budget does not shorten the
    // list.
    tal::FigureContext context = solved_context(c.key, typed(c.inputs));
    std::vector<std::string> titles;
    // Goes through the entry that picks the builders for a key, where the tests above call one
    // builder directly.
    for (const tal::FigureRecord& r : bio::model_figures(context)) titles.push_back(r.title);
    EXPECT_EQ(titles, c.titles);
}
// Keys with two figures put the one that spends runs first: the offspring bars come before the
// Punnett square and the kinds of parents before the pedigree. The other two keys have a single
// figure each.
INSTANTIATE_TEST_SUITE_P(
    FiguresCross, CrossTitles,
    ::testing::Values(TitlesCase{"genotype_probability",
                                 "bio_cross_genotype_probability",
                                 mono,
                                 {"Offspring genotype probabilities of Aa x Aa", "Punnett square: probability of Aa"}},
                      TitlesCase{"phenotype_ratio",
                                 "bio_cross_phenotype_ratio",
                                 {{"parent1", "AaBb"}, {"parent2", "AaBb"}},
                                 {"Punnett square of AaBb x AaBb: phenotype classes"}},
                      TitlesCase{"pedigree_inbreeding",
                                 "bio_pedigree_inbreeding",
                                 {{"pedigree", "P-S, Q-S, P-D, Q-D, S-X, D-X"}, {"individual", "X"}},
                                 {"Inbreeding coefficient for kinds of related parents",
                                  "Pedigree of X with its inbreeding coefficient"}},
                      TitlesCase{"linkage",
                                 "bio_linkage_disequilibrium",
                                 {{"n_AB", "40"}, {"n_Ab", "10"}, {"n_aB", "10"}, {"n_ab", "40"}},
                                 {"Haplotype counts of two loci"}}),
    row_name<TitlesCase>);

}  // namespace
