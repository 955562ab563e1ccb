/*
 * Reads back the SVG text that the figure code writes, turns it into plain geometry, and uses that
 * to break grid lines where labels or legends cover them. A tag scanner feeds a reader that tracks
 * clip rectangles and group nesting and sorts what it finds into strokes, grid lines, marks, plots
 * and texts. Font sizes and faces come from the shared style sheet as well as from a text's own
 * attributes. The overlap tests treat texts and segments as four-cornered shapes and work on this
 * geometry alone. Only the constructs handled here are understood; it is not a general SVG parser.
 */
#include "tal/figures/drawing.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <optional>

#include "tal/figures/document.hpp"
#include "tal/text.hpp"

namespace tal {

// Returns the part of a to b inside the box as fractions of its length. Each side of the box can
// move the entry t0 up or the exit t1 down. From (0, 5) to (10, 5) with x 2 to 6 and y 0 to 10, t0
// becomes 0.2 and t1 0.6. A segment that merely touches an edge still gives a span, possibly of
// zero length.
std::optional<std::pair<double, double>> span_inside(DrawnPoint a, DrawnPoint b, const DrawnBox& box) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return std::nullopt;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return std::nullopt;
    }
    return std::pair(t0, t1);
}

namespace {

// DejaVu's ascender and descender: the ink of a line of text reaches this far above and below
// its baseline, in ems.
constexpr double ascent_em = 0.76;
constexpr double descent_em = 0.24;

// An empty field means the rule set says nothing about it, which lets cascade fall through to the
// next source; false or 0 would count as a setting.
struct TextStyle {
    std::optional<double> font_px;
    std::optional<bool> mono;
    std::optional<bool> bold;
};

template <typename T>
std::optional<T> cascade(const std::optional<T>& own, const std::optional<T>& sheet, const std::optional<T>& given) {
    return own ? own : sheet ? sheet : given;
}

// The font rules of one rule set: a class's in the style sheet, or a text's own style attribute.
TextStyle font_rules(std::string_view rules) {
    TextStyle style;
    // strtod needs a terminated string, hence the copy, and stops at the unit, so 15px reads as
    // 15.
    if (size_t at = rules.find("font-size:"); at != std::string_view::npos)
        style.font_px = std::strtod(std::string(rules.substr(at + 10)).c_str(), nullptr);
    if (size_t at = rules.find("font-family:"); at != std::string_view::npos)
        style.mono = rules.substr(at).find("monospace") != std::string_view::npos;
    if (size_t at = rules.find("font-weight:"); at != std::string_view::npos)
        style.bold = std::strtod(std::string(rules.substr(at + 12)).c_str(), nullptr) >= 600;
    return style;
}

// The font rules of the style sheet every figure carries, by class.
const std::map<std::string, TextStyle, std::less<>>& class_styles() {
    static const std::map<std::string, TextStyle, std::less<>> styles = [] {
        std::map<std::string, TextStyle, std::less<>> out;
        std::string_view sheet = figure_style_sheet();
        while (!sheet.empty()) {
            const size_t open = sheet.find('{'), close = sheet.find('}');
            if (open == std::string_view::npos || close == std::string_view::npos || close < open) break;
            std::string_view selectors = sheet.substr(0, open), rules = sheet.substr(open + 1, close - open - 1);
            sheet.remove_prefix(close + 1);
            const TextStyle style = font_rules(rules);
            while (!selectors.empty()) {
                const size_t comma = selectors.find(',');
                std::string_view one = selectors.substr(0, comma);
                // Only selectors that begin with a dot are kept, under the name without it: a rule
                // for .a,.b gives both names the same style, and element selectors are dropped.
                if (one.starts_with('.')) out[std::string(one.substr(1))] = style;
                selectors = comma == std::string_view::npos ? std::string_view() : selectors.substr(comma + 1);
            }
        }
        return out;
    }();
    return styles;
}

// The font rules of a class attribute: each class in turn, a later one (an ink class after the
// element's own) overriding what it sets, as the sheet's later rules do.
std::optional<TextStyle> classes_style(std::string_view classes) {
    std::optional<TextStyle> out;
    while (!classes.empty()) {
        const size_t blank = classes.find(' ');
        const std::string_view one = classes.substr(0, blank);
        classes = blank == std::string_view::npos ? std::string_view() : classes.substr(blank + 1);
        auto found = class_styles().find(one);
        if (found == class_styles().end()) continue;
        TextStyle merged = out.value_or(TextStyle{});
        // A found class comes first in the cascade, so it wins over what earlier classes set,
        // while fields it leaves empty keep their earlier value. For two classes that set size 12
        // and then only bold, the result is 12 and bold.
        merged.font_px = cascade(found->second.font_px, merged.font_px, std::optional<double>());
        merged.mono = cascade(found->second.mono, merged.mono, std::optional<bool>());
        merged.bold = cascade(found->second.bold, merged.bold, std::optional<bool>());
        out = merged;
    }
    return out;
}

using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;

std::string_view attribute(const Attributes& attributes, std::string_view name) {
    for (const auto& [key, value] : attributes)
        if (key == name) return value;
    return {};
}

// Gives nothing for absent, unreadable or non-finite values, which leaves the default to the
// caller. Trailing units are ignored.
std::optional<double> number_attribute(const Attributes& attributes, std::string_view name) {
    std::string_view text = attribute(attributes, name);
    if (text.empty()) return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    const double x = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str() || !std::isfinite(x)) return std::nullopt;
    return x;
}

// The markup entities the figures write, read back.
std::string unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        // An ampersand without a closing semicolon is no entity: the rest of the text is copied as
        // it stands. Unknown names are also kept as written.
        const size_t semi = text.find(';', i);
        if (semi == std::string_view::npos) {
            out += text.substr(i);
            break;
        }
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.starts_with("#x"))
            text::append_utf8(out, char32_t(std::strtoul(std::string(name.substr(2)).c_str(), nullptr, 16)));
        else if (name.starts_with('#'))
            text::append_utf8(out, char32_t(std::strtoul(std::string(name.substr(1)).c_str(), nullptr, 10)));
        else out += text.substr(i, semi - i + 1);
        i = semi + 1;
    }
    return out;
}

// A 2-D affine map: (x, y) to (a x + c y + e, b x + d y + f).
struct Affine {
    // The defaults form the identity, so an element without a transform keeps its coordinates.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    DrawnPoint apply(DrawnPoint p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Affine then(const Affine& inner) const {  // this after inner
        return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,     a * inner.c + c * inner.d,
                b * inner.c + d * inner.d, a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
    }
};

std::vector<double> numbers_in(std::string_view text) {
    std::vector<double> out;
    const std::string copy(text);
    const char* p = copy.c_str();
    while (*p) {
        char* end = nullptr;
        const double x = std::strtod(p, &end);
        if (end == p) {
            ++p;
            continue;
        }
        out.push_back(x);
        p = end;
    }
    return out;
}

// translate(...) and rotate(...), in order; anything else is read as no change.
Affine read_transform(std::string_view text) {
    Affine out;
    while (!text.empty()) {
        const size_t open = text.find('('), close = text.find(')');
        if (open == std::string_view::npos || close == std::string_view::npos || close < open) break;
        const std::string_view name = text::trim(text.substr(0, open));
        const std::vector<double> args = numbers_in(text.substr(open + 1, close - open - 1));
        text.remove_prefix(close + 1);
        Affine step;
        if (name == "translate" && !args.empty()) {
            step.e = args[0];
            step.f = args.size() > 1 ? args[1] : 0;
        } else if (name == "rotate" && !args.empty()) {
            const double t = args[0] * std::numbers::pi / 180;
            step = Affine{std::cos(t), std::sin(t), -std::sin(t), std::cos(t), 0, 0};
            if (args.size() >= 3) {
                // A rotation about a point moves that point to the origin, turns, and moves it
                // back; then() applies its argument first, so the chain reads right to left.
                const Affine to{1, 0, 0, 1, args[1], args[2]}, back{1, 0, 0, 1, -args[1], -args[2]};
                step = to.then(step).then(back);
            }
        } else if (name == "scale" && !args.empty()) {
            step.a = args[0];
            step.d = args.size() > 1 ? args[1] : args[0];
        }
        // The step listed last acts first on a point, as SVG defines it. With translate(16,161)
        // rotate(-90) the point (0, -10) turns to (-10, 0) and then lands on (6, 161), so text ink
        // above the baseline ends up to its left.
        out = out.then(step);
    }
    return out;
}

// Keeps the part of the segment inside the box; nothing when none is.
std::optional<DrawnSegment> clipped(DrawnSegment s, const DrawnBox& box) {
    const std::optional<std::pair<double, double>> span = span_inside(s.a, s.b, box);
    if (!span) return std::nullopt;
    const DrawnPoint a = s.a, b = s.b;
    s.a = {a.x + span->first * (b.x - a.x), a.y + span->first * (b.y - a.y)};
    s.b = {a.x + span->second * (b.x - a.x), a.y + span->second * (b.y - a.y)};
    return s;
}

// The points of a path's M, L, H, V and Z commands (absolute or relative), one run per M.
std::vector<std::vector<DrawnPoint>> path_runs(std::string_view d) {
    std::vector<std::vector<DrawnPoint>> runs;
    DrawnPoint at{}, start{};
    // The command stays in force until another letter appears, so L 1 2 3 4 adds two points.
    char command = 'M';
    size_t i = 0;
    auto next_number = [&]() -> std::optional<double> {
        while (i < d.size() && (d[i] == ' ' || d[i] == ',' || d[i] == '\n' || d[i] == '\t')) ++i;
        if (i >= d.size() || (std::isalpha(static_cast<unsigned char>(d[i])) && d[i] != 'e' && d[i] != 'E'))
            return std::nullopt;
        // Only a short slice is copied for strtod, so a long path is not copied again for every
        // number. A letter other than e ends the number list and is left for the outer loop.
        const std::string rest(d.substr(i, std::min<size_t>(40, d.size() - i)));
        char* end = nullptr;
        const double x = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str()) return std::nullopt;
        i += static_cast<size_t>(end - rest.c_str());
        return x;
    };
    while (i < d.size()) {
        while (i < d.size() && (d[i] == ' ' || d[i] == ',')) ++i;
        if (i >= d.size()) break;
        if (std::isalpha(static_cast<unsigned char>(d[i]))) command = d[i++];
        const bool relative = std::islower(static_cast<unsigned char>(command));
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        if (upper == 'Z') {
            // Repeating the start point makes the closing edge an ordinary segment, and a
            // following relative command counts from there.
            if (!runs.empty()) runs.back().push_back(start);
            at = start;
            continue;
        }
        if (upper == 'M' || upper == 'L') {
            const std::optional<double> x = next_number(), y = next_number();
            if (!x || !y) break;
            at = relative ? DrawnPoint{at.x + *x, at.y + *y} : DrawnPoint{*x, *y};
            if (upper == 'M') {
                runs.push_back({at});
                start = at;
                // Further pairs after a move are lines: M 0 0 10 0 gives one run of two points.
                // Keeping M would start a new run for each pair and lose the segment.
                command = relative ? 'l' : 'L';
            } else {
                if (runs.empty()) runs.push_back({});
                runs.back().push_back(at);
            }
        } else if (upper == 'H' || upper == 'V') {
            const std::optional<double> v = next_number();
            if (!v) break;
            if (upper == 'H') at.x = relative ? at.x + *v : *v;
            else at.y = relative ? at.y + *v : *v;
            if (runs.empty()) runs.push_back({});
            runs.back().push_back(at);
        } else {
            // A curve command: its end point stands for it, which is enough for straight-drawn figures.
            std::vector<double> args;
            while (std::optional<double> v = next_number()) args.push_back(*v);
            // The loop took every number up to the next letter, so C with six arguments keeps the
            // last two, and the control points are dropped.
            if (args.size() < 2) break;
            at = relative ? DrawnPoint{at.x + args[args.size() - 2], at.y + args.back()}
                          : DrawnPoint{args[args.size() - 2], args.back()};
            if (runs.empty()) runs.push_back({});
            runs.back().push_back(at);
        }
    }
    return runs;
}

// Name and attribute values are views into the scanned text, so an Element must not outlive it.
// Values are kept raw, with entities still encoded.
struct Element {
    std::string_view name;
    Attributes attributes;
    bool closing = false;
    bool self_closing = false;
    size_t end = 0;  // just past the tag
};

// Expects at to be the index of an opening angle bracket. Returns nothing when the tag is cut off
// or a value is not quoted; callers stop scanning at that point.
std::optional<Element> read_tag(std::string_view svg, size_t at) {
    Element e;
    size_t i = at + 1;
    // Comments, declarations and processing instructions are skipped up to the next closing
    // bracket and come back with an empty name, by which callers pass over them.
    if (i < svg.size() && (svg[i] == '!' || svg[i] == '?')) {
        const size_t close = svg.find('>', i);
        if (close == std::string_view::npos) return std::nullopt;
        e.end = close + 1;
        return e;
    }
    if (i < svg.size() && svg[i] == '/') {
        e.closing = true;
        ++i;
    }
    const size_t name_start = i;
    while (i < svg.size() && (std::isalnum(static_cast<unsigned char>(svg[i])) || svg[i] == ':' || svg[i] == '-')) ++i;
    e.name = svg.substr(name_start, i - name_start);
    while (i < svg.size()) {
        while (i < svg.size() && std::isspace(static_cast<unsigned char>(svg[i]))) ++i;
        if (i >= svg.size()) return std::nullopt;
        if (svg[i] == '>') {
            e.end = i + 1;
            return e;
        }
        if (svg[i] == '/') {
            e.self_closing = true;
            ++i;
            continue;
        }
        const size_t key_start = i;
        while (i < svg.size() && svg[i] != '=' && svg[i] != '>' && !std::isspace(static_cast<unsigned char>(svg[i])))
            ++i;
        const std::string_view key = svg.substr(key_start, i - key_start);
        // An attribute without a value is not recorded, so data-legend is only seen by
        // legend_backings when it is written with one.
        if (i >= svg.size() || svg[i] != '=') continue;
        ++i;
        if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) return std::nullopt;
        const char quote = svg[i++];
        const size_t close = svg.find(quote, i);
        if (close == std::string_view::npos) return std::nullopt;
        e.attributes.emplace_back(key, svg.substr(i, close - i));
        i = close + 1;
    }
    return std::nullopt;
}
// Rejects a temporary string at compile time, since the returned views would dangle. As a template
// it loses ties against the function above, so a string literal still picks that one.
template <class = void>
std::optional<Element> read_tag(std::string&&, size_t) = delete;

// Gathers the drawing while read_drawing walks the tags in order. A clip rectangle must have been
// read before an element refers to it, or the reference falls back to the group's clip.
struct Reader {
    FigureDrawing drawing;
    std::map<std::string, DrawnBox, std::less<>> clip_rects;
    // The first entry means no clip and is not popped, so clips.back() is valid even with no group
    // open.
    std::vector<std::optional<DrawnBox>> clips{std::nullopt};  // one per open group

    std::optional<DrawnBox> clip_of(const Attributes& attributes) const {
        const std::string_view ref = attribute(attributes, "clip-path");
        if (ref.starts_with("url(#") && ref.ends_with(")")) {
            auto found = clip_rects.find(ref.substr(5, ref.size() - 6));
            if (found != clip_rects.end()) return found->second;
        }
        return clips.back();
    }

    // Segments are cut to the clip first, so tests against strokes see only the part inside it;
    // one wholly outside leaves nothing.
    void stroke(DrawnSegment s, const std::optional<DrawnBox>& clip) {
        if (clip) {
            std::optional<DrawnSegment> kept = clipped(std::move(s), *clip);
            if (kept) drawing.strokes.push_back(std::move(*kept));
        } else {
            drawing.strokes.push_back(std::move(s));
        }
    }

    void grid(DrawnSegment s, const std::optional<DrawnBox>& clip) {
        if (clip) {
            if (std::optional<DrawnSegment> kept = clipped(std::move(s), *clip))
                drawing.grid.push_back(std::move(*kept));
        } else {
            drawing.grid.push_back(std::move(s));
        }
    }

    void text(const Attributes& attributes, std::string_view content) {
        const std::string css_class(attribute(attributes, "class"));
        // As the renderer cascades them: the text's own style, then its class's rules, then its
        // presentation attributes (a font-size attribute does not shrink a class that sets a size).
        const TextStyle own = font_rules(attribute(attributes, "style"));
        const TextStyle sheet = classes_style(css_class).value_or(TextStyle{});
        const std::string_view family = attribute(attributes, "font-family");
        const std::string_view weight = attribute(attributes, "font-weight");
        TextStyle given;
        given.font_px = number_attribute(attributes, "font-size");
        if (!family.empty()) given.mono = family.find("monospace") != std::string_view::npos;
        if (!weight.empty()) given.bold = weight == "bold" || std::strtod(std::string(weight).c_str(), nullptr) >= 600;
        // Each property is settled on its own, so a text may take its size from its style and its
        // weight from its class. With no source at all it is 12 pixels, sans and regular.
        const double font_px = cascade(own.font_px, sheet.font_px, given.font_px).value_or(12);
        const bool mono = cascade(own.mono, sheet.mono, given.mono).value_or(false);
        const bool bold = cascade(own.bold, sheet.bold, given.bold).value_or(false);
        DrawnText t;
        t.text = unescape(content);
        t.font_px = font_px;
        t.face = mono ? FigureFace::mono : bold ? FigureFace::sans_bold : FigureFace::sans;
        std::string_view anchor = attribute(attributes, "text-anchor");
        const DrawnBox box = text_ink_box(t.text, number_attribute(attributes, "x").value_or(0),
                                          number_attribute(attributes, "y").value_or(0),
                                          anchor.empty() ? "start" : anchor, font_px, t.face);
        const Affine map = read_transform(attribute(attributes, "transform"));
        // The box is measured unturned and its corners are mapped afterwards, so a turned title
        // keeps a close-fitting quadrilateral. They run clockwise from the top left before
        // mapping; quads_meet and widened need neighbouring corners to be adjacent.
        t.corners = {map.apply({box.x0, box.y0}), map.apply({box.x1, box.y0}), map.apply({box.x1, box.y1}),
                     map.apply({box.x0, box.y1})};
        if (!t.text.empty()) drawing.texts.push_back(std::move(t));
    }

    void element(const Element& e, std::string_view svg, bool in_clip_path, std::string_view clip_id) {
        const Attributes& a = e.attributes;
        const std::string_view css_class = attribute(a, "class");
        const std::optional<DrawnBox> clip = clip_of(a);
        if (e.name == "rect") {
            const double x = number_attribute(a, "x").value_or(0), y = number_attribute(a, "y").value_or(0);
            const double w = number_attribute(a, "width").value_or(0), h = number_attribute(a, "height").value_or(0);
            // A rectangle in a clip path paints nothing: it is stored under the path's id for
            // clip_of and listed as a plot area.
            if (in_clip_path) {
                clip_rects[std::string(clip_id)] = DrawnBox{x, y, x + w, y + h};
                drawing.plots.push_back(DrawnBox{x, y, x + w, y + h});
                return;
            }
            // Of the rectangles outside clip paths, only those of this class become strokes;
            // others, such as filled cells, leave no trace in the drawing.
            if (css_class != "talp-f") return;
            const DrawnPoint c[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            for (int k = 0; k < 4; ++k) stroke({c[k], c[(k + 1) % 4], std::string(css_class)}, clip);
        } else if (e.name == "line") {
            DrawnSegment s{{number_attribute(a, "x1").value_or(0), number_attribute(a, "y1").value_or(0)},
                           {number_attribute(a, "x2").value_or(0), number_attribute(a, "y2").value_or(0)},
                           std::string(css_class)};
            if (css_class == "talp-g") grid(std::move(s), clip);
            else stroke(std::move(s), clip);
        } else if (e.name == "path" || e.name == "polyline" || e.name == "polygon") {
            if (in_clip_path) return;
            std::vector<std::vector<DrawnPoint>> runs;
            if (e.name == "path") {
                runs = path_runs(attribute(a, "d"));
            } else {
                const std::vector<double> xy = numbers_in(attribute(a, "points"));
                runs.emplace_back();
                for (size_t k = 0; k + 1 < xy.size(); k += 2) runs.back().push_back({xy[k], xy[k + 1]});
                if (e.name == "polygon" && !runs.back().empty()) runs.back().push_back(runs.back().front());
            }
            for (const auto& run : runs)
                for (size_t k = 0; k + 1 < run.size(); ++k) {
                    DrawnSegment s{run[k], run[k + 1], std::string(css_class)};
                    if (css_class == "talp-g") grid(std::move(s), clip);
                    else stroke(std::move(s), clip);
                }
        } else if (e.name == "circle") {
            if (in_clip_path) return;
            drawing.marks.push_back(DrawnMark{number_attribute(a, "cx").value_or(0),
                                              number_attribute(a, "cy").value_or(0),
                                              number_attribute(a, "r").value_or(0), std::string(css_class)});
        } else if (e.name == "text" && !e.self_closing) {
            // A text without its end tag yields empty content, which text() discards. The scan
            // itself goes on inside the element, where tspan tags match no branch here.
            const size_t close = svg.find("</text>", e.end);
            std::string content;
            std::string_view inner = svg.substr(e.end, close == std::string_view::npos ? 0 : close - e.end);
            // Inner elements (tspan) add their text; their own positions are not read.
            for (size_t k = 0; k < inner.size();) {
                if (inner[k] == '<') {
                    const size_t gt = inner.find('>', k);
                    if (gt == std::string_view::npos) break;
                    k = gt + 1;
                } else {
                    content += inner[k++];
                }
            }
            text(a, content);
        }
    }
};

}  // namespace

ClassFont class_font(std::string_view css_class) {
    ClassFont out;
    if (std::optional<TextStyle> found = classes_style(css_class)) {
        out.font_px = found->font_px.value_or(12);
        out.face = found->mono.value_or(false)   ? FigureFace::mono
                   : found->bold.value_or(false) ? FigureFace::sans_bold
                                                 : FigureFace::sans;
    }
    return out;
}

// Gives the upright box round the corners. For a title turned a quarter, width and height change
// places.
DrawnBox DrawnText::bounds() const {
    DrawnBox b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const DrawnPoint& p : corners) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// Estimates the ink from the measured width and fixed shares of the font size. At 15 pixels and y
// 326 it runs from 314.6 to 329.6; a middle anchor at x 300 with width 80 runs from 260 to 340.
DrawnBox text_ink_box(std::string_view text, double x, double y, std::string_view anchor, double font_px,
                      FigureFace face) {
    const double w = figure_text_width(text, font_px, face);
    const double left = anchor == "end" ? x - w : anchor == "middle" ? x - w / 2 : x;
    return DrawnBox{left, y - ascent_em * font_px, left + w, y + descent_em * font_px};
}

FigureDrawing read_drawing(std::string_view svg) {
    Reader reader;
    bool in_clip_path = false;
    std::string_view clip_id;
    for (size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at)) {
        std::optional<Element> e = read_tag(svg, at);
        // A broken tag ends the reading; what was gathered before it is still returned.
        if (!e) break;
        at = e->end;
        if (e->name.empty()) continue;
        if (e->closing) {
            if (e->name == "g" && reader.clips.size() > 1) reader.clips.pop_back();
            if (e->name == "clipPath") in_clip_path = false;
            continue;
        }
        if (e->name == "clipPath") {
            in_clip_path = !e->self_closing;
            clip_id = attribute(e->attributes, "id");
            continue;
        }
        if (e->name == "g") {
            // Each open group pushes one entry, inherited or its own, and its end tag pops it. A
            // self-closing group has no end tag, so pushing one would leave its clip on later
            // elements.
            if (!e->self_closing) reader.clips.push_back(reader.clip_of(e->attributes));
            continue;
        }
        reader.element(*e, svg, in_clip_path, clip_id);
    }
    return std::move(reader.drawing);
}

namespace {

// Separating axes of two convex quadrilaterals.
bool quads_meet(const std::array<DrawnPoint, 4>& p, const std::array<DrawnPoint, 4>& q) {
    // Projects both shapes onto the normal of each edge; a normal on which they stay apart proves
    // they do not meet. Shapes that only touch count as apart: intervals 0 to 10 and 10 to 20 are
    // separate.
    for (const auto* shape : {&p, &q})
        for (size_t k = 0; k < 4; ++k) {
            const DrawnPoint a = (*shape)[k], b = (*shape)[(k + 1) % 4];
            const double nx = -(b.y - a.y), ny = b.x - a.x;
            // A segment passed as a, b, b, a has two edges of no length. Their zero normal would
            // project everything to 0 and report a separation, so it is skipped.
            if (nx == 0 && ny == 0) continue;
            double p0 = INFINITY, p1 = -INFINITY, q0 = INFINITY, q1 = -INFINITY;
            for (const DrawnPoint& v : p) {
                p0 = std::min(p0, nx * v.x + ny * v.y);
                p1 = std::max(p1, nx * v.x + ny * v.y);
            }
            for (const DrawnPoint& v : q) {
                q0 = std::min(q0, nx * v.x + ny * v.y);
                q1 = std::max(q1, nx * v.x + ny * v.y);
            }
            if (p1 <= q0 || q1 <= p0) return false;
        }
    return true;
}

std::array<DrawnPoint, 4> widened(const std::array<DrawnPoint, 4>& c, double pad) {
    if (pad == 0) return c;
    std::array<DrawnPoint, 4> out = c;
    // Each corner moves out along both of its edges by pad.
    for (size_t k = 0; k < 4; ++k) {
        // Neighbours are read from c, not from the partly changed copy. For a corner (0, 0) with
        // neighbours (10, 0) and (0, 5), the unit vectors are (-1, 0) and (0, -1), so a pad of 2
        // moves it to (-2, -2).
        const DrawnPoint prev = c[(k + 3) % 4], next = c[(k + 1) % 4];
        auto unit = [](DrawnPoint from, DrawnPoint to) {
            const double dx = to.x - from.x, dy = to.y - from.y, n = std::hypot(dx, dy);
            return n == 0 ? DrawnPoint{0, 0} : DrawnPoint{dx / n, dy / n};
        };
        const DrawnPoint u = unit(next, c[k]), v = unit(prev, c[k]);
        out[k] = {c[k].x + pad * (u.x + v.x), c[k].y + pad * (u.y + v.y)};
    }
    return out;
}

}  // namespace

bool text_meets_segment(const DrawnText& text, const DrawnSegment& segment, double pad) {
    // The segment becomes a flat quadrilateral, and only the text is padded, so a line closer than
    // pad to the ink counts as met.
    const std::array<DrawnPoint, 4> s{segment.a, segment.b, segment.b, segment.a};
    return quads_meet(widened(text.corners, pad), s);
}

bool texts_meet(const DrawnText& a, const DrawnText& b, double pad) {
    // Both texts are widened, so two side by side meet when less than twice pad lies between them.
    return quads_meet(widened(a.corners, pad), widened(b.corners, pad));
}

bool box_meets_segment(const DrawnBox& box, const DrawnSegment& segment) {
    return quads_meet({DrawnPoint{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}},
                      {segment.a, segment.b, segment.b, segment.a});
}

namespace {

// Room kept between a text's ink and the grid broken under it.
constexpr double grid_gap = 2;
// Pieces of a grid line shorter than this are left out: they would read as dots.
constexpr double shortest_grid_piece = 1;

// The backings of legends: rectangles marked data-legend, which the grid stops at as at a text.
std::vector<DrawnBox> legend_backings(std::string_view body) {
    std::vector<DrawnBox> boxes;
    for (size_t at = body.find("<rect"); at != std::string_view::npos; at = body.find("<rect", at + 1)) {
        const std::optional<Element> e = read_tag(body, at);
        if (!e) break;
        const bool legend = std::any_of(e->attributes.begin(), e->attributes.end(),
                                        [](const auto& a) { return a.first == "data-legend"; });
        if (!legend) continue;
        const double x = number_attribute(e->attributes, "x").value_or(0);
        const double y = number_attribute(e->attributes, "y").value_or(0);
        boxes.push_back(DrawnBox{x, y, x + number_attribute(e->attributes, "width").value_or(0),
                                 y + number_attribute(e->attributes, "height").value_or(0)});
    }
    return boxes;
}

}  // namespace

// Rewrites the body tag by tag: grid lines under a covered box are replaced by the pieces that
// stay visible, and everything else is copied byte for byte. Reading all texts first lets a line
// give way to labels that come after it in the body.
std::string grid_broken_under_texts(std::string_view body) {
    std::vector<DrawnBox> covered = legend_backings(body);
    for (const DrawnText& t : read_drawing(body).texts) {
        const DrawnBox b = t.bounds();
        // Turned texts are covered by their upright box, and the gap is added on all sides; legend
        // boxes are used as given.
        covered.push_back(DrawnBox{b.x0 - grid_gap, b.y0 - grid_gap, b.x1 + grid_gap, b.y1 + grid_gap});
    }
    if (covered.empty()) return std::string(body);
    std::string out;
    out.reserve(body.size());
    // Everything before this index is already in out or deliberately left out, so untouched tags
    // need no handling and go along with the next append.
    size_t copied = 0;
    for (size_t at = body.find('<'); at != std::string_view::npos; at = body.find('<', at)) {
        const std::optional<Element> e = read_tag(body, at);
        if (!e) break;
        const size_t start = at;
        at = e->end;
        if (e->name != "line" || !e->self_closing || attribute(e->attributes, "class") != "talp-g") continue;
        const DrawnPoint a{number_attribute(e->attributes, "x1").value_or(0),
                           number_attribute(e->attributes, "y1").value_or(0)};
        const DrawnPoint b{number_attribute(e->attributes, "x2").value_or(0),
                           number_attribute(e->attributes, "y2").value_or(0)};
        std::vector<std::pair<double, double>> gaps;
        for (const DrawnBox& box : covered)
            if (auto span = span_inside(a, b, box)) gaps.push_back(*span);
        if (gaps.empty()) continue;
        // The sweep below needs gaps ordered by start, or an overlapping or nested one could let a
        // piece run through a label.
        std::sort(gaps.begin(), gaps.end());
        // The pieces between the gaps, each with the line's other attributes as written.
        std::string rest;
        for (const auto& [key, value] : e->attributes)
            if (key != "x1" && key != "y1" && key != "x2" && key != "y2") rest += fmt::format(" {}=\"{}\"", key, value);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        std::string pieces;
        double from = 0;
        auto piece = [&](double t0, double t1) {
            if ((t1 - t0) * length < shortest_grid_piece) return;
            pieces += fmt::format("<line{} x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>", rest,
                                  fixed1(a.x + t0 * (b.x - a.x)), fixed1(a.y + t0 * (b.y - a.y)),
                                  fixed1(a.x + t1 * (b.x - a.x)), fixed1(a.y + t1 * (b.y - a.y)));
        };
        // Here from marks the end of the covered part so far. On a line from x 0 to 100, gaps of
        // 0.2 to 0.5 and 0.4 to 0.6 leave pieces from 0 to 20 and 60 to 100; taking the maximum
        // keeps a nested gap from moving it back.
        for (const auto& [t0, t1] : gaps) {
            if (t0 > from) piece(from, t0);
            from = std::max(from, t1);
        }
        if (from < 1) piece(from, 1);
        // Runs even when no piece is left, which removes a fully covered line.
        out.append(body.substr(copied, start - copied));
        out += pieces;
        copied = at;
    }
    out.append(body.substr(copied));
    return out;
}

}  // namespace tal
