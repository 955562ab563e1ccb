/*
 * Draws one of two SVG figures from a calculation's inputs and answers. The first input matrix
 * with two columns and a fitting number of rows becomes a scatter of dots, with squares, stars and
 * a dashed line added from the other values; without such a matrix, two-entry vectors are drawn
 * from the origin. Either way the coordinates are gathered first, because the axes must be fixed
 * before a value can be turned into pixels. The marks are then appended to one string, where later
 * ones paint over earlier ones. A result of nullopt means that no figure suits the data.
 */
#include "tal/figures/points.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tal/engine.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/figure_services.hpp"
#include "tal/figures/document.hpp"
#include "tal/figures/placer.hpp"
#include "tal/figures/sweep.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

constexpr size_t min_points = 3;
// Bounds the rows of the point matrix and also the length of an answer list that draw_vectors will
// read as numbers.
constexpr size_t max_points = 400;
constexpr size_t max_group_rows = 20;
// Takes effect only on groups from answers, since a matrix input with more than max_group_rows
// rows is not taken as a group.
constexpr size_t max_squares = 40;
constexpr size_t max_legend_labels = 4;
constexpr size_t max_vectors = 5;
// A coefficient of the separating line no larger than this counts as zero, so that it is never
// divided by.
constexpr double tiny = 1e-300;
// Serves as both the radius of the tip's dot and the clearance of its label; the two must agree
// for the label to stay off the dot.
constexpr double vector_tip_radius = 4.5;

struct XY {
    double x = 0;
    double y = 0;
};

struct PlaneVector {
    std::string name;
    double x = 0;
    double y = 0;
    bool from_answer = false;
};

// Maps data values to pixels in the plot rectangle, x from 96 to 504 and y from 278 up to 44; y is
// subtracted because SVG counts downwards. With both axes from 0 to 10, the point (5, 5) lands on
// (300, 161). Both methods divide by the axis span, so low and high must differ. The clip
// rectangle in draw_point_marks and the label room in draw_vectors repeat these numbers and must
// change with them.
struct Plane {
    FigureAxis x;
    FigureAxis y;
    double px(double v) const { return 96 + 408 * (v - x.low) / (x.high - x.low); }
    double py(double v) const { return 278 - 234 * (v - y.low) / (y.high - y.low); }
};

Plane plane_of(const std::vector<XY>& points) {
    std::vector<double> xs, ys;
    for (const XY& p : points) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    auto [x, y] = plane_axes(xs, ys);
    return Plane{x, y};
}

// The input read by its pack type; nothing without a spec, a pack input or a readable value.
std::optional<TypedInput> typed(const EngineFigureContext& context, std::string_view name, const InputValue& value) {
    const InputSpec* spec = spec_named(context.input_specs, name);
    if (spec == nullptr) return std::nullopt;
    return typed_input_of(*spec, value);
}

using PointLabels = std::pair<std::string, std::vector<std::string>>;
using PointGroups = std::vector<std::pair<std::string, std::vector<XY>>>;

// Labels: an answer list as long as the points, else a vector input of that length.
std::optional<PointLabels> point_labels(const EngineFigureContext& context, size_t count) {
    // The first answer that fits wins, and inputs are tried only when no answer does. The exact
    // length matters, as draw_point_marks indexes the labels by point without a check.
    for (const AnswerOutput& o : context.outputs) {
        const json::Value& v = o.value;
        if (!v.is_array() || v.items().size() != count) continue;
        if (!std::all_of(v.items().begin(), v.items().end(),
                         [](const json::Value& e) { return e.is_number() || e.is_string(); }))
            continue;
        std::vector<std::string> texts;
        // Labels are compared as text later, so numbers that sig4 writes alike share one label and
        // one colour.
        for (const json::Value& e : v.items())
            texts.push_back(e.is_string() ? e.text() : sig4(finite_number(e).value_or(0.0)));
        return PointLabels{o.name, std::move(texts)};
    }
    for (const auto& [name, value] : context.inputs) {
        std::optional<TypedInput> t = typed(context, name, value);
        if (!t || t->kind() != TypedInput::Kind::Vector) continue;
        const auto& entries = std::get<std::vector<double>>(t->value);
        if (entries.size() != count) continue;
        std::vector<std::string> texts;
        for (double e : entries) texts.push_back(sig4(e));
        return PointLabels{name, std::move(texts)};
    }
    return std::nullopt;
}

// Groups drawn as squares: the answer's point rows and the other two-column matrix inputs.
PointGroups point_groups(const EngineFigureContext& context, const std::string& points_name) {
    PointGroups groups;
    for (const AnswerOutput& o : context.outputs) {
        std::optional<std::vector<std::vector<double>>> rows = json_point_rows(o.value);
        if (!rows || rows->front().size() != 2) continue;
        std::vector<XY> pairs;
        for (const auto& row : *rows) pairs.push_back(XY{row[0], row[1]});
        groups.emplace_back(o.name, std::move(pairs));
    }
    for (const auto& [name, value] : context.inputs) {
        // These rows are already drawn as dots and would otherwise be covered by squares.
        if (name == points_name) continue;
        std::optional<TypedInput> t = typed(context, name, value);
        if (!t || t->kind() != TypedInput::Kind::Matrix) continue;
        const Matrix& m = std::get<Matrix>(t->value);
        if (m.empty() || m.size() > max_group_rows || m.front().size() != 2) continue;
        std::vector<XY> pairs;
        for (const auto& row : m) pairs.push_back(XY{row[0], row.size() > 1 ? row[1] : 0.0});
        groups.emplace_back(name, std::move(pairs));
    }
    return groups;
}

// The separating line w.x + b = 0, when the vectors hold w and the inputs b.
struct SeparatingLine {
    std::optional<XY> w;
    std::optional<double> b;
};

SeparatingLine separating_line(const EngineFigureContext& context, const std::vector<PlaneVector>& vectors) {
    SeparatingLine line;
    for (const PlaneVector& v : vectors)
        if (v.name == "w" && !line.w) line.w = XY{v.x, v.y};
    // Without w a value named b has no meaning here, so it is not looked for. Only its number is
    // used; a unit after it is dropped.
    if (line.w)
        for (const auto& [name, value] : context.inputs) {
            if (name != "b") continue;
            if (std::optional<std::string> s = input_value_text(value))
                if (auto read = split_number_unit(*s)) line.b = read->first;
            break;
        }
    return line;
}

// What the plane shows: the points with their labels, the groups' points, the stars and the
// separating line.
struct PointMarks {
    const std::vector<XY>& points;
    const std::optional<PointLabels>& labels;
    const PointGroups& groups;
    const std::vector<PlaneVector>& stars;
    const SeparatingLine& sep;
};

// The dashed line, the dots (coloured by label), the groups' squares and the stars, clipped to the
// plot; the distinct labels in the order of their colours.
std::vector<std::string> draw_point_marks(std::string& svg, const Plane& plane, const PointMarks& marks) {
    const auto& [points, labels, groups, stars, sep] = marks;
    // Opens a group clipped to the plot; it stays open until the closing tag at the end, so every
    // mark added between is cut at the frame.
    svg +=
        "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
        "<g clip-path=\"url(#CLIPID)\">";
    auto line = [&](double x1, double y1, double x2, double y2) {
        svg += fmt::format("<line class=\"talp-c4\" stroke-dasharray=\"6 4\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>",
                           fixed1(plane.px(x1)), fixed1(plane.py(y1)), fixed1(plane.px(x2)), fixed1(plane.py(y2)));
    };
    if (sep.w && sep.b) {
        const XY& w = *sep.w;
        const double b = *sep.b;
        // Solved for y at both ends of the x axis: w = (1, 2) and b = -4 on an axis from 0 to 10
        // give y = 2 and y = -3. Ends outside the plot are left to the clip. When w.y is
        // practically zero the line is vertical, at x = -b / w.x, and when w.x is too, nothing is
        // drawn.
        if (std::fabs(w.y) > tiny)
            line(plane.x.low, -(w.x * plane.x.low + b) / w.y, plane.x.high, -(w.x * plane.x.high + b) / w.y);
        else if (std::fabs(w.x) > tiny) line(-b / w.x, plane.y.low, -b / w.x, plane.y.high);
    }
    std::vector<std::string> distinct;
    for (size_t i = 0; i < points.size(); ++i) {
        std::string css = "talp-d";
        if (labels) {
            const std::string& l = labels->second[i];
            // A label's colour is its place in order of first appearance: A, B, A take 0, 1, 0.
            // The iterator is set anew from insert because growing the vector invalidates the old
            // one.
            auto found = std::find(distinct.begin(), distinct.end(), l);
            if (found == distinct.end()) found = distinct.insert(distinct.end(), l);
            css = cycle_class("talp-d", static_cast<size_t>(found - distinct.begin()));
        }
        svg += fmt::format("<circle class=\"{}\" cx=\"{}\" cy=\"{}\" r=\"5\"/>", css, fixed1(plane.px(points[i].x)),
                           fixed1(plane.py(points[i].y)));
    }
    for (const auto& g : groups)
        for (size_t k = 0; k < std::min(g.second.size(), max_squares); ++k)
            svg += fmt::format("<rect class=\"talp-k\" x=\"{}\" y=\"{}\" width=\"12\" height=\"12\"/>",
                               fixed1(plane.px(g.second[k].x) - 6), fixed1(plane.py(g.second[k].y) - 6));
    // Five corners joined by skipping one each time give the star, centred near the point. Stars
    // come last, so they lie on top of dots and squares.
    for (const PlaneVector& s : stars) {
        double px = plane.px(s.x), py = plane.py(s.y);
        svg += fmt::format("<path class=\"talp-m talp-hk\" d=\"M{},{} L{},{} L{},{} L{},{} L{},{} Z\"/>", fixed1(px),
                           fixed1(py - 9), fixed1(px + 8), fixed1(py + 6), fixed1(px - 8), fixed1(py - 3),
                           fixed1(px + 8), fixed1(py - 3), fixed1(px - 8), fixed1(py + 6));
    }
    svg += "</g>";
    return distinct;
}

std::optional<DrawnFigure> draw_points(const EngineFigureContext& context, const std::string& points_name,
                                       const std::vector<XY>& points, const std::vector<PlaneVector>& vectors) {
    const std::optional<PointLabels> labels = point_labels(context, points.size());
    const PointGroups groups = point_groups(context, points_name);
    // The vector w is the normal of the separating line, not a place in the plane, so it gets no
    // star and does not stretch the axes.
    std::vector<PlaneVector> stars;
    for (const PlaneVector& v : vectors)
        if (v.name != "w") stars.push_back(v);
    const SeparatingLine sep = separating_line(context, vectors);

    // Groups and stars join the points so that the axes reach them too. The separating line is
    // left out, as it is computed from the finished axes.
    std::vector<XY> all = points;
    for (const auto& g : groups) all.insert(all.end(), g.second.begin(), g.second.end());
    for (const PlaneVector& s : stars) all.push_back(XY{s.x, s.y});
    Plane plane = plane_of(all);

    std::string svg;
    draw_axes(svg, plane.x, plane.y, "First column", "Second column", context.answer_summary);
    const std::vector<std::string> distinct = draw_point_marks(svg, plane, {points, labels, groups, stars, sep});
    // Uses the same class index as the dots, which is what ties an entry to its colour. With more
    // distinct labels the dots stay coloured, but only the caption names what the colours follow.
    if (labels && distinct.size() <= max_legend_labels) {
        std::vector<LegendItem> items;
        for (size_t k = 0; k < distinct.size(); ++k)
            items.push_back(LegendItem{fmt::format("{} {}", labels->first, distinct[k]), cycle_class("talp-d", k)});
        draw_legend(svg, items);
    }

    DrawnFigure figure;
    figure.body = std::move(svg);
    figure.title = fmt::format("The points of {} in the plane", points_name);
    std::string caption = fmt::format("The {} rows of {} as points (first column across, second up)", points.size(),
                                      points_name);
    if (labels) caption += fmt::format(", coloured by {}", labels->first);
    caption += ".";
    for (const auto& g : groups) caption += fmt::format(" Squares: {} ({} points).", g.first, g.second.size());
    for (const PlaneVector& s : stars) caption += fmt::format(" Star: {} = ({}, {}).", s.name, sig4(s.x), sig4(s.y));
    if (sep.w && sep.b) caption += " Line: where w.x + b = 0.";
    figure.caption = std::move(caption);
    return figure;
}

// Takes its own copy of the list because it appends answers to it and then removes entries. Inputs
// come first, answers after them.
std::optional<DrawnFigure> draw_vectors(const EngineFigureContext& context, std::vector<PlaneVector> vectors) {
    for (const AnswerOutput& o : context.outputs) {
        const json::Value& v = o.value;
        if (!v.is_array() || v.items().empty() || v.items().size() > max_points) continue;
        std::optional<std::vector<double>> numbers = json_number_list(v.items());
        if (numbers && numbers->size() == 2) vectors.push_back(PlaneVector{o.name, (*numbers)[0], (*numbers)[1], true});
    }
    // An input and an answer may share a name, so from_answer decides where the unit is looked up.
    auto unit_of = [&](const PlaneVector& v) -> std::string {
        if (v.from_answer) {
            const AnswerOutput* o = first_output_named(context.outputs, v.name);
            return o ? o->unit_text : std::string();
        }
        const InputSpec* spec = spec_named(context.input_specs, v.name);
        return spec ? spec->unit : std::string();
    };
    auto first_answer = std::find_if(vectors.begin(), vectors.end(),
                                     [](const PlaneVector& v) { return v.from_answer; });
    // One pair of axes can carry one unit, so the first answer's unit is the reference and vectors
    // in another are dropped: with an answer in m/s, an input in m goes. Units compare as text.
    // The reference is copied before erasing, which shifts the elements first_answer points into.
    if (first_answer != vectors.end()) {
        const AnswerOutput* o = first_output_named(context.outputs, first_answer->name);
        std::string reference = o ? o->unit_text : std::string();
        std::erase_if(vectors, [&](const PlaneVector& v) { return unit_of(v) != reference; });
    }
    std::vector<std::string> zeros;
    // A zero vector has no direction to show, so it is taken out and only its name is kept for the
    // caption.
    std::erase_if(vectors, [&](const PlaneVector& v) {
        if (v.x == 0 && v.y == 0) {
            zeros.push_back(v.name);
            return true;
        }
        return false;
    });
    bool any_answer = std::any_of(vectors.begin(), vectors.end(), [](const PlaneVector& v) { return v.from_answer; });
    // Counted after both removals: a zero answer beside one input leaves a single vector, and so
    // no figure.
    if (vectors.size() < 2 || !any_answer) return std::nullopt;
    if (vectors.size() > max_vectors) vectors.resize(max_vectors);

    // The origin is included because every line starts there, even when all tips lie far from it.
    std::vector<XY> all{XY{0, 0}};
    for (const PlaneVector& v : vectors) all.push_back(XY{v.x, v.y});
    Plane plane = plane_of(all);
    std::string svg;
    draw_axes(svg, plane.x, plane.y, "First entry", "Second entry", context.answer_summary);
    double ox = plane.px(0), oy = plane.py(0);
    std::string listed;
    for (size_t i = 0; i < vectors.size(); ++i) {
        const PlaneVector& v = vectors[i];
        double px = plane.px(v.x), py = plane.py(v.y);
        // The index is the place in the whole list, so after one input the first answer takes 1,
        // not 0. Inputs share one fixed class.
        std::string line_class = v.from_answer ? cycle_class("talp-c", i % 3) : "talp-c4";
        std::string dot_class = v.from_answer ? cycle_class("talp-d", i % 3) : "talp-d4";
        svg += fmt::format(
            "<line class=\"{0}\" x1=\"{1}\" y1=\"{2}\" x2=\"{3}\" y2=\"{4}\"/><circle class=\"{5}\" cx=\"{3}\" cy=\"{4}\" "
            "r=\"{6}\"/>",
            line_class, fixed1(ox), fixed1(oy), fixed1(px), fixed1(py), dot_class, vector_tip_radius);
        listed += (i ? ", " : "") + fmt::format("{} = ({}, {})", v.name, sig4(v.x), sig4(v.y));
    }
    // The names after every arrow is drawn, so that each is placed clear of all of them, of the
    // frame and of the names before it; two equal vectors share a tip but not a place.
    for (const PlaneVector& v : vectors) {
        LabelRequest request;
        request.text = fmt::format("{} ({}, {})", v.name, sig4(v.x), sig4(v.y));
        request.css_class = "talp-bt";
        request.at = {plane.px(v.x), plane.py(v.y)};
        request.clearance = vector_tip_radius;
        request.room = {96, 44, 504, 278};
        // The body drawn so far is read again on each call, which is how a label avoids the
        // earlier ones. Whether the place is clear is not asked: a label that fits nowhere freely
        // is still drawn, at the least crowded place found.
        svg += place_label(svg, request).svg;
    }
    DrawnFigure figure;
    figure.body = std::move(svg);
    figure.title = "The vectors in the plane";
    figure.caption = fmt::format("Each vector drawn from the origin: {} (answers drawn bold).", listed);
    if (!zeros.empty()) {
        std::string names;
        for (size_t i = 0; i < zeros.size(); ++i) names += (i ? ", " : "") + zeros[i];
        figure.caption += fmt::format(" Zero (not drawn): {}.", names);
    }
    return figure;
}

}  // namespace

std::optional<DrawnFigure> points_figure(const EngineFigureContext& context) {
    std::vector<XY> points;
    std::string points_name;
    std::vector<PlaneVector> vectors;
    for (const auto& [name, value] : context.inputs) {
        std::optional<TypedInput> t = typed(context, name, value);
        if (!t) continue;
        // Only the first matrix that fits supplies the points; another two-column matrix may still
        // appear as squares through point_groups.
        if (t->kind() == TypedInput::Kind::Matrix && points.empty()) {
            const Matrix& m = std::get<Matrix>(t->value);
            if (m.size() >= min_points && m.size() <= max_points && m.front().size() == 2) {
                for (const auto& row : m) points.push_back(XY{row[0], row.size() > 1 ? row[1] : 0.0});
                points_name = name;
            }
        } else if (t->kind() == TypedInput::Kind::Vector) {
            const auto& entries = std::get<std::vector<double>>(t->value);
            if (entries.size() == 2) vectors.push_back(PlaneVector{name, entries[0], entries[1], false});
        }
    }
    // A single input of type edges rules out both figures, whatever else was found.
    for (const auto& [name, value] : context.inputs) {
        const InputSpec* spec = spec_named(context.input_specs, name);
        if (spec != nullptr && spec->type == "edges") return std::nullopt;
    }
    // Points take precedence. The vectors then serve as stars or as w, and are drawn from the
    // origin only when there are no points.
    if (!points.empty()) return draw_points(context, points_name, points, vectors);
    return draw_vectors(context, std::move(vectors));
}

}  // namespace tal
