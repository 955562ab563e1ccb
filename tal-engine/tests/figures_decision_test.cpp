// The decision grid: verdicts of a text output over two inputs varied together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures_fixtures.hpp"
#include "tal/figures/decision.hpp"

namespace {

using tal::InputValue;
using tal::json::Value;

// Seven values cut to four keep positions 0, 2, 4 and 6, so both ends stay. A list shorter than
// the count comes back whole, not padded, and an empty one stays empty.
TEST(PickEvenly, FirstAndLastKept) {
    EXPECT_EQ(tal::pick_evenly({1, 2, 3, 4, 5, 6, 7}, 4), (std::vector<double>{1, 3, 5, 7}));
    EXPECT_EQ(tal::pick_evenly({1, 2, 3}, 5), (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(tal::pick_evenly({}, 3).empty());
}

// The demo answers y = x * n and a note that turns to "unstable" above 6. The inputs x = 2 and n =
// 3 give exactly 6, so the baseline is still "stable" and a slightly larger x or n flips the
// verdict.
struct Decision : ::testing::Test {
    tal::Model model = figfix::demo_model();
    tal::EngineFigureContext context;
    std::vector<tal::SweepCandidate> candidates;
    void SetUp() override {
        // The demo state is thread-local and outlives a test, so rows, steps, calls and figures
        // set by an earlier one are dropped here.
        figfix::t_demo = {};
        figfix::t_demo.rows = [](const tal::TypedInputs& in) {
            double x = std::get<double>(in.at("x").value);
            // An integer input is held as int64_t; asking the variant for a double would throw.
            double n = static_cast<double>(std::get<int64_t>(in.at("n").value));
            std::string verdict = x * n > 6 ? "unstable" : "stable";
            return std::vector<tal::OutputRow>{{"y", Value::number(x * n)}, {"note", Value::string(verdict)}};
        };
        context.inputs = {{"x", InputValue::text("2 m")}, {"n", InputValue::integer(3)}};
        tal::SolveOutcome baseline = tal::solve(model, "bio_demo", context.inputs, std::nullopt);
        context.outputs = tal::answer_outputs(model, "bio_demo", baseline);
        context.input_specs = tal::input_specs(model, "bio_demo");
        // The tests rely on the order of the inputs here: candidate 0 is x and candidate 1 is n.
        candidates = tal::collect_candidates(context.inputs, context.input_specs, 400);
        candidates[0].shade_by = "note";
    }
    tal::FigureBudget budget(uint64_t limit) {
        tal::FigureBudget b = tal::make_figure_budget(model, "bio_demo", std::nullopt, limit, std::nullopt, false);
        tal::use_cached_baseline(b, 2000);
        return b;
    }
};

TEST_F(Decision, GridSizeFollowsTheBudget) {
    // 24 is one short of the smallest grid, 5 x 5 = 25, so the figure is refused before anything
    // is spent.
    tal::FigureBudget few = budget(24);
    EXPECT_FALSE(tal::decision_grid_figure(context, few, candidates[0], candidates[1]));
    EXPECT_EQ(few.used, 0u);
    struct Case {
        uint64_t left;
        const char* grid;
    };
    // The whole number n = 3 ranges over 0..7: every other value for the small sides, all 8 for 11.
    for (Case c : {Case{25, " 5 x 5 "}, Case{100, " 7 x 5 "}, Case{400, " 11 x 8 "}}) {
        // A new budget for each case keeps one grid's spending out of the next. The spaces around
        // the grid text stop " 5 x 5 " from matching inside a longer number such as "15 x 5".
        tal::FigureBudget b = budget(c.left);
        auto figure = tal::decision_grid_figure(context, b, candidates[0], candidates[1]);
        ASSERT_TRUE(figure) << c.left;
        EXPECT_NE(figure->caption.find(c.grid), std::string::npos) << c.left << ": " << figure->caption;
    }
}

TEST_F(Decision, TitleCaptionAndCells) {
    tal::FigureBudget b = budget(100);
    auto figure = tal::decision_grid_figure(context, b, candidates[0], candidates[1]);
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->title, "Note over x and n");
    // The count is 7 * 5 = 35. The ring stands at x = 2, n = 3, whose product 6 is not above 6,
    // hence "stable".
    EXPECT_EQ(figure->caption,
              "Note for 35 7 x 5 combinations of x and n around your inputs (the other inputs as "
              "entered); the ring marks your inputs, which give stable. Blank cells admit no answer.");
    EXPECT_NE(figure->body.find("class=\"talp-b2\""), std::string::npos);
    EXPECT_NE(figure->body.find(">unstable</text>"), std::string::npos);
    EXPECT_NE(figure->body.find("<circle class=\"talp-k talp-hk\""), std::string::npos);
    figfix::Rendered r = figfix::render_svg(
        tal::svg_document("talr-t-1", figure->title, figure->caption, 340, figure->body));
    EXPECT_TRUE(r.ok) << r.error;
}

TEST_F(Decision, OneVerdictOrAFifthGivesNothing) {
    // The compute entry reads these rows at each call, so replacing them after SetUp changes the
    // grid's solves while the baseline keeps its old answer.
    figfix::t_demo.rows = [](const tal::TypedInputs&) {
        return std::vector<tal::OutputRow>{{"y", Value::number(1.0)}, {"note", Value::string("stable")}};
    };
    tal::FigureBudget b = budget(100);
    EXPECT_FALSE(tal::decision_grid_figure(context, b, candidates[0], candidates[1]));
    // The note is now 2x cut to a whole number, so each half unit of x gives a new verdict: 2
    // gives "4", 2.5 gives "5".
    figfix::t_demo.rows = [](const tal::TypedInputs& in) {
        double x = std::get<double>(in.at("x").value);
        return std::vector<tal::OutputRow>{{"y", Value::number(1.0)},
                                           {"note", Value::string(std::to_string(int(x * 2)))}};
    };
    tal::FigureBudget again = budget(100);
    EXPECT_FALSE(tal::decision_grid_figure(context, again, candidates[0], candidates[1]));
    EXPECT_LT(again.used, 49u);  // abandoned at the fifth verdict
}

}  // namespace
