// The ask box: its column and hint as pure rules, and the panel run in a toolkit context without a
// display: the focus it takes, Enter and the Ask button, the history keys and the reading line.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "case_names.hpp"
#include "headless_ui.hpp"
#include "process_helpers.hpp"
#include "tal/text.hpp"
#include "ui/ask_rules.hpp"
#include "ui/shortcuts.hpp"
#include "window/app.hpp"
#include "window/frame_update.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;

struct ColumnCase {
    const char* name;
    float available, width, left;
};
class AskColumnRule : public ::testing::TestWithParam<ColumnCase> {};
TEST_P(AskColumnRule, CentresAtMost1040) {
    auto c = GetParam();
    AskColumn col = ask_column(c.available);
    EXPECT_FLOAT_EQ(col.width, c.width);
    EXPECT_FLOAT_EQ(col.left, c.left);
}
INSTANTIATE_TEST_SUITE_P(Widths, AskColumnRule,
                         ::testing::Values(ColumnCase{"wide_1200", 1200, 1040, 80}, ColumnCase{"w_900", 900, 900, 0},
                                           ColumnCase{"exact_1040", 1040, 1040, 0}, ColumnCase{"none", 0, 0, 0}));

struct HintCase {
    const char* name;
    bool short_window;
    float text_width;
    const char* example;
    const char* shown;
};
class AskHintRule : public ::testing::TestWithParam<HintCase> {};
// Widths as a face that gives every character 4 points: the hint is cut to one line at a word, and in
// a short window its example is first held to ⌊width / 7.4⌋ − 18 characters (at least 20), again at a
// word; a single word longer than that is cut between characters.
TEST_P(AskHintRule, CutsTheHintAtAWord) {
    auto c = GetParam();
    const auto four_per_char = [](std::string_view s) { return 4.0f * float(tal::text::char_count(s)); };
    EXPECT_EQ(ask_hint(c.example, c.short_window, c.text_width, four_per_char), c.shown);
}
// Some characters outside ASCII, so that bytes and characters differ.
#define SENTENCE "Population \u00e9\u00e9 of 50 cells grows at 0.3 per hour: how many after 5h?"
INSTANTIATE_TEST_SUITE_P(
    Regions, AskHintRule,
    ::testing::Values(
        // 22 characters end inside "cells": the cut falls before it.
        HintCase{"short_300", true, 300, SENTENCE, "Ask in words, e.g. Population \u00e9\u00e9 of 50\u2026"},
        HintCase{"short_200", true, 200, SENTENCE, "Ask in words, e.g. Population \u00e9\u00e9 of 50\u2026"},
        HintCase{"short_wide", true, 1000, SENTENCE, "Ask in words, e.g. " SENTENCE},
        // One row of 200 points holds 50 characters: the cut falls before "grows", not inside it.
        HintCase{"tall_200", false, 200, SENTENCE, "Ask in words, e.g. Population \u00e9\u00e9 of 50 cells\u2026"},
        HintCase{"tall_wide", false, 1000, SENTENCE, "Ask in words, e.g. " SENTENCE},
        // Not even "e.g." fits: the prefix's words stand alone, without their comma.
        HintCase{"tall_70", false, 70, SENTENCE, "Ask in words\u2026"},
        // A single word longer than the short window's limit is cut between characters.
        HintCase{"one_long_word", true, 300, "ACGTACGTACGTACGTACGTACGTACGTACGT",
                 "Ask in words, e.g. ACGTACGTACGTACGTACGTAC\u2026"}));
#undef SENTENCE

struct Frame {
    test::HeadlessUi ui;
    App app;
    FrameInput input;
    explicit Frame(float w = 1320, float h = 860) : ui(w, h) {
        // The log of performed actions goes to a folder of the test's own.
        ::setenv("XDG_DATA_HOME", test::make_temp_dir("ask-box").c_str(), 1);
        app.toolkit = std::make_shared<ToolkitState>();
        app.toolkit->theme = ui.theme;
        // No job runs: the tests look at what the frame queued and started.
        app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    }
    void run() {
        ui.frame([&] { update_frame(app, input); });
    }
    // The field takes the focus within a few frames of the request.
    void settle() {
        for (int i = 0; i < 3; ++i) run();
    }
    void take(KeyUse use) { input.taken_keys.push_back(use); }
};

TEST(AskBox, TakesTheFocusAtStartAndRecordsItsRegions) {
    Frame f;
    f.settle();
    EXPECT_TRUE(f.input.ask_focused);
    EXPECT_FALSE(f.app.focus_ask);
    const Rect box = f.app.frame_notes.regions.at("ask_box");
    const Rect button = f.app.frame_notes.regions.at("ask_button");
    EXPECT_GT(box.width(), 900);
    EXPECT_FLOAT_EQ(button.width(), 96);
    EXPECT_FLOAT_EQ(button.height(), 42);
    EXPECT_GE(button.x0, box.x0);
    EXPECT_LE(button.x1, box.x1);
    // The content panel ends where the ask box's panel begins.
    EXPECT_LT(f.app.frame_notes.regions.at("content").y1, box.y0);
}

TEST(AskBox, TypingFillsTheTextAndEnterQueuesItWhole) {
    Frame f;
    f.settle();
    f.ui.type("ace %s%n {}");
    f.run();
    EXPECT_EQ(f.app.ask_text, "ace %s%n {}");
    f.take(KeyUse::Submit);
    f.run();
    ASSERT_EQ(f.app.pending_actions.size(), 0u);  // performed at the end of the frame
    EXPECT_EQ(f.app.question_history.back(), "ace %s%n {}");
    EXPECT_EQ(f.app.ask_text, "");
    EXPECT_TRUE(f.app.reading_in_progress);
}

TEST(AskBox, BlankTextQueuesNothing) {
    Frame f;
    f.app.jobs.read_question = nullptr;
    f.app.ask_text = " \n ";
    f.take(KeyUse::Submit);
    f.run();
    EXPECT_TRUE(f.app.question_history.empty());
    EXPECT_EQ(f.app.ask_counter, 0u);
}

TEST(AskBox, HistoryKeysRecallIntoTheField) {
    Frame f;
    f.app.question_history = {"q1", "q2", "q3"};
    f.settle();
    const char* want[] = {"q3", "q2", "q1", "q1"};
    for (const char* w : want) {
        f.take(KeyUse::HistoryUp);
        f.settle();
        EXPECT_EQ(f.app.ask_text, w);
        EXPECT_TRUE(f.input.ask_focused);
    }
    f.take(KeyUse::HistoryDown);
    f.settle();
    EXPECT_EQ(f.app.ask_text, "q2");
    // Typing ends the recall and keeps the text.
    f.ui.type("x");
    f.run();
    EXPECT_EQ(f.app.ask_text, "q2x");
    EXPECT_FALSE(f.app.history_cursor);
}

}  // namespace
