#pragma once
// The figures the figure checks judge: every figure of every worked example and of the trihybrid
// cross, and what the checks read from a drawn document (text elements, attributes, colours).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figures.hpp"

namespace talvio::figure_corpus {

// The renderer's ink may reach a little past an exact edge by antialiasing.
constexpr double slack = 0.5;

struct Box {
    double x0, y0, x1, y1;
    bool holds(const Box& inner) const {
        return inner.x0 >= x0 - slack && inner.y0 >= y0 - slack && inner.x1 <= x1 + slack && inner.y1 <= y1 + slack;
    }
    bool contains_point(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// A numeric attribute of an element's attribute text.
std::optional<double> attribute(const std::string& attributes, const char* name);
// Any attribute, as written.
std::optional<std::string> text_attribute(const std::string& attributes, const char* name);

struct TextAt {
    std::string id, attributes, content;
};

// The document with an id on every text element, and those texts.
std::string with_text_ids(const std::string& svg, std::vector<TextAt>& texts);

struct LabelledFigure {
    std::string label;
    FigureEntry entry;
};

// Every figure of every worked example and of the trihybrid cross, drawn once for all the checks.
const std::vector<LabelledFigure>& every_figure();

struct Colour {
    double r = 0, g = 0, b = 0, a = 0;  // sRGB channels 0 to 255, alpha 0 to 1
};

std::optional<Colour> hex_colour(std::string_view hex);
// The fill of each class of the document's style sheet.
std::map<std::string, std::string> class_fills(const std::string& svg);
// The fill an element is painted with: its own style or fill, else its class's.
std::optional<Colour> element_fill(const std::string& attributes, const std::map<std::string, std::string>& fills);
// The same for another paint property ("stroke"), from class_paints(svg, property).
std::map<std::string, std::string> class_paints(const std::string& svg, const char* property);
// The paint of a class attribute: its last class that sets one, as an ink class written after an
// element's own class overrides it.
std::optional<std::string> classes_paint(const std::string& classes, const std::map<std::string, std::string>& paints);
std::optional<Colour> element_paint(const std::string& attributes, const std::map<std::string, std::string>& paints,
                                    const char* property);
Colour over(const Colour& top, const Colour& below);
double contrast(const Colour& a, const Colour& b);

}  // namespace talvio::figure_corpus
