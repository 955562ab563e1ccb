// Every figure of every worked example and of every documented question's answer, read back from the
// SVG it draws: every mark lies inside its plot, no text meets a stroke, a grid line, a frame or another
// text, the titles of one answer stay apart and keep their brackets closed, and captions begin with a
// capital letter. A fault names the figure and what meets.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/figures.hpp"
#include "tal/figures/drawing.hpp"
#include "tal/json.hpp"
#include "tal/text.hpp"
#include "worked_requests.hpp"

namespace {

using tal::json::Value;

struct Drawn {
    std::string label;  // the request and the figure's place in its answer
    std::string title;
    std::string caption;
    std::string svg;
};

// The figures of one request, asked for as the desktop asks right after solving it.
std::vector<Drawn> figures_of(const std::string& label, Value request) {
    std::vector<Drawn> out;
    const std::string solve_text = tal::json::write(request);
    if (!tal::solve_json(bio::model_entry(), solve_text).starts_with(R"({"outcome":"SOLVED")")) return out;
    request.add("clock", Value::boolean(false));
    auto parsed = tal::json::parse(tal::figures_for_request(bio::model_entry(), tal::json::write(request)));
    if (!parsed.ok() || !parsed.value->is_array()) return out;
    size_t n = 0;
    for (const Value& record : parsed.value->items())
        out.push_back(Drawn{fmt::format("{} figure {} ({})", label, ++n, record.find("slug")->text()),
                            record.find("title")->text(), record.find("caption")->text(), record.find("svg")->text()});
    return out;
}

// Inputs nobody documented, as a user might give them: long sequences, many classes or reactions,
// extreme and negative values, single items.
const std::vector<std::string> stray_examples = {
    "solve('bio_restriction_sites', seq='GAATTCGAATTCGAATTCGAATTCGAATTCGAATTC', enzyme='EcoRI')",
    "solve('bio_restriction_sites', seq='ACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTGAATTCACGT', enzyme='EcoRI')",
    "solve('bio_restriction_sites', seq='GGATCCGGATCCAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAGGATCC', enzyme='BamHI')",
    "solve('bio_restriction_sites', seq='AAAACCCCGGGGTTTT', enzyme='EcoRI')",
    "solve('bio_cross_genotype_probability', parent1='Aa', parent2='Aa', offspring='aa')",
    "solve('bio_cross_genotype_probability', parent1='AABB', parent2='aabb', offspring='AaBb')",
    "solve('bio_cross_genotype_probability', parent1='AaBbCc', parent2='AaBbCc', offspring='AaBbCc')",
    "solve('bio_instability_index', seq='MAEGEITTFTALTEKFNLPP')",
    "solve('bio_instability_index', seq='WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD')",
    "solve('bio_lineweaver_burk', S=[0.01, 0.1, 1, 100], v=[0.09, 0.8, 4.5, 9.9])",
    "solve('bio_lineweaver_burk', S=[1, 2], v=[3, 4])",
    "solve('bio_hanes_woolf', S=[0.01, 0.1, 1, 100], v=[0.09, 0.8, 4.5, 9.9])",
    "solve('bio_hanes_woolf', S=[1, 2], v=[3, 4])",
    "solve('bio_leslie_growth_rate', F=[0, 0, 5], S=[0.9, 0.1])",
    "solve('bio_leslie_growth_rate', F=[0, 2, 4, 1, 0.5], S=[0.9, 0.8, 0.7, 0.6])",
    "solve('bio_leslie_projection', F=[0, 2], S=[0.5], n0=[10, 0], t=20)",
    "solve('bio_leslie_projection', F=[0, 1.5, 1], S=[0.5, 0.8], n0=[1000000, 0, 0], t=3)",
    "solve('bio_flux_balance_analysis', S=[[1, -1, 0, 0, 0, -1], [0, 1, -1, -1, 0, 0], [0, 0, 0, 1, -1, 0]], lb=[0, 0, 0, 0, 0, 0], ub=[10, 8, 100, 3, 5, 2], c=[0, 0, 1, 0, 1, 0])",
    "solve('bio_flux_balance_analysis', S=[[1, -1, -1, -1]], lb=[0, 0, 0, 0], ub=[1000, 1, 1, 1], c=[0, 1, 1, 1])",
    "solve('bio_isoelectric_point', seq='DDDDDDDDEEEE')",
    "solve('bio_isoelectric_point', seq='KKKKRRRRHH')",
    "solve('bio_protein_local_blosum62', seq1='MKTAYIAKQRQISFVK', seq2='MKTWYIAKQRQISFVW', open=-8, extend=-8)",
    "solve('bio_protein_local_blosum62', seq1='W', seq2='W', open=-8, extend=-8)",
};

const std::vector<Drawn>& every_figure() {
    static const std::vector<Drawn> all = [] {
        bio::register_model();
        const tal::Model& model = bio::model_entry();
        std::vector<Drawn> out;
        std::set<std::string> asked;
        auto add = [&](const std::string& label, Value request) {
            if (!asked.insert(tal::json::write(request)).second) return;
            for (Drawn& d : figures_of(label, std::move(request))) out.push_back(std::move(d));
        };
        for (const tal::Procedure& p : model.procedures) {
            add(p.key + " worked example", example_request(p.structured_example));
            for (const std::string& question : p.templates) {
                Value reading = tal::ask::read_question(model, question);
                const Value* request = reading.find("request");
                if (request && request->is_object()) add("\"" + question + "\"", *request);
            }
        }
        for (const std::string& e : stray_examples) add(e, example_request(e));
        return out;
    }();
    return all;
}

// The plot whose area, widened by the mark's radius, holds the mark's middle.
const tal::DrawnBox* plot_of(const tal::FigureDrawing& d, const tal::DrawnMark& m) {
    for (const tal::DrawnBox& p : d.plots)
        if (m.x >= p.x0 - m.r && m.x <= p.x1 + m.r && m.y >= p.y0 - m.r && m.y <= p.y1 + m.r) return &p;
    return nullptr;
}

bool is_point_mark(const std::string& css_class) { return css_class == "talp-m" || css_class.starts_with("talp-d"); }

std::vector<std::string> layout_faults(const Drawn& figure) {
    std::vector<std::string> faults;
    const tal::FigureDrawing d = tal::read_drawing(figure.svg);
    for (const tal::DrawnMark& m : d.marks) {
        if (!is_point_mark(m.css_class) || d.plots.empty()) continue;
        const tal::DrawnBox* plot = plot_of(d, m);
        const tal::DrawnBox disc{m.x - m.r, m.y - m.r, m.x + m.r, m.y + m.r};
        if (plot == nullptr && m.css_class == "talp-m")
            faults.push_back(
                fmt::format("{}: the marked point at ({:.1f}, {:.1f}) lies outside its plot", figure.label, m.x, m.y));
        else if (plot != nullptr && !plot->holds(disc, 0.05))
            faults.push_back(fmt::format("{}: the point {} at ({:.1f}, {:.1f}) is cut by its plot's frame",
                                         figure.label, m.css_class, m.x, m.y));
    }
    for (size_t i = 0; i < d.texts.size(); ++i) {
        const tal::DrawnText& t = d.texts[i];
        for (const tal::DrawnSegment& s : d.strokes)
            if (tal::text_meets_segment(t, s)) {
                faults.push_back(fmt::format("{}: \"{}\" meets a {} line from ({:.1f}, {:.1f}) to ({:.1f}, {:.1f})",
                                             figure.label, t.text, s.css_class.empty() ? "drawn" : s.css_class, s.a.x,
                                             s.a.y, s.b.x, s.b.y));
                break;
            }
        // The faint grid is a line too: a text stands where the grid is broken for it.
        for (const tal::DrawnSegment& s : d.grid)
            if (tal::text_meets_segment(t, s)) {
                faults.push_back(fmt::format("{}: \"{}\" meets a grid line from ({:.1f}, {:.1f}) to ({:.1f}, {:.1f})",
                                             figure.label, t.text, s.a.x, s.a.y, s.b.x, s.b.y));
                break;
            }
        for (size_t j = i + 1; j < d.texts.size(); ++j)
            if (tal::texts_meet(t, d.texts[j]))
                faults.push_back(fmt::format("{}: \"{}\" meets \"{}\"", figure.label, t.text, d.texts[j].text));
    }
    return faults;
}

bool brackets_closed(std::string_view text) {
    int depth = 0;
    for (char c : text) {
        if (c == '(' || c == '[') ++depth;
        else if ((c == ')' || c == ']') && --depth < 0) return false;
    }
    return depth == 0;
}

// A fault of a figure's title or caption, which the titles' test finds, not the drawing's.
bool is_title_fault(const std::string& fault) {
    return fault.find(": the title ") != std::string::npos || fault.find(": a second figure") != std::string::npos ||
           fault.find(": the caption ") != std::string::npos;
}

// Faults still drawn by figure kinds not yet mended, one a line. The list may only shrink: a fault
// not in it fails, and so does a line no figure draws any more.
std::set<std::string> known_faults() {
    std::set<std::string> known;
    std::ifstream file(std::string(TAL_TEST_DATA) + "/figure_layout_known.txt");
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && !line.starts_with('#')) known.insert(line);
    return known;
}

TEST(FigureLayout, EveryMarkInsideItsPlotAndEveryTextClear) {
    std::vector<std::string> faults;
    const char* folder = std::getenv("TALVIO_FIGURE_LAYOUT_DUMP");
    size_t faulty = 0;
    for (const Drawn& figure : every_figure()) {
        std::vector<std::string> own = layout_faults(figure);
        // A figure with a fault is written whatever request drew it, to be looked at beside its fault.
        if (folder && !own.empty())
            std::ofstream(fmt::format("{}/fault-{}.svg", folder, ++faulty)) << "<!-- " << own.front() << " -->\n"
                                                                            << figure.svg;
        for (std::string& fault : own) faults.push_back(std::move(fault));
    }
    if (std::getenv("TALVIO_FIGURE_LAYOUT_COUNT")) {
        std::cout << every_figure().size() << " figures, " << faults.size() << " faults\n";
        for (const std::string& fault : faults) std::cout << fault << "\n";
    }
    // A folder to look at the figures in: each worked example's figures as <key>-<n>.svg, the
    // undocumented inputs' as stray-<n>.svg.
    size_t strays = 0;
    if (folder)
        for (const Drawn& figure : every_figure()) {
            const size_t example = figure.label.find(" worked example figure ");
            if (figure.label.starts_with("solve("))
                std::ofstream(fmt::format("{}/stray-{}.svg", folder, ++strays)) << "<!-- " << figure.label << " -->\n"
                                                                                << figure.svg;
            if (example == std::string::npos) continue;
            const std::string n = figure.label.substr(example + 23,
                                                      figure.label.find(' ', example + 23) - example - 23);
            std::ofstream(std::string(folder) + "/" + figure.label.substr(0, example) + "-" + n + ".svg") << figure.svg;
        }
    EXPECT_GT(every_figure().size(), 100u);
    std::set<std::string> known = known_faults();
    for (const std::string& fault : faults)
        if (known.erase(fault) == 0) ADD_FAILURE() << fault;
    for (const std::string& gone : known)
        if (!is_title_fault(gone)) ADD_FAILURE() << "no longer drawn, take it off the known list: " << gone;
}

TEST(FigureLayout, TitlesStayApartAndCaptionsBeginWithACapital) {
    std::vector<std::string> faults;
    std::string answer;
    std::set<std::string> titles;
    for (const Drawn& figure : every_figure()) {
        const std::string request = figure.label.substr(0, figure.label.find(" figure "));
        if (request != answer) {
            answer = request;
            titles.clear();
        }
        if (!titles.insert(figure.title).second)
            faults.push_back(figure.label + ": a second figure titled \"" + figure.title + "\"");
        if (!brackets_closed(figure.title))
            faults.push_back(figure.label + ": the title leaves a bracket open: \"" + figure.title + "\"");
        if (figure.caption.empty() || tal::text::is_lowercase(*tal::text::code_points(figure.caption).begin()))
            faults.push_back(figure.label + ": the caption does not begin with a capital: \"" + figure.caption + "\"");
    }
    std::set<std::string> known = known_faults();
    for (const std::string& fault : faults)
        if (known.erase(fault) == 0) ADD_FAILURE() << fault;
    // The list may only shrink for titles and captions too.
    for (const std::string& gone : known)
        if (is_title_fault(gone)) ADD_FAILURE() << "no longer drawn, take it off the known list: " << gone;
}

}  // namespace
