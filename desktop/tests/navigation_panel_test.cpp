// The navigation panel, run for real in a toolkit context without a display: the topic tree with
// its overview row, the search results and their keys, and the reveal of an opened capability.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/operations.hpp"
#include "data/index.hpp"
#include "headless_ui.hpp"
#include "data/search.hpp"
#include "window/app.hpp"
#include "window/navigation.hpp"
#include "window/panel_util.hpp"

namespace {

using namespace talvio;

// The toolkit context is declared before the app, so it is built first and destroyed last.
struct Nav {
    test::HeadlessUi ui{1320, 860};
    App app;
    Palette p = make_palette(true);
    Nav() {
        // This stub reports success without running the function it is given, so no background job
        // runs during a test.
        app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    }
    // One call is one whole frame. The notes are started before the panel records into them, and
    // tests read app.frame_notes after the call. The panel starts at y 52 and is 808 high, so it
    // ends at the display's 860.
    void draw() {
        ui.frame([&] {
            start_frame_notes(app.frame_notes, app.last_frame_notes);
            begin_fixed_panel("nav", ImVec2(0, 52), ImVec2(280, 808), p.panel, p.border, 1, ImVec4(12, 10, 14, 10));
            show_navigation(app, p);
            ImGui::End();
        });
    }
    // Turns the queued actions into text, so one comparison covers their number, order and
    // content. Nothing in this fixture runs the queue.
    std::vector<std::string> actions() const {
        std::vector<std::string> out;
        for (const Action& a : app.pending_actions) out.push_back(describe_action(a));
        return out;
    }
    // Focuses the search field and keeps it focused over the next frames.
    void focus_field() {
        app.focus_search = true;
        // ImGui publishes WantTextInput at the start of a frame from what the frame before asked
        // for, so one draw after the request would not be enough.
        for (int i = 0; i < 3; ++i) draw();
        ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    }
};

// Fills the search memo with `n` hits for the query, as if the engine had ranked them.
void prime_hits(const std::string& query, size_t n) {
    const IndexModel* model = find_index_model(load_model_index(), "computational_biology");
    std::string json = "[";
    size_t written = 0;
    for (const IndexTopic& t : model->topics)
        for (const CapabilityTriple& c : t.caps)
            if (written < n) {
                // Scores fall as hits are written, so three hits get 10, 9 and 8 and keep their
                // index order. The cast keeps the subtraction signed.
                json += fmt::format("{}{{\"key\":\"{}\",\"name\":\"{}\",\"topic\":\"{}\",\"score\":{}}}",
                                    written ? "," : "", c.id, c.title, t.name, 10 - int(written));
                ++written;
            }
    json += "]";
    // Tests share one process and several search for "alignment", so hits left by an earlier test
    // must go before new ones are stored.
    clear_search_memo();
    auto hits = search_model_with([&](std::string_view, size_t) { return json; }, query, 60);
    // Also fails when the index holds fewer than n capabilities.
    ASSERT_EQ(hits.size(), n);
}

// Counted from the loaded index, so the expected label follows the data when capabilities are
// added.
size_t capability_count() {
    size_t n = 0;
    for (const IndexTopic& t : find_index_model(load_model_index(), "computational_biology")->topics)
        n += t.caps.size();
    return n;
}

TEST(NavigationPanel, BlankSearchShowsTheTree) {
    Nav n;
    // Blanks alone count as no query, although the text is not empty.
    n.app.search_text = "   ";
    n.draw();
    const auto& items = n.app.frame_notes.screen_items;
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].kind, "overview");
    EXPECT_EQ(items[0].label, fmt::format("Overview \u00b7 {} capabilities", capability_count()));
    EXPECT_EQ(items[0].payload, "computational_biology");
    EXPECT_EQ(items[1].kind, "topic");
    EXPECT_EQ(items[1].expanded, Expanded::No);
    EXPECT_TRUE(n.app.frame_notes.regions.count("search_box"));
    EXPECT_TRUE(n.app.frame_notes.scroll_offsets.count("navigation"));
}

TEST(NavigationPanel, OpeningACapabilityRevealsItsRowOnce) {
    Nav n;
    const IndexModel* model = find_index_model(load_model_index(), "computational_biology");
    // The last row of the last topic lies farthest down, so its topic has to open and the list has
    // to scroll to reach it.
    const IndexTopic& topic = model->topics.back();
    const std::string key = topic.caps.back().id;
    open_capability(n.app, "computational_biology", key, false);
    ASSERT_TRUE(n.app.page());
    n.draw();
    EXPECT_EQ(n.app.current_capability->second, "");  // the reveal request was taken
    // Both flags start false, so a row that is missing altogether fails the test as well.
    bool topic_open = false, row_selected = false;
    for (const ScreenItem& item : n.app.frame_notes.screen_items) {
        if (item.kind == "topic" && item.label == topic.name) topic_open = item.expanded == Expanded::Yes;
        if (item.kind == "capability" && item.payload == "computational_biology/" + key) row_selected = item.selected;
    }
    EXPECT_TRUE(topic_open);
    EXPECT_TRUE(row_selected);
    // The row was scrolled to the middle of the list: it is visible on the next frame.
    n.draw();
    for (const ScreenItem& item : n.app.frame_notes.screen_items) {
        if (item.kind == "capability" && item.payload == "computational_biology/" + key) {
            EXPECT_TRUE(item.visible);
        }
    }
}

TEST(NavigationPanel, ResultsAreRowsWithRegions) {
    Nav n;
    n.app.search_text = "alignment";
    // The memo is filled for exactly the text in the field, so the panel's results are known
    // beforehand.
    prime_hits(n.app.search_text, 3);
    n.draw();
    const auto& regions = n.app.frame_notes.regions;
    ASSERT_TRUE(regions.count("result:1"));
    EXPECT_FLOAT_EQ(regions.at("result:1").height(), 46);
    // Result regions are numbered from 1, while selected_search_result counts from 0.
    EXPECT_FALSE(regions.count("result:0"));
    EXPECT_TRUE(n.app.frame_notes.screen_items.empty());
}

TEST(NavigationPanel, NoHitsShowOnlyTheLine) {
    Nav n;
    n.app.search_text = "qqqqzzzzxxxx";
    prime_hits(n.app.search_text, 0);
    n.draw();
    EXPECT_FALSE(n.app.frame_notes.regions.count("result:1"));
}

TEST(NavigationPanel, ArrowKeysMoveTheSelectionWithinTheHits) {
    Nav n;
    n.app.search_text = "alignment";
    prime_hits(n.app.search_text, 3);
    n.focus_field();
    const size_t hits = 3;
    // Starts on the last hit, index 2. Down must stay at 2 and not wrap to 0, then Up must move to
    // 1.
    n.app.selected_search_result = hits - 1;
    n.ui.press_key(SDL_SCANCODE_DOWN);
    n.draw();
    EXPECT_EQ(n.app.selected_search_result, hits - 1);
    n.ui.press_key(SDL_SCANCODE_UP);
    n.draw();
    EXPECT_EQ(n.app.selected_search_result, hits - 2);
}

TEST(NavigationPanel, TypingResetsTheSelection) {
    Nav n;
    n.app.search_text = "alignment";
    prime_hits(n.app.search_text, 3);
    n.focus_field();
    n.app.selected_search_result = 2;
    n.ui.type("x");
    n.draw();
    // Proves that the key reached the field, without which the check on the selection would say
    // nothing about typing. The exact text is left open.
    EXPECT_NE(n.app.search_text, "alignment");
    EXPECT_EQ(n.app.selected_search_result, 0u);
}

TEST(NavigationPanel, EnterChoosesTheSelectedHit) {
    Nav n;
    n.app.search_text = "alignment";
    prime_hits(n.app.search_text, 3);
    n.focus_field();
    n.ui.press_key(SDL_SCANCODE_RETURN);
    n.draw();
    // The untouched selection is index 0, which the action names as 1.
    EXPECT_EQ(n.actions(), std::vector<std::string>{"choose 1"});
}

TEST(NavigationPanel, EscapeClearsTheSearch) {
    Nav n;
    n.app.search_text = "alignment";
    n.focus_field();
    n.ui.press_key(SDL_SCANCODE_ESCAPE);
    n.draw();
    // Escape queues a search action without text. The queue is not run here, so the test looks at
    // the action and not at search_text.
    EXPECT_EQ(n.actions(), std::vector<std::string>{"search"});
}

}  // namespace
