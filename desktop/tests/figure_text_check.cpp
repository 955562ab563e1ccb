// Every figure of every worked example, and of the trihybrid cross AaBbCc x AaBbCc, drawn with the
// rasters' own fonts: no text's ink leaves its document, and no label of a Punnett cell leaves
// its cell. The ink boxes come from the renderer itself, so a label that only a wider face would
// push out is caught as the window would show it.
#include <gtest/gtest.h>

#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "data/capability.hpp"
#include "data/description.hpp"
#include "data/index.hpp"
#include "figure_svg.hpp"
#include "figures.hpp"
#include "selftest/worker.hpp"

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

size_t rotated_texts = 0;

// What leaves its place in one figure, one line each.
std::vector<std::string> misplaced_texts(const std::string& label, const std::string& svg) {
    std::vector<std::string> faults;
    std::vector<TextAt> texts;
    const std::string document = with_text_ids(clean_figure_svg(svg, false), texts);
    // Cells are a Punnett square's; other figures outline their plot area the same way.
    const bool punnett = label.find("punnett") != std::string::npos;
    const std::vector<Box> cells = punnett ? cell_boxes(document) : std::vector<Box>{};
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(document.data()), gsize(document.size()), &error);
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

TEST(FigureTextFit, EveryFigureKeepsItsTextInsideItsPlace) {
    figure_raster_options();
    const CapabilitySteps steps = program_capability_steps();
    const ModelRegistration& model = model_registrations().at(0);
    const IndexModel* row = find_index_model(load_model_index(), model.name);
    ASSERT_NE(row, nullptr);
    std::vector<std::string> faults;
    size_t figures = 0;
    auto check = [&](const std::string& label, const std::vector<FigureEntry>& entries) {
        for (const FigureEntry& entry : entries) {
            ++figures;
            for (std::string& fault : misplaced_texts(label + "#" + entry.slug, entry.svg))
                faults.push_back(std::move(fault));
        }
    };
    for (const IndexTopic& topic : row->topics)
        for (const CapabilityTriple& cap : topic.caps) check(cap.id, capability_figures(steps, model, cap.id));
    for (const char* cross : {"bio_cross_phenotype_ratio", "bio_cross_genotype_probability"}) {
        const std::vector<FigureEntry> trihybrid =
            capability_figures(steps, model, cross,
                               {{"parent1", "AaBbCc"}, {"parent2", "AaBbCc"}, {"offspring", "AaBbCc"}});
        EXPECT_FALSE(trihybrid.empty()) << cross << " draws no figure for the trihybrid cross";
        check(std::string(cross) + " (AaBbCc x AaBbCc)", trihybrid);
    }
    std::cout << fmt::format("{} figures, {} texts out of place, {} rotated texts not judged\n", figures,
                             faults.size(), rotated_texts);
    EXPECT_GT(figures, 50u);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

}  // namespace
