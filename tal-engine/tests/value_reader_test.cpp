// The one reader of a value's text: the whole text written for one input gives one value, or one
// refusal that quotes what was not read. Every door (a question, solve, the form and its set step,
// the planner) hands its text here, so these rows hold at each of them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/value_lists.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/json.hpp"

namespace {

struct ReaderCase {
    const char* name;
    const char* symbol;
    const char* type;
    const char* meaning;
    const char* text;
    // The value read ("0.9" for a number, the text for any other), or nothing and the refusal.
    const char* value;
    std::string refusal;
};

ReaderCase read(const char* name, const char* symbol, const char* type, const char* meaning, const char* text,
                const char* value) {
    return {name, symbol, type, meaning, text, value, {}};
}
ReaderCase refused(const char* name, const char* symbol, const char* type, const char* meaning, const char* text,
                   std::string why) {
    return {name, symbol, type, meaning, text, nullptr, std::move(why)};
}

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* km = "Michaelis constant (concentration)";
constexpr const char* x_meaning = "fraction of substrate converted (0 to 1, or a percentage)";
constexpr const char* counts = "number of individuals of each species";

std::string mark_reason(const char* mark, const char* symbol, const char* value) {
    return tal::refused_mark_reason(symbol, mark, value);
}

std::string mark_inside(const char* mark, const char* part, const char* symbol) {
    return std::string("'") + mark + "' inside '" + part + "' is not read: write the value of " + symbol +
           " itself, without a mark inside it";
}

std::string shown(const tal::InputValue& value) {
    switch (value.kind()) {
    case tal::InputValue::Kind::Float: return tal::json::write(tal::json::Value::number(std::get<double>(value.value)));
    case tal::InputValue::Kind::Int: return std::to_string(std::get<int64_t>(value.value));
    case tal::InputValue::Kind::Text: return std::get<std::string>(value.value);
    case tal::InputValue::Kind::Json: return tal::json::write(std::get<tal::json::Value>(value.value));
    }
    return {};
}

class ValueReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ValueReader, ReadsTheWholeTextOrSaysWhatWasNotRead) {
    const ReaderCase& c = GetParam();
    tal::ProcedureInput input;
    input.symbol = c.symbol;
    input.type = c.type;
    input.meaning = c.meaning;
    input.kind = "number";
    const tal::ValueRead got = tal::read_value_text(tal::Model{}, input, c.text);
    if (!c.value) {
        ASSERT_TRUE(std::holds_alternative<tal::ValueRefusal>(got)) << shown(std::get<tal::InputValue>(got));
        EXPECT_EQ(std::get<tal::ValueRefusal>(got).reason, c.refusal);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<tal::InputValue>(got)) << std::get<tal::ValueRefusal>(got).reason;
    EXPECT_EQ(shown(std::get<tal::InputValue>(got)), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValueReader,
    ::testing::Values(
        // A number alone, with blanks around it and a sign of any kind.
        read("plain", "Km", "number", km, "5", "5.0"), read("blanks_around", "Km", "number", km, " 5\n", "5.0"),
        read("minus_sign", "mismatch", "number", "score of a mismatch", "\u22121.5", "-1.5"),
        read("en_dash", "mismatch", "number", "score of a mismatch", "\u20131.5", "-1.5"),
        read("whole_number_left_to_its_check", "n", "integer", "number of sampled gene copies", "10", "10"),
        // "%" only for a fraction.
        read("percent_of_a_fraction", "X", "number", x_meaning, "90 %", "0.9"),
        read("percent_of_a_recombination_fraction", "r", "number", "recombination fraction (0 to 0.5)", "20 %", "0.2"),
        read("percent_of_a_frequency", "p0", "number", "initial frequency of A", "5%", "0.05"),
        read("percent_of_the_range_0_to_1", "h", "number", "dominance (0 to 1)", "50%", "0.5"),
        refused("percent_of_a_constant", "Km", "number", km, "250 %",
                "'250 %' is a percentage, but Km (Michaelis constant (concentration)) is no fraction: write its value "
                "without '%'"),
        refused("percent_of_ph", "pH", "number", "pH of the solution (0 to 14)", "7.4%",
                "'7.4%' is a percentage, but pH (pH of the solution (0 to 14)) is no fraction: write its value "
                "without '%'"),
        refused("percent_of_a_count", "n", "integer", "number of sampled gene copies", "1200 %",
                "'1200 %' is a percentage, but n (number of sampled gene copies) is no fraction: write its value "
                "without '%'"),
        refused("percent_of_a_score", "gap", "number", "score of each gap position (<= 0)", "-2%",
                "'-2%' is a percentage, but gap (score of each gap position (<= 0)) is no fraction: write its value "
                "without '%'"),
        refused("percent_of_an_input_in_its_unit", "Na", "number", "sodium concentration in mM", "50 %",
                "'%' is not mM: write the value in mM, the unit of Na"),
        // The input's own unit, glued on, after a blank or in brackets.
        read("own_unit_in_brackets", "Na", "number", "sodium concentration in mM", "50 (mM)", "50.0"),
        read("own_unit_in_square_brackets", "Na", "number", "sodium concentration in mM", "50 [mM]", "50.0"),
        read("own_unit_glued", "Na", "number", "sodium concentration in mM", "50mM", "50.0"),
        read("own_unit_of_the_symbol", "d_cM", "number", "map distance in centimorgans", "35 cM", "35.0"),
        read("own_unit_spelt_out", "d_cM", "number", "map distance in centimorgans", "35 centimorgans", "35.0"),
        // A piece of the symbol is no unit of an input that takes a plain number.
        refused("piece_of_the_symbol_glued", "N_f", "integer", "number of breeding females", "1f",
                "'f' after 1 is not read; write only the value of N_f (number of breeding females)"),
        refused("piece_of_the_symbol", "mu_max", "number", "maximum specific growth rate (1/time)", "1 max",
                "'max' after 1 is not read; write only the value of mu_max (maximum specific growth rate (1/time))"),
        refused("piece_of_the_symbol_word", "rare_threshold", "integer", "largest count of a rare species",
                "10 threshold",
                "'threshold' after 10 is not read; write only the value of rare_threshold (largest count of a rare "
                "species)"),
        // One number, whole: an exponent apart, a fraction, a digit group.
        refused(
            "empty_line_made_by_cr", "counts", "vector", counts, "14\r\r9\r5\r2",
            "'14 9 5 2' has an empty line inside its column: a missing value cannot be left out; write the value that stands there, or remove the empty line"),
        refused(
            "empty_line_made_by_crlf", "counts", "vector", counts, "14\r\n\r\n9\r\n5\r\n2",
            "'14 9 5 2' has an empty line inside its column: a missing value cannot be left out; write the value that stands there, or remove the empty line"),
        refused(
            "empty_line_made_by_vt", "counts", "vector", counts, "14\v\v9\v5\v2",
            "'14 9 5 2' has an empty line inside its column: a missing value cannot be left out; write the value that stands there, or remove the empty line"),
        refused(
            "empty_line_made_by_ff", "counts", "vector", counts, "14\f\f9\f5\f2",
            "'14 9 5 2' has an empty line inside its column: a missing value cannot be left out; write the value that stands there, or remove the empty line"),
        refused(
            "empty_line_made_by_nel", "counts", "vector", counts, "14\u0085\u00859\u00855\u00852",
            "'14 9 5 2' has an empty line inside its column: a missing value cannot be left out; write the value that stands there, or remove the empty line"),
        refused(
            "empty_line_made_by_line_separator", "counts", "vector", counts, "14\u2028\u20289\u20285\u20282",
            "'14 9 5 2' has an empty line inside its column: a missing value cannot be left out; write the value that stands there, or remove the empty line"),
        refused(
            "empty_line_made_by_paragraph_separator", "counts", "vector", counts, "14\u2029\u20299\u20295\u20292",
            "'14 9 5 2' has an empty line inside its column: a missing value cannot be left out; write the value that stands there, or remove the empty line"),
        refused(
            "line_of_no_break_spaces_between_line_separators", "counts", "vector", counts,
            "14\u2028\u00a0\u20289\u20285\u20282",
            "'14 9 5 2' has an empty line inside its column: a missing value cannot be left out; write the value that stands there, or remove the empty line"),
        read("column_parted_by_cr_alone", "counts", "vector", counts, "14\r9\r5\r2", "14\r9\r5\r2"),
        // A power of ten written apart from its number: the advice writes the number whole.
        refused("power_of_ten_apart", "Km", "number", km, "2 10^3",
                "'10^3' after 2 is not read; write the number whole, as 2000 or 2e3"),
        refused("power_of_ten_apart_in_superscript", "Km", "number", km, "1.5 10\u00b3",
                "'10\u00b3' after 1.5 is not read; write the number whole, as 1500 or 1.5e3"),
        // A mark glued inside a value of several parts is refused naming it, as at the value's start.
        refused("mark_before_a_name_of_a_pair", "pedigree", "edges", "parent-child pairs", "P-S, Q-S, ~P-D, R-D",
                mark_inside("~", "~P", "pedigree")),
        refused("mark_after_a_name_of_a_pair", "pedigree", "edges", "parent-child pairs", "[P-S, Q-S, P~-D]",
                mark_inside("~", "P~", "pedigree")),
        refused("estimate_before_a_name_of_a_pair", "pedigree", "edges", "parent-child pairs", "P-S, \u2248R-D",
                mark_inside("\u2248", "\u2248R", "pedigree")),
        refused("mark_before_a_taxon", "taxa", "text", "observed taxa", "A ~C", mark_inside("~", "~C", "taxa")),
        refused("mark_after_a_taxon", "taxa", "text", "observed taxa", "A C\u2248",
                mark_inside("\u2248", "C\u2248", "taxa")),
        refused("mark_before_a_leaf", "tree", "text", "rooted tree", "((A:1,<B:2):3,C:4)",
                mark_inside("<", "<B:2", "tree")),
        refused("mark_before_a_list_item", "counts", "vector", counts, "[1, ~2, 3]", mark_inside("~", "~2", "counts")),
        read("stop_codon_is_no_mark", "seq", "text", "protein sequence", "MKT*", "MKT*"),
        read("sign_inside_a_list", "x", "vector", "values", "[1, -2, 3]", "[1, -2, 3]"),
        refused("blank_in_exponent", "Km", "number", km, "1e 5",
                "'1e 5' has a blank inside one number: write 1e5, or give one value"),
        refused("blank_before_exponent", "Km", "number", km, "1 e5",
                "'1 e5' has a blank inside one number: write 1e5, or give one value"),
        refused("blank_after_exponent_sign", "Km", "number", km, "1e- 5",
                "'1e- 5' has a blank inside one number: write 1e-5, or give one value"),
        refused("fraction", "X", "number", x_meaning, "7/20", "'7/20' is a fraction: write it as one number, 0.35"),
        refused("fraction_by_zero", "X", "number", x_meaning, "3/0",
                "'3/0' is a fraction with nothing to divide by: write one number"),
        // The advice writes the user's own number whole where it can.
        refused("underscore", "n_Aa", "integer", "number of Aa individuals", "2_600",
                "'_600' after 2 is not read; write the number whole, as 2600"),
        refused("underscores", "n_Aa", "integer", "number of Aa individuals", "-1_000_005",
                "'_000_005' after -1 is not read; write the number whole, as -1000005"),
        refused("short_digit_group", "n_Aa", "integer", "number of Aa individuals", "2_60",
                "'_60' after 2 is not read; write the number whole, in figures"),
        // A whole number's comma is offered only the readings a whole number takes, or none.
        refused("decimal_comma_of_a_count", "N", "integer", "population size", "1,5",
                "'1,5' has a comma between digits, and no reading of it is a whole number: write the whole number "
                "meant, without commas"),
        refused("thousands_comma_of_a_count", "N", "integer", "population size", "1,500",
                "'1,500' has a comma between digits, which may be a thousands separator or a decimal comma: write "
                "1500"),
        refused("magnitude", "Km", "number", km, "10 thousand",
                "'thousand' after 10 is not read; write the number whole, as 10000 or 1e4"),
        refused("magnitude_in_words", "Km", "number", km, "5 in thousands",
                "'in thousands' after 5 is not read; write the number whole, as 5000 or 5e3"),
        refused("magnitude_of_a_fraction", "Km", "number", km, "1.5 million",
                "'million' after 1.5 is not read; write the number whole, as 1500000 or 1.5e6"),
        refused("magnitude_below_one", "Km", "number", km, "0.025 k",
                "'k' after 0.025 is not read; write the number whole, as 25 or 2.5e1"),
        refused("magnitude_leaving_a_fraction", "Km", "number", km, "\u22122.12345 thousand",
                "'thousand' after -2.12345 is not read; write the number whole, as -2123.45 or -2.12345e3"),
        refused("magnitude_of_zero", "Km", "number", km, "0 thousand",
                "'thousand' after 0 is not read; write the number whole, as 0"),
        refused("magnitude_after_an_exponent", "Km", "number", km, "1e3 thousand",
                "'thousand' after 1e3 is not read; write the number whole, as 1000000 or 1e6"),
        refused("magnitude_and_more", "Km", "number", km, "2 thousand or so",
                "'thousand or so' after 2 is not read; write the number whole, as 2000 or 2e3"),
        refused("no_power_of_ten", "Km", "number", km, "2 dozen",
                "'dozen' after 2 is not read; write the number whole, as 24"),
        refused("range", "Km", "number", km, "10 to 20", "'to 20' after 10 is not read; one value is needed for Km"),
        refused("range_by_a_dash", "Km", "number", km, "10 \u2013 20",
                "'\u2013 20' after 10 is not read; one value is needed for Km"),
        refused("estimate_after", "Km", "number", km, "10 \u00b1 2",
                "'\u00b1 2' after 10 is not read; one value is needed for Km"),
        // Words after the number are text after the value, whatever they say: no list of words tells
        // a bound from a note.
        refused("bound_word_after", "Km", "number", km, "10 or less",
                "'or less' after 10 is not read; write only the value of Km (Michaelis constant (concentration))"),
        refused("note_after", "Km", "number", km, "10 roughly",
                "'roughly' after 10 is not read; write only the value of Km (Michaelis constant (concentration))"),
        refused("carrier_as_the_value", "Km", "number", km, "to 5",
                "'to 5' is not a number; write only the value of Km (Michaelis constant (concentration))"),
        refused(
            "word_before", "Km", "number", km, "about 10",
            "'about' between Km and 10 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"),
        refused("no_number", "Km", "number", km, "inf",
                "'inf' is not a number; write only the value of Km (Michaelis constant (concentration))"),
        refused("unread_after_its_own_unit", "Na", "number", "sodium concentration in mM", "50 apples",
                "'apples' after 50 is not read; write the value in mM, the unit of Na"),
        refused("in_is_no_unit_before_more_words", "sizes", "vector",
                "numbers of diploid individuals in successive generations", "[1000, 10apples]",
                "'apples' after 10 is not read; write only the value of sizes (numbers of diploid individuals in "
                "successive generations)"),
        refused("number_in_quotes", "Km", "number", km, "'2'",
                "\"'2'\" is not a number; write only the value of Km (Michaelis constant (concentration))"),
        refused("quote_after_a_number", "Km", "number", km, "2'",
                "\"'\" after 2 is not read; write only the value of Km (Michaelis constant (concentration))"),
        refused("beyond_a_double", "Km", "number", km, "1e400", "'1e400' is not a finite number"),
        // A list is its brackets and what stands between them; blanks, tabs, lines and ";" part its items.
        read("list_by_blanks", "counts", "vector", counts, "21 13 8 5 3", "21 13 8 5 3"),
        read("list_by_lines", "counts", "vector", counts, "21\n13\n8\n", "21\n13\n8"),
        read("list_by_semicolons", "counts", "vector", counts, "21; 13; 8", "21; 13; 8"),
        read("list_in_round_brackets", "counts", "vector", counts, " (1, 2, 3) ", "[1, 2, 3]"),
        refused("list_of_fractions", "p", "vector", "frequency of one allele in each subpopulation",
                "[3/20, 3/5, 7/20]", "'3/20' is a fraction: write it as one number, 0.15"),
        refused("list_with_a_digit_group", "counts", "vector", counts, "[1_000, 5]",
                "'_000' after 1 is not read; write the number whole, as 1000"),
        refused("list_with_text_around", "S", "vector", "substrate concentrations (any one unit)",
                "\uff0d[1, 2, 4, 8]M NaNe5",
                "'\uff0d' before the list and 'M NaNe5' after it are not read; write only the list of S (substrate "
                "concentrations (any one unit))"),
        refused("list_with_a_magnitude_after", "counts", "vector", counts, "[5, 12, 6] thousand",
                "'thousand' after the list is not read; write each number whole, as 5000 or 5e3 for 5"),
        refused("list_with_two_separators", "counts", "vector", counts, "[10, 10; 10, 10]",
                "'[10, 10; 10, 10]' parts its numbers by ',' and by ';', and a ';' may end a row: put ', ' between "
                "every two numbers"),
        refused("list_inside_the_list", "counts", "vector", counts, "[[10, 10, 10, 10]]",
                "'[10, 10, 10, 10]' is a list inside the list: write counts as one list of numbers"),
        refused("rows_for_a_list", "counts", "vector", counts, "[[1, 2], [3, 4]]",
                "'[1, 2]' is a list inside the list: write counts as one list of numbers"),
        refused("round_list_inside_the_list", "counts", "vector", counts, " [1, (2, 3)]\n",
                "'(2, 3)' is a list inside the list: write counts as one list of numbers"),
        refused("list_inside_a_round_list", "counts", "vector", counts, "(1, [2])",
                "'[2]' is a list inside the list: write counts as one list of numbers"),
        refused("blank_in_an_exponent_in_a_list", "p", "vector", "frequency of one allele in each subpopulation",
                "[1e 5, 0.8]", "'1e 5' has a blank inside one number: write 1e5, or give one value"),
        refused("blank_after_an_exponent_sign_in_a_list", "counts", "vector", counts, "3 2.5E- 1 4",
                "'2.5E- 1' has a blank inside one number: write 2.5E-1, or give one value"),
        read("exponents_whole_in_a_list", "counts", "vector", counts, "[1e5, 2E-1, 3e+2]", "[1e5, 2E-1, 3e+2]"),
        refused("list_in_curly_brackets", "counts", "vector", counts, "{1, 2, 3}",
                "'{1, 2, 3}' is in curly brackets: write a list in square brackets, [1, 2, 3]"),
        refused("curly_brackets_inside_the_list", "counts", "vector", counts, "[{1, 2}]",
                "'{1, 2}' is a list inside the list: write counts as one list of numbers"),
        refused("list_not_closed", "counts", "vector", counts, "[5, 10, 20)",
                "the ')' at the end of '[5, 10, 20)' closes no open bracket"),
        // A mark before the number says the number is not the value: refused as the same mark after
        // the input's name is. A sign written against the number is the number's own.
        refused("tilde", "Km", "number", km, "~2", mark_reason("~", "Km", "2")),
        refused("about", "Km", "number", km, "about 2", mark_reason("about", "Km", "2")),
        refused("list_in_angle_brackets", "counts", "vector", counts, "<1, 2, 3>",
                mark_reason("<", "counts", "1, 2, 3>")),
        refused("minus_apart", "Km", "number", km, "- 5", mark_reason("-", "Km", "5")),
        refused("plus_minus", "Km", "number", km, "\u00b1 1", mark_reason("\u00b1", "Km", "1")),
        refused("add_to", "Km", "number", km, "+= 3", mark_reason("+=", "Km", "3")),
        refused("at_least", "n", "integer", "number of sampled gene copies", "at least 5",
                mark_reason("at least", "n", "5")),
        refused("approximately_equal_sign", "Km", "number", km, "\u2248 3", mark_reason("\u2248", "Km", "3")),
        refused("roughly_with_a_unit", "Na", "number", "sodium concentration in mM", "Roughly 2 mM",
                mark_reason("Roughly", "Na", "2 mM")),
        refused("times_as_a_letter", "N", "integer", "population size", "x 3", mark_reason("x", "N", "3")),
        refused("divided_glued", "Km", "number", km, "\u00f72", mark_reason("\u00f7", "Km", "2")),
        refused("minus_before_a_list", "counts", "vector", counts, "- [1, 2]", mark_reason("-", "counts", "[1, 2]")),
        refused("estimate_before_a_matrix", "D", "matrix", "distance matrix", "~[[0, 1], [1, 0]]",
                mark_reason("~", "D", "[[0, 1], [1, 0]]")),
        refused("estimate_before_a_pedigree", "pedigree", "edges", "parent-child pairs", "about [P-S, Q-S]",
                mark_reason("about", "pedigree", "[P-S, Q-S]")),
        read("minus_against_the_number", "mismatch", "number", "score of a mismatch", "-5", "-5.0"),
        read("plus_against_the_number", "Km", "number", km, "+5", "5.0"),
        refused("minus_against_a_word", "Km", "number", km, "-inf",
                "'-inf' is not a number; write only the value of Km (Michaelis constant (concentration))"),
        read("minus_against_a_point", "mismatch", "number", "score of a mismatch", "-.5", "-0.5"),
        read("minus_sign_in_a_list", "x", "vector", "values of x", "[\u22121, 2]", "[\u22121, 2]"),
        refused("x_against_the_number_is_no_mark", "N", "integer", "population size", "x3",
                "'x3' is not a number; write only the value of N (population size)"),
        refused("mark_with_nothing_after", "Km", "number", km, "~", "'~' is not a number; one value is needed for Km"),
        // A mark before a value of words is refused as before a number: "~ACGT" is no sequence.
        refused("sequence_beginning_with_a_mark", "seq", "text", "DNA or RNA sequence", "~ACGT",
                "'~' between seq and ACGT is not read: write the value of seq itself, with only \"=\", \":\", "
                "\"is\", \"of\", \"to\" or \"equals\" before it"),
        refused("sequence_after_an_article", "seq2", "text", "second sequence", "the SITTINGS",
                "'the' between seq2 and SITTINGS is not read: write the value of seq2 itself, with only \"=\", "
                "\":\", \"is\", \"of\", \"to\" or \"equals\" before it"),
        refused("names_with_thanks_after", "taxa", "text", "observed taxa", "A B thank you",
                "'thank you' after A B is not read: write the value of taxa alone"),
        read("names_of_one_letter", "taxa", "text", "observed taxa", "a b c", "a b c"),
        read("sequence_beginning_with_x", "seq", "text", "DNA or RNA sequence", "x 5", "x 5"),
        // "percent" after a number is "%", in any case and spelt as two words; "percentage" is no unit.
        read("percent_in_words", "X", "number", x_meaning, "90 percent", "0.9"),
        read("per_cent", "X", "number", x_meaning, "90 per cent", "0.9"),
        read("percent_in_capitals", "r", "number", "recombination fraction (0 to 0.5)", "20 PerCent", "0.2"),
        read("per_cent_with_blanks_between", "p0", "number", "initial frequency of A", "5 per  cent", "0.05"),
        refused(
            "percent_in_words_of_a_constant", "Km", "number", km, "250 percent",
            "'250 percent' is a percentage, but Km (Michaelis constant (concentration)) is no fraction: write its value "
            "without '%'"),
        refused("percent_in_words_of_a_count", "n", "integer", "number of sampled gene copies", "12 per cent",
                "'12 per cent' is a percentage, but n (number of sampled gene copies) is no fraction: write its value "
                "without '%'"),
        // The advice quotes the text as it was typed, "%" glued on or apart.
        refused("percent_glued_on_quoted_as_typed", "Km", "number", km, "250%",
                "'250%' is a percentage, but Km (Michaelis constant (concentration)) is no fraction: write its value "
                "without '%'"),
        refused("percent_apart_quoted_as_typed", "pH", "number", "pH of the solution (0 to 14)", "7.4  %",
                "'7.4  %' is a percentage, but pH (pH of the solution (0 to 14)) is no fraction: write its value "
                "without '%'"),
        refused("percentage_is_no_unit", "X", "number", x_meaning, "90 percentage",
                "'percentage' after 90 is not read; write only the value of X (fraction of substrate converted (0 to "
                "1, or a percentage))"),
        refused("percent_glued_is_no_unit", "X", "number", x_meaning, "90percent",
                "'percent' after 90 is not read; write only the value of X (fraction of substrate converted (0 to 1, "
                "or a percentage))"),
        // A text is read whole, less the blanks around it; an empty pair of a pedigree is refused.
        read("sequence_with_a_final_line_break", "seq", "text", "DNA or RNA sequence", "  ACGT\r\n", "ACGT"),
        read("blanks_alone_stay", "seq", "text", "DNA or RNA sequence", "   ", "   "),
        // Brackets in a sequence, or a genotype after a number, are no tree's comment and no sequence's
        // numbering: the capability says what its kind of text may hold.
        read("sequence_with_brackets", "seq", "text", "DNA or RNA sequence", "(ATGC)[3]", "(ATGC)[3]"),
        read("names_with_brackets", "taxa", "text", "observed taxa (leaf names separated by spaces)", "(A B)[x]",
             "(A B)[x]"),
        read("genotype_after_a_number", "parent1", "text", "genotype of the first parent (e.g. AaBb)", "1 AaBb",
             "1 AaBb"),
        refused("empty_pedigree_pair", "pedigree", "edges", "parent-child pairs", "[P-S,, Q-S]",
                "'[P-S,, Q-S]' has an empty pair: a missing pair cannot be left out; write the pair that stands there, "
                "or remove the extra separator"),
        refused("empty_last_pedigree_pair", "pedigree", "edges", "parent-child pairs", "P-S, Q-S,",
                "'P-S, Q-S,' has an empty pair: a missing pair cannot be left out; write the pair that stands there, "
                "or remove the extra separator")),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A choice is given as the input lists it, however it was spelt; a text that names none is refused
// naming the choices, as the engine refuses it whichever door it came through.
struct ChoiceCase {
    const char* name;
    const char* symbol;
    const char* text;
    const char* choice;   // the choice read, or nullptr
    const char* refusal;  // the reason, when no choice is read
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class ChoiceReader : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceReader, GivesTheChoiceAsListed) {
    const ChoiceCase& c = GetParam();
    tal::ProcedureInput input;
    input.symbol = c.symbol;
    input.type = "choice";
    input.choices = std::string_view(c.symbol) == "form" ? std::vector<std::string>{"bias_corrected", "classic"}
                                                         : std::vector<std::string>{"rooted", "unrooted"};
    const tal::ValueRead got = tal::read_value_text(tal::Model{}, input, c.text);
    if (!c.choice) {
        ASSERT_TRUE(std::holds_alternative<tal::ValueRefusal>(got)) << shown(std::get<tal::InputValue>(got));
        EXPECT_EQ(std::get<tal::ValueRefusal>(got).reason, c.refusal);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<tal::InputValue>(got)) << std::get<tal::ValueRefusal>(got).reason;
    EXPECT_EQ(shown(std::get<tal::InputValue>(got)), c.choice);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChoiceReader,
    ::testing::Values(
        ChoiceCase{"as_listed", "form", "classic", "classic", nullptr},
        ChoiceCase{"words_for_an_underscore", "form", "bias corrected", "bias_corrected", nullptr},
        ChoiceCase{"hyphen_for_an_underscore", "form", "bias-corrected", "bias_corrected", nullptr},
        ChoiceCase{"capitals_with_blanks_around", "form", "  BIAS CORRECTED \n", "bias_corrected", nullptr},
        ChoiceCase{"any_case", "form", "Classic", "classic", nullptr},
        ChoiceCase{"hyphen_inside_a_word", "rooted", "un-rooted", "unrooted", nullptr},
        ChoiceCase{"the_shorter_choice", "rooted", "Rooted", "rooted", nullptr},
        ChoiceCase{"no_choice", "form", "default", nullptr, "one of bias_corrected, classic; got 'default'"},
        ChoiceCase{"choice_twice", "form", "classic classic", nullptr,
                   "one of bias_corrected, classic; got 'classic classic'"},
        ChoiceCase{"choice_in_brackets", "form", "[classic]", nullptr,
                   "one of bias_corrected, classic; got '[classic]'"},
        ChoiceCase{"part_of_a_choice", "rooted", "root", nullptr, "one of rooted, unrooted; got 'root'"},
        ChoiceCase{
            "mark_before_a_choice", "form", "~ classic", nullptr,
            "'~' between form and classic is not read: write the value of form itself, with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"},
        ChoiceCase{"mark_against_a_choice", "form", "~classic", nullptr,
                   "'~' between form and classic is not read: write the value of form itself, with only \"=\", "
                   "\":\", \"is\", \"of\", \"to\" or \"equals\" before it"},
        ChoiceCase{"estimate_before_a_choice", "form", "something like classic", nullptr,
                   "'something like' between form and classic is not read: write the value of form itself, with "
                   "only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"},
        ChoiceCase{"quoted_blanks_left_out", "form", " default\n", nullptr,
                   "one of bias_corrected, classic; got 'default'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Every refusal carries its kind beside its text, so a door frames it, or proposes what to write,
// from the kind and never from the words of the reason.
struct KindCase {
    const char* name;
    const char* symbol;
    const char* type;
    const char* meaning;
    const char* text;
    tal::RefusalKind kind;
    const char* reason;  // the whole reason, or nullptr where another row already pins its words
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class RefusalKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(RefusalKinds, CarryTheirKind) {
    const KindCase& c = GetParam();
    tal::ProcedureInput input;
    input.symbol = c.symbol;
    input.type = c.type;
    input.meaning = c.meaning;
    input.kind = "number";
    input.choices = {"haldane", "kosambi"};
    const tal::ValueRead got = tal::read_value_text(tal::Model{}, input, c.text);
    ASSERT_TRUE(std::holds_alternative<tal::ValueRefusal>(got)) << shown(std::get<tal::InputValue>(got));
    const tal::ValueRefusal& refused = std::get<tal::ValueRefusal>(got);
    EXPECT_EQ(refused.kind, c.kind) << refused.reason;
    if (c.reason) {
        EXPECT_EQ(refused.reason, c.reason);
    }
}

using K = tal::RefusalKind;

const std::string four_hundred_nines(400, '9');

INSTANTIATE_TEST_SUITE_P(
    Table, RefusalKinds,
    ::testing::Values(
        KindCase{"mark", "Km", "number", km, "~2", K::Mark, nullptr},
        KindCase{
            "mark_of_any_class", "Km", "number", km, "\u2272 3", K::Mark,
            "'\u2272' between Km and 3 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"},
        KindCase{
            "two_character_mark", "Km", "number", km, ":= 3", K::Mark,
            "':=' between Km and 3 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"},
        KindCase{"arrow", "Km", "number", km, "-> 3", K::Mark, nullptr},
        KindCase{
            "words_before", "Km", "number", km, "at around 3", K::Mark,
            "'at around' between Km and 3 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"},
        KindCase{"unit_not_of_the_input", "Na", "number", "sodium concentration in mM", "50 nM", K::TextAfterValue,
                 nullptr},
        KindCase{"unit_for_a_pure_number", "Km", "number", km, "5 kg", K::UnitNotOfInput, nullptr},
        KindCase{"percent_for_a_unit_input", "Na", "number", "sodium concentration in mM", "50 %", K::UnitNotOfInput,
                 nullptr},
        KindCase{"percent_on_no_fraction", "Km", "number", km, "2%", K::PercentOnNoFraction, nullptr},
        KindCase{"percent_on_a_whole_number", "n", "integer", "fraction of cells counted", "2%", K::PercentOnNoFraction,
                 nullptr},
        KindCase{"blank_inside_number", "Km", "number", km, "5 6", K::BlankInsideNumber, nullptr},
        KindCase{"comma_inside_number", "Km", "number", km, "1,5", K::CommaInNumber, nullptr},
        KindCase{"text_after", "Km", "number", km, "10 thousand", K::TextAfterValue, nullptr},
        KindCase{"text_after_a_list", "counts", "vector", counts, "[1, 2] // best", K::TextAfterValue, nullptr},
        KindCase{"no_number", "Km", "number", km, "inf", K::NotANumber, nullptr},
        KindCase{"fraction", "X", "number", x_meaning, "7/20", K::Fraction, nullptr},
        KindCase{"beyond_the_largest_double", "Km", "number", km, "1e400", K::OutOfRange,
                 "'1e400' is not a finite number"},
        KindCase{"digits_beyond_the_largest_double", "Km", "number", km, four_hundred_nines.c_str(), K::OutOfRange,
                 nullptr},
        KindCase{"rounds_to_zero", "Km", "number", km, "1e-400", K::OutOfRange,
                 "'1e-400' is not zero, but nearer zero than the smallest number this program holds (about "
                 "1e-308): write it in another unit, or write 0"},
        KindCase{"rounds_to_zero_with_a_point", "Km", "number", km, "0.0001e-320", K::OutOfRange, nullptr},
        KindCase{"rounds_to_zero_in_a_unit", "Na", "number", "sodium concentration in mM", "-1e-400 mM", K::OutOfRange,
                 nullptr},
        KindCase{"empty_item", "counts", "vector", counts, "[5,,10]", K::EmptyItem, nullptr},
        KindCase{"two_tabs", "counts", "vector", counts, "40\t\t35\t25", K::EmptyItem,
                 "'40 35 25' has an empty cell between two tabs: a missing value cannot be left out; write the value "
                 "that stands there, or remove the extra tab"},
        // An empty line inside a pasted column is an empty cell, with line feeds or CR LF, in a
        // column or between the rows of a matrix.
        KindCase{"empty_line", "counts", "vector", counts, "45\n\n30\n25", K::EmptyItem,
                 "'45 30 25' has an empty line inside its column: a missing value cannot be left out; write the value "
                 "that stands there, or remove the empty line"},
        KindCase{"empty_line_crlf", "counts", "vector", counts, "45\r\n\r\n30\r\n25", K::EmptyItem, nullptr},
        KindCase{"line_of_blanks", "counts", "vector", counts, "45\n \t\n30", K::EmptyItem, nullptr},
        KindCase{"empty_line_of_a_number", "Km", "number", km, "4\n\n5", K::EmptyItem, nullptr},
        KindCase{"empty_line_between_matrix_rows", "D", "matrix", "distance matrix", "0 1\n\n1 0", K::EmptyItem,
                 nullptr},
        // Every number of a matrix written as text is judged as it is alone.
        KindCase{"matrix_number_rounds_to_zero", "D", "matrix", "distance matrix", "0 1e-400\n1e-400 0", K::OutOfRange,
                 "'1e-400' is not zero, but nearer zero than the smallest number this program holds (about "
                 "1e-308): write it in another unit, or write 0"},
        KindCase{"matrix_in_brackets_beyond_the_largest", "D", "matrix", "distance matrix", "[[0, 1e400], [1e400, 0]]",
                 K::OutOfRange, "'1e400' is not a finite number"},
        KindCase{"matrix_rows_number_rounds_to_zero", "S", "matrix", "stoichiometric matrix", "1 -1; -2e-999 1",
                 K::OutOfRange, nullptr},
        // A comma offers a thousands reading only before exactly three digits.
        KindCase{"decimal_comma", "Km", "number", km, "2,0", K::CommaInNumber,
                 "'2,0' has a comma between digits, which may be a thousands separator or a decimal comma: write "
                 "2.0"},
        KindCase{"thousands_or_decimal_comma", "Km", "number", km, "10,000", K::CommaInNumber,
                 "'10,000' has a comma between digits, which may be a thousands separator or a decimal comma: "
                 "write 10000 or 10.000"},
        KindCase{"comma_before_four_digits", "Km", "number", km, "1,2345", K::CommaInNumber,
                 "'1,2345' has a comma between digits, which may be a thousands separator or a decimal comma: "
                 "write 1.2345"},
        KindCase{"comma_after_a_lone_zero", "Km", "number", km, "0,500", K::CommaInNumber,
                 "'0,500' has a comma between digits, which may be a thousands separator or a decimal comma: "
                 "write 0.500"},
        KindCase{"two_thousands_commas", "Km", "number", km, "1,200,300", K::CommaInNumber,
                 "'1,200,300' has a comma between digits, which may be a thousands separator or a decimal comma: "
                 "write 1200300"},
        KindCase{"two_commas_no_thousands", "Km", "number", km, "1,20,30", K::CommaInNumber,
                 "'1,20,30' has a comma between digits: write the number without commas, with a point before its "
                 "decimals"},
        KindCase{"two_tabs_with_a_blank_between", "counts", "vector", counts, "40\t \t35", K::EmptyItem, nullptr},
        KindCase{"two_tabs_in_a_matrix_row", "D", "matrix", "distance matrix", "0\t\t1\n1\t0", K::EmptyItem, nullptr},
        KindCase{"numbered_lines", "counts", "vector", counts, "1. 40\n2. 35\n3. 25", K::NumberedLines,
                 "'1. 40 2. 35 3. 25' numbers its lines ('1.'): write only the values, without their numbers"},
        KindCase{"numbered_lines_with_brackets", "counts", "vector", counts, "1) 40\r\n2) 35\r\n", K::NumberedLines,
                 nullptr},
        // A tree's comment and a sequence's numbered lines are faults of those kinds, named as theirs.
        KindCase{"comment_in_a_tree", "tree1", "text", "first tree in Newick format", "((A,B)[&&NHX:S=human],C);",
                 K::Comment,
                 "'((A,B)[&&NHX:S=human],C);' holds a comment in brackets ('[&&NHX:S=human]'): write the tree "
                 "without it"},
        KindCase{"sequence_in_numbered_lines", "seq", "text", "DNA or RNA sequence", "1 acgtacgtac gtacgt\n17 ttagc",
                 K::NumberedLines,
                 "'1 acgtacgtac gtacgt 17 ttagc' is written in numbered lines, each after its position ('1'): write "
                 "the letters alone, without the numbers"},
        KindCase{"mixed_separators", "counts", "vector", counts, "[10, 10; 10, 10]", K::MixedSeparators, nullptr},
        KindCase{"blanks_in_a_comma_list", "counts", "vector", counts, "[5, 7 10, 20]", K::MixedSeparators, nullptr},
        KindCase{"unpaired_bracket", "counts", "vector", counts, "[5, 10, 20)", K::UnpairedBracket, nullptr},
        KindCase{"curly_brackets", "counts", "vector", counts, "{1, 2}", K::CurlyBrackets, nullptr},
        KindCase{"list_in_list", "counts", "vector", counts, "[[1, 2]]", K::ListInList, nullptr},
        KindCase{"empty_pair", "pedigree", "edges", "parent-child pairs", "[P-S,, Q-S]", K::EmptyItem, nullptr},
        KindCase{"no_such_choice", "map", "choice", "map function", "morgan", K::NoSuchChoice, nullptr},
        KindCase{"soft_hyphen_inside_a_number", "Km", "number", km, "1\u00ad20", K::InvisibleCharacter,
                 "'1\u00ad20' has an invisible character (a soft hyphen) inside it: write the value without it"},
        KindCase{"zero_width_space_in_a_list", "counts", "vector", counts, "[1, 2\u200b0]", K::InvisibleCharacter,
                 nullptr},
        KindCase{"zero_width_space_in_a_sequence", "seq", "text", "DNA or RNA sequence", "AC\u200bGT",
                 K::InvisibleCharacter, nullptr},
        KindCase{"zero_width_joiner_in_a_choice", "map", "choice", "map function", "hal\u200ddane",
                 K::InvisibleCharacter, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Pasted text that reads as it is: a single tab parts cells, numbers that are values are no
// numbering, and a line that begins with a number is a value.
// The reader is told the door a text came through: a refused mark's advice names that door's
// carriers, for a number, a text and a choice alike; the mark, the value and the kind are the same
// at every door.
TEST(ValueReaderDoors, MarkAdviceNamesTheDoorsCarriers) {
    struct Row {
        const char* type;
        const char* text;
        const char* mark;
        const char* value;
    };
    for (const Row& row : {Row{"number", "~ 2", "~", "2"}, Row{"text", "about ATGC", "about", "ATGC"},
                           Row{"choice", "\u2260 haldane", "\u2260", "haldane"}}) {
        tal::ProcedureInput input;
        input.symbol = "v";
        input.type = row.type;
        input.choices = {"haldane", "kosambi"};
        for (tal::Door door : {tal::Door::Question, tal::Door::Planner}) {
            const tal::ValueRead got = tal::read_value_text(tal::Model{}, input, row.text, door);
            ASSERT_TRUE(std::holds_alternative<tal::ValueRefusal>(got)) << row.text;
            const tal::ValueRefusal& refused = std::get<tal::ValueRefusal>(got);
            EXPECT_EQ(refused.kind, tal::RefusalKind::Mark) << row.text;
            EXPECT_EQ(refused.reason, tal::refused_mark_reason("v", row.mark, row.value, door)) << row.text;
        }
    }
}

TEST(PastedText, ReadsCellsAndLinesThatHoldValues) {
    tal::ProcedureInput input;
    input.symbol = "counts";
    input.type = "vector";
    input.meaning = counts;
    input.kind = "number";
    // Empty lines before or after the column are none of its cells.
    for (const char* text :
         {"40\t35\t25", "40\n35\n25", "1.5 40\n2.5 35", "[1, 2, 3]", "\n\n40\n35\n\n", "\r\n40\r\n35\r\n\r\n"}) {
        const tal::ValueRead got = tal::read_value_text(tal::Model{}, input, text);
        EXPECT_TRUE(std::holds_alternative<tal::InputValue>(got))
            << text << ": " << std::get<tal::ValueRefusal>(got).reason;
    }
}

// A written zero is zero, however it is written; only a number that is not zero is refused for
// rounding to it.
TEST(PastedText, ZeroWrittenAnyWayIsZero) {
    for (const char* zero : {"0", "0.0", "0e-400", "-0", "0.000e5"})
        EXPECT_FALSE(tal::number_out_of_range(zero)) << zero;
    for (const char* held : {"1e-300", "1.7976931348623157e308", "4.9e-324"})
        EXPECT_FALSE(tal::number_out_of_range(held)) << held;
    EXPECT_TRUE(tal::number_out_of_range("2e-400"));
    EXPECT_TRUE(tal::number_out_of_range("-1.8e308"));
}

// The reader measures a text before it reads any of it: its length against the longest text any input
// of its capability takes, then a list's items or a matrix's rows, counted without making them; a mark
// or a bad item further on does not change the refusal.
TEST(ValueReaderLimits, MeasuresTheTextBeforeReadingIt) {
    tal::Model model;
    tal::Procedure procedure;
    procedure.key = "p";
    tal::ProcedureInput list;
    list.symbol = "counts";
    list.type = "vector";
    list.max_length = 500;
    tal::ProcedureInput matrix;
    matrix.symbol = "D";
    matrix.type = "matrix";
    procedure.inputs = {list};
    model.procedures = {procedure};
    const tal::ProcedureInput& counts_input = model.procedures[0].inputs[0];
    auto reason = [&](const tal::ProcedureInput& input, const std::string& text) {
        const tal::ValueRead got = tal::read_value_text(model, input, text);
        return std::holds_alternative<tal::ValueRefusal>(got) ? std::get<tal::ValueRefusal>(got).reason
                                                              : "read: " + shown(std::get<tal::InputValue>(got));
    };
    EXPECT_EQ(reason(counts_input, std::string(32'001, 'A')), "its text is at most 32,000 characters, got 32,001");
    std::string items = "~[1";
    for (int i = 1; i < 600; ++i) items += ", x";
    EXPECT_EQ(reason(counts_input, items + "]"), "allows at most 500 entries, got 600");
    std::string rows = "0";
    for (int i = 1; i < 201; ++i) rows += "; 0";
    EXPECT_EQ(reason(matrix, rows), "allows at most 200 rows, got 201");
    // An input of no capability of the model is measured alone.
    tal::ProcedureInput number;
    number.symbol = "x";
    number.type = "number";
    EXPECT_EQ(reason(number, std::string(1'001, '1')), "its text is at most 1,000 characters, got 1,001");
}

// Where lines pasted with their numbering end, for a door to hand them whole to the reader: two or
// more numbered lines, the last to the separator after it; anything else is no such value.
TEST(NumberedLines, WhereTheyEnd) {
    struct Case {
        const char* text;
        size_t length;
    };
    const Case cases[] = {
        {"1. 40\n2. 35\n3. 25", 17},
        {"\n1. 40\n2. 35, base = e", 12},
        {"1) 40\n2) 35; base = e", 11},
        {"1. 40", 0},
        {"1.40\n2.35", 0},
        {"40\n35", 0},
        {"1. 40\nbase = e\n2. 35", 0},
        {"", 0},
        {"12. 3\n13. 4\n", 11},
    };
    for (const Case& c : cases) EXPECT_EQ(tal::numbered_lines_length(c.text), c.length) << c.text;
}

// What a door may ask of a literal without its value: whether a double holds it, and whether it
// stands for a whole number a double holds exactly.
TEST(DoorQuestions, LiteralFacts) {
    struct Case {
        const char* literal;
        bool number;
        bool whole;
    };
    const Case cases[] = {
        {"5", true, true},
        {"-3", true, true},
        {"1e3", true, true},
        {".5", true, false},
        {"2e-3", true, false},
        {"9007199254740992", true, true},
        {"9007199254740993", true, true},  // stands for 2^53, the nearest double
        {"9007199254740994", true, false},
        {"3.00000000000000001", true, true},
        {"1e300", true, false},
        {"1e999", false, false},
        {"-1e999", false, false},
        {"abc", false, false},
        {"", false, false},
        {"5 6", false, false},
        {"[5]", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tal::is_number_literal(c.literal), c.number) << c.literal;
        EXPECT_EQ(tal::is_whole_number_literal(c.literal), c.whole) << c.literal;
    }
}

// A documented question's number matched with a documented value: as written, as a percentage, or
// converted by a unit; never a text that is no literal.
TEST(DoorQuestions, LiteralStandsFor) {
    EXPECT_TRUE(tal::literal_stands_for("0.25", 0.25, 1e-9));
    EXPECT_TRUE(tal::literal_stands_for("25", 0.25, 1e-9, 0.01));
    EXPECT_TRUE(tal::literal_stands_for("37", 310.15, 1e-9, 1.0, 273.15));
    EXPECT_TRUE(tal::literal_stands_for("1.0000000001", 1.0, 1e-9));
    EXPECT_FALSE(tal::literal_stands_for("1.00001", 1.0, 1e-9));
    EXPECT_TRUE(tal::literal_stands_for("1.00001", 1.0, 1e-4));
    EXPECT_FALSE(tal::literal_stands_for("-2", 2.0, 1e-9));
    EXPECT_FALSE(tal::literal_stands_for("1e999", 1e308, 1e-9));
    EXPECT_FALSE(tal::literal_stands_for("2 %", 0.02, 1e-9));
    EXPECT_FALSE(tal::literal_stands_for("about 2", 2.0, 1e-9));
}

// How a written list nests and how many items its outer list holds; nothing for what is no list of
// numbers by the reader's grammar.
TEST(DoorQuestions, NumberListShape) {
    using Shape = tal::NumberListShape;
    struct Case {
        const char* text;
        std::optional<Shape> shape;
    };
    const Case cases[] = {
        {"[1, 2, 3]", Shape{1, 3, true}},
        {" [1, 2, 3] ", Shape{1, 3, true}},
        {"(1, 2)", Shape{1, 2, true}},
        {"[]", Shape{1, 0, true}},
        {"[[1, 2], [3, 4], [5, 6]]", Shape{2, 3, true}},
        {"[[[1]]]", Shape{3, 1, true}},
        {"[1e400, 2]", Shape{1, 2, false}},
        {"[1,,2]", std::nullopt},
        {"[1,200, 850]", std::nullopt},
        {"[1, a]", std::nullopt},
        {"1, 2, 3", std::nullopt},
        {"[1, 2", std::nullopt},
        {"5", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(tal::number_list_shape(c.text), c.shape) << c.text;
}

// Whether two texts write the same numbers in the same shape: literals, lists and rows alike.
TEST(DoorQuestions, WriteSameNumbers) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"5", "5.0", true},
        {"5", "5e0", true},
        {"[1, 2, 3]", "[1.0, 2, 3e0]", true},
        {"[1, 2, 3]", "(1, 2, 3)", true},
        {"[[1, -1], [0, 1]]", "1 -1; 0 1", true},
        {"[[1, -1], [0, 1]]", "1, -1; 0, 1", true},
        {"[1, 2, 3]", "[1, 2]", false},
        {"[1, 2, 3]", "[3, 2, 1]", false},
        {"[1, 2]", "[[1, 2]]", false},
        {"5", "[5]", false},
        {"5", "6", false},
        {"1e999", "1e999", false},
        {"abc", "abc", false},
        {"[1, 2]", "[1, x]", false},
        {"", "", false},
        {"[1]", "[1.0000000001]", true},
        {"[1]", "[1.00001]", false},
        {"[[1, 2], 3]", "[[1,2],3]", true},
        {"[[1], 2]", "[1, 2]", false},
        {"[1e400]", "[1e400]", false},
        {"[0]", "[0]", true},
        {"[-0]", "[0]", true},
        {"[]", "[]", true},
        {"[1e-300]", "[1.0e-300]", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tal::write_same_numbers(c.a, c.b, 1e-9), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(tal::write_same_numbers(c.b, c.a, 1e-9), c.same) << c.b << " / " << c.a;
    }
    EXPECT_TRUE(tal::write_same_numbers("[0.333333]", "[0.3333333]", 1e-6));
    EXPECT_FALSE(tal::write_same_numbers("[0.333333]", "[0.3333333]", 1e-9));
}

// A value the reader accepted, as a door hands it on: a whole number as the integer input's own, a
// list of numbers of the input's nesting as its numbers written as typed; anything else as it was.
TEST(ValueHandedOn, AsTheInputTakesIt) {
    auto input = [](const char* type) {
        tal::ProcedureInput in;
        in.symbol = "v";
        in.type = type;
        return in;
    };
    struct Case {
        const char* type;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"integer", "12", "int 12"},
        {"integer", "12.0", "int 12"},
        {"integer", "12.5", "text 12.5"},
        {"integer", "1e30", "text 1e30"},
        {"number", "2.5", "float 2.5"},
        {"number", "\u22122.5", "float -2.5"},
        {"number", "3 min", "text 3 min"},
        {"vector", "[1, 2.50, 3]", "json [1,2.50,3]"},
        {"vector", "[[1, 2]]", "text [[1, 2]]"},
        {"vector", "[1, x]", "text [1, x]"},
        {"matrix", "[[0, 2], [2, 0]]", "json [[0,2],[2,0]]"},
        {"matrix", "[0, 2]", "text [0, 2]"},
        {"edges", "[[1, 2], [2, 3]]", "json [[1,2],[2,3]]"},
        {"text", "[1, 2]", "text [1, 2]"},
    };
    for (const Case& c : cases) {
        const tal::InputValue handed = tal::value_handed_on(input(c.type), tal::InputValue::text(c.text));
        static constexpr const char* kinds[] = {"json", "text", "int", "float"};
        EXPECT_EQ(std::string(kinds[static_cast<size_t>(handed.kind())]) + " " + shown(handed), c.shown)
            << c.type << " " << c.text;
    }
}

// A quantity of a kind with a unit is read where it is solved, by the reader's own rules for a
// number: a typeset minus is the sign, as it is for every other number input.
using tal::InputValue;
using tal::Quantity;

struct QuantityCase {
    const char* name;
    InputValue value;
    std::optional<Quantity> expected;
};

class ReadQuantity : public ::testing::TestWithParam<QuantityCase> {};

TEST_P(ReadQuantity, SplitsNumberAndUnit) {
    const auto& c = GetParam();
    EXPECT_EQ(tal::read_quantity(c.value, "m"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadQuantity,
    ::testing::Values(QuantityCase{"number_and_unit", InputValue::text("2.5 km"), Quantity{2.5, "km"}},
                      QuantityCase{"number_alone", InputValue::text("2.5"), Quantity{2.5, "m"}},
                      QuantityCase{"exponent", InputValue::text("-1e3 s"), Quantity{-1000.0, "s"}},
                      QuantityCase{"e_starts_unit", InputValue::text("3e x"), Quantity{3.0, "e x"}},
                      QuantityCase{"minus_sign", InputValue::text("\u22125 mM"), Quantity{-5.0, "mM"}},
                      QuantityCase{"en_dash", InputValue::text("\u20132 s"), Quantity{-2.0, "s"}},
                      QuantityCase{"glued_unit", InputValue::text("  +.5mol/L "), Quantity{0.5, "mol/L"}},
                      QuantityCase{"trailing_point", InputValue::text("5. g"), Quantity{5.0, "g"}},
                      QuantityCase{"unit_alone", InputValue::text("km"), std::nullopt},
                      QuantityCase{"point_alone", InputValue::text(". m"), std::nullopt},
                      QuantityCase{"empty", InputValue::text(""), std::nullopt},
                      QuantityCase{"integer", InputValue::integer(7), Quantity{7.0, "m"}},
                      QuantityCase{"float", InputValue::number(0.25), Quantity{0.25, "m"}},
                      QuantityCase{"json", InputValue::from_json(tal::json::Value::boolean(true)), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Each word as a splitter hands it on: a view of the characters cut.
struct Cut {
    std::string_view text;
};

}  // namespace

template <>
inline constexpr bool tal::lexicon::cut_by_a_splitter<Cut> = true;

namespace {

// The words that close a sentence are counted phrase first: "many thanks" leaves no "many" behind,
// which would otherwise be read as part of the value before it.
TEST(ClosingWords, PhrasesAreTakenWhole) {
    struct Case {
        std::vector<std::string> words;
        size_t closing;
    };
    const Case cases[] = {
        {{"acgt", "many", "thanks"}, 2},
        {{"acgt", "thanks"}, 1},
        {{"s", "thank", "you", "very", "much"}, 4},
        {{"a", "b", "please", ":)"}, 2},
        {{"a", "b", "please", "many", "thanks"}, 3},
        {{"a", "many"}, 0},
        {{"acgt", "big", "thanks"}, 2},
        {{"acgt", "so", "much", "thanks"}, 3},
        {{"acgt", "yes", "please"}, 2},
        {{"acgt", "Many", "thanks"}, 2},
        {{"acgt", "so", "much"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<Cut> pieces;
        for (const std::string& word : c.words) pieces.push_back(Cut{word});
        std::vector<tal::lexicon::Written> words;
        for (const Cut& piece : pieces) words.push_back(tal::lexicon::Written::cut(piece));
        EXPECT_EQ(tal::closing_word_count(words), c.closing) << c.words.back();
    }
}

}  // namespace

namespace {

// Nothing typed is dropped unseen: a word without meaning after a value of words is left out only
// where the value cannot hold it, and then only in a sentence; a word the value can hold (a name
// written for another input, letters of the value's own) is read as the value's, or the text is
// refused naming both readings.
struct HeldCase {
    const char* name;
    const char* type;
    const char* text;
    bool in_sentence;
    std::vector<std::string> beside;
    const char* value;                  // the value read, or nullptr
    std::vector<std::string> left_out;  // the parts left out
    const char* refusal;                // a piece of the reason, when refused
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class WordsTheValueHolds : public ::testing::TestWithParam<HeldCase> {};

TEST_P(WordsTheValueHolds, AreReadOrRefusedNeverDropped) {
    const HeldCase& c = GetParam();
    tal::ProcedureInput input;
    input.symbol = "taxa";
    input.type = c.type;
    input.meaning = "observed taxa";
    input.kind = "number";
    const tal::ValueReading got = tal::read_value(tal::Model{}, input, c.text,
                                                  tal::ValueSetting{tal::Door::Question, c.in_sentence, c.beside});
    if (c.refusal) {
        ASSERT_TRUE(std::holds_alternative<tal::ValueRefusal>(got.read)) << shown(std::get<tal::InputValue>(got.read));
        EXPECT_NE(std::get<tal::ValueRefusal>(got.read).reason.find(c.refusal), std::string::npos)
            << std::get<tal::ValueRefusal>(got.read).reason;
        return;
    }
    ASSERT_TRUE(std::holds_alternative<tal::InputValue>(got.read)) << std::get<tal::ValueRefusal>(got.read).reason;
    EXPECT_EQ(shown(std::get<tal::InputValue>(got.read)), c.value);
    std::vector<std::string> left;
    for (const tal::PartLeftOut& part : got.left_out) left.push_back(part.text);
    EXPECT_EQ(left, c.left_out);
}

const std::string tree_with_ty = "((An:1,Hs:2):3,(Mm:4,Ty:5):6)";
const std::string tree_with_articles = "((the:1,a:2):3,(about:4,C:5):6)";

INSTANTIATE_TEST_SUITE_P(
    Table, WordsTheValueHolds,
    ::testing::Values(
        HeldCase{"leaf_named_as_politeness", "text", "Hs Mm Ty", true, {tree_with_ty}, "Hs Mm Ty", {}, nullptr},
        HeldCase{
            "leaf_named_as_politeness_in_a_field", "text", "Hs Mm Ty", false, {tree_with_ty}, "Hs Mm Ty", {}, nullptr},
        HeldCase{
            "leaf_then_politeness", "text", "Hs Mm Ty please", true, {tree_with_ty}, "Hs Mm Ty", {"please"}, nullptr},
        HeldCase{"no_such_leaf_in_a_sentence", "text", "Hs Mm Ty", true, {}, "Hs Mm", {"Ty"}, nullptr},
        HeldCase{"no_such_leaf_in_a_field", "text", "Hs Mm Ty", false, {}, nullptr, {}, "'Ty' after Hs Mm is not read"},
        HeldCase{"leaf_in_another_case",
                 "text",
                 "Hs Mm ty",
                 true,
                 {tree_with_ty},
                 nullptr,
                 {},
                 "'ty' after Hs Mm may be read two ways, as the name 'Ty' written for another input"},
        HeldCase{"filler_as_a_leaf", "text", "Hs Now", true, {"((An:1,Hs:2):3,(Mm:4,Now:5):6)"}, "Hs Now", {}, nullptr},
        HeldCase{"article_as_the_first_leaf", "text", "the C", false, {tree_with_articles}, "the C", {}, nullptr},
        HeldCase{"article_before_a_value_without_such_leaf",
                 "text",
                 "the C",
                 true,
                 {},
                 nullptr,
                 {},
                 "'the' between taxa and C is not read"},
        HeldCase{
            "article_after_the_value_is_its_own", "text", "C the", true, {tree_with_articles}, "C the", {}, nullptr},
        HeldCase{"letters_of_the_sequence",
                 "text",
                 "MKTAYIAKQR ty",
                 true,
                 {},
                 nullptr,
                 {},
                 "may be read two ways, as letters of MKTAYIAKQR"},
        HeldCase{"politeness_after_a_sequence",
                 "text",
                 "ATGCGC thank you very much",
                 true,
                 {},
                 "ATGCGC",
                 {"thank you very much"},
                 nullptr},
        // The one case rule: a word in capitals is a value's own word, at the end as at the start.
        HeldCase{"capitals_at_the_end_are_the_value_own", "text", "ATGC TY", true, {}, "ATGC TY", {}, nullptr},
        HeldCase{
            "capitals_at_the_start_are_the_value_own", "text", "THE SITTINGS", false, {}, "THE SITTINGS", {}, nullptr},
        HeldCase{
            "capitalised_politeness_is_the_sentence_own", "text", "A B Please", true, {}, "A B", {"Please"}, nullptr},
        HeldCase{"slip_of_politeness", "text", "A B plese", true, {}, nullptr, {}, "'plese' after A B is not read"},
        HeldCase{
            "short_politeness_drawn_out", "text", "A B plss", true, {}, nullptr, {}, "'plss' after A B is not read"},
        // After a tree, words that close a sentence, or a slip of one, are its root's label to the
        // tree's reader: both readings are named, in a sentence as in a field.
        HeldCase{"thanks_after_a_tree",
                 "text",
                 "((A,B),(C,D)) ta",
                 true,
                 {},
                 nullptr,
                 {},
                 "'ta' after ((A,B),(C,D)) may be read two ways, as the label of the tree's root or as a word without "
                 "meaning"},
        HeldCase{"politeness_glued_to_a_tree",
                 "text",
                 "((A,B),(C,D))please",
                 false,
                 {},
                 nullptr,
                 {},
                 "'please' after ((A,B),(C,D)) may be read two ways, as the label of the tree's root"},
        HeldCase{"slip_after_a_tree",
                 "text",
                 "((A,B),(C,D)) thankyou",
                 true,
                 {},
                 nullptr,
                 {},
                 "as the label of the tree's root or as a slip of a word without meaning"},
        HeldCase{
            "root_label_of_another_word", "text", "((A,B),(C,D)) root", true, {}, "((A,B),(C,D)) root", {}, nullptr},
        HeldCase{"politeness_after_the_tree_ends",
                 "text",
                 "((A,B),(C,D)); please",
                 true,
                 {},
                 "((A,B),(C,D));",
                 {"please"},
                 nullptr},
        // An article before letters of the value in its case reads two ways; among parts written as it
        // is, or before words of mixed case, it is a part of the value.
        HeldCase{"article_before_a_sequence",
                 "text",
                 "A GATTACA",
                 true,
                 {},
                 nullptr,
                 {},
                 "'A' before GATTACA may be read two ways, as letters of GATTACA or as an article"},
        HeldCase{"article_before_a_sequence_in_lower_case",
                 "text",
                 "a gattaca please",
                 true,
                 {},
                 nullptr,
                 {},
                 "'a' before gattaca may be read two ways"},
        HeldCase{"article_among_one_letter_parts", "text", "A A A", false, {}, "A A A", {}, nullptr},
        HeldCase{"article_before_words_of_mixed_case", "text", "A and B", false, {}, "A and B", {}, nullptr},
        HeldCase{"article_that_is_a_leaf", "text", "A AB", false, {"((A:1,AB:2):1,C:3)"}, "A AB", {}, nullptr},
        // A word that says the value is not sure is a mark before it.
        HeldCase{"maybe_before_a_tree",
                 "text",
                 "maybe ((A,B),(C,D))",
                 true,
                 {},
                 nullptr,
                 {},
                 "'maybe' between taxa and ((A,B),(C,D)) is not read"},
        HeldCase{"like_before_a_tree",
                 "text",
                 "like ((A,B),(C,D))",
                 false,
                 {},
                 nullptr,
                 {},
                 "'like' between taxa and ((A,B),(C,D)) is not read"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A clause of words without meaning after a "," or ";" closes the sentence after any value whose
// own parts no comma parts (a sequence, a tree, a choice): the words are the sentence's even where the
// value might hold them without the mark. A tree keeps its own ";". Where a comma may part the value
// (taxa, several sequences), a word that may be a part reads two ways; without the mark, a word the
// value may hold reads two ways; in a value field the words are never read.
TEST(ClosingClause, ClosesTheValueBeforeIt) {
    struct Case {
        const char* name;
        const char* type;
        const char* alphabet;
        const char* text;
        bool in_sentence;
        const char* value;    // the value read, or nullptr
        const char* refusal;  // a piece of the reason, when refused
    };
    const std::string tree = "((A:1,B:2):3,(C:4,D:5):6)";
    const Case cases[] = {
        {"comma_after_any_letters", "text", "letters", "KITTY, mate", true, "KITTY", nullptr},
        {"semicolon_after_any_letters", "text", "letters", "KITTY; cheers", true, "KITTY", nullptr},
        {"glued_comma_after_any_letters", "text", "letters", "KITTY,cheers", true, "KITTY", nullptr},
        {"no_mark_after_any_letters", "text", "letters", "KITTY mate", true, nullptr,
         "'mate' after KITTY may be read two ways"},
        {"comma_in_a_field", "text", "letters", "KITTY, mate", false, nullptr, "'mate' after KITTY"},
        {"comma_after_a_protein", "text", "protein", "MKTA, cheers mate!", true, "MKTA", nullptr},
        {"sign_off_after_a_protein_of_its_letters", "text", "protein", "MATE, for now.", true, "MATE", nullptr},
        {"thanks_after_a_protein_holding_its_letters", "text", "protein", "MKTHANKSA thanks", true, "MKTHANKSA",
         nullptr},
        {"comma_after_dna", "text", "DNA", "GATTACA, ta", true, "GATTACA", nullptr},
        {"tree_keeps_its_semicolon", "text", "", "((A,B),(C,D)); ta", true, "((A,B),(C,D));", nullptr},
        {"comma_ends_a_tree", "text", "", "((A,B),(C,D)), ta", true, "((A,B),(C,D))", nullptr},
        {"root_label_or_sign_off", "text", "", "((A,B),(C,D)) ta", true, nullptr, "the label of the tree's root"},
        {"several_sequences_then_letters", "text", "DNA", "AAAA AAAT AATT, ta", true, nullptr,
         "'ta' after AAAA AAAT AATT may be read two ways"},
        {"several_sequences_then_thanks", "text", "DNA", "AAAA AAAT AATT, cheers", true, "AAAA AAAT AATT", nullptr},
        {"choice_then_a_thanks_phrase", "choice", "", "kosambi thanks so much", true, "kosambi", nullptr},
        {"choice_then_its_letters", "choice", "", "kosambi ok", true, "kosambi", nullptr},
        {"choice_then_a_comma", "choice", "", "kosambi, thanks a lot!", true, "kosambi", nullptr},
    };
    for (const Case& c : cases) {
        tal::ProcedureInput input;
        input.symbol = "x";
        input.type = c.type;
        input.alphabet = c.alphabet;
        if (std::string_view(c.type) == "choice") input.choices = {"haldane", "kosambi"};
        const tal::ValueReading got =
            tal::read_value(tal::Model{}, input, c.text, tal::ValueSetting{tal::Door::Question, c.in_sentence, {}});
        if (c.refusal) {
            ASSERT_TRUE(std::holds_alternative<tal::ValueRefusal>(got.read)) << c.name;
            EXPECT_NE(std::get<tal::ValueRefusal>(got.read).reason.find(c.refusal), std::string::npos)
                << c.name << ": " << std::get<tal::ValueRefusal>(got.read).reason;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<tal::InputValue>(got.read))
            << c.name << ": " << std::get<tal::ValueRefusal>(got.read).reason;
        EXPECT_EQ(shown(std::get<tal::InputValue>(got.read)), c.value) << c.name;
    }
    // Taxa are parted by commas: "a" may be the leaf A as well as a word of the phrase.
    tal::ProcedureInput taxa;
    taxa.symbol = "taxa";
    taxa.type = "text";
    const tal::ValueReading phrase =
        tal::read_value(tal::Model{}, taxa, "A C, thanks a lot", tal::ValueSetting{tal::Door::Question, true, {tree}});
    ASSERT_TRUE(std::holds_alternative<tal::ValueRefusal>(phrase.read));
    EXPECT_NE(std::get<tal::ValueRefusal>(phrase.read).reason.find("as the name 'A' written for another input"),
              std::string::npos);
    const tal::ValueReading cheers =
        tal::read_value(tal::Model{}, taxa, "A C, cheers", tal::ValueSetting{tal::Door::Question, true, {tree}});
    ASSERT_TRUE(std::holds_alternative<tal::InputValue>(cheers.read));
    EXPECT_EQ(shown(std::get<tal::InputValue>(cheers.read)), "A C");
}

// A list whose commas have no blank after them, one of which may do more than part two numbers: it
// may group thousands or be a decimal comma, so the list is refused naming each reading, with the
// numbers the user wrote. A list where no comma can be more than a parting keeps its reading.
struct CommaListCase {
    const char* name;
    const char* type;
    const char* text;
    const char* value;  // the text read, or nothing and the refusal after the quoted text
    std::string reason;
};

const std::string parts_or_groups =
    "may be read two ways: a comma before three digits may part two numbers or group thousands; write ";
const std::string parts_or_points =
    "may be read two ways: a comma before three digits may part two numbers or be a decimal comma; write ";
const std::string parts_groups_or_points =
    "may be read three ways: a comma before three digits may part two numbers, group thousands or be a decimal "
    "comma; write ";

class CommaLists : public ::testing::TestWithParam<CommaListCase> {};

TEST_P(CommaLists, AreReadOneWayOrRefusedNamingEachReading) {
    const CommaListCase& c = GetParam();
    tal::ProcedureInput input;
    input.symbol = "counts";
    input.type = c.type;
    input.meaning = counts;
    input.kind = "number";
    const tal::ValueRead got = tal::read_value_text(tal::Model{}, input, c.text);
    if (!c.value) {
        ASSERT_TRUE(std::holds_alternative<tal::ValueRefusal>(got)) << shown(std::get<tal::InputValue>(got));
        const tal::ValueRefusal& refusal = std::get<tal::ValueRefusal>(got);
        EXPECT_EQ(refusal.kind, tal::RefusalKind::CommaListReadings);
        EXPECT_EQ(refusal.reason, std::string("'") + c.text + "' " + c.reason);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<tal::InputValue>(got)) << std::get<tal::ValueRefusal>(got).reason;
    EXPECT_EQ(shown(std::get<tal::InputValue>(got)), c.value);
}

CommaListCase refused_list(const char* name, const char* type, const char* text, std::string reason) {
    return {name, type, text, nullptr, std::move(reason)};
}
CommaListCase read_list(const char* name, const char* type, const char* text) { return {name, type, text, text, {}}; }

INSTANTIATE_TEST_SUITE_P(
    Table, CommaLists,
    ::testing::Values(
        refused_list("hundreds", "vector", "[100,200,300]",
                     parts_or_groups + "[100, 200, 300], or 100200300 without commas"),
        refused_list("thousands_and_items", "vector", "[1,000,2,500]",
                     parts_or_groups + "[1, 000, 2, 500], or [1000, 2500] without the thousands commas"),
        refused_list("sizes", "vector", "[1,200,850,400]",
                     parts_or_groups + "[1, 200, 850, 400], or 1200850400 without commas"),
        refused_list("four_digits_then_a_group", "vector", "[1200,850,400]",
                     parts_or_groups + "[1200, 850, 400], or [1200, 850400] without the thousands commas"),
        refused_list("a_million", "vector", "[1,000,000]",
                     parts_or_groups + "[1, 000, 000], or 1000000 without commas"),
        refused_list("without_brackets", "vector", "1,200,300",
                     parts_or_groups + "[1, 200, 300], or 1200300 without commas"),
        refused_list("one_comma_of_several", "vector", "[1,10,100,1000]",
                     parts_or_groups + "[1, 10, 100, 1000], or [1, 10100, 1000] without the thousands commas"),
        refused_list("before_a_decimal_point", "vector", "[1,000.5,2]",
                     parts_or_groups + "[1, 000.5, 2], or [1000.5, 2] without the thousands commas"),
        refused_list("negative_thousands", "vector", "[-1,500,20]",
                     parts_or_groups + "[-1, 500, 20], or [-1500, 20] without the thousands commas"),
        refused_list("matrix_in_brackets", "matrix", "[[0,1,000],[1,000,0]]",
                     parts_or_groups +
                         "[[0, 1, 000], [1, 000, 0]], or [[0, 1000], [1000, 0]] without the thousands commas"),
        refused_list("matrix_in_rows", "matrix", "0,1,000; 1,000,0",
                     parts_or_groups + "'0, 1, 000; 1, 000, 0', or '0, 1000; 1000, 0' without the thousands commas"),
        // After a lone 0 a comma groups no thousands ("0,250" is no 250) but may be a decimal comma.
        refused_list("decimal_commas", "vector", "[0,250,0,500]",
                     parts_or_points + "[0, 250, 0, 500], or [0.250, 0.500] with decimal points"),
        refused_list("one_decimal_comma", "vector", "[0,250]",
                     parts_or_points + "[0, 250], or 0.250 with a decimal point"),
        refused_list("decimal_comma_and_a_number", "vector", "[0,250,5]",
                     parts_or_points + "[0, 250, 5], or [0.250, 5] with a decimal point"),
        refused_list("decimal_and_thousands_commas", "vector", "[0,250,1,500]",
                     parts_groups_or_points +
                         "[0, 250, 1, 500], [0, 250, 1500] without the thousands commas, or [0.250, 1.500] with "
                         "decimal points"),
        read_list("small_numbers", "vector", "[1,2,3]"), read_list("four_digits_after", "vector", "[10,20,3000]"),
        read_list("decimals", "vector", "[0.5,0.25]"), read_list("after_a_decimal_point", "vector", "[1.5,250]"),
        read_list("blanks_settle_it", "vector", "[100, 200, 300]"),
        read_list("matrix_of_small_numbers", "matrix", "[[0,1],[1,0]]"),
        // No comma stands after a group of at most three digits that begins its item.
        read_list("sizes_of_four_digits", "vector", "[2400,1100,650,3000]"),
        read_list("four_digits_before", "vector", "[1100,650]"),
        read_list("leading_zero_group", "vector", "[05,000]"),
        read_list("two_groups_of_zeros", "vector", "[00,250]")),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Where a thousands separator can stand, comma by comma: each row's commas in order, as parting
// numbers only (p), as possibly grouping thousands (t) or as possibly a decimal comma (d).
struct CommaCase {
    const char* text;
    const char* commas;
};

void PrintTo(const CommaCase& c, std::ostream* os) { *os << c.text; }

class ListCommas : public ::testing::TestWithParam<CommaCase> {};

TEST_P(ListCommas, AThousandsSeparatorStandsOnlyWhereOneCan) {
    const CommaCase& c = GetParam();
    const std::string_view text = c.text;
    std::string got;
    for (size_t at = text.find(','); at != std::string_view::npos; at = text.find(',', at + 1)) {
        const tal::ListComma comma = tal::list_comma(text, at);
        got += comma == tal::ListComma::MayGroupThousands ? 't' : comma == tal::ListComma::MayBeDecimal ? 'd' : 'p';
    }
    EXPECT_EQ(got, c.commas) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListCommas,
    ::testing::Values(
        // one to three digits before, beginning their item, and exactly three after
        CommaCase{"1,000", "t"}, CommaCase{"12,345", "t"}, CommaCase{"123,456", "t"}, CommaCase{"[1200,850,400]", "pt"},
        CommaCase{"[100,200,300]", "tt"}, CommaCase{"1,000,000", "tt"}, CommaCase{"-1,500", "t"},
        CommaCase{"[1,000.5]", "t"}, CommaCase{"[1,000]", "t"}, CommaCase{"(7,250)", "t"},
        // more than three digits before
        CommaCase{"[2400,1100,650,3000]", "ppp"}, CommaCase{"[1100,650]", "p"}, CommaCase{"1234,567", "p"},
        // other than three digits after, or a digit after them
        CommaCase{"1,5", "p"}, CommaCase{"1,50", "p"}, CommaCase{"1,5000", "p"}, CommaCase{"[10,20,3000]", "pp"},
        // a group of zeros, and the lone 0 that may be a decimal comma
        CommaCase{"05,000", "p"}, CommaCase{"00,250", "p"}, CommaCase{"0,250", "d"}, CommaCase{"[0,250,0,500]", "dpd"},
        CommaCase{"0,000,000", "dp"},
        // digits that do not begin a number: after a point, in a word, after a blank before the comma
        CommaCase{"1.5,250", "p"}, CommaCase{"1e5,000", "p"}, CommaCase{"x1,000", "p"}, CommaCase{"1_000,000", "p"},
        CommaCase{"1 ,000", "p"},
        // a blank after the comma, and commas between rows
        CommaCase{"1, 000", "p"}, CommaCase{"[[0,1],[1,000]]", "ppt"},
        // three digits after a comma that only parts begin an item of their own
        CommaCase{"[1,10,100,1000]", "ptp"}, CommaCase{"[5000,100,200]", "pt"}));

}  // namespace

namespace {

// A word that points at a value said before ("same", "that", "it", "this", "the same") is a
// reference only in a sentence, and a question takes no other input's value: where the input could
// hold the word itself (any letters, a protein's, a name written beside) the text is refused naming
// both readings; where it cannot, the text is the input's to judge, as typed. A value field holds
// the word as typed.
struct ReferenceCase {
    const char* name;
    const char* alphabet;  // the input's declared letters, "" for none
    const char* text;
    bool in_sentence;
    std::vector<std::string> beside;
    const char* value;  // the value read, or nullptr
    const char* refusal;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

class ReferenceWords : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceWords, AreRefusedWhereTheValueCouldHoldThem) {
    const ReferenceCase& c = GetParam();
    tal::ProcedureInput input;
    input.symbol = "seq2";
    input.type = "text";
    input.meaning = "second sequence";
    input.alphabet = c.alphabet;
    const tal::ValueRead got =
        tal::read_value(tal::Model{}, input, c.text, tal::ValueSetting{tal::Door::Question, c.in_sentence, c.beside})
            .read;
    if (c.refusal) {
        ASSERT_TRUE(std::holds_alternative<tal::ValueRefusal>(got)) << shown(std::get<tal::InputValue>(got));
        EXPECT_EQ(std::get<tal::ValueRefusal>(got).kind, tal::RefusalKind::TwoReadings);
        EXPECT_EQ(std::get<tal::ValueRefusal>(got).reason, c.refusal);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<tal::InputValue>(got)) << std::get<tal::ValueRefusal>(got).reason;
    EXPECT_EQ(shown(std::get<tal::InputValue>(got)), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReferenceWords,
    ::testing::Values(
        ReferenceCase{"same_as_letters", "letters", "same", true, {}, nullptr,
                      "'same' may be read two ways, as letters for seq2 or as the value of another input: write the "
                      "value of seq2 itself"},
        ReferenceCase{"that_as_letters", "letters", "that", true, {}, nullptr,
                      "'that' may be read two ways, as letters for seq2 or as the value of another input: write the "
                      "value of seq2 itself"},
        ReferenceCase{"the_same_as_letters", "letters", "the same", true, {}, nullptr,
                      "'the same' may be read two ways, as letters for seq2 or as the value of another input: write "
                      "the value of seq2 itself"},
        ReferenceCase{"it_as_letters", "letters", "it", true, {}, nullptr,
                      "'it' may be read two ways, as letters for seq2 or as the value of another input: write the "
                      "value of seq2 itself"},
        ReferenceCase{"same_in_capitals", "letters", "SAME", true, {}, nullptr,
                      "'SAME' may be read two ways, as letters for seq2 or as the value of another input: write the "
                      "value of seq2 itself"},
        ReferenceCase{"the_same_in_capitals", "letters", "THE SAME", true, {}, nullptr,
                      "'THE SAME' may be read two ways, as letters for seq2 or as the value of another input: write "
                      "the value of seq2 itself"},
        ReferenceCase{"same_before_thanks", "letters", "same thanks", true, {}, nullptr,
                      "'same' may be read two ways, as letters for seq2 or as the value of another input: write the "
                      "value of seq2 itself"},
        ReferenceCase{"this_as_a_protein", "protein", "this", true, {}, nullptr,
                      "'this' may be read two ways, as letters of a protein for seq2 or as the value of another "
                      "input: write the value of seq2 itself"},
        ReferenceCase{"same_as_a_leaf", "", "same", true, {"((same:1,B:2):3,C:4)"}, nullptr,
                      "'same' may be read two ways, as the name 'same' written for another input for seq2 or as the "
                      "value of another input: write the value of seq2 itself"},
        // Where the input cannot hold the word, it is the text as typed, for the capability to judge.
        ReferenceCase{"that_as_dna", "DNA", "that", true, {}, "that", nullptr},
        ReferenceCase{"same_without_such_leaf", "", "same", true, {"((A:1,B:2):3,C:4)"}, "same", nullptr},
        // A value field holds the word as typed; words that only begin like one are no reference.
        ReferenceCase{"same_in_a_field", "letters", "same", false, {}, "same", nullptr},
        ReferenceCase{"that_in_capitals_in_a_field", "protein", "THAT", false, {}, "THAT", nullptr},
        ReferenceCase{"sameness", "letters", "sameness", true, {}, "sameness", nullptr},
        ReferenceCase{"again_is_no_reference", "letters", "again", true, {}, "again", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
