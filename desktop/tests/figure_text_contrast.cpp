// Every text of every figure against what lies under it, in both themes, as the window draws it: the
// figure without its texts is rasterised by the program's own rasteriser over the card colours, and
// each text's ink (its fill after the theme's substitutions) is compared with every colour that
// covers a fair share of the text's ink box. Shapes of any kind (discs, bars, bands, cells, legend
// backings) are judged the same way, because the pixels are the judge.
#include <gtest/gtest.h>

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cmath>
#include <memory>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "figure_corpus.hpp"
#include "figure_svg.hpp"
#include "figures.hpp"
#include "tal/figures/document.hpp"
#include "ui/palette.hpp"

namespace {

using namespace talvio;
using namespace talvio::figure_corpus;

constexpr double least_contrast = 4.5;
// The share of a text's ink box a colour must cover to count as lying under the text: less than
// that is the antialiased edge of a neighbour or a line the text's backing breaks.
constexpr double covering_share = 0.15;
constexpr float scale = 2;

std::string without_texts(const std::string& svg) {
    static const std::regex text_element("<text[^>]*>[\\s\\S]*?</text>");
    return std::regex_replace(svg, text_element, "");
}

struct Backdrop {
    std::shared_ptr<const FigureRaster> raster;
    Colour background;

    Colour at(uint32_t px, uint32_t py) const {
        const uint8_t* p = &raster->pixels[(size_t(py) * raster->width + px) * 4];
        return over(Colour{double(p[0]), double(p[1]), double(p[2]), p[3] / 255.0}, background);
    }
};

// The colours under a box (in document units) with the share of the box each covers.
std::map<uint32_t, double> colours_under(const Backdrop& drawn, const RsvgRectangle& box) {
    std::map<uint32_t, double> shares;
    const auto clampx = [&](double v) { return uint32_t(std::clamp(v * scale, 0.0, double(drawn.raster->width))); };
    const auto clampy = [&](double v) { return uint32_t(std::clamp(v * scale, 0.0, double(drawn.raster->height))); };
    const uint32_t x0 = clampx(box.x), x1 = clampx(box.x + box.width);
    const uint32_t y0 = clampy(box.y), y1 = clampy(box.y + box.height);
    size_t total = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) {
            const Colour c = drawn.at(x, y);
            shares[(uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b)] += 1;
            ++total;
        }
    for (auto& [colour, share] : shares) share /= double(std::max<size_t>(total, 1));
    return shares;
}

struct Judged {
    std::string text;
    double contrast;
    std::string under;
};

std::vector<Judged> judge_texts(const std::string& raw_svg, bool dark, const Colour& background, size_t& unjudged) {
    std::vector<TextAt> texts;
    const std::string document = with_text_ids(clean_figure_svg(raw_svg, dark), texts);
    const std::map<std::string, std::string> fills = class_fills(document);
    const Backdrop drawn{rasterize_figure(without_texts(raw_svg), dark, scale), background};
    std::vector<Judged> out;
    if (!drawn.raster) return out;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(document.data()),
                                                   gsize(document.size()), &error);
    if (!handle) {
        if (error) g_error_free(error);
        return out;
    }
    const RsvgRectangle viewport{0, 0, drawn.raster->svg_width, drawn.raster->svg_height};
    for (const TextAt& t : texts) {
        const std::optional<Colour> ink = element_fill(t.attributes, fills);
        RsvgRectangle box{}, logical{};
        const std::string id = "#" + t.id;
        if (!ink || !rsvg_handle_get_geometry_for_layer(handle, id.c_str(), &viewport, &box, &logical, &error)) {
            if (error) g_clear_error(&error);
            ++unjudged;
            continue;
        }
        if (box.width <= 0 || box.height <= 0) continue;
        Judged worst{t.content, 1e9, ""};
        for (const auto& [rgb, share] : colours_under(drawn, box)) {
            if (share < covering_share) continue;
            const Colour under{double(rgb >> 16), double((rgb >> 8) & 255), double(rgb & 255), 1};
            const double c = contrast(over(*ink, under), under);
            if (c < worst.contrast) worst = {t.content, c, fmt::format("#{:06x}", rgb)};
        }
        if (worst.contrast < 1e9) out.push_back(std::move(worst));
    }
    g_object_unref(handle);
    return out;
}

TEST(FigureTextContrast, EveryTextStandsOutFromWhatLiesUnderItInBothThemes) {
    struct Worst {
        double contrast = 1e9;
        std::string where;
    } worst;
    std::vector<std::string> faults;
    size_t judged = 0, unjudged = 0;
    for (const LabelledFigure& figure : every_figure())
        for (bool dark : {false, true}) {
            const Palette palette = make_palette(dark);
            // Figures sit on raised cards in the page and on the card colour when enlarged.
            for (Rgba behind : {palette.raised, palette.card}) {
                const Colour background{double(behind.r), double(behind.g), double(behind.b), 1};
                for (const Judged& t : judge_texts(figure.entry.svg, dark, background, unjudged)) {
                    ++judged;
                    const std::string where =
                        fmt::format("{}#{} ({} theme): \"{}\" at {:.2f}:1 on {}", figure.label, figure.entry.slug,
                                    dark ? "dark" : "light", t.text, t.contrast, t.under);
                    if (t.contrast < worst.contrast) worst = {t.contrast, where};
                    if (t.contrast < least_contrast) faults.push_back(where);
                }
            }
        }
    std::cout << fmt::format("{} texts judged, {} without an ink of their own, {} below {}:1, the worst: {}\n", judged,
                             unjudged, faults.size(), least_contrast, worst.where);
    EXPECT_GT(judged, 1000u);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// ---- lines ----

constexpr double least_line_contrast = 3;
constexpr double line_covering_share = 0.5;

struct Point2 {
    double x, y;
};

// The corners of a line element, as runs of points drawn one after the other; none for a shape it
// cannot follow (curves, relative commands).
std::vector<std::vector<Point2>> line_runs(const std::string& tag, const std::string& attributes) {
    std::vector<std::vector<Point2>> runs;
    auto numbers_of = [](const std::string& text) {
        std::vector<double> out;
        static const std::regex number("-?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?");
        for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
            out.push_back(std::stod(it->str()));
        return out;
    };
    if (tag == "line") {
        const auto x1 = attribute(attributes, "x1"), y1 = attribute(attributes, "y1");
        const auto x2 = attribute(attributes, "x2"), y2 = attribute(attributes, "y2");
        if (x1 && y1 && x2 && y2) runs.push_back({{*x1, *y1}, {*x2, *y2}});
    } else if (tag == "polyline") {
        const std::vector<double> v = numbers_of(text_attribute(attributes, "points").value_or(""));
        std::vector<Point2>& run = runs.emplace_back();
        for (size_t k = 0; k + 1 < v.size(); k += 2) run.push_back({v[k], v[k + 1]});
    } else if (tag == "rect") {
        const auto x = attribute(attributes, "x"), y = attribute(attributes, "y");
        const auto w = attribute(attributes, "width"), h = attribute(attributes, "height");
        if (x && y && w && h) runs.push_back({{*x, *y}, {*x + *w, *y}, {*x + *w, *y + *h}, {*x, *y + *h}, {*x, *y}});
    } else if (tag == "path") {
        const std::string d = text_attribute(attributes, "d").value_or("");
        static const std::regex command("([A-Za-z])([^A-Za-z]*)");
        Point2 at{0, 0}, start{0, 0};
        for (std::sregex_iterator it(d.begin(), d.end(), command), end; it != end; ++it) {
            const char c = (*it)[1].str()[0];
            const std::vector<double> v = numbers_of((*it)[2].str());
            if (c == 'M' && v.size() >= 2) {
                runs.push_back({at = start = {v[0], v[1]}});
                for (size_t k = 2; k + 1 < v.size(); k += 2) runs.back().push_back(at = {v[k], v[k + 1]});
            } else if (c == 'L' && !runs.empty()) {
                for (size_t k = 0; k + 1 < v.size(); k += 2) runs.back().push_back(at = {v[k], v[k + 1]});
            } else if (c == 'H' && !runs.empty() && !v.empty()) {
                runs.back().push_back(at = {v.back(), at.y});
            } else if (c == 'V' && !runs.empty() && !v.empty()) {
                runs.back().push_back(at = {at.x, v.back()});
            } else if ((c == 'Z' || c == 'z') && !runs.empty()) {
                runs.back().push_back(at = start);
            } else {
                return {};
            }
        }
    }
    return runs;
}

// The colours under a line's path (in document units) with the share of its length each covers.
std::map<uint32_t, double> colours_along(const Backdrop& drawn, const std::vector<std::vector<Point2>>& runs) {
    std::map<uint32_t, double> shares;
    size_t total = 0;
    for (const std::vector<Point2>& run : runs)
        for (size_t k = 0; k + 1 < run.size(); ++k) {
            const double dx = run[k + 1].x - run[k].x, dy = run[k + 1].y - run[k].y;
            const size_t steps = std::max<size_t>(1, size_t(std::hypot(dx, dy) * scale));
            for (size_t t = 0; t <= steps; ++t) {
                const double x = (run[k].x + dx * double(t) / double(steps)) * scale;
                const double y = (run[k].y + dy * double(t) / double(steps)) * scale;
                if (!(x >= 0 && y >= 0 && x < drawn.raster->width && y < drawn.raster->height)) continue;
                const Colour c = drawn.at(uint32_t(x), uint32_t(y));
                shares[(uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b)] += 1;
                ++total;
            }
        }
    for (auto& [colour, share] : shares) share /= double(std::max<size_t>(total, 1));
    return shares;
}

// Whether `under` is the ink laid at some opacity over the background (or over what lies under the
// line's own band): the same hue, within a few levels per channel.
bool tint_of(const Colour& ink, const Colour& under, const Colour& background) {
    double alpha = -1;
    for (auto [i, u, b] : {std::tuple{ink.r, under.r, background.r}, std::tuple{ink.g, under.g, background.g},
                           std::tuple{ink.b, under.b, background.b}})
        if (std::fabs(i - b) > 24) {
            alpha = (u - b) / (i - b);
            break;
        }
    if (!(alpha > 0.1 && alpha <= 1.05)) return false;
    const Colour mixed = over(Colour{ink.r, ink.g, ink.b, std::min(alpha, 1.0)}, background);
    return std::fabs(mixed.r - under.r) < 6 && std::fabs(mixed.g - under.g) < 6 && std::fabs(mixed.b - under.b) < 6;
}

// What a line draws, for the report: each kind is held to the same least contrast.
enum class LineKind { curve, ring, frame, grey_line, branch, on_cells, other };
constexpr const char* line_kind_names[] = {"curves and legend samples",
                                           "answer-cell rings",
                                           "frames",
                                           "grey reference lines",
                                           "branches and arrows",
                                           "lines across cells (paths, iso-lines, cut marks, leaders)",
                                           "other lines"};

LineKind line_kind(const std::string& tag, const std::string& classes) {
    // An element's own class comes first; an ink class after it says the line lies on cells.
    const std::string cls = classes.substr(0, classes.find(' '));
    if (classes.ends_with(" talp-hk")) return tag == "rect" && cls != "talp-k" ? LineKind::ring : LineKind::on_cells;
    const bool series = cls == "talp-c" || cls == "talp-c2" || cls == "talp-c3";
    if (series) return tag == "rect" ? LineKind::ring : LineKind::curve;
    if (cls == "talp-f" || (cls == "talp-k" && tag == "rect")) return LineKind::frame;
    if (cls == "talp-c4") return LineKind::grey_line;
    if (cls == "talp-k") return LineKind::branch;
    if (cls == "talp-hk") return LineKind::on_cells;
    return LineKind::other;
}

struct LineElement {
    std::string what;
    Colour stroke;
    std::vector<std::vector<Point2>> runs;
    LineKind kind = LineKind::other;
};

// The document's lines: every element stroked and not filled, except the grid, whose faint rules
// only help the eye along and are drawn to stay behind the data; `without_lines` is the document
// without them and without the grid.
std::vector<LineElement> lines_of(const std::string& svg, std::string& without_lines) {
    static const std::regex element("<(path|polyline|line|rect)\\b([^>]*?)/?>");
    const std::map<std::string, std::string> strokes = class_paints(svg, "stroke"), fills = class_paints(svg, "fill");
    std::vector<LineElement> lines;
    without_lines.clear();
    auto last = svg.cbegin();
    for (std::sregex_iterator it(svg.begin(), svg.end(), element), end; it != end; ++it) {
        const std::string tag = (*it)[1].str(), a = (*it)[2].str();
        const std::string cls = text_attribute(a, "class").value_or("");
        std::optional<std::string> fill = text_attribute(a, "fill");
        if (!fill) fill = classes_paint(cls, fills);
        const bool unfilled = tag == "line" || (fill && *fill == "none");
        const std::optional<Colour> stroke = element_paint(a, strokes, "stroke");
        if (!unfilled || !stroke || attribute(a, "stroke-width") == 0.0) continue;
        std::vector<std::vector<Point2>> runs = cls == "talp-g" ? std::vector<std::vector<Point2>>{}
                                                                : line_runs(tag, a);
        if (runs.empty() && cls != "talp-g") continue;
        // The grid stays out of the backdrop too: a curve along a grid line is drawn on the plot.
        without_lines.append(last, (*it)[0].first);
        last = (*it)[0].second;
        if (cls == "talp-g") continue;
        lines.push_back({fmt::format("<{} class=\"{}\">", tag, cls), *stroke, std::move(runs), line_kind(tag, cls)});
    }
    without_lines.append(last, svg.cend());
    return lines;
}

struct JudgedLine {
    std::string what;
    LineKind kind;
    double contrast;
    uint32_t under;
    bool dark;
};

// Each line of one document against each colour that lies under most of it, as drawn over both card
// colours of the theme. The lines' inks come from the document as the theme draws it; the backdrop
// from the document as written, which the rasteriser themes itself.
std::vector<JudgedLine> judge_lines(const std::string& svg, bool dark) {
    std::vector<JudgedLine> out;
    std::string themed_without, backdrop_svg;
    const std::vector<LineElement> lines = lines_of(without_texts(clean_figure_svg(svg, dark)), themed_without);
    const std::vector<LineElement> as_written = lines_of(without_texts(svg), backdrop_svg);
    EXPECT_EQ(lines.size(), as_written.size());
    if (lines.empty() || lines.size() != as_written.size()) return out;
    const Palette palette = make_palette(dark);
    for (Rgba behind : {palette.raised, palette.card}) {
        const Colour background{double(behind.r), double(behind.g), double(behind.b), 1};
        const Backdrop drawn{rasterize_figure(backdrop_svg, dark, scale), background};
        if (!drawn.raster) continue;
        for (const LineElement& line : lines)
            for (const auto& [rgb, share] : colours_along(drawn, line.runs)) {
                // What a line is drawn on lies under most of it; a line that crosses another series'
                // bars or a field stands out on the plot beyond them.
                if (share < line_covering_share) continue;
                const Colour under{double(rgb >> 16), double((rgb >> 8) & 255), double(rgb & 255), 1};
                // A line is not drawn on its own series' marks: its markers, its band.
                if (tint_of(line.stroke, under, background)) continue;
                out.push_back({line.what, line.kind, contrast(over(line.stroke, under), under), rgb, dark});
            }
    }
    return out;
}

// The judge itself on a small figure: a grey reference line across a full magenta cell (as iso-lines
// once were drawn) falls under 3:1 in both themes; in the ink of lines on cells it stands out.
TEST(FigureTextContrast, AGreyLineAcrossAShadedCellFallsShortAndTheInkOfLinesOnCellsDoesNot) {
    const std::string head = fmt::format(
        "<svg class=\"talp\" viewBox=\"0 0 520 120\" xmlns=\"http://www.w3.org/2000/svg\" width=\"520\" "
        "height=\"120\"><style>{}</style><rect class=\"talp-hp\" x=\"100\" y=\"20\" width=\"300\" height=\"80\"/>",
        tal::figure_style_sheet());
    for (bool dark : {false, true}) {
        const std::vector<JudgedLine> grey =
            judge_lines(head + "<path class=\"talp-c4\" d=\"M120,60 L380,60\"/></svg>", dark);
        ASSERT_EQ(grey.size(), 2u) << "one line on each card colour";
        for (const JudgedLine& j : grey) {
            EXPECT_EQ(j.kind, LineKind::grey_line);
            EXPECT_LT(j.contrast, least_line_contrast) << (dark ? "dark" : "light");
        }
        const std::vector<JudgedLine> ink =
            judge_lines(head + "<path class=\"talp-c4 talp-hk\" d=\"M120,60 L380,60\"/></svg>", dark);
        ASSERT_EQ(ink.size(), 2u);
        for (const JudgedLine& j : ink) {
            EXPECT_EQ(j.kind, LineKind::on_cells);
            EXPECT_GE(j.contrast, least_line_contrast) << (dark ? "dark" : "light");
        }
    }
}

// Every line of every figure against what lies under it as drawn (the plot, a band of another
// series, a legend's box, a shaded cell), in both themes: curves and their legends' samples, the
// rings round answer cells, frames, grey reference lines, tree branches and arrows, and the lines
// drawn across cells (a table's path, a field's iso-lines, cut marks, leaders). In the light theme
// the green curve once measured 2.63:1 on a legend's box, and grey iso-lines 1.08:1 on the field
// they cross; the report gives the worst of each kind in each theme.
TEST(FigureTextContrast, EveryLineStandsOutFromWhatLiesUnderItInBothThemes) {
    constexpr size_t kinds = std::size(line_kind_names);
    struct Worst {
        double contrast = 1e9;
        std::string where;
    };
    Worst worst[2][kinds];
    size_t below[2][kinds] = {}, judged_of[2][kinds] = {};
    std::vector<std::string> faults;
    size_t judged = 0;
    for (const LabelledFigure& figure : every_figure())
        for (bool dark : {false, true})
            for (const JudgedLine& j : judge_lines(figure.entry.svg, dark)) {
                ++judged;
                const size_t k = size_t(j.kind);
                ++judged_of[dark][k];
                const std::string where =
                    fmt::format("{}#{} ({} theme): {} at {:.2f}:1 on #{:06x}", figure.label, figure.entry.slug,
                                dark ? "dark" : "light", j.what, j.contrast, j.under);
                if (j.contrast < worst[dark][k].contrast) worst[dark][k] = {j.contrast, where};
                if (j.contrast < least_line_contrast) {
                    ++below[dark][k];
                    faults.push_back(where);
                }
            }
    std::cout << fmt::format("{} lines judged, {} below {}:1\n", judged, faults.size(), least_line_contrast);
    for (size_t k = 0; k < kinds; ++k)
        for (bool dark : {false, true})
            if (judged_of[dark][k] > 0)
                std::cout << fmt::format("  {} ({} theme): {} judged, {} below, the worst: {}\n", line_kind_names[k],
                                         dark ? "dark" : "light", judged_of[dark][k], below[dark][k],
                                         worst[dark][k].where);
    EXPECT_GT(judged, 1000u);
    // Every kind the figures draw is judged in both themes: a kind that stopped being recognised
    // would otherwise pass unseen.
    for (size_t k = 0; k + 1 < kinds; ++k)
        for (bool dark : {false, true})
            EXPECT_GT(judged_of[dark][k], 0u) << line_kind_names[k] << (dark ? " (dark theme)" : " (light theme)");
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// ---- the marks of the given value ----

// A mark that tells the reader "your value": the ring round the answer's cell of a table, the ring
// round the given point of a field or grid, the marker disc of a plot. Each is judged against what
// lies on either side of its edge, as drawn without it: the cell it rings, the cells and card
// around it.
struct ValueMark {
    std::string what;
    std::string element;  // as written, so the backdrop can leave it out
    Colour ink;
    std::vector<std::vector<Point2>> inner, outer;
};

std::vector<Point2> circle_run(double cx, double cy, double r) {
    std::vector<Point2> run;
    for (int k = 0; k <= 48; ++k) run.push_back({cx + r * std::cos(k * M_PI / 24), cy + r * std::sin(k * M_PI / 24)});
    return run;
}

std::vector<Point2> rect_run(double x, double y, double w, double h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
}

std::vector<ValueMark> value_marks(const std::string& themed, const std::string& written) {
    static const std::regex element("<(rect|circle)\\b([^>]*?)/>");
    const std::map<std::string, std::string> strokes = class_paints(themed, "stroke");
    std::vector<ValueMark> marks;
    std::vector<std::string> as_written;
    for (std::sregex_iterator it(written.begin(), written.end(), element), end; it != end; ++it)
        as_written.push_back((*it)[0].str());
    size_t n = 0;
    for (std::sregex_iterator it(themed.begin(), themed.end(), element), end; it != end; ++it, ++n) {
        const std::string tag = (*it)[1].str(), a = (*it)[2].str();
        const std::string classes = text_attribute(a, "class").value_or("");
        const std::string cls = classes.substr(0, classes.find(' '));
        const std::string style = text_attribute(a, "style").value_or("");
        ValueMark mark;
        mark.element = n < as_written.size() ? as_written[n] : std::string();
        if (tag == "rect" && cls == "talp-c2" && style.find("stroke-width:3") != std::string::npos) {
            const double x = attribute(a, "x").value_or(0), y = attribute(a, "y").value_or(0);
            const double w = attribute(a, "width").value_or(0), h = attribute(a, "height").value_or(0);
            mark.what = "answer-cell ring";
            mark.inner = {rect_run(x + 2.5, y + 2.5, w - 5, h - 5)};
            mark.outer = {rect_run(x - 2.5, y - 2.5, w + 5, h + 5)};
            const std::optional<Colour> ink = element_paint(a, strokes, "stroke");
            if (!ink) continue;
            mark.ink = *ink;
        } else if (tag == "circle" && (cls == "talp-m" || (cls == "talp-k" && attribute(a, "r") == 8.0))) {
            const double cx = attribute(a, "cx").value_or(0), cy = attribute(a, "cy").value_or(0);
            const double r = attribute(a, "r").value_or(0);
            const bool ring = cls == "talp-k";
            mark.what = ring ? "given-point ring" : "marker disc";
            // A ring's stroke is drawn on both sides of its edge; a disc stands out by its rim, outside.
            if (ring) mark.inner = {circle_run(cx, cy, r - 2)};
            mark.outer = {circle_run(cx, cy, r + 2)};
            const std::optional<Colour> ink = element_paint(a, strokes, "stroke");
            if (!ink) continue;
            mark.ink = *ink;
        } else {
            continue;
        }
        marks.push_back(std::move(mark));
    }
    return marks;
}

struct JudgedMark {
    std::string what;
    double contrast;
    uint32_t under;
};

// Each mark of one document against every colour that lies under a fair share of either side of its
// edge, over both card colours of the theme.
std::vector<JudgedMark> judge_value_marks(const std::string& svg, bool dark) {
    std::vector<JudgedMark> out;
    // What a mark is drawn on is the cells, bars, bands and card: lines beside it (a path's outline
    // next to the ring, the curve through a marker) are judged as lines.
    std::string written;
    lines_of(without_texts(svg), written);
    const std::vector<ValueMark> marks = value_marks(without_texts(clean_figure_svg(svg, dark)), without_texts(svg));
    const Palette palette = make_palette(dark);
    for (const ValueMark& mark : marks) {
        std::string backdrop_svg = written;
        if (const size_t at = backdrop_svg.find(mark.element); !mark.element.empty() && at != std::string::npos)
            backdrop_svg.erase(at, mark.element.size());
        for (Rgba behind : {palette.raised, palette.card}) {
            const Colour background{double(behind.r), double(behind.g), double(behind.b), 1};
            const Backdrop drawn{rasterize_figure(backdrop_svg, dark, scale), background};
            if (!drawn.raster) continue;
            for (const auto* side : {&mark.inner, &mark.outer}) {
                if (side->empty()) continue;
                for (const auto& [rgb, share] : colours_along(drawn, *side)) {
                    if (share < 0.2) continue;
                    const Colour under{double(rgb >> 16), double((rgb >> 8) & 255), double(rgb & 255), 1};
                    out.push_back({mark.what, contrast(over(mark.ink, under), under), rgb});
                }
            }
        }
    }
    return out;
}

// The ring round the answer's cell and every mark of the given value stand out 3:1 from what they
// are drawn on in both themes: in the light theme the answer ring once measured 1.43:1 on the
// shaded cell it rings (drift), the given point's ring of the sex-ratio field 2.33:1.
TEST(FigureTextContrast, EveryMarkOfTheGivenValueStandsOutInBothThemes) {
    std::vector<std::string> faults;
    std::map<std::string, std::pair<double, std::string>> worst;
    size_t judged = 0;
    for (const LabelledFigure& figure : every_figure())
        for (bool dark : {false, true})
            for (const JudgedMark& j : judge_value_marks(figure.entry.svg, dark)) {
                ++judged;
                const std::string where = fmt::format("{}#{} ({} theme): {} at {:.2f}:1 on #{:06x}", figure.label,
                                                      figure.entry.slug, dark ? "dark" : "light", j.what, j.contrast,
                                                      j.under);
                const std::string kind = j.what + (dark ? " (dark theme)" : " (light theme)");
                if (!worst.count(kind) || j.contrast < worst[kind].first) worst[kind] = {j.contrast, where};
                if (j.contrast < least_line_contrast) faults.push_back(where);
            }
    std::cout << fmt::format("{} sides of marks judged, {} below {}:1\n", judged, faults.size(), least_line_contrast);
    for (const auto& [kind, w] : worst) std::cout << fmt::format("  {}: the worst: {}\n", kind, w.second);
    for (const char* kind : {"answer-cell ring", "given-point ring", "marker disc"})
        for (const char* theme : {" (dark theme)", " (light theme)"})
            EXPECT_TRUE(worst.count(std::string(kind) + theme)) << kind << theme << " judged nowhere";
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// The judge on a small figure: a ring of the series green round a full magenta cell falls under 3:1
// in the light theme; with the ink of lines on cells after its class it stands out in both.
TEST(FigureTextContrast, ARingRoundAShadedCellNeedsTheInkOfLinesOnCells) {
    const std::string head = fmt::format(
        "<svg class=\"talp\" viewBox=\"0 0 520 120\" xmlns=\"http://www.w3.org/2000/svg\" width=\"520\" "
        "height=\"120\"><style>{}</style><rect class=\"talp-hp\" x=\"100\" y=\"20\" width=\"60\" height=\"60\" "
        "fill-opacity=\"0.76\"/>",
        tal::figure_style_sheet());
    const std::string ring = "x=\"99\" y=\"19\" width=\"62\" height=\"62\" style=\"stroke-width:3\"/></svg>";
    double green = 1e9;
    for (const JudgedMark& j : judge_value_marks(head + "<rect class=\"talp-c2\" " + ring, false))
        green = std::min(green, j.contrast);
    EXPECT_LT(green, least_line_contrast);
    for (bool dark : {false, true}) {
        const std::vector<JudgedMark> inked = judge_value_marks(head + "<rect class=\"talp-c2 talp-hk\" " + ring, dark);
        ASSERT_FALSE(inked.empty());
        for (const JudgedMark& j : inked) EXPECT_GE(j.contrast, least_line_contrast) << (dark ? "dark" : "light");
    }
}

// A gel's bands against their lanes, composed as drawn over both card colours in both themes: a
// band is a fragment the reader must see, held to the rule for texts on fills.
TEST(FigureTextContrast, GelBandsStandOutFromTheirLanesInBothThemes) {
    static const std::regex rect("<rect\\b([^>]*)/>");
    size_t judged = 0;
    for (const LabelledFigure& figure : every_figure()) {
        if (figure.entry.kind != "gel") continue;
        for (bool dark : {false, true}) {
            const std::string svg = clean_figure_svg(figure.entry.svg, dark);
            const std::map<std::string, std::string> fills = class_fills(svg);
            const Palette palette = make_palette(dark);
            for (Rgba behind : {palette.raised, palette.card}) {
                const Colour background{double(behind.r), double(behind.g), double(behind.b), 1};
                std::optional<Colour> lane;
                for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it) {
                    const std::string a = (*it)[1].str();
                    const std::optional<Colour> fill = element_fill(a, fills);
                    if (!fill) continue;
                    if (attribute(a, "height") == 248.0) lane = over(*fill, background);
                    if (attribute(a, "height") != 5.0 || !lane) continue;
                    ++judged;
                    const double c = contrast(over(*fill, *lane), *lane);
                    EXPECT_GE(c, 4.5) << fmt::format("{}#{} ({} theme): a band at {:.2f}:1 on its lane", figure.label,
                                                     figure.entry.slug, dark ? "dark" : "light", c);
                }
            }
        }
    }
    EXPECT_GT(judged, 0u);
}

}  // namespace

// ---- the digits on shaded cells, as the rasteriser sets them ----

namespace {

// The figures whose texts stand on shaded cells (a heat map, a prefix grid), and the weakest
// contrast any of those texts reaches at `scale`: each text's ink box in the figure drawn whole,
// its strongest pixel against the cell under it (the colour the figure without its texts shows most
// in that box). A small digit's antialiased strokes never reach the ink's own colour, which the
// check of texts above judges; this one judges what the eye gets.
struct DrawnDigits {
    double worst = 1e9;
    std::string where;
    size_t judged = 0;
};

DrawnDigits digits_on_cells_drawn(const LabelledFigure& figure, bool dark, const Colour& background, float at,
                                  double least_pixels) {
    DrawnDigits out;
    std::vector<TextAt> texts;
    const std::string document = with_text_ids(clean_figure_svg(figure.entry.svg, dark), texts);
    const auto whole = rasterize_figure(figure.entry.svg, dark, at);
    const auto bare = rasterize_figure(without_texts(figure.entry.svg), dark, at);
    if (!whole || !bare || whole->width != bare->width || whole->height != bare->height) return out;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(document.data()),
                                                   gsize(document.size()), &error);
    if (!handle) {
        if (error) g_error_free(error);
        return out;
    }
    const Backdrop with_text{whole, background}, without{bare, background};
    const RsvgRectangle viewport{0, 0, whole->svg_width, whole->svg_height};
    for (const TextAt& t : texts) {
        if (t.attributes.find("talp-ht") == std::string::npos) continue;
        const double size = attribute(t.attributes, "font-size").value_or(0) * at;
        if (size < least_pixels) continue;
        RsvgRectangle box{}, logical{};
        const std::string id = "#" + t.id;
        if (!rsvg_handle_get_geometry_for_layer(handle, id.c_str(), &viewport, &box, &logical, &error)) {
            if (error) g_clear_error(&error);
            continue;
        }
        const uint32_t x0 = uint32_t(std::clamp(box.x * at, 0.0, double(whole->width)));
        const uint32_t x1 = uint32_t(std::clamp((box.x + box.width) * at, 0.0, double(whole->width)));
        const uint32_t y0 = uint32_t(std::clamp(box.y * at, 0.0, double(whole->height)));
        const uint32_t y1 = uint32_t(std::clamp((box.y + box.height) * at, 0.0, double(whole->height)));
        std::map<uint32_t, size_t> counts;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) {
                const Colour c = without.at(x, y);
                ++counts[(uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b)];
            }
        if (counts.empty()) continue;
        const uint32_t rgb = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                 return a.second < b.second;
                             })->first;
        const Colour cell{double(rgb >> 16), double((rgb >> 8) & 255), double(rgb & 255), 1};
        double strongest = 1;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) strongest = std::max(strongest, contrast(with_text.at(x, y), cell));
        ++out.judged;
        if (strongest < out.worst)
            out = {strongest, fmt::format("\"{}\" ({:.1f} px) at {:.2f}:1 on #{:06x}", t.content, size, strongest, rgb),
                   out.judged};
    }
    g_object_unref(handle);
    return out;
}

}  // namespace

// The least size the check holds a digit on a cell to: the cells' numbers stand at 8 units and up,
// and the figures at a unit a pixel or more; a digit drawn smaller is not read.
constexpr double least_cell_digit_pixels = 8;

// Every number on a shaded cell, drawn with the figure at a few scales from a unit a pixel, stands
// at 4.5 to 1 or more in both themes where it is drawn 8 pixels or more. With its ink at 7 to 1 on
// the deepest cell, which the check of texts passed, an 8-pixel digit there measured 4.46 to 1 in
// the dark theme and 4.0 in the light one.
TEST(FigureTextContrast, DigitsOnShadedCellsStandOutAsDrawnInBothThemes) {
    std::vector<std::string> faults;
    size_t judged = 0;
    double worst = 1e9;
    std::string worst_where;
    for (const LabelledFigure& figure : every_figure()) {
        if (figure.entry.svg.find("talp-ht") == std::string::npos) continue;
        for (bool dark : {false, true}) {
            const Palette palette = make_palette(dark);
            const Colour background{double(palette.card.r), double(palette.card.g), double(palette.card.b), 1};
            for (const float at : {1.0f, 1.25f, 1.5f, 2.0f}) {
                const DrawnDigits d = digits_on_cells_drawn(figure, dark, background, at, least_cell_digit_pixels);
                judged += d.judged;
                const std::string where = fmt::format("{}#{} ({} theme, at {}): {}", figure.label, figure.entry.slug,
                                                      dark ? "dark" : "light", at, d.where);
                if (d.worst < worst) worst = d.worst, worst_where = where;
                if (d.worst < least_contrast) faults.push_back(where);
            }
        }
    }
    std::cout << fmt::format("{} digits on cells judged as drawn, {} figures below {}:1, the worst: {}\n", judged,
                             faults.size(), least_contrast, worst_where);
    EXPECT_GT(judged, 100u);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}
