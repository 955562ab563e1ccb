// The figure over every choice of a choice input, and the series figure of list outputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures_fixtures.hpp"
#include "tal/figures/choice.hpp"
#include "tal/figures/series.hpp"

namespace {

using tal::AnswerOutput;
using tal::InputValue;
using tal::json::Value;

bool has(const std::string& svg, const std::string& part) { return svg.find(part) != std::string::npos; }

// Solves the stub capability once and keeps everything the figure needs in the context. A test
// calls answer() first, may then edit the context to stage a case, and finally draws with a fresh
// budget.
struct Choice : ::testing::Test {
    tal::Model model = figfix::demo_model();
    tal::EngineFigureContext context;
    void SetUp() override {
        // The stub's state lives outside the fixture, so it is cleared before each test to keep
        // one test's rows from reaching the next.
        figfix::t_demo = {};
        figfix::t_demo.rows = [](const tal::TypedInputs& in) {
            // A gives 1 and any other method 2.5; a missing method counts as A.
            std::string method = in.count("method") ? std::get<std::string>(in.at("method").value) : "A";
            return std::vector<tal::OutputRow>{{"y", Value::number(method == "A" ? 1.0 : 2.5)}};
        };
    }
    // The inputs are moved into the context last because the solve still needs them. A failed
    // assertion leaves only this helper, not the calling test, so the context then keeps its
    // earlier content.
    void answer(tal::InputList inputs) {
        tal::SolveOutcome baseline = tal::solve(model, "bio_demo", inputs, std::nullopt);
        ASSERT_EQ(baseline.outcome, tal::OutcomeCode::Solved) << baseline.message;
        context.outputs = tal::answer_outputs(model, "bio_demo", baseline);
        context.tracked = tal::tracked_quantities(context.outputs, "y");
        context.input_specs = tal::input_specs(model, "bio_demo");
        context.inputs = std::move(inputs);
    }
    // Every call starts a new count, so "used" tells what a single figure has spent.
    tal::FigureBudget budget(uint64_t limit) {
        tal::FigureBudget b = tal::make_figure_budget(model, "bio_demo", std::nullopt, limit, std::nullopt, false);
        tal::use_cached_baseline(b, 2000);
        return b;
    }
};

TEST_F(Choice, EveryChoiceWithTheUsersOwnHighlighted) {
    // The blanks and the lower case are deliberate: " b " has to be recognised as the choice "B".
    answer({{"method", InputValue::text(" b ")}});
    tal::FigureBudget b = budget(400);
    auto figure = tal::choice_figure(context, b);
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->title, "The result for each choice of model");
    EXPECT_EQ(figure->caption,
              "The result for every choice of method, every other input as you entered it "
              "(highlighted: your choice). A: 1; B: 2.5.");
    EXPECT_EQ(b.used, 1u);  // the user's own choice is the baseline
    EXPECT_TRUE(has(figure->body, "class=\"talp-b4\""));
    // The user's bar has the class talp-b and the others talp-b4. Bars follow the order of the
    // choices, so with B chosen the bar of A, a talp-b4, comes first. The closing quote in the
    // second search keeps it from matching talp-b4.
    EXPECT_LT(figure->body.find("talp-b4"), figure->body.find("talp-b\""));
}

TEST_F(Choice, BooleanChoicesRefusalsAndTooFewEvaluations) {
    answer({{"method", InputValue::text("A")}});
    context.inputs = {{"method", InputValue::text("True ")}};  // as typed; the baseline is the answer for it
    // Entry 5 is the spec of "method". The list is filled by answer(), which also undoes such
    // edits when it is called again.
    context.input_specs[5].type = "boolean";
    context.input_specs[5].choices = {"true", "false"};
    // The model refuses "false", so only the user's own choice has a value: no figure.
    tal::FigureBudget b = budget(400);
    EXPECT_FALSE(tal::choice_figure(context, b));
    // A refused evaluation is still counted.
    EXPECT_EQ(b.used, 1u);
    context.input_specs[5].choices = {"true", "B"};
    tal::FigureBudget again = budget(400);
    auto highlighted = tal::choice_figure(context, again);
    ASSERT_TRUE(highlighted);
    // Now the user's choice is the first one, so the order of the two classes is reversed.
    EXPECT_LT(highlighted->body.find("class=\"talp-b\""), highlighted->body.find("class=\"talp-b4\""));

    answer({{"method", InputValue::text("A")}});
    context.input_specs[5].type = "choice";
    // The model has no choice C, but A and B give two values, which is enough for a figure; C is
    // reported in the caption instead of being dropped.
    context.input_specs[5].choices = {"A", "B", "C"};
    tal::FigureBudget wide = budget(400);
    auto figure = tal::choice_figure(context, wide);
    ASSERT_TRUE(figure);
    EXPECT_NE(figure->caption.find("C: no answer"), std::string::npos) << figure->caption;

    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(i == 0 ? "A" : i == 1 ? "B" : "X" + std::to_string(i));
    context.input_specs[5].choices = twelve;
    // Twelve choices need eleven evaluations besides the baseline, one more than the ten allowed.
    // The figure is given up before anything is spent, not drawn in part.
    tal::FigureBudget ten = budget(10);
    EXPECT_FALSE(tal::choice_figure(context, ten));
    EXPECT_EQ(ten.used, 0u);
    // Thirteen choices are too many even with 400 evaluations to spend, so the number of choices
    // has a limit of its own, also tested before the first evaluation.
    twelve.push_back("X12");
    context.input_specs[5].choices = twelve;
    tal::FigureBudget plenty = budget(400);
    EXPECT_FALSE(tal::choice_figure(context, plenty));
    EXPECT_EQ(plenty.used, 0u);
}

// The text must be valid JSON, since the result is dereferenced without a check.
Value parse(const char* text) { return *tal::json::parse(text).value; }

// No model or inputs are set: the series figure works from the outputs already computed. Each
// output is written as name, unit, meaning and value.
tal::EngineFigureContext context_of(std::vector<AnswerOutput> outputs) {
    tal::EngineFigureContext context;
    context.outputs = std::move(outputs);
    context.answer_summary = "summary";
    return context;
}

TEST(Series, AgainstAnIncreasingList) {
    auto figure = tal::series_figure(context_of(
        {{"t", "s", "time", parse("[0, 1, 2, 3]")}, {"c", "M", "concentration", parse("[1.0, 0.5, 0.25, 0.125]")}}));
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->caption, "The computed c plotted against t (4 points, from your inputs).");
    EXPECT_EQ(figure->title, "Concentration against time");
    // x 0..3 and y 0..1 with margins: the first stem runs from the zero line up to its dot.
    EXPECT_TRUE(has(figure->body, "<line class=\"talp-g\" x1=\"117.9\" y1=\"265.5\" x2=\"117.9\" y2=\"56.5\"/>"))
        << figure->body;
    // The searches above see only fragments; rendering the complete document shows that the markup
    // also holds together.
    figfix::Rendered r = figfix::render_svg(tal::svg_document("talr-t-1", "t", "d", 340, figure->body));
    EXPECT_TRUE(r.ok) << r.error;
}

TEST(Series, EntryCharts) {
    // A list with one entry and a list that mixes numbers with text are both unusable, so nothing
    // is left to draw.
    EXPECT_FALSE(tal::series_figure(context_of({{"a", "", "", parse("[1]")}, {"b", "", "", parse("[1, \"x\"]")}})));
    auto together = tal::series_figure(
        context_of({{"t", "", "", parse("[1, 2, 3, 4]")}, {"k", "", "", parse("[5, 6, 7, 8]")}}));
    ASSERT_TRUE(together);
    // Both lists share one chart by entry, but the caption spells out the numbers of the first
    // list only.
    EXPECT_EQ(together->caption, "Every entry of t, k as computed for your inputs (4 entries, t first: 1, 2, 3, 4).");
    EXPECT_EQ(together->title, "The computed t, k");
    EXPECT_TRUE(has(together->body, ">Value</text>"));
    auto short_lists = tal::series_figure(
        context_of({{"t", "", "", parse("[0, 1, 2]")}, {"c", "", "", parse("[0.5, 0.25, 0.1]")}}));
    ASSERT_TRUE(short_lists);
    // With three entries in each list, only t is charted and c is not mentioned.
    EXPECT_EQ(short_lists->caption, "Every entry of t as computed for your inputs (3 entries: 0, 1, 2).");

    std::string twelve = "[", fifty = "[";
    // The values i * 3 % 7 run 0, 3, 6, 2, 5, 1, 4 and repeat. They never form an increasing list,
    // so neither text can serve as the horizontal axis of a plot.
    for (int i = 0; i < 50; ++i) {
        if (i < 12) twelve += (i ? ", " : "") + std::to_string(i * 3 % 7);
        fifty += (i ? ", " : "") + std::to_string(i * 3 % 7);
    }
    twelve += "]";
    fifty += "]";
    // The list of names has as many entries as v and supplies the labels under its bars.
    auto listed = tal::series_figure(context_of(
        {{"v", "", "", parse(twelve.c_str())},
         {"names", "", "",
          parse(
              R"(["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa", "lambda", "a very long name"])")}}));
    ASSERT_TRUE(listed);
    // Twelve values are too many for the caption, which ends in an ellipsis.
    EXPECT_NE(listed->caption.find(", ...)."), std::string::npos) << listed->caption;
    // Twelve slots of 34 px: a name is drawn whole where it fits a size smaller, else cut to its slot.
    EXPECT_TRUE(has(listed->body, ">beta</text>"));
    EXPECT_TRUE(has(listed->body, ">alp\u2026</text>"));
    // A name of several words is cut only at a blank.
    EXPECT_TRUE(has(listed->body, ">a\u2026</text>")) << listed->body;
    auto line = tal::series_figure(context_of({{"v", "", "", parse(fifty.c_str())}}));
    ASSERT_TRUE(line);
    // Fifty entries are drawn as one line instead of fifty bars.
    EXPECT_TRUE(has(line->body, "<path class=\"talp-c\""));
    EXPECT_FALSE(has(line->body, "<rect class=\"talp-b\""));
}

}  // namespace
