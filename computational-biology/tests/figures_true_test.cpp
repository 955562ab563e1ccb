// Every worked example's figures, checked against the inputs they were drawn from (read back from
// the figure records): a genealogy of as many copies as the sample holds, one colour per series of a
// legend, prefixes that sweep the letters of a sequence and never its blanks, one unit per axis of
// values side by side, and a legend box that stands clear of every bar.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/figures.hpp"
#include "tal/figures/drawing.hpp"
#include "tal/json.hpp"
#include "worked_requests.hpp"

namespace {

using tal::json::Value;

struct Record {
    std::string key;
    Value inputs;
    std::string title;
    std::string caption;
    std::string svg;
};

// The figures of every worked example, asked for as the desktop asks right after solving, without
// the clock.
const std::vector<Record>& worked_figures() {
    static const std::vector<Record> all = [] {
        bio::register_model();
        const tal::Model& model = bio::model_entry();
        std::vector<Record> out;
        for (const tal::Procedure& p : model.procedures) {
            Value request = example_request(p.structured_example);
            if (!tal::solve_json(model, tal::json::write(request)).starts_with(R"({"outcome":"SOLVED")")) continue;
            request.add("clock", Value::boolean(false));
            auto parsed = tal::json::parse(tal::figures_for_request(model, tal::json::write(request)));
            if (!parsed.ok() || !parsed.value->is_array()) continue;
            for (const Value& r : parsed.value->items())
                out.push_back(Record{p.key, *request.find("inputs"), r.find("title")->text(), r.find("caption")->text(),
                                     r.find("svg")->text()});
        }
        return out;
    }();
    return all;
}

std::vector<const Record*> figures_of(std::string_view key) {
    std::vector<const Record*> found;
    for (const Record& r : worked_figures())
        if (r.key == key) found.push_back(&r);
    return found;
}

std::string input_text(const Record& r, std::string_view name) {
    const Value* v = r.inputs.find(name);
    return v && v->is_string() ? v->text() : std::string();
}

size_t count_of(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// The legend's series: each swatch (a short line or a small box) with the label written after it.
std::vector<std::pair<std::string, std::string>> legend_series(const std::string& svg) {
    static const std::regex swatch(
        R"re(<(?:path class="(talp-[a-z]+\d?)" d="M[\d.]+,([\d.]+) L[\d.]+,\2")re"
        R"re(|rect class="(talp-[a-z]+\d?)" x="[\d.]+" y="[\d.]+" width="12" height="10")re"
        R"re()/><text class="talp-lt"[^>]*>([^<]*)</text>)re");
    std::vector<std::pair<std::string, std::string>> series;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), swatch); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        series.emplace_back(m[1].matched ? m[1].str() : m[3].str(), m[4].str());
    }
    return series;
}

TEST(FiguresTrueToInputs, TheGenealogyHasTheSampleSize) {
    auto figures = figures_of("bio_coalescent_times");
    ASSERT_FALSE(figures.empty());
    const Record& r = *figures.front();
    const std::string n = input_text(r, "n");
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(count_of(r.svg, "<circle class=\"talp-kd\""), std::stoul(n));
    EXPECT_NE(r.svg.find(">" + n + " gene copies sampled now<"), std::string::npos);
    EXPECT_NE(r.svg.find(": T(" + n + ") = "), std::string::npos);
}

TEST(FiguresTrueToInputs, EverySeriesOfALegendHasItsOwnColour) {
    size_t legends = 0;
    for (const Record& r : worked_figures()) {
        auto series = legend_series(r.svg);
        if (series.size() < 2) continue;
        ++legends;
        std::map<std::string, std::string> by_class;
        for (const auto& [css_class, label] : series) {
            auto [at, fresh] = by_class.emplace(css_class, label);
            EXPECT_TRUE(fresh) << r.key << " \"" << r.title << "\": \"" << label << "\" and \"" << at->second
                               << "\" are both drawn in " << css_class;
        }
    }
    EXPECT_GT(legends, 5u);
    // The worked haploid selection draws four trajectories, the given s among them.
    auto haploid = figures_of("bio_haploid_selection");
    ASSERT_FALSE(haploid.empty());
    EXPECT_EQ(legend_series(haploid.front()->svg).size(), 4u);
}

// Aligned sequences "AAAA AAAT AATT": the prefixes take 1 to 4 letters of every sequence, so every
// point of the sweep has a value.
TEST(FiguresTrueToInputs, PrefixesSweepTheLettersOfTheSequences) {
    for (const char* key : {"bio_watterson_theta", "bio_nucleotide_diversity"}) {
        SCOPED_TRACE(key);
        const Record* prefix = nullptr;
        for (const Record* r : figures_of(key))
            if (r->title.find("prefixes of") != std::string::npos) prefix = r;
        ASSERT_NE(prefix, nullptr);
        EXPECT_NE(prefix->caption.find("letters of each sequence in seqs"), std::string::npos) << prefix->caption;
        const tal::FigureDrawing d = tal::read_drawing(prefix->svg);
        size_t dots = 0;
        for (const tal::DrawnMark& m : d.marks) dots += m.css_class.starts_with("talp-d");
        EXPECT_EQ(dots, 4u) << prefix->svg;
        EXPECT_NE(prefix->svg.find(">Letters of each sequence in seqs<"), std::string::npos);
    }
}

// Values side by side are of one unit: every answer it lists names the same unit, and answers
// without one never share an axis.
TEST(FiguresTrueToInputs, ValuesSideBySideShareOneUnit) {
    const tal::Model& model = bio::model_entry();
    for (const Record& r : worked_figures()) {
        if (!r.caption.starts_with("Every answer of one unit")) continue;
        const tal::Procedure* p = nullptr;
        for (const tal::Procedure& candidate : model.procedures)
            if (candidate.key == r.key) p = &candidate;
        ASSERT_NE(p, nullptr);
        Value request = Value::object();
        request.add("key", Value::string(r.key));
        request.add("inputs", r.inputs);
        auto solved = tal::json::parse(tal::solve_json(model, tal::json::write(request)));
        ASSERT_TRUE(solved.ok());
        std::set<std::string> units;
        for (const Value& row : solved.value->find("values")->items()) {
            const std::string name = row.items()[0].text();
            if (r.caption.find(" " + name + " (") == std::string::npos &&
                r.caption.find(": " + name + " (") == std::string::npos)
                continue;
            units.insert(row.items()[2].is_string() ? row.items()[2].text() : std::string());
        }
        EXPECT_EQ(units.size(), 1u) << r.key << ": " << r.caption;
        EXPECT_FALSE(units.empty() || units.begin()->empty() || *units.begin() == "1") << r.key << ": " << r.caption;
    }
}

// A legend box stands clear of every bar of its figure.
TEST(FiguresTrueToInputs, LegendsStandClearOfBars) {
    size_t boxes = 0;
    for (const Record& r : worked_figures()) {
        static const std::regex legend(
            R"re(<rect class="talp-ka" x="([\d.]+)" y="([\d.]+)" width="([\d.]+)" height="([\d.]+)")re"
            R"re( data-legend="1"/>)re");
        static const std::regex bar(
            R"re(<rect class="talp-b\d?" x="([\d.]+)" y="([\d.]+)" width="([\d.]+)" height="([\d.]+)"/>)re");
        std::smatch box;
        if (!std::regex_search(r.svg, box, legend)) continue;
        ++boxes;
        const tal::DrawnBox l{std::stod(box[1]), std::stod(box[2]), std::stod(box[1]) + std::stod(box[3]),
                              std::stod(box[2]) + std::stod(box[4])};
        for (auto it = std::sregex_iterator(r.svg.begin(), r.svg.end(), bar); it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            const tal::DrawnBox b{std::stod(m[1]), std::stod(m[2]), std::stod(m[1]) + std::stod(m[3]),
                                  std::stod(m[2]) + std::stod(m[4])};
            EXPECT_FALSE(l.meets(b)) << r.key << " \"" << r.title << "\": the legend meets the bar at x " << m[1];
        }
    }
    EXPECT_GT(boxes, 0u);
    // The worked fluctuating population: three bars, and the legend above them or beside them.
    auto fluctuating = figures_of("bio_ne_fluctuating_size");
    ASSERT_FALSE(fluctuating.empty());
    const std::string sizes = input_text(*fluctuating.front(), "sizes");
    EXPECT_EQ(count_of(fluctuating.front()->svg, "<rect class=\"talp-b4\""), count_of(sizes, ",") + 1) << sizes;
}

}  // namespace
