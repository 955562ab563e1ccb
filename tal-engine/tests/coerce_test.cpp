/*
 * Checks how the raw value of a procedure's input, a text, a number or JSON, becomes a typed value
 * or is refused. Most cases are table rows run through one parameterized test, which compares the
 * whole result of coerce_input: a typed value, a failure with its exact message, or a mismatch.
 * The wording of a refusal is therefore part of what is checked, and a change to it must be made
 * in both places. The helpers at the top build inputs, values and expected results. The later
 * tests call the smaller functions directly: list splitting, number reading, clipping of quotes,
 * and the limits that measure a text before it is read.
 */
#include "tal/engine/coerce.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using tal::Coerced;
using tal::CoerceFailure;
using tal::CoerceMismatch;
using tal::Edge;
using tal::InputValue;
using tal::ProcedureInput;
using tal::TypedInput;

// The parse result is dereferenced without a check, so a case must pass valid JSON.
tal::json::Value json_of(const char* text) { return *tal::json::parse(text).value; }
InputValue text(const char* s) { return InputValue::text(s); }
// Wraps the parsed value as it is, without the conversion that raw applies. The case
// json_string_skips_lengths uses it: a string of three characters passes a limit of one.
InputValue json(const char* s) { return InputValue::from_json(json_of(s)); }
// A value as json_to_input gives it, as a request brings it.
InputValue raw(const char* s) { return tal::json_to_input(json_of(s)); }

// Everything but the symbol and the type keeps its default, so a case with no further helper has
// no limits of its own. The symbol is the prefix that the refusals start with.
ProcedureInput input(const char* symbol, const char* type) {
    ProcedureInput in;
    in.symbol = symbol;
    in.type = type;
    return in;
}
// Takes the input by value and returns the changed copy, so calls can be nested inside a table
// row. An empty optional, written {}, leaves that side without a limit.
ProcedureInput with_lengths(ProcedureInput in, std::optional<uint64_t> min, std::optional<uint64_t> max) {
    in.min_length = min;
    in.max_length = max;
    return in;
}
// The bound is given twice, as a number and as text, and the two must agree: 1.0 goes with "1",
// and the refusal reads "at least 1".
ProcedureInput with_min(ProcedureInput in, double value, const char* text) {
    in.min = tal::InputBound{value, text};
    return in;
}
ProcedureInput with_max(ProcedureInput in, double value, const char* text) {
    in.max = tal::InputBound{value, text};
    return in;
}
// The order of the list matters to the expected messages, since a refusal names the choices in
// this order.
ProcedureInput choices(const char* symbol, std::vector<std::string> list) {
    ProcedureInput in = input(symbol, "choice");
    in.choices = std::move(list);
    return in;
}

Coerced fails(const char* message) { return CoerceFailure{message}; }
// A mismatch holds no message of its own. The cases expect it where the form of the value is wrong
// as a whole, such as a single number for a vector, or a matrix row that is not a list.
Coerced mismatch() { return CoerceMismatch{}; }
Coerced vec(std::vector<double> v) { return TypedInput::vector(std::move(v)); }
Coerced edges(std::vector<Edge> e) { return TypedInput::edges(std::move(e)); }

// A case's value, or how to make it. GoogleTest builds every table and copies each row several times in
// every process of this program, whichever test it runs: a value of megabytes is made by its own test.
template <class T>
class CaseValue {
public:
    // Takes whatever T can be built from, such as a string literal for a std::string. The
    // conversion happens once, here; the lambda keeps the result, and each call of make hands out
    // a copy.
    template <class Value>
        requires std::is_constructible_v<T, Value&&>
    CaseValue(Value&& value) : make_([value = T(std::forward<Value>(value))] { return value; }) {}
    // Takes a function that gives a T. Nothing is built until make is called, so copying the row
    // copies just the function. The two constraints choose between the constructors, so an
    // argument must not satisfy both: it is either a value for T or something to call.
    template <class Make>
        requires std::is_invocable_r_v<T, const Make&>
    CaseValue(Make make) : make_(std::move(make)) {}
    T make() const { return make_(); }

private:
    std::function<T()> make_;
};

// One row of the tables below. The value and the expected result are held through CaseValue, so
// that either may be given directly or as a lambda that makes it.
struct CoerceCase {
    const char* name;
    ProcedureInput input;
    CaseValue<InputValue> value;
    CaseValue<Coerced> expected;
};

class CoerceInput : public ::testing::TestWithParam<CoerceCase> {};

TEST_P(CoerceInput, ReadsByType) {
    const auto& c = GetParam();
    const Coerced expected = c.expected.make();
    Coerced got = tal::coerce_input(c.input, c.value.make());
    // When a value was expected but a failure came back, this stops with the refusal's own
    // message, which says more than two unequal variants would. If both are failures, the
    // comparison below checks their messages.
    if (auto* failure = std::get_if<CoerceFailure>(&got)) {
        ASSERT_TRUE(std::holds_alternative<CoerceFailure>(expected)) << failure->message;
    }
    // Compares the alternative held as well as its content, so a whole number typed as text, or a
    // mismatch in place of a failure, does not pass.
    EXPECT_EQ(got, expected);
}

// GoogleTest builds the test's full name from this, so the names within one suite must differ and
// may hold just letters, digits and underscores.
auto row_name = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Text, CoerceInput,
                         ::testing::Values(CoerceCase{"too_long", with_lengths(input("s", "text"), {}, 2), text("abc"),
                                                      fails("s: allows at most 2 entries, got 3")},
                                           CoerceCase{"characters_not_bytes", with_lengths(input("s", "text"), {}, 2),
                                                      text("\u00e9\u00e9"), TypedInput::text("\u00e9\u00e9")},
                                           CoerceCase{"integer_is_not_text", input("s", "text"), InputValue::integer(5),
                                                      fails("s: expected text, got 5")},
                                           CoerceCase{"empty_too_short", with_lengths(input("s", "text"), 1, {}),
                                                      text(""), fails("s: needs at least 1 entries, got 0")},
                                           CoerceCase{"json_string_skips_lengths",
                                                      with_lengths(input("s", "text"), {}, 1), json("\"abc\""),
                                                      TypedInput::text("abc")},
                                           CoerceCase{"unknown_type", input("s", "colour"), text("red"),
                                                      fails("s: unknown input type 'colour'")}),
                         row_name);

INSTANTIATE_TEST_SUITE_P(
    Boolean, CoerceInput,
    ::testing::Values(
        CoerceCase{"yes", input("b", "boolean"), text("Yes"), TypedInput::boolean(true)},
        CoerceCase{"true_upper", input("b", "boolean"), text(" TRUE "), TypedInput::boolean(true)},
        CoerceCase{"zero_text", input("b", "boolean"), text("0"), TypedInput::boolean(false)},
        CoerceCase{"no", input("b", "boolean"), text("no"), TypedInput::boolean(false)},
        CoerceCase{"integer_one", input("b", "boolean"), InputValue::integer(1), TypedInput::boolean(true)},
        CoerceCase{"json_false", input("b", "boolean"), json("false"), TypedInput::boolean(false)},
        CoerceCase{"y", input("b", "boolean"), text("y"), fails("b: expected true or false, got 'y'")},
        CoerceCase{"two", input("b", "boolean"), InputValue::integer(2), fails("b: expected true or false, got 2")},
        CoerceCase{"float_one", input("b", "boolean"), InputValue::number(1.0),
                   fails("b: expected true or false, got 1.0")}),
    row_name);

// What counts is the value, not the spelling: "3.0" and "1e3" are whole, "3.5" is not. A floating
// 9007199254740994.0 is 2^53 + 2; past 2^53 a double no longer tells neighbouring whole numbers
// apart, so it is refused though it is whole itself. Twenty nines do not fit 64 bits. Bounds are
// inclusive, as the case at_min shows, and the value in a bound's refusal is printed to six
// significant digits, so 1234567 appears as 1.23457e+06.
INSTANTIATE_TEST_SUITE_P(
    Integer, CoerceInput,
    ::testing::Values(
        CoerceCase{"grouped", input("x", "integer"), text("1,000"),
                   fails("x: '1,000' has a comma between digits, which may be a thousands separator or a decimal "
                         "comma: write 1000 or 1.000")},
        CoerceCase{"minus_sign", input("x", "integer"), text("\u22127"), TypedInput::integer(-7)},
        CoerceCase{"underscores", input("x", "integer"), text("1_000_000"), TypedInput::integer(1000000)},
        CoerceCase{"point_zero_text", input("x", "integer"), text("3.0"), TypedInput::integer(3)},
        CoerceCase{"point_zero_float", input("x", "integer"), InputValue::number(3.0), TypedInput::integer(3)},
        CoerceCase{"exponent_text", input("x", "integer"), text("1e3"), TypedInput::integer(1000)},
        // The double nearest to these is whole; the numbers written are not.
        CoerceCase{"beyond_double_digits", input("x", "integer"), text("3.00000000000000001"),
                   fails("x: expected a whole number written exactly, got '3.00000000000000001'")},
        CoerceCase{"below_smallest_double", input("x", "integer"), text("1e-400"),
                   fails("x: expected a whole number written exactly, got '1e-400'")},
        CoerceCase{"below_smallest_subnormal", input("x", "integer"), text("2e-324"),
                   fails("x: expected a whole number written exactly, got '2e-324'")},
        CoerceCase{"half", input("x", "integer"), text("3.5"),
                   fails("x: expected a whole number written exactly, got '3.5'")},
        CoerceCase{"beyond_2_53", input("x", "integer"), InputValue::number(9007199254740994.0),
                   fails("x: expected a whole number written exactly, got 9007199254740994.0")},
        CoerceCase{"beyond_64_bits", input("x", "integer"), text("99999999999999999999"),
                   fails("x: expected a whole number written exactly, got '99999999999999999999'")},
        CoerceCase{"letters", input("x", "integer"), text("abc"), fails("x: 'abc' is not a number")},
        CoerceCase{"json_true", input("x", "integer"), json("true"), fails("x: expected a whole number, got True")},
        CoerceCase{"below_min", with_min(input("x", "integer"), 1.0, "1"), InputValue::integer(0),
                   fails("x: must be at least 1, got 0")},
        CoerceCase{"at_min", with_min(input("x", "integer"), 1.0, "1"), InputValue::integer(1), TypedInput::integer(1)},
        CoerceCase{"above_max", with_max(input("x", "integer"), 10.0, "10"), text("12"),
                   fails("x: must be at most 10, got 12")},
        CoerceCase{"large_in_six_digits", with_max(input("x", "integer"), 10.0, "10"), InputValue::integer(1234567),
                   fails("x: must be at most 10, got 1.23457e+06")}),
    row_name);

// Commas, blanks and semicolons all part numbers, so a comma between two digits is taken as a
// separator just while nothing contradicts it. "1,200,300" has tight commas alone and gives 1, 200
// and 300. In "1,200 850" the blank already parts numbers, so "1,200" could be one number, and the
// whole text is refused. The same holds where ", " stands beside a tight comma. JSON 1e400 is
// beyond a double and is refused as nan. An empty list passes unless a minimum length is set.
INSTANTIATE_TEST_SUITE_P(
    Vector, CoerceInput,
    ::testing::Values(
        CoerceCase{"brackets", input("v", "vector"), text("[1, 2, 3]"), vec({1, 2, 3})},
        CoerceCase{"blanks", input("v", "vector"), text("1 2 3"), vec({1, 2, 3})},
        CoerceCase{"semicolons", input("v", "vector"), text("1;2;3"), vec({1, 2, 3})},
        CoerceCase{"json_list", input("v", "vector"), raw(R"([1, "2", 3.5])"), vec({1, 2, 3.5})},
        CoerceCase{"letter", input("v", "vector"), text("1, x"), fails("v: 'x' is not a number")},
        CoerceCase{"minus_written_as_en_dash", input("v", "vector"), text("[\u20131, \u22122]"),
                   TypedInput::vector({-1, -2})},
        CoerceCase{"empty_allowed", input("v", "vector"), text("[]"), vec({})},
        CoerceCase{"empty_refused", with_lengths(input("v", "vector"), 1, {}), text("[]"),
                   fails("v: needs at least 1 entries, got 0")},
        CoerceCase{"too_many", with_lengths(input("v", "vector"), {}, 2), text("1 2 3"),
                   fails("v: allows at most 2 entries, got 3")},
        CoerceCase{"single_number", input("v", "vector"), InputValue::integer(5), mismatch()},
        CoerceCase{"infinity", input("v", "vector"), text("inf"), fails("v: 'inf' is not a finite number")},
        CoerceCase{"underscore_digits", input("v", "vector"), text("1_000"), vec({1000})},
        CoerceCase{"leading_underscore", input("v", "vector"), text("_1"), fails("v: '_1' is not a number")},
        CoerceCase{"json_boolean_item", input("v", "vector"), raw("[1, true]"),
                   fails("v: expected a number, got True")},
        // A JSON list is held to its item limit by its count, before its items are read.
        CoerceCase{"json_list_over_the_limit", with_lengths(input("v", "vector"), {}, 2), raw(R"([1, "x", 3])"),
                   fails("v: allows at most 2 entries, got 3")},
        CoerceCase{"json_list_at_the_limit", with_lengths(input("v", "vector"), {}, 2), raw(R"([1, "x"])"),
                   fails("v: 'x' is not a number")},
        CoerceCase{"json_null_item", input("v", "vector"), raw("[null]"), fails("v: None is not a number")},
        CoerceCase{"nan_item", input("v", "vector"), raw("[1e400]"), fails("v: nan is not a finite number")},
        // Commas all of one kind keep their reading; two kinds leave the numbers unknown.
        CoerceCase{"tight_commas", input("v", "vector"), text("[1,2,3]"), vec({1, 2, 3})},
        CoerceCase{"tight_commas_unbracketed", input("v", "vector"), text("1,200,300"), vec({1, 200, 300})},
        CoerceCase{"decimal_commas_semicolons", input("v", "vector"), text("[1,5; 2,5]"),
                   fails("v: '[1,5; 2,5]' has a comma between digits in '1,5' while its numbers are separated by ';' "
                         "or blanks: it may be one number, written with a thousands separator or a decimal comma, or "
                         "two numbers; write each number without a comma")},
        CoerceCase{"thousands_blanks", input("v", "vector"), text("1,200 850"),
                   fails("v: '1,200 850' has a comma between digits in '1,200' while its numbers are separated by ';' "
                         "or blanks: it may be one number, written with a thousands separator or a decimal comma, or "
                         "two numbers; write each number without a comma")},
        CoerceCase{"thousands_line_break", input("v", "vector"), text("1,200\n850"),
                   fails("v: '1,200\\n850' has a comma between digits in '1,200' while its numbers are separated by "
                         "';' or blanks: it may be one number, written with a thousands separator or a decimal comma, "
                         "or two numbers; write each number without a comma")},
        CoerceCase{"thousands_beside_spaced", input("v", "vector"), text("[1,200, 850, 3,400, 75]"),
                   fails("v: '[1,200, 850, 3,400, 75]' has commas of two kinds: '1,200' may be one number, written "
                         "with a thousands separator or a decimal comma, or two numbers; write each number without a "
                         "comma and put ', ' between the numbers")},
        CoerceCase{"decimal_commas_unbracketed", input("v", "vector"), text("1,5 , 2,5"),
                   fails("v: '1,5 , 2,5' has commas of two kinds: '1,5' may be one number, written with a thousands "
                         "separator or a decimal comma, or two numbers; write each number without a comma and put ', ' "
                         "between the numbers")},
        CoerceCase{"three_groups_quoted_whole", input("v", "vector"), text("80, 1,200,300"),
                   fails("v: '80, 1,200,300' has commas of two kinds: '1,200,300' may be one number, written with a "
                         "thousands separator or a decimal comma, or two numbers; write each number without a comma "
                         "and put ', ' between the numbers")},
        CoerceCase{"open_bracket", input("v", "vector"), text("[1, 2, 3"),
                   fails("v: the '[' of '[1, 2, 3' is not closed")},
        CoerceCase{"stray_bracket", input("v", "vector"), text("1, 2, 3]"),
                   fails("v: the ']' at the end of '1, 2, 3]' closes no open bracket")},
        CoerceCase{"brackets_of_two_kinds", input("v", "vector"), text("[1, 2, 3)"),
                   fails("v: the ')' at the end of '[1, 2, 3)' closes no open bracket")}),
    row_name);

// Semicolons, line breaks and inner brackets part rows here, so they do not clash with tight
// commas: "1,2; 3,4" is two rows, while the vector text "[1,5; 2,5]" is refused. Within a row the
// vector's rule returns, and "1,2 3" is refused. A JSON string as a row is read one character at a
// time, so "12" gives 1 and 2. Items are read before the shape is checked: "1 x; 3" is ragged too,
// but the refusal names 'x'. A text with no rows is not a matrix.
INSTANTIATE_TEST_SUITE_P(
    Matrix, CoerceInput,
    ::testing::Values(
        CoerceCase{"semicolon_rows", input("m", "matrix"), text("1 2; 3 4"), TypedInput::matrix({{1, 2}, {3, 4}})},
        CoerceCase{"semicolon_rows_tight_commas", input("m", "matrix"), text("1,2; 3,4"),
                   TypedInput::matrix({{1, 2}, {3, 4}})},
        CoerceCase{"row_with_comma_and_blank", input("m", "matrix"), text("1,2 3; 4 5 6"),
                   fails("m: '1,2 3' has a comma between digits in '1,2' while its numbers are separated by ';' or "
                         "blanks: it may be one number, written with a thousands separator or a decimal comma, or two "
                         "numbers; write each number without a comma")},
        CoerceCase{"nested_brackets", input("m", "matrix"), text("[[1,2],[3,4]]"),
                   TypedInput::matrix({{1, 2}, {3, 4}})},
        CoerceCase{"nested_with_blanks", input("m", "matrix"), text(" [[1, 2], [3, 4]] "),
                   TypedInput::matrix({{1, 2}, {3, 4}})},
        CoerceCase{"one_row", input("m", "matrix"), text("[1,2,3]"), TypedInput::matrix({{1, 2, 3}})},
        // The blank after "]," parts rows, not numbers: one kind of comma between numbers.
        CoerceCase{"tight_rows_spaced_between", input("m", "matrix"), text("[[1,2], [3,4]]"),
                   TypedInput::matrix({{1, 2}, {3, 4}})},
        CoerceCase{"two_comma_kinds", input("m", "matrix"), text("[[1,5, 2], [3, 4]]"),
                   fails("m: '[[1,5, 2], [3, 4]]' has commas of two kinds: '1,5' may be one number, written with a "
                         "thousands separator or a decimal comma, or two numbers; write each number without a comma "
                         "and put ', ' between the numbers")},
        CoerceCase{"open_row", input("m", "matrix"), text("[[1, 2], [3, 4]"),
                   fails("m: the '[' of '[[1, 2], [3, 4]' is not closed")},
        CoerceCase{"ragged", input("m", "matrix"), text("1 2; 3"),
                   fails("m: expected a rectangular matrix (rows of equal length)")},
        CoerceCase{"empty", input("m", "matrix"), text(""),
                   fails("m: expected a rectangular matrix (rows of equal length)")},
        CoerceCase{"strings_of_digits", input("m", "matrix"), raw(R"(["12", "34"])"),
                   TypedInput::matrix({{1, 2}, {3, 4}})},
        CoerceCase{"json_rows", input("m", "matrix"), raw("[[1, 2], [3, 4]]"), TypedInput::matrix({{1, 2}, {3, 4}})},
        CoerceCase{"number", input("m", "matrix"), InputValue::integer(5), mismatch()},
        CoerceCase{"row_not_list", input("m", "matrix"), raw("[[1], 2]"), mismatch()},
        CoerceCase{"bad_item_before_shape", input("m", "matrix"), text("1 x; 3"), fails("m: 'x' is not a number")},
        // Rows may stand on lines of their own, with or without their brackets.
        CoerceCase{"rows_on_lines", input("m", "matrix"), text("0 3\n3 0\n"), TypedInput::matrix({{0, 3}, {3, 0}})},
        CoerceCase{"rows_on_lines_with_commas", input("m", "matrix"), text("0, 3\r\n3, 0"),
                   TypedInput::matrix({{0, 3}, {3, 0}})},
        CoerceCase{"bracketed_rows_on_lines", input("m", "matrix"), text("[0, 3]\n[3, 0]"),
                   TypedInput::matrix({{0, 3}, {3, 0}})},
        CoerceCase{"ragged_rows_on_lines", input("m", "matrix"), text("0 3\n3"),
                   fails("m: expected a rectangular matrix (rows of equal length)")}),
    row_name);

// The text is matched trimmed, in any case, and with a dash or a blank taken for an underscore, so
// " Bias corrected " finds bias_corrected. The result is the spelling in the list, not the one
// typed, so later code can compare it exactly. The whole choice must match: "bias" is a part of
// one and "classic please" runs past one, and both are refused. The refusal quotes the value as it
// was given.
INSTANTIATE_TEST_SUITE_P(
    Choice, CoerceInput,
    ::testing::Values(
        CoerceCase{"trimmed_any_case", choices("m", {"JC69", "K80"}), text(" k80 "), TypedInput::text("K80")},
        CoerceCase{"pack_spelling", choices("m", {"JC69", "K80"}), text("jc69"), TypedInput::text("JC69")},
        CoerceCase{"not_listed", choices("m", {"JC69", "K80"}), text("F81"), fails("m: one of JC69, K80; got 'F81'")},
        CoerceCase{"number_quoted_plain", choices("m", {"JC69", "K80"}), InputValue::integer(3),
                   fails("m: one of JC69, K80; got 3")},
        CoerceCase{"dash_for_underscore", choices("form", {"bias_corrected", "classic"}), text("bias-corrected"),
                   TypedInput::text("bias_corrected")},
        CoerceCase{"blank_for_underscore", choices("form", {"bias_corrected", "classic"}), text(" Bias corrected "),
                   TypedInput::text("bias_corrected")},
        CoerceCase{"choice_and_more_words", choices("form", {"bias_corrected", "classic"}), text("classic please"),
                   fails("form: one of bias_corrected, classic; got 'classic please'")},
        CoerceCase{"part_of_a_choice", choices("form", {"bias_corrected", "classic"}), text("bias"),
                   fails("form: one of bias_corrected, classic; got 'bias'")}),
    row_name);

INSTANTIATE_TEST_SUITE_P(
    Edges, CoerceInput,
    ::testing::Values(
        CoerceCase{"weighted", input("e", "edges"), text("A-B 4; B-C 2"), edges({{"A", "B", 4.0}, {"B", "C", 2.0}})},
        CoerceCase{"en_dash", input("e", "edges"), text("A-B 4; B\u2013C 2"),
                   edges({{"A", "B", 4.0}, {"B", "C", 2.0}})},
        CoerceCase{"blank_form", input("e", "edges"), text("A B; B C"), edges({{"A", "B", {}}, {"B", "C", {}}})},
        CoerceCase{"comma_separated", input("e", "edges"), text("A B, B C"), edges({{"A", "B", {}}, {"B", "C", {}}})},
        CoerceCase{"exponent_weight", input("e", "edges"), text("A B 1.5e-3"), edges({{"A", "B", 1.5e-3}})},
        CoerceCase{"minus_sign_weight", input("e", "edges"), text("A-B \u22122"), edges({{"A", "B", -2.0}})},
        CoerceCase{"some_weights", input("e", "edges"), text("A-B 4; B-C"),
                   fails("e: give a weight for every edge or for none")},
        CoerceCase{"one_name", input("e", "edges"), text("A"),
                   fails("e: cannot read the edge 'A'; write 'A-B 4' or 'A B 4'")},
        // One pair of brackets around the whole text, as the input's own example writes it; a
        // bracket is never part of a name.
        CoerceCase{"bracketed", input("e", "edges"), text(" [P-S, Q-S, S-X] "),
                   edges({{"P", "S", {}}, {"Q", "S", {}}, {"S", "X", {}}})},
        CoerceCase{"bracketed_weighted", input("e", "edges"), text("[A-B 4; B-C 2]"),
                   edges({{"A", "B", 4.0}, {"B", "C", 2.0}})},
        CoerceCase{"bracket_at_one_end", input("e", "edges"), text("[P-S, Q-S"),
                   fails("e: the '[' of '[P-S, Q-S' is not closed")},
        CoerceCase{"bracket_at_the_other_end", input("e", "edges"), text("P-S, Q-S]"),
                   fails("e: the ']' at the end of 'P-S, Q-S]' closes no open bracket")},
        CoerceCase{"open_bracket_before_a_weight", input("e", "edges"), text("A-B 4; [B-C 2"),
                   fails("e: the '[' of '[B-C 2' is not closed")},
        CoerceCase{"brackets_inside", input("e", "edges"), text("[P-S], [Q-S]"),
                   fails("e: cannot read the edge '[P-S]'; write 'A-B 4' or 'A B 4'")},
        // An arrow is not the hyphen between parent and child: "P->S" makes no child named ">S".
        CoerceCase{"arrow", input("e", "edges"), text("[P->S, Q-S]"),
                   fails("e: cannot read the pair 'P->S': a pair is parent, hyphen, child; write P-S")},
        CoerceCase{"arrow_back", input("e", "edges"), text("S<-P"),
                   fails("e: cannot read the pair 'S<-P': a pair is parent, hyphen, child; write P-S")},
        CoerceCase{"pairs_on_lines", input("e", "edges"), text("P-S\nQ-S\r\n"),
                   edges({{"P", "S", {}}, {"Q", "S", {}}})},
        CoerceCase{"empty_pieces_skipped", input("e", "edges"), text("A-B;; ,B-C"),
                   edges({{"A", "B", {}}, {"B", "C", {}}})},
        CoerceCase{"strings_of_names", input("e", "edges"), raw(R"(["AB", "BC"])"),
                   edges({{"A", "B", {}}, {"B", "C", {}}})},
        CoerceCase{"third_character_is_weight", input("e", "edges"), raw(R"(["ABC"])"),
                   fails("e: 'C' is not a number")},
        CoerceCase{"lists", input("e", "edges"), raw(R"([["A", "B", 2], ["B", "C", 3]])"),
                   edges({{"A", "B", 2.0}, {"B", "C", 3.0}})},
        CoerceCase{"one_part", input("e", "edges"), raw(R"([["A"]])"),
                   fails("e: each edge is (u, v) or (u, v, weight); got ['A']")},
        CoerceCase{"blank_name", input("e", "edges"), raw(R"([[" ", "B"]])"),
                   fails("e: an edge needs two node names; got [' ', 'B']")},
        CoerceCase{"too_many", with_lengths(input("e", "edges"), {}, 1), text("A B; B C"),
                   fails("e: allows at most 1 entries, got 2")},
        CoerceCase{"number", input("e", "edges"), InputValue::number(2.0), mismatch()},
        CoerceCase{"item_not_list", input("e", "edges"), raw("[1]"), mismatch()},
        CoerceCase{"json_list_over_the_limit", with_lengths(input("e", "edges"), {}, 1), raw("[1, 2]"),
                   fails("e: allows at most 1 entries, got 2")}),
    row_name);

// A request's list read with an item limit: the items past it are counted, not kept.
InputValue limited(const std::string& text, size_t items) {
    // With a limit of 3, "[1, 2, 3, 4]" arrives holding three items and a count of four. The cases
    // below expect "got 4", which the kept items alone could not give.
    return tal::json_to_input(*tal::json::parse(text, tal::json::ReadLimits{.max_items = items}).value);
}

// `rows` rows of `columns` ones, in the text written with `separator` between rows, or as JSON.
std::string ones(size_t rows, size_t columns, const char* separator = "; ") {
    // Ones stand at the even places with blanks between, so three columns take five characters, "1
    // 1 1". There must be at least one column: with none, the unsigned length would wrap round to
    // a huge number.
    std::string row(2 * columns - 1, ' ');
    for (size_t i = 0; i < row.size(); i += 2) row[i] = '1';
    std::string text;
    // The separator goes between rows and not before the first. With "], [" as separator, a caller
    // adds the outer "[[" and "]]" itself to get bracketed rows.
    for (size_t r = 0; r < rows; ++r) text += (r ? separator : "") + row;
    return text;
}
std::string json_ones(size_t rows, size_t columns) {
    // The first cell is written before the loop, so a row holds at least one cell, and later cells
    // bring their own comma.
    std::string row = "[1";
    for (size_t c = 1; c < columns; ++c) row += ",1";
    row += "]";
    std::string text = "[";
    for (size_t r = 0; r < rows; ++r) text += (r ? "," : "") + row;
    return text + "]";
}
Coerced ones_matrix(size_t rows, size_t columns) {
    // The expected matrix for the largest sizes accepted. The inputs named D set no limit
    // themselves; 200 rows and 200 columns are the reader's own bounds, which is why 201 of either
    // is refused in the cases below.
    return TypedInput::matrix(tal::Matrix(rows, std::vector<double>(columns, 1.0)));
}

// An object where a list is asked is refused, never read as its keys; a list, matrix or edge list is
// read whole or refused by its count, never judged from the part of it a request's reader kept.
INSTANTIATE_TEST_SUITE_P(
    RequestLists, CoerceInput,
    ::testing::Values(
        CoerceCase{"vector_object", input("counts", "vector"), raw(R"({"10": 999, "20": 999, "30": 999})"),
                   fails("counts: a list, got an object")},
        CoerceCase{"vector_empty_object", input("counts", "vector"), raw("{}"), fails("counts: a list, got an object")},
        CoerceCase{"matrix_object", input("D", "matrix"), raw(R"({"1": 0})"), fails("D: a list, got an object")},
        CoerceCase{"matrix_object_row", input("D", "matrix"), raw(R"([[0, 1], {"1": 0, "0": 1}])"),
                   fails("D: a list, got an object")},
        CoerceCase{"edges_object", input("e", "edges"), raw(R"({"A": "B"})"), fails("e: a list, got an object")},
        CoerceCase{"edge_object", input("e", "edges"), raw(R"([["A", "B"], {"B": 1, "C": 2}])"),
                   fails("e: a list, got an object")},
        CoerceCase{"vector_part_kept", input("v", "vector"), limited("[1, 2, 3, 4]", 3),
                   fails("v: allows at most 3 entries, got 4")},
        CoerceCase{"vector_own_limit_first", with_lengths(input("v", "vector"), {}, 2), limited("[1, 2, 3, 4]", 3),
                   fails("v: allows at most 2 entries, got 4")},
        CoerceCase{"vector_kept_whole", input("v", "vector"), limited("[1, 2, 3]", 3), vec({1, 2, 3})},
        CoerceCase{"edges_part_kept", input("e", "edges"), limited(R"(["AB", "BC", "CD"])", 2),
                   fails("e: allows at most 2 entries, got 3")},
        CoerceCase{"matrix_columns_part_kept", input("D", "matrix"), limited("[[1, 2, 3], [4, 5, 6]]", 2),
                   fails("D: allows at most 2 columns, got 3")},
        CoerceCase{"matrix_rows_json", input("D", "matrix"), raw(json_ones(201, 1).c_str()),
                   fails("D: allows at most 200 rows, got 201")},
        CoerceCase{"matrix_columns_json", input("D", "matrix"), raw(json_ones(1, 201).c_str()),
                   fails("D: allows at most 200 columns, got 201")},
        CoerceCase{"matrix_rows_text", input("D", "matrix"), InputValue::text(ones(201, 1)),
                   fails("D: allows at most 200 rows, got 201")},
        CoerceCase{"matrix_rows_bracketed_text", input("D", "matrix"),
                   InputValue::text("[[" + ones(201, 2, "], [") + "]]"), fails("D: allows at most 200 rows, got 201")},
        CoerceCase{"matrix_columns_text", input("D", "matrix"), InputValue::text(ones(2, 201)),
                   fails("D: allows at most 200 columns, got 201")},
        CoerceCase{"matrix_columns_of_digits", input("D", "matrix"),
                   raw(("[\"" + std::string(201, '1') + "\"]").c_str()),
                   fails("D: allows at most 200 columns, got 201")},
        // Blank rows are no rows; the largest matrix is read.
        CoerceCase{"matrix_blank_rows_not_counted", input("D", "matrix"), InputValue::text(ones(200, 1) + ";;; ;"),
                   ones_matrix(200, 1)},
        CoerceCase{"matrix_at_both_limits", input("D", "matrix"), [] { return raw(json_ones(200, 200).c_str()); },
                   [] { return ones_matrix(200, 200); }}),
    row_name);

struct SplitCase {
    const char* name;
    const char* text;
    std::vector<std::string> expected;
};

class SplitListText : public ::testing::TestWithParam<SplitCase> {};

// Checks the cutting on its own, before an item is read as a number, so the pieces stay text and
// need not be numeric.
TEST_P(SplitListText, CutsAtBlanksCommasAndSemicolons) {
    EXPECT_EQ(tal::split_list_text(GetParam().text), GetParam().expected);
}

// Separators in a row leave no empty item, so "1,,2" gives two. A no-break space parts items as a
// plain blank does. One outer pair of brackets is removed and no more: "[[1]]" leaves "[1]", which
// a reader of numbers then has to refuse or take apart itself.
INSTANTIATE_TEST_SUITE_P(Cases, SplitListText,
                         ::testing::Values(SplitCase{"brackets", "[1, 2, 3]", {"1", "2", "3"}},
                                           SplitCase{"double_comma", "1,,2", {"1", "2"}},
                                           SplitCase{"no_break_space", "1\u00a02", {"1", "2"}},
                                           SplitCase{"empty", "", {}}, SplitCase{"empty_brackets", "[]", {}},
                                           SplitCase{"one_bracket_pair_only", "[[1]]", {"[1]"}}),
                         row_name);

struct WholeCase {
    const char* name;
    const char* text;
    bool expected;
};

class WholeNumberText : public ::testing::TestWithParam<WholeCase> {};

// This asks about the spelling, not the value: "1.0" and "1e3" are refused here, although
// coerce_input reads "3.0" and "1e3" as integers.
TEST_P(WholeNumberText, AcceptsOnlyDigitsWithGrouping) {
    EXPECT_EQ(tal::is_whole_number_text(GetParam().text), GetParam().expected);
}

// A leading sign may be a hyphen or the minus sign U+2212, but digits must follow it. Underscores
// may group the digits; a comma may not, since "1,000" could also be a decimal.
INSTANTIATE_TEST_SUITE_P(Cases, WholeNumberText,
                         ::testing::Values(WholeCase{"grouped", "1,000", false}, WholeCase{"negative", "-5", true},
                                           WholeCase{"underscores", "1_000_000", true},
                                           WholeCase{"minus_sign", "\u22125", true}, WholeCase{"point", "1.0", false},
                                           WholeCase{"exponent", "1e3", false}, WholeCase{"empty", "", false},
                                           WholeCase{"sign_alone", "-", false},
                                           WholeCase{"leading_comma", ",5", false}),
                         row_name);

TEST(UnreadableQuantity, NamesTheKindInWordsAndItsUnit) {
    tal::UnitKind kind;
    kind.name = "body_mass";
    kind.unit = "kg";
    tal::SolveOutcome o = tal::unreadable_quantity_outcome("mass", text("3 kgg"), kind);
    EXPECT_EQ(o.outcome, tal::OutcomeCode::InvalidInput);
    // The underscore in the kind's name is shown as a blank, and the example in the message is
    // made from the kind's own unit, so "kg" here comes from the field set above.
    EXPECT_EQ(o.message, "cannot read mass='3 kgg': give a number and a unit of body mass (e.g. '3 kg').");
    // An outcome that reports a bad input must not carry results: no SI values and no quantity
    // solved for.
    EXPECT_TRUE(o.si.empty() && !o.solved_for);
}

TEST(ReadFiniteNumber, CommaBetweenDigitsAndMinusSign) {
    EXPECT_EQ(tal::read_finite_number("x", text("1234.5")).value(), 1234.5);
    // For a single number a comma between digits is refused whatever the grouping: "10,000" looks
    // like thousands and "7,4" like a decimal, and neither is guessed. A list differs, since there
    // a comma may part items.
    for (const char* written : {"1,234.5", "10,000", "7,4"}) {
        auto refused = tal::read_finite_number("x", text(written));
        // The error may be read just when there is no value, so a wrongly accepted text has to
        // stop the test here.
        ASSERT_FALSE(refused.has_value()) << written;
        EXPECT_NE(refused.error().message.find("has a comma between digits"), std::string::npos) << written;
    }
    EXPECT_EQ(tal::read_finite_number("x", text("\u22122.5")).value(), -2.5);
    // A value that comes as a number is checked as well; having no text to parse does not let it
    // past the test for finiteness.
    auto nan = tal::read_finite_number("x", InputValue::number(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_FALSE(nan.has_value());
    EXPECT_EQ(nan.error().message, "x: nan is not a finite number");
}

struct ClipCase {
    const char* name;
    std::string text;
    std::string expected;
};

class ClipForMessage : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipForMessage, KeepsEightyCharacters) {
    EXPECT_EQ(tal::clip_for_message(GetParam().text), GetParam().expected);
}

// A text of exactly 80 characters is left whole. From 81 on, the first 80 are kept and an ellipsis
// is added, so a clipped text has 81 characters. The multibyte case makes 90 letters of two bytes
// each and expects 80 of them, which fails if bytes are counted or if a letter is cut in half.
INSTANTIATE_TEST_SUITE_P(Cases, ClipForMessage,
                         ::testing::Values(ClipCase{"short_unchanged", "abc", "abc"},
                                           ClipCase{"exactly_80", std::string(80, 'a'), std::string(80, 'a')},
                                           ClipCase{"81_cut", std::string(81, 'a'), std::string(80, 'a') + "\u2026"},
                                           ClipCase{"multibyte",
                                                    [] {
                                                        std::string s;
                                                        for (int i = 0; i < 90; ++i) s += "\u00e9";
                                                        return s;
                                                    }(),
                                                    [] {
                                                        std::string s;
                                                        for (int i = 0; i < 80; ++i) s += "\u00e9";
                                                        return s + "\u2026";
                                                    }()}),
                         row_name);

// A refusal quotes only the start of a huge input, whatever form it came in.
TEST(MessageQuote, HugeInputsAreClippedInRefusals) {
    const std::string huge(1000000, 'Q');
    // The ellipsis stands inside the closing quote, so the reader of the message can see that the
    // quoted text went on.
    const std::string quoted = "'" + std::string(80, 'Q') + "\u2026'";
    struct Row {
        ProcedureInput input;
        InputValue value;
        std::string expected;
    };
    // Each row reaches its refusal by a different reader, the last one through a JSON list, since
    // each of them quotes the input in its own message and so could miss the clipping.
    const Row rows[] = {
        {input("x", "integer"), InputValue::text(huge), "x: " + quoted + " is not a number"},
        {input("b", "boolean"), InputValue::text(huge), "b: expected true or false, got " + quoted},
        {choices("m", {"JC69"}), InputValue::text(huge), "m: one of JC69; got " + quoted},
        {input("e", "edges"), InputValue::text(huge),
         "e: cannot read the edge " + quoted + "; write 'A-B 4' or 'A B 4'"},
        {input("v", "vector"), tal::json_to_input(tal::json::Value::array({tal::json::Value::string(huge)})),
         "v: " + quoted + " is not a number"},
    };
    for (const Row& row : rows) {
        Coerced got = tal::coerce_input(row.input, row.value);
        auto* failure = std::get_if<CoerceFailure>(&got);
        ASSERT_NE(failure, nullptr) << row.input.symbol;
        EXPECT_EQ(failure->message, row.expected);
    }
    // Edges given as one long text of parts: the list of parts is clipped as a whole.
    Coerced parts = tal::coerce_input(input("e", "edges"), tal::json_to_input(tal::json::Value::array(
                                                               {tal::json::Value::string(std::string(5000, 'N'))})));
    auto* failure = std::get_if<CoerceFailure>(&parts);
    ASSERT_NE(failure, nullptr);
    // The size is in bytes and is a loose bound: it leaves room for the fixed words and 80
    // characters. The quote comes last in this message, so the clipped text must end in the
    // ellipsis.
    EXPECT_LT(failure->message.size(), 200u);
    EXPECT_TRUE(failure->message.ends_with("\u2026")) << failure->message;
}

}  // namespace

namespace {

// The longest text each kind of input is read from: its own length limit, or its items, cells or pairs
// at a fixed length each; one without a length limit takes a mebibyte of text.
TEST(LongestTextTaken, FollowsTheInputsOwnLimits) {
    // The numbers follow from fixed lengths: 500 items of a vector at 64 characters make 32,000,
    // 200 edges at 128 make 25,600, and a matrix of 200 by 200 cells at 64 makes 2,560,000.
    // Numbers and choices get 1,000. In the last line the limit multiplied by 64 would wrap round
    // to a small number; the result must stay at the largest value instead.
    EXPECT_EQ(tal::longest_text_taken(with_lengths(input("s", "text"), {}, 40)), 40u);
    EXPECT_EQ(tal::longest_text_taken(with_lengths(input("counts", "vector"), {}, 500)), 32'000u);
    EXPECT_EQ(tal::longest_text_taken(with_lengths(input("pedigree", "edges"), {}, 200)), 25'600u);
    EXPECT_EQ(tal::longest_text_taken(input("D", "matrix")), 2'560'000u);
    EXPECT_EQ(tal::longest_text_taken(input("x", "number")), 1'000u);
    EXPECT_EQ(tal::longest_text_taken(choices("method", {"a", "b"})), 1'000u);
    EXPECT_EQ(tal::longest_text_taken(input("s", "text")), uint64_t{1} << 20);
    EXPECT_EQ(tal::longest_text_taken(with_lengths(input("v", "vector"), {}, UINT64_MAX / 2)), UINT64_MAX);
}

// Two capabilities: one of short lists, one that also takes a long sequence, so that every input of it
// takes a text as long as the sequence.
tal::Model capability_model() {
    tal::Model model;
    tal::Procedure lists;
    lists.key = "lists";
    // A vector of 100 items may take 6,400 characters, more than the 1,000 of a number, so 6,400
    // is the limit of this whole capability. The cases below are built around that figure.
    lists.inputs = {with_lengths(input("counts", "vector"), {}, 100), input("x", "number")};
    tal::Procedure sequences;
    sequences.key = "sequences";
    // The text input's own limit of 20,000 is the longest in this capability, so its number "x"
    // may also be given 20,000 characters.
    sequences.inputs = {with_lengths(input("seq", "text"), {}, 20'000), input("x", "number")};
    model.procedures = {lists, sequences};
    return model;
}

struct MeasureCase {
    const char* name;
    size_t procedure;
    size_t input;  // of the procedure; past its inputs: a made-up input of no capability
    CaseValue<std::string> text;
    std::optional<std::string> expected;
};

std::string repeated(std::string_view piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

class TextPastCapabilityLimit : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(TextPastCapabilityLimit, MeasuresCharactersBeforeReading) {
    const MeasureCase& c = GetParam();
    const tal::Model model = capability_model();
    const tal::Procedure& procedure = model.procedures[c.procedure];
    const ProcedureInput alone = input("c", "choice");
    // An index past the inputs picks the made-up choice input, which belongs to neither capability
    // and so falls back to its own 1,000 characters. The reference points into the model or at the
    // local above, and both live until the test ends.
    const ProcedureInput& in = c.input < procedure.inputs.size() ? procedure.inputs[c.input] : alone;
    EXPECT_EQ(tal::text_past_capability_limit(model, in, c.text.make()), c.expected);
}

// Procedure 0 takes up to 6,400 characters and procedure 1 up to 20,000, and each limit is tried
// exactly at and one past it. Blanks count, so the text is measured before any trimming. Two
// wordings occur: the capability's limit is printed with commas between thousands, while a text
// input past its own length uses the plain "20001" of the length check. The last text is made by a
// lambda, so just its own test holds the fifty megabytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextPastCapabilityLimit,
    ::testing::Values(
        MeasureCase{"list_at_its_limit", 0, 0, std::string(6'400, 'A'), std::nullopt},
        MeasureCase{"list_one_past", 0, 0, std::string(6'401, 'A'), "its text is at most 6,400 characters, got 6,401"},
        // The capability's longest text holds for each of its inputs: a number beside a sequence.
        MeasureCase{"number_beside_a_list", 0, 1, std::string(6'401, '1'),
                    "its text is at most 6,400 characters, got 6,401"},
        MeasureCase{"number_beside_a_sequence", 1, 1, std::string(20'000, '1'), std::nullopt},
        // A text input past its own limit says so in its own words, as its own check would.
        MeasureCase{"sequence_one_past", 1, 0, std::string(20'001, 'A'), "allows at most 20000 entries, got 20001"},
        MeasureCase{"number_beside_a_sequence_past", 1, 1, std::string(20'001, '1'),
                    "its text is at most 20,000 characters, got 20,001"},
        // Characters, not bytes: 6,400 two-byte letters fit.
        MeasureCase{"characters_not_bytes", 0, 0, repeated("\u00e9", 6'400), std::nullopt},
        MeasureCase{"characters_counted", 0, 0, repeated("\u00e9", 6'401),
                    "its text is at most 6,400 characters, got 6,401"},
        MeasureCase{"blanks_count", 0, 0, std::string(6'401, ' '), "its text is at most 6,400 characters, got 6,401"},
        MeasureCase{"input_of_no_capability", 0, 9, std::string(1'001, 'a'),
                    "its text is at most 1,000 characters, got 1,001"},
        MeasureCase{"fifty_megabytes", 0, 0, [] { return std::string(50'000'000, '1'); },
                    "its text is at most 6,400 characters, got 50,000,000"}),
    row_name);

struct CountCase {
    const char* name;
    ProcedureInput input;
    CaseValue<std::string> text;
    std::optional<std::string> expected;
};

class ListTextPastLimit : public ::testing::TestWithParam<CountCase> {};

TEST_P(ListTextPastLimit, CountsTheWholeTextBuildingNothing) {
    const CountCase& c = GetParam();
    // The message comes back without the input's symbol; coerce_input gives the same words with
    // "v: " or "D: " in front. No value means that the text is within its limit or that the type
    // is not counted.
    EXPECT_EQ(tal::list_text_past_limit(c.input, c.text.make()), c.expected);
}

std::string rows_text(size_t rows, size_t columns, std::string_view between = "; ") {
    // Each row ends in a blank, as in "1 1 ", so a count that took the blank for another cell
    // would be one too high.
    std::string row = repeated("1 ", columns);
    std::string text;
    for (size_t r = 0; r < rows; ++r) text += (r ? std::string(between) : "") + row;
    return text;
}

// The count runs to the end of the text, so 24,975 rows are reported in full and not as 201. Outer
// brackets and blanks are no items, and neither are blank rows or empty bracketed ones: 199
// repeats of "1], [ ], [" and a last "1" make exactly 200 rows. Every row is measured for columns,
// not just the first. Where both are over, rows are named before columns. For edges, blanks do not
// part pairs, so "T U 2" is one. A vector without a limit, and a plain number, are not counted at
// all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListTextPastLimit,
    ::testing::Values(
        CountCase{"list_at_limit", with_lengths(input("v", "vector"), {}, 3), "[1, 2, 3]", std::nullopt},
        CountCase{"list_past", with_lengths(input("v", "vector"), {}, 3), " (1, 2; 3\n4) ",
                  "allows at most 3 entries, got 4"},
        CountCase{"list_without_limit", input("v", "vector"), repeated("1, ", 20'000), std::nullopt},
        CountCase{"number_never_counted", input("x", "number"), "1 2 3 4", std::nullopt},
        CountCase{"matrix_rows_whole_count", input("D", "matrix"), [] { return rows_text(24'975, 2); },
                  "allows at most 200 rows, got 24975"},
        CountCase{"matrix_rows_on_lines", input("D", "matrix"), rows_text(201, 2, "\r\n"),
                  "allows at most 200 rows, got 201"},
        CountCase{"matrix_bracketed_rows", input("D", "matrix"), "[[" + repeated("1, 1], [", 200) + "1, 1]]",
                  "allows at most 200 rows, got 201"},
        CountCase{"matrix_blank_rows_not_counted", input("D", "matrix"), rows_text(200, 2) + ";;\n ;", std::nullopt},
        CountCase{"matrix_empty_bracketed_rows_not_counted", input("D", "matrix"),
                  "[[" + repeated("1], [ ], [", 199) + "1]]", std::nullopt},
        CountCase{"matrix_columns_of_a_later_row", input("D", "matrix"), "1 2; " + repeated("1, ", 201),
                  "allows at most 200 columns, got 201"},
        CountCase{"matrix_rows_before_columns", input("D", "matrix"), rows_text(201, 300),
                  "allows at most 200 rows, got 201"},
        CountCase{"pairs_at_limit", with_lengths(input("e", "edges"), {}, 3), "[P-S, Q-S;\nR-S]", std::nullopt},
        CountCase{"pairs_past", with_lengths(input("e", "edges"), {}, 3), "P-S, Q-S\nR-S;T U 2",
                  "allows at most 3 entries, got 4"},
        CountCase{"blank_pairs_not_counted", with_lengths(input("e", "edges"), {}, 2), "P-S, ,\n\t, Q-S,",
                  std::nullopt},
        CountCase{"a_million_pairs", with_lengths(input("e", "edges"), {}, 200),
                  [] { return repeated("P-S, ", 1'000'000); }, "allows at most 200 entries, got 1000000"}),
    row_name);

// The readers count first: a text past its limit is refused by its count, before a pair, a bracket or a
// number of it is read.
TEST(CoerceInput, CountsBeforeReadingAnyItem) {
    // The arrow in "P->S" would be refused too, with a message about the pair; the count must win.
    EXPECT_EQ(tal::coerce_input(with_lengths(input("e", "edges"), {}, 2), text("P->S, Q-S, R-S")),
              fails("e: allows at most 2 entries, got 3"));
    // Here both the open bracket and the 'x' are wrong as well, and three items against a limit of
    // two are still what is reported.
    EXPECT_EQ(tal::coerce_input(with_lengths(input("v", "vector"), {}, 2), text("[1, x, 3")),
              fails("v: allows at most 2 entries, got 3"));
    // The text starts "[[1, 21 ], [1 ], [1 ]", so the first row has two cells and the others one.
    // The matrix is ragged, but its 201 rows are refused before the shape is looked at.
    EXPECT_EQ(tal::coerce_input(input("D", "matrix"), InputValue::text("[[1, 2" + rows_text(201, 1, "], [") + "]]")),
              fails("D: allows at most 200 rows, got 201"));
}

}  // namespace
