// The capability page's actions as the executor performs them: copying the answer, going back to
// the worked example, and closing a question's reading.
#include <gtest/gtest.h>

#include "app/operations.hpp"
#include "app/state.hpp"
#include "automation/perform.hpp"
#include "tal/json.hpp"

namespace {

using namespace talvio;

// Each test gets its own App and an empty clipboard string, and sends actions through the
// executor, so refusals come back as failed results to inspect.
struct PageActions : ::testing::Test {
    App app;
    std::string clipboard;
    void SetUp() override {
        // Reports a started job without running it, so no computed answer arrives on its own; a
        // test that needs one puts it on the page by hand.
        app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
        app.set_clipboard = [this](const std::string& t) { clipboard = t; };
    }
    tal::Result<tal::json::Value> perform(const Action& a) { return perform_action(app, ActionContext{1320}, a); }
};

TEST_F(PageActions, CopyTakesTheFirstRowsExactTextAndUnit) {
    auto none = perform(act::CopyAnswer{});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "no capability is open");
    open_capability(app, "computational_biology", "bio_ace", false);
    EXPECT_EQ(perform(act::CopyAnswer{}).error().message, "there is no answer to copy");
    Answer a;
    a.solved = true;
    // The first row's rounded 9.72 and exact 9.7193277 differ, so the copied text shows which was
    // taken.
    a.rows = {AnswerRow{"ace", "l", "9.72", "9.7193277", "kg"}, AnswerRow{"b", "", "1", "1", ""}};
    app.page()->answer = a;
    auto copied = perform(act::CopyAnswer{});
    ASSERT_TRUE(copied);
    EXPECT_EQ(tal::json::write(*copied), R"({"copied":"9.7193277 kg"})");
    EXPECT_EQ(clipboard, "9.7193277 kg");
    // Without a unit the text must end at the number, with no trailing space.
    app.page()->answer->rows[0].unit.clear();
    ASSERT_TRUE(perform(act::CopyAnswer{}));
    EXPECT_EQ(clipboard, "9.7193277");
    // The rows stay in place, so the refusal here comes from the solved flag alone.
    app.page()->answer->solved = false;
    EXPECT_FALSE(perform(act::CopyAnswer{}));
}

TEST_F(PageActions, ResetRestoresTheWorkedExampleAndComputes) {
    EXPECT_FALSE(perform(act::Reset{}));
    open_capability(app, "computational_biology", "bio_ace", false);
    CapabilityPage& page = *app.page();
    // A copy, because the next line overwrites the input it was read from.
    const std::string example = page.data.inputs[0].value_text;
    page.data.inputs[0].value_text = "1, 2";
    page.edited = true;
    // Read after opening, so a computation counted by the opening itself cannot pass for the one
    // the reset starts.
    const uint64_t before = app.compute_counter;
    ASSERT_TRUE(perform(act::Reset{}));
    EXPECT_EQ(app.page()->data.inputs[0].value_text, example);
    EXPECT_FALSE(app.page()->edited);
    EXPECT_EQ(app.compute_counter, before + 1);
}

TEST_F(PageActions, CloseReadingHidesTheReadingOfTheOpenPage) {
    EXPECT_FALSE(perform(act::CloseReading{}));
    QuestionReading reading;
    // The reading names the same capability that is chosen below.
    reading.capability = make_search_hit("computational_biology", "bio_ace", "", "", 1);
    app.question_reading = reading;
    choose_capability(app, "computational_biology", "bio_ace");
    ASSERT_TRUE(app.reading_choice);
    ASSERT_TRUE(perform(act::CloseReading{}));
    EXPECT_FALSE(app.reading_choice);
}

}  // namespace
