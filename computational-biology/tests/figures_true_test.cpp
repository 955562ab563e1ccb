// Every worked example's figures, checked against the inputs they were drawn from (read back from
// the figure records): the genealogy of eight copies beside the given n, prefixes that sweep the
// letters of a sequence and never its blanks, and a legend box that stands clear of every bar; and
// figures of the real model asked for with given inputs, row by row (title, caption, classes).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/figures.hpp"
#include "tal/figures/document.hpp"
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

// The genealogy is of eight copies whatever the sample; the given n and its answer close it.
TEST(FiguresTrueToInputs, TheGenealogyIsOfEightCopiesBesideTheGivenN) {
    auto figures = figures_of("bio_coalescent_times");
    ASSERT_FALSE(figures.empty());
    const Record& r = *figures.front();
    const std::string n = input_text(r, "n");
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(r.title, "Expected coalescent genealogy of eight gene copies");
    EXPECT_EQ(count_of(r.svg, "<circle class=\"talp-kd\""), 8u);
    EXPECT_NE(r.svg.find(">8 gene copies sampled now<"), std::string::npos);
    EXPECT_NE(r.svg.find(">n = " + n + ", t_mrca = "), std::string::npos);
    EXPECT_TRUE(r.caption.starts_with("Expected genealogy of 8 gene copies in a population of effective size Ne = "))
        << r.caption;
    EXPECT_NE(r.caption.find(". The given n has t_mrca = "), std::string::npos) << r.caption;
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

// An ink class only ever follows the element's own class: a reader that looks for the class an
// element is drawn in (a path cell's outline, a label's class) finds it on every element.
TEST(FiguresTrueToInputs, InkClassesFollowTheElementsOwnClass) {
    static const std::regex classes(R"re(class="([^"]*)")re");
    const std::set<std::string> inks(std::begin(tal::figure_ink_classes), std::end(tal::figure_ink_classes));
    size_t inked = 0;
    for (const Record& r : worked_figures())
        for (auto it = std::sregex_iterator(r.svg.begin(), r.svg.end(), classes); it != std::sregex_iterator(); ++it) {
            std::stringstream names((*it)[1].str());
            std::vector<std::string> list;
            for (std::string name; names >> name;) list.push_back(name);
            if (list.empty()) continue;
            EXPECT_FALSE(inks.count(list.front())) << r.key << " \"" << r.title << "\": class=\"" << (*it)[1] << "\"";
            for (size_t i = 1; i < list.size(); ++i) inked += inks.count(list[i]);
        }
    EXPECT_GT(inked, 0u);
}

// A label's leader runs clear of every data point but its own: over a neighbour's dot it would lead
// the reader there (Shannon's and Simpson's sweeps once led along their curves' dots).
TEST(FiguresTrueToInputs, LeadersRunClearOfOtherPoints) {
    static const std::regex line(
        R"re(<line class="[^"]*talp-hk"[^>]*x1="([-\d.]+)" y1="([-\d.]+)" x2="([-\d.]+)" y2="([-\d.]+)"/>)re");
    std::set<std::string> checked;
    for (const Record& r : worked_figures()) {
        const tal::FigureDrawing drawn = tal::read_drawing(r.svg);
        for (auto it = std::sregex_iterator(r.svg.begin(), r.svg.end(), line); it != std::sregex_iterator(); ++it) {
            const tal::DrawnPoint a{std::stod((*it)[1]), std::stod((*it)[2])}, b{std::stod((*it)[3]), std::stod((*it)[4])};
            checked.insert(r.key);
            for (const tal::DrawnMark& m : drawn.marks) {
                // The leader starts just outside its own point's marker.
                if (std::hypot(m.x - a.x, m.y - a.y) <= 8) continue;
                const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
                const double t = len2 > 0 ? std::clamp(((m.x - a.x) * dx + (m.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
                EXPECT_GT(std::hypot(a.x + t * dx - m.x, a.y + t * dy - m.y), m.r + 1)
                    << r.key << " \"" << r.title << "\": the leader runs over the " << m.css_class << " at (" << m.x
                    << ", " << m.y << ")";
            }
        }
    }
    EXPECT_GT(checked.size(), 3u);
}

// An axis that varies one entry of a list names that entry: its title ends with ", entry k" (and
// the unit), however long the list's meaning, on one line or two.
TEST(FiguresTrueToInputs, AnEntryVariedIsNamedOnItsAxis) {
    static const std::regex varied(R"re( as (\w+)\[(\d+)\] \()re");
    static const std::regex axis_title(R"re(<text class="talp-l"[^>]*>([^<]*)</text>)re");
    size_t checked = 0;
    for (const Record& r : worked_figures()) {
        std::smatch m;
        if (!std::regex_search(r.title, m, varied)) continue;
        ++checked;
        std::string titles;
        for (auto it = std::sregex_iterator(r.svg.begin(), r.svg.end(), axis_title); it != std::sregex_iterator(); ++it)
            titles += (*it)[1].str() + " ";
        EXPECT_NE(titles.find("entry " + m[2].str() + " "), std::string::npos)
            << r.key << " \"" << r.title << "\": " << titles;
    }
    EXPECT_GT(checked, 10u);
}

// The given peptide's bar label keeps " (given)": on a second line rather than cut away.
TEST(FiguresTrueToInputs, TheGivenPeptideIsLabelledWhole) {
    auto figures = figures_of("bio_secondary_structure_fraction");
    ASSERT_FALSE(figures.empty());
    const std::string& svg = figures.front()->svg;
    EXPECT_NE(svg.find(">(given)</text>"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("\u2026</text>"), std::string::npos) << svg;
}

struct Row {
    const char* name;
    const char* key;
    const char* inputs;  // JSON object text
    const char* title;
    const char* caption_start;
    // Classes of the elements the row is about, in drawing order: (tag, the class list's first class).
    const char* tag;
    const char* class_prefix;
    std::vector<std::string> classes;
};

std::vector<Record> asked(const Row& row) {
    const tal::Model& model = bio::model_entry();
    Value request = Value::object();
    request.add("key", Value::string(row.key));
    request.add("inputs", *tal::json::parse(row.inputs).value);
    request.add("clock", Value::boolean(false));
    std::vector<Record> out;
    auto parsed = tal::json::parse(tal::figures_for_request(model, tal::json::write(request)));
    if (!parsed.ok() || !parsed.value->is_array()) return out;
    for (const Value& r : parsed.value->items())
        out.push_back(Record{row.key, Value::object(), r.find("title")->text(), r.find("caption")->text(),
                             r.find("svg")->text()});
    return out;
}

// The first class of every element of one tag whose class list starts with the prefix, in order.
std::vector<std::string> first_classes(const std::string& svg, const std::string& tag, const std::string& prefix) {
    static const std::regex element(R"re(<([a-z]+)\b[^>]*?class="([^"]*)")re");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].str() != tag) continue;
        const std::string first = (*it)[2].str().substr(0, (*it)[2].str().find(' '));
        if (first.starts_with(prefix)) out.push_back(first);
    }
    return out;
}

class FigureRow : public ::testing::TestWithParam<Row> {};

TEST_P(FigureRow, DrawnAsWritten) {
    const Row& row = GetParam();
    bio::register_model();
    const Record* found = nullptr;
    const std::vector<Record> records = asked(row);
    for (const Record& r : records)
        if (r.title == row.title) found = &r;
    ASSERT_NE(found, nullptr) << row.title;
    EXPECT_TRUE(found->caption.starts_with(row.caption_start)) << found->caption;
    std::vector<std::string> classes = first_classes(found->svg, row.tag, row.class_prefix);
    // A row of one class asks that there is such an element, however many.
    if (row.classes.size() == 1) classes.resize(std::min<size_t>(classes.size(), 1));
    EXPECT_EQ(classes, row.classes);
}

INSTANTIATE_TEST_SUITE_P(
    OnTheModel, FigureRow,
    ::testing::Values(
        Row{"genealogy_of_eight", "bio_coalescent_times", R"({"n": "2", "Ne": "1000"})",
            "Expected coalescent genealogy of eight gene copies",
            "Expected genealogy of 8 gene copies in a population of effective size Ne = 1000: the dashed levels are "
            "the expected times of the successive coalescences, T(8) - T(j - 1), from the expected times to the most "
            "recent common ancestor T(k) the model returns for k = 2 to 8 (T(1) = 0). Which lineages join at each "
            "level is drawn arbitrarily. The given n has t_mrca = 2000.",
            "circle", "talp-kd", std::vector<std::string>(8, "talp-kd")},
        Row{"gc_values_side_by_side", "bio_gc_content", R"({"seq": "ATGCGCGA"})", "The computed values side by side",
            "Every answer of one unit for your inputs: gc_fraction (fraction of G + C) = 0.625; gc_count (number of "
            "G and C bases) = 5.",
            "rect", "talp-b", {"talp-b", "talp-b"}},
        Row{"hamming_values_side_by_side", "bio_hamming_distance",
            R"({"seq1": "GAGCCTACTAACGGGAT", "seq2": "CATCGTAATGACGGCCT"})", "The computed values side by side",
            "Every answer of one unit for your inputs: mismatches (number of differing sites) = 7; p_distance "
            "(proportion of differing sites) = 0.4118; identity (proportion of identical sites) = 0.5882.",
            "rect", "talp-b", {"talp-b", "talp-b", "talp-b"}},
        // The fourth measurement's line and dots take the first classes again.
        Row{"direct_linear_fourth_line", "bio_michaelis_menten_fit",
            R"({"S": "[0.5, 1, 2, 4]", "v": "[0.9, 1.5, 2.2, 2.7]"})",
            "Direct linear plot: every measurement as a line in (Km, Vmax)", "Direct linear plot of the 4 measured rates",
            "circle", "talp-d",
            {"talp-d", "talp-d", "talp-d2", "talp-d2", "talp-d3", "talp-d3", "talp-d", "talp-d"}},
        // s = 1 among 0.25, 0.5, 1, 2: the others by their place in the list.
        Row{"haploid_curves", "bio_haploid_selection", R"({"p0": "0.5", "s": "1", "t": "1"})",
            "Haploid selection: allele frequency over generations", "Spread of a favoured allele under haploid selection",
            "path", "talp-c", {"talp-c2", "talp-c3", "talp-c", "talp-c2", "talp-c2", "talp-c3", "talp-c", "talp-c2"}},
        // The path cells keep the outline class, with the ink for shaded cells after it.
        Row{"edit_distance_path", "bio_edit_distance", R"({"seq1": "GATTACA", "seq2": "GCATGCU"})",
            "Edit distance table with one cheapest series of edits", "Edit distance (unit costs) of GATTACA against GCATGCU",
            "rect", "talp-k", {"talp-k"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
