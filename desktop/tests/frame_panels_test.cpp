// The window's frame, run for real in a toolkit context without a display: where each panel
// stands and what it records, which keys the window takes, and what the executor does with the
// actions the panels and keys queue.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <imgui.h>

#include "case_names.hpp"
#include "data/index.hpp"
#include "headless_ui.hpp"
#include "process_helpers.hpp"
#include "window/app.hpp"
#include "window/frame_update.hpp"
#include "base/log.hpp"
#include "app/operations.hpp"
#include "automation/perform.hpp"
#include "ui/page_layout.hpp"

namespace {

// Drives whole frames through update_frame and reads the outcome back from App and its frame
// notes. A test sets App fields, queues actions or puts keys straight into the frame's input, runs
// one or more frames, and compares regions or state; several need more than one frame because a
// frame works with what the one before it left. The PerformAction tests skip the frame and hand
// single actions to perform_action on a bare App. Page tests replace the thread starter, so
// opening a page starts no real work.
TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;

// ui is declared before app, so it is built first and destroyed last, and its theme is ready when
// the constructor body hands it to the app. The default size of 1320 by 860 is what the fixed
// rectangles in the tests count on.
struct Frame {
    test::HeadlessUi ui;
    App app;
    FrameInput input;
    explicit Frame(float w = 1320, float h = 860) : ui(w, h) {
        app.toolkit = std::make_shared<ToolkitState>();
        app.toolkit->theme = ui.theme;
    }
    void run() {
        ui.frame([&] { update_frame(app, input); });
    }
    const FrameNotes& record() const { return app.frame_notes; }
};

TEST(WindowFrame, StartViewPanelsStandWhereTheyShould) {
    Frame f;
    f.run();
    f.run();
    const auto& regions = f.record().regions;
    EXPECT_EQ(regions.at("top_bar"), (Rect{0, 0, 1320, 52}));
    EXPECT_EQ(regions.at("navigation"), (Rect{0, 52, 280, 860}));
    // The ask box's panel takes the height of its card and the line under it.
    EXPECT_EQ(regions.at("content"), (Rect{280, 52, 1320, 860 - f.app.panels.ask_height}));
    EXPECT_NEAR(f.app.panels.ask_height, 124, 20);
    // The header stands 18 points inside the content panel's left edge at 280 and 16 below its top
    // at 52.
    EXPECT_EQ(regions.at("model_header").x0, 298);
    EXPECT_EQ(regions.at("model_header").y0, 68);
    ASSERT_FALSE(f.record().screen_items.empty());
    EXPECT_EQ(f.record().screen_items[0].kind, "overview");
    for (const ScreenItem& item : f.record().screen_items) EXPECT_FALSE(item.selected) << item.label;
    EXPECT_TRUE(f.app.pending_actions.empty());
}

struct WidthCase {
    const char* name;
    float width;
    NavigationMode mode;
    bool navigation;
};

class NavigationPanel : public ::testing::TestWithParam<WidthCase> {};

// Automatic shows the panel from a width of 900 on, while Shown and Hidden ignore the width. One
// frame is enough here: a panel shown in the very first frame stands at its full width at once,
// without sliding.
TEST_P(NavigationPanel, ShowsByModeAndWidth) {
    const auto& c = GetParam();
    Frame f(c.width, 860);
    f.app.navigation_mode = c.mode;
    f.run();
    EXPECT_EQ(f.record().regions.count("navigation"), c.navigation ? 1u : 0u);
    EXPECT_FLOAT_EQ(f.record().regions.at("content").x0, c.navigation ? 280 : 0);
}

INSTANTIATE_TEST_SUITE_P(Widths, NavigationPanel,
                         ::testing::Values(WidthCase{"auto_899", 899, NavigationMode::Automatic, false},
                                           WidthCase{"auto_900", 900, NavigationMode::Automatic, true},
                                           WidthCase{"shown_700", 700, NavigationMode::Shown, true},
                                           WidthCase{"hidden_1600", 1600, NavigationMode::Hidden, false}));

TEST(WindowFrame, NavigationSlidesInWhenNotDriven) {
    Frame f;
    f.app.navigation_mode = NavigationMode::Hidden;
    // The slide needs an earlier frame in which the panel was hidden; without this run it would
    // stand open from the start.
    f.run();
    f.app.navigation_mode = NavigationMode::Shown;
    f.run();
    // Sliding: the panel is narrower than its width and records no region; a repaint is asked.
    EXPECT_FALSE(f.record().regions.count("navigation"));
    EXPECT_TRUE(f.input.repaint_at.has_value());
    // Ten more frames are enough for the slide to end, and the region is recorded again once the
    // panel has its full width.
    for (int i = 0; i < 10; ++i) f.run();
    EXPECT_EQ(f.record().regions.at("navigation"), (Rect{0, 52, 280, 860}));
}

TEST(WindowFrame, TopicColumnsFollowTheWindowWidth) {
    const IndexModel* model = find_index_model(load_model_index(), "computational_biology");
    ASSERT_TRUE(model);
    for (auto [width, columns] : {std::pair{1320.0f, 2}, std::pair{1600.0f, 3}}) {
        // A model with fewer topics than the width has room for cannot fill every column, so the
        // expectation is lowered to the topic count.
        columns = std::min<int>(columns, int(model->topics.size()));
        Frame f(width, 860);
        f.run();
        // Topic cards start in as many distinct columns as the width allows.
        std::set<float> lefts;
        for (const auto& [name, rect] : f.record().regions)
            if (name.rfind("capability:", 0) == 0) lefts.insert(rect.x0);
        EXPECT_EQ(lefts.size(), size_t(columns)) << width;
    }
}

TEST(WindowFrame, CtrlKFocusesTheSearchField) {
    Frame f;
    f.run();
    f.input.taken_keys.push_back(KeyUse::FocusSearch);
    f.run();
    // The flag is a request for one frame: the frame that handles the key also clears it, and the
    // toolkit's own focus follows later.
    EXPECT_FALSE(f.app.focus_search);
    // The toolkit activates a focused field within a frame or two.
    for (int i = 0; i < 3 && !ImGui::GetIO().WantTextInput; ++i) f.run();
    EXPECT_TRUE(ImGui::GetIO().WantTextInput);
    EXPECT_TRUE(f.record().regions.count("search_box"));
}

TEST(WindowFrame, TakenComputeOnTheStartViewIsLogged) {
    ::setenv("XDG_DATA_HOME", test::make_temp_dir("frame-log").c_str(), 1);
    Frame f;
    // No page is open on the start view, so the compute is refused, and the reason goes to the log
    // under the data folder that the environment variable has just moved to a temporary place. The
    // variable stays set for the rest of the process.
    f.input.taken_keys.push_back(KeyUse::Compute);
    f.run();
    std::ifstream log(data_folder() / "talvio.log");
    std::string line, last;
    while (std::getline(log, line)) last = line;
    EXPECT_NE(last.find("compute: no capability is open (open one first)"), std::string::npos) << last;
}

TEST(WindowFrame, EnterWithNothingFocusedQueuesCompute) {
    Frame f;
    f.run();
    f.ui.press_key(SDL_SCANCODE_RETURN);
    // The frame is put together by hand because update_frame would also carry out the queued
    // action and leave the list empty. handle_frame_keys is an argument of draw_window, so the
    // keys are handled before anything is drawn.
    f.ui.frame([&] {
        start_frame_notes(f.app.frame_notes, f.app.last_frame_notes);
        draw_window(f.app, make_palette(true), f.input, handle_frame_keys(f.app, f.input));
    });
    ASSERT_EQ(f.app.pending_actions.size(), 1u);
    EXPECT_EQ(describe_action(f.app.pending_actions[0]), "compute");
}

TEST(WindowFrame, EnterWithTheEnlargedFigureQueuesNothing) {
    Frame f;
    f.run();
    // Only the key handler runs in the next frame, so the index can be set with no page and no
    // figure behind it.
    f.app.enlarged_index = 0;
    f.ui.press_key(SDL_SCANCODE_RETURN);
    f.ui.frame([&] { handle_frame_keys(f.app, f.input); });
    EXPECT_TRUE(f.app.pending_actions.empty());
}

TEST(WindowFrame, AboutDialogRecordsItsRegionAndEscapeCloses) {
    Frame f;
    f.app.about_open = true;
    f.run();
    f.run();
    ASSERT_TRUE(f.record().regions.count("about"));
    const Rect about = f.record().regions.at("about");
    EXPECT_NEAR(about.width(), 460 + 48, 2);
    f.input.taken_keys.push_back(KeyUse::CloseDialog);
    f.run();
    EXPECT_FALSE(f.app.about_open);
}

TEST(WindowFrame, AboutBackdropClickCloses) {
    Frame f;
    f.app.about_open = true;
    f.run();
    f.run();
    // The pointer gets a frame of its own before the press, so the click arrives where the toolkit
    // already knows the pointer to be. The point lies over the navigation panel, away from the
    // dialog.
    f.ui.mouse_at(10, 800);
    f.run();
    f.ui.press_mouse();
    f.run();
    EXPECT_FALSE(f.app.about_open);
}

TEST(WindowFrame, SubmitWithBlanksQueuesNothing) {
    Frame f;
    f.app.ask_text = "   ";
    f.input.taken_keys.push_back(KeyUse::Submit);
    f.run();
    EXPECT_EQ(f.app.ask_text, "   ");
}

// Both keys of a frame are handled in order. Up twice goes to q3 and then q2; down twice goes back
// to q3 and then past the newest question, which empties the field and clears the cursor.
TEST(WindowFrame, HistoryKeysStepThroughEarlierQuestions) {
    Frame f;
    f.app.question_history = {"q1", "q2", "q3"};
    f.input.taken_keys = {KeyUse::HistoryUp, KeyUse::HistoryUp};
    f.run();
    EXPECT_EQ(f.app.ask_text, "q2");
    f.input.taken_keys = {KeyUse::HistoryDown, KeyUse::HistoryDown};
    f.run();
    EXPECT_EQ(f.app.ask_text, "");
    EXPECT_FALSE(f.app.history_cursor);
}

struct PerformCase {
    const char* name;
    Action action;
    float window_width;
    const char* message;  // empty: success
};

class PerformAction : public ::testing::TestWithParam<PerformCase> {};

TEST_P(PerformAction, SucceedsOrSaysWhy) {
    const auto& c = GetParam();
    App app;
    auto outcome = perform_action(app, ActionContext{c.window_width}, c.action);
    if (*c.message) {
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().message, c.message);
    } else {
        // The streamed message is evaluated only when the check fails, so error() is not called on
        // an outcome that succeeded.
        EXPECT_TRUE(outcome) << outcome.error().message;
    }
}

// A model is found by its display name or with hyphens for underscores, and the refusal for an
// unknown capability shows the display name even though the key was given. A scroll is refused
// when the last frame recorded no offset for its area, as in a fresh App. Wait succeeds here
// without doing anything the test looks at.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PerformAction,
    ::testing::Values(
        PerformCase{"choose_without_hits", act::Choose{1}, 1320, "there are no search results (search first)"},
        PerformCase{"open_display_name", act::Open{"Computational Biology", std::nullopt}, 1320, ""},
        PerformCase{"open_hyphenated", act::Open{"computational-biology", std::nullopt}, 1320, ""},
        PerformCase{"open_unknown_model", act::Open{"Physics", std::nullopt}, 1320, "no model \"Physics\" in this app"},
        PerformCase{"open_unknown_capability", act::Open{"computational_biology", std::string("warp drive")}, 1320,
                    "no capability \"warp drive\" in Computational Biology"},
        PerformCase{"compute_without_page", act::Compute{}, 1320, "no capability is open (open one first)"},
        PerformCase{"tab_without_page", act::SelectTab{Tab::Figures}, 1320, "no capability is open (open one first)"},
        PerformCase{"ask_blanks", act::Ask{" \t "}, 1320, "give a question"},
        PerformCase{"close_nothing", act::Close{}, 1320, "nothing to close (no enlarged figure, no About box)"},
        PerformCase{"about", act::About{}, 1320, ""}, PerformCase{"home", act::Home{}, 1320, ""},
        PerformCase{"scroll_not_on_screen", act::Scroll{"answer", 10.0f}, 1320, "the answer region is not on screen"},
        PerformCase{"wait_is_the_runners", act::Wait{10}, 1320, ""}));

// Toggle first works out what Automatic shows at this width, then fixes the opposite: at 899 the
// panel is hidden, so it becomes Shown; at 900 it is visible, so it becomes Hidden.
TEST(PerformAction, NavToggleFromAutomaticDependsOnTheWidth) {
    for (auto [width, mode] : {std::pair{899.0f, NavigationMode::Shown}, std::pair{900.0f, NavigationMode::Hidden}}) {
        App app;
        ASSERT_TRUE(perform_action(app, ActionContext{width}, act::Nav{Visibility::Toggle}));
        EXPECT_EQ(app.navigation_mode, mode) << width;
    }
}

TEST(PerformAction, ThemeSwitchesAndCloseClosesTheFigureFirst) {
    App app;
    ActionContext ctx{1320};
    ASSERT_TRUE(perform_action(app, ctx, act::Theme{ThemeChoice::Light}));
    EXPECT_FALSE(app.dark_theme);
    ASSERT_TRUE(perform_action(app, ctx, act::Theme{ThemeChoice::Toggle}));
    EXPECT_TRUE(app.dark_theme);
    app.about_open = true;
    app.enlarged_index = 0;
    // One Close closes one thing, the enlarged figure before the About box, so the box is still
    // open afterwards.
    ASSERT_TRUE(perform_action(app, ctx, act::Close{}));
    EXPECT_FALSE(app.enlarged_index);
    EXPECT_TRUE(app.about_open);
}

// The text is kept as given, trailing blank included. The selection goes back to the first result
// because an index of 4 belonged to the hits of the earlier text.
TEST(PerformAction, SearchSetsTheTextAndResetsTheSelection) {
    App app;
    app.selected_search_result = 4;
    ASSERT_TRUE(perform_action(app, ActionContext{1320}, act::Search{"ace "}));
    EXPECT_EQ(app.search_text, "ace ");
    EXPECT_EQ(app.selected_search_result, 0u);
}

TEST(PerformAction, ScrollOfADrawnAreaIsPending) {
    App app;
    // An offset in the last frame's notes is what marks an area as drawn. The action only stores
    // the request and moves nothing itself.
    record_scroll_offset(app.last_frame_notes, "model", 12);
    ASSERT_TRUE(perform_action(app, ActionContext{1320}, act::Scroll{"model", ScrollBottom{}}));
    ASSERT_TRUE(app.scroll_request);
    EXPECT_EQ(app.scroll_request->mode, ScrollMode::Bottom);
}

}  // namespace

namespace {

struct PageCase {
    const char* name;
    float width;
    std::string_view layout;
    bool narrow_tabs;
};

class CapabilityPageLayout : public ::testing::TestWithParam<PageCase> {};

// With the navigation's 280 points and 36 of margins taken off, a window of 1196 leaves 880 for
// the page and gets the wide layout, while 1195 leaves 879 and stays narrow. At 899 the navigation
// is hidden, which leaves 863. Only the narrow layout records the two tabs as regions.
TEST_P(CapabilityPageLayout, NamesItsLayoutAndRecordsItsHeading) {
    const auto& c = GetParam();
    Frame f(c.width, 860);
    // Reports success without running the job, so the page opens and no thread works on it during
    // the test.
    f.app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    open_capability(f.app, "computational_biology", "bio_global_alignment_score", true);
    ASSERT_TRUE(f.app.page());
    f.run();
    EXPECT_EQ(f.record().layout, c.layout);
    EXPECT_TRUE(f.record().regions.count("capability_name"));
    EXPECT_EQ(f.record().regions.count("tab:inputs"), c.narrow_tabs ? 1u : 0u);
    EXPECT_EQ(f.record().regions.count("tab:explanation"), c.narrow_tabs ? 1u : 0u);
}

// The content panel is the window less the navigation (from 900 wide) and 36 points of margins.
INSTANTIATE_TEST_SUITE_P(Widths, CapabilityPageLayout,
                         ::testing::Values(PageCase{"narrow_899", 899, layout_narrow, true},
                                           PageCase{"narrow_1195", 1195, layout_narrow, true},
                                           PageCase{"wide_1196", 1196, layout_wide, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CapabilityPage, WhatThisMeansQueuesTheExplanationTab) {
    Frame f(899, 860);
    f.app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    open_capability(f.app, "computational_biology", "bio_global_alignment_score", false);
    // The ask field takes the focus a few frames after start, which would swallow a click
    // arriving in that very frame: this test is about the tab.
    f.app.focus_ask = false;
    f.run();
    const Rect tab = f.record().regions.at("tab:explanation");
    f.ui.mouse_at((tab.x0 + tab.x1) / 2, (tab.y0 + tab.y1) / 2);
    f.run();
    f.ui.press_mouse();
    f.run();
    f.run();
    // Both tab fields move together, so the explanation is the chosen tab in the narrow and in the
    // wide layout.
    EXPECT_EQ(f.app.page()->tab, PageTab::Explanation);
    EXPECT_EQ(f.app.page()->wide_tab, WideTab::Explanation);
}

// A frame whose actions leave the page gives the memory freed with it back, once; frames that stay
// on a page give nothing back.
TEST(CapabilityPage, AFrameThatLeavesThePageLetsGoOfItsMemory) {
    Frame f;
    f.app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    int releases = 0;
    f.app.release_freed_memory = [&] { ++releases; };
    f.app.pending_actions.push_back(act::Open{"computational_biology", "bio_gc_content"});
    f.run();
    f.run();
    // Opening a page from the start view leaves no page behind, and the second frame only stays on
    // it, so nothing is released yet.
    EXPECT_EQ(releases, 0);
    f.app.pending_actions.push_back(act::Open{"computational_biology", "bio_global_alignment_score"});
    f.run();
    // Replacing one page by another counts as leaving the first.
    EXPECT_EQ(releases, 1);
    f.app.pending_actions.push_back(act::Home{});
    f.run();
    f.run();
    EXPECT_EQ(releases, 2);
}

}  // namespace

namespace {

TEST(NavigationPanelWidth, DraggedByItsEdgeWithinItsLimits) {
    Frame f;
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_HasMouseCursors;  // edges resize as with the SDL back end
    f.app.focus_ask = false;  // the field's focus arriving mid-drag would take the drag
    f.run();
    // From just inside the panel's right edge, in steps of 10 points, to `to`.
    auto drag = [&](float to) {
        float from = f.record().regions.at("navigation").x1 - 1;
        f.ui.mouse_at(from, 500);
        f.run();
        // The button is set down again before each frame, so the drag is not broken off. The
        // pointer moves at most 200 points in these steps and rests once it reaches the target:
        // from 279 to 349 takes seven steps.
        for (int step = 0; step <= 20; ++step) {
            ImGui::GetIO().MouseDown[0] = true;
            f.ui.mouse_at(std::min(from + 10.0f * float(step), to), 500);
            ImGui::NewFrame();
            update_frame(f.app, f.input);
            ImGui::Render();
        }
        ImGui::GetIO().MouseDown[0] = false;
        f.run();
        f.run();
    };
    // The grab is 1 point inside the edge and keeps that distance, so a pointer at 349 puts the
    // edge at 350.
    drag(349);
    EXPECT_NEAR(f.app.panels.navigation_width, 350, 2);
    EXPECT_NEAR(f.record().regions.at("navigation").x1, f.app.panels.navigation_width, 0.5);
    // Starting near 349, the steps end near 549, well past the widest the panel may be, so the
    // width stops at 440.
    drag(600);
    EXPECT_FLOAT_EQ(f.app.panels.navigation_width, 440);
}

}  // namespace
