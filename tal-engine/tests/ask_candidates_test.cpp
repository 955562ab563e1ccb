/*
 * Checks how the readings of a question are weighed against each other and turned into one outcome
 * object. The table cases hand decide_readings made-up scores and gaps over a fixed
 * five-capability model, which pins the decision rules apart from the search. Later tests tokenize
 * a question, build an index and run read_candidates from end to end. The debug listing depends on
 * an environment variable, which is shared by the whole process, so it is set for one scope at a
 * time.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ask_placement_fixtures.hpp"
#include "tal/ask/candidates.hpp"

namespace {

using namespace tal::ask;
using ask_fixtures::in;
using ask_fixtures::out;
using ask_fixtures::procedure;
using tal::json::Value;

// Returns null both for a missing member and for one that is not a string, such as a null
// capability. The pointer leads into the object and must not outlive it.
const std::string* text_of(const Value& object, std::string_view key) {
    const Value* v = object.find(key);
    return v && v->is_string() ? &v->text() : nullptr;
}

// A missing list and an empty one both give no keys, so an expected {} accepts either. Each
// alternative listed must carry a capability string.
std::vector<std::string> alternative_keys(const Value& outcome) {
    std::vector<std::string> keys;
    if (const Value* alternatives = outcome.find("alternatives"))
        for (const Value& a : alternatives->items()) keys.push_back(a.find("capability")->text());
    return keys;
}

std::vector<std::string> member_keys(const Value& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.members()) keys.push_back(key);
    return keys;
}

// Capabilities A to E named Alpha to Echo, with one output each; t and u share a meaning head.
tal::Model letters_model() {
    // The five differ only in key and name, so the scores a test hands in decide between them.
    // Output w shares no meaning words with t or u.
    std::vector<tal::Procedure> procedures;
    const char* names[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
    for (int i = 0; i < 5; ++i) {
        std::string key(1, static_cast<char>('A' + i));
        procedures.push_back(procedure(key.c_str(), names[i], "t", {in("n", "number", "n")},
                                       {out("t", "mean time"), out("u", "mean time of arrival"), out("w", "width")}));
    }
    return ask_fixtures::model_of(procedures);
}

// Completeness is not a flag but an empty needs list: an incomplete reading names n there,
// although inputs holds n = 1 either way.
CandidateReading reading(const char* key, float score, bool complete,
                         std::optional<std::string> target = std::nullopt) {
    CandidateReading r;
    r.key = key;
    r.score = score;
    r.target = std::move(target);
    r.inputs = {{"n", tal::InputValue::number(1.0)}};
    if (!complete) r.needs = {"n"};
    return r;
}

struct DecideCase {
    const char* name;
    std::vector<CandidateReading> readings;
    const char* outcome;  // nullptr: any code but AMBIGUOUS
    // The expected choice can be a lower-scored reading: B wins over A in complete_close_enough.
    const char* capability;
    std::vector<std::string> alternatives;
    const char* message;  // nullptr: not checked
};
class DecideReadings : public ::testing::TestWithParam<DecideCase> {};
TEST_P(DecideReadings, Table) {
    const auto& c = GetParam();
    tal::Model model = letters_model();
    SearchIndex index = build_search_index(model);
    Value outcome = decide_readings(model, index, c.readings, {}, {});
    ASSERT_TRUE(text_of(outcome, "outcome"));
    if (c.outcome) {
        EXPECT_EQ(*text_of(outcome, "outcome"), c.outcome);
    } else {
        EXPECT_NE(*text_of(outcome, "outcome"), "AMBIGUOUS");
    }
    ASSERT_TRUE(text_of(outcome, "capability"));
    EXPECT_EQ(*text_of(outcome, "capability"), c.capability);
    EXPECT_EQ(alternative_keys(outcome), c.alternatives);
    if (c.message) {
        EXPECT_EQ(*text_of(outcome, "message"), c.message);
    }
    // An ambiguous outcome asks the user to choose, so it must not carry an answer as well. Its
    // message comes last, after the alternatives.
    if (c.outcome && std::string_view(c.outcome) == "AMBIGUOUS") {
        EXPECT_EQ(outcome.find("answer"), nullptr);
        EXPECT_EQ(member_keys(outcome).back(), "message");
    }
}
// With a complete leader at 10, a complete rival at 8.4 makes the question ambiguous even without
// targets. One at 6 does so only with the same target or, like t and u, the same meaning head, and
// 4.9 is under half and does not count. An incomplete leader at 9 yields to a complete reading at
// 7 with another target, but at 5, or at 7 with the same quantity, the user must choose. In
// none_complete the second reading of A is skipped, so A is not offered as its own alternative.
INSTANTIATE_TEST_SUITE_P(
    Table, DecideReadings,
    ::testing::Values(
        DecideCase{"close_complete_rival",
                   {reading("A", 10, true), reading("B", 8.4f, true)},
                   "AMBIGUOUS",
                   "A",
                   {"B"},
                   "This question can be read by several capabilities (A, B): choose one."},
        DecideCase{"far_complete_other_target",
                   {reading("A", 10, true, "t"), reading("B", 6, true, "w")},
                   nullptr,
                   "A",
                   {},
                   nullptr},
        DecideCase{"same_target_rival",
                   {reading("A", 10, true, "t"), reading("B", 6, true, "t")},
                   "AMBIGUOUS",
                   "A",
                   {"B"},
                   nullptr},
        DecideCase{"same_meaning_words_rival",
                   {reading("A", 10, true, "t"), reading("B", 6, true, "u")},
                   "AMBIGUOUS",
                   "A",
                   {"B"},
                   nullptr},
        DecideCase{"rival_needs_half_the_score",
                   {reading("A", 10, true, "t"), reading("B", 4.9f, true, "t")},
                   nullptr,
                   "A",
                   {},
                   nullptr},
        DecideCase{"incomplete_leader_outweighs",
                   {reading("A", 9, false), reading("B", 5, true)},
                   "AMBIGUOUS",
                   "A",
                   {"B"},
                   "This could be Alpha or Bravo: choose one."},
        DecideCase{"complete_close_enough",
                   {reading("A", 9, false, "w"), reading("B", 7, true, "t")},
                   nullptr,
                   "B",
                   {},
                   nullptr},
        DecideCase{"complete_close_enough_same_quantity",
                   {reading("A", 9, false, "t"), reading("B", 7, true, "t")},
                   "AMBIGUOUS",
                   "A",
                   {"B"},
                   "This could be Alpha or Bravo: choose one."},
        DecideCase{"none_complete",
                   {reading("A", 9, false), reading("B", 8, false), reading("A", 7, false), reading("C", 6, false),
                    reading("D", 5, false), reading("E", 4, false)},
                   "NEEDS_INPUT",
                   "A",
                   {"B", "C", "D", "E"},
                   nullptr},
        DecideCase{
            "top_is_the_complete_one", {reading("A", 9, true), reading("B", 3, false)}, nullptr, "A", {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecideReadings, NoReadingIsOutOfScopeWithTheClosestCapabilities) {
    tal::Model model = letters_model();
    SearchIndex index = build_search_index(model);
    // With no readings the alternatives come from this ranking. Scores run 5, 4, 3, 2, 1, and the
    // list stops at four of the five.
    std::vector<RankedEntry> ranked;
    for (size_t i = 0; i < 5; ++i)
        ranked.push_back(RankedEntry{static_cast<uint32_t>(i), 5.0f - static_cast<float>(i)});
    Value outcome = decide_readings(model, index, {}, ranked, {});
    EXPECT_EQ(*text_of(outcome, "outcome"), "OUT_OF_SCOPE");
    EXPECT_EQ(*text_of(outcome, "message"),
              "No capability of this model reads this question. Search the capabilities, or use a documented example.");
    EXPECT_EQ(alternative_keys(outcome).size(), 4u);
    EXPECT_EQ(member_keys(outcome),
              (std::vector<std::string>{"outcome", "capability", "inputs", "target", "message", "alternatives"}));
    Value with_notes = decide_readings(model, index, {}, ranked, {"note one", "note two"});
    EXPECT_EQ(*text_of(with_notes, "message"),
              "No capability of this model reads this question (note one; note two). Search the capabilities, or use a "
              "documented example.");
}

TEST(EntriesToRead, FloorAndLimit) {
    EXPECT_EQ(entries_to_read({{0, 10.0f}, {1, 5.0f}, {2, 3.0f}, {3, 2.9f}}), 3u);
    std::vector<RankedEntry> equal;
    for (uint32_t i = 0; i < 20; ++i) equal.push_back({i, 1.0f});
    EXPECT_EQ(entries_to_read(equal), 12u);
    EXPECT_EQ(entries_to_read({}), 0u);
}

// The possessive ending goes, and "counts" is reduced to "count" and kept once for its two uses.
// Each term here holds a single word of weight 1.
TEST(QuestionTerms, DistinctNormalizedNonStopWordsOfTheSpan) {
    auto t = tokenize_question("what is the Shannon's index of counts and counts");
    std::vector<QueryTerm> terms = question_terms(t);
    std::vector<std::string> words;
    for (const QueryTerm& term : terms) {
        ASSERT_EQ(term.size(), 1u);
        EXPECT_EQ(term[0].weight, 1.0f);
        words.push_back(term[0].word);
    }
    EXPECT_EQ(words, (std::vector<std::string>{"shannon", "index", "count"}));
    std::string many;
    // Seventy different words, so duplicates cannot shorten the list and only the cap of 60 can.
    for (int i = 0; i < 70; ++i) many += "word" + std::to_string(i) + "x ";
    auto m = tokenize_question(many);
    EXPECT_EQ(question_terms(m).size(), 60u);
}

TEST(DebugLine, Format) {
    // The five-letter key is padded to 40 columns, and the score is rounded to three decimals in a
    // field of seven. The quote, the backslash and the tab must each come out escaped.
    CandidateReading r = reading("bio_x", 3.14159f, false, "t\"q");
    r.doubts = {"a \\ b", "tab\there"};
    r.unread = 2;
    EXPECT_EQ(debug_line(r),
              std::string("bio_x") + std::string(35, ' ') +
                  " score   3.142 complete false needs [\"n\"] unread 2 doubt [\"a \\\\ b\", \"tab\\there\"] "
                  "target Some(\"t\\\"q\")\n");
    CandidateReading c = reading(std::string(45, 'k').c_str(), 12.5f, true);
    EXPECT_EQ(debug_line(c),
              std::string(45, 'k') + " score  12.500 complete true needs [] unread 0 doubt [] target None\n");
}

// Sets TAL_ASK_DEBUG for one scope.
class AskDebug {
public:
    explicit AskDebug(const char* value) {
        if (value) setenv("TAL_ASK_DEBUG", value, 1);
        else unsetenv("TAL_ASK_DEBUG");
    }
    // Clears the variable instead of putting an earlier value back, so whatever runs next starts
    // with it unset.
    ~AskDebug() { unsetenv("TAL_ASK_DEBUG"); }
};

size_t lines_in(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

TEST(ReadCandidates, DebugListingOnlyForExactlyOne) {
    std::vector<tal::Procedure> procedures;
    for (int i = 0; i < 10; ++i)
        procedures.push_back(procedure(("cap" + std::to_string(i)).c_str(), "Growth rate", "r",
                                       {in("n", "number", "n")}, {out("r", "rate")}));
    tal::Model model = ask_fixtures::model_of(procedures);
    SearchIndex index = build_search_index(model);
    auto t = tokenize_question("growth rate for n = 2");
    // The variable must be read anew on each call: a setting remembered from the first round would
    // make the later ones print and fail. Only exactly "1" turns the listing on, not "true" or a
    // "1" with a trailing blank.
    for (const char* value : {"1", "true", "1 ", "", static_cast<const char*>(nullptr)}) {
        AskDebug debug(value);
        ::testing::internal::CaptureStderr();
        Value outcome = read_candidates(model, index, t, t);
        std::string err = ::testing::internal::GetCapturedStderr();
        if (value && std::string_view(value) == "1") {
            EXPECT_EQ(lines_in(err), 8u);
            EXPECT_TRUE(err.starts_with("cap0")) << err;
        } else {
            EXPECT_EQ(err, "") << (value ? value : "unset");
        }
    }
}

TEST(ReadCandidates, WordsThatMatchNothing) {
    tal::Model model = letters_model();
    SearchIndex index = build_search_index(model);
    auto t = tokenize_question("xyzzy plugh");
    Value outcome = read_candidates(model, index, t, t);
    // Comparing the whole text also pins that no alternatives are written. This outcome is for
    // words the search does not match, unlike OUT_OF_SCOPE above, where the ranking has entries
    // but no reading came of them.
    EXPECT_EQ(
        tal::json::write(outcome),
        R"({"outcome":"UNRECOGNIZED_FORMAT","capability":null,"inputs":{},"target":null,"message":"No capability of this model matches these words. Search the capabilities or use one of the documented examples."})");
}

TEST(ReadCandidates, MeaningChangingWordMakesEveryReadingIncomplete) {
    tal::Model model = ask_fixtures::model_of(
        {procedure("cap", "Growth rate", "r", {in("n", "number", "sample size")}, {out("r", "growth rate")})});
    SearchIndex index = build_search_index(model);
    // Both questions give the sample size, yet the outcome still asks for input. The second
    // message names "clockwise", so a hyphenated word is also looked at by its parts. The first
    // question holds both words, and only "not" is checked for.
    for (auto [question, word] : {std::pair{"growth rate for sample size 5, not counting anti-clockwise", "not"},
                                  std::pair{"growth rate for sample size 5 turning anti-clockwise", "clockwise"}}) {
        auto t = tokenize_question(question);
        Value outcome = read_candidates(model, index, t, t);
        EXPECT_EQ(*text_of(outcome, "outcome"), "NEEDS_INPUT");
        std::string expected = "the word '" + std::string(word) +
                               "' changes the meaning in a way this reader does not read";
        EXPECT_NE(text_of(outcome, "message")->find(expected), std::string::npos) << *text_of(outcome, "message");
    }
}

}  // namespace
