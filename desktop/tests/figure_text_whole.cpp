// Over every figure of every worked example: no title, axis title or value annotation ends in an
// ellipsis. Each of those is written whole when it fits the room its figure has, and otherwise gives
// way by its own rule (an axis title drops its aside, then wraps; a title wraps, then shortens at a
// word; a value annotation keeps its value): none of those ends in "…" while the whole text fits,
// so none ends in "…" unless it filled two lines and was still too long. Labels of sequences, taxa and
// symbols keep their own shortening and are not judged here. Captions never end a number in "....".
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "figure_corpus.hpp"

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

}  // namespace
