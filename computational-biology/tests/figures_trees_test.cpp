// The tree figures: the figure-side tree record read from Newick text, its walks, depths and splits,
// the tree drawing, and the UPGMA, neighbour-joining, Faith's diversity, Fitch parsimony,
// Robinson-Foulds and distance-matrix figures on the bundled model.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bio_test_util.hpp"
#include "figs_test_util.hpp"
#include "figure_context.hpp"
#include "figures/genetics_tree_figures.hpp"
#include "figures/kit_trees.hpp"
#include "figures/phylogeny_figures.hpp"
#include "figures/model_figures.hpp"

namespace {

// Checks tree handling from the bottom up: reading Newick text into a flat node record, walking it
// for leaves, depths and splits, drawing it as SVG, and then the figures that work out a result
// and draw it when it agrees with the returned answer. Nodes are numbered in the order the text
// opens them, root first, and many expectations lean on that order when they name a node or list
// branches. Tables cover acceptance, run counts and texts, while single tests look into the SVG.
// Hand-written answers serve to contradict an input or to reach a size limit.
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

using Names = std::vector<std::string>;

// Builds the JSON array that list-valued answers such as heights and branch need. The order is
// kept, and it matters: the same heights in another order are refused further down.
Value numbers(const std::vector<double>& values) {
    std::vector<Value> items;
    for (double v : values) items.push_back(Value::number(v));
    return Value::array(std::move(items));
}

// Turns node indices into names, so a walk can be compared by leaf name. The indices have to come
// from the same tree, because they index its names directly.
Names names_of(const bio::FigTree& tree, const std::vector<size_t>& nodes) {
    Names out;
    for (size_t node : nodes) out.push_back(tree.names[node]);
    return out;
}

// n taxa on a caterpillar with unit lengths: (((T1:1,T2:1):1,T3:1):1,...).
std::string caterpillar(size_t n) {
    // Starting from two leaves means that n below 3 still gives T1 and T2.
    std::string s = "(T1:1,T2:1)";
    // Each turn wraps the tree and hangs one more leaf at the new root. The last taxon is
    // therefore at depth 1 and T1 at depth n - 1, which is 16 for caterpillar(17).
    for (size_t k = 3; k <= n; ++k) s = "(" + s + ":1,T" + std::to_string(k) + ":1)";
    return s + ";";
}

// An n x n matrix text whose taxa lie on a line at 1, 2, 4, 8, ... so that every pair is unique.
std::string line_matrix(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (i) s += "; ";
        for (size_t j = 0; j < n; ++j) {
            // The two cases keep the distance positive on both sides of the diagonal and give 0 on
            // it. For n = 3 the positions 1, 2, 4 produce the text 0 1 3; 1 0 2; 3 2 0. The shift
            // limits n to the number of bits in an unsigned.
            double d = i > j ? double(1u << i) - double(1u << j) : double(1u << j) - double(1u << i);
            // The cast makes std::to_string write 3 rather than 3.000000. The distances are whole
            // numbers, so it loses nothing.
            s += (j ? " " : "") + std::to_string(static_cast<long long>(d));
        }
    }
    return s;
}

// Each extra pair of parentheses adds one node with a single child, which deepens the tree without
// adding a leaf or a split.
std::string nested(size_t levels, const std::string& inner) {
    return std::string(levels, '(') + inner + std::string(levels, ')');
}

// ---- Reading Newick text ----

struct NewickCase {
    // Becomes the test's name through row_name. GoogleTest takes letters, digits and underscores
    // there and wants each name once in a suite.
    const char* name;
    std::string text;
    std::optional<Names> leaves;  // nothing: refused
};
class Newick : public ::testing::TestWithParam<NewickCase> {};
TEST_P(Newick, ReadsOrRefuses) {
    const NewickCase& c = GetParam();
    std::optional<bio::FigTree> tree = bio::parse_newick(c.text);
    // Comparing the two flags catches both a tree where none is expected and a refusal where
    // leaves are. It is fatal, so the dereference of c.leaves below is reached only when both
    // values exist.
    ASSERT_EQ(tree.has_value(), c.leaves.has_value());
    if (tree) {
        EXPECT_EQ(names_of(*tree, bio::tree_leaves(*tree)), *c.leaves);
    }
}
// Blanks, Unicode ones included, are dropped even inside a name, so Homo sapiens becomes
// Homosapiens, and repeated semicolons may end the text. A second tree after the semicolon is
// refused, as are a single leaf, unnamed or repeated leaves, a leaf name that starts with a digit,
// quotes and brackets. Lengths may be written as .5, 5., +1E2 or -1e-3; an empty one, a word, inf,
// nan, 1_0 and 1e are refused.
INSTANTIATE_TEST_SUITE_P(
    FiguresTrees, Newick,
    ::testing::Values(
        NewickCase{"worked", "((A:1,B:2):3,(C:4,D:5):6);", Names{"A", "B", "C", "D"}},
        NewickCase{"two_semicolons", "(A:1,B:2);;", Names{"A", "B"}},
        NewickCase{"blanks_around", " (A:1,B:2) ; ", Names{"A", "B"}},
        NewickCase{"semicolon_after_blank", "(A,B); ;", Names{"A", "B"}},
        NewickCase{"two_trees", "(A:1,B:2);(C,D)", std::nullopt}, NewickCase{"extra_close", "(A,B))", std::nullopt},
        NewickCase{"top_level_comma", "A,B", std::nullopt}, NewickCase{"empty_length", "(A:,B)", std::nullopt},
        NewickCase{"word_length", "(A:x,B)", std::nullopt}, NewickCase{"one_leaf", "(A)", std::nullopt},
        NewickCase{"lone_name", "A", std::nullopt}, NewickCase{"empty", "", std::nullopt},
        NewickCase{"unnamed_first", "(,B)", std::nullopt}, NewickCase{"unnamed_last", "(A,)", std::nullopt},
        NewickCase{"unclosed", "((A,B)", std::nullopt},
        NewickCase{"inner_blanks", "( Homo sapiens , B )", Names{"Homosapiens", "B"}},
        NewickCase{"unicode_blanks", "(Homo\u00a0sapiens\u3000,\u2028B)", Names{"Homosapiens", "B"}},
        NewickCase{"quotes_are_refused", "('A b',[c])", std::nullopt},
        NewickCase{"infinite_length", "(A:inf,B:-Infinity)", std::nullopt},
        NewickCase{"number_forms", "(A:.5,B:5.,C:+1E2,D:-1e-3)", Names{"A", "B", "C", "D"}},
        NewickCase{"nan_length", "(A:NaN,B)", std::nullopt}, NewickCase{"repeated_leaf", "(A,A)", std::nullopt},
        NewickCase{"leaf_name_from_digit", "(1A,B)", std::nullopt},
        NewickCase{"word_after_nan", "(A:nan1,B)", std::nullopt},
        NewickCase{"underscore_digits", "(A:1_0,B)", std::nullopt},
        NewickCase{"partial_exponent", "(A:1e,B)", std::nullopt}),
    row_name<NewickCase>);

TEST(FiguresTrees, NewickNodesFollowTheText) {
    // Reading from left to right numbers the nodes 0 for the root, 1 for (A,B), 2 A, 3 B, 4 for
    // (C,D), 5 C and 6 D. A parent thus comes before its children, and the indices below depend on
    // it.
    std::optional<bio::FigTree> tree = bio::parse_newick("((A:1,B:2):3,(C:4,D:5):6);");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->size(), 7u);
    EXPECT_EQ(bio::tree_leaves(*tree), (std::vector<size_t>{2, 3, 5, 6}));
    EXPECT_EQ(tree->children[0], (std::vector<size_t>{1, 4}));
    EXPECT_EQ(tree->lengths[1], 3.0);
    EXPECT_EQ(tree->lengths[4], 6.0);
    // The root's missing parent is an empty optional, not a reserved index, so code that climbs
    // the tree has to test for it.
    EXPECT_FALSE(tree->parent[0]);
    EXPECT_EQ(tree->parent[6], 4u);

    // What follows the last parenthesis belongs to the root: a label, a length or both. The label
    // may be a number such as 95, although a leaf name starting with a digit is refused in the
    // table above.
    std::optional<bio::FigTree> labelled = bio::parse_newick("(A,B)95:0.5");
    ASSERT_TRUE(labelled);
    EXPECT_EQ(labelled->names[0], "95");
    EXPECT_EQ(labelled->lengths[0], 0.5);
    std::optional<bio::FigTree> named_root = bio::parse_newick("(A,B)C;");
    ASSERT_TRUE(named_root);
    EXPECT_EQ(named_root->names[0], "C");

    EXPECT_FALSE(bio::parse_newick("(A:1:2,B)"));  // one length per branch
    std::optional<bio::FigTree> exponent = bio::parse_newick("(A:1e-3,B:-2)");
    ASSERT_TRUE(exponent);
    EXPECT_EQ(exponent->lengths[1], 0.001);
    // A negative length is read with its sign kept, so a caller that cannot use one has to check
    // for itself.
    EXPECT_EQ(exponent->lengths[2], -2.0);

    EXPECT_FALSE(bio::parse_newick("((A,B)"));  // an unclosed parenthesis
}

TEST(FiguresTrees, DepthsSplitsAndNames) {
    std::optional<bio::FigTree> tree = bio::parse_newick("(A,(B:2,C))");
    ASSERT_TRUE(tree);
    // The nodes are 0 root, 1 A, 2 for (B,C), 3 B and 4 C, and B alone has a length. The flag sets
    // what a missing length counts. With false it is 0, which puts B at 2 and the rest at 0.
    EXPECT_EQ(bio::node_depths(*tree, false), (std::vector<double>{0, 0, 0, 2, 0}));
    // With true a missing length counts 1, while a written one keeps its value: B is at 1 + 2 = 3
    // and C at 1 + 1 = 2.
    EXPECT_EQ(bio::node_depths(*tree, true), (std::vector<double>{0, 1, 1, 3, 2}));

    std::optional<bio::FigTree> four = bio::parse_newick("((A,B),(C,D))");
    ASSERT_TRUE(four);
    std::vector<bio::TaxonSplit> splits = bio::tree_splits(*four);
    // Both children of the root separate AB from CD. That is one split, so it is listed once,
    // under the first node that gives it, node 1, and stored as the side without A.
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_EQ(splits[0].side, (Names{"C", "D"}));
    EXPECT_EQ(splits[0].node, 1u);
    std::optional<bio::FigTree> three = bio::parse_newick("((A,B),C)");
    ASSERT_TRUE(three);
    // With three leaves every branch has a single leaf on one side, and such splits are left out
    // because every tree on the same taxa has them.
    EXPECT_TRUE(bio::tree_splits(*three).empty());
    // Sides are sorted byte-wise; the side without the first name is kept.
    std::optional<bio::FigTree> five = bio::parse_newick("((e,B),(a,(D,C)))");
    ASSERT_TRUE(five);
    // Capitals sort before small letters, so the names run B, C, D, a, e and B is the first. The
    // node (e,B) contains B and is stored as its complement C, D, a; (a,(D,C)) gives the same
    // split again, and (D,C) gives the second.
    std::vector<bio::TaxonSplit> five_splits = bio::tree_splits(*five);
    ASSERT_EQ(five_splits.size(), 2u);
    EXPECT_EQ(five_splits[0].side, (Names{"C", "D", "a"}));
    EXPECT_EQ(five_splits[1].side, (Names{"C", "D"}));

    // Commas and blanks both separate names, and several in a row give no empty name. The next
    // line shows that a tab and a no-break space count as blanks too.
    EXPECT_EQ(bio::split_taxa(" A,,B  C "), (Names{"A", "B", "C"}));
    EXPECT_EQ(bio::split_taxa("A\u00a0B\tC"), (Names{"A", "B", "C"}));
    EXPECT_TRUE(bio::split_taxa("").empty());
    // Taxa of a bare distance matrix have no names, so letters stand in for them. The largest
    // matrix drawn in the tests below has 12 rows, which ends at L.
    EXPECT_EQ(bio::letter_names(3), (Names{"A", "B", "C"}));
    EXPECT_EQ(bio::letter_names(12).back(), "L");

    bio::JoinTree joins;
    joins.names = {"x", "y", "z", ""};
    // Each node lists pairs of child index and branch length. Node 3 is a join with the three
    // children x, y and z; the leaves have empty lists.
    joins.joined = {{}, {}, {}, {{0, 1}, {1, 2}, {2, 3}}};
    // The chosen node 3 becomes node 0 of the new record, followed by its children in the order
    // they were joined. The root's own length stays empty, since no branch leads to it.
    bio::FigTree rooted = bio::root_tree(joins, 3);
    EXPECT_EQ(names_of(rooted, bio::tree_leaves(rooted)), (Names{"x", "y", "z"}));
    EXPECT_EQ(rooted.lengths, (std::vector<std::optional<double>>{std::nullopt, 1.0, 2.0, 3.0}));
}

// Ten thousand single-child levels around a small tree: every walk keeps its own stack.
TEST(FiguresTrees, DeepNestingReadsSplitsAndDraws) {
    const size_t levels = 10000;
    std::optional<bio::FigTree> tree = bio::parse_newick(nested(levels, "((A,B),(C,D))") + ";");
    ASSERT_TRUE(tree);
    // The wrappers give 10000 nodes, and the inner tree adds seven: its own root, two groups and
    // four leaves.
    EXPECT_EQ(tree->size(), 1 + levels + 6);
    std::vector<bio::TaxonSplit> splits = bio::tree_splits(*tree);
    // A wrapper has all four leaves below it and none outside, so it separates nothing. The inner
    // root is node 10000 and (A,B) comes right after it, which is where the single split is
    // recorded.
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_EQ(splits[0].side, (Names{"C", "D"}));
    EXPECT_EQ(splits[0].node, levels + 1);
    // The last node read is D, two steps below the inner root, which itself lies at depth 10000
    // when each missing length counts 1.
    EXPECT_EQ(bio::node_depths(*tree, true).back(), double(levels + 2));
    // The last four arguments are left, top, width and height. The leaves end at x 20 + 400 = 420,
    // and the lowest of them is at y 40 + 60 = 100.
    bio::TreeDrawing drawing = bio::render_tree(*tree, false, false, bio::no_node_note(), 20, 40, 400, 60);
    ASSERT_EQ(drawing.positions.size(), tree->size());
    std::vector<bio::NodePosition> leaves = bio::leaf_positions(drawing.positions, *tree);
    ASSERT_EQ(leaves.size(), 4u);
    EXPECT_EQ(leaves.front().x, 420.0);
    EXPECT_EQ(leaves.back().y, 100.0);
    // Each node except the root has one path that joins it to its parent.
    EXPECT_EQ(elements_of(drawing.svg, "path").size(), tree->size() - 1);

    // The figure of Faith's diversity on such a tree (as deep as the tree input's 20000 characters
    // allow): the chain has no lengths and adds nothing.
    tal::FigureContext context = answered_context(
        "bio_faith_pd", typed({{"tree", nested(9000, "((A:1,B:2):3,(C:4,D:5):6)") + ";"}, {"taxa", "A C"}}),
        {{"pd", Value::number(14.0)}});
    // A needs 1 + 3 and C needs 4 + 6, together 14. If a missing length counted 1 here, the 9000
    // wrappers would push the sum far past the answer and no figure would be drawn.
    bio::Figure figure = bio::faith_pd_tree_figure(context);
    ASSERT_TRUE(figure);
    EXPECT_NE(figure->svg.find(">PD of A C = 14<"), std::string::npos);
}

// ---- Drawing ----

TEST(FiguresTrees, RenderTreeWritesTheExactElements) {
    std::optional<bio::FigTree> tree = bio::parse_newick("(A:1,B:1)");
    ASSERT_TRUE(tree);
    // The box starts at (40, 44) and measures 380 by 44. Both leaves are at the greatest depth, so
    // their x is 40 + 380 = 420. They take y 44 and 88, and the root sits halfway at 66.
    bio::TreeDrawing drawing = bio::render_tree(*tree, true, true, bio::no_node_note(), 40, 44, 380, 44);
    // Elements follow the node order, each branch with its length and leaf name after it. The
    // length is centred at (40 + 420) / 2 = 230 and 5 above the line; the name starts 6 to the
    // right of the tip and 5 below it. The whole text is compared, so a change of rounding or
    // attribute order fails here too.
    EXPECT_EQ(drawing.svg,
              "<circle class=\"talp-kd\" cx=\"40.0\" cy=\"66.0\" r=\"2.5\"/>"
              "<path class=\"talp-k\" d=\"M40.0,66.0 L40.0,44.0 L420.0,44.0\"/>"
              "<text class=\"talp-vt\" x=\"230.0\" y=\"39.0\" text-anchor=\"middle\" style=\"font-size:11px\">1</text>"
              "<text class=\"talp-bt\" x=\"426.0\" y=\"49.0\">A</text>"
              "<path class=\"talp-k\" d=\"M40.0,66.0 L40.0,88.0 L420.0,88.0\"/>"
              "<text class=\"talp-vt\" x=\"230.0\" y=\"83.0\" text-anchor=\"middle\" style=\"font-size:11px\">1</text>"
              "<text class=\"talp-bt\" x=\"426.0\" y=\"93.0\">B</text>");
    ASSERT_EQ(drawing.positions.size(), 3u);
    // Each row holds node, x and y. The node index shares an array of doubles with the
    // coordinates, so it is cast back before the comparison.
    const double expected[3][3] = {{0, 40, 66}, {1, 420, 44}, {2, 420, 88}};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(drawing.positions[k].node, size_t(expected[k][0]));
        EXPECT_EQ(drawing.positions[k].x, expected[k][1]);
        EXPECT_EQ(drawing.positions[k].y, expected[k][2]);
    }
}

struct StyleCase {
    const char* name;
    // What the note callback returns for every branch of the tree.
    std::string word;
    // The complete attribute text between the tag name and the path data, so an extra class or
    // style also breaks the match.
    std::string attributes;
};
class BranchWord : public ::testing::TestWithParam<StyleCase> {};
TEST_P(BranchWord, OnlyExactWordsMark) {
    std::optional<bio::FigTree> tree = bio::parse_newick("(A,B)");
    ASSERT_TRUE(tree);
    std::string word = GetParam().word;
    // The lambda refers to word instead of copying it, so word has to live until the drawing is
    // finished.
    bio::TreeDrawing drawing = bio::render_tree(
        *tree, false, false, [&](size_t) { return word; }, 0, 0, 100, 10);
    EXPECT_NE(drawing.svg.find("<path " + GetParam().attributes + " d="), std::string::npos) << drawing.svg;
}
// Words are matched letter by letter. Thick with a capital and thick with a trailing blank fall
// back to the plain class without an error, just as an empty word does, so a misspelt word in a
// figure would show up as plain branches and nothing else.
INSTANTIATE_TEST_SUITE_P(FiguresTrees, BranchWord,
                         ::testing::Values(StyleCase{"thick", "thick", "class=\"talp-c\" style=\"stroke-width:4\""},
                                           StyleCase{"second", "second", "class=\"talp-c2\""},
                                           StyleCase{"capital", "Thick", "class=\"talp-k\""},
                                           StyleCase{"blank_after", "thick ", "class=\"talp-k\""},
                                           StyleCase{"empty", "", "class=\"talp-k\""}),
                         row_name<StyleCase>);

TEST(FiguresTrees, RenderTreeScalesLengthsAndNames) {
    std::optional<bio::FigTree> unit = bio::parse_newick("((A,B),C)");
    ASSERT_TRUE(unit);
    // With the first flag false each branch here counts one unit. A and B are at depth 2 and C at
    // depth 1, so in a width of 200 starting at 10 they land at 210, 210 and 10 + 200 / 2 = 110.
    std::vector<bio::NodePosition> leaves = bio::leaf_positions(
        bio::render_tree(*unit, false, false, bio::no_node_note(), 10, 0, 200, 20).positions, *unit);
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_EQ(leaves[0].x, 210.0);
    EXPECT_EQ(leaves[1].x, 210.0);
    EXPECT_EQ(leaves[2].x, 110.0);
    // With the flag true the missing lengths count 0, so the greatest depth is 0 as well. The
    // scale must not divide by it: every node is expected at the left edge, 10.
    for (const bio::NodePosition& p :
         bio::render_tree(*unit, true, false, bio::no_node_note(), 10, 0, 200, 20).positions)
        EXPECT_EQ(p.x, 10.0);

    // Node 5, renamed below, is the leaf XY: 0 is the root, 1 the first group with the leaves 2
    // and 3, and 4 the second group.
    std::optional<bio::FigTree> tree = bio::parse_newick("((A:2.5,Escherichia_coli:3):1234.5678,(XY,D:1))");
    ASSERT_TRUE(tree);
    tree->names[5] = "X&Y";  // the reader takes no such name; the drawing still escapes what it is given
    std::string svg = bio::render_tree(*tree, true, true, bio::no_node_note(), 40, 44, 380, 66).svg;
    Names lengths;
    for (const Element& e : elements_of(svg, "text", "talp-vt")) lengths.push_back(e.text);
    // The labels come in node order, so the first group's 1234.5678 leads, shortened to 1235.
    // Branches without a length are skipped rather than labelled 0.
    EXPECT_EQ(lengths, (Names{"1235", "2.5", "3", "1"}));  // X&Y and the second group have none
    Names leaves_text;
    for (const Element& e : elements_of(svg, "text", "talp-bt")) leaves_text.push_back(e.text);
    // Escherichia_coli is cut to seven letters and three dots. Element text is the markup as
    // written, not decoded, which is why the ampersand shows in its escaped form.
    EXPECT_EQ(leaves_text, (Names{"A", "Escheri...", "X&amp;Y", "D"}));
}

// ---- Figures ----

const char* const nj_d = "[[0, 5, 9, 6, 8], [5, 0, 10, 7, 9], [9, 10, 0, 5, 11], [6, 7, 5, 0, 8], [8, 9, 11, 8, 0]]";
// All six lengths sum to 21, the value for the four taxa together. A and C need 1 + 3 + 4 + 6 =
// 14.
const char* const pd_tree = "((A:1,B:2):3,(C:4,D:5):6);";
// Read down the taxa, the sites are AAGG, AAAG, CTCC and GGTT. Each needs one change on the tree
// ((A,B),(C,D)), so the score is 4.
const char* const fitch_states = "A:AACG B:AATG C:GACT D:GGCT";

// All lengths are 1: eight leaf branches, four above the pairs and two below the root, 14 in
// total.
std::string eight_leaves() { return "(((A:1,B:1):1,(C:1,D:1):1):1,((E:1,F:1):1,(G:1,H:1):1):1);"; }

// The fixture has its own name because GoogleTest does not accept two different classes under one
// suite name in the same program.
class TreeBuilders : public ::testing::TestWithParam<BuilderCase> {};
TEST_P(TreeBuilders, FigureRunsAndTexts) { bio::test::check_builder_case(GetParam()); }

// Results must meet the answer closely: an UPGMA height off by 0.0000005 is drawn, one off by
// 0.00001 is not. Size limits show as neighbouring rows: Faith's tree takes 16 leaves but not 17,
// Robinson-Foulds 14 but not 15. Pair figures cost a run per pair plus one for all taxa, 6 + 1 for
// four leaves and 28 + 1 for eight; Fitch costs one per site. A negative branch stops the
// neighbour-joining tree but appears in its matrix as -1.5. Faith's drawing grows by 22 per leaf,
// from 162 at four to 426 at 16.
INSTANTIATE_TEST_SUITE_P(
    FiguresTrees, TreeBuilders,
    ::testing::Values(
        BuilderCase{
            "nj_tree",
            bio::nj_tree_figure,
            solved("bio_neighbor_joining", {{"D", nj_d}}),
            true,
            0,
            {"terminal branch lengths 2, 3, 4, 1, 5 and the total length 18;", "Neighbour-joining tree of 5 taxa"},
            {">total length = 18<", "viewBox=\"0 0 520 180\""}},
        BuilderCase{"nj_tree_total_off",
                    bio::nj_tree_figure,
                    answered("bio_neighbor_joining", {{"D", nj_d}},
                             {{"total_length", Value::number(18.1)}, {"branch", numbers({2, 3, 4, 1, 5})}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"nj_tree_branch_off",
                    bio::nj_tree_figure,
                    answered("bio_neighbor_joining", {{"D", nj_d}},
                             {{"total_length", Value::number(18.0)}, {"branch", numbers({2, 3, 4, 1.01, 5})}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"nj_tree_negative_branch",
                    bio::nj_tree_figure,
                    solved("bio_neighbor_joining", {{"D", "0 1 5; 1 0 1; 5 1 0"}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"nj_tree_13_taxa",
                    bio::nj_tree_figure,
                    answered("bio_neighbor_joining", {{"D", line_matrix(13)}},
                             {{"total_length", Value::number(1.0)}, {"branch", numbers(std::vector<double>(13, 1))}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"nj_tree_2_taxa",
                    bio::nj_tree_figure,
                    answered("bio_neighbor_joining", {{"D", "0 1; 1 0"}},
                             {{"total_length", Value::number(1.0)}, {"branch", numbers({0.5, 0.5})}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"nj_matrices",
                    bio::nj_matrices_figure,
                    solved("bio_neighbor_joining", {{"D", nj_d}}),
                    true,
                    0,
                    {"D (input) and branch (returned, the last column). Returned: total_length = 18."},
                    {">Returned: total_length = 18<", ">branch<"}},
        BuilderCase{"nj_matrices_negative_branch",
                    bio::nj_matrices_figure,
                    solved("bio_neighbor_joining", {{"D", "0 1 5; 1 0 1; 5 1 0"}}),
                    true,
                    0,
                    {"Returned: total_length = 3.5."},
                    {">-1.5<"}},
        BuilderCase{"pd_tree",
                    bio::faith_pd_tree_figure,
                    solved("bio_faith_pd", {{"tree", pd_tree}, {"taxa", "A C"}}),
                    true,
                    0,
                    {"The tree ((A:1,B:2):3,(C:4,D:5):6); drawn to scale", "joining the taxa A, C to the root",
                     "returns as pd = 14."},
                    {">PD of A C = 14<", "viewBox=\"0 0 520 162\""}},
        BuilderCase{"pd_tree_pd_off",
                    bio::faith_pd_tree_figure,
                    answered("bio_faith_pd", {{"tree", pd_tree}, {"taxa", "A C"}}, {{"pd", Value::number(15.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"pd_tree_unknown_taxon",
                    bio::faith_pd_tree_figure,
                    answered("bio_faith_pd", {{"tree", pd_tree}, {"taxa", "A E"}}, {{"pd", Value::number(14.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"pd_tree_repeated_taxon",
                    bio::faith_pd_tree_figure,
                    answered("bio_faith_pd", {{"tree", pd_tree}, {"taxa", "A, A"}}, {{"pd", Value::number(4.0)}}),
                    true,
                    0,
                    {"the taxa A, A to the root"},
                    {">PD of A A = 4<"}},
        BuilderCase{
            "pd_tree_long_taxa",
            bio::faith_pd_tree_figure,
            answered("bio_faith_pd",
                     {{"tree", "((Alpha:1,Beta:1):1,(Gamma:1,Delta:1):1);"}, {"taxa", "Alpha Beta Gamma Delta"}},
                     {{"pd", Value::number(6.0)}}),
            true,
            0,
            {"the taxa Alpha, Beta, Gamma, Delta to the root"},
            {">PD of Alpha Beta Gamma... = 6<"}},
        BuilderCase{
            "pd_tree_17_leaves",
            bio::faith_pd_tree_figure,
            answered("bio_faith_pd", {{"tree", caterpillar(17)}, {"taxa", "T1"}}, {{"pd", Value::number(16.0)}}),
            false,
            0,
            {},
            {}},
        BuilderCase{
            "pd_tree_16_leaves",
            bio::faith_pd_tree_figure,
            answered("bio_faith_pd", {{"tree", caterpillar(16)}, {"taxa", "T16"}}, {{"pd", Value::number(1.0)}}),
            true,
            0,
            {},
            {"viewBox=\"0 0 520 426\""}},
        BuilderCase{"pd_pairs",
                    bio::faith_pd_pairs_figure,
                    solved("bio_faith_pd", {{"tree", pd_tree}, {"taxa", "A C"}}),
                    true,
                    7,
                    {"every pair of taxa of the tree ((A:1,B:2):3,(C:4,D:5):6);",
                     "All 4 taxa together: 21. Highlighted: "
                     "the taxa given."},
                    {">all 4 taxa: 21<", ">pair of taxa<"}},
        BuilderCase{"pd_pairs_three_given",
                    bio::faith_pd_pairs_figure,
                    solved("bio_faith_pd", {{"tree", pd_tree}, {"taxa", "A B C"}}),
                    true,
                    7,
                    {"All 4 taxa together: 21. In SI units"},
                    {}},
        BuilderCase{"pd_pairs_8_leaves",
                    bio::faith_pd_pairs_figure,
                    solved("bio_faith_pd", {{"tree", eight_leaves()}, {"taxa", "A B"}}),
                    true,
                    29,
                    {},
                    {">all 8 taxa: 14<"}},
        BuilderCase{
            "pd_pairs_9_leaves",
            bio::faith_pd_pairs_figure,
            answered("bio_faith_pd", {{"tree", caterpillar(9)}, {"taxa", "T1 T2"}}, {{"pd", Value::number(2.0)}}),
            false,
            0,
            {},
            {}},
        BuilderCase{"pd_pairs_total_refused",
                    bio::faith_pd_pairs_figure,
                    solved("bio_faith_pd", {{"tree", pd_tree}, {"taxa", "A C"}}, 400 - 6),
                    false,
                    6,
                    {},
                    {}},
        BuilderCase{"upgma_tree",
                    bio::upgma_tree_figure,
                    solved("bio_upgma", {{"D", "0 2 4; 2 0 4; 4 4 0"}}),
                    true,
                    0,
                    {"UPGMA tree of 3 taxa", "node heights 1, 2 and the root height 2;"},
                    {">root height = 2<", ">node heights returned: 1, 2<", "viewBox=\"0 0 520 146\""}},
        BuilderCase{"upgma_two_taxa",
                    bio::upgma_tree_figure,
                    solved("bio_upgma", {{"D", "0 2; 2 0"}}),
                    true,
                    0,
                    {},
                    {">root height = 1<", ">node heights returned: 1<"}},
        BuilderCase{"upgma_heights_off",
                    bio::upgma_tree_figure,
                    answered("bio_upgma", {{"D", "0 2 4; 2 0 4; 4 4 0"}},
                             {{"root_height", Value::number(2.0)}, {"heights", numbers({1.00001, 2})}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"upgma_heights_within",
                    bio::upgma_tree_figure,
                    answered("bio_upgma", {{"D", "0 2 4; 2 0 4; 4 4 0"}},
                             {{"root_height", Value::number(2.0)}, {"heights", numbers({1.0000005, 2})}}),
                    true,
                    0,
                    {},
                    {}},
        BuilderCase{"upgma_13_taxa",
                    bio::upgma_tree_figure,
                    answered("bio_upgma", {{"D", line_matrix(13)}},
                             {{"root_height", Value::number(1.0)}, {"heights", numbers(std::vector<double>(12, 1))}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"fitch",
                    bio::fitch_parsimony_figure,
                    solved("bio_fitch_parsimony", {{"tree", "((A,B),(C,D));"}, {"states", fitch_states}}),
                    true,
                    4,
                    {"at 4 sites (A:AACG B:AATG C:GACT D:GGCT)", "for that site alone (1, 1, 1, 1);", "score = 4."},
                    {">parsimony score = 4<", ">changes per site<", "viewBox=\"0 0 520 170\""}},
        BuilderCase{"fitch_21_sites",
                    bio::fitch_parsimony_figure,
                    answered("bio_fitch_parsimony",
                             {{"tree", "((A,B),(C,D));"},
                              {"states", "A:" + std::string(21, 'A') + " B:" + std::string(21, 'A') +
                                             " C:" + std::string(21, 'A') + " D:" + std::string(21, 'A')}},
                             {{"score", Value::number(0.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"fitch_piece_without_colon",
                    bio::fitch_parsimony_figure,
                    answered("bio_fitch_parsimony", {{"tree", "((A,B),(C,D));"}, {"states", "A:A B:A C:G DG"}},
                             {{"score", Value::number(1.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"fitch_sites_do_not_add_up",
                    bio::fitch_parsimony_figure,
                    answered("bio_fitch_parsimony", {{"tree", "((A,B),(C,D));"}, {"states", fitch_states}},
                             {{"score", Value::number(5.0)}}),
                    false,
                    4,
                    {},
                    {}},
        BuilderCase{"fitch_site_refused",
                    bio::fitch_parsimony_figure,
                    solved("bio_fitch_parsimony", {{"tree", "((A,B),(C,D));"}, {"states", fitch_states}}, 400 - 3),
                    false,
                    3,
                    {},
                    {}},
        BuilderCase{"rf",
                    bio::robinson_foulds_figure,
                    solved("bio_robinson_foulds", {{"tree1", "((A,B),(C,D));"}, {"tree2", "((A,C),(B,D));"}}),
                    true,
                    0,
                    {"Tree 1 = ((A,B),(C,D)); and tree 2 = ((A,C),(B,D)); drawn", "rf = 2, normalised 1."},
                    {">rf = 2, normalised 1<", ">tree 1<", ">shared split<", "viewBox=\"0 0 520 184\""}},
        BuilderCase{"rf_off",
                    bio::robinson_foulds_figure,
                    answered("bio_robinson_foulds", {{"tree1", "((A,B),(C,D));"}, {"tree2", "((A,C),(B,D));"}},
                             {{"rf", Value::number(1.0)}, {"rf_normalized", Value::number(0.5)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"rf_15_leaves",
                    bio::robinson_foulds_figure,
                    answered("bio_robinson_foulds", {{"tree1", caterpillar(15)}, {"tree2", caterpillar(15)}},
                             {{"rf", Value::number(0.0)}, {"rf_normalized", Value::number(0.0)}}),
                    false,
                    0,
                    {},
                    {}},
        BuilderCase{"rf_14_leaves",
                    bio::robinson_foulds_figure,
                    answered("bio_robinson_foulds", {{"tree1", caterpillar(14)}, {"tree2", caterpillar(14)}},
                             {{"rf", Value::number(0.0)}, {"rf_normalized", Value::number(0.0)}}),
                    true,
                    0,
                    {},
                    {"viewBox=\"0 0 520 424\""}}),
    row_name<BuilderCase>);

// Keeps the order of its input, so callers can compare the result with the drawing order as well
// as count one class.
std::vector<std::string> classes_of(const std::vector<Element>& items) {
    std::vector<std::string> out;
    for (const Element& e : items) out.push_back(e.at("class"));
    return out;
}

TEST(FiguresTrees, NeighbourJoiningTreeHangsFromTheLastJoin) {
    tal::FigureContext context = solved_context("bio_neighbor_joining", typed({{"D", nj_d}}));
    bio::Figure figure = bio::nj_tree_figure(context);
    ASSERT_TRUE(figure);
    Names leaves;
    for (const Element& e : elements_of(figure->svg, "text", "talp-bt")) leaves.push_back(e.text);
    // The last join has three neighbours: E, the group of C and D, and the group of A and B. It
    // serves as the root, so the leaves come out in this order and not in that of the matrix.
    EXPECT_EQ(leaves, (Names{"E", "C", "D", "A", "B"}));
    // Two inner branches in the second colour, five terminal ones plain.
    std::vector<std::string> branches = classes_of(elements_of(figure->svg, "path"));
    // An unrooted tree of five taxa with three-way joins has 5 - 3 = 2 inner branches.
    EXPECT_EQ(std::count(branches.begin(), branches.end(), "talp-c2"), 2);
    EXPECT_EQ(std::count(branches.begin(), branches.end(), "talp-k"), 5);
}

TEST(FiguresTrees, FaithPairsHighlightTheGivenPair) {
    tal::FigureContext context = solved_context("bio_faith_pd", typed({{"tree", pd_tree}, {"taxa", "A C"}}));
    bio::Figure figure = bio::faith_pd_pairs_figure(context);
    ASSERT_TRUE(figure);
    std::vector<Element> bars;
    for (const Element& r : elements_of(figure->svg, "rect"))
        if (r.at("class") == "talp-b" || r.at("class") == "talp-b4") bars.push_back(r);
    // The bars follow the pair order AB, AC, AD, BC, BD, CD, so the second one is the given pair.
    // The highlight here is talp-b, and talp-b4 is the ordinary bar.
    EXPECT_EQ(classes_of(bars), (Names{"talp-b4", "talp-b", "talp-b4", "talp-b4", "talp-b4", "talp-b4"}));
    Names labels;
    // Other texts share this class, so a pair label is recognised by its two characters with a
    // capital first. The cast to unsigned char is needed because std::isupper is undefined for a
    // negative char value.
    for (const Element& t : elements_of(figure->svg, "text", "talp-t"))
        if (t.text.size() == 2 && std::isupper(static_cast<unsigned char>(t.text[0]))) labels.push_back(t.text);
    EXPECT_EQ(labels, (Names{"AB", "AC", "AD", "BC", "BD", "CD"}));
    Names values;
    for (const Element& t : elements_of(figure->svg, "text", "talp-vt")) values.push_back(t.text);
    // Each value sums the branches that link the pair to the root, with a shared branch counted
    // once: AB is 1 + 2 + 3 = 6, while BD is 2 + 3 + 5 + 6 = 16.
    EXPECT_EQ(values, (Names{"6", "14", "15", "15", "16", "15"}));
}

// B and D keep the plain class, and both inner branches are marked because A passes through one
// and C through the other. The marked lengths 3 + 1 + 6 + 4 add up to the PD of 14.
TEST(FiguresTrees, FaithTreeMarksThePathsToTheRoot) {
    tal::FigureContext context = solved_context("bio_faith_pd", typed({{"tree", pd_tree}, {"taxa", "A C"}}));
    bio::Figure figure = bio::faith_pd_tree_figure(context);
    ASSERT_TRUE(figure);
    // Pre-order: node 1 (3), A (1), B (2), node 4 (6), C (4), D (5).
    EXPECT_EQ(classes_of(elements_of(figure->svg, "path")),
              (Names{"talp-c", "talp-c", "talp-k", "talp-c", "talp-c", "talp-k"}));
}

TEST(FiguresTrees, UpgmaNodeMarksCarryTheirHeights) {
    tal::FigureContext context = solved_context("bio_upgma", typed({{"D", "0 2 4; 2 0 4; 4 4 0"}}));
    bio::Figure figure = bio::upgma_tree_figure(context);
    ASSERT_TRUE(figure);
    Names marks;
    for (const Element& t : elements_of(figure->svg, "text", "talp-vt")) marks.push_back(t.text);
    // The closest pair is 2 apart and joins at half of that, height 1; the third taxon is 4 from
    // both and joins at 2. The drawing visits the root first, so the marks come in the reverse
    // order of the returned heights.
    EXPECT_EQ(marks, (Names{"2", "1"}));
    EXPECT_EQ(elements_of(figure->svg, "circle", "talp-d").size(), 2u);
    // No branch lengths are written on a UPGMA tree, and the tips are level.
    Names tips;
    for (const Element& t : elements_of(figure->svg, "text", "talp-bt")) tips.push_back(t.at("x"));
    // Every taxon lies the full root height below the root, so the three names start at the same
    // x.
    EXPECT_EQ(tips, (Names{"436.0", "436.0", "436.0"}));
}

// Heights frozen from average linkage (the merge distances of the standard implementation,
// halved) and the neighbour-joining lengths of the same steps in Python floats.
struct OracleCase {
    const char* name;
    // Selects the method: bio_upgma leads to the UPGMA figure, any other key to the
    // neighbour-joining one.
    const char* key;
    std::string d;
    // Compared by position, so the values have to stand in the order the model returns them.
    std::vector<double> listed;  // heights or terminal branches
    double scalar;               // root height or total length
    // False for answers the tree figure has to refuse, be it for a mismatch or for a branch that
    // cannot be drawn.
    bool drawn;
};
class Oracle : public ::testing::TestWithParam<OracleCase> {};
TEST_P(Oracle, TreeReproducesTheFrozenValues) {
    const OracleCase& c = GetParam();
    // One flag picks the two answer fields and the builder, so they cannot get out of step with
    // each other.
    bool upgma = std::string(c.key) == "bio_upgma";
    tal::FigureContext context = answered_context(c.key, typed({{"D", c.d}}),
                                                  {{upgma ? "root_height" : "total_length", Value::number(c.scalar)},
                                                   {upgma ? "heights" : "branch", numbers(c.listed)}});
    bio::Figure figure = upgma ? bio::upgma_tree_figure(context) : bio::nj_tree_figure(context);
    // The figure works the tree out from D and draws it when the answer agrees, so a drawn figure
    // is itself the proof that the frozen numbers were reproduced.
    EXPECT_EQ(figure.has_value(), c.drawn);
}
// The three-taxon row tells average linkage from its neighbours: A and B join at 0.1 / 2 = 0.05,
// then the third taxon is (0.2 + 0.3) / 2 = 0.25 away and joins at 0.125, where the nearest or
// farthest distance would give 0.1 or 0.15. The same heights in reverse are refused. Values such
// as 0.971166666667 are rounded and still fall within the tolerance. The last row is refused for
// its terminal branch of -0.295.
INSTANTIATE_TEST_SUITE_P(
    FiguresTrees, Oracle,
    ::testing::Values(
        OracleCase{"upgma_five",
                   "bio_upgma",
                   "0 17 21 31 23; 17 0 30 34 21; 21 30 0 28 39; 31 34 28 0 43; 23 21 39 43 0",
                   {8.5, 11, 14, 16.5},
                   16.5,
                   true},
        OracleCase{"upgma_average", "bio_upgma", "0 0.1 0.2; 0.1 0 0.3; 0.2 0.3 0", {0.05, 0.125}, 0.125, true},
        OracleCase{"upgma_random",
                   "bio_upgma",
                   "0 0.934 1.417 1.564 1.778; 0.934 0 2.725 0.689 2.331; 1.417 2.725 0 1.685 2.689; "
                   "1.564 0.689 1.685 0 2.071; 1.778 2.331 2.689 2.071 0",
                   {0.3445, 0.6245, 0.971166666667, 1.108625},
                   1.108625,
                   true},
        OracleCase{
            "upgma_unsorted_returned", "bio_upgma", "0 0.1 0.2; 0.1 0 0.3; 0.2 0.3 0", {0.125, 0.05}, 0.125, false},
        OracleCase{"nj_five", "bio_neighbor_joining", nj_d, {2, 3, 4, 1, 5}, 18, true},
        OracleCase{"nj_random",
                   "bio_neighbor_joining",
                   "0 0.934 1.417 1.564 1.778; 0.934 0 2.725 0.689 2.331; 1.417 2.725 0 1.685 2.689; "
                   "1.564 0.689 1.685 0 2.071; 1.778 2.331 2.689 2.071 0",
                   {0.24175, 0.456166666667, 1.17525, 0.232833333333, 1.35375},
                   4.13375,
                   true},
        OracleCase{"nj_random_negative",
                   "bio_neighbor_joining",
                   "0 1.798 1.15 0.609 2.114; 1.798 0 2.572 0.145 1.298; 1.15 2.572 0 2.251 2.223; "
                   "0.609 0.145 2.251 0 0.583; 2.114 1.298 2.223 0.583 0",
                   {0.154166666667, 0.44, 0.995833333333, -0.295, 0.65075},
                   3.10575,
                   false}),
    row_name<OracleCase>);

TEST(FiguresTrees, FitchSitesAreColouredByState) {
    // Site 1 reads a, a, g, g and needs one change. Site 2 reads C, T, C, G: one change within A
    // and B, one within C and D, and none at the root because C is possible on both sides, so 2.
    tal::FigureContext context = solved_context("bio_fitch_parsimony",
                                                typed({{"tree", "((A,B),(C,D));"}, {"states", "A:aC B:aT C:gC D:gG"}}));
    bio::Figure figure = bio::fitch_parsimony_figure(context);
    ASSERT_TRUE(figure);
    std::vector<Element> cells;
    // The width selects the state cells and leaves out the other rects of the figure.
    for (const Element& r : elements_of(figure->svg, "rect"))
        if (r.at("width") == "24.0") cells.push_back(r);
    // Cells run leaf by leaf, two sites each. Capital C, T and G have classes of their own, while
    // small a and g share talp-ka, so the colour follows the letter as typed.
    EXPECT_EQ(classes_of(cells),
              (Names{"talp-ka", "talp-b2", "talp-ka", "talp-b4", "talp-ka", "talp-b2", "talp-ka", "talp-b3"}));
    EXPECT_EQ(cells[0].at("x"), "260.0");
    // Cells are 24 wide and start 26 apart, which leaves a gap of 2 between sites.
    EXPECT_EQ(cells[1].at("x"), "286.0");
    EXPECT_EQ(cells[0].at("y"), "34.0");  // leaf y 46 - 13 + 1
    Names counts;
    for (const Element& t : elements_of(figure->svg, "text", "talp-vt")) counts.push_back(t.text);
    // One count per site in site order; their sum, 3, is the score the figure has to agree with.
    EXPECT_EQ(counts, (Names{"1", "2"}));
}

TEST(FiguresTrees, RobinsonFouldsMarksMissingSplits) {
    tal::FigureContext context = solved_context("bio_robinson_foulds",
                                                typed({{"tree1", "((A,B),(C,D));"}, {"tree2", "((A,C),(B,D));"}}));
    bio::Figure figure = bio::robinson_foulds_figure(context);
    ASSERT_TRUE(figure);
    std::vector<std::string> branches = classes_of(elements_of(figure->svg, "path"));
    std::vector<Element> thick;
    // The stroke width is tested as well as the class, so that just the thickened branches of
    // unshared splits are counted.
    for (const Element& p : elements_of(figure->svg, "path", "talp-c"))
        if (p.at("style") == "stroke-width:4") thick.push_back(p);
    EXPECT_EQ(thick.size(), 4u);  // both children of each root carry the one split
    // The plain ones are the leaf branches, four in each tree, since a single leaf is not a split
    // to compare.
    EXPECT_EQ(std::count(branches.begin(), branches.end(), "talp-k"), 8);

    // With the same tree on both sides the four inner branches, two in each tree, take the colour
    // for shared splits, and the class for unshared ones is absent from the whole drawing.
    tal::FigureContext same = solved_context("bio_robinson_foulds",
                                             typed({{"tree1", "((A,B),(C,D));"}, {"tree2", "((A,B),(C,D));"}}));
    bio::Figure shared = bio::robinson_foulds_figure(same);
    ASSERT_TRUE(shared);
    EXPECT_NE(shared->svg.find(">rf = 0, normalised 0<"), std::string::npos);
    std::vector<std::string> shared_branches = classes_of(elements_of(shared->svg, "path"));
    EXPECT_EQ(std::count(shared_branches.begin(), shared_branches.end(), "talp-c2"), 4);
    EXPECT_EQ(std::count(shared_branches.begin(), shared_branches.end(), "talp-c"), 0);

    // Five leaves allow two inner splits per tree. DE is in both trees, AB in the first alone and
    // AC in the second alone, so rf is 2 of a possible 4, or 0.5.
    tal::FigureContext five = solved_context("bio_robinson_foulds",
                                             typed({{"tree1", "((A,B),(C,(D,E)));"}, {"tree2", "((A,C),(B,(D,E)));"}}));
    bio::Figure partly = bio::robinson_foulds_figure(five);
    ASSERT_TRUE(partly);
    EXPECT_NE(partly->svg.find(">rf = 2, normalised 0.5<"), std::string::npos);
}

// ---- The distance matrix ----

struct MatrixCase {
    const char* name;
    std::string d;
    // The column shown beside D, or nothing for D alone. It needs one value for each matrix row,
    // otherwise the figure is refused.
    std::optional<bio::ReturnedColumn> returned;
    bool drawn;
    // Left empty, it skips the checks of headings and cell counts, which assume a 3 x 3 matrix.
    Names column_labels;
    // The expected end of the caption after the closing part about the inputs has been cut off.
    std::string caption_end;
};
class DistanceMatrix : public ::testing::TestWithParam<MatrixCase> {};
TEST_P(DistanceMatrix, ColumnsAndCaption) {
    const MatrixCase& c = GetParam();
    // The answer can stay empty because the figure gets the column and the returned line as
    // arguments.
    tal::FigureContext context = answered_context("bio_neighbor_joining", typed({{"D", c.d}}), {});
    bio::Figure figure = bio::distance_matrix_figure(context, "Neighbour-joining branch lengths: the matrices",
                                                     c.returned, "Returned: total_length = 6");
    // The fatal comparison and the return below it end the refused rows here, so the rest can use
    // the figure freely.
    ASSERT_EQ(figure.has_value(), c.drawn);
    if (!figure) return;
    EXPECT_EQ(figure->kind, "matrix");
    // If the phrase is absent, find gives npos and substr keeps the whole caption, so the check
    // below still has text to judge.
    std::string caption = figure->caption.substr(0, figure->caption.find(" Your inputs"));
    EXPECT_TRUE(caption.ends_with(c.caption_end)) << caption;
    if (c.column_labels.empty()) return;
    // Column labels are the centred bold texts above the first row.
    Names columns;
    // The anchor separates the column headings from bold texts that are aligned another way.
    for (const Element& t : elements_of(figure->svg, "text", "talp-bt"))
        if (t.at("text-anchor") == "middle") columns.push_back(t.text);
    EXPECT_EQ(columns, c.column_labels);
    size_t present = elements_of(figure->svg, "text", "talp-ht").size();
    // Nine values for the 3 x 3 matrix, plus three for a returned column. The gap before that
    // column has an empty heading but adds no value.
    EXPECT_EQ(present, c.returned ? 12u : 9u);
}
// The empty heading between 3 and branch is the gap that sets the returned column apart from D.
// The short column has two values for three rows and is refused. Matrices stop at 12 rows, so 13
// gives nothing.
INSTANTIATE_TEST_SUITE_P(
    FiguresTrees, DistanceMatrix,
    ::testing::Values(
        MatrixCase{"returned_column", "0 1 2; 1 0 3; 2 3 0", bio::ReturnedColumn{"branch", {1, 2, 3}}, true,
                   Names{"1", "2", "3", "", "branch"},
                   "D (input) and branch (returned, the last column). Returned: total_length = 6."},
        MatrixCase{"no_returned_column", "0 1 2; 1 0 3; 2 3 0", std::nullopt, true, Names{"1", "2", "3"},
                   "D (input). Returned: total_length = 6."},
        MatrixCase{
            "short_returned_column", "0 1 2; 1 0 3; 2 3 0", bio::ReturnedColumn{"branch", {1, 2}}, false, {}, ""},
        MatrixCase{"13_rows", line_matrix(13), std::nullopt, false, {}, ""},
        MatrixCase{"12_rows", line_matrix(12), std::nullopt, true, {}, "D (input). Returned: total_length = 6."}),
    row_name<MatrixCase>);

// ---- Through the figure entry ----

struct EntryCase {
    const char* name;
    // A factory and not a finished context: table rows are made before any test runs, and this way
    // each test builds a fresh context of its own.
    std::function<tal::FigureContext()> context;
    // The exact list in order; an empty one means that the entry offers no figure for this answer.
    Names titles;
};
class TreeEntry : public ::testing::TestWithParam<EntryCase> {};
TEST_P(TreeEntry, TitlesInOrder) {
    tal::FigureContext context = GetParam().context();
    Names titles;
    // Goes through the entry point instead of a single builder, so it checks which figures belong
    // to a procedure, in what order, and that one which declines leaves no record behind.
    for (const tal::FigureRecord& r : bio::model_figures(context)) titles.push_back(r.title);
    EXPECT_EQ(titles, GetParam().titles);
}
// With a height of 1.5 in place of 1 the tree figure declines but the matrix remains, so one
// refusal does not stop the other figure. A matrix of 13 rows is over the limit of both and leaves
// the list empty.
INSTANTIATE_TEST_SUITE_P(
    FiguresTrees, TreeEntry,
    ::testing::Values(
        EntryCase{"upgma",
                  solved("bio_upgma", {{"D", "0 2 4; 2 0 4; 4 4 0"}}),
                  {"UPGMA tree heights: the matrix", "UPGMA tree with its node heights"}},
        EntryCase{"upgma_heights_off",
                  answered("bio_upgma", {{"D", "0 2 4; 2 0 4; 4 4 0"}},
                           {{"root_height", Value::number(2.0)}, {"heights", numbers({1.5, 2})}}),
                  {"UPGMA tree heights: the matrix"}},
        EntryCase{"upgma_13_rows",
                  answered("bio_upgma", {{"D", line_matrix(13)}},
                           {{"root_height", Value::number(1.0)}, {"heights", numbers(std::vector<double>(12, 1))}}),
                  {}},
        EntryCase{"nj",
                  solved("bio_neighbor_joining", {{"D", nj_d}}),
                  {"Neighbour-joining branch lengths: the matrices", "Neighbour-joining tree with its branch lengths"}},
        EntryCase{"faith",
                  solved("bio_faith_pd", {{"tree", pd_tree}, {"taxa", "A C"}}),
                  {"Phylogenetic diversity kept by each pair of taxa", "Faith's phylogenetic diversity on a tree"}},
        EntryCase{"fitch",
                  solved("bio_fitch_parsimony", {{"tree", "((A,B),(C,D));"}, {"states", fitch_states}}),
                  {"Fitch parsimony: changes needed at each site"}},
        EntryCase{"rf",
                  solved("bio_robinson_foulds", {{"tree1", "((A,B),(C,D));"}, {"tree2", "((A,C),(B,D));"}}),
                  {"Robinson-Foulds distance between two trees"}}),
    row_name<EntryCase>);

// A tree the procedures' reader refuses (names beyond letters, digits and underscores) gives no
// figure, even beside an answer.
TEST(FiguresTrees, TreeTheReaderRefusesGivesNoFigure) {
    // The odd names agree between the tree and the taxa, and 14 is the right sum for these
    // lengths, so the refusal can come only from the characters in the names. A less-than sign and
    // a double quote also have a meaning in SVG markup.
    tal::FigureContext context = answered_context(
        "bio_faith_pd", typed({{"tree", "((A<1:1,B:2):3,(C\"x:4,D:5):6);"}, {"taxa", "A<1 C\"x"}}),
        {{"pd", Value::number(14.0)}});
    EXPECT_FALSE(bio::faith_pd_tree_figure(context));
}

}  // namespace
