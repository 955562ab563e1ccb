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

#include "data/capability.hpp"
#include "data/description.hpp"
#include "data/index.hpp"
#include "figure_svg.hpp"
#include "figures.hpp"
#include "selftest/worker.hpp"
#include "ui/palette.hpp"

namespace {

using namespace talvio;

// The renderer's ink may reach a little past an exact edge by antialiasing.
constexpr double slack = 0.5;

struct Box {
    double x0, y0, x1, y1;
    bool holds(const Box& inner) const {
        return inner.x0 >= x0 - slack && inner.y0 >= y0 - slack && inner.x1 <= x1 + slack && inner.y1 <= y1 + slack;
    }
    bool contains_point(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

std::optional<double> attribute(const std::string& attributes, const char* name) {
    const std::regex pattern(fmt::format("(^|\\s){}=\"([-0-9.eE]+)\"", name));
    std::smatch m;
    if (!std::regex_search(attributes, m, pattern)) return std::nullopt;
    return std::strtod(m[2].str().c_str(), nullptr);
}

struct TextAt {
    std::string id, attributes, content;
};

// The document with an id on every text element, and those texts.
std::string with_text_ids(const std::string& svg, std::vector<TextAt>& texts) {
    static const std::regex text_element("<text([^>]*)>([^<]*)");
    std::string out;
    auto last = svg.cbegin();
    for (std::sregex_iterator it(svg.begin(), svg.end(), text_element), end; it != end; ++it) {
        const std::smatch& m = *it;
        out.append(last, m[0].first);
        TextAt t{fmt::format("fitcheck{}", texts.size()), m[1].str(), m[2].str()};
        out += fmt::format("<text id=\"{}\"{}>{}", t.id, t.attributes, t.content);
        texts.push_back(std::move(t));
        last = m[0].second;
    }
    out.append(last, svg.cend());
    return out;
}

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

// The figures of one capability at its worked example, or with some inputs replaced.
std::vector<FigureEntry> capability_figures(const CapabilitySteps& steps, const ModelRegistration& model,
                                            const std::string& key,
                                            const std::vector<std::pair<std::string, std::string>>& values = {}) {
    std::optional<CapabilityData> data = steps.load(model, key);
    if (!data) return {};
    for (const auto& [symbol, value] : values)
        for (FormInput& input : data->inputs)
            if (input.symbol == symbol) input.value_text = value;
    Answer answer = steps.compute(model, *data);
    if (!answer.solved) return {};
    return steps.figures(model, answer.request_text);
}

struct LabelledFigure {
    std::string label;
    FigureEntry entry;
};

// Every figure of every worked example and of the trihybrid cross, drawn once for all the checks.
const std::vector<LabelledFigure>& every_figure() {
    static const std::vector<LabelledFigure> figures = [] {
        figure_raster_options();
        const CapabilitySteps steps = program_capability_steps();
        const ModelRegistration& model = model_registrations().at(0);
        std::vector<LabelledFigure> out;
        auto add = [&](const std::string& label, std::vector<FigureEntry> entries) {
            for (FigureEntry& entry : entries) out.push_back({label, std::move(entry)});
        };
        if (const IndexModel* row = find_index_model(load_model_index(), model.name))
            for (const IndexTopic& topic : row->topics)
                for (const CapabilityTriple& cap : topic.caps) add(cap.id, capability_figures(steps, model, cap.id));
        for (const char* cross : {"bio_cross_phenotype_ratio", "bio_cross_genotype_probability"}) {
            std::vector<FigureEntry> trihybrid = capability_figures(
                steps, model, cross, {{"parent1", "AaBbCc"}, {"parent2", "AaBbCc"}, {"offspring", "AaBbCc"}});
            EXPECT_FALSE(trihybrid.empty()) << cross << " draws no figure for the trihybrid cross";
            add(std::string(cross) + " (AaBbCc x AaBbCc)", std::move(trihybrid));
        }
        return out;
    }();
    return figures;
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

struct Colour {
    double r = 0, g = 0, b = 0, a = 0;  // sRGB channels 0 to 255, alpha 0 to 1
};

std::optional<Colour> hex_colour(std::string_view hex) {
    if (hex.starts_with('#')) hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    auto channel = [&](size_t at) { return double(std::strtoul(std::string(hex.substr(at, 2)).c_str(), nullptr, 16)); };
    return Colour{channel(0), channel(2), channel(4), hex.size() == 8 ? channel(6) / 255 : 1.0};
}

// The fill of each class of the document's style sheet.
std::map<std::string, std::string> class_fills(const std::string& svg) {
    static const std::regex rule("([^{}]+)\\{([^}]*)\\}");
    static const std::regex fill("(^|;)fill:([^;]+)");
    std::map<std::string, std::string> fills;
    const size_t begin = svg.find("<style>"), end = svg.find("</style>");
    if (begin == std::string::npos || end == std::string::npos) return fills;
    const std::string sheet = svg.substr(begin + 7, end - begin - 7);
    for (std::sregex_iterator it(sheet.begin(), sheet.end(), rule), stop; it != stop; ++it) {
        std::smatch f;
        const std::string declarations = (*it)[2].str();
        if (!std::regex_search(declarations, f, fill)) continue;
        std::stringstream selectors((*it)[1].str());
        for (std::string selector; std::getline(selectors, selector, ',');)
            if (selector.starts_with('.')) fills[selector.substr(1)] = f[2].str();
    }
    return fills;
}

std::optional<std::string> text_attribute(const std::string& attributes, const char* name) {
    const std::regex pattern(fmt::format("(^|\\s){}=\"([^\"]*)\"", name));
    std::smatch m;
    if (!std::regex_search(attributes, m, pattern)) return std::nullopt;
    return m[2].str();
}

// The fill an element is painted with: its own style or fill, else its class's.
std::optional<Colour> element_fill(const std::string& attributes, const std::map<std::string, std::string>& fills) {
    std::optional<std::string> fill;
    if (auto style = text_attribute(attributes, "style")) {
        static const std::regex inline_fill("(^|;)fill:([^;]+)");
        std::smatch m;
        if (std::regex_search(*style, m, inline_fill)) fill = m[2].str();
    }
    if (!fill) fill = text_attribute(attributes, "fill");
    if (!fill)
        if (auto cls = text_attribute(attributes, "class"))
            if (auto it = fills.find(*cls); it != fills.end()) fill = it->second;
    if (!fill) return std::nullopt;
    auto colour = hex_colour(*fill);
    if (!colour) return std::nullopt;
    for (const char* name : {"fill-opacity", "opacity"})
        if (auto opacity = attribute(attributes, name)) colour->a *= *opacity;
    return colour;
}

Colour over(const Colour& top, const Colour& below) {
    auto mix = [&](double t, double b) { return t * top.a + b * (1 - top.a); };
    return Colour{mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 1};
}

double luminance(const Colour& c) {
    auto linear = [](double v) {
        v /= 255;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(const Colour& a, const Colour& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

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
        if (auto cls = text_attribute(attributes, "class")) {
            static const std::regex class_size("\\.([-a-z0-9]+)\\{[^}]*font-size:([0-9.]+)px");
            for (std::sregex_iterator r(svg.begin(), svg.begin() + svg.find("</style>"), class_size), stop; r != stop;
                 ++r)
                if ((*r)[1].str() == *cls) size = std::strtod((*r)[2].str().c_str(), nullptr);
        }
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
