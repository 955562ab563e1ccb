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
        NameCase{"the_dilution_rate", "the dilution rate", "D"},
        // A word that only qualifies the name ("dilution" of "dilution rate") names nothing.
        NameCase{"qualifier_alone", "dilution", "none"}, NameCase{"hyphenated", "half-saturation", "Ks"},
        NameCase{"two_words", "half saturation", "Ks"}, NameCase{"saturation_constant", "saturation constant", "Ks"},
        NameCase{"order_free_within_a_run", "rate dilution", "D"},
        NameCase{"words_apart_in_the_meaning", "concentration feed", "none"},
        NameCase{"stop_words_in_phrase", "yield of biomass", "Y"}, NameCase{"unknown", "foo", "none"},
        NameCase{"empty", "", "none"}, NameCase{"only_stop_words", "the value", "none"}));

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

// On the model's own pages: an input is named by its meaning only as a whole phrase of the name the
// meaning gives (the words before its explanation in brackets), or by that name's head word; a word
// the meaning merely holds names none, and one that several meanings hold says which.
struct PageName {
    const char* name;
    const char* page;
    const char* phrase;
    const char* named;  // a symbol, "none", or "several: " and the symbols the message lists
};

std::string expected_name(const PlannerView& page, const PageName& row) {
    std::string_view named = row.named;
    if (!named.starts_with("several: ")) return std::string(named);
    named.remove_prefix(9);
    std::string listed;
    while (!named.empty()) {
        const size_t comma = named.find(", ");
        const std::string_view symbol = named.substr(0, comma);
        for (const ViewField& input : page.fields)
            if (input.symbol == symbol)
                listed += (listed.empty() ? "" : ", ") + input.symbol + " (" + input.meaning + ")";
        named = comma == std::string_view::npos ? std::string_view() : named.substr(comma + 2);
    }
    return "message: \"" + std::string(row.phrase) + "\" fits more than one input: " + listed +
           "; name it by its symbol";
}

class NameOnThePage : public ::testing::TestWithParam<PageName> {};

TEST_P(NameOnThePage, ByAWholePhraseOfTheMeaning) {
    const PageName& row = GetParam();
    const PlannerView& page = talvio::planner_test::program_page(row.page);
    ASSERT_FALSE(page.fields.empty()) << row.page;
    EXPECT_EQ(named_text(name_input(page.fields, words(row.phrase))), expected_name(page, row)) << row.phrase;
}

constexpr const char* leslie = "bio_leslie_projection";
constexpr const char* chemostat = "bio_chemostat_steady_state";
constexpr const char* progress = "bio_michaelis_menten_progress";
constexpr const char* kinetics = "bio_michaelis_menten_time";
constexpr const char* balance = "bio_mutation_selection_balance";
constexpr const char* haploid = "bio_haploid_selection";
constexpr const char* recombination = "bio_recombination_fraction";
constexpr const char* hardy_weinberg = "bio_hardy_weinberg_test";
constexpr const char* alignment = "bio_global_alignment_score";
constexpr const char* melting = "bio_tm_nearest_neighbor";

INSTANTIATE_TEST_SUITE_P(
    RealModel, NameOnThePage,
    ::testing::Values(
        // Named: a run of the name's words, or its head.
        PageName{"map_distance", recombination, "map distance", "d_cM"},
        PageName{"the_map_distance", recombination, "the map distance", "d_cM"},
        PageName{"distance_is_the_head", recombination, "distance", "d_cM"},
        PageName{"map_function", recombination, "map function", "map"},
        PageName{"selection_coefficient", haploid, "selection coefficient", "s"},
        PageName{"the_only_coefficient", haploid, "the coefficient", "s"},
        PageName{"selection_coefficient_beside_another", balance, "the selection coefficient", "s"},
        PageName{"mutation_rate", balance, "mutation rate", "mu"},
        PageName{"aa_individuals", hardy_weinberg, "number of aa individuals", "n_aa"},
        PageName{"AA_individuals", hardy_weinberg, "AA individuals", "n_AA"},
        PageName{"michaelis_constant", progress, "Michaelis constant", "Km"},
        PageName{"the_only_rate_by_its_head", progress, "the rate", "Vmax"},
        PageName{"survival_heads_its_meaning", leslie, "survival", "S"},
        PageName{"time_steps", leslie, "time steps", "t"},
        PageName{"growth_rate", chemostat, "specific growth rate", "mu_max"},
        PageName{"substrate_converted", kinetics, "substrate converted", "X"},
        PageName{"less_concentrated_strand", melting, "less concentrated strand", "dnac2"},
        PageName{"first_sequence", alignment, "first sequence", "seq1"},
        // Not named: one word the meaning holds, words apart in it, or words of its explanation.
        PageName{"next_of_survival", leslie, "next", "none"}, PageName{"next_one", leslie, "the next one", "none"},
        PageName{"steps_alone", leslie, "steps", "none"},
        PageName{"qualifier_of_the_head", balance, "dominance", "none"},
        PageName{"michaelis_alone", progress, "Michaelis", "none"},
        PageName{"words_of_the_explanation", progress, "concentration per time", "none"},
        PageName{"unit_of_the_explanation", recombination, "centimorgans", "none"},
        PageName{"conversion_shares_a_stem", kinetics, "conversion", "none"},
        PageName{"fraction_converted_apart", kinetics, "fraction converted", "none"},
        PageName{"biomass_qualifies", chemostat, "biomass", "none"},
        PageName{"first_qualifies", alignment, "first", "none"},
        // Several hold it: the message lists them.
        PageName{"two_rates", chemostat, "the rate", "several: mu_max, D"},
        PageName{"two_coefficients", balance, "coefficient", "several: s, h"},
        PageName{"three_age_classes", leslie, "age class", "several: F, S, n0"},
        PageName{"three_individuals", hardy_weinberg, "individuals", "several: n_AA, n_Aa, n_aa"},
        PageName{"substrate_in_two_meanings", chemostat, "substrate", "several: Y, S0"},
        PageName{"three_concentrations", melting, "concentration", "several: Na, dnac1, dnac2"},
        PageName{"three_scores", alignment, "score", "several: match, mismatch, gap"}));

TEST(NameInput, PrefersTheOnlyExactMeaning) {
    auto fields = naming_fields();
    fields.push_back(field("S_r", "feed substrate concentration in the reservoir", "10", "", "number"));
    EXPECT_EQ(named_text(name_input(fields, words("feed"))),
              "message: \"feed\" fits more than one input: S0 (feed substrate concentration), S_r (feed substrate "
              "concentration in the reservoir); name it by its symbol");
    EXPECT_EQ(named_text(name_input(fields, words("feed substrate concentration"))), "S0");
    // A name one stop word longer is not the exact one: "value" says more than the phrase does.
    fields.push_back(field("S_v", "feed substrate concentration value", "10", "", "number"));
    EXPECT_EQ(named_text(name_input(fields, words("feed substrate concentration"))), "S0");
    EXPECT_EQ(named_text(name_input(fields, words("substrate concentration"))),
              "message: \"substrate concentration\" fits more than one input: S0 (feed substrate concentration), S_r "
              "(feed substrate concentration in the reservoir), S_v (feed substrate concentration value); name it by "
              "its symbol");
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
