// The figures the figure checks judge, and the readers of a drawn document they share.
#include "figure_corpus.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <fmt/format.h>

#include "data/capability.hpp"
#include "data/description.hpp"
#include "data/index.hpp"
#include "figure_svg.hpp"
#include "selftest/worker.hpp"

namespace talvio::figure_corpus {

namespace {

// The first value written as ` name="value"` (or at the start) that `fits`. Read by hand: a pattern
// built for each of the many thousand lookups cost most of the figure checks' time.
template <class Fits>
std::optional<std::string> attribute_value(const std::string& attributes, const char* name, Fits fits) {
    // The equals sign and quote belong to the search text, so a lookup of x does not stop at
    // x1="5".
    const std::string opening = std::string(name) + "=\"";
    for (size_t at = attributes.find(opening); at != std::string::npos; at = attributes.find(opening, at + 1)) {
        // A hit in the middle of a longer name is passed over: a lookup of width must not take the
        // value of stroke-width. At position 0 there is no character before it to test.
        if (at > 0 && !std::isspace(static_cast<unsigned char>(attributes[at - 1]))) continue;
        const size_t begin = at + opening.size(), end = attributes.find('"', begin);
        // Without a closing quote the value has no end, so the lookup gives up instead of
        // searching on.
        if (end == std::string::npos) return std::nullopt;
        std::string value = attributes.substr(begin, end - begin);
        // A value that does not fit is no failure; the loop goes on to a later attribute of the
        // same name.
        if (fits(value)) return value;
    }
    return std::nullopt;
}

}  // namespace

// The value must consist of number characters alone, so "50%" or "12px" gives nullopt; strtod by
// itself would read 50 or 12 and hide the unit.
std::optional<double> attribute(const std::string& attributes, const char* name) {
    const std::optional<std::string> value = attribute_value(attributes, name, [](const std::string& v) {
        return !v.empty() && v.find_first_not_of("-0123456789.eE") == std::string::npos;
    });
    if (!value) return std::nullopt;
    return std::strtod(value->c_str(), nullptr);
}

// The document with an id on every text element, and those texts.
std::string with_text_ids(const std::string& svg, std::vector<TextAt>& texts) {
    // The content group ends at the next tag, so for a text with nested elements it holds just the
    // words before the first of them. The closing tag is outside the match and is copied along
    // with the following stretch.
    static const std::regex text_element("<text([^>]*)>([^<]*)");
    std::string out;
    auto last = svg.cbegin();
    for (std::sregex_iterator it(svg.begin(), svg.end(), text_element), end; it != end; ++it) {
        const std::smatch& m = *it;
        out.append(last, m[0].first);
        // The id comes from the length of the list, so fitcheck0 belongs to texts[0], and a list
        // that already holds entries is continued without repeating an id. The stored attributes
        // are the original ones, without the new id.
        TextAt t{fmt::format("fitcheck{}", texts.size()), m[1].str(), m[2].str()};
        out += fmt::format("<text id=\"{}\"{}>{}", t.id, t.attributes, t.content);
        texts.push_back(std::move(t));
        last = m[0].second;
    }
    // What follows the last text is copied here; a document without any text element comes back
    // unchanged.
    out.append(last, svg.cend());
    return out;
}

namespace {

// The figures of one capability at its worked example, or with some inputs replaced.
std::vector<FigureEntry> capability_figures(const CapabilitySteps& steps, const ModelRegistration& model,
                                            const std::string& key,
                                            const std::vector<std::pair<std::string, std::string>>& values = {}) {
    // An unknown capability and an unsolved answer both give an empty list, so a caller that needs
    // figures has to check for that itself. A replacement whose symbol matches no input changes
    // nothing.
    std::optional<CapabilityData> data = steps.load(model, key);
    if (!data) return {};
    for (const auto& [symbol, value] : values)
        for (FormInput& input : data->inputs)
            if (input.symbol == symbol) input.value_text = value;
    // The inputs must be replaced before this call, because the figures are drawn from the request
    // text of the answer it returns.
    Answer answer = steps.compute(model, *data);
    if (!answer.solved) return {};
    return steps.figures(model, answer.request_text);
}

// With TALVIO_FIGURE_DUMP naming a folder, each figure is also written there as the window's
// rasteriser reads it, once per theme ("<capability>-<n>-light.svg"), for a person to look at.
void dump_figures(const std::vector<LabelledFigure>& figures) {
    const char* folder = std::getenv("TALVIO_FIGURE_DUMP");
    if (folder == nullptr || *folder == 0) return;
    std::map<std::string, int> numbers;
    for (const LabelledFigure& f : figures) {
        // A label with a space is no plain capability id: "bio_cross_phenotype_ratio (AaBbCc x
        // AaBbCc)" is left out of the dump.
        if (f.label.find(' ') != std::string::npos) continue;
        // The count runs per label and starts at 1, so the second figure of a capability gets the
        // number 2 in both themes.
        const int n = ++numbers[f.label];
        for (bool dark : {false, true}) {
            std::ofstream file(fmt::format("{}/{}-{}-{}.svg", folder, f.label, n, dark ? "dark" : "light"));
            file << clean_figure_svg(f.entry.svg, dark);
        }
    }
}

}  // namespace

const std::vector<LabelledFigure>& every_figure() {
    // The list is built on the first call and then shared, so references and pointers into it stay
    // good for the rest of the process. The expectation inside is reported in whichever test
    // happens to call first.
    static const std::vector<LabelledFigure> figures = [] {
        figure_raster_options();
        const CapabilitySteps steps = program_capability_steps();
        const ModelRegistration& model = model_registrations().at(0);
        std::vector<LabelledFigure> out;
        auto add = [&](const std::string& label, std::vector<FigureEntry> entries) {
            for (FigureEntry& entry : entries) out.push_back({label, std::move(entry)});
        };
        // If the index has no row for this model, the worked examples are left out and just the
        // trihybrid crosses below are added.
        if (const IndexModel* row = find_index_model(load_model_index(), model.name))
            for (const IndexTopic& topic : row->topics)
                for (const CapabilityTriple& cap : topic.caps) add(cap.id, capability_figures(steps, model, cap.id));
        for (const char* cross : {"bio_cross_phenotype_ratio", "bio_cross_genotype_probability"}) {
            std::vector<FigureEntry> trihybrid = capability_figures(
                steps, model, cross, {{"parent1", "AaBbCc"}, {"parent2", "AaBbCc"}, {"offspring", "AaBbCc"}});
            // An empty list would otherwise pass unnoticed, as capability_figures gives no reason
            // when it returns nothing.
            EXPECT_FALSE(trihybrid.empty()) << cross << " draws no figure for the trihybrid cross";
            add(std::string(cross) + " (AaBbCc x AaBbCc)", std::move(trihybrid));
        }
        dump_figures(out);
        return out;
    }();
    return figures;
}

// The leading # is optional, and eight digits carry alpha in the last pair: "#ff000080" gives red
// 255 and alpha 128/255, about 0.5. Other lengths, such as "#fff" or "none", give nullopt.
std::optional<Colour> hex_colour(std::string_view hex) {
    if (hex.starts_with('#')) hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    auto channel = [&](size_t at) { return double(std::strtoul(std::string(hex.substr(at, 2)).c_str(), nullptr, 16)); };
    return Colour{channel(0), channel(2), channel(4), hex.size() == 8 ? channel(6) / 255 : 1.0};
}

std::map<std::string, std::string> class_paints(const std::string& svg, const char* property) {
    static const std::regex rule("([^{}]+)\\{([^}]*)\\}");
    // The property has to stand at the start of the declarations or right after a semicolon, so it
    // is not found inside a longer property name. A space before it would also keep it from
    // matching.
    const std::regex paint(std::string("(^|;)") + property + ":([^;]+)");
    std::map<std::string, std::string> paints;
    const size_t begin = svg.find("<style>"), end = svg.find("</style>");
    if (begin == std::string::npos || end == std::string::npos) return paints;
    // 7 is the length of the opening style tag, so the sheet starts just behind it.
    const std::string sheet = svg.substr(begin + 7, end - begin - 7);
    for (std::sregex_iterator it(sheet.begin(), sheet.end(), rule), stop; it != stop; ++it) {
        std::smatch f;
        const std::string declarations = (*it)[2].str();
        if (!std::regex_search(declarations, f, paint)) continue;
        std::stringstream selectors((*it)[1].str());
        // A rule may name several classes: ".a,.b{fill:#111111}" enters both a and b. Where two
        // rules paint the same class, the later one overwrites the earlier.
        for (std::string selector; std::getline(selectors, selector, ',');)
            if (selector.starts_with('.')) paints[selector.substr(1)] = f[2].str();
    }
    return paints;
}

std::map<std::string, std::string> class_fills(const std::string& svg) { return class_paints(svg, "fill"); }

std::optional<std::string> classes_paint(const std::string& classes, const std::map<std::string, std::string>& paints) {
    std::optional<std::string> paint;
    std::stringstream names(classes);
    for (std::string name; names >> name;)
        if (auto it = paints.find(name); it != paints.end()) paint = it->second;
    return paint;
}

// Unlike attribute, this accepts whatever is written, an empty value included.
std::optional<std::string> text_attribute(const std::string& attributes, const char* name) {
    return attribute_value(attributes, name, [](const std::string&) { return true; });
}

// The sources are tried in turn: inline style, the element's own attribute, then its classes. The
// first paint found is final, so an element with fill="none" gives nullopt and does not fall back
// to its class.
std::optional<Colour> element_paint(const std::string& attributes, const std::map<std::string, std::string>& paints,
                                    const char* property) {
    std::optional<std::string> paint;
    if (auto style = text_attribute(attributes, "style")) {
        const std::regex inline_paint(std::string("(^|;)") + property + ":([^;]+)");
        std::smatch m;
        if (std::regex_search(*style, m, inline_paint)) paint = m[2].str();
    }
    if (!paint) paint = text_attribute(attributes, property);
    if (!paint)
        if (auto cls = text_attribute(attributes, "class")) paint = classes_paint(*cls, paints);
    if (!paint) return std::nullopt;
    auto colour = hex_colour(*paint);
    if (!colour) return std::nullopt;
    // The opacities multiply with the alpha of the colour: an opaque fill with fill-opacity 0.5
    // and opacity 0.5 ends at 0.25. Both are read from attributes.
    for (const std::string& name : {std::string(property) + "-opacity", std::string("opacity")})
        if (auto opacity = attribute(attributes, name.c_str())) colour->a *= *opacity;
    return colour;
}

std::optional<Colour> element_fill(const std::string& attributes, const std::map<std::string, std::string>& fills) {
    return element_paint(attributes, fills, "fill");
}

// The result is opaque and below.a is not read, so the lower colour must already be opaque. White
// at alpha 0.5 over black gives 127.5 in each channel.
Colour over(const Colour& top, const Colour& below) {
    auto mix = [&](double t, double b) { return t * top.a + b * (1 - top.a); };
    return Colour{mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 1};
}

namespace {

// Relative luminance as WCAG defines it. The sRGB curve is undone first because the weights apply
// to linear light; they add up to 1, so black gives 0 and white 1.
double luminance(const Colour& c) {
    auto linear = [](double v) {
        v /= 255;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

}  // namespace

// The order of the arguments does not matter: equal colours give 1, and black with white gives
// 1.05 / 0.05 = 21. Alpha is ignored, so a translucent paint has to go through over first.
double contrast(const Colour& a, const Colour& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace talvio::figure_corpus
