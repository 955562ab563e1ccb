/*
 * Draws a node-and-edge network from a tool's inputs and answer as an SVG body with a title and
 * caption, or gives no figure when the data does not suit. The edges come first, and the list of
 * nodes is read off them in order of first appearance. That order is shared state: positions and
 * per-node numbers are parallel to it and are looked up by index. Matching the answer and the
 * other inputs against the node names then decides which nodes are filled or ringed. The drawing
 * step runs before the caption, which reports what was drawn.
 */
#include "tal/figures/graph.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tal/engine/coerce.hpp"
#include "tal/engine/figure_services.hpp"
#include "tal/engine/outcome.hpp"
#include "tal/figures/document.hpp"
#include "tal/figures/text_measure.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

// Above 60 edges or 32 nodes the whole figure is given up. Above 30 edges it is still drawn, but
// without the weights.
constexpr size_t max_edges = 60;
constexpr size_t max_nodes = 32;
constexpr size_t max_weighted_edges = 30;
constexpr size_t max_marked_list = 64;
constexpr size_t node_label_length = 4;
// The size of the node names' classes, talp-ik and talp-bt.
constexpr double node_font_px = 13;
// A single value in the answer, say 3, may equal a node's name by chance, so it fills that node
// only if the output's name contains one of these words. The match is by substring and case
// matters.
constexpr const char* naming_words[] = {"best", "most", "node", "nearest", "farthest"};

// Holds raw matrix coordinates at first, with y growing upwards, and document coordinates after
// scaling, with y growing downwards.
struct Point {
    double x = 0;
    double y = 0;
};

// A string gives its bare text, without the quotes JSON would add, so that "A" in one place and
// "A" in another compare equal as node names.
std::string element_text(const json::Value& v) { return v.is_string() ? v.text() : json::write(v); }

// The row of a positions matrix a node stands at: a node named by a row's number as the program
// writes it ("0", "12"). A node's name is a name, never read as a number, so "01" or "1.0" names no row.
std::optional<size_t> row_named_by(const std::string& node, size_t rows) {
    for (size_t k = 0; k < rows; ++k)
        if (node == std::to_string(k)) return k;
    return std::nullopt;
}

// Looks for a two-column matrix input that has a row for every node, then scales those points into
// the plot area, x from 96 to 504 and y from 44 to 278. The loop does not stop at the first fit,
// so the last matrix that fits is used. The result is parallel to the nodes.
std::optional<std::vector<Point>> matrix_positions(const EngineFigureContext& context,
                                                   const std::vector<std::string>& nodes) {
    std::optional<std::vector<Point>> chosen;
    for (const auto& [name, value] : context.inputs) {
        const InputSpec* spec = spec_named(context.input_specs, name);
        if (spec == nullptr || spec->type != "matrix" || !spec->pack_input) continue;
        std::optional<TypedInput> typed = typed_input_of(*spec, value);
        if (!typed || typed->kind() != TypedInput::Kind::Matrix) continue;
        const Matrix& m = std::get<Matrix>(typed->value);
        // Only the first row's width is tested here; the rows the nodes use are tested for two
        // values below, before they are indexed.
        if (m.empty() || m.front().size() != 2) continue;
        std::vector<Point> raw;
        bool fits = true;
        for (const std::string& node : nodes) {
            std::optional<size_t> k = row_named_by(node, m.size());
            if (!k || m[*k].size() < 2) {
                fits = false;
                break;
            }
            raw.push_back(Point{m[*k][0], m[*k][1]});
        }
        if (fits) chosen = std::move(raw);
    }
    if (!chosen) return std::nullopt;
    // The infinite starting values let the first real coordinate replace both bounds. NaN
    // coordinates are left out, so one of them does not spoil the box for the rest.
    double xlo = INFINITY, xhi = -INFINITY, ylo = INFINITY, yhi = -INFINITY;
    for (const Point& p : *chosen) {
        if (!std::isnan(p.x)) xlo = std::min(xlo, p.x), xhi = std::max(xhi, p.x);
        if (!std::isnan(p.y)) ylo = std::min(ylo, p.y), yhi = std::max(yhi, p.y);
    }
    double span = std::max(xhi - xlo, yhi - ylo);
    // Written as a negated test so that a NaN span is caught too, along with zero and negative
    // ones.
    if (!(span >= 1e-300)) span = 1e-300;
    // The half-width is the half-height times 408/234, the shape of the plot area, so a unit is
    // equally long on both axes. For points (0,0) and (10,4) the span is 10, h is 5.8 and hx about
    // 10.11; the window is x -5.11 to 15.11 and y -3.8 to 7.8, and (0,0) lands at about (199.1,
    // 201.3).
    double h = 0.58 * span, hx = h * 408 / 234;
    double cx = (xlo + xhi) / 2, cy = (ylo + yhi) / 2;
    double x0 = cx - hx, x1 = cx + hx, y0 = cy - h, y1 = cy + h;
    // Keeps the divisions below from dividing by zero. If all points share x = 5, the tiny
    // half-width is lost in rounding and both ends equal 5; they are then moved to 4.5 and 5.5,
    // which puts the points in the middle.
    auto widen = [](double& lo, double& hi) {
        if (hi > lo && std::isfinite(hi - lo)) return;
        double p = lo == 0 ? 1 : 0.1 * std::fabs(lo);
        lo -= p;
        hi += p;
    };
    widen(x0, x1);
    widen(y0, y1);
    std::vector<Point> placed;
    for (const Point& p : *chosen)
        placed.push_back(Point{96 + 408 * (p.x - x0) / (x1 - x0), 278 - 234 * (p.y - y0) / (y1 - y0)});
    return placed;
}

// Gives the text under which a value could be a node's name. A number qualifies only if it can be
// read as an integer; other kinds of value name nothing.
std::optional<std::string> name_candidate(const json::Value& v) {
    if (v.is_string()) return v.text();
    if (v.is_number())
        if (std::optional<int64_t> i = v.as_int64()) return std::to_string(*i);
    return std::nullopt;
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

std::vector<std::string> split_tokens(std::string_view s) {
    std::vector<std::string> tokens;
    size_t start = 0;
    // The loop runs one step past the last character so that the final token is closed like the
    // others. Empty pieces are dropped: "a, b;;c" gives a, b and c.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && s[i] != ',' && s[i] != ';' && s[i] != ' ') continue;
        std::string_view piece = text::trim(s.substr(start, i - start));
        if (!piece.empty()) tokens.emplace_back(piece);
        start = i + 1;
    }
    return tokens;
}

namespace {

// The edges the figure draws: the first edge-list input, else the answer's edge outputs.
struct GraphEdges {
    std::vector<Edge> edges;
    // The name of the input or output the edges came from. It appears in the title, and the search
    // for ringed nodes skips the input of that name, so the edge list does not ring its own nodes.
    std::string source;
    bool from_input = false;
};

std::optional<GraphEdges> graph_edges(const EngineFigureContext& context) {
    GraphEdges g;
    for (const auto& [name, value] : context.inputs) {
        const InputSpec* spec = spec_named(context.input_specs, name);
        if (spec == nullptr || spec->type != "edges" || !spec->pack_input) continue;
        std::optional<TypedInput> typed = typed_input_of(*spec, value);
        if (!typed || typed->kind() != TypedInput::Kind::Edges) continue;
        g.edges = std::get<std::vector<Edge>>(typed->value);
        if (!g.edges.empty()) {
            g.source = name;
            g.from_input = true;
        }
        // The first input that reads as edges ends the search, even when it is empty. In that case
        // from_input stays false and the answer's outputs are tried instead.
        break;
    }
    if (!g.from_input) {
        if (context.outputs.empty()) return std::nullopt;
        for (const AnswerOutput& output : context.outputs) {
            // Every array output with "edge" in its name adds to the same list, and the last of
            // them gives the source name.
            if (output.name.find("edge") == std::string::npos || !output.value.is_array()) continue;
            for (const json::Value& e : output.value.items()) {
                // One element that is not a pair rejects the whole figure rather than leaving a
                // gap in the graph. Items after the second are ignored, and computed edges carry
                // no weight.
                if (!e.is_array() || e.items().size() < 2) return std::nullopt;
                g.edges.push_back(Edge{element_text(e.items()[0]), element_text(e.items()[1]), std::nullopt});
            }
            g.source = output.name;
        }
    }
    if (g.edges.empty() || g.edges.size() > max_edges) return std::nullopt;
    return g;
}

// The nodes the answer names (filled) and the numbers it gives per node (written under each).
struct MarkedNodes {
    // The values are either empty or exactly as many as the nodes, with values[i] belonging to
    // nodes[i]; the drawing indexes them on that promise.
    std::vector<std::string> filled, values;
    std::string values_from;
};

// Sorts each output into one of three cases: a list of numbers as long as the node list, a shorter
// list of node names, or a single value that names a node. Outputs that fit none of them leave no
// mark.
MarkedNodes marked_nodes(const EngineFigureContext& context, const std::vector<std::string>& nodes) {
    MarkedNodes m;
    const size_t n = nodes.size();
    for (const AnswerOutput& output : context.outputs) {
        const json::Value& v = output.value;
        if (v.is_array() && !v.items().empty() && v.items().size() <= max_marked_list) {
            std::vector<std::optional<std::string>> names;
            for (const json::Value& e : v.items()) names.push_back(name_candidate(e));
            bool all_name = std::all_of(names.begin(), names.end(),
                                        [&](const auto& c) { return c && contains(nodes, *c); });
            bool all_numbers = std::all_of(v.items().begin(), v.items().end(),
                                           [](const json::Value& e) { return finite_number(e).has_value(); });
            // With nodes 0, 1 and 2, the list [0.5, 1, 2] is written under the nodes. The list [2,
            // 0, 1] could be names as well as numbers, so it is not taken as values, and being as
            // long as the node list it fills nothing either. Only the first list that qualifies is
            // kept.
            if (v.items().size() == n && all_numbers && !all_name) {
                if (m.values.empty()) {
                    for (const json::Value& e : v.items()) m.values.push_back(format_significant(3, *finite_number(e)));
                    m.values_from = output.name;
                }
            } else if (all_name && v.items().size() < n) {
                for (const auto& c : names)
                    if (!contains(m.filled, *c)) m.filled.push_back(*c);
            }
            continue;
        }
        std::optional<std::string> named;
        if (v.is_string()) named = v.text();
        else if (v.is_number()) named = name_candidate(v);
        if (!named || !contains(nodes, *named)) continue;
        if (std::any_of(std::begin(naming_words), std::end(naming_words),
                        [&](const char* w) { return output.name.find(w) != std::string::npos; }))
            m.filled.push_back(*named);
    }
    return m;
}

// The nodes the other inputs name (ringed).
std::vector<std::string> ringed_nodes(const EngineFigureContext& context, const std::vector<std::string>& nodes,
                                      const std::string& source) {
    // An input rings nodes only if all its tokens are node names and there are fewer tokens than
    // nodes. With nodes A, B and C, "A, C" rings two nodes, while "A, X" rings none.
    const size_t n = nodes.size();
    std::vector<std::string> ringed;
    for (const auto& [name, value] : context.inputs) {
        if (name == source) continue;
        const InputSpec* spec = spec_named(context.input_specs, name);
        if (spec == nullptr) continue;
        std::string s = input_value_text(value).value_or("");
        std::vector<std::string> tokens;
        if (spec->type == "text" || spec->type == "integer" || spec->type == "vector") {
            tokens = split_tokens(s);
            if (tokens.empty()) continue;
        } else if (spec->type == "number") {
            // A number is compared whole, without splitting. In a one-node graph its single token
            // could never be fewer than the nodes, so it is passed over early.
            if (n < 2) continue;
            tokens = {std::string(text::trim(s))};
        } else {
            continue;
        }
        if (tokens.size() < n &&
            std::all_of(tokens.begin(), tokens.end(), [&](const auto& t) { return contains(nodes, t); }))
            for (const std::string& t : tokens)
                if (!contains(ringed, t)) ringed.push_back(t);
    }
    return ringed;
}

// A node's disc and its name. The name stands on the disc in the ink for series colours (black,
// which stands out from every disc colour in both themes) when it fits inside; a longer one stands
// beside the disc in the label grey, on the page.
void draw_node(std::string& svg, const Point& p, int r, bool filled, std::string_view name) {
    // The shortened label is what gets measured and drawn, and it is escaped only on output, so
    // that markup entities do not count towards its width. The room inside is 22 pixels for a
    // radius of 13 and 14 for a radius of 9.
    const std::string label = shorten_text(name, node_label_length);
    svg += fmt::format("<circle class=\"{}\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>", filled ? "talp-d" : "talp-d4",
                       fixed1(p.x), fixed1(p.y), r);
    if (figure_text_width(label, node_font_px, FigureFace::sans_bold) <= 2.0 * r - 4)
        svg += fmt::format("<text class=\"talp-bt talp-ik\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>", fixed1(p.x),
                           fixed1(p.y + 4.5), escape_markup(label));
    else
        svg += fmt::format("<text class=\"talp-bt\" x=\"{}\" y=\"{}\">{}</text>", fixed1(p.x + r + 3),
                           fixed1(p.y - r + 2), escape_markup(label));
}

// Needs positions parallel to nodes and both ends of every edge among the nodes, since index_of
// gives an index past the end for an unknown name. The weights flag is only ever set to true, so
// the caller must start it at false.
std::string draw_graph(const std::vector<Edge>& edges, const std::vector<std::string>& nodes,
                       const std::vector<Point>& positions, const MarkedNodes& marked,
                       const std::vector<std::string>& ringed, bool& weights) {
    const size_t n = nodes.size();
    const int r = n <= 16 ? 13 : 9;
    auto index_of = [&nodes](const std::string& name) {
        return static_cast<size_t>(std::find(nodes.begin(), nodes.end(), name) - nodes.begin());
    };
    std::string svg;
    // An edge runs between the nodes' rims (a ringed node's ring), never under a node's name.
    auto rim = [&](const std::string& node) { return r + (contains(ringed, node) ? 5.0 : 0.0); };
    for (const Edge& e : edges) {
        Point a = positions[index_of(e.from)], b = positions[index_of(e.to)];
        const double length = std::hypot(b.x - a.x, b.y - a.y), from = rim(e.from), to = rim(e.to);
        // Leaves out the line when the two rims touch or overlap. This also covers an edge from a
        // node to itself, whose length of 0 would otherwise be a divisor. With a radius of 13 and
        // one end ringed, the centres must be more than 18 + 13 = 31 apart.
        if (length > from + to) {
            const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
            svg += fmt::format("<line class=\"talp-k\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>",
                               fixed1(a.x + ux * from), fixed1(a.y + uy * from), fixed1(b.x - ux * to),
                               fixed1(b.y - uy * to));
        }
        // The weight stands near the midpoint between the centres, and it is written even where
        // the line itself was left out.
        if (edges.size() <= max_weighted_edges && e.weight) {
            weights = true;
            svg += fmt::format("<text class=\"talp-vt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>",
                               fixed1((a.x + b.x) / 2 + 4), fixed1((a.y + b.y) / 2 - 4),
                               escape_markup(format_significant(4, *e.weight)));
        }
    }
    // Nodes come after all edges because SVG paints in order, so a disc covers a line that passes
    // beneath it.
    for (size_t i = 0; i < n; ++i) {
        const Point& p = positions[i];
        if (contains(ringed, nodes[i]))
            svg += fmt::format("<circle class=\"talp-k\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>", fixed1(p.x), fixed1(p.y),
                               fixed1(r + 5));
        draw_node(svg, p, r, contains(marked.filled, nodes[i]), nodes[i]);
        if (!marked.values.empty())
            svg += fmt::format("<text class=\"talp-vt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>",
                               fixed1(p.x), fixed1(p.y + r + 15), escape_markup(marked.values[i]));
    }
    return svg;
}

std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + list[i];
    return out;
}

}  // namespace

// Settles edges, nodes, positions and marks in that order, since each later step needs the node
// list. Gives nothing when there are no usable edges or too many nodes.
std::optional<DrawnFigure> graph_figure(const EngineFigureContext& context) {
    std::optional<GraphEdges> g = graph_edges(context);
    if (!g) return std::nullopt;
    // Edges B-A and A-C give the order B, A, C. A list of per-node numbers in the answer is
    // matched to the nodes in this order. There is at least one edge here, so the list is never
    // empty and dividing by n is sound.
    std::vector<std::string> nodes;
    for (const Edge& e : g->edges)
        for (const std::string* end : {&e.from, &e.to})
            if (!contains(nodes, *end)) nodes.push_back(*end);
    if (nodes.size() > max_nodes) return std::nullopt;
    const size_t n = nodes.size();

    std::vector<Point> positions;
    std::optional<std::vector<Point>> given = matrix_positions(context, nodes);
    if (given) {
        positions = std::move(*given);
    } else {
        for (size_t i = 0; i < n; ++i) {
            // Starts at the top and goes clockwise, as y grows downwards. With four nodes the
            // first stands at (300, 56) and the second at (436.25, 165).
            double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n) - std::numbers::pi / 2;
            positions.push_back(Point{300 + 136.25 * std::cos(a), 165 + 109 * std::sin(a)});
        }
    }
    const MarkedNodes marked = marked_nodes(context, nodes);
    const std::vector<std::string> ringed = ringed_nodes(context, nodes, g->source);

    bool weights = false;
    std::string svg;
    header_line(svg, context.answer_summary);
    // Must run before the caption is built, because it sets the flag that says whether weights
    // were written.
    svg += draw_graph(g->edges, nodes, positions, marked, ringed, weights);

    DrawnFigure figure;
    figure.body = std::move(svg);
    figure.title = g->from_input ? fmt::format("The network of {} ({} nodes, {} edges)", g->source, n, g->edges.size())
                                 : fmt::format("The computed {} as a graph", g->source);
    figure.caption = fmt::format("The {} edges as given{}, drawn {}.", g->edges.size(),
                                 weights ? " (weights written on them)" : "",
                                 given ? "at the given coordinates" : "with the nodes on a circle");
    if (!marked.filled.empty())
        figure.caption += fmt::format(" Filled: nodes named by the answer ({}).", joined(marked.filled));
    if (!ringed.empty()) figure.caption += fmt::format(" Ringed: nodes named in the inputs ({}).", joined(ringed));
    if (!marked.values.empty()) figure.caption += fmt::format(" Under each node: its {}.", marked.values_from);
    return figure;
}

}  // namespace tal
