// Every figure of every worked example, and of the trihybrid cross AaBbCc x AaBbCc, drawn with the
// rasters' own fonts: no text's ink leaves its document, and no label of a Punnett cell, nor number
// of a heat map's or table's square, leaves its cell. The ink boxes come from the renderer itself, so a label that only
// a wider face would push out is caught as the window would show it.
#include <gtest/gtest.h>

#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "figure_corpus.hpp"
#include "figure_svg.hpp"
#include "figures.hpp"
#include "ui/palette.hpp"

namespace {

using namespace talvio;
using namespace talvio::figure_corpus;

// The cells of a Punnett square: the outlined rectangles ("talp-f") that a label is centred in.
std::vector<Box> cell_boxes(const std::string& svg) {
    static const std::regex rect("<rect class=\"talp-f\"([^>]*)/>");
    std::vector<Box> cells;
    for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it) {
        const std::string a = (*it)[1].str();
        auto x = attribute(a, "x"), y = attribute(a, "y"), w = attribute(a, "width"), h = attribute(a, "height");
        if (x && y && w && h) cells.push_back(Box{*x, *y, *x + *w, *y + *h});
    }
    return cells;
}

// The shaded squares of a heat map or table ("talp-hp", "talp-hn") by the id of the number written
// right after each, in it.
std::map<std::string, Box> numbered_squares(const std::string& svg) {
    static const std::regex square("<rect class=\"talp-h[pn]\"([^>]*)/><text id=\"([^\"]+)\" class=\"talp-ht\"");
    std::map<std::string, Box> squares;
    for (std::sregex_iterator it(svg.begin(), svg.end(), square), end; it != end; ++it) {
        const std::string a = (*it)[1].str();
        auto x = attribute(a, "x"), y = attribute(a, "y"), w = attribute(a, "width"), h = attribute(a, "height");
        if (x && y && w && h) squares[(*it)[2].str()] = Box{*x, *y, *x + *w, *y + *h};
    }
    return squares;
}

size_t rotated_texts = 0, square_numbers = 0;

// What leaves its place in one figure, one line each.
std::vector<std::string> misplaced_texts(const std::string& label, const std::string& svg) {
    std::vector<std::string> faults;
    std::vector<TextAt> texts;
    const std::string document = with_text_ids(clean_figure_svg(svg, false), texts);
    // Outlined cells are a Punnett square's; other figures outline their plot area the same way.
    const bool punnett = label.find("punnett") != std::string::npos;
    const std::vector<Box> cells = punnett ? cell_boxes(document) : std::vector<Box>{};
    const std::map<std::string, Box> squares = numbered_squares(document);
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(document.data()),
                                                   gsize(document.size()), &error);
    if (!handle) {
        if (error) g_error_free(error);
        faults.push_back(label + ": the document does not parse");
        return faults;
    }
    double width = 0, height = 0;
    rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height);
    const Box page{0, 0, width, height};
    const RsvgRectangle viewport{0, 0, width, height};
    for (const TextAt& t : texts) {
        // The renderer's box of a rotated text is the upright box around its rotated box: the ink
        // itself for a quarter turn (vertical axis titles), larger than the ink at other angles,
        // whose texts are counted apart, not judged.
        if (const size_t at = t.attributes.find("rotate("); at != std::string::npos) {
            const double angle = std::strtod(t.attributes.c_str() + at + 7, nullptr);
            if (std::fmod(std::fabs(angle), 90.0) != 0.0) {
                ++rotated_texts;
                continue;
            }
        }
        RsvgRectangle ink{}, logical{};
        const std::string id = "#" + t.id;
        if (!rsvg_handle_get_geometry_for_layer(handle, id.c_str(), &viewport, &ink, &logical, &error)) {
            if (error) g_clear_error(&error);
            continue;
        }
        if (ink.width <= 0 || ink.height <= 0) continue;
        const Box box{ink.x, ink.y, ink.x + ink.width, ink.y + ink.height};
        if (!page.holds(box))
            faults.push_back(fmt::format("{}: \"{}\" leaves the document ({:.1f}..{:.1f} x {:.1f}..{:.1f} of {} x {})",
                                         label, t.content, box.x0, box.x1, box.y0, box.y1, width, height));
        const auto x = attribute(t.attributes, "x"), y = attribute(t.attributes, "y");
        if (!x || !y) continue;
        if (squares.contains(t.id)) ++square_numbers;
        if (auto square = squares.find(t.id); square != squares.end() && !square->second.holds(box))
            faults.push_back(fmt::format("{}: \"{}\" leaves its square ({:.1f}..{:.1f} in {:.1f}..{:.1f})", label,
                                         t.content, box.x0, box.x1, square->second.x0, square->second.x1));
        for (const Box& cell : cells)
            if (cell.contains_point(*x, *y) && !cell.holds(box))
                faults.push_back(fmt::format("{}: \"{}\" leaves its cell ({:.1f}..{:.1f} in {:.1f}..{:.1f})", label,
                                             t.content, box.x0, box.x1, cell.x0, cell.x1));
    }
    g_object_unref(handle);
    return faults;
}

TEST(FigureTextFit, EveryFigureKeepsItsTextInsideItsPlace) {
    std::vector<std::string> faults;
    for (const LabelledFigure& figure : every_figure())
        for (std::string& fault : misplaced_texts(figure.label + "#" + figure.entry.slug, figure.entry.svg))
            faults.push_back(std::move(fault));
    std::cout << fmt::format("{} figures, {} texts out of place, {} rotated texts not judged, {} numbers in squares\n",
                             every_figure().size(), faults.size(), rotated_texts, square_numbers);
    EXPECT_GT(every_figure().size(), 50u);
    EXPECT_GT(square_numbers, 100u);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// ---- Contrast of the texts written on coloured cells ----

struct CellText {
    std::string text;
    double contrast;
};

// Each text written on a heat-map cell ("talp-hp", "talp-hn", the topmost rectangle under it) or, in a
// Punnett square, on one of its cells, with its contrast against the cell as drawn over the background: the rectangles
// under the text's middle composed in drawing order.
std::vector<CellText> cell_texts(const std::string& raw_svg, bool dark, const Colour& background, bool punnett) {
    const std::string svg = clean_figure_svg(raw_svg, dark);
    const std::map<std::string, std::string> fills = class_fills(svg);
    struct Cell {
        Box box;
        Colour fill;
        bool heat;
    };
    std::vector<Cell> cells;
    std::vector<CellText> out;
    static const std::regex element("<(rect|text|g|/g)\\b([^>]*)>([^<]*)");
    int transformed = 0;  // how deep inside moved or turned groups: their positions are not judged
    std::vector<bool> group_moves;
    // The font size each class of the style sheet gives (the last rule for a class holds).
    std::map<std::string, double> class_sizes;
    static const std::regex class_size("\\.([-a-z0-9]+)\\{[^}]*font-size:([0-9.]+)px");
    const auto sheet_end = svg.begin() + std::ptrdiff_t(std::min(svg.find("</style>"), svg.size()));
    for (std::sregex_iterator r(svg.begin(), sheet_end, class_size), stop; r != stop; ++r)
        class_sizes[(*r)[1].str()] = std::strtod((*r)[2].str().c_str(), nullptr);
    for (std::sregex_iterator it(svg.begin(), svg.end(), element), end; it != end; ++it) {
        const std::string kind = (*it)[1].str(), attributes = (*it)[2].str();
        if (kind == "g") {
            const bool moves = attributes.find("transform=") != std::string::npos;
            if (!attributes.ends_with("/")) group_moves.push_back(moves);
            if (moves && !attributes.ends_with("/")) ++transformed;
            continue;
        }
        if (kind == "/g") {
            if (!group_moves.empty()) {
                if (group_moves.back()) --transformed;
                group_moves.pop_back();
            }
            continue;
        }
        if (transformed > 0 || attributes.find("transform=") != std::string::npos) continue;
        const auto x = attribute(attributes, "x"), y = attribute(attributes, "y");
        if (!x || !y) continue;
        if (kind == "rect") {
            const auto w = attribute(attributes, "width"), h = attribute(attributes, "height");
            const auto fill = element_fill(attributes, fills);
            const std::string cls = text_attribute(attributes, "class").value_or("");
            if (w && h && fill && fill->a > 0)
                cells.push_back(Cell{Box{*x, *y, *x + *w, *y + *h}, *fill, cls == "talp-hp" || cls == "talp-hn"});
            continue;
        }
        const auto ink = element_fill(attributes, fills);
        if (!ink) continue;
        double size = attribute(attributes, "font-size").value_or(12);
        if (auto cls = text_attribute(attributes, "class"))
            if (auto found = class_sizes.find(*cls); found != class_sizes.end()) size = found->second;
        const std::string anchor = text_attribute(attributes, "text-anchor").value_or("start");
        const double middle_x = anchor == "middle" ? *x : anchor == "end" ? *x - 0.3 * size : *x + 0.3 * size;
        const double middle_y = *y - 0.35 * size;
        Colour drawn = background;
        bool on_cell = false, on_heat_cell = false;
        for (const Cell& cell : cells)
            if (cell.box.contains_point(middle_x, middle_y)) {
                drawn = over(cell.fill, drawn);
                on_cell = true;
                on_heat_cell = cell.heat;  // the topmost cell decides: a label's own box is no heat cell
            }
        if (!on_heat_cell && !(punnett && on_cell)) continue;
        out.push_back(CellText{(*it)[3].str(), contrast(over(*ink, drawn), drawn)});
    }
    return out;
}

TEST(FigureTextContrast, EveryNumberOnAHeatMapCellStandsOutInBothThemes) {
    constexpr double least = 4.5;
    struct Worst {
        double contrast = 1e9;
        std::string where;
    } worst;
    std::vector<std::string> faults;
    size_t judged = 0;
    for (const LabelledFigure& figure : every_figure())
        for (bool dark : {false, true}) {
            const Palette palette = make_palette(dark);
            // Figures sit on raised cards in the page and on the card colour when enlarged.
            for (Rgba behind : {palette.raised, palette.card}) {
                const Colour background{double(behind.r), double(behind.g), double(behind.b), 1};
                const bool punnett = figure.entry.slug.find("punnett") != std::string::npos;
                for (const CellText& t : cell_texts(figure.entry.svg, dark, background, punnett)) {
                    ++judged;
                    const std::string where = fmt::format("{}#{} ({} theme): \"{}\" at {:.2f}:1", figure.label,
                                                          figure.entry.slug, dark ? "dark" : "light", t.text,
                                                          t.contrast);
                    if (t.contrast < worst.contrast) worst = {t.contrast, where};
                    if (t.contrast < least) faults.push_back(where);
                }
            }
        }
    std::cout << fmt::format("{} texts on heat-map and Punnett cells judged, the worst: {}\n", judged, worst.where);
    EXPECT_GT(judged, 0u);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

}  // namespace
