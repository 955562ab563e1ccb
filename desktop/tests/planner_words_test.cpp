// The planner's words: cutting a sentence, politeness, refused requests, stems, numbers in figures and
// content words.
#include "intent/words.hpp"
#include "intent/help.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.hpp"

namespace {

// Turns typed sentences into words and checks what each word function makes of them: cutting,
// politeness, closing words, refusals, stems, number shape, content words, joining back and
// bracket depths. Apart from the stem, number and demonstrative checks, the strings go through
// intent::sentence_words before the function under test sees them, so a change to the cutting
// rules can shift results in the other tables too, above all those that count words. Each table
// pairs a struct of cases with an empty parameterised fixture, one test body and a list of rows.
// No state passes from one case to the next.
TALVIO_PRINT_CASES_BY_NAME

using talvio::intent::Word;
namespace intent = talvio::intent;

// Keeps the written spelling of each word and drops its lower case form, so a failed comparison
// shows plain strings. A test about case folding has to read lower itself.
std::vector<std::string> texts(const std::vector<Word>& words) {
    std::vector<std::string> out;
    for (const Word& w : words) out.push_back(w.text);
    return out;
}

std::vector<Word> words_of(std::initializer_list<std::string_view> list) {
    std::vector<Word> out;
    for (std::string_view w : list) out.push_back(Word{std::string(w), std::string(w)});
    return out;
}

struct CutCase {
    const char* name;
    std::string sentence;
    // The expected words in order, with marks such as "," and "=" counted as words. An empty list
    // means that the sentence leaves no word at all, as for ". ''".
    std::vector<std::string> words;
};

class SentenceCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(SentenceCut, GivesTheWordsAsWritten) {
    EXPECT_EQ(texts(intent::sentence_words(GetParam().sentence)), GetParam().words);
}

// A comma is dropped only where it parts thousands: "1,000" gives 1000 and "2,500.5" gives 2500.5,
// while "0,500", "1,5" and "1.234,567" keep theirs. An item comma nearby also keeps it: in
// "[1,200, 850]" the comma before the blank shows a list, so "[1,200" stays as written, yet
// "[1,200]" alone becomes "[1200]". A unit is cut from its number unless it holds a digit:
// "120ohm" is two words, "5m2" one. Likewise "800x600" is cut around its x, but "8x6x4" stays
// whole.
INSTANTIATE_TEST_SUITE_P(
    Words, SentenceCut,
    ::testing::Values(
        CutCase{"marks_units_and_commas",
                "Set R1=120\u03a9, then compute!",
                {"Set", "R1", "=", "120", "\u03a9", ",", "then", "compute", "!"}},
        CutCase{"thousands_separator_dropped", "1,000", {"1000"}},
        CutCase{"millions", "1,000,000 ohm", {"1000000", "ohm"}},
        CutCase{"decimal_comma_of_a_lone_zero_stays", "0,500", {"0,500"}},
        CutCase{"comma_after_a_decimal_point_stays", "1.234,567", {"1.234,567"}},
        CutCase{"thousands_in_a_list_of_commas_stay", "[1,200, 850]", {"[1,200", ",", "850]"}},
        CutCase{"thousands_beside_an_item_comma_stay", "1,200, 850", {"1,200", ",", "850"}},
        CutCase{"thousands_in_a_list_alone", "[1,200]", {"[1200]"}},
        CutCase{"list_without_blanks_keeps_its_commas", "1,10,100,1000", {"1,10,100,1000"}},
        CutCase{"groups_of_three_after_a_fraction", "2,500.5", {"2500.5"}},
        CutCase{"decimal_comma_stays_in_the_value", "1,5", {"1,5"}},
        CutCase{"four_digits_after_comma", "3,1416", {"3,1416"}},
        CutCase{"comma_and_blank_cuts", "5, 00", {"5", ",", "00"}},
        CutCase{"comma_between_letters", "a,b", {"a", ",", "b"}},
        CutCase{"leading_comma", ",go home", {",", "go", "home"}},
        CutCase{"curly_quotes_stay_in_the_word", "\u201cR1\u201d", {"\"R1\""}},
        CutCase{"straight_quotes_are_words", "\"R1\"", {"\"", "R1", "\""}}, CutCase{"final_point", "e.g.", {"e.g"}},
        CutCase{"lone_point_and_apostrophes", ". ''", {}}, CutCase{"quoted_symbol", "'R1'", {"R1"}},
        CutCase{"inner_apostrophe", "what's open", {"what's", "open"}},
        CutCase{"dimensions", "800x600", {"800", "x", "600"}},
        CutCase{"dimensions_capital", "800X600", {"800", "x", "600"}}, CutCase{"x_first_stays", "x800", {"x800"}},
        CutCase{"number_then_x", "800x", {"800", "x"}}, CutCase{"three_sizes_whole", "8x6x4", {"8x6x4"}},
        CutCase{"exponent_whole", "1e3", {"1e3"}}, CutCase{"e_without_digit_is_unit", "5em", {"5", "em"}},
        CutCase{"number_with_unit",
                "120ohm -5V 2.5e-3A 50% 10km/h",
                {"120", "ohm", "-5", "V", "2.5e-3", "A", "50", "%", "10", "km/h"}},
        CutCase{"digits_in_unit_stay_whole", "5m2 x10", {"5m2", "x10"}},
        CutCase{"times_sign", "3\u00d74", {"3", "x", "4"}},
        CutCase{"dashes_are_words", "home\u2013page\u2014now", {"home", "\u2013", "page", "\u2014", "now"}},
        CutCase{"dash_before_a_digit_is_a_minus", "to \u20132 or \u20143 or \u22124", {"to", "-2", "or", "-3", "or", "-4"}},
        CutCase{"unicode_white_space", "go\u3000home\u00a0now", {"go", "home", "now"}},
        CutCase{"question_mark", "gc content?", {"gc", "content", "?"}}));

TEST(SentenceWords, LowerCaseIsFullUnicodeWithFinalSigma) {
    auto words = intent::sentence_words("\u039f\u0394\u039f\u03a3 STRASSE \u0130");
    // Stops the test on a wrong count, since the lines below index the words and would read past
    // the end.
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].lower, "\u03bf\u03b4\u03bf\u03c2");
    EXPECT_EQ(words[0].text, "\u039f\u0394\u039f\u03a3");
    EXPECT_EQ(words[1].lower, "strasse");
    EXPECT_EQ(words[2].lower, "i\u0307");
}

struct PoliteCase {
    const char* name;
    std::string sentence;
    // What remains, in the spelling of the sentence: "GO HOME" in capitals must come back in
    // capitals. An empty list means that politeness was all there was.
    std::vector<std::string> left;
};

class Politeness : public ::testing::TestWithParam<PoliteCase> {};

TEST_P(Politeness, LeavesTheRequest) {
    EXPECT_EQ(texts(intent::strip_politeness(intent::sentence_words(GetParam().sentence))), GetParam().left);
}

// Words come off both ends for as long as they are polite: in the first case "for me" stands at
// the end only once "thanks" is gone. The neighbours decide the doubtful ones. "next" goes before
// a comma or a verb ("next, compute" leaves "compute") but stays before "figure" or "one" and when
// alone. "me" goes with "for" but stays after "show" or "give", where the request needs it.
INSTANTIATE_TEST_SUITE_P(Words, Politeness,
                         ::testing::Values(PoliteCase{"requests_and_thanks",
                                                      "please can you open the GC content for me thanks",
                                                      {"open", "the", "GC", "content"}},
                                           PoliteCase{"ok_so_please", "ok, so go home please", {"go", "home"}},
                                           PoliteCase{"next_figure_stays", "next figure", {"next", "figure"}},
                                           PoliteCase{"next_alone_stays", "next", {"next"}},
                                           PoliteCase{"next_one_stays", "next one", {"next", "one"}},
                                           PoliteCase{"next_comma", "next, compute", {"compute"}},
                                           PoliteCase{"next_then_verb", "next compute", {"compute"}},
                                           PoliteCase{"show_me_stays", "show me", {"show", "me"}},
                                           PoliteCase{"thank_you", "thank you", {"thank"}},
                                           PoliteCase{"only_please", "please", {}}, PoliteCase{"nothing", "", {}},
                                           PoliteCase{"give_me_stays", "just give me", {"give", "me"}},
                                           PoliteCase{"i_would_like_to", "I would like to go home", {"go", "home"}},
                                           // Every list is compared with a word's lower case.
                                           PoliteCase{"ok_so_in_capitals", "OK, SO GO HOME PLEASE", {"GO", "HOME"}},
                                           PoliteCase{"kindly_in_capitals", "KINDLY GO HOME", {"GO", "HOME"}},
                                           PoliteCase{"thanks_in_capitals", "COPY THE ANSWER THANKS", {"COPY", "THE", "ANSWER"}},
                                           PoliteCase{"thank_you_first_capital", "Thank You", {"Thank"}},
                                           PoliteCase{"short_thanks_in_capitals", "GO HOME THX", {"GO", "HOME", "THX"}},
                                           // A phrase of thanks keeps the word the wording would take off,
                                           // so that none of it is left behind as a value's.
                                           PoliteCase{"thanks_phrase_kept_whole",
                                                      "set seq to GATTACA many thanks",
                                                      {"set", "seq", "to", "GATTACA", "many", "thanks"}},
                                           PoliteCase{"yes_please_kept_whole",
                                                      "set seq to GATTACA yes please!",
                                                      {"set", "seq", "to", "GATTACA", "yes", "please"}},
                                           PoliteCase{"politeness_alone_still_goes",
                                                      "set seq to GATTACA please",
                                                      {"set", "seq", "to", "GATTACA"}}));

struct ClosingCase {
    const char* name;
    std::string clause;
    // An index into the cut words, where marks count as words too. When nothing closes the clause
    // it equals the number of words, so the words before it are then the whole clause.
    size_t closing_at;
};

class ClosingWords : public ::testing::TestWithParam<ClosingCase> {};

// One place finds where the words that close a clause begin, with the mark that parts them.
TEST_P(ClosingWords, BeginWhereTheProgramsOwnWordsDo) {
    EXPECT_EQ(intent::closing_at(intent::sentence_words(GetParam().clause)), GetParam().closing_at);
}

// The index points at the parting mark when there is one. "counts = [1, 2] , cheers mate" cuts
// into counts, =, [1, the comma, 2], the comma, cheers, mate: the answer is 5, the second comma,
// and the one inside the list at 3 is passed over. "now" is no closing word, so that clause gives
// its full count of 5. The first word is never given up, so "cheers mate" gives 1 and not 0.
INSTANTIATE_TEST_SUITE_P(
    Words, ClosingWords,
    ::testing::Values(ClosingCase{"none", "set seq to GATTACA", 4}, ClosingCase{"one_word", "set seq to GATTACA ty", 4},
                      ClosingCase{"a_phrase", "set seq to GATTACA many thanks", 4},
                      ClosingCase{"after_a_comma", "counts = [1, 2] , cheers mate", 5},
                      ClosingCase{"after_a_semicolon", "set seq to GATTACA ; right away", 4},
                      ClosingCase{"a_time_word_stays", "set seq to GATTACA now", 5},
                      ClosingCase{"alone_keeps_its_first_word", "cheers mate", 1}));

// Both "Print" and "delete" stand in the sentence, but the message quotes the earlier one, with
// its capital kept although the match ignores case.
TEST(Refusal, NamesTheFirstRefusedWordAsWritten) {
    auto message = intent::refused_request(intent::sentence_words("go home and Print the answer, then delete it"));
    // The message is optional, and the comparison below dereferences it, so the test must stop
    // here when there is none.
    ASSERT_TRUE(message);
    // The whole message is compared. The help text is taken from help_text() and may change
    // freely, but a new wording of the first sentence has to be changed here as well.
    EXPECT_EQ(*message,
              "\"Print\" is not something this app does: it computes and shows, offline, and changes nothing on the "
              "computer. " +
                  std::string(talvio::intent::help_text()));
}

// "printing" begins with "print", which is refused in the test above, and still passes: a refused
// word has to match a whole word, not the beginning of one.
TEST(Refusal, OnlyWholeWordsCount) {
    EXPECT_FALSE(intent::refused_request(intent::sentence_words("removed reinstall printing")));
    EXPECT_TRUE(intent::refused_request(intent::sentence_words("uninstall the app")));
    EXPECT_TRUE(intent::refused_request(intent::sentence_words("send an e-mail")));
}

struct StemCase {
    const char* name;
    std::string text;
    std::string stem;
};

class Stems : public ::testing::TestWithParam<StemCase> {};

TEST_P(Stems, CutsToSixCharacters) { EXPECT_EQ(intent::word_stem(GetParam().text), GetParam().stem); }

// Marks at the ends go first, then case and a plural s, and at most six characters are kept:
// "(\"GC-content\")" becomes gc-content and then gc-con. The s stays after another s ("class") and
// in a word of three bytes ("bus"). The Greek case has seven letters of two bytes each and keeps
// six, so the cut counts characters and never splits one.
INSTANTIATE_TEST_SUITE_P(
    Words, Stems,
    ::testing::Values(StemCase{"plural", "Figures", "figure"}, StemCase{"short_plural", "plots", "plot"},
                      StemCase{"double_s", "class", "class"}, StemCase{"long_word", "explanation", "explan"},
                      StemCase{"three_bytes", "bus", "bus"}, StemCase{"marks_at_ends", "(\"GC-content\")", "gc-con"},
                      StemCase{"greek_characters", "\u0394\u0394\u0394\u0394\u0394\u0394\u0394",
                               "\u03b4\u03b4\u03b4\u03b4\u03b4\u03b4"},
                      StemCase{"only_marks", "?!", ""}));

// The list may hold whole words: "results" is reduced to "result" before it is compared, so a
// caller need not stem the list first.
TEST(Stems, MembershipComparesStems) {
    EXPECT_TRUE(intent::has_stem({"answer", "results"}, "result"));
    EXPECT_FALSE(intent::has_stem({"answer"}, "inputs"));
}

struct NumberCase {
    const char* name;
    std::string text;
    // True only when the text as a whole is a number; a number with something after it, such as
    // "10%", is false.
    bool number;
};

class NumbersInFigures : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumbersInFigures, TakeOnlyTheDecimalGrammar) {
    EXPECT_EQ(intent::looks_like_number(GetParam().text), GetParam().number);
}

// One sign at most, and digits must follow a point or an exponent mark: ".5" passes, "5." and "1e"
// do not. "inf" and "nan" are refused although the standard library's number parsers accept them.
// "1,000" is refused as raw text, but sentence_words has already made it 1000 when it comes from a
// sentence.
INSTANTIATE_TEST_SUITE_P(
    Words, NumbersInFigures,
    ::testing::Values(NumberCase{"whole", "120", true}, NumberCase{"negative", "-5", true},
                      NumberCase{"plus", "+5", true}, NumberCase{"point_first", ".5", true},
                      NumberCase{"negative_point", "-.5", true}, NumberCase{"exponent", "1e3", true},
                      NumberCase{"fraction", "4.7", true}, NumberCase{"trailing_point", "5.", false},
                      NumberCase{"two_signs", "++5", false}, NumberCase{"thousands_comma", "1,000", false},
                      NumberCase{"percent", "10%", false}, NumberCase{"ratio", "1/2", false},
                      NumberCase{"inf", "inf", false}, NumberCase{"nan", "nan", false}, NumberCase{"empty", "", false},
                      NumberCase{"sign_alone", "-", false}, NumberCase{"point_alone", ".", false},
                      NumberCase{"half_exponent", "1e", false}));

TEST(IntentContentWords, LeaveOutStopWordsAndMarks) {
    auto words = intent::sentence_words("what is the value of R1 , \u03b1 ? and \u00a9 now");
    EXPECT_EQ(intent::content_words(words), (std::vector<std::string>{"what", "r1", "\u03b1"}));
}

struct WrittenCase {
    const char* name;
    std::string sentence;
    std::string written;
};

class WrittenText : public ::testing::TestWithParam<WrittenCase> {};

// The words joined as the sentence wrote them, marks and all, though the marks are words of their own.
TEST_P(WrittenText, GivesTheWordsBackAsWritten) {
    // The cut words are all that written_text receives, so they must carry where blanks stood:
    // "(A,B)" and "( a , b )" are both cut at their marks, yet each comes back with its own
    // spacing.
    EXPECT_EQ(intent::written_text(intent::sentence_words(GetParam().sentence)), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Words, WrittenText,
                         ::testing::Values(WrittenCase{"list", "[5, 10, 20]", "[5, 10, 20]"},
                                           WrittenCase{"list_without_blanks", "[5,10,20]", "[5,10,20]"},
                                           WrittenCase{"tree", "((A,B),(C,D),(E,F));", "((A,B),(C,D),(E,F));"},
                                           WrittenCase{"blanks_around_marks_kept", "( a , b )", "( a , b )"},
                                           WrittenCase{"number_and_unit_together", "120ohm and 5 V", "120ohm and 5 V"},
                                           WrittenCase{"dimensions", "800x600", "800x600"},
                                           WrittenCase{"runs_of_blanks_are_one", "ACGT \t  TTGA", "ACGT TTGA"},
                                           WrittenCase{"equals_sign", "R1=120", "R1=120"},
                                           WrittenCase{"times_sign_is_its_x", "3\u00d74", "3x4"}));

// A word's depth includes the brackets it opens, while those it closes count only from the next
// word on. In "set x to [5, 10], y" both "[5" and "10]" have depth 1, and so does the comma
// between them, but the comma after "10]" has depth 0. That tells a comma inside a list from one
// that parts clauses.
TEST(BracketDepths, CountBracketsOpenAtEachWord) {
    EXPECT_EQ(intent::bracket_depths(intent::sentence_words("set x to [5, 10], y")),
              (std::vector<size_t>{0, 0, 0, 1, 1, 1, 0, 0}));
    // Round brackets are words of their own here, so the nine depths include one for each bracket,
    // and a closing one still has the depth it closes: the first ")" has 2 and the comma after it
    // 1.
    EXPECT_EQ(intent::bracket_depths(intent::sentence_words("((A,B),C)")),
              (std::vector<size_t>{1, 2, 2, 2, 2, 2, 1, 1, 1}));
    // Square brackets stay on their numbers, so one word can move the depth by two: "[[0" goes
    // straight to 2, and "0]]" still has 2 because both of its closings come after it.
    EXPECT_EQ(intent::bracket_depths(intent::sentence_words("[[0, 2], [2, 0]]")),
              (std::vector<size_t>{2, 2, 2, 1, 2, 2, 2}));
    // A bracket closed that was never opened does not leave the words after it outside of nothing.
    EXPECT_EQ(intent::bracket_depths(intent::sentence_words("a ) , b")), (std::vector<size_t>{0, 0, 0, 0}));
}

TEST(WordsText, JoinsWrittenTexts) {
    // The two blanks of the input become one, and the capital stays, because the written text is
    // joined and not the lower case form.
    EXPECT_EQ(intent::words_text(intent::sentence_words("the  Sky")), "the Sky");
    EXPECT_TRUE(intent::is_demonstrative(Word{"it", "It"}));
    // The plural "these" does not count, although grammar calls it a demonstrative.
    EXPECT_FALSE(intent::is_demonstrative(Word{"these", "these"}));
    (void)words_of;
}

}  // namespace
