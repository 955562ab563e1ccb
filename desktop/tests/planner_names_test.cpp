// Naming inputs: by symbol or by the words of their meaning, refusing a phrase that fits several,
// and the tests that tell a word that looks like a symbol.
#include "intent/names.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "planner_fixture.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::intent;
using talvio::planner_test::field;
using talvio::planner_test::words;

std::vector<ViewField> naming_fields() {
    return {field("R1", "base resistor", "120", "kohm", "number"),
            field("R2", "collector resistor", "4.7", "kohm", "number"),
            field("VCC", "supply voltage", "12", "V", "number"),
            field("n", "number of stages", "5", "", "integer"),
            field("k_on", "on-rate constant", "1", "", "number"),
            field("a", "first coefficient", "1", "", "number"),
            field("A", "area", "1", "", "number")};
}

std::string named_text(const NamedInput& named) {
    if (std::holds_alternative<NoInput>(named)) return "none";
    if (auto* message = std::get_if<std::string>(&named)) return "message: " + *message;
    return std::get<const ViewField*>(named)->symbol;
}

struct NameCase {
    const char* name;
    const char* phrase;
    const char* named;
};

class NameInput : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameInput, NamesOneInputOrNone) {
    auto fields = naming_fields();
    EXPECT_EQ(named_text(name_input(fields, words(GetParam().phrase))), GetParam().named);
}

INSTANTIATE_TEST_SUITE_P(
    Phrases, NameInput,
    ::testing::Values(
        NameCase{"symbol_any_case", "r1", "R1"}, NameCase{"long_symbol_any_case", "Vcc", "VCC"},
        NameCase{"underscore_symbol_upper", "K_ON", "k_on"}, NameCase{"one_letter_small", "a", "a"},
        NameCase{"one_letter_capital", "A", "A"}, NameCase{"meaning_word", "first", "a"},
        NameCase{"symbol_with_value", "R1 value", "R1"}, NameCase{"symbol_with_input", "R1 input", "R1"},
        NameCase{"symbol_with_meaning", "R1 base resistor", "R1"}, NameCase{"symbol_with_other_word", "R1 foo", "none"},
        NameCase{"two_symbols", "R1 R2", "none"},
        NameCase{"resistor_fits_two", "resistor",
                 "message: \"resistor\" fits more than one input: R1 (base resistor), R2 (collector resistor); name it "
                 "by its symbol"},
        NameCase{"plural_fits_two", "resistors",
                 "message: \"resistors\" fits more than one input: R1 (base resistor), R2 (collector resistor); name "
                 "it by its symbol"},
        NameCase{"the_base_resistor", "the base resistor", "R1"}, NameCase{"collector", "collector", "R2"},
        NameCase{"hyphenated", "on-rate", "k_on"}, NameCase{"two_words", "on rate", "k_on"},
        NameCase{"rate_constant", "rate constant", "k_on"}, NameCase{"order_free", "voltage supply", "VCC"},
        NameCase{"stop_words_in_meaning", "number of stages", "n"}, NameCase{"unknown", "foo", "none"},
        NameCase{"empty", "", "none"}, NameCase{"only_stop_words", "the value", "none"}));

TEST(NameInput, PrefersTheOnlyExactMeaning) {
    auto fields = naming_fields();
    fields.push_back(field("Rb", "base resistor value", "1", "kohm", "number"));
    EXPECT_EQ(named_text(name_input(fields, words("base"))),
              "message: \"base\" fits more than one input: R1 (base resistor), Rb (base resistor value); name it by "
              "its symbol");
    EXPECT_EQ(named_text(name_input(fields, words("base resistor"))), "R1");
}

TEST(NameInput, NoFieldsNamesNothing) { EXPECT_EQ(named_text(name_input({}, words("R1"))), "none"); }

TEST(TextStems, CutsAtEveryNonLetter) {
    EXPECT_EQ(text_stems("number of stages"), (std::vector<std::string>{"number", "of", "stage"}));
    EXPECT_EQ(text_stems("logarithm base: e (nats), 2"), (std::vector<std::string>{"logari", "base", "e", "nat", "2"}));
    EXPECT_EQ(text_stems("Größe α-rate"), (std::vector<std::string>{"größe", "α", "rate"}));
    EXPECT_TRUE(text_stems("").empty());
}

TEST(FirstSymbolWord, FindsSymbolLikeWordsButNotUnits) {
    for (const char* symbol : {"R1", "VCC", "x2", "R_L", "DNA"})
        EXPECT_EQ(first_symbol_word(words(symbol)).value_or(""), symbol) << symbol;
    for (const char* other : {"R", "Vin", "kV", "MHz", "KHZ", "seq", "1R", "R-1", "ABCDEFG"})
        EXPECT_FALSE(first_symbol_word(words(other))) << other;
    EXPECT_EQ(first_symbol_word(words("set seq to ATGC and R1")).value_or(""), "ATGC");
}

TEST(IsSymbolWord, OneShortWordWithADigitOrAllCapitals) {
    for (const char* yes : {"R9", "VCC", "5"}) EXPECT_TRUE(is_symbol_word(words(yes))) << yes;
    for (const char* no : {"x", "foo", "Vcc", "weather", "R1 R2", ""}) EXPECT_FALSE(is_symbol_word(words(no))) << no;
}

TEST(SymbolsText, JoinsWithCommas) {
    EXPECT_EQ(symbols_text(naming_fields()), "R1, R2, VCC, n, k_on, a, A");
    EXPECT_EQ(symbols_text({}), "");
}

}  // namespace
