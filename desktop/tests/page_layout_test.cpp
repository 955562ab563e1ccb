// The capability page's geometry: the answer estimate, the narrow and wide layouts, the figure
// sizing of the wide layout, and rectangles that never get a negative size.
#include "ui/page_layout.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "case_names.hpp"
#include "ui/figure_rules.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;

struct EstimateCase {
    const char* name;
    AnswerShape answer;
    float height;
};

class AnswerEstimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(AnswerEstimate, FollowsTheAnswer) {
    EXPECT_FLOAT_EQ(answer_height_estimate(GetParam().answer), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerEstimate,
                         ::testing::Values(EstimateCase{"no_answer", {}, 150},
                                           EstimateCase{"unsolved_141_bytes", {true, false, 141, 0, 0, false}, 170},
                                           EstimateCase{"unsolved_140_bytes", {true, false, 140, 0, 0, false}, 150},
                                           EstimateCase{"unsolved_empty", {true, false, 0, 0, 0, false}, 110},
                                           EstimateCase{"three_rows_formula", {true, true, 0, 40, 3, true}, 228},
                                           EstimateCase{"long_first_row", {true, true, 0, 41, 3, true}, 242},
                                           EstimateCase{"solved_no_rows", {true, true, 0, 0, 0, false}, 142}));

struct GeometryCase {
    const char* name;
    float x0, cy, x1, y1, estimate;
    FigureShape figures;
    int narrow_tab;
    bool wide_explanation;
    std::string_view layout;
    float answer_height;
    float figures_height = -1;  // the figures panel's height, where the row pins it
};

class PageGeometryLayouts : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(PageGeometryLayouts, ChoosesTheLayoutAndAnswerHeight) {
    const auto& c = GetParam();
    PageGeometry g = page_geometry(c.x0, c.cy, c.x1, c.y1, c.estimate, c.figures, c.narrow_tab, c.wide_explanation);
    EXPECT_EQ(g.layout, c.layout);
    EXPECT_FLOAT_EQ(g.answer.height(), c.answer_height);
    if (c.figures_height >= 0) {
        ASSERT_TRUE(g.figures);
        EXPECT_NEAR(g.figures->height(), c.figures_height, 0.01);
    }
    for (const auto& r :
         {std::optional<Rect>(g.answer), g.inputs, g.figures, g.explanation, std::optional(g.tab_strip)})
        if (r) {
            EXPECT_GE(r->width(), 0);
            EXPECT_GE(r->height(), 0);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PageGeometryLayouts,
    ::testing::Values(
        GeometryCase{"narrow_879", 0, 0, 879, 800, 150, {}, 0, false, layout_narrow, 150},
        GeometryCase{"wide_880", 0, 0, 880, 800, 150, {}, 0, false, layout_wide, 150},
        GeometryCase{"narrow_low_panel", 0, 0, 700, 300, 150, {}, 0, false, layout_narrow, 110},
        GeometryCase{"narrow_tall_panel", 0, 0, 700, 1000, 500, {}, 0, false, layout_narrow, 380},
        GeometryCase{"narrow_very_low_panel", 0, 100, 700, 150, 150, {}, 0, false, layout_narrow, 110},
        GeometryCase{"wide_very_low_panel", 0, 100, 1000, 150, 150, {}, 0, false, layout_wide, 140},
        GeometryCase{
            "wide_tabs_very_low_panel", 0, 100, 1300, 150, 150, {4, 520, 340}, 0, false, layout_wide_tabs, 140},
        GeometryCase{"wide_four_small_figures", 0, 0, 1300, 590, 150, {4, 520, 340}, 0, false, layout_wide_tabs, 150},
        // A first figure of any shape: flatter than the least picture a figure is drawn at (520 x 82,
        // aromaticity's worked example), or a line 1 high. In the narrow figures tab the card is its
        // margins, heading and title (78) above a picture 250 wide, which keeps its own height in any
        // view; in the wide layout the panel is lowered to the picture at the column's width (646).
        GeometryCase{"narrow_flat_figure", 0, 0, 400, 700, 200, {1, 520, 82}, 1, false, layout_narrow, 200, 448},
        GeometryCase{"narrow_flat_figure_low_view", 0, 0, 400, 60, 200, {1, 520, 82}, 1, false, layout_narrow, 110,
                     78 + 250.0f * 82 / 520},
        GeometryCase{"narrow_figure_of_height_1", 0, 0, 400, 60, 200, {1, 520, 1}, 1, false, layout_narrow, 110,
                     78 + 250.0f / 520},
        GeometryCase{"narrow_figure_of_height_1_tall_view", 0, 0, 400, 700, 200, {1, 520, 1}, 1, false, layout_narrow,
                     200, 448},
        GeometryCase{"wide_flat_figure", 0, 0, 1200, 800, 150, {1, 520, 82}, 0, false, layout_wide, 150,
                     646.0f * 82 / 520 + 94},
        GeometryCase{"wide_figure_of_height_1", 0, 0, 1200, 800, 150, {1, 520, 1}, 0, false, layout_wide, 150,
                     646.0f / 520 + 94}));

TEST(PageGeometry, NarrowShowsThePanelOfTheTab) {
    for (int tab : {0, 1, 2}) {
        PageGeometry g = page_geometry(10, 100, 700, 900, 150, {}, tab, false);
        EXPECT_EQ(g.inputs.has_value(), tab == 0);
        EXPECT_EQ(g.figures.has_value(), tab == 1);
        EXPECT_EQ(g.explanation.has_value(), tab == 2);
        Rect panel = tab == 0 ? *g.inputs : tab == 1 ? *g.figures : *g.explanation;
        float a = g.answer.height();
        EXPECT_EQ(panel, (Rect{10, 100 + a + 52, 700, 900}));
        EXPECT_EQ(g.strip, TabStrip::Narrow);
        EXPECT_EQ(g.tab_strip, (Rect{10, 100 + a + 10, 700, 100 + a + 44}));
    }
}

TEST(PageGeometry, NarrowPanelReachesBelowTheBodyRatherThanBelowItsLeastHeight) {
    // A body 300 high leaves the panel under the answer 138; a figure needs more.
    const FigureShape one{1, 520, 340}, two{2, 520, 340};
    for (const auto& [shape, tab] : {std::pair{one, 1}, std::pair{two, 1}, std::pair{one, 0}, std::pair{one, 2}}) {
        PageGeometry g = page_geometry(0, 0, 700, 300, 150, shape, tab, false);
        const Rect panel = tab == 0 ? *g.inputs : tab == 1 ? *g.figures : *g.explanation;
        const float least = narrow_panel_min_height(shape, tab);
        EXPECT_FLOAT_EQ(panel.height(), least);
        EXPECT_FLOAT_EQ(g.bottom, panel.y1);
        EXPECT_GT(g.bottom, 300);
        EXPECT_FLOAT_EQ(g.answer.height(), 110);
    }
    // The figure's picture is at least as high as the smallest grid cell makes it.
    EXPECT_GE(narrow_panel_min_height(one, 1), figure_min_cell_width * 340 / 520 + figure_title_height);
    EXPECT_GT(narrow_panel_min_height(two, 1), narrow_panel_min_height(one, 1));
    // Chips that wrap to a second row take room from above the picture, not from it.
    FigureShape two_rows = two;
    two_rows.chip_rows = 2;
    EXPECT_GE(narrow_panel_min_height(two_rows, 1) - narrow_panel_min_height(two, 1), 46.0f);
    // A tall body keeps the panel to its bottom.
    PageGeometry tall = page_geometry(0, 0, 700, 1000, 150, one, 1, false);
    EXPECT_FLOAT_EQ(tall.bottom, 1000);
    EXPECT_FLOAT_EQ(tall.figures->y1, 1000);
}

// In a view lower than a figure's least picture (a projector's scale), the figures panel keeps
// its heading and chips but lowers its picture to the view less the card's foot, so that the tab
// brings the whole picture into view; it never goes below the least picture a figure is drawn at.
TEST(PageGeometry, NarrowFiguresPictureIsNoTallerThanTheView) {
    const FigureShape square{3, 520, 520};
    const float full = narrow_panel_min_height(square, 1);
    for (const float view : {152.0f, 60.0f}) {
        PageGeometry g = page_geometry(0, 0, 540, view, 150, square, 1, false);
        ASSERT_TRUE(g.figures);
        const float chrome = full - figure_min_cell_width;  // the card less its picture
        const float picture = g.figures->height() - chrome;
        EXPECT_LE(picture, std::max(view - 36, 40.0f) + 0.01f) << view;
        EXPECT_GE(picture, 40.0f) << view;
        EXPECT_FLOAT_EQ(g.bottom, g.figures->y1) << view;
    }
    // A view that holds the least picture keeps it.
    PageGeometry tall = page_geometry(0, 0, 540, 700, 150, square, 1, false);
    EXPECT_GE(tall.figures->height(), full);
}

TEST(PageGeometry, WideOneFigureLowersTheFigurePanel) {
    // W = 614 / 0.58 makes the left column 0.42 W and the right column 600 wide.
    const float W = 614.0f / 0.58f, L = 0.42f * W;
    PageGeometry g = page_geometry(0, 0, W, 800, 150, {1, 520, 340}, 0, false);
    EXPECT_EQ(g.layout, layout_wide);
    EXPECT_EQ(g.figure_columns, 1u);
    EXPECT_NEAR(g.figure_size, 564, 0.01);
    ASSERT_TRUE(g.figures);
    EXPECT_NEAR(g.figures->height(), 462.8, 0.05);
    EXPECT_NEAR(g.figures->x0, L + 14, 0.01);
    ASSERT_TRUE(g.explanation);
    EXPECT_NEAR(g.explanation->y0, 462.8 + 14, 0.05);
    ASSERT_TRUE(g.inputs);
    EXPECT_NEAR(g.inputs->x1, L, 0.01);
    EXPECT_FLOAT_EQ(g.inputs->y0, 150 + 14);
}

TEST(PageGeometry, WideWithoutFiguresKeepsASmallFigurePanel) {
    PageGeometry g = page_geometry(0, 0, 1200, 1000, 150, {}, 0, false);
    ASSERT_TRUE(g.figures);
    EXPECT_FLOAT_EQ(g.figures->height(), 120);
    EXPECT_FLOAT_EQ(g.explanation->y0, 134);
}

TEST(PageGeometry, TabbedWideKeepsInputsLeftAndShowsTheWideTab) {
    PageGeometry figures = page_geometry(0, 0, 1300, 590, 150, {4, 520, 340}, 2, false);
    EXPECT_EQ(figures.strip, TabStrip::Wide);
    EXPECT_TRUE(figures.inputs);
    EXPECT_TRUE(figures.figures);
    EXPECT_FALSE(figures.explanation);
    EXPECT_LT(figures.figure_size, 250);
    EXPECT_FLOAT_EQ(figures.figures->y0, 40);
    PageGeometry explanation = page_geometry(0, 0, 1300, 590, 150, {4, 520, 340}, 0, true);
    EXPECT_TRUE(explanation.explanation);
    EXPECT_FALSE(explanation.figures);
}

TEST(PurposeLine, HiddenWhileAReadingShowsInALowWindow) {
    EXPECT_FALSE(purpose_shown(true, 760, true));
    EXPECT_TRUE(purpose_shown(true, 761, true));
    EXPECT_TRUE(purpose_shown(true, 500, false));
    EXPECT_FALSE(purpose_shown(false, 900, false));
}

}  // namespace

namespace {

struct RevealCase {
    const char* name;
    float y0, y1;
    bool bottom_first;
    float delta;
};

class CardReveal : public ::testing::TestWithParam<RevealCase> {};

// The page's view runs from 100 to 200 points.
TEST_P(CardReveal, MovesThePageJustFarEnough) {
    const RevealCase& c = GetParam();
    EXPECT_FLOAT_EQ(card_reveal_delta(c.y0, c.y1, 100, 200, c.bottom_first), c.delta);
}

INSTANTIATE_TEST_SUITE_P(Cards, CardReveal,
                         ::testing::Values(RevealCase{"whole_in_view_stays", 120, 180, false, 0},
                                           RevealCase{"filling_the_view_stays", 100, 200, true, 0},
                                           RevealCase{"rounding_of_a_pixel_stays", 99.7f, 200.3f, false, 0},
                                           RevealCase{"above_comes_down_to_the_top", 20, 80, false, -80},
                                           RevealCase{"below_comes_up_to_the_bottom", 250, 290, false, 90},
                                           RevealCase{"half_cut_below_shows_whole", 150, 230, false, 30},
                                           RevealCase{"taller_shows_its_top", 300, 600, false, 200},
                                           RevealCase{"taller_shows_its_bottom_when_asked", 300, 600, true, 400},
                                           RevealCase{"taller_above_shows_its_top", -500, 50, false, -600},
                                           RevealCase{"empty_card_above", 40, 40, false, -60}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
