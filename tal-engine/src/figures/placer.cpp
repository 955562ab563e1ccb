#include "tal/clamp.hpp"
#include "tal/figures/placer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "tal/figures/document.hpp"

namespace tal {

namespace {

// Space kept between a label and its point's mark, and around the label's ink.
constexpr double point_gap = 3;
constexpr double stroke_pad = 1.5;
constexpr double text_pad = 2;
constexpr double frame_margin = stroke_pad + 0.5;
// A label made smaller is never below this share of its size.
constexpr double least_share = 0.8;
// How far a label may stand away from its point, with a leader line, and the steps tried.
constexpr double farthest_away = 120;
constexpr double step_away = 8;
constexpr int directions = 16;
// The leader line stops short of the label's ink.
constexpr double leader_gap = 2;
// A leader may cross shaded bars and cells on its way to its label: it takes the ink of lines on
// cells, thin, so that it stands out from whatever it crosses in both themes.
constexpr std::string_view leader_class = "talp-c4 talp-hk";
constexpr double descent_em = 0.24;

struct Candidate {
    DrawnBox box;
    double font_px = 0;
    bool leader = false;
};

DrawnText as_text(const DrawnBox& b) {
    DrawnText t;
    t.corners = {DrawnPoint{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
    return t;
}

double box_distance(const DrawnBox& b, DrawnPoint p) {
    const double dx = std::max({b.x0 - p.x, 0.0, p.x - b.x1}), dy = std::max({b.y0 - p.y, 0.0, p.y - b.y1});
    return std::hypot(dx, dy);
}

DrawnPoint nearest_on_box(const DrawnBox& b, DrawnPoint p) {
    return {clamp_between(p.x, b.x0, b.x1), clamp_between(p.y, b.y0, b.y1)};
}

// Whether two segments cross each other, each passing strictly between the other's ends.
bool segments_cross(const DrawnSegment& a, const DrawnSegment& b) {
    const auto side = [](DrawnPoint p, DrawnPoint q, DrawnPoint r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    return side(b.a, b.b, a.a) * side(b.a, b.b, a.b) < 0 && side(a.a, a.b, b.a) * side(a.a, a.b, b.b) < 0;
}

double segment_distance(const DrawnSegment& s, DrawnPoint p) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(s.a.x + t * dx - p.x, s.a.y + t * dy - p.y);
}

class Judge {
public:
    Judge(const FigureDrawing& drawn, const LabelRequest& request) : m_drawn(drawn), m_request(request) {}

    // How many things the box meets; 0 is clear. A box outside its room counts as crowded past any other.
    // A leader that crosses a curve or line makes the reader follow the wrong one to the point: each
    // crossing counts when `crossings` is set.
    size_t conflicts(const DrawnBox& box, const std::optional<DrawnSegment>& leader = std::nullopt,
                     bool crossings = false) const {
        if (!m_request.room.holds(DrawnBox{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1})) return 1000;
        size_t n = 0;
        const DrawnText self = as_text(box);
        for (const DrawnSegment& s : m_drawn.strokes) {
            n += text_meets_segment(self, s, stroke_pad);
            if (leader && crossings) n += segments_cross(*leader, s);
        }
        for (const DrawnText& t : m_drawn.texts) {
            n += texts_meet(self, t, text_pad / 2);
            if (leader) n += text_meets_segment(t, *leader, 1);
        }
        for (const DrawnMark& m : m_drawn.marks) {
            n += box_distance(box, {m.x, m.y}) <= m.r + 1;
            // A leader runs clear of every other point: over a neighbour's dot it would lead there.
            const bool own = std::hypot(m.x - m_request.at.x, m.y - m_request.at.y) <= m_request.clearance + 0.5;
            if (leader && !own) n += segment_distance(*leader, {m.x, m.y}) <= m.r + 1;
        }
        for (const DrawnBox& b : m_request.keep_clear) n += box.meets(b);
        return n;
    }

private:
    const FigureDrawing& m_drawn;
    const LabelRequest& m_request;
};

// The start of a span of that size moved back inside [low, high], `margin` from its edges, when it
// fits there at all.
double slide_into(double at, double size, double low, double high, double margin) {
    return size + 2 * margin > high - low ? at : clamp_between(at, low + margin, high - margin - size);
}

// The ink box of a label of width w and size f with its corner, edge or middle at the position
// around the point: right and above first, as a reader looks for it.
// A position that would stick out of the room is slid back into it along the side of the point it
// stands on, so a long label above its point may reach left of it rather than out of the plot.
std::vector<DrawnBox> around(DrawnPoint p, double w, double f, double g, const LabelRequest& request) {
    const DrawnBox& room = request.room;
    const double h = f;  // ascent and descent together
    std::vector<DrawnBox> out;
    auto add = [&](double left, double top) {
        left = slide_into(left, w, room.x0, room.x1, 1);
        top = slide_into(top, h, room.y0, room.y1, 1);
        out.push_back(DrawnBox{left, top, left + w, top + h});
    };
    if (request.centred) {
        add(p.x - w / 2, p.y - g - h);
        add(p.x - w / 2, p.y + g);
    }
    if (request.along_line) {
        // Above and below the line, ending at its end, then starting there.
        add(p.x - w, p.y - g - h);
        add(p.x - w, p.y + g);
        add(p.x - w / 2, p.y - g - h);
        add(p.x - w / 2, p.y + g);
        add(p.x, p.y - g - h);
        add(p.x, p.y + g);
        return out;
    }
    add(p.x + g, p.y - g - h);      // above right
    add(p.x + g, p.y + g);          // below right
    add(p.x - g - w, p.y - g - h);  // above left
    add(p.x - g - w, p.y + g);      // below left
    add(p.x - w / 2, p.y - g - h);  // above
    add(p.x - w / 2, p.y + g);      // below
    add(p.x + g, p.y - h / 2);      // right
    add(p.x - g - w, p.y - h / 2);  // left
    return out;
}

}  // namespace

PlacedLabel place_label(std::string_view body, const LabelRequest& request) {
    return place_label(read_drawing(body), request);
}

PlacedLabel place_label(const FigureDrawing& drawn, const LabelRequest& request) {
    const ClassFont sheet = class_font(request.css_class);
    ClassFont font = sheet;
    if (request.font_px > 0) font.font_px = request.font_px;
    const Judge judge(drawn, request);
    const double g = request.clearance + point_gap;
    const double least = std::ceil(least_share * font.font_px);

    std::optional<Candidate> chosen;
    Candidate least_crowded;
    size_t fewest = std::numeric_limits<size_t>::max();
    auto consider = [&](const Candidate& c, const std::optional<DrawnSegment>& leader, bool crossings = false) {
        const size_t n = judge.conflicts(c.box, leader, crossings);
        if (n == 0) {
            chosen = c;
            return true;
        }
        if (n < fewest) {
            fewest = n;
            least_crowded = c;
        }
        return false;
    };

    // Around the point at its size, then one pixel smaller at a time.
    std::vector<double> sizes{font.font_px};
    for (double f = std::ceil(font.font_px) - 1; f >= least; f -= 1) sizes.push_back(f);
    for (double f : sizes) {
        if (chosen) break;
        const double w = figure_text_width(request.text, f, font.face);
        for (const DrawnBox& box : around(request.at, w, f, g, request))
            if (consider(Candidate{box, f, false}, std::nullopt)) break;
    }
    // Standing away, nearest first, with a leader line back to the point: at its size, then smaller;
    // first with a leader that crosses no curve or line, then, when none is clear, with any.
    auto stand_away = [&](double f, bool crossings) {
        const double w = figure_text_width(request.text, f, font.face);
        const double h = f;
        for (double d = 2 * g + step_away; d <= farthest_away; d += step_away)
            for (int k = 0; k < directions; ++k) {
                const double t = 2 * std::numbers::pi * k / directions;
                const double ux = std::cos(t), uy = -std::sin(t);
                const double cx = request.at.x + ux * d + (ux > 0.3 ? w / 2 : ux < -0.3 ? -w / 2 : 0);
                const double cy = request.at.y + uy * d + (uy > 0.3 ? h / 2 : uy < -0.3 ? -h / 2 : 0);
                // Slid inside the room clear of a frame on its edges, so that a point near the edge
                // may lead to a label standing over it.
                const double left = slide_into(cx - w / 2, w, request.room.x0, request.room.x1, frame_margin);
                const double top = slide_into(cy - h / 2, h, request.room.y0, request.room.y1, frame_margin);
                const DrawnBox box{left, top, left + w, top + h};
                const DrawnPoint near = nearest_on_box(box, request.at);
                const double len = std::hypot(near.x - request.at.x, near.y - request.at.y);
                if (len <= request.clearance + leader_gap + 1) continue;
                const double vx = (near.x - request.at.x) / len, vy = (near.y - request.at.y) / len;
                const DrawnSegment leader{
                    {request.at.x + vx * (request.clearance + 1), request.at.y + vy * (request.clearance + 1)},
                    {near.x - vx * leader_gap, near.y - vy * leader_gap},
                    std::string(leader_class)};
                if (consider(Candidate{box, f, true}, leader, crossings)) return;
            }
    };
    for (bool crossings : {true, false})
        for (double f : sizes) {
            if (chosen) break;
            stand_away(f, crossings);
        }
    const Candidate c = chosen.value_or(least_crowded);

    PlacedLabel placed;
    placed.box = c.box;
    placed.clear = chosen.has_value();
    if (c.leader) {
        const DrawnPoint near = nearest_on_box(c.box, request.at);
        const double len = std::hypot(near.x - request.at.x, near.y - request.at.y);
        const double vx = (near.x - request.at.x) / len, vy = (near.y - request.at.y) / len;
        placed.svg += fmt::format("<line class=\"{}\" style=\"stroke-width:1.2\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>",
                                  leader_class,
                                  fixed1(request.at.x + vx * (request.clearance + 1)),
                                  fixed1(request.at.y + vy * (request.clearance + 1)), fixed1(near.x - vx * leader_gap),
                                  fixed1(near.y - vy * leader_gap));
    }
    // The class's own size rule outweighs a font-size attribute, so a smaller size is the text's style.
    const std::string size = c.font_px == sheet.font_px ? std::string()
                                                        : fmt::format(" style=\"font-size:{}px\"", c.font_px);
    placed.svg += fmt::format("<text class=\"{}\" x=\"{}\" y=\"{}\"{}>{}</text>", request.css_class, fixed1(c.box.x0),
                              fixed1(c.box.y1 - descent_em * c.font_px), size, escape_markup(request.text));
    return placed;
}

}  // namespace tal
