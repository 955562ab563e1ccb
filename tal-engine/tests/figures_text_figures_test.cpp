// Figures of text inputs: prefixes of a text and letter shifts between a text and a text answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures_fixtures.hpp"
#include "tal/figures/text_figures.hpp"

namespace {

using tal::InputValue;
using tal::json::Value;

// Lengths are spread evenly from 1 to the text's size: 10 in 4 steps gives 1, 4, 7, 10. A count
// above the size is reduced to it, and a count of 1 keeps the whole text. For 4 in 3 the middle is
// 2.5, which becomes 2.
TEST(PrefixLengths, SpreadFromOneToTheWholeText) {
    EXPECT_EQ(tal::prefix_lengths(10, 4), (std::vector<size_t>{1, 4, 7, 10}));
    EXPECT_EQ(tal::prefix_lengths(3, 40), (std::vector<size_t>{1, 2, 3}));
    EXPECT_EQ(tal::prefix_lengths(5, 1), (std::vector<size_t>{5}));
    EXPECT_EQ(tal::prefix_lengths(4, 3), (std::vector<size_t>{1, 2, 4}));
}

// The grid cuts a prefix to its room; each carries its length, which stands for it where the last
// letters of neighbouring prefixes read alike.
TEST(PrefixLabels, WholePrefixesWithTheirLengthsAsMarks) {
    const tal::GridLabels labels = tal::prefix_labels("abcdefghij", {6, 10});
    EXPECT_EQ(labels.texts, (std::vector<std::string>{"abcdef", "abcdefghij"}));
    EXPECT_EQ(labels.marks, (std::vector<std::string>{"6", "10"}));
}

// Of the five inputs, a is too short, b holds a hyphen, and x has no spec. c sits exactly on the
// upper limit with 400 characters, and d shows that letters beyond ASCII count as letters.
TEST(PrefixTextInputs, LettersAndBlanksOfThreeTo400Characters) {
    std::vector<tal::InputSpec> specs(4);
    const char* names[] = {"a", "b", "c", "d"};
    for (size_t i = 0; i < 4; ++i) {
        specs[i].symbol = names[i];
        specs[i].type = "text";
    }
    auto found = tal::prefix_text_inputs({{"a", InputValue::text("AC")},
                                          {"b", InputValue::text("AC-GT")},
                                          {"c", InputValue::text(std::string(200, 'A') + std::string(200, ' '))},
                                          {"x", InputValue::text("ACGT")},
                                          {"d", InputValue::text("Ärger über")}},
                                         specs);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].first, "c");
    EXPECT_EQ(found[1].first, "d");
    // Three characters are long enough, so it is the digit that excludes this text.
    EXPECT_TRUE(tal::prefix_text_inputs({{"a", InputValue::text("AC1")}}, specs).empty());
}

// Builds the context by hand with one text input, seq, and the given outputs. No model or budget
// takes part, since the shift figure is worked out from the two texts.
tal::EngineFigureContext shift_context(const char* input, std::vector<tal::AnswerOutput> outputs) {
    tal::EngineFigureContext context;
    tal::InputSpec spec;
    spec.symbol = "seq";
    spec.type = "text";
    context.input_specs = {spec};
    context.inputs = {{"seq", InputValue::text(input)}};
    context.outputs = std::move(outputs);
    return context;
}

// Reads the labels under the bars in drawing order. They are recognised by their exact y position
// and anchor, so a change of the figure's layout makes this return an empty list.
std::vector<std::string> bar_labels(const std::string& svg) {
    std::vector<std::string> labels;
    const std::string open = "y=\"298\" text-anchor=\"middle\">";
    for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
        size_t start = at + open.size();
        labels.push_back(svg.substr(start, svg.find('<', start) - start));
    }
    return labels;
}

TEST(LetterShifts, ShiftsAlongTheAlphabet) {
    auto abc = tal::letter_shift_figure(shift_context("abc", {{"out", "", "", Value::string("BCD")}}));
    ASSERT_TRUE(abc);
    // A label joins the input letter with the output letter at the same position, in the case each
    // was written. The shift itself ignores case: a to B is one place.
    EXPECT_EQ(bar_labels(abc->body), (std::vector<std::string>{"aB", "bC", "cD"}));
    // Each bar's value, 1, written over it.
    const size_t value = abc->body.find("<text class=\"talp-bt\"");
    ASSERT_NE(value, std::string::npos);
    EXPECT_EQ(abc->body.substr(abc->body.find('>', value), 9), ">1</text>");
    EXPECT_EQ(abc->title, "How far each letter of seq moves");
    EXPECT_EQ(abc->caption,
              "For each letter of seq and the same position of out: how many places along the "
              "alphabet (A to Z, wrapping round) it moved.");
    // The shift wraps round: X is at 23 and A at 0, and 0 - 23 taken modulo 26 is 3.
    auto wrap = tal::letter_shift_figure(shift_context("XYZ", {{"out", "", "", Value::string("ABC")}}));
    ASSERT_TRUE(wrap);
    EXPECT_NE(wrap->body.find(">3</text>"), std::string::npos);
    auto rot = tal::letter_shift_figure(shift_context("hello world", {{"out", "", "", Value::string("Uryyb Jbeyq")}}));
    ASSERT_TRUE(rot);
    // The blank between the words gets no bar, so 11 characters give 10 labels.
    EXPECT_EQ(bar_labels(rot->body).size(), 10u);
    // An output equal but for case is passed over for the next one.
    auto next = tal::letter_shift_figure(
        shift_context("acgt", {{"same", "", "", Value::string("ACGT")}, {"comp", "", "", Value::string("TGCA")}}));
    ASSERT_TRUE(next);
    EXPECT_NE(next->caption.find("position of comp"), std::string::npos);
    // A single letter is too little for a figure.
    EXPECT_FALSE(tal::letter_shift_figure(shift_context("a", {{"out", "", "", Value::string("B")}})));
    // Three sizes are told apart: up to 40 letters are drawn whole, 41 are cut to the first 40
    // with a remark in the caption, and 401 give no figure.
    std::string long_in(41, 'a'), long_out(41, 'b');
    auto capped = tal::letter_shift_figure(shift_context(long_in.c_str(), {{"out", "", "", Value::string(long_out)}}));
    ASSERT_TRUE(capped);
    EXPECT_NE(capped->caption.find(" (first 40 letters)."), std::string::npos);
    std::string too_long(401, 'a'), too_long_out(401, 'b');
    EXPECT_FALSE(
        tal::letter_shift_figure(shift_context(too_long.c_str(), {{"out", "", "", Value::string(too_long_out)}})));
    // The capped figure is the one rendered because it has the largest number of bars in this
    // test.
    figfix::Rendered r = figfix::render_svg(tal::svg_document("talr-t-1", "t", "d", 340, capped->body));
    EXPECT_TRUE(r.ok) << r.error;
}

TEST(PrefixFigure, LineOfTheAnswerOverPrefixLengths) {
    tal::Model model = figfix::demo_model();
    // There is no fixture here to reset the stub, so rows left by an earlier test are cleared
    // before new ones are set.
    figfix::t_demo = {};
    figfix::t_demo.rows = [](const tal::TypedInputs& in) {
        std::string label = std::get<std::string>(in.at("label").value);
        // The answer is the square of the length, so the whole text "abcdef" gives the 36 quoted
        // in the caption.
        return std::vector<tal::OutputRow>{{"y", Value::number(static_cast<double>(label.size() * label.size()))}};
    };
    tal::InputList inputs = {{"label", InputValue::text("abcdef")}};
    // Solved after the rows are set, so that the baseline is the last point of the same line.
    tal::SolveOutcome baseline = tal::solve(model, "bio_demo", inputs, std::nullopt);
    tal::EngineFigureContext context;
    context.outputs = tal::answer_outputs(model, "bio_demo", baseline);
    context.tracked = tal::tracked_quantities(context.outputs, "y");
    context.input_specs = tal::input_specs(model, "bio_demo");
    context.inputs = inputs;
    tal::FigureBudget b = tal::make_figure_budget(model, "bio_demo", std::nullopt, std::nullopt, std::nullopt, false);
    tal::use_cached_baseline(b, 2000);
    auto figure = tal::prefix_figure(context, b);
    ASSERT_TRUE(figure);
    // Six letters give the lengths 1 to 6, and the first five are evaluated.
    EXPECT_EQ(b.used, 5u);  // the whole text is the baseline
    EXPECT_EQ(figure->title, "The result for growing prefixes of label");
    EXPECT_EQ(figure->caption,
              "The result for the first 1, 2, ... letters of label; the last point is your full "
              "input (y = 36).");
    EXPECT_NE(figure->body.find(">your full input</text>"), std::string::npos);
}

}  // namespace
