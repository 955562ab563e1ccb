// Negations in sentences: which words say what not to do, and where the request they negate begins.
#include "intent/negation.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace {

// Runs the negation functions on plain sentences and checks that their answers agree: where the
// request after a leading negation begins, and whether the words hold a negation at all.
// sentence_words cuts the sentence, negated_request_at gives an index into those words, and the
// words from that index on are joined again and compared as text, so a table case needs no counted
// positions. One further test covers negations deeper in the words and searches that start at
// other positions than zero.
TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::intent;

// The expected request is compared with text joined from the cut words, so marks that the cutting
// or the search passes over must be left out: "don't: show the navigation" expects "show the
// navigation".
struct NegationCase {
    const char* name;
    std::string sentence;
    std::string request;  // what the negation at the start negates, as written; "-" when none stands there
};

class NegatedRequest : public ::testing::TestWithParam<NegationCase> {};

TEST_P(NegatedRequest, BeginsAfterTheNegation) {
    const std::vector<Word> words = sentence_words(GetParam().sentence);
    // Position 0 asks only about a negation at the front, after any fillers or joiner. For "no
    // longer show the navigation" the answer is 2, the index of "show", since "no longer" is
    // passed as one negation.
    const std::optional<size_t> at = negated_request_at(words, 0);
    // The index is cast because iterator arithmetic takes a signed offset. A negation with nothing
    // after it must give no index rather than the end of the words: "no" alone expects "-", not an
    // empty text.
    const std::string request = at ? words_text(std::vector<Word>(words.begin() + std::ptrdiff_t(*at), words.end()))
                                   : std::string("-");
    EXPECT_EQ(request, GetParam().request);
    // The same "-" is the expectation for the second function, so "never mind" and "no 2" must not
    // count as negations anywhere, while a sentence with a negated request must. Checking both
    // here keeps the two functions from drifting apart.
    EXPECT_EQ(holds_negation(words), GetParam().request != "-");
}

// Many cases differ from a neighbour in one detail. Apostrophe variants and invisible characters
// inside a word must not hide "don't" or "no". Words that merely share letters, such as "notes",
// "Nobody" and "want", must not match. "get rid of" and "hold off" negate, but "get" and "hold"
// alone do not. Only the leading negation is taken off: "never forget to compute" leaves "forget
// to compute", although "forget" at the front would itself be passed over.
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
                      NegationCase{"request_first", "go home", "-"},
                      NegationCase{"neednt_by_form", "you needn't show the navigation", "show the navigation"},
                      NegationCase{"isnt", "isn't it dark", "it dark"},
                      NegationCase{"reversed_comma_apostrophe", "don\u201Bt show the navigation", "show the navigation"},
                      NegationCase{"prime_apostrophe", "don\u02B9t show the navigation", "show the navigation"},
                      NegationCase{"turned_comma_apostrophe", "don\u02BBt show it", "show it"},
                      NegationCase{"reversed_comma_modifier", "don\u02BDt show it", "show it"},
                      NegationCase{"armenian_apostrophe", "don\u055At show it", "show it"},
                      NegationCase{"saltillo", "don\uA78Ct show it", "show it"},
                      NegationCase{"geresh", "don\u05F3t show it", "show it"},
                      NegationCase{"psili", "don\u1FBFt show it", "show it"},
                      NegationCase{"zero_width_inside_no", "n\u200Bo dark mode", "dark mode"},
                      NegationCase{"direction_mark_inside_not", "no\u200Ft dark mode", "dark mode"},
                      NegationCase{"colon_after", "don't: show the navigation", "show the navigation"},
                      NegationCase{"colon_apart", "never : show the navigation", "show the navigation"},
                      NegationCase{"dots_after", "no... dark mode", "dark mode"},
                      NegationCase{"ellipsis_after", "not\u2026 dark mode", "dark mode"},
                      NegationCase{"nor", "nor dark mode", "dark mode"},
                      NegationCase{"neither", "neither dark mode", "dark mode"},
                      NegationCase{"nah", "nah dark mode", "dark mode"},
                      NegationCase{"no_thanks", "no thanks dark mode", "dark mode"},
                      NegationCase{"skip", "skip the dark mode", "the dark mode"},
                      NegationCase{"refrain", "refrain from switching", "from switching"},
                      NegationCase{"forget", "forget dark mode", "dark mode"},
                      NegationCase{"get_rid_of", "get rid of dark mode", "dark mode"},
                      NegationCase{"stop", "stop taking screenshots", "taking screenshots"},
                      NegationCase{"cancel", "cancel the screenshot", "the screenshot"},
                      NegationCase{"hold_off", "hold off on dark mode", "on dark mode"},
                      NegationCase{"anything_but", "anything but dark mode", "dark mode"},
                      NegationCase{"anything_except", "anything except EcoRI", "EcoRI"},
                      NegationCase{"declining_verb_after_a_negation", "never forget to compute", "forget to compute"},
                      NegationCase{"get_alone", "get the answer", "-"}, NegationCase{"hold_alone", "hold on", "-"},
                      NegationCase{"want_ends_in_nt", "want dark mode", "-"}));

// holds_negation searches all the words, while negated_request_at answers for the one position it
// is given. A negation can therefore be present although no negated request begins at the position
// asked about.
TEST(Negations, StandAnywhereInTheWords) {
    EXPECT_TRUE(holds_negation(sentence_words("set rooted to not rooted")));
    EXPECT_TRUE(holds_negation(sentence_words("switch to dark mode but never show the navigation")));
    // "no" as the last word is a value to set, just as "no" alone in the table is no negation.
    EXPECT_FALSE(holds_negation(sentence_words("set log to no")));
    // "off" asks for a state and does not forbid anything, so it must not turn the clause into a
    // negated one.
    EXPECT_FALSE(holds_negation(sentence_words("turn dark mode off")));
    // Only at a joiner's place does a negated request begin in the middle of the words.
    const std::vector<Word> words = sentence_words("switch to dark mode but I don't want the navigation");
    // Counted from 0, word 3 is "mode" and word 4 is "but". The search does not run ahead from
    // "mode" to the negation behind the joiner.
    EXPECT_FALSE(negated_request_at(words, 3));
    EXPECT_EQ(negated_request_at(words, 4).value_or(0), 8u);
    EXPECT_TRUE(is_joiner(words[4]));
}

}  // namespace
