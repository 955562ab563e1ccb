// The marks between an input's name and its value: "=", ":" and a door's carrier words pass; a
// comparison, an approximation, "±" and an arithmetic operator are refused, quoting the mark; a sign
// against the number stays the value's.
#include "tal/engine/value_marks.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <sstream>
#include <string>

namespace {

using Kind = tal::ValueMark::Kind;

// The question's marks before a number, by the carriers table: any word that is no carrier stands in
// the way as a comparison does.
struct MarkCase {
    const char* name;
    const char* after_name;  // the text right after the name
    Kind kind;
    const char* mark;   // the refused mark, or ""
    const char* value;  // the text from where the value begins
};

class ValueMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ValueMarks, PassCarriersAndRefuseTheRest) {
    const MarkCase& c = GetParam();
    const tal::ValueMark mark = tal::read_value_mark(c.after_name, tal::Door::Question);
    EXPECT_EQ(mark.kind, c.kind);
    EXPECT_EQ(mark.mark, c.mark);
    EXPECT_EQ(std::string(c.after_name).substr(mark.value_at), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValueMarks,
    ::testing::Values(
        MarkCase{"equals", " = 3", Kind::Carrier, "", "3"}, MarkCase{"colon_glued", ": 3", Kind::Carrier, "", "3"},
        MarkCase{"carrier_word", " is 3", Kind::Carrier, "", "3"},
        MarkCase{"carrier_word_any_case", " Equals 3", Kind::Carrier, "", "3"},
        MarkCase{"carriers_in_a_row", " is = 3", Kind::Carrier, "", "3"},
        MarkCase{"nothing", " 3", Kind::None, "", "3"},
        MarkCase{"another_word", " value 3", Kind::Refused, "value", "3"},
        MarkCase{"word_beginning_as_a_carrier", " isotonic 3", Kind::Refused, "isotonic", "3"},
        MarkCase{"greater", " > 3", Kind::Refused, ">", "3"}, MarkCase{"less_glued", "<3", Kind::Refused, "<", "3"},
        MarkCase{"at_least_sign", " \u2265 3", Kind::Refused, "\u2265", "3"},
        MarkCase{"not_equal_sign", " \u2260 3", Kind::Refused, "\u2260", "3"},
        MarkCase{"not_equal_written", " != 3", Kind::Refused, "!=", "3"},
        MarkCase{"greater_or_equal_written", " >= 3", Kind::Refused, ">=", "3"},
        MarkCase{"less_or_equal_reversed", " =< 3", Kind::Refused, "=<", "3"},
        MarkCase{"after_a_carrier", " = > 3", Kind::Refused, ">", "3"},
        MarkCase{"tilde_glued_to_equals", " =~3", Kind::Refused, "=~", "3"},
        MarkCase{"approximately_sign", " \u2248 3", Kind::Refused, "\u2248", "3"},
        MarkCase{"asymptotically_equal", " \u2243 3", Kind::Refused, "\u2243", "3"},
        MarkCase{"plus_minus", " \u00b1 3", Kind::Refused, "\u00b1", "3"},
        MarkCase{"is_about", " is about 3", Kind::Refused, "about", "3"},
        MarkCase{"around", " around 3", Kind::Refused, "around", "3"},
        MarkCase{"roughly_after_to", " to roughly 3", Kind::Refused, "roughly", "3"},
        MarkCase{"at_least", " at least 3", Kind::Refused, "at least", "3"},
        MarkCase{"more_than_with_blanks", " more   than 3", Kind::Refused, "more   than", "3"},
        MarkCase{"up_to", " is up to 3", Kind::Refused, "up to", "3"},
        MarkCase{"plus_apart", " + 5", Kind::Refused, "+", "5"},
        MarkCase{"plus_against_the_name", "+5", Kind::Refused, "+", "5"},
        MarkCase{"minus_apart", " - 5", Kind::Refused, "-", "5"}, MarkCase{"times", " * 3", Kind::Refused, "*", "3"},
        MarkCase{"times_sign", " \u00d7 3", Kind::Refused, "\u00d7", "3"},
        MarkCase{"divided", " / 2", Kind::Refused, "/", "2"},
        MarkCase{"division_sign", " \u00f7 2", Kind::Refused, "\u00f7", "2"},
        MarkCase{"add_to", " += 5", Kind::Refused, "+=", "5"}, MarkCase{"take_from", " -= 5", Kind::Refused, "-=", "5"},
        MarkCase{"sign_after_equals", " = -0.5", Kind::Carrier, "", "-0.5"},
        MarkCase{"sign_after_a_word", " to -0.5", Kind::Carrier, "", "-0.5"},
        MarkCase{"sign_apart_after_equals", " = - 0.5", Kind::Carrier, "", "- 0.5"},
        MarkCase{"sign_after_a_blank", " -5", Kind::None, "", "-5"},
        MarkCase{"sign_of_a_point", " = -.5", Kind::Carrier, "", "-.5"},
        MarkCase{"minus_sign_after_colon", ": \u22121", Kind::Carrier, "", "\u22121"},
        // Strays no request named: other marks, other words, other places.
        MarkCase{"at_most", " at most 3", Kind::Refused, "at most", "3"},
        MarkCase{"greater_than_words", " is greater than 3", Kind::Refused, "greater than", "3"},
        MarkCase{"no_more_than", " no more than 3", Kind::Refused, "no more than", "3"},
        MarkCase{"nearly", " = nearly 3", Kind::Refused, "nearly", "3"},
        MarkCase{"approximately_equal_sign", " \u2245 3", Kind::Refused, "\u2245", "3"},
        MarkCase{"minus_or_plus", " \u2213 3", Kind::Refused, "\u2213", "3"},
        MarkCase{"slanted_less_or_equal", " \u2a7d 3", Kind::Refused, "\u2a7d", "3"},
        MarkCase{"times_equals", " *= 3", Kind::Refused, "*=", "3"}, MarkCase{"power", " ^ 2", Kind::Refused, "^", "2"},
        MarkCase{"mark_after_two_carriers", " is equals ~ 3", Kind::Refused, "equals ~", "3"},
        MarkCase{"about_as_a_longer_word", " abouts 3", Kind::Refused, "abouts", "3"},
        MarkCase{"empty", "", Kind::None, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct LeadingCase {
    const char* name;
    const char* value_text;  // the whole text written for a value
    const char* mark;        // the refused mark, or nullptr when the text begins with none
    const char* value;       // the text from where the value begins
};

class LeadingMarks : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingMarks, RefuseAMarkBeforeTheValueAndKeepTheSign) {
    const LeadingCase& c = GetParam();
    const std::optional<tal::ValueMark> mark = tal::leading_refused_mark(c.value_text);
    if (!c.mark) {
        EXPECT_FALSE(mark.has_value()) << mark->mark;
        return;
    }
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(mark->kind, Kind::Refused);
    EXPECT_EQ(mark->mark, c.mark);
    EXPECT_EQ(std::string(c.value_text).substr(mark->value_at), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeadingMarks,
    ::testing::Values(
        LeadingCase{"tilde", "~2", "~", "2"}, LeadingCase{"about", "about 2", "about", "2"},
        LeadingCase{"angle_brackets", "<1, 2, 3>", "<", "1, 2, 3>"}, LeadingCase{"minus_apart", "- 5", "-", "5"},
        LeadingCase{"plus_minus", "\u00b1 1", "\u00b1", "1"}, LeadingCase{"add_to", "+= 3", "+=", "3"},
        LeadingCase{"at_least", "at least 5", "at least", "5"}, LeadingCase{"blanks_before", "  ~ 2", "~", "2"},
        LeadingCase{"roughly_any_case", "ROUGHLY 2", "ROUGHLY", "2"},
        LeadingCase{"plus_before_a_list", "+ [1, 2]", "+", "[1, 2]"},
        LeadingCase{"sign_against_a_word", "-inf", nullptr, ""},
        LeadingCase{"sign_against_a_list", "-[1, 2]", nullptr, ""}, LeadingCase{"times_as_a_letter", "x 3", "x", "3"},
        LeadingCase{"times_as_a_letter_before_a_sign", "X -3", "X", "-3"},
        LeadingCase{"minus_sign_apart", "\u2212 5", "\u2212", "5"}, LeadingCase{"sign", "-5", nullptr, ""},
        LeadingCase{"plus_sign", "+5", nullptr, ""}, LeadingCase{"minus_sign", "\u22125", nullptr, ""},
        LeadingCase{"en_dash", "\u20135", nullptr, ""}, LeadingCase{"sign_of_a_point", "-.5", nullptr, ""},
        LeadingCase{"x_glued", "x3", nullptr, ""}, LeadingCase{"x_before_a_word", "x ACGT", nullptr, ""},
        LeadingCase{"word_beginning_as_a_mark", "abouts 2", nullptr, ""}, LeadingCase{"mark_alone", "~", nullptr, ""},
        LeadingCase{"words_alone", "at least", nullptr, ""}, LeadingCase{"number", "5", nullptr, ""},
        LeadingCase{"equals_in_the_value", "= 5", "=", "5"}, LeadingCase{"empty", "", nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The one table: between a name and its value only "=", ":" and the door's carrier words may stand;
// anything else, of any kind, is refused as typed.
struct DoorCase {
    const char* name;
    tal::Door door;
    const char* after_name;
    Kind kind;
    const char* mark;   // the refused mark as typed, or ""
    const char* value;  // the text from where the value begins
};

void PrintTo(const DoorCase& c, std::ostream* os) { *os << c.name; }

class MarksByDoor : public ::testing::TestWithParam<DoorCase> {};

TEST_P(MarksByDoor, OnlyTheTablePasses) {
    const DoorCase& c = GetParam();
    const tal::ValueMark mark = tal::read_value_mark(c.after_name, c.door);
    EXPECT_EQ(mark.kind, c.kind);
    EXPECT_EQ(mark.mark, c.mark);
    EXPECT_EQ(std::string(c.after_name).substr(mark.value_at), c.value);
}

constexpr tal::Door question = tal::Door::Question;
constexpr tal::Door planner = tal::Door::Planner;

INSTANTIATE_TEST_SUITE_P(
    Table, MarksByDoor,
    ::testing::Values(
        DoorCase{"equals", question, " = 3", Kind::Carrier, "", "3"},
        DoorCase{"colon", question, ": 3", Kind::Carrier, "", "3"},
        DoorCase{"is", question, " is 3", Kind::Carrier, "", "3"},
        DoorCase{"of", question, " of 3", Kind::Carrier, "", "3"},
        DoorCase{"equals_word", question, " equals -2", Kind::Carrier, "", "-2"},
        DoorCase{"sign_glued_to_equals", question, " =-0.5", Kind::Carrier, "", "-0.5"},
        DoorCase{"colon_equals", question, " := 3", Kind::Refused, ":=", "3"},
        DoorCase{"arrow", question, " -> 3", Kind::Refused, "->", "3"},
        DoorCase{"double_arrow", question, " => 3", Kind::Refused, "=>", "3"},
        DoorCase{"double_equals", question, " == 3", Kind::Refused, "==", "3"},
        DoorCase{"approximately_equal_or_image", question, " \u2252 2", Kind::Refused, "\u2252", "2"},
        DoorCase{"less_than_or_equivalent", question, " \u2272 3", Kind::Refused, "\u2272", "3"},
        DoorCase{"neither_less_nor_equal", question, " \u2270 2", Kind::Refused, "\u2270", "2"},
        DoorCase{"not_less", question, " \u226e 2", Kind::Refused, "\u226e", "2"},
        DoorCase{"long_arrow", question, " \u27f6 2", Kind::Refused, "\u27f6", "2"},
        DoorCase{"em_dash", question, " \u2014 2", Kind::Refused, "\u2014", "2"},
        DoorCase{"at_around", question, " at around 3", Kind::Refused, "at around", "3"},
        DoorCase{"is_about", question, " is about 3", Kind::Refused, "about", "3"},
        DoorCase{"other_word", question, " was 3", Kind::Refused, "was", "3"},
        DoorCase{"mark_after_colon_apart", question, ": \u2248 3", Kind::Refused, "\u2248", "3"},
        DoorCase{"mark_before_a_list", question, " \u2248 [1, 2]", Kind::Refused, "\u2248", "[1, 2]"},
        DoorCase{"no_value_after_words", question, " is unknown", Kind::Carrier, "", "unknown"},
        DoorCase{"planner_word_at_the_question", question, " becomes 3", Kind::Refused, "becomes", "3"},
        DoorCase{"planner_carrier", planner, " becomes 3", Kind::Carrier, "", "3"},
        // No door's sentences give "must be": it is a mark like any other word there.
        DoorCase{"phrase_of_no_door", planner, " must be 3", Kind::Refused, "must be", "3"},
        DoorCase{"planner_be_alone", planner, " be 3", Kind::Carrier, "", "3"},
        DoorCase{"planner_carriers_in_a_row", planner, " should be equal to 3", Kind::Carrier, "", "3"},
        DoorCase{"planner_bound_beginning_with_a_carrier", planner, " at least 3", Kind::Refused, "at least", "3"},
        DoorCase{"planner_colon_equals", planner, " := 3", Kind::Refused, ":=", "3"},
        DoorCase{"planner_arrow", planner, " -> 3", Kind::Refused, "->", "3"},
        DoorCase{"planner_mark_after_to", planner, " to \u2252 2", Kind::Refused, "\u2252", "2"},
        DoorCase{"planner_colon", planner, ": 3", Kind::Carrier, "", "3"},
        // Carriers after the first belong to the value's text: a mark after them is
        // quoted with them, as the value's own text is quoted wherever it is written.
        DoorCase{"carrier_then_mark_after_equals", question, " = of about 2", Kind::Refused, "of about", "2"},
        DoorCase{"carrier_then_sign_after_colon", question, ": to \u2248 2", Kind::Refused, "to \u2248", "2"},
        DoorCase{"mark_after_one_carrier", question, " of about 2", Kind::Refused, "about", "2"},
        DoorCase{"planner_two_carriers_then_mark", planner, " equals to about 3", Kind::Refused, "to about", "3"},
        // A connector phrase of a set sentence is one carrier: the mark after it is quoted alone.
        DoorCase{"planner_phrase_then_mark", planner, " to be about 3", Kind::Refused, "about", "3"},
        DoorCase{"planner_longest_phrase", planner, " is equal to about 3", Kind::Refused, "about", "3"},
        DoorCase{"planner_phrase_at_the_question", question, " should be 3", Kind::Refused, "should be", "3"},
        // A carrier is a whole word: "is2" is no "is".
        DoorCase{"carrier_with_a_digit_glued_on", question, " is2 3", Kind::Refused, "is2", "3"},
        DoorCase{"two_carriers_then_value", question, " = of 2", Kind::Carrier, "", "2"},
        // Marks no one listed: only the table passes, whatever stands there.
        DoorCase{"slanted_less_or_equal", question, " \u2a7d 3", Kind::Refused, "\u2a7d", "3"},
        DoorCase{"approximately_equal_to", question, " \u2245 2", Kind::Refused, "\u2245", "2"},
        DoorCase{"rightwards_arrow", question, " \u2192 3", Kind::Refused, "\u2192", "3"},
        DoorCase{"less_over_equal", question, " \u2266 3", Kind::Refused, "\u2266", "3"},
        DoorCase{"swung_dash", question, " \u2053 3", Kind::Refused, "\u2053", "3"},
        DoorCase{"at_roughly", question, " at roughly 3", Kind::Refused, "at roughly", "3"},
        DoorCase{"circa", question, " circa 3", Kind::Refused, "circa", "3"},
        DoorCase{"ca_with_a_point", question, " ca. 3", Kind::Refused, "ca.", "3"},
        DoorCase{"is_nearly", question, " is nearly 3", Kind::Refused, "nearly", "3"},
        DoorCase{"planner_circa", planner, " to circa 3", Kind::Refused, "circa", "3"},
        DoorCase{"planner_arrow_sign", planner, " \u2192 3", Kind::Refused, "\u2192", "3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A choice's value is a listed choice: whatever else stands before it is refused, a symbol or a word.
TEST(ChoiceMarks, RefuseWhatStandsBeforeTheChoice) {
    tal::ProcedureInput map;
    map.symbol = "map";
    map.type = "choice";
    map.choices = {"haldane", "kosambi", "bias_corrected"};
    struct Row {
        const char* after_name;
        Kind kind;
        const char* mark;
    };
    for (const Row& row :
         {Row{" \u2260 haldane", Kind::Refused, "\u2260"}, Row{" \u2248 kosambi", Kind::Refused, "\u2248"},
          Row{" ~ kosambi", Kind::Refused, "~"}, Row{" is about kosambi", Kind::Refused, "about"},
          Row{" = haldane", Kind::Carrier, ""}, Row{" is Kosambi", Kind::Carrier, ""},
          Row{" = bias corrected", Kind::Carrier, ""}, Row{" = nothing", Kind::Carrier, ""},
          Row{" != bias-corrected", Kind::Refused, "!="}, Row{" \u2243 kosambi", Kind::Refused, "\u2243"},
          Row{" \u2192 haldane", Kind::Refused, "\u2192"}, Row{" is roughly haldane", Kind::Refused, "roughly"},
          Row{" circa kosambi", Kind::Refused, "circa"}}) {
        const tal::ValueMark mark = tal::read_choice_mark(row.after_name, tal::Door::Question, map);
        EXPECT_EQ(mark.kind, row.kind) << row.after_name;
        EXPECT_EQ(mark.mark, row.mark) << row.after_name;
    }
}

// Every carrier of the table is read by some door, and "=" and ":" by every door.
TEST(ValueCarriers, TableIsWhatPasses) {
    for (const tal::Carrier& carrier : tal::value_carriers) {
        EXPECT_NE(carrier.doors, 0) << carrier.text;
        for (tal::Door door : {question, planner}) {
            const bool read = (carrier.doors & static_cast<uint8_t>(door)) != 0;
            const std::string after = " " + std::string(carrier.text) + " 3";
            EXPECT_EQ(tal::read_value_mark(after, door).kind, read ? Kind::Carrier : Kind::Refused) << after;
        }
    }
}

// The advice names the carriers of the door the value came through, and only those.
TEST(ValueMarks, ReasonQuotesTheMarkAndTheValue) {
    EXPECT_EQ(tal::refused_mark_reason("Km", ">", "3"),
              "'>' between Km and 3 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", "
              "\"of\", \"to\" or \"equals\" before it");
    EXPECT_EQ(tal::refused_mark_reason("seq", "~=", "ACGT", tal::Door::Planner),
              "'~=' between seq and ACGT is not read: write the value of seq itself, with only \"=\", \":\", "
              "\"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", "
              "\"into\", \"with\" or \"on\" before it");
}

// Every word the advice names passes at its door, and every carrier of a door is named there: a
// phrase by each of its words, which are carriers of the door themselves.
TEST(ValueMarks, AdviceNamesWhatPasses) {
    for (tal::Door door : {question, planner}) {
        const std::string named = tal::carriers_named(door);
        for (const tal::Carrier& carrier : tal::value_carriers) {
            const bool read = (carrier.doors & static_cast<uint8_t>(door)) != 0;
            const std::string text(carrier.text);
            if (text.find(' ') != std::string::npos) {
                EXPECT_EQ(named.find("\"" + text + "\""), std::string::npos) << text;
                if (!read) continue;
                std::istringstream words(text);
                for (std::string word; words >> word;)
                    EXPECT_NE(named.find("\"" + word + "\""), std::string::npos) << word << " of " << text;
                continue;
            }
            EXPECT_EQ(named.find("\"" + text + "\"") != std::string::npos, read) << text;
        }
    }
}

// A known word of a mark is found where its letters end, even with a digit glued on, while a
// carrier must stand as a whole word: the two word rules of the marks.
TEST(ValueMarks, KnownWordsOfAMarkEndWithTheirLetters) {
    const std::optional<tal::ValueMark> glued = tal::leading_refused_mark("about2 3");
    ASSERT_TRUE(glued.has_value());
    EXPECT_EQ(glued->mark, "about2");
    // The same letters as a whole word of another meaning know no mark.
    EXPECT_FALSE(tal::leading_refused_mark("aboutness 3").has_value());
    EXPECT_EQ(tal::read_value_mark(" is2 3", question).mark, "is2");
}

}  // namespace

namespace {

// Words that close a sentence after a tree, or a slip of one, where the tree's reader takes them for
// its root's label: found with where they begin; a label of another word, a word after the tree's
// ";", and a text that is no tree give none.
TEST(ClosingWordsAfterATree, AreFoundWhereTheRootsLabelStands) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> words;
        bool slip = false;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"((A,B),(C,D)) ta", "ta"},
             {"((A,B),(C,D)) thank you very much", "thank you very much"},
             {"((A,B),(C,D))please", "please"},
             {"((A,B),(C,D)) root please", "please"},
             {"((A,B),(C,D))Now:0.5;", "Now"},
             {"((A,B),(C,D)) plss", "plss", true},
             {"((A,B),(C,D)) thankyou", "thankyou", true},
             {"((A,B),(C,D)) root", std::nullopt},
             {"((A,B),(C,D))root:0.5;", std::nullopt},
             {"((A,B),(C,D)); please", std::nullopt},
             {"((A,B),(C,D)) TA", std::nullopt},
             {"((A,B),(C,D))", std::nullopt},
             {"AAAA AATT please", std::nullopt},
         }) {
        const std::optional<tal::ClosingAfterTree> found = tal::closing_words_after_tree(c.text);
        ASSERT_EQ(found.has_value(), c.words.has_value()) << c.text;
        if (!found) continue;
        EXPECT_EQ(found->words, *c.words) << c.text;
        EXPECT_EQ(c.text.substr(found->at, c.words->size()), *c.words) << c.text;
        EXPECT_EQ(found->slip, c.slip) << c.text;
    }
}

// A slip of a word of politeness: one slip of a long one, a short one drawn out, a phrase of thanks
// without its blanks; never a word of its own that is near one ("plus", "tax").
TEST(MisspeltPoliteness, SlipsAndNotWordsNearThem) {
    for (std::string_view slip : {"plese", "thansk", "plss", "plzzz", "thxx", "pleeease", "thankyou", "Manythanks"})
        EXPECT_TRUE(tal::is_misspelt_politeness(slip)) << slip;
    for (std::string_view word : {"please", "pls", "ta", "plus", "tax", "PLSS", "the", "taa", "tta", "tyy"})
        EXPECT_FALSE(tal::is_misspelt_politeness(word)) << word;
}

// Every mark of the lexicon that compares or estimates, glued to a name's start or end, and
// arithmetic glued to one; a sign, a dash, a protein's final "*" and arithmetic alone are no mark.
TEST(MarksInsideAPart, EveryKnownMarkIsFound) {
    for (std::string_view mark : tal::lexicon::listed_words(tal::lexicon::comparing_marks)) {
        EXPECT_EQ(tal::comparing_mark_in(std::string(mark) + "C"), std::string(mark)) << mark;
        EXPECT_EQ(tal::comparing_mark_in("C" + std::string(mark)), std::string(mark)) << mark;
    }
    EXPECT_EQ(tal::comparing_mark_in("\u2272C"), "\u2272");
    EXPECT_EQ(tal::comparing_mark_in("\u00d7C"), "\u00d7");
    EXPECT_EQ(tal::comparing_mark_in("P/"), "/");
    for (std::string_view part : {"-1", "\u2212" "2", "-ACGT", "MKT*", "//", "C", "A:1"})
        EXPECT_FALSE(tal::comparing_mark_in(part)) << part;
}

}  // namespace
