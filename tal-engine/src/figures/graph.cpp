#include "tal/figures/graph.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tal/engine/coerce.hpp"
#include "tal/engine/figure_services.hpp"
#include "tal/engine/outcome.hpp"
#include "tal/figures/document.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

constexpr size_t max_edges = 60;
constexpr size_t max_nodes = 32;
constexpr size_t max_weighted_edges = 30;
constexpr size_t max_marked_list = 64;
constexpr size_t node_label_length = 4;
constexpr const char* naming_words[] = {"best", "most", "node", "nearest", "farthest"};

struct Point {
    double x = 0;
    double y = 0;
};

std::string element_text(const json::Value& v) { return v.is_string() ? v.text() : json::write(v); }

std::optional<std::vector<Point>> matrix_positions(const EngineFigureContext& context,
                                                   const std::vector<std::string>& nodes) {
    std::optional<std::vector<Point>> chosen;
    for (const auto& [name, value] : context.inputs) {
        const InputSpec* spec = spec_named(context.input_specs, name);
        if (spec == nullptr || spec->type != "matrix" || !spec->pack_input) continue;
        std::optional<TypedInput> typed = typed_input_of(*spec, value);
        if (!typed || typed->kind() != TypedInput::Kind::Matrix) continue;
        const Matrix& m = std::get<Matrix>(typed->value);
        if (m.empty() || m.front().size() != 2) continue;
        std::vector<Point> raw;
        bool fits = true;
        for (const std::string& node : nodes) {
            std::optional<uint64_t> k = read_unsigned_decimal(node);
            if (!k || *k >= m.size() || m[*k].size() < 2) {
                fits = false;
                break;
            }
            raw.push_back(Point{m[*k][0], m[*k][1]});
        }
        if (fits) chosen = std::move(raw);
    }
    if (!chosen) return std::nullopt;
    double xlo = INFINITY, xhi = -INFINITY, ylo = INFINITY, yhi = -INFINITY;
    for (const Point& p : *chosen) {
        if (!std::isnan(p.x)) xlo = std::min(xlo, p.x), xhi = std::max(xhi, p.x);
        if (!std::isnan(p.y)) ylo = std::min(ylo, p.y), yhi = std::max(yhi, p.y);
    }
    double span = std::max(xhi - xlo, yhi - ylo);
    if (!(span >= 1e-300)) span = 1e-300;
    double h = 0.58 * span, hx = h * 408 / 234;
    double cx = (xlo + xhi) / 2, cy = (ylo + yhi) / 2;
    double x0 = cx - hx, x1 = cx + hx, y0 = cy - h, y1 = cy + h;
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
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && s[i] != ',' && s[i] != ';' && s[i] != ' ') continue;
        std::string_view piece = text::trim(s.substr(start, i - start));
        if (!piece.empty()) tokens.emplace_back(piece);
        start = i + 1;
    }
    return tokens;
}

std::optional<DrawnFigure> graph_figure(const EngineFigureContext& context) {
    std::vector<Edge> edges;
    std::string source;
    bool from_input = false;
    for (const auto& [name, value] : context.inputs) {
        const InputSpec* spec = spec_named(context.input_specs, name);
        if (spec == nullptr || spec->type != "edges" || !spec->pack_input) continue;
        std::optional<TypedInput> typed = typed_input_of(*spec, value);
        if (!typed || typed->kind() != TypedInput::Kind::Edges) continue;
        edges = std::get<std::vector<Edge>>(typed->value);
        if (!edges.empty()) {
            source = name;
            from_input = true;
        }
        break;
    }
    if (!from_input) {
        if (context.outputs.empty()) return std::nullopt;
        for (const AnswerOutput& output : context.outputs) {
            if (output.name.find("edge") == std::string::npos || !output.value.is_array()) continue;
            for (const json::Value& e : output.value.items()) {
                if (!e.is_array() || e.items().size() < 2) return std::nullopt;
                edges.push_back(Edge{element_text(e.items()[0]), element_text(e.items()[1]), std::nullopt});
            }
            source = output.name;
        }
    }
    if (edges.empty() || edges.size() > max_edges) return std::nullopt;
    std::vector<std::string> nodes;
    for (const Edge& e : edges)
        for (const std::string* end : {&e.from, &e.to})
            if (!contains(nodes, *end)) nodes.push_back(*end);
    if (nodes.size() > max_nodes) return std::nullopt;
    size_t n = nodes.size();

    std::vector<Point> positions;
    std::optional<std::vector<Point>> given = matrix_positions(context, nodes);
    if (given) {
        positions = std::move(*given);
    } else {
        for (size_t i = 0; i < n; ++i) {
            double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n) - std::numbers::pi / 2;
            positions.push_back(Point{300 + 136.25 * std::cos(a), 165 + 109 * std::sin(a)});
        }
    }
    auto index_of = [&nodes](const std::string& name) {
        return static_cast<size_t>(std::find(nodes.begin(), nodes.end(), name) - nodes.begin());
    };

    std::vector<std::string> filled, values;
    std::string values_from;
    for (const AnswerOutput& output : context.outputs) {
        const json::Value& v = output.value;
        if (v.is_array() && !v.items().empty() && v.items().size() <= max_marked_list) {
            std::vector<std::optional<std::string>> names;
            for (const json::Value& e : v.items()) names.push_back(name_candidate(e));
            bool all_name = std::all_of(names.begin(), names.end(),
                                        [&](const auto& c) { return c && contains(nodes, *c); });
            bool all_numbers = std::all_of(v.items().begin(), v.items().end(),
                                           [](const json::Value& e) { return finite_number(e).has_value(); });
            if (v.items().size() == n && all_numbers && !all_name) {
                if (values.empty()) {
                    for (const json::Value& e : v.items()) values.push_back(format_significant(3, *finite_number(e)));
                    values_from = output.name;
                }
            } else if (all_name && v.items().size() < n) {
                for (const auto& c : names)
                    if (!contains(filled, *c)) filled.push_back(*c);
            }
            continue;
        }
        std::optional<std::string> named;
        if (v.is_string()) named = v.text();
        else if (v.is_number()) named = name_candidate(v);
        if (!named || !contains(nodes, *named)) continue;
        if (std::any_of(std::begin(naming_words), std::end(naming_words),
                        [&](const char* w) { return output.name.find(w) != std::string::npos; }))
            filled.push_back(*named);
    }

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

    std::string svg;
    header_line(svg, context.answer_summary);
    bool weights = false;
    const int r = n <= 16 ? 13 : 9;
    // An edge runs between the nodes' rims (a ringed node's ring), never under a node's name.
    auto rim = [&](const std::string& node) { return r + (contains(ringed, node) ? 5.0 : 0.0); };
    for (const Edge& e : edges) {
        Point a = positions[index_of(e.from)], b = positions[index_of(e.to)];
        const double length = std::hypot(b.x - a.x, b.y - a.y), from = rim(e.from), to = rim(e.to);
        if (length > from + to) {
            const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
            svg += fmt::format("<line class=\"talp-k\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>",
                               fixed1(a.x + ux * from), fixed1(a.y + uy * from), fixed1(b.x - ux * to),
                               fixed1(b.y - uy * to));
        }
        if (edges.size() <= max_weighted_edges && e.weight) {
            weights = true;
            svg += fmt::format("<text class=\"talp-vt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>",
                               fixed1((a.x + b.x) / 2 + 4), fixed1((a.y + b.y) / 2 - 4),
                               escape_markup(format_significant(4, *e.weight)));
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const Point& p = positions[i];
        if (contains(ringed, nodes[i]))
            svg += fmt::format("<circle class=\"talp-k\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>", fixed1(p.x), fixed1(p.y),
                               fixed1(r + 5));
        svg += fmt::format(
            "<circle class=\"{0}\" cx=\"{1}\" cy=\"{2}\" r=\"{3}\"/><text class=\"talp-bt\" x=\"{1}\" y=\"{4}\" "
            "text-anchor=\"middle\">{5}</text>",
            contains(filled, nodes[i]) ? "talp-d" : "talp-d4", fixed1(p.x), fixed1(p.y), r, fixed1(p.y + 4.5),
            escape_markup(shorten_text(nodes[i], node_label_length)));
        if (!values.empty())
            svg += fmt::format("<text class=\"talp-vt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>",
                               fixed1(p.x), fixed1(p.y + r + 15), escape_markup(values[i]));
    }

    auto joined = [](const std::vector<std::string>& list) {
        std::string out;
        for (size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + list[i];
        return out;
    };
    DrawnFigure figure;
    figure.body = std::move(svg);
    figure.title = from_input ? fmt::format("The network of {} ({} nodes, {} edges)", source, n, edges.size())
                              : fmt::format("The computed {} as a graph", source);
    figure.caption = fmt::format("The {} edges as given{}, drawn {}.", edges.size(),
                                 weights ? " (weights written on them)" : "",
                                 given ? "at the given coordinates" : "with the nodes on a circle");
    if (!filled.empty()) figure.caption += fmt::format(" Filled: nodes named by the answer ({}).", joined(filled));
    if (!ringed.empty()) figure.caption += fmt::format(" Ringed: nodes named in the inputs ({}).", joined(ringed));
    if (!values.empty()) figure.caption += fmt::format(" Under each node: its {}.", values_from);
    return figure;
}

}  // namespace tal
