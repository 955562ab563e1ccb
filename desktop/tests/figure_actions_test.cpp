// The figure actions as the executor performs them: `figure` and `enlarge` by number or title,
// next and previous wrapping around, and the messages when there is nothing to act on.
#include <gtest/gtest.h>

#include "app/operations.hpp"
#include "automation/perform.hpp"
#include "automation/resolve.hpp"

namespace {

using namespace talvio;

// Drives the figure commands through perform_action on an App with no window, and checks both the
// text that comes back and the selected and enlarged indices left on the app. The fixture's
// start_thread reports success but drops the job it is given, so page_with alone decides which
// figures the page holds. An action's result is folded into one string, "ok" or the error text, so
// success and failure are compared alike. The last test calls pick_target directly on a plain list
// of titles, without an app.
struct FigureActions : ::testing::Test {
    App app;
    void SetUp() override {
        app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    }
    // The capability is opened first because the figures are put on app.page(). Each view gets a
    // title and nothing else.
    void page_with(std::vector<std::string> titles) {
        open_capability(app, "computational_biology", "bio_ace", false);
        for (auto& t : titles) {
            FigureView v;
            v.entry.title = std::move(t);
            app.page()->figures.push_back(std::move(v));
        }
    }
    std::string message(const Action& a) {
        auto r = perform_action(app, ActionContext{1320}, a);
        return r ? "ok" : r.error().message;
    }
};

TEST_F(FigureActions, MessagesWithoutFigures) {
    // These two run before page_with, while no page exists; afterwards the same actions give the
    // other message.
    EXPECT_EQ(message(act::Figure{uint64_t(1)}), "no capability is open");
    EXPECT_EQ(message(act::Enlarge{uint64_t(1)}), "no capability is open");
    page_with({});
    for (const Action& a : {Action(act::Figure{uint64_t(1)}), Action(act::Enlarge{uint64_t(1)}),
                            Action(act::NextFigure{}), Action(act::PreviousFigure{})})
        EXPECT_EQ(message(a), "there is no figure on screen");
}

TEST_F(FigureActions, FigureAndEnlargeByNumberOrTitle) {
    page_with({"Richness curve", "Rank abundance", "Rarefaction of the sample"});
    EXPECT_EQ(message(act::Figure{uint64_t(2)}), "ok");
    // Numbers in an action count from 1 and indices from 0, so figure 2 is index 1.
    EXPECT_EQ(app.page()->selected_figure, 1u);
    EXPECT_FALSE(app.enlarged_index.has_value());
    EXPECT_EQ(message(act::Enlarge{uint64_t(3)}), "ok");
    EXPECT_EQ(app.enlarged_index, 2u);
    EXPECT_EQ(message(act::Enlarge{uint64_t(4)}), "there is no number 4: 3 on screen");
    EXPECT_EQ(message(act::Figure{uint64_t(0)}), "there is no number 0: 3 on screen");
    EXPECT_EQ(message(act::Figure{std::string("RANK ABUNDANCE")}), "ok");
    EXPECT_EQ(app.page()->selected_figure, 1u);
    EXPECT_EQ(message(act::Enlarge{std::string("sample rarefaction")}), "ok");
    EXPECT_EQ(app.enlarged_index, 2u);
    EXPECT_EQ(message(act::Figure{std::string("pie")}), "nothing titled \"pie\" on screen");
}

TEST_F(FigureActions, NextAndPreviousWrapAndMoveTheEnlargedIndexOnly) {
    page_with({"a", "b", "c", "d"});
    // Nothing is enlarged yet, so the step moves the selection: from index 0 back to 3, the last
    // of four.
    EXPECT_EQ(message(act::PreviousFigure{}), "ok");
    EXPECT_EQ(app.page()->selected_figure, 3u);
    EXPECT_EQ(message(act::NextFigure{}), "ok");
    EXPECT_EQ(app.page()->selected_figure, 0u);
    // With an enlarged index set, the same actions step that one, 3 to 0 and back to 3, and the
    // selection stays at 0.
    app.enlarged_index = 3;
    EXPECT_EQ(message(act::NextFigure{}), "ok");
    EXPECT_EQ(app.enlarged_index, 0u);
    EXPECT_EQ(message(act::PreviousFigure{}), "ok");
    EXPECT_EQ(app.enlarged_index, 3u);
    EXPECT_EQ(app.page()->selected_figure, 0u);
}

TEST(PickTarget, Titles) {
    const std::vector<std::string> titles{"Tree of the taxa", "Distance matrix", "Tree"};
    const struct {
        const char* target;
        int index;  // -1: the message
    } cases[] = {
        {"tree", 2},       // a whole title first
        {"TAXA tree", 0},  // then every word, in any order
        {"  ", 0},         // no words: the first entry
        {"matrix distance", 1},
        {"forest", -1},
    };
    for (const auto& c : cases) {
        auto r = pick_target(std::string(c.target), titles);
        if (c.index < 0) EXPECT_EQ(r.error().message, std::string("nothing titled \"") + c.target + "\" on screen");
        else EXPECT_EQ(*r, size_t(c.index)) << c.target;
    }
}

}  // namespace
