// The probe of sweep candidates and the curve figure, on the synthetic model: y and z follow x
// unless a test answers other rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "figures_fixtures.hpp"
#include "tal/figures/curve.hpp"
#include "tal/figures/probe.hpp"

namespace {

using tal::InputValue;
using tal::SweepCandidate;
using tal::json::Value;

// A missing x reads as 1.0, so rows can be computed in tests that enter n alone. An x that is
// present must already be a double: "2 m" arrives here as 2.0, and std::get throws for another
// type.
double x_of(const tal::TypedInputs& inputs) {
    auto it = inputs.find("x");
    return it == inputs.end() ? 1.0 : std::get<double>(it->second.value);
}

// n is stored as int64_t and widened to double so that it can be added to x or compared. A missing
// n counts as 0 and leaves a sum such as x + n at x.
double n_of(const tal::TypedInputs& inputs) {
    auto it = inputs.find("n");
    return it == inputs.end() ? 0.0 : static_cast<double>(std::get<int64_t>(it->second.value));
}

// Tests first set the stub's rows if they need their own, then call answer to fill the context,
// and then take a budget. Reversing the first two would give a context whose baseline comes from
// other rows than the sweep.
struct Sweeps : ::testing::Test {
    tal::Model model = figfix::demo_model();
    tal::EngineFigureContext context;
    // Inputs seen by a recording rows callback, in call order. The baseline solve inside answer
    // goes through the same callback, so tests clear this afterwards.
    std::vector<double> tried;
    // The stub's state outlives a test, and some callbacks capture this fixture by pointer.
    // Resetting it here keeps a test from calling into a fixture that is already destroyed.
    void SetUp() override { figfix::t_demo = {}; }

    // The context of the baseline answer for these inputs, as the builder makes it.
    void answer(tal::InputList inputs) {
        tal::SolveOutcome baseline = tal::solve(model, "bio_demo", inputs, std::nullopt);
        // A fatal assertion needs a function returning void, so the result is left in context. On
        // failure the lines below do not run.
        ASSERT_EQ(baseline.outcome, tal::OutcomeCode::Solved) << baseline.message;
        context.outputs = tal::answer_outputs(model, "bio_demo", baseline);
        context.primary_name = "y";
        // Needs the outputs set above, and the summary below needs these tracked quantities in
        // turn, so the order of the assignments matters.
        context.tracked = tal::tracked_quantities(context.outputs, "y");
        context.text_output_name = tal::text_output_name(context.outputs);
        context.answer_summary = tal::answer_summary(context.outputs, "y", context.tracked);
        context.input_specs = tal::input_specs(model, "bio_demo");
        // Moved last, because the solve above still reads the inputs.
        context.inputs = std::move(inputs);
    }
    tal::FigureBudget budget(std::optional<uint64_t> limit = std::nullopt) {
        tal::FigureBudget b = tal::make_figure_budget(model, "bio_demo", std::nullopt, limit, std::nullopt, false);
        tal::use_cached_baseline(b, 2000);
        return b;
    }
    std::vector<SweepCandidate> candidates(tal::FigureBudget& b) {
        // The evaluations left are read at the time of the call, so anything spent on the budget
        // beforehand influences what is collected.
        return tal::collect_candidates(context.inputs, context.input_specs, tal::evaluations_left(b));
    }
};

// Two inputs are entered, yet one candidate comes back. With 9 evaluations left the probe is
// skipped, and the first candidate takes over the context's whole tracked list and its text output
// for shading.
TEST_F(Sweeps, FewEvaluationsKeepTheFirstCandidateUnprobed) {
    answer({{"x", InputValue::text("2 m")}, {"n", InputValue::integer(3)}});
    tal::FigureBudget b = budget(10);  // 9 left after one evaluation
    ASSERT_TRUE(tal::evaluate_point(b, context.inputs));
    ASSERT_EQ(tal::evaluations_left(b), 9u);
    auto ranked = tal::probe_candidates(context, b, candidates(b));
    ASSERT_EQ(ranked.size(), 1u);
    EXPECT_EQ(ranked[0].name, "x");
    EXPECT_EQ(ranked[0].tracked, context.tracked);
    EXPECT_EQ(ranked[0].shade_by, "note");
    // Still the one evaluation made by the test itself, which shows that probe_candidates spent
    // nothing.
    EXPECT_EQ(b.used, 1u);
}

TEST_F(Sweeps, AWholeNumberWithTwoEvaluationsLeftGetsFixedValues) {
    answer({{"n", InputValue::integer(40)}});
    // The candidate is built by hand, so its range and flags are exactly those set here and do not
    // depend on the model's input specs.
    SweepCandidate c;
    c.name = "n";
    c.value = 40;
    c.integer = true;
    tal::FigureBudget b = budget(2);
    auto ranked = tal::probe_candidates(context, b, {c});
    ASSERT_EQ(ranked.size(), 1u);
    // The order is one of preference: 20 is half of 40, 10 and 30 are its quarters, and 5, 15 and
    // 35 are eighths. Eight values are returned though two evaluations are left, so the list is
    // not cut to the budget here.
    EXPECT_EQ(ranked[0].explicit_values, (std::vector<double>{20, 10, 30, 5, 15, 3, 35, 1}));
    EXPECT_TRUE(ranked[0].geometric);
    c.has_minimum = true;
    c.minimum = 12;
    // With a minimum of 12, the values 10, 5, 3 and 1 drop out and the others keep their order.
    EXPECT_EQ(tal::probe_candidates(context, b, {c})[0].explicit_values, (std::vector<double>{20, 30, 15, 35}));
    SweepCandidate plain;
    plain.value = 2;
    tal::FigureBudget five = budget(5);
    // A candidate that is not a whole number gets factors of its value instead: 0.7 × 2 = 1.4 and
    // 1.3 × 2 = 2.6.
    EXPECT_EQ(tal::probe_candidates(context, five, {plain})[0].explicit_values, (std::vector<double>{1.4, 2.6}));
}

// A factor of zero stays zero, so the probe has to use absolute distances here. The stub holds y
// at 0 until x is 3 away, which makes the probe run through its stages to the last pair.
TEST_F(Sweeps, ZeroIsProbedLocallyThenByHalfStepsThenWide) {
    figfix::t_demo.rows = [this](const tal::TypedInputs& in) {
        double x = x_of(in);
        tried.push_back(x);
        return std::vector<tal::OutputRow>{{"y", Value::number(std::fabs(x) >= 3 ? x : 0.0)}};
    };
    answer({{"x", InputValue::text("0 m")}});
    tried.clear();
    tal::FigureBudget b = budget();
    auto ranked = tal::probe_candidates(context, b, candidates(b));
    // The pair ±0.5 appears twice, once in the local stage and once as the half step: values are
    // not remembered between stages. The move at ±3 is found in the wide stage, hence wide is set
    // and step is not.
    EXPECT_EQ(tried, (std::vector<double>{-0.5, 0.5, -0.05, 0.05, -0.5, 0.5, -1, 1, -3, 3}));
    ASSERT_EQ(ranked.size(), 1u);
    EXPECT_TRUE(ranked[0].wide);
    EXPECT_FALSE(ranked[0].step);
}

// The constant y makes each group fail, so the recorded list shows the full ladder of attempts.
// Around 3 it goes to 2 and 4, then 1 and 5, then 0 and 6; the entered 3 itself is absent.
TEST_F(Sweeps, WholeNumbersStayInTheirSpanAndNeverRetryTheirValue) {
    figfix::t_demo.rows = [this](const tal::TypedInputs& in) {
        tried.push_back(n_of(in));
        return std::vector<tal::OutputRow>{{"y", Value::number(1.0)}};
    };
    answer({{"n", InputValue::integer(3)}});
    tried.clear();
    tal::FigureBudget b = budget();
    EXPECT_TRUE(tal::probe_candidates(context, b, candidates(b)).empty());  // nothing moves
    // s = max(1, round(0.4 × 3)) = 1 repeats the group of ±1; ±4 and ±6 keep only 7 inside [0, 7].
    EXPECT_EQ(tried, (std::vector<double>{2, 4, 2, 4, 1, 5, 0, 6, 7}));
}

// y stays at 1, while the note turns from "low" at the entered x = 2 to "high" above 2.5. A
// candidate can thus be kept for shading with no number to track.
TEST_F(Sweeps, AChangedTextAloneIsAcceptedAndShades) {
    figfix::t_demo.rows = [](const tal::TypedInputs& in) {
        return std::vector<tal::OutputRow>{{"y", Value::number(1.0)},
                                           {"note", Value::string(x_of(in) > 2.5 ? "high" : "low")}};
    };
    answer({{"x", InputValue::text("2 m")}});
    tal::FigureBudget b = budget();
    auto ranked = tal::probe_candidates(context, b, candidates(b));
    ASSERT_EQ(ranked.size(), 1u);
    EXPECT_EQ(ranked[0].shade_by, "note");
    EXPECT_TRUE(ranked[0].tracked.empty());
}

// The context's primary output is y, but y is fixed at 5 and z = x + n carries the change. The
// probe therefore replaces the tracked quantity with z.
TEST_F(Sweeps, TheQuantityThatMovesIsTrackedAndEqualScoresKeepTheirOrder) {
    figfix::t_demo.rows = [](const tal::TypedInputs& in) {
        return std::vector<tal::OutputRow>{{"y", Value::number(5.0)}, {"z", Value::number(x_of(in) + n_of(in))}};
    };
    answer({{"x", InputValue::text("2 m")}, {"n", InputValue::integer(2)}});
    tal::FigureBudget b = budget();
    auto ranked = tal::probe_candidates(context, b, candidates(b));
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(ranked[0].tracked, (std::vector<tal::QuantityRef>{{"z", std::nullopt}}));
    // Both move z from 4 by a ratio: x to 0.6 × 2 gives 0.8/7.2; n to 1 gives 1/7; the larger comes first.
    EXPECT_EQ(ranked[0].name, "n");
    // The ratio divides the change by the sum of both values. From 4 to 3.2 that is 0.8/7.2, about
    // 0.11; from 4 to 3 it is 1/7, about 0.14. So n overtakes x, which was entered first.
    EXPECT_EQ(ranked[1].name, "x");
}

TEST_F(Sweeps, CurveOfAMovingAnswer) {
    answer({{"x", InputValue::text("2 m")}});
    tal::FigureBudget b = budget();
    auto ranked = tal::probe_candidates(context, b, candidates(b));
    ASSERT_FALSE(ranked.empty());
    auto figure = tal::curve_figure(context, b, ranked[0], 9);
    ASSERT_TRUE(figure);
    // The title names the input by its meaning, "distance", whereas the caption checked below uses
    // its symbol, x.
    EXPECT_EQ(figure->title, "The result as distance varies");
    EXPECT_EQ(figure->caption.rfind("The result as x runs from ", 0), 0u) << figure->caption;
    EXPECT_NE(figure->caption.find(" Marked: your x = 2 m gives y = 4."), std::string::npos) << figure->caption;
    EXPECT_NE(figure->body.find("<path class=\"talp-c\""), std::string::npos);
    figfix::Rendered r = figfix::render_svg(
        tal::svg_document("talr-t-1", figure->title, figure->caption, 340, figure->body));
    EXPECT_TRUE(r.ok) << r.error;
}

TEST_F(Sweeps, FlatAnswersGiveNoCurveUnlessAnOutputShades) {
    figfix::t_demo.rows = [](const tal::TypedInputs&) {
        return std::vector<tal::OutputRow>{{"y", Value::number(1.0)}};
    };
    answer({{"x", InputValue::text("2 m")}});
    // Taken straight from the collection, because the probe would drop an input that moves
    // nothing. The tracked list and the shading output are therefore filled in by hand.
    SweepCandidate c = tal::collect_candidates(context.inputs, context.input_specs, 100).front();
    c.tracked = context.tracked;
    tal::FigureBudget b = budget();
    EXPECT_FALSE(tal::curve_figure(context, b, c, 9));
    c.tracked.clear();
    EXPECT_FALSE(tal::curve_figure(context, b, c, 9));  // nothing to plot: no evaluation made either

    figfix::t_demo.rows = [](const tal::TypedInputs& in) {
        return std::vector<tal::OutputRow>{{"y", Value::number(1.0)}, {"ok", Value::boolean(x_of(in) < 2.2)}};
    };
    // Answered again because the rows now include ok, and the context's outputs must know it
    // before it can shade.
    answer({{"x", InputValue::text("2 m")}});
    c.tracked = context.tracked;
    c.shade_by = "ok";
    auto shaded = tal::curve_figure(context, b, c, 9);
    ASSERT_TRUE(shaded);
    // With y flat, the title speaks of the shading output, and the caption has no "Marked"
    // sentence for the entered point.
    EXPECT_EQ(shaded->title, "Ok as distance varies");
    EXPECT_NE(shaded->caption.find(" Shaded by ok: yes, no."), std::string::npos) << shaded->caption;
    EXPECT_EQ(shaded->caption.find("Marked"), std::string::npos);
    EXPECT_NE(shaded->body.find("class=\"talp-s2\""), std::string::npos);
}

TEST_F(Sweeps, FiveShadeTextsSwitchTheShadingOff) {
    figfix::t_demo.rows = [](const tal::TypedInputs& in) {
        double x = x_of(in);
        return std::vector<tal::OutputRow>{{"y", Value::number(x)},
                                           {"band", Value::string(std::to_string(int(x * 2)))}};
    };
    answer({{"x", InputValue::text("2 m")}});
    SweepCandidate c = tal::collect_candidates(context.inputs, context.input_specs, 100).front();
    c.tracked = context.tracked;
    c.shade_by = "band";
    tal::FigureBudget b = budget();
    auto figure = tal::curve_figure(context, b, c, 9);
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->caption.find("Shaded"), std::string::npos);
    // The class is searched without its closing quote, so numbered shade classes such as talp-s2
    // are ruled out too.
    EXPECT_EQ(figure->body.find("talp-s"), std::string::npos);
}

// The stub answers for 3 and 4 alone, with y = 9 and 16. Two answers are enough for a figure, and
// the entered 3 must be one of them or the baseline would not be solved.
TEST_F(Sweeps, IntegersNeedTwoAnswersAndGapsAreCounted) {
    figfix::t_demo.rows = [](const tal::TypedInputs& in) {
        double n = n_of(in);
        if (n != 3 && n != 4) return std::vector<tal::OutputRow>{};  // no answer
        return std::vector<tal::OutputRow>{{"y", Value::number(n * n)}};
    };
    answer({{"n", InputValue::integer(3)}});
    SweepCandidate c = tal::collect_candidates(context.inputs, context.input_specs, 100).front();
    c.tracked = context.tracked;
    tal::FigureBudget b = budget();
    auto figure = tal::curve_figure(context, b, c, 9);
    ASSERT_TRUE(figure);
    // The caption's range and count cover the answered values, not the values that were tried.
    EXPECT_NE(figure->caption.find("runs from 3 to 4,"), std::string::npos) << figure->caption;
    EXPECT_NE(figure->caption.find("(2 solutions)"), std::string::npos) << figure->caption;
}

}  // namespace
