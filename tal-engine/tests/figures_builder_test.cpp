#include "tal/figures/builder.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "figures_fixtures.hpp"

namespace {

using tal::DrawnFigure;
using tal::FigureRecord;
using tal::GenericKinds;
using tal::InputValue;
using tal::SweepCandidate;

// Time stands still, so results here do not depend on the speed of the machine.
struct FakeClock final : tal::MonotonicClock {
    uint64_t now_us() const override { return 0; }
};

// Stand-in drawers: each one notes its call and draws when its name is in `drawing`.
struct StandIns {
    // Holds the names in call order, including drawers that drew nothing.
    std::vector<std::string> calls;
    std::set<std::string> drawing;
    // The number of points asked of each curve call, whether or not it drew.
    std::vector<size_t> curve_points;

    // The name doubles as the title, so a test can tell from a finished record which drawer made
    // it.
    std::optional<DrawnFigure> figure(const std::string& name) {
        calls.push_back(name);
        if (!drawing.count(name)) return std::nullopt;
        return DrawnFigure{name, "<g/>", "Drawn " + name + "."};
    }

    // Fills the table of drawers except for probe, which a test sets itself when it needs one. The
    // lambdas hold a pointer to this object, so it must outlive the table.
    GenericKinds kinds() {
        GenericKinds k;
        auto single = [this](std::string name) {
            // The name is captured by copy, because the parameter is gone once the outer lambda
            // returns.
            return [this, name](const tal::EngineFigureContext&, tal::FigureBudget&) { return figure(name); };
        };
        auto bars = [this](std::string name) {
            return [this, name](const tal::EngineFigureContext&, size_t minimum) {
                // The minimum becomes part of the name, so the early try with two values
                // ("values2") and the fallback with one ("values1") show up as different calls.
                return figure(name + std::to_string(minimum));
            };
        };
        k.curve = [this](const tal::EngineFigureContext&, tal::FigureBudget&, const SweepCandidate& c, size_t points) {
            curve_points.push_back(points);
            return figure("curve:" + c.name);
        };
        k.choice = single("choice");
        k.truth = single("truth");
        // One call can yield several figures, unlike the other kinds.
        k.punnett = [this](const tal::EngineFigureContext&, tal::FigureBudget&) {
            std::vector<DrawnFigure> list;
            for (const char* name : {"punnett-a", "punnett-b"})
                if (auto f = figure(name)) list.push_back(*f);
            return list;
        };
        k.graph = single("graph");
        k.points = single("points");
        k.complex_roots = [this](const tal::EngineFigureContext&, tal::FigureBudget&,
                                 const std::vector<SweepCandidate>&) { return figure("complex"); };
        k.series = single("series");
        k.matrix = single("matrix");
        k.component_bars = bars("components");
        k.letter_shifts = single("shifts");
        // Both candidates go into the name, so a test sees which input was chosen for each axis.
        k.decision = [this](const tal::EngineFigureContext&, tal::FigureBudget&, const SweepCandidate& a,
                            const SweepCandidate& b) { return figure("decision:" + a.name + "," + b.name); };
        k.prefix = single("prefix");
        k.values_side_by_side = bars("values");
        return k;
    }
};

struct Builder : ::testing::Test {
    tal::Model model = figfix::demo_model();
    FakeClock clock;
    StandIns stand_ins;
    tal::FigureBuildRequest request;
    // Clears what an earlier test left in t_demo, then sets two numeric inputs, which become the
    // curve candidates x and n in that order. With the clock off the budget is 120 evaluations.
    void SetUp() override {
        figfix::t_demo = {};
        request.key = "bio_demo";
        request.inputs = {{"x", InputValue::text("2 m")}, {"n", InputValue::integer(3)}};
        request.clock = false;
    }
    // Every record built this way is also checked against the figure contract; an empty text means
    // no fault.
    std::vector<FigureRecord> build() {
        GenericKinds kinds = stand_ins.kinds();
        std::vector<FigureRecord> figures = tal::build_figures(model, request, kinds, clock);
        for (const FigureRecord& record : figures) EXPECT_EQ(figfix::contract_fault(record), "") << record.slug;
        return figures;
    }
    // Joins slug, kind and title, so one comparison covers order, numbering and choice.
    static std::vector<std::string> slugs(const std::vector<FigureRecord>& list) {
        std::vector<std::string> out;
        for (const FigureRecord& r : list) out.push_back(r.slug + " " + r.kind + " " + r.title);
        return out;
    }
};

FigureRecord model_record(tal::FigureContext& context, const std::string& kind, const std::string& body) {
    return tal::make_model_figure(context, kind, "Model " + kind, 300, "Model figure.", body);
}

TEST_F(Builder, TriesTheKindsInTheirFixedOrder) {
    auto figures = build();
    EXPECT_TRUE(figures.empty());
    // Nothing draws, so the whole order shows. curve:x comes twice: first as the opening curve,
    // then again among the further curves because it was not drawn. The bars are first tried with
    // a minimum of 2 and, at the very end, with 1.
    EXPECT_EQ(stand_ins.calls,
              (std::vector<std::string>{"curve:x", "choice", "truth", "punnett-a", "punnett-b", "graph", "points",
                                        "complex", "series", "matrix", "components2", "shifts", "curve:x", "curve:n",
                                        "prefix", "values2", "components1", "values1"}));
}

TEST_F(Builder, FirstCurveThenMoreCurvesUpToThreeFigures) {
    // Four names could draw, but the further curves stop at three figures and values2 adds none.
    // The curve of x, once drawn, is not tried again.
    stand_ins.drawing = {"curve:x", "curve:n", "choice", "values2"};
    auto figures = build();
    EXPECT_EQ(slugs(figures), (std::vector<std::string>{"bio-demo-live-1 curve curve:x", "bio-demo-live-2 bars choice",
                                                        "bio-demo-live-3 curve curve:n"}));
    // 120 evaluations without the clock, one used by the baseline: 0.4 × 119 is 47, capped at 41.
    ASSERT_EQ(stand_ins.curve_points.size(), 2u);
    EXPECT_EQ(stand_ins.curve_points[0], 41u);
    EXPECT_EQ(stand_ins.curve_points[1], 29u);
    EXPECT_EQ(figures[0].caption, "Drawn curve:x. Your inputs: x = 2 m, n = 3.");
}

TEST_F(Builder, BudgetZeroWithACachedAnswerAsksTheFirstCurveForOnePoint) {
    // A budget of 0 is raised to 1, and the cached baseline does not use it. The share 0.4 × 1
    // would round down to 0 points, but the curve is still asked for one.
    request.budget = 0;
    request.baseline = tal::solve(model, "bio_demo", request.inputs, std::nullopt);
    request.baseline_steps = 10;
    // The solve above, which makes the cached answer, ran the demo solver, so its call is cleared
    // before counting.
    figfix::t_demo.calls = 0;
    build();
    ASSERT_FALSE(stand_ins.curve_points.empty());
    EXPECT_EQ(stand_ins.curve_points[0], 1u);
    EXPECT_EQ(figfix::t_demo.calls, 0);  // the cached answer is the baseline
}

TEST_F(Builder, NothingWithoutASolvedBaselineOrOutputs) {
    int entry_calls = 0;
    figfix::t_demo.figures = [&](tal::FigureContext&) {
        ++entry_calls;
        return std::vector<FigureRecord>{};
    };
    request.inputs = {{"x", InputValue::text("not a length")}};
    EXPECT_TRUE(build().empty());
    figfix::t_demo.rows = [](const tal::TypedInputs&) { return std::vector<tal::OutputRow>{}; };
    request.inputs = {{"x", InputValue::text("2 m")}};
    EXPECT_TRUE(build().empty());
    request.key = "no_such_key";
    EXPECT_TRUE(build().empty());
    EXPECT_EQ(entry_calls, 0);
    EXPECT_TRUE(stand_ins.calls.empty());
}

TEST_F(Builder, ModelFiguresAreScreenedAndCutToFour) {
    // Three of the eight records hold NaN or an infinity, in text or in an attribute. The five
    // others are cut to four, which drops e. Screening has to come before the cut, or refused
    // records would take up places.
    figfix::t_demo.figures = [](tal::FigureContext& context) {
        return std::vector<FigureRecord>{
            model_record(context, "a", "<g/>"),
            model_record(context, "nan", "<text>NaN</text>"),
            model_record(context, "b", "<g/>"),
            model_record(context, "attr", "<rect width=\"inf\"/>"),
            model_record(context, "tail", "<rect x=\"-inf\"/>"),
            model_record(context, "c", "<g/>"),
            model_record(context, "d", "<g/>"),
            model_record(context, "e", "<g/>"),
        };
    };
    stand_ins.drawing = {"curve:x"};
    auto figures = build();
    // Four model figures do not keep out the first generic curve, and the live numbers start at 1
    // whatever the model drew.
    EXPECT_EQ(slugs(figures),
              (std::vector<std::string>{"bio-demo-a a Model a", "bio-demo-b b Model b", "bio-demo-c c Model c",
                                        "bio-demo-d d Model d", "bio-demo-live-1 curve curve:x"}));
    EXPECT_TRUE(tal::has_non_finite_text("<rect x=\"-inf\"/>"));
    // The test is for whole words: "info" begins with "inf" but is no number.
    EXPECT_FALSE(tal::has_non_finite_text("<text>info</text>"));
}

TEST_F(Builder, TheModelEntrySeesTheBaselineAndMaySolveWithinItsRunLimit) {
    // The expectations run inside the model's entry, where the context is at hand.
    figfix::t_demo.figures = [](tal::FigureContext& context) {
        EXPECT_EQ(context.key, "bio_demo");
        // The limit here is 400 although the request turned the clock off, which holds the generic
        // figures to 120.
        EXPECT_EQ(context.run_limit, 400u);
        EXPECT_EQ(context.answer.outcome, tal::OutcomeCode::Solved);
        EXPECT_TRUE(tal::solve_with_value(context, "x", 3.0));
        return std::vector<FigureRecord>{};
    };
    build();
}

TEST_F(Builder, NoCandidateMeansNoCurvesAndNoDecisionGrid) {
    // Neither text holds a number, so there is nothing to sweep.
    request.inputs = {{"method", InputValue::text("A")}, {"label", InputValue::text("no digits")}};
    // This row does not depend on the inputs, so the baseline solves without x and n.
    figfix::t_demo.rows = [](const tal::TypedInputs&) {
        return std::vector<tal::OutputRow>{{"y", tal::json::Value::number(1.0)}};
    };
    stand_ins.drawing = {"choice"};
    auto figures = build();
    for (const std::string& call : stand_ins.calls) {
        EXPECT_EQ(call.find("curve"), std::string::npos) << call;
        EXPECT_EQ(call.find("decision"), std::string::npos) << call;
    }
    // Kinds that need no candidate are still tried.
    EXPECT_EQ(figures.size(), 1u);
}

TEST_F(Builder, DecisionGridNeedsAShadedFirstCandidateAndTwoWholeInputs) {
    GenericKinds kinds = stand_ins.kinds();
    // Marks the first candidate as shaded by an output, which the decision grid requires. The list
    // must not be empty for front() to be valid.
    kinds.probe = [](const tal::EngineFigureContext&, tal::FigureBudget&, std::vector<SweepCandidate> list) {
        list.front().shade_by = "verdict";
        return list;
    };
    stand_ins.drawing = {"decision:x,n"};
    // Called directly, as build() would make a fresh table without this probe.
    auto figures = tal::build_figures(model, request, kinds, clock);
    EXPECT_EQ(slugs(figures), (std::vector<std::string>{"bio-demo-live-1 decision decision:x,n"}));

    stand_ins.calls.clear();
    // A list such as "1, 2" is not a single number, so it cannot be the second axis, and no grid
    // is tried even with a shaded first candidate.
    request.inputs = {{"x", InputValue::text("2 m")}, {"counts", InputValue::text("1, 2")}};
    tal::build_figures(model, request, kinds, clock);
    for (const std::string& call : stand_ins.calls) EXPECT_EQ(call.find("decision"), std::string::npos) << call;
}

TEST_F(Builder, TheStructuralGroupDrawsAllButAddsAtMostTwo) {
    // Four of the group can draw, but the first two fill its share. The later ones are still
    // called and their figures dropped, which is why shifts appears among the calls.
    stand_ins.drawing = {"graph", "points", "series", "shifts"};
    auto figures = build();
    EXPECT_EQ(slugs(figures),
              (std::vector<std::string>{"bio-demo-live-1 graph graph", "bio-demo-live-2 points points"}));
    for (const char* name : {"complex", "matrix", "components2", "shifts"})
        EXPECT_NE(std::find(stand_ins.calls.begin(), stand_ins.calls.end(), name), stand_ins.calls.end()) << name;
}

TEST_F(Builder, EnoughFiguresStopTheLaterKinds) {
    // The choice, the truth table and the two Punnett figures make four. The structural group
    // still runs to its end, but no further curves, prefix or bars are tried after it.
    stand_ins.drawing = {"choice", "truth", "punnett-a", "punnett-b", "graph"};
    auto figures = build();
    ASSERT_EQ(figures.size(), 4u);
    EXPECT_EQ(figures[3].slug, "bio-demo-live-4");
    EXPECT_EQ(figures[3].title, "punnett-b");
    EXPECT_EQ(stand_ins.calls.back(), "shifts");  // the graph was drawn but found the list full
}

TEST_F(Builder, FallbackBarsOnlyWithoutAnyOtherFigure) {
    // values1 draws just when the list is still empty at the end.
    stand_ins.drawing = {"values1"};
    auto alone = build();
    EXPECT_EQ(slugs(alone), (std::vector<std::string>{"bio-demo-live-1 bars values1"}));

    stand_ins.calls.clear();
    // Figures from the model count as well: with two of them present the fallback is not even
    // called.
    figfix::t_demo.figures = [](tal::FigureContext& context) {
        return std::vector<FigureRecord>{model_record(context, "a", "<g/>"), model_record(context, "b", "<g/>")};
    };
    auto with_model = build();
    EXPECT_EQ(with_model.size(), 2u);
    EXPECT_EQ(std::find(stand_ins.calls.begin(), stand_ins.calls.end(), "values1"), stand_ins.calls.end());
}

TEST_F(Builder, TheEngineTableDrawsACurveOfAnInputThatMovesTheAnswer) {
    // The real drawers run against the demo model, so this checks that the table is wired up, with
    // a curve as the first figure.
    auto figures = tal::build_figures(model, request, tal::engine_figure_kinds(), clock);
    ASSERT_FALSE(figures.empty());
    EXPECT_EQ(figures[0].slug, "bio-demo-live-1");
    EXPECT_EQ(figures[0].kind, "curve");
    for (const FigureRecord& record : figures) EXPECT_EQ(figfix::contract_fault(record), "") << record.slug;
}

}  // namespace
