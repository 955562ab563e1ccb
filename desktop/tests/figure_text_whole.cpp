// Over every figure of every worked example: no title, axis title or value annotation ends in an
// ellipsis. Each of those is written whole when it fits the room its figure has, and otherwise gives
// way by its own rule (an axis title drops its aside, then wraps; a title wraps, then shortens at a
// word; a value annotation keeps its value): none of those ends in "…" while the whole text fits,
// so none ends in "…" unless it filled two lines and was still too long. Labels of sequences, taxa and
// symbols keep their own shortening and are not judged here. Captions never end a number in "....".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "figure_corpus.hpp"
#include "tal/figures/drawing.hpp"
#include "tal/figures/text_measure.hpp"
#include "tal/text.hpp"

namespace {

using namespace talvio;
using namespace talvio::figure_corpus;

bool ends_in_ellipsis(std::string_view s) { return s.ends_with("...") || s.ends_with("\u2026"); }

// What a text is to its reader, by its class and place: a title (the header line at the top), an
// axis title, a value annotation (a marked value's label, "name = value"), or something else.
std::string role_of(const TextAt& t) {
    const std::string cls = text_attribute(t.attributes, "class").value_or("");
    if (cls == "talp-l") return "axis title";
    if (cls == "talp-mt") {
        const double y = attribute(t.attributes, "y").value_or(1e9);
        return y <= 24 ? "title" : "value annotation";
    }
    if (t.content.find(" = ") != std::string::npos && (cls == "talp-vt" || cls == "talp-lt" || cls == "talp-bt"))
        return "value annotation";
    return "other";
}

// The second line of a text wrapped to two: the line before it has the same class, and stands 16 or
// 17 px above it (or, turned a quarter, 16 px to its left).
bool second_line(const TextAt* before, const TextAt& t) {
    if (before == nullptr || text_attribute(before->attributes, "class") != text_attribute(t.attributes, "class"))
        return false;
    static const std::regex turned("translate\\(([-0-9.]+),([-0-9.]+)\\) rotate\\(-90\\)");
    std::smatch a, b;
    const std::string ta = text_attribute(before->attributes, "transform").value_or("");
    const std::string tb = text_attribute(t.attributes, "transform").value_or("");
    if (std::regex_search(ta, a, turned) && std::regex_search(tb, b, turned))
        return a[2] == b[2] && std::stod(b[1].str()) - std::stod(a[1].str()) == 16;
    const auto xa = attribute(before->attributes, "x"), xb = attribute(t.attributes, "x");
    const auto ya = attribute(before->attributes, "y"), yb = attribute(t.attributes, "y");
    return xa && xb && ya && yb && *xa == *xb && (*yb - *ya == 16 || *yb - *ya == 17);
}

TEST(FigureTextWhole, NoTitleAxisTitleOrValueAnnotationEndsInAnEllipsis) {
    std::map<std::string, size_t> cut_by_role, judged_by_role;
    size_t cut_after_two_lines = 0;
    std::vector<std::string> faults;
    for (const LabelledFigure& figure : every_figure()) {
        std::vector<TextAt> texts;
        with_text_ids(figure.entry.svg, texts);
        for (size_t k = 0; k < texts.size(); ++k) {
            const TextAt& t = texts[k];
            const std::string role = role_of(t);
            ++judged_by_role[role];
            if (!ends_in_ellipsis(t.content)) continue;
            // A text that filled two lines and still did not fit may end its second line in "…".
            if (role != "other" && second_line(k > 0 ? &texts[k - 1] : nullptr, t)) {
                ++cut_after_two_lines;
                continue;
            }
            ++cut_by_role[role];
            if (role != "other")
                faults.push_back(fmt::format("{}#{}: the {} \"{}\" is cut", figure.label, figure.entry.slug, role,
                                             t.content));
        }
    }
    for (const auto& [role, judged] : judged_by_role)
        std::cout << fmt::format("{}: {} texts, {} end in an ellipsis\n", role, judged, cut_by_role[role]);
    std::cout << fmt::format("{} texts end their second line in an ellipsis, too long for two lines\n",
                             cut_after_two_lines);
    EXPECT_GT(judged_by_role["axis title"], 100u);
    EXPECT_GT(judged_by_role["title"], 50u);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST(FigureTextWhole, NoCaptionFollowsANumberWithMoreThanThreeDots) {
    static const std::regex number_then_dots("[0-9]\\.{4,}");
    size_t captions = 0;
    for (const LabelledFigure& figure : every_figure()) {
        if (figure.entry.caption.empty()) continue;
        ++captions;
        EXPECT_FALSE(std::regex_search(figure.entry.caption, number_then_dots))
            << figure.label << "#" << figure.entry.slug << ": " << figure.entry.caption;
    }
    EXPECT_GT(captions, 50u);
}

// ---- Labels side by side: a chart's categories, a grid's rows and columns ----

bool is_cut(std::string_view s) {
    return s.ends_with("...") || s.ends_with("\u2026") || s.starts_with("..") || s.starts_with("\u2026");
}

struct SideLabel {
    std::string text, anchor;
    double x = 0, y = 0, width = 0, font_px = 0;
};

// The upright labels of the classes that name categories, rows and columns, with their drawn widths.
std::vector<SideLabel> side_labels(const std::string& svg) {
    std::vector<TextAt> texts;
    with_text_ids(svg, texts);
    std::vector<SideLabel> labels;
    for (const TextAt& t : texts) {
        const std::string cls = text_attribute(t.attributes, "class").value_or("");
        if ((cls != "talp-t" && cls != "talp-lt") || t.attributes.find("transform=") != std::string::npos) continue;
        const auto x = attribute(t.attributes, "x"), y = attribute(t.attributes, "y");
        if (!x || !y) continue;
        tal::ClassFont font = tal::class_font(cls);
        const std::string style = text_attribute(t.attributes, "style").value_or("");
        if (const size_t at = style.find("font-size:"); at != std::string::npos)
            font.font_px = std::strtod(style.c_str() + at + 10, nullptr);
        const std::string& shown = t.content;
        labels.push_back({shown, text_attribute(t.attributes, "text-anchor").value_or("start"), *x, *y,
                          tal::figure_text_width(shown, font.font_px, font.face), font.font_px});
    }
    return labels;
}

struct SideFaults {
    size_t cut = 0;
    std::vector<std::string> faults;
};

// Labels centred side by side on one baseline (categories, columns) and labels ending at one x down
// the left (rows): a cut one must not read like a neighbour, and must have needed its cut: its room
// (the distance to its neighbours' centres, or from the document's edge to its end) holds no more
// than two more of its characters, or a word more where it is cut at a word.
SideFaults judge_side_labels(const std::string& where, const std::string& svg) {
    SideFaults out;
    const std::vector<SideLabel> labels = side_labels(svg);
    std::map<double, std::vector<const SideLabel*>> lines, rows;
    for (const SideLabel& l : labels) {
        if (l.anchor == "middle") lines[l.y].push_back(&l);
        if (l.anchor == "end") rows[l.x].push_back(&l);
    }
    auto judge = [&](const std::vector<const SideLabel*>& run, bool across) {
        for (size_t i = 0; i < run.size(); ++i) {
            const SideLabel& l = *run[i];
            if (!is_cut(l.text)) continue;
            ++out.cut;
            for (size_t j : {i - 1, i + 1})
                if (j < run.size() && run[j]->text == l.text)
                    out.faults.push_back(fmt::format("{}: \"{}\" reads like its neighbour", where, l.text));
            double room = l.x;  // a row label runs from the document's edge to its end
            if (across) {
                if (run.size() < 2) continue;
                room = 1e9;
                for (size_t j : {i - 1, i + 1})
                    if (j < run.size()) room = std::min(room, std::fabs(run[j]->x - l.x));
            }
            const double spare = room - l.width;
            // A label of several words is cut at a blank, and may leave less room than the word it
            // drops ("EMALKNPGSD…" for "EMALKNPGSD (given)"). The document does not hold the dropped
            // word: a cut that keeps a start of four characters or more may leave room for a word of five
            // wide letters; any other cut, for two characters at most.
            const bool at_a_word = l.text.ends_with("\u2026") && tal::text::char_count(l.text) >= 5;
            const double allowed = (at_a_word ? 5 : 2) *
                                   tal::figure_text_width("M", l.font_px, tal::FigureFace::sans_bold);
            if (spare > allowed)
                out.faults.push_back(fmt::format("{}: \"{}\" is cut with {:.0f} px of room to spare", where, l.text,
                                                 spare));
        }
    };
    for (auto& [y, run] : lines) {
        std::sort(run.begin(), run.end(), [](const SideLabel* a, const SideLabel* b) { return a->x < b->x; });
        judge(run, true);
    }
    for (auto& [x, run] : rows) {
        std::sort(run.begin(), run.end(), [](const SideLabel* a, const SideLabel* b) { return a->y < b->y; });
        // Rows stand one above the other: they are side by side only when two or more share an end.
        if (run.size() >= 2) judge(run, false);
    }
    return out;
}

TEST(FigureSideLabels, ACutLabelNeededItsCutAndTellsItsNeighboursApart) {
    size_t cut = 0;
    std::vector<std::string> faults;
    for (const LabelledFigure& figure : every_figure()) {
        SideFaults judged = judge_side_labels(figure.label + "#" + figure.entry.slug, figure.entry.svg);
        cut += judged.cut;
        for (std::string& f : judged.faults) faults.push_back(std::move(f));
    }
    size_t cut_titles = 0;
    for (const LabelledFigure& figure : every_figure()) cut_titles += figure.entry.title.ends_with("...");
    std::cout << fmt::format("{} figures: {} category, row or column labels and {} record titles are cut\n",
                             every_figure().size(), cut, cut_titles);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// Kimura's example compares AAAAAAAAAA with AAAAAAAGGC: the prefixes of a run of one letter end
// alike, so the grid's rows and columns must still read apart.
TEST(FigureSideLabels, KimuraGridRowsAndColumnsReadApart) {
    const LabelledFigure* grid = nullptr;
    for (const LabelledFigure& figure : every_figure())
        if (figure.label == "bio_kimura_distance" && figure.entry.svg.find("talp-hp") != std::string::npos) {
            grid = &figure;
            break;
        }
    ASSERT_NE(grid, nullptr) << "the Kimura distance draws no prefix grid";
    std::vector<std::string> rows, columns;
    for (const SideLabel& l : side_labels(grid->entry.svg)) {
        if (l.anchor == "end") rows.push_back(l.text);
        if (l.anchor == "middle" && l.y > 200) columns.push_back(l.text);
    }
    EXPECT_EQ(rows.size(), 10u);
    EXPECT_EQ(columns.size(), 10u);
    for (const std::vector<std::string>* side : {&rows, &columns}) {
        std::vector<std::string> sorted = *side;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
            << fmt::format("{}", fmt::join(*side, " | "));
    }
}

}  // namespace
