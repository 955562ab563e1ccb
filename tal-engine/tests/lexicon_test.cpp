// The one lexicon of the doors' word lists: each list matched by its one case rule, and the marks
// and closing words read by it alike at the start and at the end of a value.
#include "tal/lexicon.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tal/engine/value_marks.hpp"

namespace {

using tal::lexicon::CaseRule;
using tal::lexicon::Written;

// A piece of typed text as a splitter cuts one: the test's own words are its pieces.
struct TypedPiece {
    std::string_view text;
};

}  // namespace

// The test cuts its own words, as a splitter does, and says so as every splitter does.
template <>
inline constexpr bool tal::lexicon::cut_by_a_splitter<TypedPiece> = true;

namespace {

bool listed_as_typed(const tal::lexicon::WordList& list, std::string_view typed) {
    const TypedPiece piece{typed};
    return tal::lexicon::holds(list, Written::cut(piece));
}

std::vector<Written> written_words(const std::vector<TypedPiece>& pieces) {
    std::vector<Written> words;
    for (const TypedPiece& piece : pieces) words.push_back(Written::cut(piece));
    return words;
}

// A written word is made only by the splitters, of the characters they cut: outside them no string
// and no view of one becomes a word, so a word lowered or joined for a call never reaches a list.
// This file does not build when that door opens again.
template <class Text>
constexpr bool makes_written = requires(Text&& text) { Written::as_typed(std::forward<Text>(text)); };
struct Piece {
    std::string text;
    std::string lower;
};
template <class Cut>
constexpr bool cuts_written = requires(Cut&& piece) { Written::cut(std::forward<Cut>(piece)); };
static_assert(!makes_written<std::string_view> && !makes_written<const char (&)[6]>,
              "a view of an arbitrary text is refused outside the splitters");
static_assert(!makes_written<std::string> && !makes_written<std::string&> && !makes_written<const std::string&>,
              "a string, made for the call or held apart, is refused");
static_assert(!std::is_constructible_v<Written, std::string_view> && !std::is_convertible_v<std::string_view, Written>,
              "no constructor takes a text");
static_assert(cuts_written<const TypedPiece&>, "a splitter's piece gives its text");
static_assert(!cuts_written<TypedPiece> && !cuts_written<std::string&>, "a temporary piece and a string are refused");
static_assert(!cuts_written<const Piece&> && !cuts_written<Piece&>,
              "a struct that holds a text is no splitter's piece: it makes no written word");

TEST(Lexicon, EachListHasItsCaseRule) {
    // Words without meaning: lower case, or a capital first letter alone; a word in capitals is a
    // value's own word (a sequence "TY", a name "THE").
    EXPECT_TRUE(listed_as_typed(tal::lexicon::politeness, "please"));
    EXPECT_TRUE(listed_as_typed(tal::lexicon::politeness, "Please"));
    EXPECT_FALSE(listed_as_typed(tal::lexicon::politeness, "PLEASE"));
    EXPECT_FALSE(listed_as_typed(tal::lexicon::thanks, "TY"));
    EXPECT_TRUE(listed_as_typed(tal::lexicon::thanks, "Ty"));
    EXPECT_TRUE(listed_as_typed(tal::lexicon::articles, "The"));
    EXPECT_FALSE(listed_as_typed(tal::lexicon::articles, "THE"));
    EXPECT_TRUE(listed_as_typed(tal::lexicon::thanks_phrases, "Thank you"));
    EXPECT_FALSE(listed_as_typed(tal::lexicon::thanks_phrases, "thank YOU"));
    // Bounds, marks and pronouns: any case.
    EXPECT_TRUE(listed_as_typed(tal::lexicon::bound_phrases, "ABOUT"));
    EXPECT_TRUE(listed_as_typed(tal::lexicon::bound_phrases, "At Least"));
    EXPECT_TRUE(listed_as_typed(tal::lexicon::pronouns, "That"));
    EXPECT_TRUE(tal::is_magnitude_word("THOUSANDS"));
    // "one" is a number, never a word without meaning or an article.
    const TypedPiece one{"one"};
    EXPECT_FALSE(tal::lexicon::is_word_without_meaning(Written::cut(one)));
}

TEST(Lexicon, ListsAreWholeAndApart) {
    std::set<std::string> names;
    for (const tal::lexicon::WordList* list : tal::lexicon::word_lists()) {
        EXPECT_FALSE(tal::lexicon::listed_words(*list).empty()) << list->name();
        EXPECT_TRUE(names.insert(std::string(list->name())).second) << list->name();
        for (std::string_view word : tal::lexicon::listed_words(*list)) {
            EXPECT_FALSE(word.empty()) << list->name();
            // A word of a list is written as the list's rule matches it.
            EXPECT_TRUE(listed_as_typed(*list, word)) << list->name() << ": " << word;
        }
    }
}

// The case rule is one for the start and the end of a value: a word in capitals is a sequence's,
// never a mark before it nor a closing word after it.
TEST(Lexicon, OneCaseRuleAtTheStartAndTheEnd) {
    EXPECT_TRUE(tal::leading_text_mark("the SITTINGS"));
    EXPECT_TRUE(tal::leading_text_mark("The SITTINGS"));
    EXPECT_FALSE(tal::leading_text_mark("THE SITTINGS"));
    EXPECT_FALSE(tal::leading_text_mark("AN ATG"));
    EXPECT_EQ(tal::closing_words_at("ATGC ty"), 5u);
    EXPECT_EQ(tal::closing_words_at("ATGC Ty"), 5u);
    EXPECT_EQ(tal::closing_words_at("ATGC TY"), 7u);
    EXPECT_EQ(tal::closing_words_at("ATGC PLEASE"), 11u);
    EXPECT_EQ(tal::closing_words_at("A B Thank you very much"), 4u);
}

// Thanks close a sentence; at a value's start their letters are the value's ("ta gt" are two
// sequences), while a word that asks or an article still stands before it.
TEST(Lexicon, ThanksNeverOpenAValue) {
    EXPECT_FALSE(tal::leading_text_mark("ta gt"));
    EXPECT_FALSE(tal::leading_text_mark("ty ACGT"));
    EXPECT_FALSE(tal::leading_text_mark("thanks A C"));
    EXPECT_TRUE(tal::leading_text_mark("please ta gt"));
    EXPECT_TRUE(tal::leading_text_mark("the ta gt"));
}

// Every lookup applies the list's rule to the word as typed, in one folding: a phrase found in a
// text, a phrase that ends a sentence, a sign-off, and a word of capitals kept out alike.
TEST(Lexicon, LookupsApplyTheListsRule) {
    EXPECT_TRUE(listed_as_typed(tal::lexicon::sign_offs, "right away"));
    EXPECT_TRUE(listed_as_typed(tal::lexicon::sign_offs, "Asap"));
    EXPECT_FALSE(listed_as_typed(tal::lexicon::sign_offs, "LOL"));
    EXPECT_EQ(tal::lexicon::phrase_at(tal::lexicon::bound_phrases, "x At Least 3", 2), 10u);
    EXPECT_EQ(tal::lexicon::phrase_at(tal::lexicon::bound_phrases, "x atleast 3", 2), std::nullopt);
    const std::vector<TypedPiece> closing = {{"B"}, {"D"}, {"much"}, {"appreciated"}};
    EXPECT_EQ(tal::lexicon::phrase_ending(tal::lexicon::thanks_phrases, written_words(closing)), 2u);
    const std::vector<TypedPiece> capitals = {{"B"}, {"D"}, {"MUCH"}, {"APPRECIATED"}};
    EXPECT_EQ(tal::lexicon::phrase_ending(tal::lexicon::thanks_phrases, written_words(capitals)), 0u);
    // A capital may begin the phrase alone, as a sentence begins; a later word in capitals is a value's.
    const std::vector<TypedPiece> first_capital = {{"B"}, {"Thank"}, {"you"}};
    EXPECT_EQ(tal::lexicon::phrase_ending(tal::lexicon::thanks_phrases, written_words(first_capital)), 2u);
    const std::vector<TypedPiece> later_capital = {{"B"}, {"thank"}, {"You"}};
    EXPECT_EQ(tal::lexicon::phrase_ending(tal::lexicon::thanks_phrases, written_words(later_capital)), 0u);
    EXPECT_EQ(tal::lexicon::phrase_ending(tal::lexicon::thanks_phrases, written_words(later_capital),
                                          tal::lexicon::Compared::ByLowerCase),
              2u);
    EXPECT_EQ(tal::closing_words_at("B D right away"), 4u);
    EXPECT_EQ(tal::closing_words_at("B D cheers mate"), 4u);
    EXPECT_EQ(tal::closing_words_at("B D thank u lol"), 4u);
    EXPECT_EQ(tal::closing_words_at("GATTACA OK"), 10u);
    EXPECT_EQ(tal::lexicon::mark_in(tal::lexicon::comparing_marks, "A\u2272C"), "\u2272");
    EXPECT_TRUE(tal::is_magnitude_word("Thousand"));
}

}  // namespace
