#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ask_placement_fixtures.hpp"
#include "ask/placement_stages.hpp"
#include "tal/ask/placement.hpp"

namespace {

using namespace tal::ask;
using ask_fixtures::choice;
using ask_fixtures::in;
using ask_fixtures::out;
using ask_fixtures::procedure;
using tal::InputValue;
using Texts = std::vector<std::string>;

InputValue F(double x) { return InputValue::number(x); }
InputValue I(int64_t x) { return InputValue::integer(x); }
InputValue T(const char* s) { return InputValue::text(s); }
InputValue J(const char* json) { return InputValue::from_json(*tal::json::parse(json).value); }

// One question read as one procedure of a model, through a chosen run of stages.
struct Reader {
    tal::Model model;
    SearchIndex index;
    std::vector<QuestionToken> tokens;
    std::unique_ptr<Placement> placement;

    Reader(std::vector<tal::Procedure> procedures, std::string_view question)
        : model(ask_fixtures::model_of(std::move(procedures))),
          index(build_search_index(model)),
          tokens(tokenize_question(question)),
          placement(std::make_unique<Placement>(model, index, model.procedures.front(), tokens)) {}
    Placement& p() { return *placement; }
    const PlacedValues& placed() { return placement->placed; }
    const Texts& doubts() { return placement->reading.doubts; }
};

tal::ProcedureInput concentration(const char* symbol, const char* meaning) {
    return in(symbol, "number", meaning, true, "concentration");
}

// ---- named values ----

struct NamedCase {
    const char* name;
    const char* question;
    PlacedValues placed;
    Texts doubts;
    size_t unread = 0;
};
class NamedValues : public ::testing::TestWithParam<NamedCase> {};
TEST_P(NamedValues, ReadsSymbolEqualsValue) {
    const auto& c = GetParam();
    tal::Procedure p = procedure("cap", "Cap", "y",
                                 {in("x", "number", "x"), in("p", "", "proportion p"), in("n", "integer", "n"),
                                  concentration("Km", "half-saturation constant"),
                                  choice("method", {"global", "local"}), in("counts", "vector", "counts"),
                                  in("n_AA", "number", "AA"), in("n_Aa", "number", "Aa"), in("label", "text", "label"),
                                  in("pedigree", "edges", "parent-child pairs"), choice("base", {"e", "2", "10"}),
                                  choice("form", {"bias_corrected", "classic"})},
                                 {out("y", "y")});
    tal::Procedure other = procedure("other", "Other", "z", {in("k", "number", "k")}, {out("z", "z")});
    Reader r({p, other}, c.question);
    place_named_values(r.p());
    EXPECT_EQ(r.placed(), c.placed);
    EXPECT_EQ(r.doubts(), c.doubts);
    EXPECT_EQ(r.p().reading.unread, c.unread);
}
INSTANTIATE_TEST_SUITE_P(
    Table, NamedValues,
    ::testing::Values(
        NamedCase{"given_twice_last_wins", "x = 3, x = 4", {{"x", F(4)}}, {"x is given twice"}},
        NamedCase{"percent", "p = 50 %", {{"p", F(0.5)}}, {}},
        // "%" is read only for a fraction: x is none.
        NamedCase{"percent_of_no_fraction",
                  "x = 50 %",
                  {},
                  {"x = 50 %: '50 %' is a percentage, but x (x) is no fraction: write its value without '%'"}},
        NamedCase{"integer_input_gets_float", "n = 10", {{"n", F(10)}}, {}},
        NamedCase{"unit_on_pure_number",
                  "n = 5 kg",
                  {},
                  {"n = 5 kg: 'kg' is a unit, but n is a pure number: write it without a unit"}},
        // A choice is read by the one reader: what is written for it must name one of its choices.
        NamedCase{"word_then_more",
                  "method: global alignment",
                  {},
                  {"method = global alignment: one of global, local; got 'global alignment'"}},
        NamedCase{"word_then_stop", "method: global.", {{"method", T("global")}}, {}},
        NamedCase{"word_last", "label = fast", {{"label", T("fast")}}, {}},
        NamedCase{"word_into_number_input",
                  "x = fast",
                  {},
                  {"x = fast: 'fast' is not a number; write only the value of x (x)"}},
        NamedCase{"case_free_symbol_with_unit", "KM = 2 mmol/L", {{"Km", T("2 mmol/L")}}, {}},
        NamedCase{"unit_needed", "Km = 2", {}, {"Km needs a unit of its kind"}},
        NamedCase{"exact_case_first", "n_Aa = 50", {{"n_Aa", F(50)}}, {}},
        NamedCase{"exact_case_first_other", "n_AA = 7", {{"n_AA", F(7)}}, {}},
        // Without case only when one symbol fits so: a value for a symbol that fits several lands
        // in none of them, and counts as unread.
        NamedCase{
            "several_fit_without_case", "N_AA = 7", {}, {"N_AA fits n_AA and n_Aa: write the symbol as shown"}, 1},
        NamedCase{"other_capabilitys_symbol", "K = 3", {}, {}, 1},
        NamedCase{"list", "counts = [1, 2, 3]", {{"counts", J("[1, 2, 3]")}}, {}},
        // A list without brackets is the text from the mark to the end of its phrase, read as a
        // solve reads it; a mark that ends no sentence starts a text.
        NamedCase{"list_without_brackets", "counts = 1, 2, 3, x = 4", {{"counts", T("1, 2, 3")}, {"x", F(4)}}, {}},
        NamedCase{"list_parted_by_blanks", "counts = 1 2 3 and x = 4", {{"counts", T("1 2 3")}, {"x", F(4)}}, {}},
        NamedCase{"text_starting_with_a_mark",
                  "method = !+percent-",
                  {},
                  {"method = !+percent-: one of global, local; got '!+percent-'"}},
        // A value's text is read whole by the one reader, as a solve reads it: a list written for a
        // number, or a number beyond a double's range, is refused with the reader's reason.
        NamedCase{"list_into_number_input",
                  "x = [1, 2]",
                  {},
                  {"x = [1, 2]: '[1, 2]' is not a number; write only the value of x (x)"}},
        NamedCase{"not_finite", "x = 1e400", {}, {"x = 1e400: '1e400' is not a finite number"}},
        NamedCase{
            "list_not_finite", "counts = [1, 1e400]", {}, {"counts = [1, 1e400]: '1e400' is not a finite number"}},
        // A whole number too large to hold exactly is the integer input's text, which it refuses.
        NamedCase{"too_large_for_integer", "n = 1e30", {{"n", T("1e30")}}, {}},
        NamedCase{"too_few_tokens", "x =", {}, {}},
        // A text input takes what is written for it, of any shape, up to the "," before the next
        // "symbol =" (or one of its own symbols and ":"), or to the question's closing marks.
        NamedCase{"sequences", "label = ACGT acga TTAA, x = 3", {{"label", T("ACGT acga TTAA")}, {"x", F(3)}}, {}},
        NamedCase{"tree", "label = ((A:1,B:2):3,C:4), x = 3", {{"label", T("((A:1,B:2):3,C:4)")}, {"x", F(3)}}, {}},
        NamedCase{"tree_last", "What is it for label = ((A,B), C)?", {{"label", T("((A,B), C)")}}, {}},
        NamedCase{"states",
                  "label = A:ACGT B:ACTT and method = local",
                  {{"label", T("A:ACGT B:ACTT")}, {"method", T("local")}},
                  {}},
        NamedCase{"own_symbol_and_colon", "label = A:AC B:AG, x: 3", {{"label", T("A:AC B:AG")}, {"x", F(3)}}, {}},
        NamedCase{"number_for_text", "label = 12", {{"label", T("12")}}, {}},
        // Before a next "symbol =" written without a comma, less the linking words before it; a
        // one-letter name stays the text's.
        NamedCase{
            "next_symbol_without_comma", "label = ACGT ACGA using x = 3", {{"label", T("ACGT ACGA")}, {"x", F(3)}}, {}},
        NamedCase{"linking_words", "label = X with all of x = 3", {{"label", T("X")}, {"x", F(3)}}, {}},
        NamedCase{"one_letter_name", "label = b a x = 3", {{"label", T("b a")}, {"x", F(3)}}, {}},
        NamedCase{"bracketed_names", "label = [a, b] c", {{"label", T("[a, b]")}}, {}},
        NamedCase{"pedigree", "pedigree = [P-S, Q-S, S-X], x = 1", {{"pedigree", T("P-S, Q-S, S-X")}, {"x", F(1)}}, {}},
        NamedCase{"pedigree_of_numbers", "pedigree = [[1, 2], [2, 3]]", {{"pedigree", J("[[1, 2], [2, 3]]")}}, {}},
        // A choice written as a number is the choice as listed; one that is none of its choices is
        // refused with the reader's reason.
        NamedCase{"choice_number", "base = 10, x = 1", {{"base", T("10")}, {"x", F(1)}}, {}},
        NamedCase{"choice_number_unlisted", "base = 3", {}, {"base = 3: one of e, 2, 10; got '3'"}},
        NamedCase{"choice_number_then_more", "base = 10 bits", {}, {"base = 10 bits: one of e, 2, 10; got '10 bits'"}},
        NamedCase{"choice_then_prose", "method = local please", {{"method", T("local")}}, {}},
        // Where a written value ends: never at its first comma, never past the next "word =" (of an
        // input or not), never over words that cannot belong to it, never at a closing mark alone.
        NamedCase{"names_with_commas",
                  "label = human, mouse, rat, x = 3",
                  {{"label", T("human, mouse, rat")}, {"x", F(3)}},
                  {}},
        NamedCase{"words_between_names", "label = human and rat", {{"label", T("human and rat")}}, {}},
        NamedCase{"unknown_word_and_equals", "label = SITTING, zz = 3", {{"label", T("SITTING")}}, {}},
        NamedCase{"prose_after_words", "label = ACGT please", {{"label", T("ACGT")}}, {}},
        NamedCase{"thanks_after_words", "label = ACGT thanks", {{"label", T("ACGT")}}, {}},
        NamedCase{"thanks_after_a_number", "x = 5 thanks", {{"x", F(5)}}, {}},
        NamedCase{"kindly_after_a_list", "counts = [1, 2] kindly", {{"counts", J("[1, 2]")}}, {}},
        NamedCase{"tree_then_words", "label = ((A,C),(B,D)) as a percentage", {{"label", T("((A,C),(B,D))")}}, {}},
        NamedCase{"tree_then_number", "label = ((A,C),(B,D)) and 8 more", {{"label", T("((A,C),(B,D))")}}, {}},
        NamedCase{"tree_with_its_label", "label = (A,B)root; x = 1", {{"label", T("(A,B)root")}, {"x", F(1)}}, {}},
        NamedCase{"closing_mark_alone", "What is y for label = ?", {}, {}},
        NamedCase{"separator_alone", "label = , x = 3", {{"x", F(3)}}, {}},
        NamedCase{"choice_before_symbol_without_comma",
                  "base = 10 counts = [1, 2]",
                  {{"base", T("10")}, {"counts", J("[1, 2]")}},
                  {}},
        NamedCase{"choice_then_linking_word",
                  "method = local in label = AC",
                  {{"method", T("local")}, {"label", T("AC")}},
                  {}},
        NamedCase{
            "pedigree_without_brackets", "pedigree = P-S, Q-S, x = 1", {{"pedigree", T("P-S, Q-S")}, {"x", F(1)}}, {}},
        // A number is read whole or not at all: what is written against it, and the words right
        // after it, are read (a unit, "%") or the value is refused with a doubt that quotes them.
        NamedCase{"exponent",
                  "x = 10^4",
                  {},
                  {"x = 10^4: '^4' after 10 is not read; write the number whole, as 10000 or 1e4"}},
        NamedCase{"exponent_spaced",
                  "x = 10 ^ 4",
                  {},
                  {"x = 10 ^ 4: '^ 4' after 10 is not read; write the number whole, as 10000 or 1e4"}},
        NamedCase{"superscript",
                  "x = 10⁴, n = 2",
                  {{"n", F(2)}},
                  {"x = 10⁴: '⁴' after 10 is not read; write the number whole, as 10000 or 1e4"}},
        NamedCase{"times_ten",
                  "x = 2.5x10^3",
                  {},
                  {"x = 2.5x10^3: 'x10^3' after 2.5 is not read; write the number whole, as 2500 or 2.5e3"}},
        NamedCase{"power",
                  "x = 10**4",
                  {},
                  {"x = 10**4: '**4' after 10 is not read; write the number whole, as 10000 or 1e4"}},
        NamedCase{"magnitude_letter",
                  "x = 10k",
                  {},
                  {"x = 10k: 'k' after 10 is not read; write the number whole, as 10000 or 1e4"}},
        NamedCase{"magnitude_word",
                  "x = 1 million and n = 2",
                  {{"n", F(2)}},
                  {"x = 1 million: 'million' after 1 is not read; write the number whole, as 1000000 or 1e6"}},
        NamedCase{"digit_separator",
                  "n_AA = 1_787",
                  {},
                  {"n_AA = 1_787: '_787' after 1 is not read; write the number whole, as 1787"}},
        NamedCase{"thin_blank",
                  "x = 10 000",
                  {},
                  {"x = 10 000: '10 000' has a blank inside one number: write 10000, or give one value"}},
        NamedCase{
            "unknown_unit", "x = 0.1 M", {}, {"x = 0.1 M: 'M' after 0.1 is not read; write only the value of x (x)"}},
        NamedCase{"per_starts_a_unit",
                  "x = 3 per minute",
                  {},
                  {"x = 3 per minute: 'per minute' after 3 is not read; write only the value of x (x)"}},
        // An article after a number leads on to nothing: it is refused with the number, as solving
        // "80 the" refuses it; words that close the sentence are read as nothing.
        NamedCase{"article_alone_after_a_number",
                  "n = 80 the, x = 2",
                  {{"x", F(2)}},
                  {"n = 80 the: 'the' after 80 is not read; write only the value of n (n)"}},
        NamedCase{"closing_words_after_a_number", "x = 80 thank you", {{"x", F(80)}}, {}},
        NamedCase{"other_word",
                  "x = 10 banana",
                  {},
                  {"x = 10 banana: 'banana' after 10 is not read; write only the value of x (x)"}},
        NamedCase{"second_number",
                  "x = 10 4",
                  {},
                  {"x = 10 4: '10 4' has a blank inside one number: write 104, or give one value"}},
        // A quantity with a unit is read, converted or refused where it is solved, as at every door.
        NamedCase{"unit_then_word", "Km = 2 mmol/L extra", {{"Km", T("2 mmol/L extra")}}, {}},
        NamedCase{"percent_glued", "p = 50%", {{"p", F(0.5)}}, {}},
        NamedCase{"prose_after_a_stop_word",
                  "x = 10000 in a population",
                  {},
                  {"x = 10000 in a population: 'in a population' after 10000 is not read; write only the value of "
                   "x (x)"}},
        NamedCase{"number_then_bracket", "(x = 3), n = 2", {{"x", F(3)}, {"n", F(2)}}, {}},
        NamedCase{"number_ends_its_sentence", "x = 3. n = 2", {{"x", F(3)}, {"n", F(2)}}, {}},
        // A value ends at the end of its sentence: the next one is no part of it.
        NamedCase{"text_ends_its_sentence", "label = ATGCGCGA. What is the label?", {{"label", T("ATGCGCGA")}}, {}},
        NamedCase{"text_ends_at_marks", "label = SITTING?! Compute it", {{"label", T("SITTING")}}, {}},
        NamedCase{"point_inside_a_value", "label = A.B C", {{"label", T("A.B C")}}, {}},
        // The tokens of a value are that value: a leaf named like another capability's symbol,
        // with its branch length, is no stated value.
        NamedCase{"symbol_inside_a_value",
                  "label = ((k:1,B:2):3,C:4), x = 3",
                  {{"label", T("((k:1,B:2):3,C:4)")}, {"x", F(3)}},
                  {}},
        // A carrier word standing apart between the symbol and its value is read as "=" is, in any
        // case, for every kind of input; its refusals quote the carrier as written.
        NamedCase{"carrier_is", "x is 3", {{"x", F(3)}}, {}},
        NamedCase{"carrier_of_signed", "x of -2", {{"x", F(-2)}}, {}},
        NamedCase{"carrier_in_capitals", "x EQUALS 4, n to 2", {{"x", F(4)}, {"n", F(2)}}, {}},
        NamedCase{"carrier_list", "counts is [1, 2, 3]", {{"counts", J("[1, 2, 3]")}}, {}},
        NamedCase{"carrier_choice", "method to local", {{"method", T("local")}}, {}},
        NamedCase{"carrier_text_ends_at_next", "label is ACGT, x is 3", {{"label", T("ACGT")}, {"x", F(3)}}, {}},
        NamedCase{"carrier_value_refused",
                  "x is [1, 2]",
                  {},
                  {"x is [1, 2]: '[1, 2]' is not a number; write only the value of x (x)"}},
        NamedCase{"carrier_then_mark",
                  "x is about 3",
                  {},
                  {"x is about 3: 'about' between x and 3 is not read: write the value of x itself, with only "
                   "\"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"}},
        // A text ends where the next input is named with its carrier, a mark after it too.
        NamedCase{"text_ends_at_carried_mark",
                  "label = ACGT, x is := 3",
                  {{"label", T("ACGT")}},
                  {"x is := 3: ':=' between x and 3 is not read: write the value of x itself, with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"}},
        // Symbols that are words of the sentence: after the carrier stands prose, or nothing apart,
        // so no value is read and nothing is refused; nor in a sentence that names no input.
        NamedCase{"stray_prose_after_carrier", "what fraction of n is the sample", {}, {}},
        NamedCase{"stray_clause_after_carrier", "where n of taxa is small", {}, {}},
        NamedCase{"stray_carriers_naming_no_input", "the rate of growth is high", {}, {}},
        NamedCase{"stray_numbers_naming_no_input", "a ratio of 2 to 3", {}, {}},
        // A word alone after a number's symbol and its carrier is written as its value, as after "=":
        // the reader refuses it, so the input is never left unread without a reason.
        NamedCase{"word_for_number_after_carrier",
                  "where n is large",
                  {},
                  {"n is large: 'large' is not a number; write only the value of n (n)"}},
        NamedCase{"letters_for_number_after_each_carrier",
                  "x equals abc, n to abc",
                  {},
                  {"x equals abc: 'abc' is not a number; write only the value of x (x)",
                   "n to abc: 'abc' is not a number; write only the value of n (n)"}},
        // After a choice's symbol and a carrier, any word but prose is written as its value, so the
        // reader refuses what is none of its choices, never a later stage reading the symbol itself.
        NamedCase{"word_no_choice_after_carrier",
                  "the method is fast",
                  {},
                  {"method is fast: one of global, local; got 'fast'"}},
        NamedCase{"mark_for_a_choice_after_carrier",
                  "method of !+percent-",
                  {},
                  {"method of !+percent-: one of global, local; got '!+percent-'"}},
        NamedCase{"number_for_a_choice_after_carrier", "base to 3", {}, {"base to 3: one of e, 2, 10; got '3'"}},
        NamedCase{"capital_word_for_a_choice",
                  "method EQUALS Default",
                  {},
                  {"method EQUALS Default: one of global, "
                   "local; got 'Default'"}},
        NamedCase{"choice_in_words_after_carrier", "form is bias corrected", {{"form", T("bias_corrected")}}, {}},
        NamedCase{
            "choice_in_dashed_words_after_carrier", "form of bias-corrected", {{"form", T("bias_corrected")}}, {}},
        NamedCase{"soft_hyphen_inside_a_choice",
                  "method is lo\u00adcal",
                  {},
                  {"method is lo\u00adcal: 'lo\u00adcal' has an invisible character (a soft hyphen) inside it: write "
                   "the value without it"}},
        NamedCase{"zero_width_space_after_a_choice",
                  "method = local\u200b, x = 1",
                  {{"x", F(1)}},
                  {"method = local\u200b: 'local\u200b' has an invisible character (a zero-width space) inside it: "
                   "write the value without it"}},
        NamedCase{"soft_hyphen_after_the_first_letter",
                  "method to g\u00adlobal",
                  {},
                  {"method to g\u00adlobal: 'g\u00adlobal' has an invisible character (a soft hyphen) inside it: "
                   "write the value without it"}},
        // A choice holds no separator: it ends where the clause's prose begins, as a number does, unless
        // another of its choices stands there.
        NamedCase{
            "choice_before_a_clause", "method = local, where x is the number of taxa", {{"method", T("local")}}, {}},
        NamedCase{
            "carried_choice_before_a_clause", "method is global; so n is the largest", {{"method", T("global")}}, {}},
        NamedCase{"two_choices",
                  "method is global, local",
                  {},
                  {"method is global, local: one of global, local; got "
                   "'global, local'"}},
        NamedCase{"two_choices_in_a_clause",
                  "method = global, which is local",
                  {},
                  {"method = global, which is local: one of global, local; got 'global, which is local'"}},
        // After a number's symbol and a carrier, a value is what is written as one: a mark, a sign, a
        // word holding a digit or spelt as a number, each the reader's to refuse; a plain word is prose.
        NamedCase{"mark_for_a_number_after_carrier",
                  "x is !+percent-",
                  {},
                  {"x is !+percent-: '!+percent-' is not a number; write only the value of x (x)"}},
        NamedCase{"word_with_a_digit_after_carrier",
                  "x of NaNe5",
                  {},
                  {"x of NaNe5: 'NaNe5' is not a number; write only the value of x (x)"}},
        NamedCase{"number_word_after_carrier",
                  "x to inf",
                  {},
                  {"x to inf: 'inf' is not a number; write only the "
                   "value of x (x)"}},
        NamedCase{
            "number_word_in_capitals", "counts EQUALS NaN", {}, {"counts EQUALS NaN: 'NaN' is not a finite number"}},
        NamedCase{"comparison_after_carrier",
                  "x is != 2",
                  {},
                  {"x is != 2: '!=' between x and 2 is not read: write the value of x itself, with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"}},
        NamedCase{"plain_word_for_a_number",
                  "x is Large, n = 2",
                  {{"n", F(2)}},
                  {"x is Large: 'Large' is not a number; write only the value of x (x)"}},
        // What stands between the question's own carrier and a number is the number's text, quoted
        // whole as its reader quotes it; a choice's reader passes over a carrier itself.
        NamedCase{"carrier_then_marks",
                  "x = of about 3",
                  {},
                  {"x = of about 3: 'of about' between x and 3 is not read: write the value of x itself, with only "
                   "\"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"}},
        NamedCase{"two_carriers_then_marks",
                  "x is to at around 3",
                  {},
                  {"x is to at around 3: 'to at around' between x and 3 is not read: write the value of x itself, "
                   "with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"}},
        NamedCase{"carriers_then_marks_before_a_choice",
                  "method is of about local",
                  {},
                  {"method is of about local: 'of about' between method and local is not read: write the value of "
                   "method itself, with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"}},
        NamedCase{"text_ends_before_carried_words_and_a_number",
                  "label = ACGT, x is of about 3",
                  {{"label", T("ACGT")}},
                  {"x is of about 3: 'of about' between x and 3 is not read: write the value of x itself, with only "
                   "\"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"}},
        // A text or a number ends before the next input written with a carrier and marks before its
        // value, which is refused on its own.
        NamedCase{"text_ends_before_a_marked_choice",
                  "label = ACGT, method is about local",
                  {{"label", T("ACGT")}},
                  {"method is about local: 'about' between method and local is not read: write the value of method "
                   "itself, with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"}},
        NamedCase{"number_ends_before_a_marked_choice",
                  "x = 3 and method to at around global",
                  {{"x", F(3)}},
                  {"method to at around global: 'at around' between method and global is not read: write the value "
                   "of method itself, with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"}},
        NamedCase{
            "text_runs_over_prose_after_a_carrier", "label = AC, x is the one", {{"label", T("AC, x is the one")}}, {}},
        NamedCase{"sentence_end_after_carrier", "so what x is? n = 2", {{"n", F(2)}}, {}},
        // A text written before ends where the next input is named with its carrier and such a value.
        NamedCase{"text_ends_before_a_carried_mark",
                  "label = ACGT, x is !+percent-",
                  {{"label", T("ACGT")}},
                  {"x is !+percent-: '!+percent-' is not a number; write only the value of x (x)"}},
        NamedCase{"text_ends_before_a_carried_number_word",
                  "label = ACGT, x is nan",
                  {{"label", T("ACGT")}},
                  {"x is nan: 'nan' is not a number; write only the value of x (x)"}},
        // A capital letter is no article: "A C" is the text, a soft hyphen inside it the reader's to name.
        NamedCase{"capital_letters_after_carrier", "label is A C", {{"label", T("A C")}}, {}},
        NamedCase{"tab_before_capital_letters", "label is\tA C\t, x = 1", {{"label", T("A C")}, {"x", F(1)}}, {}},
        NamedCase{"soft_hyphen_in_a_text_after_carrier",
                  "label is A\u00adTGC",
                  {},
                  {"label is A\u00adTGC: 'A\u00adTGC' has an invisible character (a soft hyphen) inside it: write the "
                   "value without it"}},
        NamedCase{"stray_word_holding_a_short_choice", "the base is the one", {}, {}},
        NamedCase{"choice_inside_a_word",
                  "method is un-local",
                  {},
                  {"method is un-local: one of global, local; got 'un-local'"}},
        NamedCase{"stray_text_prose", "the label is the name", {}, {}},
        NamedCase{"stray_carrier_not_apart", "x is3", {}, {}},
        NamedCase{"stray_separator_after_carrier", "x is, n = 2", {{"n", F(2)}}, {}},
        // A carrier of the planner's sentences only stands in the way here like any other word.
        NamedCase{"planner_carrier",
                  "x should 3",
                  {},
                  {"x should 3: 'should' between x and 3 is not read: write the value of x itself, with only "
                   "\"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Text after a number input's symbol and "=" that is no number leaves the input unread, even when a
// number stands inside that text: the number is not the input's, so it stays unread too.
TEST(NamedValues, TextThatIsNoValueLendsTheInputNoNumber) {
    struct Case {
        const char* question;
        size_t unread;
    };
    const Case cases[] = {{"rate: x = alert(1), y = 2", 0},
                          {"rate: x = z 3, y = 2", 0},
                          {"rate: x = abc7, y = 2", 0},
                          {"rate: x = (4), y = 2", 0}};
    tal::Model model = ask_fixtures::model_of(
        {procedure("cap", "Rate", "r", {in("x", "number", "first"), in("y", "number", "second")}, {out("r", "rate")})});
    SearchIndex index = build_search_index(model);
    for (const Case& c : cases) {
        CandidateReading r = place_values(model, index, model.procedures[0], tokenize_question(c.question));
        EXPECT_EQ(r.needs, Texts{"x"}) << c.question;
        ASSERT_EQ(r.inputs.size(), 1u) << c.question;
        EXPECT_EQ(r.inputs[0].first, "y") << c.question;
        EXPECT_EQ(r.unread, c.unread) << c.question;
        // The text is quoted with what to write; the number inside goes with it.
        ASSERT_FALSE(r.doubts.empty()) << c.question;
        EXPECT_TRUE(r.doubts.front().starts_with("x = ")) << r.doubts.front();
    }
    // A value written for the input afterwards is still read.
    CandidateReading again = place_values(model, index, model.procedures[0],
                                          tokenize_question("rate: x = abc, y = 2, x = 5"));
    EXPECT_TRUE(again.needs.empty());
}

// After its number, or beside its symbol, only the input's own unit is read; a word of its
// meaning ("10 copies") may change what the number means, so it refuses the value. The unit's
// case counts.
TEST(NamedValues, OnlyTheInputsOwnUnitAfterItsNumber) {
    struct Case {
        const char* question;
        PlacedValues placed;
        size_t doubts;
    };
    const Case cases[] = {
        {"n = 10 copies, Na = 100 mM", {{"Na", F(100)}}, 1},
        {"n = 10 gene copy", {}, 1},
        {"Na = 100 MM", {}, 1},
        {"Na = 100 uM", {}, 1},
        {"n = 10 sodium", {}, 1},
        {"d_cM = 50 cM", {{"d_cM", F(50)}}, 0},
        {"d_cM = 50 CM", {}, 1},
        {"d_cM = 50 d", {}, 1},
        {"Na = 100 (mM)", {{"Na", F(100)}}, 0},
        {"Na = 100 [mM]", {{"Na", F(100)}}, 0},
        {"Na (mM) = 100", {{"Na", F(100)}}, 0},
        {"Na [mM] = 100", {{"Na", F(100)}}, 0},
        {"Na (uM) = 100", {}, 1},
        {"n (mM) = 10", {}, 1},
        {"n (gene) = 10", {}, 1},
        {"Na = 100 mM in a tube", {}, 1},
    };
    for (const Case& c : cases) {
        Reader r({procedure("cap", "Cap", "y",
                            {in("n", "integer", "number of sampled gene copies"),
                             in("Na", "number", "sodium concentration in mM"),
                             in("dnac2", "number", "concentration of the less concentrated strand in nM"),
                             in("d_cM", "number", "map distance in centimorgans")},
                            {out("y", "y")})},
                 c.question);
        place_named_values(r.p());
        EXPECT_EQ(r.placed(), c.placed) << c.question;
        EXPECT_EQ(r.doubts().size(), c.doubts) << c.question;
    }
}

// A number refused for what is written after it is used by no stage, and no other number fills
// its input.
TEST(NamedValues, ARefusedNumberIsNeverUsedAlone) {
    tal::Model model = ask_fixtures::model_of(
        {procedure("cap", "Rate", "r", {in("x", "number", "first"), in("y", "number", "second")}, {out("r", "rate")})});
    SearchIndex index = build_search_index(model);
    for (const char* question :
         {"rate: x = 10^4, y = 2", "rate: x = 10 thousand and 7, y = 2", "rate: y = 2, x = 1_000"}) {
        CandidateReading r = place_values(model, index, model.procedures[0], tokenize_question(question));
        EXPECT_EQ(r.needs, Texts{"x"}) << question;
        ASSERT_EQ(r.inputs.size(), 1u) << question;
        EXPECT_EQ(r.inputs[0].first, "y") << question;
        EXPECT_FALSE(r.complete()) << question;
    }
}

TEST(NamedValues, ARefusedValueIsNoValueForLaterStages) {
    Reader r({procedure("cap", "Cap", "y", {in("n", "number", "n")}, {out("y", "y")})}, "n = [1, 2]");
    place_named_values(r.p());
    EXPECT_EQ(r.p().consumed, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(r.p().written_without_value.contains("n"));
}

// The phrase of a number runs to the next separator; words before a following "symbol =" may be
// stop words that say nothing of a value or words of that next input's own meaning ("n = 10 in a
// population of Ne = 10000"), and nothing else may.
TEST(NamedValues, WordsBeforeTheNextSymbolLeadToIt) {
    struct Case {
        const char* question;
        PlacedValues placed;
        size_t doubts;
    };
    const Case cases[] = {
        {"n = 10 in a population of Ne = 10000", {{"n", F(10)}, {"Ne", F(10000)}}, 0},
        {"n = 10 Ne = 10000", {{"n", F(10)}, {"Ne", F(10000)}}, 0},
        {"Ne = 10000 with n = 10", {{"n", F(10)}, {"Ne", F(10000)}}, 0},
        {"Ne = 10000 of the sampled gene copies n = 10", {{"n", F(10)}, {"Ne", F(10000)}}, 0},
        // A magnitude, glued or apart, a unit, a number.
        {"Ne = 10k with n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 k n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 thousand n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 Morgans n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 nM n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 per n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 4 n = 10", {{"n", F(10)}}, 1},
        // A bound, an approximation, a range, a negation.
        {"Ne = 10 or less n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 or so n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 at least n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 up to n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 more than n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 about n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 not n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 without n = 10", {{"n", F(10)}}, 1},
        // Only the words that join a value to the next one pass: any other bound, estimate, share or
        // range word is read as what it says, whether or not anyone has written it before.
        {"Ne = 10 circa n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 give or take n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 tops n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 apiece n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 plus n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 each n = 10", {{"n", F(10)}}, 1},
        {"Ne = 10 only n = 10", {{"n", F(10)}}, 1},
        // Words of the capability that are not the next input's: its name, its own meaning.
        {"Ne = 10 coalescent n = 10", {{"n", F(10)}}, 1},
        {"n = 10 copies Ne = 10000", {{"Ne", F(10000)}}, 1},
        {"n = 10 population copies Ne = 10000", {{"Ne", F(10000)}}, 1},
        {"n = 10 in a population of zz = 3", {}, 1},
        {"n = 10 in a banana of Ne = 10000", {{"Ne", F(10000)}}, 1},
        {"n = 10, Ne = 10000 in a population", {{"n", F(10)}}, 1},
        {"n = 10 and Ne = 10000 after doubling", {{"n", F(10)}}, 1},
        {"n = 10, Ne = approx. 10000", {{"n", F(10)}}, 1},
        {"n = 10, Ne = 10,000", {{"n", F(10)}}, 1},
        {"n = 10; Ne = 10000 (about)", {{"n", F(10)}}, 1},
    };
    for (const Case& c : cases) {
        Reader r({procedure("cap", "Coalescent times", "t",
                            {in("n", "integer", "number of sampled gene copies"),
                             in("Ne", "number", "effective population size")},
                            {out("t", "time")})},
                 c.question);
        place_named_values(r.p());
        EXPECT_EQ(r.placed(), c.placed) << c.question;
        EXPECT_EQ(r.doubts().size(), c.doubts) << c.question;
    }
}

// After a list's closing bracket nothing is read, as at every door; words without meaning are
// read as nothing, and so are the words that lead to a following "symbol =".
TEST(NamedValues, AfterAListNothingIsRead) {
    struct Case {
        const char* question;
        PlacedValues placed;
        const char* doubt;  // the start of the one doubt, or none
    };
    const Case cases[] = {
        {"sizes = [5, 12, 6]", {{"sizes", J("[5, 12, 6]")}}, nullptr},
        {"sizes = [5, 12, 6] please", {{"sizes", J("[5, 12, 6]")}}, nullptr},
        // A list is the whole text, as every door reads it: its unit after it is not read either.
        {"times = [1, 2] hours, sizes = [5, 6]",
         {{"sizes", J("[5, 6]")}},
         "times = [1, 2] hours: 'hours' after the list is not read"},
        {"sizes = [5, 12, 6] for the time steps t = 3", {{"sizes", J("[5, 12, 6]")}, {"t", F(3)}}, nullptr},
        {"sizes = [5, 12, 6] of individuals t = 3",
         {{"t", F(3)}},
         "sizes = [5, 12, 6] of individuals: 'of individuals'"},
        {"sizes = [5, 12, 6] thousand",
         {},
         "sizes = [5, 12, 6] thousand: 'thousand' after the list is not read; write each number whole"},
        {"sizes = [5, 12, 6] in thousands, t = 3", {{"t", F(3)}}, "sizes = [5, 12, 6] in thousands: 'in thousands'"},
        {"sizes = [5, 12, 6] k", {}, "sizes = [5, 12, 6] k: 'k'"},
        {"sizes = [5, 12, 6] hundreds", {}, "sizes = [5, 12, 6] hundreds: 'hundreds'"},
        {"sizes = [5, 12, 6] dying, t = 3",
         {{"t", F(3)}},
         "sizes = [5, 12, 6] dying: 'dying' after the list is not read; write only the list of sizes (numbers of "
         "individuals in successive generations)"},
        {"sizes = [5, 12, 6] individuals", {}, "sizes = [5, 12, 6] individuals: 'individuals'"},
        {"sizes = [5, 12, 6] mM", {}, "sizes = [5, 12, 6] mM: 'mM'"},
        {"D = [[0, 1], [1, 0]] similarities", {}, "D = [[0, 1], [1, 0]] similarities: 'similarities'"},
        {"sizes = [5, 12, 6] thousand t = 3", {{"t", F(3)}}, "sizes = [5, 12, 6] thousand: 'thousand'"},
    };
    for (const Case& c : cases) {
        Reader r({procedure("cap", "Cap", "y",
                            {in("sizes", "vector", "numbers of individuals in successive generations"),
                             in("times", "vector", "sampling times in hours"), in("D", "matrix", "distance matrix"),
                             in("t", "number", "number of time steps")},
                            {out("y", "y")})},
                 c.question);
        place_named_values(r.p());
        EXPECT_EQ(r.placed(), c.placed) << c.question;
        if (c.doubt == nullptr) {
            EXPECT_TRUE(r.doubts().empty()) << c.question << ": " << r.doubts().front();
        } else {
            ASSERT_EQ(r.doubts().size(), 1u) << c.question;
            EXPECT_TRUE(r.doubts().front().starts_with(c.doubt)) << r.doubts().front();
            // The refused list is no stated list for a later stage.
            EXPECT_TRUE(read_stated_lists(r.p()).empty()) << c.question;
        }
    }
}

// What a refusal says to write: never a piece of the symbol as a unit, and with two units for one
// value, both of them.
TEST(NamedValues, MessagesThatCanBeFollowed) {
    struct Case {
        const char* question;
        const char* doubt;
    };
    const Case cases[] = {
        {"N_m = 5 males, N_f = 50",
         "N_m = 5 males: 'males' after 5 is not read; write only the value of N_m "
         "(number of breeding males)"},
        {"N_f = 5 females",
         "N_f = 5 females: 'females' after 5 is not read; write only the value of N_f (number of "
         "breeding females)"},
        {"n_AA = 5 homozygotes",
         "n_AA = 5 homozygotes: 'homozygotes' after 5 is not read; write only the value of "
         "n_AA (number of AA individuals)"},
        {"mu_max = 0.5 fast",
         "mu_max = 0.5 fast: 'fast' after 0.5 is not read; write only the value of mu_max "
         "(maximum specific growth rate (1/time))"},
        {"d_cM = 0.35 Morgans",
         "d_cM = 0.35 Morgans: 'Morgans' after 0.35 is not read; write the value in "
         "centimorgans, the unit of d_cM"},
        {"dnac1 (nM) = 25 mM dnac2 = 25",
         "dnac1 = 25 mM: 'nM' beside dnac1 and 'mM' after 25 are two units for one "
         "value; write one"},
    };
    for (const Case& c : cases) {
        Reader r(
            {procedure(
                "cap", "Cap", "y",
                {in("N_m", "integer", "number of breeding males"), in("N_f", "integer", "number of breeding females"),
                 in("n_AA", "integer", "number of AA individuals"),
                 in("mu_max", "number", "maximum specific growth rate (1/time)"),
                 in("d_cM", "number", "map distance in centimorgans"), in("Na", "number", "sodium concentration in mM"),
                 in("dnac1", "number", "concentration of one strand in nM"),
                 in("dnac2", "number", "concentration of the other strand in nM")},
                {out("y", "y")})},
            c.question);
        place_named_values(r.p());
        ASSERT_FALSE(r.doubts().empty()) << c.question;
        EXPECT_EQ(r.doubts().front(), c.doubt);
    }
}

// A piece of the next input's symbol is that input's name, no unit; the unit beside a symbol may be
// written again after the number.
TEST(NamedValues, TheNextInputsNameAndTheSameUnitTwice) {
    struct Case {
        const char* question;
        PlacedValues placed;
        size_t doubts;
    };
    const Case cases[] = {
        {"n_AA = 298 of the Aa n_Aa = 489", {{"n_AA", F(298)}, {"n_Aa", F(489)}}, 0},
        // A piece of the symbol after the number is no unit: n_AA takes a plain number.
        {"n_AA = 298 AA n_Aa = 489", {{"n_Aa", F(489)}}, 1},
        {"n_AA = 298 aa n_Aa = 489", {{"n_Aa", F(489)}}, 1},
        {"dnac1 (nM) = 25 nM dnac2 = 25", {{"dnac1", F(25)}, {"dnac2", F(25)}}, 0},
        {"dnac1 = 25 nM dnac2 = 25", {{"dnac1", F(25)}, {"dnac2", F(25)}}, 0},
        {"dnac1 = 25 mM dnac2 = 25", {{"dnac2", F(25)}}, 1},
        {"Na = 50 nM dnac1 = 25", {{"dnac1", F(25)}}, 1},
    };
    for (const Case& c : cases) {
        Reader r({procedure("cap", "Cap", "y",
                            {in("n_AA", "integer", "number of AA individuals"),
                             in("n_Aa", "integer", "number of Aa individuals"),
                             in("Na", "number", "sodium concentration in mM"),
                             in("dnac1", "number", "concentration of one strand in nM"),
                             in("dnac2", "number", "concentration of the other strand in nM")},
                            {out("y", "y")})},
                 c.question);
        place_named_values(r.p());
        EXPECT_EQ(r.placed(), c.placed) << c.question;
        EXPECT_EQ(r.doubts().size(), c.doubts) << c.question;
    }
}

// ---- stated lists ----

struct ListCase {
    const char* name;
    std::vector<tal::ProcedureInput> inputs;
    const char* question;
    PlacedValues placed;
    Texts doubts;
    size_t unread = 0;
};
class StatedLists : public ::testing::TestWithParam<ListCase> {};
TEST_P(StatedLists, ReadAndPlaced) {
    const auto& c = GetParam();
    Reader r({procedure("cap", "Cap", "y", c.inputs, {out("y", "y")})}, c.question);
    place_lists(read_stated_lists(r.p()), r.p());
    EXPECT_EQ(r.placed(), c.placed);
    EXPECT_EQ(r.doubts(), c.doubts);
    EXPECT_EQ(r.p().reading.unread, c.unread);
}
const std::vector<tal::ProcedureInput> one_vector{in("v", "vector", "values")};
const std::vector<tal::ProcedureInput> x_and_y{in("x", "vector", "x values"), in("y", "vector", "y values")};
const std::vector<tal::ProcedureInput> vector_then_matrix{in("v", "vector", "weights"), in("m", "matrix", "table")};
INSTANTIATE_TEST_SUITE_P(
    Table, StatedLists,
    ::testing::Values(
        ListCase{"run_with_last_and", one_vector, "counts 1, 2, 3 and 4", {{"v", J("[1, 2, 3, 4]")}}, {}},
        ListCase{"run_cut_by_comma_after_and", one_vector, "counts 1, 2 and 3, 5", {}, {}},
        ListCase{"no_commas_no_run", one_vector, "counts 1 2 3", {}, {}},
        ListCase{"run_of_two", one_vector, "5 and 7", {}, {}},
        ListCase{"bracketed", one_vector, "counts [1, 2, 3]", {{"v", J("[1, 2, 3]")}}, {}},
        ListCase{"bracketed_with_its_word_after", one_vector, "[1, 2, 3] counts", {{"v", J("[1, 2, 3]")}}, {}},
        ListCase{
            "bracketed_with_a_magnitude",
            one_vector,
            "counts [1, 2, 3] thousand",
            {},
            {"[1, 2, 3] thousand: 'thousand' after the list is not read; write each number whole, in figures"}},
        ListCase{
            "bracketed_in_thousands",
            one_vector,
            "counts [1, 2, 3] in thousands",
            {},
            {"[1, 2, 3] in thousands: 'in thousands' after the list is not read; write each number whole, in "
             "figures"}},
        ListCase{"bracketed_without_list_input", {in("n", "number", "n")}, "counts [1, 2, 3]", {}, {}, 1},
        ListCase{"not_numbers", one_vector, "[a, b]", {}, {"a list that is not a list of numbers"}},
        ListCase{"not_finite", one_vector, "counts [1, 1e400] and [2, 3]", {{"v", J("[2, 3]")}}, {}, 1},
        ListCase{"pairs",
                 one_vector,
                 "(1, 2) and (3, 4)",
                 {{"v", J("[1, 2]")}},
                 {"points written as pairs are read only by a documented form",
                  "points written as pairs are read only by a documented form"},
                 1},
        ListCase{"by_words_in_order",
                 x_and_y,
                 "x values [1, 2, 3] and y values [4, 5, 6]",
                 {{"x", J("[1, 2, 3]")}, {"y", J("[4, 5, 6]")}},
                 {}},
        ListCase{"by_words",
                 x_and_y,
                 "y values [4, 5, 6] and x values [1, 2, 3]",
                 {{"x", J("[1, 2, 3]")}, {"y", J("[4, 5, 6]")}},
                 {}},
        ListCase{"words_unclear",
                 x_and_y,
                 "x and y values [1, 2, 3] and [4, 5, 6]",
                 {{"x", J("[1, 2, 3]")}, {"y", J("[4, 5, 6]")}},
                 {"which list is which is not clear from the words before them"}},
        ListCase{"matrix_stops_at_required_vector",
                 vector_then_matrix,
                 "[[1, 2], [3, 4]] then [5, 6]",
                 {{"v", J("[5, 6]")}},
                 {},
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatedLists, RunStopsBeforeANumberWithoutJsonForm) {
    Reader r({procedure("cap", "Cap", "y", one_vector, {out("y", "y")})}, "1, 2, 3, 1e400, 5");
    place_lists(read_stated_lists(r.p()), r.p());
    EXPECT_EQ(r.placed(), (PlacedValues{{"v", J("[1, 2, 3]")}}));
}

// ---- stated numbers ----

struct NumberCase {
    const char* name;
    std::vector<tal::ProcedureInput> inputs;
    std::vector<tal::ProcedureOutput> outputs;
    const char* question;
    PlacedValues placed;
    Texts doubts;
    size_t unread = 0;
};
class StatedNumbers : public ::testing::TestWithParam<NumberCase> {};
TEST_P(StatedNumbers, PlacedByKindAndWords) {
    const auto& c = GetParam();
    Reader r({procedure("cap", "Cap", "y", c.inputs, c.outputs)}, c.question);
    place_numbers(r.p());
    EXPECT_EQ(r.placed(), c.placed);
    EXPECT_EQ(r.doubts(), c.doubts);
    EXPECT_EQ(r.p().reading.unread, c.unread);
}
const std::vector<tal::ProcedureOutput> plain_output{out("y", "outcome")};
INSTANTIATE_TEST_SUITE_P(
    Table, StatedNumbers,
    ::testing::Values(
        // "%" is read as every door reads it: only for a share, and then divided by 100.
        NumberCase{"percent_of_a_rate",
                   {in("r", "number", "growth rate")},
                   plain_output,
                   "growth rate of 50 %",
                   {},
                   {"50 %: '50 %' is a percentage, but r (growth rate) is no fraction: write its value without '%'"},
                   1},
        NumberCase{"percent_of_a_percent",
                   {in("r", "number", "percent identity")},
                   plain_output,
                   "percent identity of 50 %",
                   {{"r", F(0.5)}},
                   {}},
        NumberCase{"percent_of_a_fraction",
                   {in("X", "number", "fraction of substrate converted (0 to 1, or a percentage)")},
                   plain_output,
                   "fraction of substrate converted of 0.5%",
                   {{"X", F(0.005)}},
                   {}},
        // A mark between the carrier and the number says it is not the value.
        NumberCase{"estimate_after_the_carrier",
                   {in("Km", "number", "Michaelis constant")},
                   plain_output,
                   "Michaelis constant of about 2",
                   {},
                   {"about 2: 'about' between Km and 2 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"},
                   1},
        // Every word between the carrier and the number is judged, however many stand there.
        NumberCase{"two_words_after_the_carrier",
                   {in("Km", "number", "Michaelis constant")},
                   plain_output,
                   "Michaelis constant of very nearly 2",
                   {},
                   {"very nearly 2: 'very nearly' between Km and 2 is not read: write the value of Km itself, with "
                    "only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"},
                   1},
        NumberCase{"estimates_in_a_row_after_the_carrier",
                   {in("Km", "number", "Michaelis constant")},
                   plain_output,
                   "Michaelis constant is roughly about 2",
                   {},
                   {"roughly about 2: 'roughly about' between Km and 2 is not read: write the value of Km itself, "
                    "with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"},
                   1},
        NumberCase{"sign_before_the_number",
                   {in("Km", "number", "Michaelis constant")},
                   plain_output,
                   "Michaelis constant \u2248 2",
                   {},
                   {"\u2248 2: '\u2248' between Km and 2 is not read: write the value of Km itself, with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it"},
                   1},
        NumberCase{"integer_takes_whole",
                   {in("n", "integer", "sample size")},
                   plain_output,
                   "sample size 12",
                   {{"n", I(12)}},
                   {}},
        NumberCase{"integer_refuses_fraction",
                   {in("n", "integer", "sample size")},
                   plain_output,
                   "sample size 3.5",
                   {},
                   {},
                   1},
        NumberCase{"integer_refuses_percent",
                   {in("n", "integer", "sample size")},
                   plain_output,
                   "sample size 50 %",
                   {},
                   {},
                   1},
        NumberCase{"integer_refuses_too_large",
                   {in("n", "integer", "sample size")},
                   plain_output,
                   "sample size 1e30",
                   {},
                   {},
                   1},
        NumberCase{"not_finite_is_unread", {in("x", "number", "rate")}, plain_output, "rate 1e400", {}, {}, 1},
        NumberCase{"unit_of_kind",
                   {concentration("S", "substrate concentration")},
                   plain_output,
                   "substrate 2 mmol/L",
                   {{"S", T("2 mmol/L")}},
                   {}},
        NumberCase{"dimensioned_needs_unit",
                   {concentration("S", "substrate concentration")},
                   plain_output,
                   "substrate 2",
                   {},
                   {},
                   1},
        // A number is read whole here too: never as its first number.
        NumberCase{"exponent_is_no_value",
                   {in("x", "number", "rate")},
                   plain_output,
                   "rate 10 ^ 3",
                   {},
                   {"10 ^ 3: '^ 3' after 10 is not read; write the number whole, as 1000 or 1e3"},
                   1},
        NumberCase{"magnitude_is_not_dropped",
                   {in("x", "number", "rate")},
                   plain_output,
                   "rate 10 thousand",
                   {},
                   {"10 thousand: 'thousand' after 10 is not read; write the number whole, as 10000 or 1e4"},
                   1},
        // What stands after the number is read with it by the one reader of a value's text, or
        // refused with that reader's reason.
        NumberCase{"percent_word_of_a_fraction",
                   {in("p", "number", "proportion of carriers")},
                   plain_output,
                   "proportion of carriers 5 percent",
                   {{"p", F(0.05)}},
                   {}},
        NumberCase{"percent_word_of_no_fraction",
                   {in("x", "number", "rate")},
                   plain_output,
                   "rate 5 percent",
                   {},
                   {"5 percent: '5 percent' is a percentage, but x (rate) is no fraction: write its value without '%'"},
                   1},
        NumberCase{"fraction_is_not_read",
                   {in("x", "number", "rate")},
                   plain_output,
                   "rate 7/20",
                   {},
                   {"7/20: '7/20' is a fraction: write it as one number, 0.35"},
                   2},
        NumberCase{"word_after_is_not_read",
                   {in("x", "number", "rate")},
                   plain_output,
                   "rate 10 banana",
                   {},
                   {"10 banana: 'banana' after 10 is not read; write only the value of x (rate)"},
                   1},
        NumberCase{"word_of_the_meaning_after",
                   {in("n", "integer", "number of gene copies")},
                   plain_output,
                   "gene copies 12 copies",
                   {{"n", I(12)}},
                   {}},
        NumberCase{"prose_after_a_stop_word",
                   {in("x", "number", "rate")},
                   plain_output,
                   "rate 10 in total",
                   {{"x", F(10)}},
                   {}},
        NumberCase{
            "fallback_into_generic_input", {in("x", "number", "value")}, plain_output, "use 7", {{"x", F(7)}}, {}},
        NumberCase{
            "no_fallback_when_words_name_output", {in("x", "number", "value")}, plain_output, "outcome 7", {}, {}, 1},
        NumberCase{"no_fallback_into_meaningful_input", {in("x", "number", "rate")}, plain_output, "use 7", {}, {}, 1},
        NumberCase{"words_describe_a_result",
                   {in("m", "number", "richness")},
                   {out("est", "estimated richness")},
                   "the estimated richness is 40",
                   {{"m", F(40)}},
                   {"the words before 40 describe a result, not m"}},
        NumberCase{"two_numbers_by_words",
                   {in("a", "number", "rate"), in("b", "number", "time")},
                   plain_output,
                   "time 4 and rate 2",
                   {{"a", F(2)}, {"b", F(4)}},
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- values after an input's meaning ----

// Inputs named by their meaning, as a pack names them: a note in brackets, a unit after "in",
// a whole number, two meanings that differ only in the case of one word, a meaning that holds a
// bound word ("less"), and a choice.
const std::vector<tal::ProcedureInput> meaning_inputs{
    in("k", "integer", "k-mer length"),
    in("Km", "number", "Michaelis constant (concentration)"),
    in("Vmax", "number", "maximum rate (concentration per time)"),
    in("X", "number", "fraction of substrate converted (0 to 1, or a percentage)"),
    in("Na", "number", "sodium concentration in mM"),
    in("n_AB", "number", "number of AB haplotypes"),
    in("n_ab", "number", "number of ab haplotypes"),
    choice("map", {"haldane", "kosambi"}),
};

std::string not_between(const char* mark, const char* symbol, const char* number) {
    return fmt::format(
        "'{}' between {} and {} is not read: write the value of {} itself, with only \"=\", \":\", \"is\", \"of\", \"to\" or \"equals\" before it",
        mark, symbol, number, symbol);
}

struct MeaningCase {
    const char* name;
    const char* question;
    PlacedValues placed;
    Texts doubts;
};
class MeaningValues : public ::testing::TestWithParam<MeaningCase> {};
// The stated numbers run after the door, as they do in a reading: a number the door refused is
// never theirs to place.
TEST_P(MeaningValues, ReadWholeByTheOneReader) {
    const auto& c = GetParam();
    Reader r({procedure("cap", "Cap", "y", meaning_inputs, plain_output)}, c.question);
    place_meaning_values(r.p());
    place_numbers(r.p());
    EXPECT_EQ(r.placed(), c.placed);
    EXPECT_EQ(r.doubts(), c.doubts);
}
INSTANTIATE_TEST_SUITE_P(
    Table, MeaningValues,
    ::testing::Values(
        MeaningCase{"number_after_of", "with a k-mer length of 2", {{"k", I(2)}}, {}},
        MeaningCase{"number_after_is", "the Michaelis constant is 3", {{"Km", F(3)}}, {}},
        MeaningCase{"percent_of_a_fraction", "with a fraction of substrate converted of 0.5%", {{"X", F(0.005)}}, {}},
        MeaningCase{"percent_word_of_a_fraction", "fraction of substrate converted is 20 percent", {{"X", F(0.2)}}, {}},
        MeaningCase{"politeness_after_the_value",
                    "with a k-mer length of 2 please and a Michaelis constant of 3 thanks",
                    {{"k", I(2)}, {"Km", F(3)}},
                    {}},
        MeaningCase{"politeness_against_the_value",
                    "with a k-mer length of 2please",
                    {},
                    {"2please: 'please' after 2 is not read; write only the value of k (k-mer length)"}},
        MeaningCase{"named_without_its_unit", "with a sodium concentration of 50", {{"Na", F(50)}}, {}},
        MeaningCase{"unit_in_brackets", "with a sodium concentration of 50 [mM]", {{"Na", F(50)}}, {}},
        MeaningCase{"named_with_its_unit", "with a sodium concentration in mM of 50", {{"Na", F(50)}}, {}},
        MeaningCase{"case_tells_two_meanings_apart",
                    "the number of ab haplotypes is 40, the number of AB haplotypes is 10",
                    {{"n_ab", F(40)}, {"n_AB", F(10)}},
                    {}},
        MeaningCase{"two_meanings_joined_by_and",
                    "with a Michaelis constant of 2 and a maximum rate of 10",
                    {{"Km", F(2)}, {"Vmax", F(10)}},
                    {}},
        MeaningCase{"words_leading_to_the_next_value",
                    "with a Michaelis constant of 2 for a maximum rate 10",
                    {{"Km", F(2)}, {"Vmax", F(10)}},
                    {}},
        MeaningCase{"words_naming_a_choice_after_the_value",
                    "with a Michaelis constant of 2 with the kosambi map",
                    {{"Km", F(2)}},
                    {}},
        MeaningCase{"words_naming_nothing_after_the_value",
                    "with a Michaelis constant of 2 in total",
                    {},
                    {"2 in total: 'in total' after 2 is not read; write only the value of Km (Michaelis constant "
                     "(concentration))"}},
        MeaningCase{
            "other_words_before_the_next_value",
            "with a Michaelis constant of 2 or a maximum rate of 10",
            {{"Vmax", F(10)}},
            {"2 or: 'or' after 2 is not read; write only the value of Km (Michaelis constant (concentration))"}},
        MeaningCase{"magnitude_before_the_next_value",
                    "with a Michaelis constant of 2 thousand maximum rate 10",
                    {{"Vmax", F(10)}},
                    {"2 thousand: 'thousand' after 2 is not read; write the number whole, as 2000 or 2e3"}},
        // Whatever stands after the carrier is the reader's to read with the number, or to refuse.
        MeaningCase{"assignment_mark", "with a k-mer length of := 2", {}, {":= 2: " + not_between(":=", "k", "2")}},
        MeaningCase{
            "mark_before_the_carrier_sign", "the k-mer length is =: 2", {}, {"=: 2: " + not_between("=:", "k", "2")}},
        MeaningCase{"double_equals", "with a k-mer length of == 2", {}, {"== 2: " + not_between("==", "k", "2")}},
        MeaningCase{
            "at_most_sign", "the k-mer length is \u2264 2", {}, {"\u2264 2: " + not_between("\u2264", "k", "2")}},
        MeaningCase{
            "at_least_sign", "the k-mer length is \u2265 2", {}, {"\u2265 2: " + not_between("\u2265", "k", "2")}},
        MeaningCase{"other_at_least_sign",
                    "the Michaelis constant is \u2a7e 2",
                    {},
                    {"\u2a7e 2: " + not_between("\u2a7e", "Km", "2")}},
        MeaningCase{"about_sign_against_the_number",
                    "with a Michaelis constant of \u22482",
                    {},
                    {"\u22482: " + not_between("\u2248", "Km", "2")}},
        MeaningCase{"not_equal", "with a Michaelis constant of != 2", {}, {"!= 2: " + not_between("!=", "Km", "2")}},
        MeaningCase{"second_carrier",
                    "with a Michaelis constant of of about 2",
                    {},
                    {"of about 2: " + not_between("of about", "Km", "2")}},
        MeaningCase{"number_in_brackets",
                    "the k-mer length is (2)",
                    {},
                    {"(2): '(2)' is not a number; write only the value of k (k-mer length)"}},
        MeaningCase{"number_in_a_list",
                    "with a k-mer length of [2]",
                    {},
                    {"[2]: '[2]' is not a number; write only the value of k (k-mer length)"}},
        MeaningCase{"bound_after_the_number",
                    "with a sodium concentration of 50 or less",
                    {},
                    {"50 or less: 'or less' after 50 is not read; write the value in mM, the unit of Na"}},
        MeaningCase{"bound_words_after_the_number",
                    "with a sodium concentration of 50 at most",
                    {},
                    {"50 at most: 'at most' after 50 is not read; write the value in mM, the unit of Na"}},
        MeaningCase{"word_after_the_number",
                    "the number of AB haplotypes is 40 AB",
                    {},
                    {"40 AB: 'AB' after 40 is not read; write only the value of n_AB (number of AB haplotypes)"}},
        MeaningCase{"word_against_the_number",
                    "the number of AB haplotypes is 40AB",
                    {},
                    {"40AB: 'AB' after 40 is not read; write only the value of n_AB (number of AB haplotypes)"}},
        MeaningCase{"suffix_against_the_number",
                    "with a k-mer length of 2-ish",
                    {},
                    {"2-ish: '-ish' after 2 is not read; write only the value of k (k-mer length)"}},
        MeaningCase{"blank_inside_the_number",
                    "with a k-mer length of 0. 5",
                    {},
                    {"0. 5: '0. 5' has a blank inside one number: write 0.5, or give one value"}},
        MeaningCase{"word_alone",
                    "the Michaelis constant is nan",
                    {},
                    {"nan: 'nan' is not a number; write only the value of Km (Michaelis constant (concentration))"}},
        // A whole number's check is the capability's, as after "k =": "2.5" goes on as typed, to be refused there.
        MeaningCase{"whole_number_written_as_a_fraction", "with a k-mer length of 2.5", {{"k", T("2.5")}}, {}},
        // Words that go on to name something else are no value of the input.
        MeaningCase{"stop_word_after_the_carrier", "what is the k-mer length of this sequence", {}, {}},
        MeaningCase{"another_name_after_the_carrier", "the Michaelis constant of a reaction of 20 s", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- choices and collection ----

struct ChoiceCase {
    const char* name;
    std::vector<std::string> choices;
    const char* question;
    PlacedValues placed;
    Texts doubts;
};
class Choices : public ::testing::TestWithParam<ChoiceCase> {};
TEST_P(Choices, NamedInTheQuestion) {
    const auto& c = GetParam();
    Reader r({procedure("cap", "Cap", "y", {choice("gap", c.choices)}, {out("y", "y")})}, c.question);
    place_choices(r.p());
    EXPECT_EQ(r.placed(), c.placed);
    EXPECT_EQ(r.doubts(), c.doubts);
}
INSTANTIATE_TEST_SUITE_P(
    Table, Choices,
    ::testing::Values(
        ChoiceCase{"whole_words",
                   {"global", "local", "semiglobal"},
                   "score using semiglobal alignment of x",
                   {{"gap", T("semiglobal")}},
                   {}},
        ChoiceCase{
            "two_written", {"linear", "affine"}, "linear or affine gaps", {}, {"several values of gap are written"}},
        ChoiceCase{"plural_found_normalized", {"gap", "none"}, "with gaps", {{"gap", T("gap")}}, {}},
        ChoiceCase{"phrase_choice",
                   {"bias_corrected", "classic"},
                   "the bias corrected form",
                   {{"gap", T("bias_corrected")}},
                   {}},
        ChoiceCase{"written_as_one_word",
                   {"bias_corrected", "classic"},
                   "the biascorrected form",
                   {{"gap", T("bias_corrected")}},
                   {}},
        ChoiceCase{"plural_written_with_a_dash", {"open_gap", "none"}, "with open-gaps", {{"gap", T("open_gap")}}, {}},
        ChoiceCase{"letters_inside_a_word", {"e", "2"}, "make sure", {}, {}},
        ChoiceCase{"none_written", {"linear", "affine"}, "plain", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A choice written for its symbol and refused is no choice the question names elsewhere.
TEST(Choices, ARefusedChoiceIsNoneNamed) {
    for (const char* question : {"gap is about linear", "gap ≈ linear, with linear gaps", "gap = linear-ish"}) {
        Reader r({procedure("cap", "Cap", "y", {choice("gap", {"linear", "affine"})}, {out("y", "y")})}, question);
        place_named_values(r.p());
        place_choices(r.p());
        EXPECT_TRUE(r.placed().empty()) << question;
        EXPECT_EQ(r.doubts().size(), 1u) << question;
    }
}

TEST(CollectReading, PackOrderNeedsAndMentionedOptionalInput) {
    Reader r({procedure("cap", "Cap", "y",
                        {in("a", "number", "a"), in("b", "number", "b"), in("c", "number", "c"),
                         in("pseudo", "number", "pseudocount added to every count", false)},
                        {out("y", "y")})},
             "with a pseudocount");
    r.p().placed = {{"b", F(2)}, {"a", F(1)}};
    collect_reading(r.p());
    EXPECT_EQ(r.p().reading.inputs, (tal::InputList{{"a", F(1)}, {"b", F(2)}}));
    EXPECT_EQ(r.p().reading.needs, Texts{"c"});
    EXPECT_EQ(r.doubts(), Texts{"the question mentions 'pseudocount' of the optional input pseudo, which is not read"});
}

TEST(CheckAskedResult, UnsaidHeadWordOfTheTarget) {
    Reader r({procedure("cap", "Cap", "chao1", {},
                        {out("chao1", "Chao1 estimated richness"), out("s", "observed species")})},
             "what is the estimated richness?");
    check_asked_result(r.p());
    EXPECT_EQ(r.p().reading.target, "chao1");
    EXPECT_EQ(r.doubts(), Texts{"the result is the 'chao1' one, which the question does not say"});

    Reader none({procedure("cap", "Cap", "y", {}, {out("y", "y"), out("z", "z")})}, "hello there");
    check_asked_result(none.p());
    EXPECT_EQ(none.doubts(), Texts{"the question does not name a result this capability gives"});
}

// ---- foreign and distinguishing words ----

tal::Procedure richness(const char* key, const char* name, const char* keyword) {
    tal::Procedure p = procedure(key, name, "s", {in("counts", "vector", "counts")}, {out("s", "estimated richness")});
    p.keywords = {keyword};
    return p;
}

struct ForeignCase {
    const char* name;
    const char* question;
    Texts doubts;
};
class ForeignWords : public ::testing::TestWithParam<ForeignCase> {};
TEST_P(ForeignWords, WordsTheCapabilityLacks) {
    const auto& c = GetParam();
    std::vector<tal::Procedure> procedures{
        richness("chao", "Chao1 richness", "singletons"), richness("ace", "ACE richness", "rare"),
        procedure("ratio", "Odds ratio", "r", {in("a", "number", "a")}, {out("r", "ratio")})};
    for (int i = 0; i < 20; ++i)  // common words: in most capabilities
        procedures.push_back(
            procedure(("filler" + std::to_string(i)).c_str(), "Filler richness estimate", "f", {}, {out("f", "f")}));
    Reader r(procedures, c.question);
    check_foreign_words(r.p());
    EXPECT_EQ(r.doubts(), c.doubts);
}
INSTANTIATE_TEST_SUITE_P(
    Table, ForeignWords,
    ::testing::Values(ForeignCase{"acronym_of_another_capability",
                                  "Compute the ACE estimate for counts [1, 2]",
                                  {"the question asks about 'ace', which this capability does not mention"}},
                      ForeignCase{"acronym_nobody_has", "XYZ plot: what is the richness", {}},
                      ForeignCase{"capitals_in_the_asked_span",
                                  "what is the XYZ richness",
                                  {"the question asks about 'xyz', which this capability does not mention"}},
                      ForeignCase{"arithmetic_word",
                                  "what is the ratio of counts",
                                  {"the question asks about 'ratio', which this capability does not mention"}},
                      ForeignCase{"symbol_character",
                                  "what is x / y",
                                  {"the question asks about '/', which this capability does not mention"}},
                      ForeignCase{"common_word_passes", "what is the estimate", {}},
                      ForeignCase{"own_words", "what is the chao1 richness", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A sequence written as the value of an input is a value, not a word the capability lacks, even
// when another capability's examples hold the same letters.
TEST(ForeignWords, AValueIsNoForeignWord) {
    tal::Procedure gc = procedure("gc", "GC content", "gc_fraction", {in("seq", "text", "DNA sequence")},
                                  {out("gc_fraction", "fraction of G and C")});
    tal::Procedure other = procedure("sites", "Restriction sites", "n", {in("seq", "text", "DNA sequence")},
                                     {out("n", "sites")});
    other.templates = {"Restriction sites: seq = ATGCGCGATTAACCGG"};
    // A mark inside a value (a "*" for a stop, a "/" in a name) is the value's, not the question's.
    for (const char* question :
         {"GC content: seq = ATGCGCGATTAACCGG", "what is the GC content of seq = ATGCGCGATTAACCGG?",
          "what is the GC content of seq = ATG*CGA/TT?"}) {
        Reader r({gc, other}, question);
        place_named_values(r.p());
        check_foreign_words(r.p());
        EXPECT_EQ(r.doubts(), Texts{}) << question;
    }
    // Several sequences of the user's, in any case, are values too.
    tal::Procedure theta = procedure("theta", "Watterson theta", "theta", {in("seqs", "text", "aligned sequences")},
                                     {out("theta", "theta")});
    Reader several({theta, other}, "Watterson theta: seqs = ATGCTAGC atgcttgc ATGATAGC ATGCTAGA");
    place_named_values(several.p());
    check_foreign_words(several.p());
    EXPECT_EQ(several.doubts(), Texts{});
    // Written where no input takes it, the same letters are a word of the question.
    Reader loose({gc, other}, "GC content of ATGCGCGATTAACCGG");
    place_named_values(loose.p());
    check_foreign_words(loose.p());
    EXPECT_EQ(loose.doubts(),
              Texts{"the question asks about 'atgcgcgattaaccgg', which this capability does not mention"});
}

TEST(SiblingWords, NamesTheWordThatTellsSiblingsApart) {
    std::vector<tal::ProcedureInput> inputs{in("counts", "vector", "counts")};
    tal::Procedure shannon = procedure("shannon", "Shannon diversity index", "h", inputs, {out("h", "index")});
    tal::Procedure simpson = procedure("simpson", "Simpson diversity index", "d", inputs, {out("d", "index")});
    Reader r({shannon, simpson}, "diversity index of counts [1, 2]");
    check_sibling_words(r.p());
    EXPECT_EQ(r.doubts(),
              Texts{"the question does not say 'shannon', which tells this capability from Simpson diversity index"});

    Reader said({shannon, simpson}, "Shannon diversity index of counts [1, 2]");
    check_sibling_words(said.p());
    EXPECT_EQ(said.doubts(), Texts{});

    tal::Procedure nj = procedure("nj", "neighbor-joining tree", "t", inputs, {out("t", "tree")});
    tal::Procedure upgma = procedure("upgma", "UPGMA tree", "t", inputs, {out("t", "tree")});
    for (const char* question : {"a neighbor-joining tree", "a neighbor tree"}) {
        Reader hyphen({nj, upgma}, question);
        check_sibling_words(hyphen.p());
        EXPECT_EQ(hyphen.doubts(), Texts{}) << question;
    }
}

// ---- asked phrase ----

struct AskedCase {
    const char* name;
    std::optional<std::string> target;
    const char* question;
    float adjustment;
    Texts doubts;
};
class AskedPhraseCheck : public ::testing::TestWithParam<AskedCase> {};
TEST_P(AskedPhraseCheck, AdjustmentAndDoubts) {
    const auto& c = GetParam();
    tal::Procedure p = procedure(
        "cap", "Shannon diversity", "H",
        {concentration("S", "substrate concentration"), in("counts", "vector", "species counts")},
        {out("H", "Shannon diversity index"), out("v", "reaction rate")});
    Reader r({p}, c.question);
    r.p().reading.target = c.target;
    check_asked_phrase(r.p());
    EXPECT_FLOAT_EQ(r.p().reading.score_adjustment, c.adjustment);
    EXPECT_EQ(r.doubts(), c.doubts);
}
INSTANTIATE_TEST_SUITE_P(
    Table, AskedPhraseCheck,
    ::testing::Values(
        AskedCase{"matches_primary_output", "H", "What is the Shannon diversity of counts = [3, 5, 2]?", 3.5f, {}},
        AskedCase{"no_asked_phrase",
                  "H",
                  "verify that counts = [1, 2]",
                  1.5f,
                  {"the question does not say which quantity it asks for"}},
        AskedCase{"no_target",
                  std::nullopt,
                  "verify that counts = [1, 2]",
                  0.0f,
                  {"the question does not say which quantity it asks for"}},
        AskedCase{"symbol", "H", "what is Km?", 1.5f, {"the asked quantity is written as the symbol 'km'"}},
        AskedCase{"qualifier_names_an_input",
                  "H",
                  "what is Km for counts [1, 2]?",
                  1.5f,
                  {"the asked quantity is the input counts", "the asked quantity is written as the symbol 'km'"}},
        AskedCase{"foreign_head_word",
                  "H",
                  "what is the ratio?",
                  1.5f,
                  {"the asked 'ratio' is not a word of this capability"}},
        AskedCase{"foreign_qualifier",
                  "H",
                  "what is the diversity of the soil sample?",
                  2.5f,
                  {"the question asks about a result of 'soil', which this capability does not name"}},
        AskedCase{"asks_for_an_input",
                  "v",
                  "what is the substrate concentration?",
                  0.0f,
                  {"the asked quantity is the input S", "the asked 'substrate' is not a word of this capability"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A short word of the capability's own name is a word, not a symbol; a short word it lacks is. A
// value and its symbol read by placement are no asked words.
TEST(AskedPhraseCheck, OwnShortWordsAndPlacedValuesAreNoSymbols) {
    tal::Procedure gc = procedure("gc", "GC content", "gc_fraction", {in("seq", "text", "DNA sequence")},
                                  {out("gc_fraction", "fraction of G and C")});
    Reader r({gc}, "GC content: seq = ATGCGCGATTAACCGG");
    place_named_values(r.p());
    r.p().reading.target = "gc_fraction";
    check_asked_phrase(r.p());
    EXPECT_EQ(r.doubts(), Texts{});

    Reader of({gc}, "What is the GC content of seq = ATGCGCGATTAACCGG?");
    place_named_values(of.p());
    of.p().reading.target = "gc_fraction";
    check_asked_phrase(of.p());
    EXPECT_EQ(of.doubts(), Texts{});

    Reader at({gc}, "pH content: seq = ATGCGCGATTAACCGG");
    place_named_values(at.p());
    at.p().reading.target = "gc_fraction";
    check_asked_phrase(at.p());
    EXPECT_EQ(at.doubts(), Texts{"the asked quantity is written as the symbol 'ph'"});
}

// A choice written by name and the words that named a placed value's input are the value's: they
// never make the asked quantity an input, nor a result the capability lacks. Words beside them
// still count.
TEST(AskedPhraseCheck, ValueWordsAreNoAskedWords) {
    tal::Procedure trees = procedure("trees", "Number of trees", "count",
                                     {in("n", "integer", "number of taxa"), choice("rooted", {"rooted", "unrooted"})},
                                     {out("count", "number of distinct trees")});
    trees.inputs[1].meaning = "rooted or unrooted trees";
    tal::Procedure beta = procedure("beta", "Beta diversity", "bc",
                                    {in("x", "vector", "first sample"), in("y", "vector", "second sample")},
                                    {out("bc", "dissimilarity")});
    struct Case {
        const tal::Procedure* procedure;
        const char* question;
        Texts doubts;
    };
    const std::vector<Case> cases = {
        {&trees, "number of unrooted trees for 5 taxa", {}},
        {&trees, "number of rooted trees for 5 taxa", {}},
        {&trees, "number of unrooted trees of the soil for 5 taxa",
         {"the question asks about a result of 'soil', which this capability does not name"}},
        {&beta, "beta diversity of x values [1, 2, 3] and y values [4, 5, 6]", {}},
        {&beta, "beta diversity of y values [4, 5, 6] and x values [1, 2, 3]", {}},
        {&beta, "beta diversity of the soil of x values [1, 2, 3] and y values [4, 5, 6]",
         {"the question asks about a result of 'soil', which this capability does not name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        Reader r({*c.procedure}, c.question);
        place_lists(read_stated_lists(r.p()), r.p());
        place_numbers(r.p());
        place_choices(r.p());
        r.p().reading.target = c.procedure->primary;
        r.p().reading.doubts.clear();
        check_asked_phrase(r.p());
        EXPECT_EQ(r.doubts(), c.doubts);
    }
    // Unplaced, the choice is an asked word again: the question may ask about it.
    Reader unplaced({trees}, "number of unrooted trees for 5 taxa");
    unplaced.p().reading.target = "count";
    check_asked_phrase(unplaced.p());
    EXPECT_EQ(unplaced.doubts(), Texts{"the asked quantity is the input rooted"});
}

// ---- the whole reading ----

// The reader reads one sentence: a question that goes on after it is not read from its first
// sentence alone, and the doubt quotes the rest.
TEST(PlaceValues, AFollowingSentenceIsNotRead) {
    tal::Model model = ask_fixtures::model_of(
        {procedure("cap", "Rate", "r", {in("x", "number", "first")}, {out("r", "rate")})});
    SearchIndex index = build_search_index(model);
    CandidateReading r = place_values(model, index, model.procedures[0],
                                      tokenize_question("rate: x = 1. What is the rate?"));
    EXPECT_EQ(r.inputs.size(), 1u);
    ASSERT_FALSE(r.doubts.empty());
    EXPECT_EQ(r.doubts.front(), "'What is the rate?' after the first sentence is not read; ask in one sentence");
    for (const char* one :
         {"What is the rate for x = 1?", "rate: x = 1.5!?", "rate: x = 1.5 (about A.B)", "rate: x =\n1. 4\n2. 5"}) {
        CandidateReading alone = place_values(model, index, model.procedures[0], tokenize_question(one));
        for (const std::string& doubt : alone.doubts) EXPECT_EQ(doubt.find("first sentence"), std::string::npos) << one;
    }
}

TEST(PlaceValues, EmptyQuestion) {
    tal::Model model = ask_fixtures::model_of(
        {procedure("cap", "Cap", "y", {in("n", "number", "n")}, {out("y", "y"), out("z", "z")})});
    SearchIndex index = build_search_index(model);
    CandidateReading r = place_values(model, index, model.procedures[0], {});
    EXPECT_EQ(r.key, "cap");
    EXPECT_TRUE(r.inputs.empty());
    EXPECT_EQ(r.needs, Texts{"n"});
    EXPECT_EQ(r.unread, 0u);
    EXPECT_NE(std::find(r.doubts.begin(), r.doubts.end(), "the question does not say which quantity it asks for"),
              r.doubts.end());
}

TEST(PlaceValues, NumberBeyondDoubleRangeIsRefusedNotPlaced) {
    tal::Model model = ask_fixtures::model_of(
        {procedure("cap", "Cap", "y", {in("n", "number", "n")}, {out("y", "y")})});
    SearchIndex index = build_search_index(model);
    CandidateReading r = place_values(model, index, model.procedures[0], tokenize_question("y for n = 1e400"));
    EXPECT_TRUE(r.inputs.empty());
    EXPECT_EQ(r.needs, Texts{"n"});
    EXPECT_NE(std::find(r.doubts.begin(), r.doubts.end(), "n = 1e400: '1e400' is not a finite number"), r.doubts.end());
}

}  // namespace
