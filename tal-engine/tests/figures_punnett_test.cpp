// Punnett bars and grid: the answer of a cross for every genotype of the genes entered as letter
// pairs, on a stub capability that computes the probability of the offspring genotype.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "figures_stub_model.hpp"
#include "tal/figures/punnett.hpp"

namespace {

using figfix::has;
using figfix::text_of;
using tal::InputValue;
using tal::OutputRow;
using tal::json::Value;

// The chance that a parent with this pair passes on the capital allele: 1 for AA, 0.5 for Aa or
// aA, 0 for aa. For an offspring pair the same number tells the three genotypes apart.
double dominant_share(char a, char b) { return ((a >= 'A' && a <= 'Z') + (b >= 'A' && b <= 'Z')) / 2.0; }

// Independent genes, each parent passing either allele with equal chance; nothing for texts that
// are not letter pairs of equal length.
std::vector<OutputRow> cross(const tal::TypedInputs& in) {
    // Genes are matched by position, not by letter, so the three texts must list them in the same
    // order.
    std::string p1 = text_of(in, "parent1"), p2 = text_of(in, "parent2"), o = text_of(in, "offspring");
    if (p1.size() != p2.size() || p1.size() != o.size() || p1.size() % 2 != 0) return {};
    double p = 1;
    for (size_t i = 0; i < p1.size(); i += 2) {
        double d1 = dominant_share(p1[i], p1[i + 1]), d2 = dominant_share(p2[i], p2[i + 1]);
        // The shares are exactly 0, 0.5 or 1, so comparing with == is exact. Two capitals need one
        // from each parent, two small letters need none, and a mixed pair can arise in two ways.
        // For Aa from Aa and Aa that is 0.5 * 0.5 + 0.5 * 0.5 = 0.5.
        double u = dominant_share(o[i], o[i + 1]);
        p *= u == 1 ? d1 * d2 : u == 0 ? (1 - d1) * (1 - d2) : d1 * (1 - d2) + (1 - d1) * d2;
    }
    return {{"p", Value::number(p)}};
}

// Returns what follows the opening text up to the next quote. When that text already holds the
// start of a class name, as in the grid checks, just the rest of the name comes back, so there the
// number of entries is what counts.
std::vector<std::string> classes_of(const std::string& svg, const std::string& open) {
    std::vector<std::string> classes;
    for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
        size_t start = at + open.size();
        classes.push_back(svg.substr(start, svg.find('"', start) - start));
    }
    return classes;
}

// The classes of the bars, in drawing order.
std::vector<std::string> bar_classes(const std::string& svg) {
    std::vector<std::string> bars;
    // Searching backwards from position 0 is a prefix test: it keeps both talp-b and talp-b4, and
    // drops the rects that are not bars.
    for (const std::string& c : classes_of(svg, "<rect class=\""))
        if (c.rfind("talp-b", 0) == 0) bars.push_back(c);
    return bars;
}

// A figure's body is a fragment, so it is put into a whole document with its own title and caption
// before rendering.
void expect_renders(const tal::DrawnFigure& figure) {
    std::string svg = tal::svg_document("talr-t-1", figure.title, figure.caption, 340, figure.body);
    figfix::Rendered r = figfix::render_svg(svg);
    EXPECT_TRUE(r.ok) << r.error;
}

// The stub's state lives outside the fixture, so SetUp clears it before installing the cross;
// otherwise settings from one test would carry over to the next.
struct Punnett : ::testing::Test {
    tal::Model model = figfix::stub_model();
    uint64_t used = 0;
    void SetUp() override {
        figfix::t_demo = {};
        figfix::t_demo.rows = cross;
    }
    // Makes a new budget for each call and keeps what was spent in used, which therefore tells of
    // the latest call alone.
    std::vector<tal::DrawnFigure> draw(const tal::EngineFigureContext& context, uint64_t limit = 400) {
        tal::FigureBudget budget = figfix::stub_budget(model, limit);
        auto figures = tal::punnett_figure(context, budget);
        used = budget.used;
        return figures;
    }
    std::vector<tal::DrawnFigure> draw(const char* p1, const char* p2, const char* o, uint64_t limit = 400) {
        return draw(figfix::stub_context(model, {{"parent1", InputValue::text(p1)},
                                                 {"parent2", InputValue::text(p2)},
                                                 {"offspring", InputValue::text(o)}}),
                    limit);
    }
};

// The entered genotype already has its value, so it costs nothing: three bars need 2 evaluations,
// and the nine cells of the grid need 8. The middle bar, Aa, is the highlighted one and has the
// class talp-b.
TEST_F(Punnett, MonohybridCrossGivesBarsAndGrid) {
    auto figures = draw("Aa", "Aa", "Aa");
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(used, 2u + 8);
    const tal::DrawnFigure& bars = figures[0];
    EXPECT_EQ(bars.title, "Probability of the offspring genotype for each genotype of each gene of offspring");
    EXPECT_EQ(bars.caption,
              "Each bar: probability of the offspring genotype with one gene of offspring changed to the "
              "genotype under it, every other gene and input as you entered them. Highlighted: your "
              "offspring = Aa, which gives p = 0.5.");
    EXPECT_EQ(bar_classes(bars.body), (std::vector<std::string>{"talp-b4", "talp-b", "talp-b4"}));
    EXPECT_TRUE(has(bars.body, ">AA</text>"));
    EXPECT_TRUE(has(bars.body, ">aa</text>"));
    EXPECT_TRUE(has(bars.body, ">Genotype of one gene of offspring</text>"));
    const tal::DrawnFigure& grid = figures[1];
    EXPECT_EQ(grid.title,
              "Probability of the offspring genotype for every genotype of the first gene of parent1 and parent2");
    EXPECT_EQ(grid.caption,
              "Each cell: probability of the offspring genotype with the first gene of parent1 (row) and "
              "of parent2 (column) as labelled, every other gene and input as you entered them (your "
              "parent1 = Aa, parent2 = Aa; p = 0.5).");
    EXPECT_TRUE(has(grid.body, ">parent1 AA</text>"));
    EXPECT_TRUE(has(grid.body, ">parent1 aa</text>"));
    EXPECT_TRUE(has(grid.body, ">parent2 AA</text>"));
    // Row aa, column AA: every offspring is Aa. Row AA, column AA: none is.
    EXPECT_EQ(classes_of(grid.body, "<rect class=\"talp-hp").size(), 9u);
    EXPECT_TRUE(has(grid.body, ">1</text>"));
    EXPECT_TRUE(has(grid.body, ">0</text>"));
    for (const auto& f : figures) expect_renders(f);
}

TEST_F(Punnett, GenotypeTexts) {
    struct Case {
        const char* text;
        std::vector<std::string> categories;  // the bar categories when it is the offspring genotype
    };
    // Outer blanks are ignored, and the order of letters within a pair is kept, so aA stays aA. A
    // pair of equal letters still yields all three genotypes. An odd length, two different
    // letters, a digit, nine genes or an empty text give no genotype.
    const std::vector<Case> cases = {
        {"  AaBb ", {"AA", "Aa", "aa", "BB", "Bb", "bb"}},
        {"aAbB", {"AA", "aA", "aa", "BB", "bB", "bb"}},
        {"AABB", {"AA", "Aa", "aa", "BB", "Bb", "bb"}},
        {"AaB", {}},
        {"Ab", {}},
        {"A1", {}},
        {"AaBbCcDdEeFfGgHhIi", {}},
        {"", {}},
    };
    std::vector<tal::InputSpec> specs = tal::input_specs(model, "bio_stub");
    for (const Case& c : cases) {
        // The input k also holds a letter pair, yet its genotypes must not appear: if it were
        // taken for a genotype, each case would gain AA, Aa and aa.
        auto list = tal::genotype_inputs({{"offspring", InputValue::text(c.text)}, {"k", InputValue::text("AA")}},
                                         specs);
        std::vector<std::string> categories;
        for (const tal::Genotype& g : list)
            for (const auto& pair : g.pairs)
                for (const std::string& genotype : tal::locus_genotypes(pair.first, pair.second))
                    categories.push_back(genotype);
        EXPECT_EQ(categories, c.categories) << '"' << c.text << '"';
    }
    // The result has one small letter for each gene in the order given, whichever case comes first
    // in the pair, which is enough to see whether two genotypes list the same genes alike.
    EXPECT_EQ(tal::locus_letters({{'B', 'b'}, {'a', 'A'}}), "ba");
    // Genes are counted from 0, so 1 replaces the second pair, Bb, and leaves Aa as it was.
    EXPECT_EQ(tal::genotype_with_locus({{'A', 'a'}, {'B', 'b'}}, 1, "bb"), "Aabb");
}

TEST_F(Punnett, WhenThereIsNoFigure) {
    struct Case {
        const char* p1;
        const char* p2;
        const char* o;
        uint64_t limit;
        size_t figures;
    };
    // Two genes need 2 * 2 = 4 evaluations for the bars, which are paid for first, and the grid
    // needs 8 more. A figure that the remaining budget cannot cover is left out whole, so 11 gives
    // the bars alone and 12 gives both.
    const std::vector<Case> cases = {
        {"AaBb", "BbAa", "AaBb", 400, 0},                                   // genes in another order
        {"AaBb", "Aa", "AaBb", 400, 0},                                     // another count of genes
        {"Aa", "A1", "x", 400, 0},                                          // a single genotype
        {"AaBb", "AaBb", "AaBb", 3, 0},                                     // bars want 4, the grid 8
        {"AaBb", "AaBb", "AaBb", 4, 1},   {"AaBb", "AaBb", "AaBb", 11, 1},  // 7 left after the bars
        {"AaBb", "AaBb", "AaBb", 12, 2},  {"Aa", "Aa", "Aa", 8, 1},         // the grid alone
    };
    for (const Case& c : cases)
        EXPECT_EQ(draw(c.p1, c.p2, c.o, c.limit).size(), c.figures)
            << c.p1 << " " << c.p2 << " " << c.o << " " << c.limit;
}

// Eight genes at 2 new genotypes each use up the limit of 16 exactly, which leaves nothing for the
// grid. Each gene still shows three bars, one of them the entered genotype, hence 24 bars with 8
// highlighted.
TEST_F(Punnett, EightGenesGiveTwentyFourBars) {
    auto figures = draw("AaBbCcDdEeFfGgHh", "AaBbCcDdEeFfGgHh", "AaBbCcDdEeFfGgHh", 16);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(used, 16u);
    std::vector<std::string> bars = bar_classes(figures[0].body);
    EXPECT_EQ(bars.size(), 24u);
    EXPECT_EQ(std::count(bars.begin(), bars.end(), "talp-b"), 8);
    expect_renders(figures[0]);
}

// The value for the entered genotypes is taken from the context and not computed again. With a
// null there, the Aa bar is missing, the centre cell of the grid is drawn as talp-f, and both
// captions leave the value's place blank. The neighbours are still computed by the stub.
TEST_F(Punnett, NoBaselineValue) {
    tal::EngineFigureContext context = figfix::stub_context(model, {{"parent1", InputValue::text("Aa")},
                                                                    {"parent2", InputValue::text("Aa")},
                                                                    {"offspring", InputValue::text("Aa")}});
    context.outputs = {{"p", "1", "probability of the offspring genotype", Value::null()}};
    context.tracked = {tal::QuantityRef{"p", std::nullopt}};
    auto figures = draw(context);
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(bar_classes(figures[0].body), (std::vector<std::string>{"talp-b4", "talp-b4"}));
    std::string ending = "which gives p = .";
    EXPECT_EQ(figures[0].caption.substr(figures[0].caption.size() - ending.size()), ending);
    EXPECT_EQ(classes_of(figures[1].body, "<rect class=\"talp-f").size(), 1u);  // the centre cell
    EXPECT_NE(figures[1].caption.find("; p = )."), std::string::npos);
    // With no tracked quantity there is nothing to plot, so neither figure is made.
    context.tracked.clear();
    EXPECT_TRUE(draw(context).empty());
}

}  // namespace
