#pragma once
// Reading back the SVG text that the figure toolkit writes: its elements in order, each with its
// attributes and its text, so tests check structure rather than whole strings.
#include <map>
#include <regex>
#include <string>
#include <vector>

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

inline std::vector<Element> elements_of(const std::string& svg, const std::string& name,
                                        const std::string& css_class = "") {
    std::vector<Element> out;
    for (Element& e : elements(svg))
        if (e.name == name && (css_class.empty() || e.at("class") == css_class)) out.push_back(std::move(e));
    return out;
}

}  // namespace bio::test
