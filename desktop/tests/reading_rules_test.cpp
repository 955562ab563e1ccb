// What the question reading panel and the not-read notice decide apart from the toolkit, the
// targets an action names among listed titles, the Find row's texts, and the reading actions as the
// executor performs them.
#include <gtest/gtest.h>

#include "base/identity.hpp"
#include "app/operations.hpp"
#include "automation/perform.hpp"
#include "automation/resolve.hpp"
#include "case_names.hpp"
#include "ui/answer_rules.hpp"
#include "app/reading_rules.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;

// The display name is "Other Model" even when the hit belongs to model_id, so a label test fails
// if that name shows for a hit of the open model.
SearchHit hit(std::string key, std::string name, std::string_view model = model_id) {
    SearchHit h;
    h.key = std::move(key);
    h.name = std::move(name);
    h.model_id = model;
    h.model_display = "Other Model";
    return h;
}

struct LeadCase {
    const char* name;
    bool same, has_answer;
    const char* outcome;
    const char* lead;
};
class ReadingLead : public ::testing::TestWithParam<LeadCase> {};
// The lead turns to "Closest match" when the reading is for the page shown, has no answer and was
// not refused. Each case checks the whole text.
TEST_P(ReadingLead, SaysClosestMatchOnlyForAnIncompleteReadingOfThePage) {
    const auto& c = GetParam();
    EXPECT_EQ(reading_lead(c.same, c.has_answer, c.outcome), c.lead);
}
// The ambiguous and your_choice rows differ in the first flag alone, which shows that another page
// gets "Read as" whatever the outcome. An empty outcome counts as incomplete without an answer,
// but an answer outweighs it.
INSTANTIATE_TEST_SUITE_P(Readings, ReadingLead,
                         ::testing::Values(LeadCase{"ambiguous", true, false, "AMBIGUOUS", "Closest match"},
                                           LeadCase{"needs_input", true, false, "NEEDS_INPUT", "Closest match"},
                                           LeadCase{"no_outcome", true, false, "", "Closest match"},
                                           LeadCase{"refused", true, false, "INVALID_INPUT", "Read as"},
                                           LeadCase{"solved", true, true, "SOLVED", "Read as"},
                                           LeadCase{"answered_without_outcome", true, true, "", "Read as"},
                                           LeadCase{"your_choice", false, false, "AMBIGUOUS", "Read as"}));

// A value loses its ".0" and is followed by its unit, so "3.0" with "m" becomes "3 m". A list
// keeps its commas, and no values give an empty text rather than a lone "with".
TEST(ReadValues, JoinedWithoutPointZero) {
    EXPECT_EQ(read_values_text({{"x", "3.0", "m"}, {"y", "2", ""}}), "with x = 3 m, y = 2");
    EXPECT_EQ(read_values_text({{"counts", "1, 1, 2", ""}}), "with counts = 1, 1, 2");
    EXPECT_EQ(read_values_text({}), "");
}

struct MessageCase {
    const char* name;
    bool same, has_answer;
    const char* message;
    // page_solved and page_message count only when page_answer is true; otherwise the page has no
    // Answer at all.
    bool page_answer, page_solved;
    const char* page_message;
    bool shown;
};
class ReadingMessage : public ::testing::TestWithParam<MessageCase> {};
TEST_P(ReadingMessage, ShowsOnceOnTheReadingsOwnPage) {
    const auto& c = GetParam();
    QuestionReading r;
    r.has_answer = c.has_answer;
    r.message = c.message;
    std::optional<Answer> answer;
    // The optional stays empty unless the case asks for an answer, so a page without an answer is
    // tested apart from a page whose answer has no message.
    if (c.page_answer) {
        answer.emplace();
        answer->solved = c.page_solved;
        answer->message = c.page_message;
    }
    EXPECT_EQ(reading_message_shown(c.same, r, answer), c.shown);
}
// The page_says_it row adds a space and a newline around the same words, so the comparison must
// ignore outer white space. In page_solved the texts are equal too, but the page's answer is
// solved, so the reading's message still shows.
INSTANTIATE_TEST_SUITE_P(
    Pages, ReadingMessage,
    ::testing::Values(
        MessageCase{"ambiguous", true, false, "Which one?", false, false, "", true},
        MessageCase{"answered", true, true, "Which one?", false, false, "", false},
        MessageCase{"empty", true, false, "", false, false, "", false},
        MessageCase{"another_page", false, false, "Which one?", false, false, "", false},
        MessageCase{"page_says_it", true, false, "counts is needed", true, false, " counts is needed\n", false},
        MessageCase{"page_says_other", true, false, "counts is needed", true, false, "bad", true},
        MessageCase{"page_solved", true, false, "counts is needed", true, true, "counts is needed", true}));

// The expected widths fit 7 per character and 34 per label: 75 characters in three labels give 525
// + 102 = 627. Inline needs 120 more than the estimate, the limit included, so 747 passes and
// 746.5 does not.
TEST(OtherReadings, EstimateDecidesInlineOrMenu) {
    const std::vector<std::string> labels{std::string(20, 'a'), std::string(25, 'b'), std::string(30, 'c')};
    const float estimate = readings_width_estimate(labels);
    EXPECT_FLOAT_EQ(estimate, 627);
    EXPECT_TRUE(readings_inline(estimate, 747));
    EXPECT_FALSE(readings_inline(estimate, 746.5f));
    // Characters, not bytes.
    EXPECT_FLOAT_EQ(readings_width_estimate({"\u00e9\u00e9"}), 48);
}

// A hit of the open model is labelled by name alone. One from another model gets that model's
// display name after a middle dot.
TEST(OtherReadings, LabelNamesAnotherModel) {
    EXPECT_EQ(reading_label(hit("bio_ace", "ACE"), model_id), "ACE");
    EXPECT_EQ(reading_label(hit("k", "Thing", "other_model"), model_id), "Thing \u00b7 Other Model");
}

TEST(OtherReadings, ReadingFirstThenAlternativesWithoutTheOpenPage) {
    QuestionReading r;
    r.capability = hit("bio_ace", "ACE");
    r.alternatives = {hit("bio_chao1", "Chao1"), hit("bio_ace", "ACE"), hit("bio_ace", "Elsewhere", "other_model")};
    // It collects names although the lookup goes by key, because "ACE" and "Elsewhere" share the
    // key bio_ace and could not be told apart by it.
    auto keys = [](const std::vector<const SearchHit*>& hits) {
        std::vector<std::string> out;
        for (const SearchHit* h : hits) out.push_back(h->name);
        return out;
    };
    // The open page is matched by model and key together: both ACE hits of model_id drop out,
    // while "Elsewhere", with the same key under other_model, stays.
    EXPECT_EQ(keys(find_on_screen(r, model_id, "bio_ace")), (std::vector<std::string>{"Chao1", "Elsewhere"}));
    // With Chao1 open, the reading's own capability comes first. The alternative that repeats it
    // is kept, so ACE is listed twice: duplicates are not merged.
    EXPECT_EQ(keys(find_on_screen(r, model_id, "bio_chao1")), (std::vector<std::string>{"ACE", "ACE", "Elsewhere"}));
}

struct PickCase {
    const char* name;
    Target target;
    long index;  // -1: the message
    const char* message;
};
class PickTarget : public ::testing::TestWithParam<PickCase> {};
// Targets count from 1 as the user sees them, while the result is an index from 0, so number 4
// gives index 3. A negative index in the case selects the failure branch.
TEST_P(PickTarget, NumberOrWordsOfATitle) {
    const auto& c = GetParam();
    const std::vector<std::string> titles{"Shannon diversity index", "Simpson diversity indices",
                                          "\u00c9COLE diversity", "ACE"};
    auto pick = pick_target(c.target, titles);
    if (c.index < 0) {
        ASSERT_FALSE(pick);
        EXPECT_EQ(pick.error().message, c.message);
    } else {
        ASSERT_TRUE(pick) << pick.error().message;
        EXPECT_EQ(*pick, size_t(c.index));
    }
}
// "diversity" stands in three titles and the first wins. Blank text has no word that could fail to
// match, so it also picks the first title. The uint64_t and std::string wrappers choose which kind
// of Target is built. In no_match the "%s {}" must come back unchanged, so the text must not be
// treated as a format string.
INSTANTIATE_TEST_SUITE_P(Targets, PickTarget,
                         ::testing::Values(PickCase{"first", uint64_t(1), 0, ""}, PickCase{"last", uint64_t(4), 3, ""},
                                           PickCase{"zero", uint64_t(0), -1, "there is no number 0: 4 on screen"},
                                           PickCase{"past_the_end", uint64_t(5), -1,
                                                    "there is no number 5: 4 on screen"},
                                           PickCase{"exact_title_any_case", std::string("ace"), 3, ""},
                                           PickCase{"words_in_any_order", std::string("indices  SIMPSON"), 1, ""},
                                           PickCase{"first_holding_every_word", std::string("diversity"), 0, ""},
                                           PickCase{"unicode_case", std::string("\u00e9cole"), 2, ""},
                                           PickCase{"no_words", std::string("  "), 0, ""},
                                           PickCase{"no_match", std::string("Chao1 %s {}"), -1,
                                                    "nothing titled \"Chao1 %s {}\" on screen"}));

// With no titles even a text without words fails, although it picks the first title when there is
// one.
TEST(PickTarget, NothingListed) {
    EXPECT_EQ(pick_target(Target{uint64_t(1)}, {}).error().message, "there is no number 1: 0 on screen");
    EXPECT_FALSE(pick_target(Target{std::string("")}, {}));
}

// A target that matches an input's symbol is shown with the label after three spaces; the unknown
// "v" is shown alone, and no target gives an empty text. The box takes the available width less 4,
// capped at 420 and never below 0: 300 gives 296, and 2 gives 0 instead of -2.
TEST(FindRow, ShownTextAndChoices) {
    CapabilityData data;
    FormInput energy;
    energy.symbol = "E";
    energy.label = "kinetic energy";
    FormInput mass;
    mass.symbol = "m";
    mass.label = "mass";
    data.inputs = {energy, mass};
    EXPECT_EQ(find_shown_text(data), "");
    data.target = "m";
    EXPECT_EQ(find_shown_text(data), "m   mass");
    data.target = "v";
    EXPECT_EQ(find_shown_text(data), "v");
    EXPECT_EQ(find_choice_text(data.inputs[0]), "E   kinetic energy");
    EXPECT_FLOAT_EQ(find_box_width(1000), 420);
    EXPECT_FLOAT_EQ(find_box_width(300), 296);
    EXPECT_FLOAT_EQ(find_box_width(2), 0);
}

// The executor's reading actions over the real model, with no job started.
struct ReadingActions : ::testing::Test {
    App app;
    void SetUp() override {
        // The replacement reports success without running the function it is given, so an action
        // goes through its whole start path while no background work changes the app during the
        // checks.
        app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    }
    tal::Result<tal::json::Value> perform(const Action& a) { return perform_action(app, ActionContext{1320}, a); }
    // No open page gives an empty key, so a failed open shows up as a plain mismatch in the
    // comparison.
    std::string open_key() const { return app.page() ? app.page()->key : std::string(); }
};

TEST_F(ReadingActions, NoticeOpensTheChosenClosestCapabilityAndStays) {
    // Neither a reading nor a notice is set yet, so there is no list to choose from and the error
    // says so.
    EXPECT_EQ(perform(act::Reading{uint64_t(1)}).error().message, "no question's reading is on screen");
    NotReadNotice notice;
    notice.message = "No model reads this question.";
    notice.closest = {make_search_hit(model_id, "bio_ace", "", "", 0),
                      make_search_hit(model_id, "bio_shannon_diversity", "", "", 0),
                      make_search_hit(model_id, "bio_simpson_diversity", "", "", 0)};
    app.not_read_notice = notice;
    // The message starts with the name of the list searched, here the notice's closest
    // capabilities; the next test expects "other readings" for a question's reading.
    EXPECT_EQ(perform(act::Reading{uint64_t(4)}).error().message,
              "closest capabilities: there is no number 4: 3 on screen");
    // The counter must grow by exactly one, which shows that choosing a capability asks for one
    // computation.
    const uint64_t before = app.compute_counter;
    ASSERT_TRUE(perform(act::Reading{uint64_t(3)}));
    EXPECT_EQ(open_key(), "bio_simpson_diversity");
    EXPECT_EQ(app.compute_counter, before + 1);
    EXPECT_TRUE(app.not_read_notice);
    // The second pick works on the same notice, this time by a word of the title, so the first
    // pick must have left the list in place.
    ASSERT_TRUE(perform(act::Reading{std::string("shannon")}));
    EXPECT_EQ(open_key(), "bio_shannon_diversity");
    // The selected entry follows the open page: it is now the second one, though the third was
    // chosen before.
    EXPECT_TRUE(closest_selected(app.not_read_notice->closest[1], app));
    EXPECT_FALSE(closest_selected(app.not_read_notice->closest[0], app));
    // Closing takes away the notice but leaves the page that was opened from it.
    ASSERT_TRUE(perform(act::CloseReading{}));
    EXPECT_FALSE(app.not_read_notice);
    EXPECT_EQ(open_key(), "bio_shannon_diversity");
}

TEST_F(ReadingActions, OtherReadingsOpenWithTheReadValues) {
    QuestionReading r;
    r.capability = make_search_hit(model_id, "bio_ace", "", "", 1);
    r.alternatives = {make_search_hit(model_id, "bio_shannon_diversity", "", "", 0)};
    r.values = {{"counts", "3, 4, 5", ""}};
    r.outcome = "AMBIGUOUS";
    app.question_reading = r;
    // The reading is set by hand, so its page has to be opened through choose_capability before
    // the reading counts as on screen.
    choose_capability(app, model_id, "bio_ace");
    ASSERT_TRUE(reading_on_screen(app));
    // The reading's own capability is the open page and is left out, so the list holds just the
    // one alternative and number 2 is past its end.
    EXPECT_EQ(perform(act::Reading{uint64_t(2)}).error().message, "other readings: there is no number 2: 1 on screen");
    EXPECT_EQ(perform(act::Reading{std::string("chao")}).error().message,
              "other readings: nothing titled \"chao\" on screen");
    ASSERT_TRUE(perform(act::Reading{uint64_t(1)}));
    EXPECT_EQ(open_key(), "bio_shannon_diversity");
    ASSERT_TRUE(reading_on_screen(app));
    // The values read from the question go along to the alternative's page, so the user need not
    // type the counts again.
    EXPECT_EQ(app.page()->data.inputs[0].value_text, "3, 4, 5");
    // From the alternative, the reading's own capability is the one other reading.
    ASSERT_TRUE(perform(act::Reading{std::string("ACE species")}));
    EXPECT_EQ(open_key(), "bio_ace");
    // A page opened otherwise shows no reading, and there is nothing to close.
    open_capability(app, model_id, "bio_shannon_diversity", false);
    // The open page has the key of one of the alternatives, so a matching key alone does not put
    // the reading on screen; how the page was opened matters.
    EXPECT_FALSE(reading_on_screen(app));
    EXPECT_EQ(perform(act::CloseReading{}).error().message, "no question's banner is on screen");
    EXPECT_EQ(perform(act::Reading{uint64_t(1)}).error().message, "no question's reading is on screen");
}

}  // namespace
