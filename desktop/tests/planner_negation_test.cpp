// Negations in sentences: which words say what not to do, and where the request they negate begins.
#include "intent/negation.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::intent;

struct NegationCase {
    const char* name;
    std::string sentence;
    std::string request;  // what the negation at the start negates, as written; "-" when none stands there
};

class NegatedRequest : public ::testing::TestWithParam<NegationCase> {};

TEST_P(NegatedRequest, BeginsAfterTheNegation) {
    const std::vector<Word> words = sentence_words(GetParam().sentence);
    const std::optional<size_t> at = negated_request_at(words, 0);
    const std::string request = at ? words_text(std::vector<Word>(words.begin() + std::ptrdiff_t(*at), words.end()))
                                   : std::string("-");
    EXPECT_EQ(request, GetParam().request);
    EXPECT_EQ(holds_negation(words), GetParam().request != "-");
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, NegatedRequest,
    ::testing::Values(NegationCase{"no", "no dark mode", "dark mode"}, NegationCase{"not", "not now", "now"},
                      NegationCase{"never", "never hide the navigation", "hide the navigation"},
                      NegationCase{"dont", "don't go home", "go home"},
                      NegationCase{"dont_unmarked", "dont go home", "go home"},
                      NegationCase{"dont_curly", "don\u2019t go home", "go home"},
                      NegationCase{"dont_modifier_letter", "don\u02BCt go home", "go home"},
                      NegationCase{"dont_grave", "don`t go home", "go home"},
                      NegationCase{"do_not", "do not switch to dark mode", "switch to dark mode"},
                      NegationCase{"no_longer", "no longer show the navigation", "show the navigation"},
                      NegationCase{"no_need_to", "no need to switch to dark mode", "switch to dark mode"},
                      NegationCase{"rather_not", "I'd rather not switch", "switch"},
                      NegationCase{"would_rather_not", "we would rather not switch", "switch"},
                      NegationCase{"shouldnt", "you shouldn't show it", "show it"},
                      NegationCase{"dont_want", "I don't want the navigation", "the navigation"},
                      NegationCase{"without", "without dark mode", "dark mode"},
                      NegationCase{"avoid", "avoid dark mode", "dark mode"},
                      NegationCase{"after_fillers_and_a_joiner", "but please just never compute", "compute"},
                      NegationCase{"never_mind", "never mind", "-"}, NegationCase{"no_alone", "no", "-"},
                      NegationCase{"no_before_a_number", "no 2", "-"}, NegationCase{"letters_of_not", "NotI", "-"},
                      NegationCase{"letters_of_non", "non-coding", "-"},
                      NegationCase{"letters_of_no", "Nobody knows", "-"}, NegationCase{"notes", "notes", "-"},
                      NegationCase{"request_first", "go home", "-"}));

TEST(Negations, StandAnywhereInTheWords) {
    EXPECT_TRUE(holds_negation(sentence_words("set rooted to not rooted")));
    EXPECT_TRUE(holds_negation(sentence_words("switch to dark mode but never show the navigation")));
    EXPECT_FALSE(holds_negation(sentence_words("set log to no")));
    EXPECT_FALSE(holds_negation(sentence_words("turn dark mode off")));
    // Only at a joiner's place does a negated request begin in the middle of the words.
    const std::vector<Word> words = sentence_words("switch to dark mode but I don't want the navigation");
    EXPECT_FALSE(negated_request_at(words, 3));
    EXPECT_EQ(negated_request_at(words, 4).value_or(0), 8u);
    EXPECT_TRUE(is_joiner(words[4]));
}

}  // namespace
