/*
 * Checks how a tokenized question is cut into the phrases that later matching relies on.
 * asked_span gives the token range of what is asked, and read_noun_phrase splits a range into head
 * and qualifier words. value_context_words weighs the words around a value, and
 * target_meaning_words gives the head words of a target output's meaning, to be set against the
 * asked ones. Positions are token indexes, with a whole bracketed list as one token.
 */
#include <gtest/gtest.h>

#include "ask_placement_fixtures.hpp"
#include "tal/ask/phrase.hpp"

namespace {

using namespace tal::ask;
using ask_fixtures::tokens;
using Words = std::vector<std::string>;

// The span runs from start up to but not including end.
struct AskedCase {
    const char* name;
    const char* question;
    size_t start;
    size_t end;  // SIZE_MAX: the token count
    Words asked;
};
class AskedPhrase : public ::testing::TestWithParam<AskedCase> {};
TEST_P(AskedPhrase, SpanAndHead) {
    const auto& c = GetParam();
    auto t = tokens(c.question);
    auto [start, end] = asked_span(t);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end == SIZE_MAX ? t.size() : c.end);
    EXPECT_EQ(asked_phrase_words(t), c.asked);
}
// In "what_is" the list is token 8 and "?" token 9, so the span 0 to 9 stops before the mark. In
// "later_verb_wins" the second sentence starts at token 4, and the earlier "find" is given up.
// Where the question opens with a check, a number or a bracket, the span is still the whole
// question but the asked words are empty.
INSTANTIATE_TEST_SUITE_P(
    Table, AskedPhrase,
    ::testing::Values(
        AskedCase{"no_question_verb",
                  "Drift heterozygosity: N = 10, i = 10, t = 1",
                  0,
                  SIZE_MAX,
                  {"drift", "heterozygosity"}},
        AskedCase{
            "what_is", "what is the ace richness estimator for counts [1, 2]?", 0, 9, {"ace", "richness", "estimator"}},
        AskedCase{"later_verb_wins", "find the value. what is the richness?", 4, 8, {"richness"}},
        AskedCase{"checking_verb", "verify the Shannon index for counts [1, 2]", 0, SIZE_MAX, {}},
        AskedCase{"opens_with_is", "is the richness 5", 0, SIZE_MAX, {}},
        AskedCase{"opens_with_number", "5 species and richness", 0, SIZE_MAX, {}},
        AskedCase{"opens_with_bracket", "[1, 2] richness", 0, SIZE_MAX, {}}, AskedCase{"empty", "", 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NounCase {
    const char* name;
    const char* text;
    Words head;
    Words qualifier;
};
class NounPhraseReader : public ::testing::TestWithParam<NounCase> {};
TEST_P(NounPhraseReader, HeadAndQualifier) {
    const auto& c = GetParam();
    auto t = tokens(c.text);
    NounPhrase phrase = read_noun_phrase(t, 0, t.size());
    EXPECT_EQ(phrase.head, c.head);
    EXPECT_EQ(phrase.qualifier, c.qualifier);
}
// The limits are eight head words and six qualifier words; a ninth head word is dropped. Skipped
// words do not use up the limit: in "rate of a b c d e f g" the article is passed over and b to g
// make six. A number or "%" before the head is skipped, whereas "=" or ":" there ends the phrase
// with nothing read.
INSTANTIATE_TEST_SUITE_P(
    Table, NounPhraseReader,
    ::testing::Values(
        NounCase{"connective_ends_head_qualifier_ends_at_list",
                 "is the ace richness estimator for counts [1, 2] ?",
                 {"ace", "richness", "estimator"},
                 {"counts"}},
        // A connective ends a head only once the head has a word.
        NounCase{"leading_connective_is_a_head_word", "the value of x", {"of", "x"}, {}},
        NounCase{"eight_words_then_qualifier",
                 "b c d e f g h j of the k l",
                 {"b", "c", "d", "e", "f", "g", "h", "j"},
                 {"k", "l"}},
        NounCase{"eight_words_then_more", "b c d e f g h j k", {"b", "c", "d", "e", "f", "g", "h", "j"}, {}},
        NounCase{"numbers_and_percent_before_head", "5 % growth rate", {"growth", "rate"}, {}},
        NounCase{"equals_before_head", "= growth", {}, {}}, NounCase{"colon_before_head", ": growth", {}, {}},
        NounCase{"skip_words_in_qualifier", "richness of the soil of each plot with x", {"richness"}, {"soil", "plot"}},
        NounCase{"qualifier_at_most_six", "rate of a b c d e f g", {"rate"}, {"b", "c", "d", "e", "f", "g"}},
        NounCase{"apostrophes_removed", "Simpson's index", {"simpsons", "index"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadNounPhrase, StopsAtTheGivenEnd) {
    auto t = tokens("ace richness estimator");
    EXPECT_EQ(read_noun_phrase(t, 1, 2).head, Words{"richness"});
    // A start at the token count and an end far beyond it must give an empty phrase, not a read
    // past the tokens.
    EXPECT_TRUE(read_noun_phrase(t, 3, 99).head.empty());
}

TEST(ValueContextWords, RareThresholdInTheAceTemplate) {
    auto t = tokens("ACE richness estimator: counts = [1, 1, 2, 3, 5, 8, 20, 50], rare_threshold = 10");
    // The comma closes the value's phrase, so neither the list nor the words before it count.
    EXPECT_EQ(value_context_words(t, t.size() - 1, 0), (std::vector<ContextWord>{{"rare_threshold", 1.0f}}));
}

TEST(ValueContextWords, WeightsAndBoundaries) {
    // Six words before at most (stop words count but are not listed), three after, "and" stops.
    auto t = tokens("seven the big fat slow brown mean counts 12 mM for the richness of plots");
    size_t value = 8;
    ASSERT_EQ(t[value].text, "12");
    // The last argument is the number of unit tokens after the value, here 1 for "mM", so the
    // words after it are counted from "for". The two nearest words before weigh 1.0 and the
    // farther ones 0.8. Words are listed nearest first and in normalized form, "counts" as
    // "count".
    EXPECT_EQ(value_context_words(t, value, 1), (std::vector<ContextWord>{{"count", 1.0f},
                                                                          {"mean", 1.0f},
                                                                          {"brown", 0.8f},
                                                                          {"slow", 0.8f},
                                                                          {"fat", 0.8f},
                                                                          {"big", 0.8f},
                                                                          {"richness", 0.5f}}));
    auto with_and = tokens("alpha and beta 3 gamma and delta");
    // A word directly after the value weighs most, 1.5; alpha and delta lie beyond an "and" and
    // are left out.
    EXPECT_EQ(value_context_words(with_and, 3, 0), (std::vector<ContextWord>{{"beta", 1.0f}, {"gamma", 1.5f}}));
}

TEST(ValueContextWords, StopWordMovesLaterWordsToTheLowerWeight) {
    // "of" and "the" are not listed but take the two nearest places, so "rate" is third and gets
    // 0.8 instead of 1.0.
    auto t = tokens("rate the of 4");
    EXPECT_EQ(value_context_words(t, 3, 0), (std::vector<ContextWord>{{"rate", 0.8f}}));
}

TEST(TargetMeaningWords, HeadOfTheTargetOutputsMeaning) {
    std::vector<tal::Procedure> procedures{
        ask_fixtures::procedure("bio_ace", "ACE", "ace", {}, {ask_fixtures::out("ace", "estimated species richness")})};
    // "specy" is the normalized form of "species"; words compared with this list have to be
    // normalized the same way.
    EXPECT_EQ(target_meaning_words(procedures, "bio_ace", std::string("ace")),
              (Words{"estimated", "specy", "richness"}));
    // No target, a target that is no output and an unknown procedure each give no list at all,
    // which a caller can tell from an empty one.
    EXPECT_EQ(target_meaning_words(procedures, "bio_ace", std::nullopt), std::nullopt);
    EXPECT_EQ(target_meaning_words(procedures, "bio_ace", std::string("other")), std::nullopt);
    EXPECT_EQ(target_meaning_words(procedures, "bio_none", std::string("ace")), std::nullopt);
}

}  // namespace
