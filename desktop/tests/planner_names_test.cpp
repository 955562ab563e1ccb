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

// The chemostat's inputs: mu_max, Ks, Y, D and S0.
std::vector<ViewField> naming_fields() { return talvio::planner_test::chemostat_view().fields; }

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
        NameCase{"symbol_any_case", "s0", "S0"}, NameCase{"long_symbol_any_case", "KS", "Ks"},
        NameCase{"underscore_symbol_upper", "MU_MAX", "mu_max"}, NameCase{"one_letter_capital", "Y", "Y"},
        NameCase{"one_letter_in_another_case", "y", "Y"}, NameCase{"meaning_word", "yield", "Y"},
        NameCase{"symbol_with_value", "S0 value", "S0"}, NameCase{"symbol_with_input", "S0 input", "S0"},
        NameCase{"symbol_with_meaning", "S0 feed substrate concentration", "S0"},
        NameCase{"symbol_with_other_word", "S0 foo", "none"}, NameCase{"two_symbols", "S0 Ks", "none"},
        NameCase{"rate_fits_two", "rate",
                 "message: \"rate\" fits more than one input: mu_max (maximum specific growth rate (1/time)), D "
                 "(dilution rate (1/time, same unit as mu_max)); name it by its symbol"},
        NameCase{"plural_fits_two", "rates",
                 "message: \"rates\" fits more than one input: mu_max (maximum specific growth rate (1/time)), D "
                 "(dilution rate (1/time, same unit as mu_max)); name it by its symbol"},
        NameCase{"the_dilution_rate", "the dilution rate", "D"}, NameCase{"dilution", "dilution", "D"},
        NameCase{"hyphenated", "half-saturation", "Ks"}, NameCase{"two_words", "half saturation", "Ks"},
        NameCase{"saturation_constant", "saturation constant", "Ks"},
        NameCase{"order_free", "concentration feed", "S0"}, NameCase{"stop_words_in_phrase", "yield of biomass", "Y"},
        NameCase{"unknown", "foo", "none"}, NameCase{"empty", "", "none"},
        NameCase{"only_stop_words", "the value", "none"}));

// The exact case of a symbol decides before any symbol named without case; without case, a name
// that fits several symbols names none of them and says which fit.
TEST(NameInput, ExactCaseFirst) {
    const PlannerView page = talvio::planner_test::program_page("bio_linkage_disequilibrium");
    for (const char* symbol : {"n_AB", "n_Ab", "n_aB", "n_ab"})
        EXPECT_EQ(named_text(name_input(page.fields, words(symbol))), symbol);
    EXPECT_EQ(named_text(name_input(page.fields, words("N_AB"))),
              "message: N_AB fits n_AB, n_Ab, n_aB and n_ab: write the symbol as shown");
    EXPECT_EQ(named_text(name_input(page.fields, words("the n_ab input"))), "n_ab");
    // A word beside the exact symbol that fits several, or names another input, leaves the phrase
    // naming none: which one was meant is not said.
    EXPECT_EQ(named_text(name_input(page.fields, words("N_AB n_Ab"))),
              "message: N_AB fits n_AB, n_Ab, n_aB and n_ab: write the symbol as shown");
    EXPECT_EQ(named_text(name_input(page.fields, words("n_Ab N_AB"))),
              "message: N_AB fits n_AB, n_Ab, n_aB and n_ab: write the symbol as shown");
    EXPECT_EQ(named_text(name_input(page.fields, words("n_Ab n_ab"))), "none");
    const std::vector<ViewField> progress = talvio::planner_test::progress_view().fields;
    EXPECT_EQ(named_text(name_input(progress, words("t"))), "t");
    EXPECT_EQ(named_text(name_input(progress, words("VMAX"))), "Vmax");
}

// One-letter symbols follow the rule of the control line's `set`: the exact case first, then the
// one symbol that fits without case.
TEST(NameInput, OneLetterSymbolsInAnotherCase) {
    const std::vector<ViewField> progress = talvio::planner_test::progress_view().fields;
    EXPECT_EQ(named_text(name_input(progress, words("T"))), "t");
    const std::vector<ViewField> petersen = talvio::planner_test::petersen_view().fields;
    EXPECT_EQ(named_text(name_input(petersen, words("m"))), "M");
    EXPECT_EQ(named_text(name_input(petersen, words("c"))), "C");
    EXPECT_EQ(named_text(name_input(petersen, words("m r"))), "none");
    // Both cases on one page: each names its own, and no word names the other.
    std::vector<ViewField> both = {talvio::planner_test::field("a", "first coefficient", "1", "", "number"),
                                   talvio::planner_test::field("A", "area", "2", "", "number")};
    EXPECT_EQ(named_text(name_input(both, words("a"))), "a");
    EXPECT_EQ(named_text(name_input(both, words("A"))), "A");
}

TEST(NameInput, PrefersTheOnlyExactMeaning) {
    auto fields = naming_fields();
    fields.push_back(field("S_r", "feed substrate concentration in the reservoir", "10", "", "number"));
    EXPECT_EQ(named_text(name_input(fields, words("feed"))),
              "message: \"feed\" fits more than one input: S0 (feed substrate concentration), S_r (feed substrate "
              "concentration in the reservoir); name it by its symbol");
    EXPECT_EQ(named_text(name_input(fields, words("feed substrate concentration"))), "S0");
}

TEST(NameInput, NoFieldsNamesNothing) { EXPECT_EQ(named_text(name_input({}, words("S0"))), "none"); }

TEST(TextStems, CutsAtEveryNonLetter) {
    EXPECT_EQ(text_stems("number of stages"), (std::vector<std::string>{"number", "of", "stage"}));
    EXPECT_EQ(text_stems("logarithm base: e (nats), 2"), (std::vector<std::string>{"logari", "base", "e", "nat", "2"}));
    EXPECT_EQ(text_stems("Größe α-rate"), (std::vector<std::string>{"größe", "α", "rate"}));
    EXPECT_TRUE(text_stems("").empty());
}

TEST(FirstSymbolWord, FindsSymbolLikeWordsButNotUnits) {
    // "MHz" and "KHZ" are no unit of this program: written so, they look like symbols.
    for (const char* symbol : {"R1", "ATP", "x2", "R_L", "DNA", "MHz", "KHZ"})
        EXPECT_EQ(first_symbol_word(words(symbol)).value_or(""), symbol) << symbol;
    for (const char* other : {"R", "Vin", "kV", "seq", "1R", "R-1", "ABCDEFG"})
        EXPECT_FALSE(first_symbol_word(words(other))) << other;
    EXPECT_EQ(first_symbol_word(words("set seq to ATGC and R1")).value_or(""), "ATGC");
}

TEST(IsSymbolWord, OneShortWordWithADigitOrAllCapitals) {
    for (const char* yes : {"R9", "ATP", "5"}) EXPECT_TRUE(is_symbol_word(words(yes))) << yes;
    for (const char* no : {"x", "foo", "Atp", "weather", "R1 R2", ""}) EXPECT_FALSE(is_symbol_word(words(no))) << no;
}

TEST(SymbolsText, JoinsWithCommas) {
    EXPECT_EQ(symbols_text(naming_fields()), "mu_max, Ks, Y, D, S0");
    EXPECT_EQ(symbols_text({}), "");
}

}  // namespace
