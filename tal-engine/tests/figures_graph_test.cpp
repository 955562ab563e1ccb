// The network figure from an edge-list input or from edge lists in the answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures_fixtures.hpp"
#include "tal/figures/graph.hpp"

namespace {

using tal::AnswerOutput;
using tal::InputValue;
using tal::json::Value;

using figfix::has;
// The parsed value is dereferenced without a check, so each text given here must be valid JSON.
constexpr auto parse = figfix::parse_json;
tal::InputSpec spec(const char* symbol, const char* type, const char* unit = "") {
    return figfix::pack_spec(symbol, type, unit);
}

// Builds a context with four fixed input specs, whether or not a test gives values for them. An
// empty output list is replaced by one number, total, which holds no edges, so a figure must then
// come from the inputs; a test cannot ask for an answer without outputs this way.
tal::EngineFigureContext context(tal::InputList inputs, std::vector<AnswerOutput> outputs = {}) {
    tal::EngineFigureContext c;
    c.input_specs = {spec("edges", "edges"), spec("who", "text"), spec("xy", "matrix"), spec("n", "number")};
    c.inputs = std::move(inputs);
    c.outputs = outputs.empty() ? std::vector<AnswerOutput>{{"total", "", "", Value::number(1.0)}} : std::move(outputs);
    c.answer_summary = "total = 1";
    return c;
}

TEST(SplitTokens, CommasSemicolonsAndBlanks) {
    // A run of separators counts as one, so ", " and two blanks leave no empty token between the
    // names.
    EXPECT_EQ(tal::split_tokens("a, b;c  d"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(tal::split_tokens(" ,; ").empty());
}

TEST(GraphFigure, ATriangleOnACircle) {
    auto figure = tal::graph_figure(context({{"edges", InputValue::text("A-B, B-C, C-A")}}));
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->title, "The network of edges (3 nodes, 3 edges)");
    EXPECT_EQ(figure->caption, "The 3 edges as given, drawn with the nodes on a circle.");
    // Nodes are placed in order of appearance: A at the top, B to the right and C to the left,
    // mirrored about the middle x = 300 at 300 + 118 and 300 - 118.
    for (const char* at :
         {"cx=\"300.0\" cy=\"56.0\" r=\"13\"", "cx=\"418.0\" cy=\"219.5\"", "cx=\"182.0\" cy=\"219.5\""})
        EXPECT_TRUE(has(figure->body, at)) << at;
    figfix::Rendered r = figfix::render_svg(
        tal::svg_document("talr-t-1", figure->title, figure->caption, 340, figure->body));
    EXPECT_TRUE(r.ok) << r.error;
}

TEST(GraphFigure, EdgesFromTheAnswer) {
    auto computed = tal::graph_figure(
        context({{"edges", InputValue::text("")}}, {{"tree_edges", "", "", parse(R"([["A", "B"], ["A", "C"]])")}}));
    ASSERT_TRUE(computed);
    EXPECT_EQ(computed->title, "The computed tree_edges as a graph");
    // One element that is not a pair rejects the whole list; the valid edge beside it is not drawn
    // alone.
    EXPECT_FALSE(tal::graph_figure(context({}, {{"edges", "", "", parse(R"([["A", "B"], "C"])")}})));
    std::string many = "[";
    // These 61 edges use only six names, a and b0 to b4, so it is the number of edges that rules
    // the figure out.
    for (int i = 0; i < 61; ++i) many += (i ? ",[\"a\",\"b" : "[\"a\",\"b") + std::to_string(i % 5) + "\"]";
    many += "]";
    EXPECT_FALSE(tal::graph_figure(context({}, {{"edges", "", "", parse(many.c_str())}})));
    std::string nodes = "[";
    // Here 33 edges, far fewer than above, name 33 different nodes, n0 to n32, so the number of
    // nodes decides. The first edge joins n0 to itself.
    for (int i = 0; i < 33; ++i) nodes += (i ? ",[\"n" : "[\"n") + std::to_string(i) + "\",\"n0\"]";
    nodes += "]";
    EXPECT_FALSE(tal::graph_figure(context({}, {{"edges", "", "", parse(nodes.c_str())}})));
}

TEST(GraphFigure, CoordinatesFromAMatrixInput) {
    // The names 0, 1 and 2 serve as row numbers of the matrix.
    auto placed = tal::graph_figure(
        context({{"edges", InputValue::text("0-1, 1-2")}, {"xy", InputValue::text("0 0; 1 0; 0 1")}}));
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->caption, "The 2 edges as given, drawn at the given coordinates.");
    // Both points coincide, so there is no extent to scale by; they land in the middle of the
    // plot, (300, 161).
    auto stacked = tal::graph_figure(
        context({{"edges", InputValue::text("0-1")}, {"xy", InputValue::text("5 5; 5 5")}}));
    ASSERT_TRUE(stacked);
    EXPECT_TRUE(has(stacked->body, "cx=\"300.0\" cy=\"161.0\""));
    // The name x is no row number, so the matrix is passed over and the circle is used.
    auto named = tal::graph_figure(context({{"edges", InputValue::text("x-1")}, {"xy", InputValue::text("0 0; 1 0")}}));
    ASSERT_TRUE(named);
    EXPECT_NE(named->caption.find("on a circle"), std::string::npos);
}

TEST(GraphFigure, FilledRingedAndValues) {
    // Both best_node and count hold the name of a node, yet only C is filled: a matching text is
    // not enough, the output it comes from matters too. The three scores match the three nodes and
    // are written beneath them.
    auto ringed = tal::graph_figure(
        context({{"edges", InputValue::text("A-B, B-C, C-A")}, {"who", InputValue::text("B")}},
                {{"best_node", "", "", Value::string("C")},
                 {"count", "", "", Value::string("A")},
                 {"score", "", "", parse("[1.5, 2, 3]")}}));
    ASSERT_TRUE(ringed);
    EXPECT_EQ(ringed->caption,
              "The 3 edges as given, drawn with the nodes on a circle. Filled: nodes named by the "
              "answer (C). Ringed: nodes named in the inputs (B). Under each node: its score.");
    // B's ring has radius 18, outside the node's own 13, so both stay visible.
    EXPECT_TRUE(has(ringed->body, "<circle class=\"talp-k\" cx=\"418.0\" cy=\"219.5\" r=\"18.0\"/>"));
    EXPECT_TRUE(has(ringed->body, "<circle class=\"talp-d\" cx=\"182.0\" cy=\"219.5\""));
    EXPECT_TRUE(has(ringed->body, ">1.5</text>"));
    // An input that names every node would ring them all and single out none, so the rings and
    // their sentence are left out.
    auto all = tal::graph_figure(
        context({{"edges", InputValue::text("A-B, B-C, C-A")}, {"who", InputValue::text("A, B, C")}},
                {{"path", "", "", parse(R"(["A", "C"])")}}));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->caption.find("Ringed"), std::string::npos);
    EXPECT_NE(all->caption.find("Filled: nodes named by the answer (A, C)."), std::string::npos);
    // The number after the edge is its weight. The name Alpha is shortened to "A..." in the
    // drawing.
    auto weighted = tal::graph_figure(context({{"edges", InputValue::text("Alpha-B 2.5")}}));
    ASSERT_TRUE(weighted);
    EXPECT_TRUE(has(weighted->body, ">A...</text>"));
    EXPECT_TRUE(has(weighted->body, ">2.5</text>"));
    EXPECT_NE(weighted->caption.find(" (weights written on them)"), std::string::npos);
}

}  // namespace
