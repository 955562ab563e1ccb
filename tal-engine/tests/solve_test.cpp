/*
 * Runs tal::solve from the key and raw inputs to the finished outcome, against a small model built
 * by the fixtures. The table-driven suites compare the outcome as one JSON text, or read single
 * converted values out of `si`; the plain tests at the end look at what the procedure received and
 * how often it was called. The procedure is a stub steered through fixtures::t_stub, which holds
 * the answer to give, the inputs received and a call count. That record is shared between tests,
 * so a test that relies on it clears it first, then sets an answer if it needs one, then calls
 * solve.
 */
#include "tal/engine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine_fixtures.hpp"

namespace {

using tal::InputList;
using tal::InputValue;
using tal::ProcedureOutcome;
using tal::TypedInputs;

using Answer = ProcedureOutcome (*)(std::string_view, const TypedInputs&);

ProcedureOutcome rows_ok(std::string_view, const TypedInputs&) { return fixtures::stub_rows(0.0); }
// Exactly on the bound: 1e-9 is still expected to give SOLVED, so the comparison in the check has
// to be inclusive.
ProcedureOutcome rows_at_limit(std::string_view, const TypedInputs&) { return fixtures::stub_rows(1e-9); }
// A hair above the bound, so that together with rows_at_limit it pins the limit to 1e-9. Here the
// value must be withheld.
ProcedureOutcome rows_past_limit(std::string_view, const TypedInputs&) { return fixtures::stub_rows(1.0000001e-9); }
// NaN compares false with every number, so a check written as "residual > limit" would let it
// through. The residual_nan row expects it to be refused like a residual that is too large.
ProcedureOutcome rows_nan(std::string_view, const TypedInputs&) {
    return fixtures::stub_rows(std::numeric_limits<double>::quiet_NaN());
}
// The reason is written without a title or a full stop, because the expected message puts "Stub
// estimator: " before it and "." after it.
ProcedureOutcome rejected(std::string_view, const TypedInputs&) {
    return tal::ProcedureRejected{"rare_threshold must be a whole number >= 1"};
}
// A failure carries no reason of its own, so the outcome falls back to the general internal error
// text.
ProcedureOutcome failed(std::string_view, const TypedInputs&) { return tal::ProcedureFailed{}; }
// There is no return statement, so the function depends on TAL_PANIC not coming back. The matching
// row expects solve to contain the panic and answer with the internal error instead of ending the
// test program.
ProcedureOutcome defect(std::string_view, const TypedInputs&) { TAL_PANIC("broken invariant in a procedure"); }
// The row for the target S holds a text where a number is expected. The outcome stays SOLVED with
// a null value, and "five" is still listed among the values.
ProcedureOutcome primary_as_text(std::string_view, const TypedInputs&) {
    return tal::ProcedureRows{{{"note", tal::json::Value::number(1.0)}, {"S", tal::json::Value::string("five")}}, 0.0};
}
// No row is called S, so there is nothing to take the main value from: it becomes null, while the
// two rows that do exist are listed with an empty unit.
ProcedureOutcome primary_missing(std::string_view, const TypedInputs&) {
    return tal::ProcedureRows{{{"note", tal::json::Value::number(1.0)}, {"extra", tal::json::Value::number(2.0)}}, 0.0};
}

InputValue text(const char* s) { return InputValue::text(s); }

// The inputs a solvable call needs, with more after them.
InputList base(InputList more = {}) {
    // These are the two inputs that bio_stub refuses to run without. Neither shows up in `si`, one
    // being a vector and the other an integer, so a test that adds one number finds exactly that
    // one entry there.
    InputList inputs{{"counts", text("1 2 3")}, {"rare_threshold", InputValue::integer(10)}};
    inputs.insert(inputs.end(), more.begin(), more.end());
    return inputs;
}

// The complete outcome, with no solved_for, si or tail. A failed procedure, a panic inside one and
// a model without a compute entry must all give this same text.
constexpr const char* internal_error =
    R"({"outcome":"INTERNAL_ERROR","message":"Internal error: this is a defect in the engine, not a property of your question. Please report it with the question.","value":null,"unit":null})";
// The end of the JSON that the solved rows share; each row writes its own beginning. The J
// delimiter is needed because the text contains sum(counts) followed by a quote, and that pair of
// characters would close a plain raw string.
constexpr const char* solved_tail =
    R"J(,"values":[["note","ok",""],["S",5.0,"m"]],"target":"S","phrase":"a note about the answer","assumptions":["counts are independent"],"name":"Stub estimator","equation":"S = sum(counts)"})J";
// The same ending without the values list. It serves the rows where the values are held back, and
// also those that spell out a values list of their own in front of it.
constexpr const char* unsolved_tail =
    R"J(,"target":"S","phrase":"a note about the answer","assumptions":["counts are independent"],"name":"Stub estimator","equation":"S = sum(counts)"})J";

// One call to solve and the exact JSON it must produce. The key and the inputs are passed on
// untouched, so a row can test odd spelling, missing inputs and the order in which inputs are
// given.
struct SolveCase {
    const char* name;
    const char* key;
    InputList inputs;
    // What the stub returns if it is reached. The pack_area, pack_odd and pack_tiny rows fill it
    // with rows_ok as well, but their results come from the pack: pack_area gives 6.0, not the 5.0
    // of the stub.
    Answer answer;
    std::string expected;  // the outcome JSON
};

class Solve : public ::testing::TestWithParam<SolveCase> {};

TEST_P(Solve, GivesTheOutcome) {
    const auto& c = GetParam();
    tal::Model model = fixtures::procedure_model();
    // Clearing has to come before the answer is set, since it replaces the whole record, answer
    // included. It also drops what an earlier case left behind.
    fixtures::t_stub = {};
    fixtures::t_stub.answer = c.answer;
    // Comparing the whole text also pins the order of the fields and which of them are left out,
    // so adding a field to the outcome changes many expected strings here.
    EXPECT_EQ(fixtures::outcome_text(tal::solve(model, c.key, c.inputs, std::nullopt)), c.expected);
}

// Turns a row's name into the test name. GoogleTest accepts letters, digits and underscores there
// and wants names to be unique within one instantiation. The parameter is generic, so the same
// lambda serves SolveCase, NumberCase and QuantityCase.
auto row_name = [](const auto& info) { return std::string(info.param.name); };

// Refusals that concern names rather than values. Keys are matched exactly: a different case or a
// leading blank makes them unknown, and the message quotes the key as given. Of two unknown inputs
// the first one given, 'zz', is reported. Missing inputs are a different outcome, NEEDS_INPUT,
// whose message names them together and ends with an example call.
INSTANTIATE_TEST_SUITE_P(
    Capability, Solve,
    ::testing::Values(
        SolveCase{"unknown_key",
                  "Foo",
                  {},
                  rows_ok,
                  R"({"outcome":"INVALID_INPUT","message":"unknown capability 'Foo'","value":null,"unit":null})"},
        SolveCase{"key_case_kept", "BIO_stub", base(), rows_ok,
                  R"({"outcome":"INVALID_INPUT","message":"unknown capability 'BIO_stub'","value":null,"unit":null})"},
        SolveCase{"key_not_trimmed", " bio_stub", base(), rows_ok,
                  R"({"outcome":"INVALID_INPUT","message":"unknown capability ' bio_stub'","value":null,"unit":null})"},
        SolveCase{
            "unknown_input_first_given", "bio_stub", base({{"zz", text("1")}, {"yy", text("2")}}), rows_ok,
            R"({"outcome":"INVALID_INPUT","message":"'zz' is not an input of bio_stub. It takes: counts (abundance counts), rare_threshold (rare threshold), x (a plain number), d (distance), method (model), label (label), T (temperature), dT (warming).","value":null,"unit":null})"},
        SolveCase{
            "two_missing",
            "bio_stub",
            {{"x", text("1")}},
            rows_ok,
            R"({"outcome":"NEEDS_INPUT","message":"bio_stub needs counts, rare_threshold (abundance counts; rare threshold). Example: solve('bio_stub', counts=[1, 2], rare_threshold=10).","value":null,"unit":null})"}),
    row_name);

// What solve makes of each kind of answer. When the residual is refused, the value is null and the
// values list is dropped, but the unit, the converted inputs and the description stay. A rejection
// keeps solved_for and si without the description. A failure or a panic keeps none of these.
INSTANTIATE_TEST_SUITE_P(
    ComputeEntry, Solve,
    ::testing::Values(
        SolveCase{"solved", "bio_stub", base(), rows_ok,
                  std::string(R"({"outcome":"SOLVED","message":"","value":5.0,"unit":"m","solved_for":"S")") +
                      solved_tail},
        SolveCase{"residual_at_limit", "bio_stub", base({{"x", text("2")}}), rows_at_limit,
                  std::string(
                      R"({"outcome":"SOLVED","message":"","value":5.0,"unit":"m","solved_for":"S","si":[["x",2.0]])") +
                      solved_tail},
        SolveCase{
            "residual_past_limit", "bio_stub", base({{"x", text("2")}}), rows_past_limit,
            std::string(
                R"({"outcome":"INTERNAL_ERROR","message":"I computed a value but it did not pass the checks, so I am not showing it.","value":null,"unit":"m","solved_for":"S","si":[["x",2.0]])") +
                unsolved_tail},
        SolveCase{
            "residual_nan", "bio_stub", base({{"x", text("2")}}), rows_nan,
            std::string(
                R"({"outcome":"INTERNAL_ERROR","message":"I computed a value but it did not pass the checks, so I am not showing it.","value":null,"unit":"m","solved_for":"S","si":[["x",2.0]])") +
                unsolved_tail},
        SolveCase{
            "rejected", "bio_stub", base({{"x", text("2")}}), rejected,
            R"({"outcome":"INVALID_INPUT","message":"Stub estimator: rare_threshold must be a whole number >= 1.","value":null,"unit":null,"solved_for":"S","si":[["x",2.0]]})"},
        SolveCase{"failed", "bio_stub", base(), failed, internal_error},
        SolveCase{"defect_in_procedure", "bio_stub", base(), defect, internal_error},
        SolveCase{
            "primary_not_a_number", "bio_stub", base(), primary_as_text,
            std::string(
                R"({"outcome":"SOLVED","message":"","value":null,"unit":"m","solved_for":"S","values":[["note",1.0,""],["S","five","m"]])") +
                unsolved_tail},
        SolveCase{
            "primary_missing", "bio_stub", base(), primary_missing,
            std::string(
                R"({"outcome":"SOLVED","message":"","value":null,"unit":"m","solved_for":"S","values":[["note",1.0,""],["extra",2.0,""]])") +
                unsolved_tail}),
    row_name);

// Refusals while values are being read. This happens before missing inputs are looked for:
// "mismatch" lacks rare_threshold, yet the complaint is about counts. Inputs are read in the order
// given, so in first_bad_input_reported the bad x wins over the bad counts after it. An unknown
// unit such as "kgg" gets the same message as text that is no quantity at all, while a known unit
// of the wrong kind gets its own.
INSTANTIATE_TEST_SUITE_P(
    Reading, Solve,
    ::testing::Values(
        SolveCase{
            "coerce_refusal",
            "bio_stub",
            {{"counts", text("1")}, {"rare_threshold", InputValue::integer(0)}},
            rows_ok,
            R"({"outcome":"INVALID_INPUT","message":"rare_threshold: must be at least 1, got 0.","value":null,"unit":null})"},
        SolveCase{
            "mismatch",
            "bio_stub",
            {{"counts", InputValue::integer(5)}},
            rows_ok,
            R"({"outcome":"INVALID_INPUT","message":"counts: expected a vector, got 5.","value":null,"unit":null})"},
        SolveCase{
            "choice", "bio_stub", base({{"method", text("F81")}}), rows_ok,
            R"({"outcome":"INVALID_INPUT","message":"method: one of JC69, K80; got 'F81'.","value":null,"unit":null})"},
        SolveCase{"first_bad_input_reported",
                  "bio_stub",
                  {{"x", text("a")}, {"counts", InputValue::integer(5)}},
                  rows_ok,
                  R"({"outcome":"INVALID_INPUT","message":"x: 'a' is not a number; write only the value of x (a plain number).","value":null,"unit":null})"},
        SolveCase{
            "unsupported_type_when_not_native",
            "pack_area",
            {{"tags", text("1 2")}},
            rows_ok,
            R"({"outcome":"INVALID_INPUT","message":"tags: a vector input is not supported by this build.","value":null,"unit":null})"},
        SolveCase{
            "wrong_dimension", "bio_stub", base({{"d", text("2.5 s")}}), rows_ok,
            R"({"outcome":"INVALID_INPUT","message":"d is a length: its unit must be like m, not 's'.","value":null,"unit":null})"},
        SolveCase{
            "unreadable_quantity", "bio_stub", base({{"d", text("a lot")}}), rows_ok,
            R"({"outcome":"INVALID_INPUT","message":"cannot read d='a lot': give a number and a unit of length (e.g. '3 m').","value":null,"unit":null})"},
        SolveCase{
            "unknown_unit", "bio_stub", base({{"d", text("3 kgg")}}), rows_ok,
            R"({"outcome":"INVALID_INPUT","message":"cannot read d='3 kgg': give a number and a unit of length (e.g. '3 m').","value":null,"unit":null})"}),
    row_name);

// Capabilities computed from expressions in the pack instead of by the stub. Units are converted
// first: 2 m and 300 cm become 2.0 and 3.0, giving A = 6.0 m^2. `si` follows the order of the
// call, not the declaration. Refusals at this stage still show the converted inputs. In the last
// row the result, about 1e-400, lies below the smallest double, so it is reported as effectively
// zero and not returned as 0.
INSTANTIATE_TEST_SUITE_P(
    FromPack, Solve,
    ::testing::Values(
        SolveCase{
            "expressions",
            "pack_area",
            {{"L", text("2 m")}, {"W", text("300 cm")}},
            rows_ok,
            R"({"outcome":"SOLVED","message":"","value":6.0,"unit":"m^2","solved_for":"A","si":[["L",2.0],["W",3.0]],"values":[["A",6.0,"m^2"]],"target":"A","phrase":"the area","name":"Rectangle area","equation":"A = L W"})"},
        SolveCase{
            "si_in_given_order",
            "pack_area",
            {{"W", text("3")}, {"L", text("2")}},
            rows_ok,
            R"({"outcome":"SOLVED","message":"","value":6.0,"unit":"m^2","solved_for":"A","si":[["W",3.0],["L",2.0]],"values":[["A",6.0,"m^2"]],"target":"A","phrase":"the area","name":"Rectangle area","equation":"A = L W"})"},
        SolveCase{
            "not_whole",
            "pack_area",
            {{"L", text("2")}, {"W", text("3")}, {"n", text("2.5")}},
            rows_ok,
            R"({"outcome":"INVALID_INPUT","message":"Rectangle area: n must be a whole number.","value":null,"unit":null,"solved_for":"A","si":[["L",2.0],["W",3.0],["n",2.5]]})"},
        SolveCase{
            "condition",
            "pack_area",
            {{"L", text("-2")}, {"W", text("3")}},
            rows_ok,
            R"({"outcome":"INVALID_INPUT","message":"Rectangle area: the condition L > 0 does not hold for these inputs.","value":null,"unit":null,"solved_for":"A","si":[["L",-2.0],["W",3.0]]})"},
        SolveCase{
            "no_real_value",
            "pack_odd",
            {{"L", text("4")}},
            rows_ok,
            R"({"outcome":"INVALID_INPUT","message":"Odd outputs: r has no real value for these inputs.","value":null,"unit":null,"solved_for":"r","si":[["L",4.0]]})"},
        SolveCase{
            "effectively_zero",
            "pack_tiny",
            {{"L", text("1")}},
            rows_ok,
            R"({"outcome":"INVALID_INPUT","message":"Tiny output: with these inputs, t comes out at about 1e-400, smaller than the smallest number this program can represent (about 1e-308): it is effectively zero.","value":null,"unit":null,"solved_for":"t","si":[["L",1.0]]})"}),
    row_name);

// The plain number reading of a number-typed input, seen in `si`.
struct NumberCase {
    const char* name;
    InputValue value;
    double expected;  // when message is empty
    // Empty means the value must be read and compared with `expected`. Otherwise the input must be
    // refused with exactly this text, and the 0.0 in `expected` is a filler.
    const char* message = "";
};

class NumberInput : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberInput, ReadsPlainNumbers) {
    const auto& c = GetParam();
    tal::Model model = fixtures::procedure_model();
    // No answer is set after clearing. On the reading path the test looks at `si` alone and leaves
    // the outcome of the call unchecked.
    fixtures::t_stub = {};
    tal::SolveOutcome o = tal::solve(model, "bio_stub", base({{"x", c.value}}), std::nullopt);
    // Tests the first character, which is the terminator when the row has no message.
    if (*c.message != '\0') {
        EXPECT_EQ(o.outcome, tal::OutcomeCode::InvalidInput);
        EXPECT_EQ(o.message, c.message);
        return;
    }
    // An assertion rather than an expectation, because the lines below index the first entry. The
    // message is printed so that an unexpected refusal explains itself.
    ASSERT_EQ(o.si.size(), 1u) << o.message;
    // NaN is not equal to itself, so EXPECT_EQ would fail even when the reading is right. The NaN
    // row therefore needs its own test.
    if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(o.si[0].second));
    else EXPECT_EQ(o.si[0].second, c.expected);
}

constexpr double inf = std::numeric_limits<double>::infinity();
// Used by the row that passes a NaN as a typed number. That way in is open, whereas the word "inf"
// written as text is refused.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberInput,
    ::testing::Values(
        // One reader of a value's text reads a number whole: a fraction, "inf" and a word after the
        // number are refused at every door, saying what to write, and "%" only for a fraction.
        NumberCase{"quotient", text("3/4"), 0.0, "x: '3/4' is a fraction: write it as one number, 0.75."}, NumberCase{"inner_blanks", text("1 000"), 0.0, "x: '1 000' has a blank inside one number: write 1000, or give one value."},
        NumberCase{"exponent", text("1e3"), 1000.0}, NumberCase{"infinity_quotient", text("inf/1"), 0.0,
                   "x: 'inf/1' is not a number; write only the value of x (a plain number)."},
        NumberCase{"json_true", InputValue::from_json(tal::json::Value::boolean(true)), 1.0},
        NumberCase{"float_nan_passes", InputValue::number(nan), nan},
        NumberCase{"integer", InputValue::integer(-7), -7.0},
        NumberCase{"zero_divisor", text("3/0"), 0.0, "x: '3/0' is a fraction with nothing to divide by: write one number."},
        NumberCase{"infinity_word", text("inf"), 0.0, "x: 'inf' is not a number; write only the value of x (a plain number)."},
        NumberCase{"unit_letter", text("2 m"), 0.0, "x: 'm' is a unit, but x is a pure number: write it without a unit."},
        NumberCase{"percent", text("90 %"), 0.0,
                   "x: '90 %' is a percentage, but x (a plain number) is no fraction: write its value without '%'."},
        NumberCase{"word_after", text("2 apples"), 0.0, "x: 'apples' after 2 is not read; write only the value of x (a plain number)."},
        NumberCase{"en_dash_minus", text("\u20132.5"), -2.5}, NumberCase{"minus_sign", text(" \u22122.5\n"), -2.5},
        NumberCase{"underscore", text("2_600"), 0.0, "x: '_600' after 2 is not read; write the number whole, as 2600."},
        NumberCase{"exponent_apart", text("1e- 5"), 0.0, "x: '1e- 5' has a blank inside one number: write 1e-5, or give one value."},
        NumberCase{"blank_before_exponent", text("1 e5"), 0.0, "x: '1 e5' has a blank inside one number: write 1e5, or give one value."},
        NumberCase{"empty", text(" "), 0.0, "x=' ' is not a number."},
        NumberCase{"json_null", InputValue::from_json(tal::json::Value()), 0.0, "x=None is not a number."},
        NumberCase{"json_list", InputValue::from_json(tal::json::Value::array({tal::json::Value::number(int64_t{1})})),
                   0.0, "x=[1] is not a number."}),
    row_name);

// The symbol matters as much as the text, since the declared input decides how a unit is
// converted: the same "25 °C" is read differently for T and for dT.
struct QuantityCase {
    const char* name;
    const char* symbol;
    const char* text;
    double expected;
};

class QuantityInput : public ::testing::TestWithParam<QuantityCase> {};

TEST_P(QuantityInput, ConvertsToSi) {
    const auto& c = GetParam();
    tal::Model model = fixtures::procedure_model();
    fixtures::t_stub = {};
    tal::SolveOutcome o = tal::solve(model, "bio_stub", base({{c.symbol, text(c.text)}}), std::nullopt);
    ASSERT_EQ(o.si.size(), 1u) << o.message;
    // Conversion multiplies or adds in floating point, so the result is compared within 1e-9 and
    // not exactly.
    EXPECT_NEAR(o.si[0].second, c.expected, 1e-9);
}

// A bare 2.5 for d is taken in metres. For the level T, 25 °C becomes 25 + 273.15 = 298.15, while
// for the difference dT the offset must not be added and 25 stays 25.
INSTANTIATE_TEST_SUITE_P(Cases, QuantityInput,
                         ::testing::Values(QuantityCase{"kilometres", "d", "2.5 km", 2500.0},
                                           QuantityCase{"default_unit", "d", "2.5", 2.5},
                                           QuantityCase{"celsius_level", "T", "25 \u00b0C", 298.15},
                                           QuantityCase{"celsius_difference", "dT", "25 \u00b0C", 25.0}),
                         row_name);

TEST(Solve, ComputeEntryGetsTheReadInputsAndOutputsListThemInOrder) {
    tal::Model model = fixtures::procedure_model();
    fixtures::t_stub = {};
    // Both label and x are given twice, with other inputs between, to show which value wins and
    // which position is kept.
    InputList inputs{{"label", text("first")},   {"x", text("1")},         {"d", text("2 km")},
                     {"counts", text("[1, 2]")}, {"x", text("5")},         {"rare_threshold", text("3")},
                     {"method", text("k80")},    {"label", text("second")}};
    // The last argument is a text here, where the other tests pass nothing; the target is still S
    // at the end.
    tal::SolveOutcome o = tal::solve(model, "bio_stub", inputs, std::string("ignored"));
    ASSERT_EQ(o.outcome, tal::OutcomeCode::Solved) << o.message;
    // The inputs as the stub saw them, after reading: units converted, the vector parsed and the
    // choice settled.
    const TypedInputs& got = fixtures::t_stub.received;
    EXPECT_EQ(got.at("x"), tal::TypedInput::number(5.0));
    EXPECT_EQ(got.at("d"), tal::TypedInput::number(2000.0));
    EXPECT_EQ(got.at("counts"), tal::TypedInput::vector({1.0, 2.0}));
    EXPECT_EQ(got.at("rare_threshold"), tal::TypedInput::integer(3));
    // The call wrote "k80"; the procedure receives the spelling declared for the choice, so it can
    // compare the text exactly.
    EXPECT_EQ(got.at("method"), tal::TypedInput::text("K80"));
    EXPECT_EQ(got.at("label"), tal::TypedInput::text("second"));
    // si in the order of first appearance, the later value winning.
    ASSERT_EQ(o.si.size(), 2u);
    // x keeps the first place from its early appearance but carries the 5 given later. counts and
    // rare_threshold are absent, as `si` lists the number inputs.
    EXPECT_EQ(o.si[0], (std::pair<std::string, double>{"x", 5.0}));
    EXPECT_EQ(o.si[1], (std::pair<std::string, double>{"d", 2000.0}));
    // Numbers first, then texts in declaration order.
    ASSERT_EQ(o.outputs.size(), 4u);
    EXPECT_EQ(o.outputs[0].symbol, "x");
    EXPECT_EQ(o.outputs[1].symbol, "d");
    EXPECT_EQ(o.outputs[1].unit, "m");
    EXPECT_EQ(o.outputs[1].value, 2000.0);
    EXPECT_EQ(o.outputs[2].symbol, "method");
    EXPECT_EQ(o.outputs[2].text, "K80");
    // A text output has no number, and NaN marks that; a reader has to look at `text` instead.
    EXPECT_TRUE(std::isnan(o.outputs[2].value));
    EXPECT_EQ(o.outputs[3].symbol, "label");
    EXPECT_EQ(o.outputs[3].text, "second");
    EXPECT_EQ(o.target, "S");
}

// The stub record is left alone here, because without a compute entry there is no way to reach the
// stub.
TEST(Solve, WithoutComputeEntryIsAnInternalError) {
    tal::Model model = fixtures::procedure_model();
    model.compute_entry = nullptr;
    EXPECT_EQ(fixtures::outcome_text(tal::solve(model, "bio_stub", base(), std::nullopt)), internal_error);
}

TEST(Solve, KeyOfProcedureAndRelationRunsTheProcedure) {
    tal::Model model = fixtures::procedure_model();
    tal::Relation relation;
    // Just the key is filled in, enough to make it clash with the procedure's key. The relation
    // has nothing in it to solve.
    relation.key = "bio_stub";
    model.relations.push_back(relation);
    fixtures::t_stub = {};
    tal::SolveOutcome o = tal::solve(model, "bio_stub", base(), std::nullopt);
    EXPECT_EQ(o.outcome, tal::OutcomeCode::Solved);
    // The outcome alone would not prove which one ran; the call count does.
    EXPECT_EQ(fixtures::t_stub.calls, 1);
}

// rare_threshold is missing, so solve must stop before it reaches the procedure. The result is
// discarded, since the count of calls is what matters.
TEST(Solve, RefusalsBeforeTheEntryDoNotCallIt) {
    tal::Model model = fixtures::procedure_model();
    fixtures::t_stub = {};
    (void)tal::solve(model, "bio_stub", {{"counts", text("1")}}, std::nullopt);
    EXPECT_EQ(fixtures::t_stub.calls, 0);
}

}  // namespace
