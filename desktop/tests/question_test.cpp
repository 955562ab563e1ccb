// Reading a typed question for the window: the reading of a capability with its values and other
// readings, or a notice with the closest capabilities; over fake reader and ranking, and once with
// the real reader.
#include "question.hpp"

#include <gtest/gtest.h>

#include "tal/json.hpp"

namespace {

using namespace talvio;

// Both members hold JSON text, and ask() ignores the question and the limit it is handed, so the
// outcome depends on these texts alone. The counters show whether the reader and the ranking were
// reached at all.
struct Fakes {
    std::string reading;
    std::string ranking = "[]";
    int reads = 0, ranks = 0;
    AskedReading ask(std::string_view q) {
        auto reader = [this](std::string_view) {
            ++reads;
            // The parsed value is taken without a check, so a test's reading has to be valid JSON.
            return *tal::json::parse(reading).value;
        };
        auto rank = [this](std::string_view, size_t) {
            ++ranks;
            return ranking;
        };
        return read_asked_question_with(reader, rank, q);
    }
};

// Several tests ask the same "q", so the memo is emptied before and after each test; otherwise one
// could start from what an earlier one left behind.
class Question : public ::testing::Test {
protected:
    void SetUp() override { clear_search_memo(); }
    void TearDown() override { clear_search_memo(); }
};

TEST_F(Question, BlanksAskForAQuestionWithoutReading) {
    Fakes f{"{}"};
    // The no-break space U+00A0 counts as blank too, not just ASCII space and tab. std::get throws
    // if the result is of the other kind, which fails the test at this point.
    auto notice = std::get<NotReadNotice>(f.ask(" \t\u00a0"));
    EXPECT_EQ(notice.message, "Type a question, e.g. one of the worked examples.");
    EXPECT_TRUE(notice.closest.empty());
    EXPECT_EQ(f.reads, 0);
    EXPECT_EQ(f.ranks, 0);
}

TEST_F(Question, ReadCapabilityWithValuesScoreAndAlternatives) {
    Fakes f{R"({"capability": "bio_ace", "name": "x", "outcome": "SOLVED", "answer": {"v": 1},
               "request": {"inputs": {"counts": [1, 2], "w": "3 kg"}, "target": "S"},
               "alternatives": [{"capability": "bio_ace"}, {"capability": "b2", "name": "B"},
                                {"capability": "b2"}, {"capability": 5}, {"capability": "b3"},
                                {"capability": "b4"}, {"capability": "b5"}, {"capability": "b6"},
                                {"capability": "b7"}, {"capability": "b8"}],
               "needs": ["a", 1, "b"]})",
            R"([{"key": "other", "score": 9}, {"key": "bio_ace", "score": 2.5}])"};
    auto r = std::get<QuestionReading>(f.ask("  how rich?  "));
    EXPECT_EQ(r.capability.key, "bio_ace");
    // The score is found by key, not by place: bio_ace is second in the ranking, behind "other"
    // with 9. 2.5 is exact in a float, so comparing for equality is sound.
    EXPECT_EQ(r.capability.score, 2.5f);
    ASSERT_EQ(r.values.size(), 2u);
    EXPECT_EQ(r.values[0].symbol, "counts");
    // A list is shown without its brackets, while the text "3 kg" below is split into value and
    // unit.
    EXPECT_EQ(r.values[0].value, "1, 2");
    EXPECT_EQ(r.values[1].value, "3");
    EXPECT_EQ(r.values[1].unit, "kg");
    EXPECT_EQ(r.target, "S");
    // Of ten entries, bio_ace goes because it is the reading itself, the second b2 as a duplicate
    // and 5 because it is not text. That leaves b2 to b8, seven, and the limit of six cuts b8.
    ASSERT_EQ(r.alternatives.size(), 6u);
    EXPECT_EQ(r.alternatives[0].key, "b2");
    EXPECT_EQ(r.alternatives[0].name, "B");
    EXPECT_EQ(r.alternatives[1].key, "b3");
    EXPECT_EQ(r.alternatives[5].key, "b7");
    EXPECT_EQ(r.alternatives[0].score, 0.0f);
    EXPECT_TRUE(r.has_answer);
    // The number 1 among the needs is dropped and the texts keep their order.
    EXPECT_EQ(r.needs, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Question, ReadingDetailsTable) {
    struct Case {
        const char* reading;
        const char* ranking;
        float score;
        bool has_answer;
        size_t values;
    };
    const Case cases[] = {
        // outside the top-20 ranking: score 0
        {R"({"capability": "bio_ace", "answer": 1})", R"([{"key": "z", "score": 3}])", 0.0f, true, 0},
        // a score that is no number scores 0
        {R"({"capability": "bio_ace"})", R"([{"key": "bio_ace", "score": "3"}])", 0.0f, false, 0},
        // ambiguous never has an answer
        {R"({"capability": "bio_ace", "outcome": "AMBIGUOUS", "answer": 1})", "[]", 0.0f, false, 0},
        // a null answer is none
        {R"({"capability": "bio_ace", "answer": null})", "[]", 0.0f, false, 0},
        // without a request object the reading's own inputs count
        {R"({"capability": "bio_ace", "inputs": {"a": 1}})", "[]", 0.0f, false, 1},
        {R"({"capability": "bio_ace", "request": {"inputs": {"a": 1, "b": 2}}, "inputs": {"a": 1}})", "[]", 0.0f, false,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        // Every case asks "q" within one test, where the fixture does not clear the memo between
        // cases.
        clear_search_memo();
        Fakes f{c.reading, c.ranking};
        auto r = std::get<QuestionReading>(f.ask("q"));
        EXPECT_EQ(r.capability.score, c.score);
        EXPECT_EQ(r.has_answer, c.has_answer);
        // In the last case the request holds a and b and the reading's own inputs only a: 2 shows
        // that the request wins and the two are not merged.
        EXPECT_EQ(r.values.size(), c.values);
    }
}

TEST_F(Question, AmbiguousWithoutCapabilityKeepsMessageAndDuplicates) {
    Fakes f{R"({"outcome": "AMBIGUOUS", "message": "Which one?",
               "alternatives": [{"capability": "a"}, {"capability": "a"}, {"capability": "b"},
                                {"capability": "c"}, {"capability": "d"}, {"capability": "e"},
                                {"capability": "f"}]})"};
    auto n = std::get<NotReadNotice>(f.ask("q"));
    EXPECT_EQ(n.message, "Which one?");
    // Seven alternatives are cut to the first six, a, a, b, c, d, e. Unlike in a reading, the
    // repeated a stays, and the ranking is never asked.
    ASSERT_EQ(n.closest.size(), 6u);
    EXPECT_EQ(n.closest[0].key, "a");
    EXPECT_EQ(n.closest[1].key, "a");
    EXPECT_EQ(f.ranks, 0);
}

TEST_F(Question, OutOfScopeGetsFixedTextAndBestSixMatches) {
    Fakes f{R"({"outcome": "OUT_OF_SCOPE", "message": "not this"})",
            R"([{"key": "a", "score": 1}, {"key": "b", "score": 7}, {"key": "c", "score": 3},
                {"key": "d", "score": 2}, {"key": "e", "score": 5}, {"key": "f", "score": 4},
                {"key": "g", "score": 6}])"};
    auto n = std::get<NotReadNotice>(f.ask("  xyzzy "));
    EXPECT_EQ(n.message,
              "No model reads this question. Try other words, use a worked example's wording, or search on the left.");
    // The notice takes its matches from the ranking, highest score first: b 7, g 6, e 5, f 4, c 3,
    // d 2. Only a, with 1, falls outside the six.
    ASSERT_EQ(n.closest.size(), 6u);
    EXPECT_EQ(n.closest[0].key, "b");
    EXPECT_EQ(n.closest[5].key, "d");
}

// No fakes here: the question passes through the real reader, so the values come from its own
// parsing of the text.
TEST(QuestionReal, TheWorkedQuestionOfAceReadsItsValues) {
    auto r = std::get<QuestionReading>(
        read_asked_question("ACE richness estimator: counts = [1, 1, 2, 3, 5, 8, 20, 50], rare_threshold = 10"));
    EXPECT_EQ(r.capability.key, "bio_ace");
    ASSERT_EQ(r.values.size(), 2u);
    EXPECT_EQ(r.values[0].symbol, "counts");
    EXPECT_EQ(r.values[0].value, "1, 1, 2, 3, 5, 8, 20, 50");
    EXPECT_EQ(r.values[1].symbol, "rare_threshold");
    EXPECT_EQ(r.values[1].value, "10");
    EXPECT_TRUE(r.has_answer);
}

}  // namespace
