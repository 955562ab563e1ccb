// The top bar, the about box and the model overview page, run for real in a toolkit context
// without a display: the regions they record, the actions their buttons queue, and nothing at
// all for a model without an index entry.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "data/index.hpp"
#include "headless_ui.hpp"
#include "app/panel_rules.hpp"
#include "window/overview_page.hpp"
#include "window/panel_util.hpp"
#include "window/top_bar.hpp"

namespace {

using namespace talvio;

// Owns everything the page reads and writes. The view holds pointers into it, so the store must
// outlive the view and must not be moved meanwhile.
struct Store {
    FrameNotes record, last;
    std::optional<ScrollRequest> scroll;
    std::vector<Action> pending;
    OverviewStore view() { return OverviewStore{&record, &last, &scroll, &pending}; }
};

// Runs the drawing between the panel's begin and the End that ImGui requires, so the code under
// test always has a current window.
void in_panel(const char* id, ImVec2 pos, ImVec2 size, const std::function<void()>& draw) {
    begin_fixed_panel(id, pos, size, make_palette(true).window, make_palette(true).window, 0, ImVec4(0, 0, 0, 0));
    draw();
    ImGui::End();
}

// Centre of a recorded region.
ImVec2 centre(const Rect& r) { return ImVec2((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2); }

TEST(OverviewPage, UnknownModelDrawsNothing) {
    test::HeadlessUi ui;
    Store s;
    Palette p = make_palette(true);
    ui.frame([&] {
        in_panel("content", {0, 0}, {1000, 800}, [&] {
            show_overview_page(s.view(), p, "physics", {18, 16}, {982, 794});
        });
    });
    // The notes start out empty, so this shows that neither a header nor a scroll area was drawn
    // for the unknown model.
    EXPECT_TRUE(s.record.regions.empty());
    EXPECT_TRUE(s.record.scroll_offsets.empty());
}

TEST(OverviewPage, RecordsHeaderBodyAndRowsAndOpensAClickedRow) {
    test::HeadlessUi ui;
    Store s;
    Palette p = make_palette(true);
    // The same lambda draws every frame, so the row keeps its identity and place between the hover
    // and the click.
    auto draw = [&] {
        in_panel("content", {280, 52}, {1040, 788}, [&] {
            // Positions are in screen coordinates, not relative to the panel: 298 is 280 plus 18,
            // and 68 is 52 plus 16.
            show_overview_page(s.view(), p, "computational_biology", {298, 68}, {1302, 834});
        });
    };
    ui.frame(draw);
    ASSERT_TRUE(s.record.regions.count("model_header"));
    EXPECT_EQ(s.record.regions.at("model_header"), (Rect{298, 68, 1302, 190}));
    ASSERT_TRUE(s.record.regions.count("model"));
    // The header ends at 190 and a gap of 14 follows, so the body starts at 204.
    EXPECT_FLOAT_EQ(s.record.regions.at("model").y0, 204);
    EXPECT_EQ(s.record.scroll_offsets.count("model"), 1u);

    const IndexModel* model = find_index_model(load_model_index(), "computational_biology");
    const std::string& first = model->topics[0].caps[0].id;
    std::string region = "capability:" + first;
    ASSERT_TRUE(s.record.regions.count(region));
    // Drawing a row must not open it. This also makes the single action found later the result of
    // the click.
    EXPECT_TRUE(s.pending.empty());

    ImVec2 at = centre(s.record.regions.at(region));
    ui.mouse_at(at.x, at.y);
    // ImGui decides what is hovered from the mouse position known when a frame starts, so the move
    // gets a frame of its own before the press.
    ui.frame(draw);  // hover
    ui.press_mouse();
    // This test never starts new frame notes, so it empties them by hand before the page records
    // again.
    s.record = {};
    ui.frame(draw);
    ASSERT_EQ(s.pending.size(), 1u);
    EXPECT_EQ(describe_action(s.pending[0]), "open computational_biology/" + first);
}

TEST(OverviewPage, AppliesAScrollRequestForModel) {
    test::HeadlessUi ui(1320, 400);
    Store s;
    Palette p = make_palette(true);
    // The request names its scroll area by the same key, "model", under which the page records its
    // offset.
    s.scroll = ScrollRequest{"model", ScrollMode::Top, 0};
    ui.frame([&] {
        in_panel("content", {0, 0}, {1320, 400}, [&] {
            show_overview_page(s.view(), p, "computational_biology", {18, 16}, {1302, 394});
        });
    });
    // The page clears the request through the pointer in the view, so the request is applied once
    // and does not hold the list in place on later frames.
    EXPECT_FALSE(s.scroll);
    EXPECT_FLOAT_EQ(s.record.scroll_offsets.at("model"), 0);
}

TEST(OverviewPage, TooLowForTheBodyCardRecordsOnlyTheHeader) {
    test::HeadlessUi ui(1320, 300);
    Store s;
    Palette p = make_palette(true);
    ui.frame([&] {
        in_panel("content", {0, 0}, {1320, 300}, [&] {
            // The area ends at y 140. A header 122 high, as measured above, reaches from 16 to
            // 138, and after the gap the body would start at 152, already past the end.
            show_overview_page(s.view(), p, "computational_biology", {18, 16}, {1302, 140});
        });
    });
    EXPECT_TRUE(s.record.regions.count("model_header"));
    EXPECT_FALSE(s.record.regions.count("model"));
}

// Collects over all frames of a test. Nothing here empties it between frames, so the number of
// pending actions covers every frame drawn.
struct BarRun {
    FrameNotes record;
    std::vector<Action> pending;
};

void draw_bar(BarRun& run, bool wide, bool dark, std::optional<std::string> name, float width = 1320) {
    Palette p = make_palette(dark);
    // The input points to the local palette, so it is valid just for this call.
    TopBarInput in{&p, wide, dark, std::move(name), Rect{0, 0, width, 860}};
    in_panel("top", {0, 0}, {width, 52}, [&] { show_top_bar(in, run.pending, run.record); });
}

TEST(TopBar, RecordsItsButtons) {
    test::HeadlessUi ui;
    BarRun run;
    ui.frame([&] { draw_bar(run, true, true, std::nullopt); });
    for (const char* name : {"nav_button", "home_button", "theme_button", "about_button"})
        EXPECT_TRUE(run.record.regions.count(name)) << name;
    const Rect about = run.record.regions.at("about_button");
    // The last button ends 14 short of the window's right edge: 1320 less 14 is 1306.
    EXPECT_NEAR(about.x1, 1306, 1);
    EXPECT_LT(run.record.regions.at("theme_button").x1, about.x0);
    EXPECT_TRUE(run.pending.empty());
}

// wide and dark are the state the bar is drawn in, and action is the change a click asks for. The
// toggles therefore name the opposite state: a dark bar asks for the light theme.
struct ClickCase {
    const char* name;
    const char* region;
    bool wide, dark;
    const char* action;
};

class TopBarClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(TopBarClicks, QueueTheirAction) {
    const auto& c = GetParam();
    test::HeadlessUi ui;
    BarRun run;
    // The first frame is there to learn where the button lies. A name missing from the notes makes
    // at() throw, which fails the test.
    ui.frame([&] { draw_bar(run, c.wide, c.dark, std::nullopt); });
    ImVec2 at = centre(run.record.regions.at(c.region));
    ui.mouse_at(at.x, at.y);
    ui.frame([&] { draw_bar(run, c.wide, c.dark, std::nullopt); });
    ui.press_mouse();
    ui.frame([&] { draw_bar(run, c.wide, c.dark, std::nullopt); });
    ui.frame([&] { draw_bar(run, c.wide, c.dark, std::nullopt); });  // the button fires on release
    // The bar is drawn in its old state throughout, since the queued action is not run. Exactly
    // one action means that press and release together count as one click.
    ASSERT_EQ(run.pending.size(), 1u);
    EXPECT_EQ(describe_action(run.pending[0]), c.action);
}

INSTANTIATE_TEST_SUITE_P(Buttons, TopBarClicks,
                         ::testing::Values(ClickCase{"nav_hidden_shows", "nav_button", false, true, "nav show"},
                                           ClickCase{"nav_shown_hides", "nav_button", true, true, "nav hide"},
                                           ClickCase{"home", "home_button", true, true, "home"},
                                           ClickCase{"theme_dark_to_light", "theme_button", true, true, "theme light"},
                                           ClickCase{"theme_light_to_dark", "theme_button", true, false, "theme dark"},
                                           ClickCase{"about", "about_button", true, true, "about"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TopBar, ButtonsOutsideTheWindowRecordNothing) {
    test::HeadlessUi ui(300, 860);
    BarRun run;
    Palette p = make_palette(true);
    // A window narrower than the row: the right-hand buttons stand outside it.
    TopBarInput in{&p, false, true, std::string("A very long capability name"), Rect{0, 0, 300, 860}};
    ui.frame([&] { in_panel("top", {0, 0}, {300, 52}, [&] { show_top_bar(in, run.pending, run.record); }); });
    // The leftmost button still fits, so the loop below has at least one region to check.
    EXPECT_TRUE(run.record.regions.count("nav_button"));
    for (const auto& [name, rect] : run.record.regions) {
        EXPECT_GE(rect.x0, 0) << name;
        EXPECT_LE(rect.x1, 300) << name;
    }
}

TEST(AboutBox, CloseButtonReportsTheClick) {
    test::HeadlessUi ui;
    Palette p = make_palette(true);
    bool closed = false;
    ImVec2 close_at;
    auto draw = [&] {
        in_panel("about", {100, 100}, {520, 500}, [&] {
            // Each frame overwrites the flag, so after the last frame it tells whether the click
            // was reported in that very frame.
            closed = show_about(p, Renderer::Glow);
            // ImGui keeps the rectangle of the item submitted last, so this finds the close button
            // as long as show_about draws it after everything else.
            close_at = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                              (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
        });
    };
    // The box learns its text's height in its first frame and stands still from the second.
    ui.frame(draw);
    ui.frame(draw);
    EXPECT_FALSE(closed);
    // Uses the position from the second frame, since the first may have placed the button
    // elsewhere.
    ui.mouse_at(close_at.x, close_at.y);
    ui.frame(draw);
    ui.press_mouse();
    ui.frame(draw);
    // The press takes one frame and the release the next, and the button reports its click on the
    // release.
    ui.frame(draw);
    EXPECT_TRUE(closed);
}

}  // namespace
