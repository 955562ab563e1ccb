#pragma once
// Reading back the SVG text that the figure toolkit writes: its elements in order, each with its
// attributes and its text, so tests check structure rather than whole strings.
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "tal/figures/text_measure.hpp"

namespace bio::test {

struct Element {
    std::string name;
    std::map<std::string, std::string> attrs;
    std::string text;  // the contents of a text element
    const std::string& at(const std::string& key) const {
        static const std::string none;
        auto it = attrs.find(key);
        return it == attrs.end() ? none : it->second;
    }
    double number(const std::string& key) const { return std::stod(at(key)); }
};

inline std::vector<Element> elements(const std::string& svg) {
    static const std::regex tag(R"(<([A-Za-z]+)((?:\s+[-\w:]+="[^"]*")*)\s*(/?)>)");
    static const std::regex attr(R"(([-\w:]+)="([^"]*)\")");
    std::vector<Element> out;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator(); ++it) {
        Element e;
        e.name = (*it)[1];
        std::string attrs = (*it)[2];
        for (auto a = std::sregex_iterator(attrs.begin(), attrs.end(), attr); a != std::sregex_iterator(); ++a)
            e.attrs[(*a)[1]] = (*a)[2];
        if (e.name == "text" && (*it)[3].length() == 0) {
            size_t start = static_cast<size_t>(it->position() + it->length());
            size_t end = svg.find("</text>", start);
            e.text = svg.substr(start, end - start);
        }
        out.push_back(std::move(e));
    }
    return out;
}

// Whether a class attribute holds the class, as a style rule's selector finds it ("talp-k talp-hk"
// holds both).
inline bool has_class(std::string_view classes, std::string_view css_class) {
    while (!classes.empty()) {
        const size_t blank = classes.find(' ');
        if (classes.substr(0, blank) == css_class) return true;
        classes = blank == std::string_view::npos ? std::string_view() : classes.substr(blank + 1);
    }
    return false;
}

inline std::vector<Element> elements_of(const std::string& svg, const std::string& name,
                                        const std::string& css_class = "") {
    std::vector<Element> out;
    for (Element& e : elements(svg))
        if (e.name == name && (css_class.empty() || has_class(e.at("class"), css_class))) out.push_back(std::move(e));
    return out;
}

// The numbers a table writes in its shaded squares ("talp-hp", "talp-hn", each followed by its
// "talp-ht" text), in drawing order, with what the rasters' monospace face makes of them.
struct CellNumber {
    double x, y, width;  // the square
    double text_x;       // the middle of the number
    double font;
    std::string text;
    double text_width() const { return tal::figure_text_width(text, font, tal::FigureFace::mono); }
};

inline std::vector<CellNumber> cell_numbers(const std::string& svg) {
    std::vector<CellNumber> out;
    const std::vector<Element> all = elements(svg);
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        const Element &square = all[i], &number = all[i + 1];
        const std::string& cls = square.at("class");
        if (square.name != "rect" || (cls != "talp-hp" && cls != "talp-hn")) continue;
        if (number.name != "text" || number.at("class") != "talp-ht") continue;
        out.push_back(CellNumber{square.number("x"), square.number("y"), square.number("width"), number.number("x"),
                                 number.number("font-size"), number.text});
    }
    return out;
}

// Where a number leaves less than `margin` pixels of its square on either side, or comes within
// `gap` pixels of the number beside it in its row: one line each, empty when all stand apart.
inline std::vector<std::string> crowded_cell_numbers(const std::vector<CellNumber>& cells, double margin, double gap) {
    std::vector<std::string> faults;
    for (size_t i = 0; i < cells.size(); ++i) {
        const CellNumber& c = cells[i];
        const double left = c.text_x - c.text_width() / 2, right = c.text_x + c.text_width() / 2;
        if (left < c.x + margin || right > c.x + c.width - margin)
            faults.push_back("\"" + c.text + "\" at " + std::to_string(c.font) + " px leaves its square of " +
                             std::to_string(c.width));
        if (i + 1 < cells.size() && cells[i + 1].y == c.y) {
            const CellNumber& next = cells[i + 1];
            if (next.text_x - next.text_width() / 2 - right < gap)
                faults.push_back("\"" + c.text + "\" runs into \"" + next.text + "\"");
        }
    }
    return faults;
}

}  // namespace bio::test
