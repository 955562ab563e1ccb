// The compute driver: the request it writes, the values the explanation sees, and how the
// outcome object becomes rows, a formula line, assumptions and a filled explanation.
#include "compute.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "base/log.hpp"
#include "case_names.hpp"
#include "process_helpers.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/solve_json.hpp"

namespace {

// Serves ExplainedCase, FieldCase and HeadlineCase. Their suites also pass a name generator, so
// here the row's name is part of the test's name as well.
TALVIO_PRINT_CASES_BY_NAME

using tal::json::Value;
using talvio::Answer;
using talvio::ComputeRequest;
using talvio::FormInput;

// Takes the first registered model, so these tests rely on the list not being empty and on the
// model with the bio_ capabilities coming first.
const talvio::ModelRegistration& biology() { return talvio::model_registrations().front(); }

// With only a symbol and a value this gives a number without a unit, written "1". All the
// parameters are strings, so two arguments in the wrong order still compile; the order is type,
// unit, unit_text, label.
FormInput input(std::string symbol, std::string value, std::string type = "number", std::string unit = "1",
                std::string unit_text = "1", std::string label = "") {
    FormInput in;
    in.symbol = std::move(symbol);
    in.value_text = std::move(value);
    in.type = std::move(type);
    in.unit = std::move(unit);
    in.unit_text = std::move(unit_text);
    in.label = std::move(label);
    return in;
}

// The inputs that load_capability fills in are themselves the worked example. Each call builds a
// new request, so a test may change its copy without touching another's. It relies on bio_ace
// loading.
ComputeRequest ace_example() {
    auto data = talvio::load_capability("bio_ace");
    return ComputeRequest{data->key, data->inputs, data->target};
}

TEST(ComputeDriver, AceWorkedExample) {
    ComputeRequest request = ace_example();
    // Values travel as JSON strings exactly as the form holds them, not as numbers, and in the
    // form's order. Reading them is left to the engine. A request without a target sends null.
    EXPECT_EQ(
        talvio::build_solve_request(request).text,
        R"({"key":"bio_ace","inputs":{"counts":"1, 1, 2, 3, 5, 8, 20, 50","rare_threshold":"10"},"target":null})");
    // A steady clock cannot jump when the system time is set, so the span around the call is a
    // true upper bound for the time the answer reports.
    const auto before = std::chrono::steady_clock::now();
    Answer answer = talvio::compute_capability(biology(), request);
    const double call_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    EXPECT_EQ(answer.outcome, "SOLVED");
    EXPECT_TRUE(answer.solved);
    // rows[0] below needs a row, so an empty list has to end the test here.
    ASSERT_FALSE(answer.rows.empty());
    EXPECT_EQ(answer.rows[0].name, "ace");
    EXPECT_EQ(answer.rows[0].label, "estimated species richness");
    // exact keeps all the digits of the result, while display is the shortened form, 9.7193.
    EXPECT_EQ(answer.rows[0].exact, "9.719298245614034");
    EXPECT_EQ(answer.rows[0].display, "9.7193");
    EXPECT_EQ(answer.rows[0].unit, "");
    // The time shown is the solve's own, in milliseconds, measured within the call.
    EXPECT_GT(answer.elapsed_ms, 0.0);
    EXPECT_LE(answer.elapsed_ms, call_ms);
    // The answer carries the text that was sent, so it has to match what the same request builds
    // again.
    EXPECT_EQ(answer.request_text, talvio::build_solve_request(request).text);
    // The standard explanation fills, so it is the one shown.
    ASSERT_TRUE(answer.explanation.has_value());
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // "begins with". The 10 in the sentence is the example's rare_threshold.
    EXPECT_EQ(answer.explanation->rfind("ACE counts the species with more than 10 individuals", 0), 0u);
    // The cache is shared by the whole process, so its content outlives this call and this test.
    EXPECT_TRUE(tal::answer_cache().entry.has_value());
}

// Solves once first so that the cache holds something; otherwise finding it empty at the end would
// prove nothing. An entry left behind after a failure would belong to an older answer than the one
// on show.
TEST(ComputeDriver, AnyOtherOutcomeEmptiesTheAnswerCache) {
    (void)talvio::compute_capability(biology(), ace_example());
    ASSERT_TRUE(tal::answer_cache().entry.has_value());
    ComputeRequest bad = ace_example();
    // Input 0 is counts. A value of blanks alone is not sent, so the engine gets the request
    // without its counts.
    bad.inputs[0].value_text = "   ";
    Answer answer = talvio::compute_capability(biology(), bad);
    EXPECT_FALSE(answer.solved);
    // Which failure it is does not matter here; the rule holds for any outcome but SOLVED.
    EXPECT_NE(answer.outcome, "SOLVED");
    EXPECT_TRUE(answer.rows.empty());
    EXPECT_FALSE(answer.explanation.has_value());
    EXPECT_FALSE(tal::answer_cache().entry.has_value());
}

TEST(ComputeDriver, BlankAndTargetInputsAreNotSent) {
    // Five inputs, one for each rule: a is blank and t is the target, so both are left out. m has
    // a unit, so its trimmed value and unit text join to "3 g". n is declared with unit "1", so
    // the typed kg is ignored and "4" goes alone. e has a unit but blank unit text, so it is sent
    // as a bare "2".
    ComputeRequest request{"k",
                           {input("a", "  "), input("t", "5"), input("m", " 3 ", "number", "kg", " g "),
                            input("n", "4", "number", "1", "kg"), input("e", "2", "number", "kg", "  ")},
                           "t"};
    auto sent = talvio::build_solve_request(request);
    EXPECT_EQ(sent.text, R"({"key":"k","inputs":{"m":"3 g","n":"4","e":"2"},"target":"t"})");
}

// The explanation shows each input as the engine read it for the answer, never as the form's text
// read a second way: "90 %" is the fraction 0.9 the answer was computed from.
struct ExplainedCase {
    // Becomes part of the test's name, so it has to be unique in its table and use only letters,
    // digits and underscores.
    const char* name;
    const char* x;      // the text typed for X
    const char* shown;  // how the explanation writes X
};

// Carries the row only; the request is built anew in the test body.
class ExplainedValue : public ::testing::TestWithParam<ExplainedCase> {};

TEST_P(ExplainedValue, IsTheValueTheAnswerWasComputedFrom) {
    const ExplainedCase& c = GetParam();
    auto data = talvio::load_capability("bio_michaelis_menten_time");
    ASSERT_TRUE(data);
    ComputeRequest request{data->key, data->inputs, data->target};
    // Only X is replaced. The other inputs keep the values load_capability gave them, so a row can
    // differ from the next only through X.
    for (FormInput& in : request.inputs)
        if (in.symbol == "X") in.value_text = c.x;
    const Answer answer = talvio::compute_capability(biology(), request);
    // Without an answer there is no explanation to look at; the message says why the engine
    // refused the value.
    ASSERT_TRUE(answer.solved) << answer.message;
    ASSERT_TRUE(answer.explanation.has_value());
    // The words on both sides of the number make it match whole: a "0.95" in the text would not
    // pass for "0.9".
    EXPECT_NE(answer.explanation->find(fmt::format("The time to convert fraction {} of substrate", c.shown)),
              std::string::npos)
        << *answer.explanation;
}

// The shown text is the value after reading, in plain form: "90 %" and "90 percent" are both
// divided by 100 to 0.9, ".25" gains its zero and "+0.5" loses its sign.
INSTANTIATE_TEST_SUITE_P(ComputeDriver, ExplainedValue,
                         ::testing::Values(ExplainedCase{"plain", "0.5", "0.5"},
                                           ExplainedCase{"percent", "90 %", "0.9"},
                                           ExplainedCase{"percent_in_words", "90 percent", "0.9"},
                                           ExplainedCase{"point_first", ".25", "0.25"},
                                           ExplainedCase{"minus_sign_free_plus", "+0.5", "0.5"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second half of the driver on outcome texts written by hand.
Answer read(const std::string& outcome, ComputeRequest request = {"bio_ace", {}, std::nullopt},
            const talvio::ModelRegistration& registration = biology()) {
    // The request is built the real way although nothing is sent, because read_outcome takes it
    // along with the outcome text.
    auto sent = talvio::build_solve_request(request);
    // 1.5 stands in for the measured milliseconds and should come back unchanged as elapsed_ms.
    return talvio::read_outcome(registration, request, std::move(sent), outcome, 1.5);
}

// Two ways to be unreadable: text that is not JSON at all leaves the message empty, while an
// object whose outcome is not a string still gets INTERNAL_ERROR but keeps its message.
TEST(ComputeDriver, UnreadableOutcomeIsAnInternalError) {
    Answer a = read("not json");
    EXPECT_EQ(a.outcome, "INTERNAL_ERROR");
    EXPECT_EQ(a.message, "");
    EXPECT_FALSE(a.solved);
    EXPECT_EQ(a.elapsed_ms, 1.5);
    Answer b = read(R"({"outcome": 3, "message": "m"})");
    EXPECT_EQ(b.outcome, "INTERNAL_ERROR");
    EXPECT_EQ(b.message, "m");
}

// The outcome text does hold a value and a name. They have to be ignored, because rows and the
// formula line are made for SOLVED only.
TEST(ComputeDriver, NotSolvedHasNoRows) {
    Answer a = read(R"({"outcome":"MISSING_INPUT","message":"x is missing","value":1,"name":"N"})");
    EXPECT_EQ(a.outcome, "MISSING_INPUT");
    EXPECT_EQ(a.message, "x is missing");
    EXPECT_TRUE(a.rows.empty());
    EXPECT_EQ(a.formula_line, "");
}

TEST(ComputeDriver, RowsFromValues) {
    // The label given here is what the row named counts should pick up below.
    ComputeRequest request{"bio_ace", {input("counts", "1", "vector", "1", "1", "the counts")}, std::nullopt};
    Answer a = read(R"({"outcome":"SOLVED","message":"","value":1,"unit":null,
        "values":[["ace",null,"1"],["counts",true,"bits"],[3,[1,2.50],""],["x"],"junk"],
        "assumptions":["first",2,"second"],"name":"N","equation":"N"})",
                    request);
    // One row for each entry of values, malformed ones included, so positions stay in step with
    // the engine's list. The separate "value":1 adds no row when values has entries.
    ASSERT_EQ(a.rows.size(), 5u);
    // The fields run name, label, display, exact, unit. ace is not an input of this request, so
    // its label comes from the capability's description. Null displays as "none", and the unit "1"
    // is shown as nothing.
    EXPECT_EQ(a.rows[0], (talvio::AnswerRow{"ace", "estimated species richness", "none", "null", ""}));
    // This name matches an input of the request, so that input's label is used.
    EXPECT_EQ(a.rows[1], (talvio::AnswerRow{"counts", "the counts", "true", "true", "bits"}));
    // A name that is not text becomes empty. exact repeats the number as the engine wrote it,
    // 2.50, while display tidies it to 2.5 and spaces the list.
    EXPECT_EQ(a.rows[2], (talvio::AnswerRow{"", "", "[1, 2.5]", "[1,2.50]", ""}));
    // An entry cut short is read as if the value were null and the unit empty.
    EXPECT_EQ(a.rows[3], (talvio::AnswerRow{"x", "", "none", "null", ""}));
    // An entry that is not a list at all still gives a row, with nothing but the null value in it.
    EXPECT_EQ(a.rows[4], (talvio::AnswerRow{"", "", "none", "null", ""}));
    // The name and the equation are the same text, so it is written once instead of as "N: N".
    EXPECT_EQ(a.formula_line, "N");
    // The 2 is not text and is dropped; the others keep their order.
    EXPECT_EQ(a.assumptions, (std::vector<std::string>{"first", "second"}));
}

// Without entries in values, the single value makes the row. Its name is the outcome's own target
// if there is one ("m"), else the request's target ("q"), else the word "value".
TEST(ComputeDriver, OneRowFromTheValue) {
    Answer named = read(
        R"({"outcome":"SOLVED","message":"","value":2.5,"unit":"kg","target":"m","name":"N","equation":"m = 2"})");
    ASSERT_EQ(named.rows.size(), 1u);
    EXPECT_EQ(named.rows[0], (talvio::AnswerRow{"m", "", "2.5", "2.5", "kg"}));
    EXPECT_EQ(named.formula_line, "N: m = 2");
    ComputeRequest targeted{"bio_ace", {}, "q"};
    EXPECT_EQ(read(R"({"outcome":"SOLVED","message":"","value":1,"unit":null})", targeted).rows[0].name, "q");
    EXPECT_EQ(read(R"({"outcome":"SOLVED","message":"","value":1,"unit":null})").rows[0].name, "value");
    // An empty list together with a null value means there is nothing to show, so no row is made
    // up for it.
    EXPECT_TRUE(read(R"({"outcome":"SOLVED","message":"","value":null,"unit":null,"values":[]})").rows.empty());
    Answer text_value = read(R"({"outcome":"SOLVED","message":"","value":"abc","unit":"1","equation":"e"})");
    // A text value appears without its JSON quotes, in display and in exact alike.
    EXPECT_EQ(text_value.rows[0], (talvio::AnswerRow{"value", "", "abc", "abc", ""}));
    EXPECT_EQ(text_value.formula_line, ": e");
}

TEST(ComputeDriver, ExplanationFallsBackToTheShortText) {
    // Without rare_threshold the standard text cannot fill; the short one can.
    ComputeRequest request{"bio_ace", {input("counts", "1, 2")}, std::nullopt};
    Answer a = read(R"({"outcome":"SOLVED","message":"","value":null,"unit":null,"values":[["ace",9.5,"1"]]})",
                    request);
    // The unit "1" adds no word, so the number runs straight into the text's own "species".
    EXPECT_EQ(a.explanation, "The estimated species richness is 9.5 species.");
    // The explanation sees the row's unit as the engine wrote it.
    Answer unit = read(R"({"outcome":"SOLVED","message":"","value":null,"unit":null,"values":[["ace",9.5,"sp"]]})",
                       request);
    // A real unit goes in after the number, even though the sentence already ends in a noun.
    EXPECT_EQ(unit.explanation, "The estimated species richness is 9.5 sp species.");
    EXPECT_EQ(unit.rows[0].unit, "sp");
    // No output to fill: no explanation.
    EXPECT_FALSE(read(R"({"outcome":"SOLVED","message":"","value":null,"unit":null,"values":[["x",1,""]]})", request)
                     .explanation.has_value());
    // Another model gets no description data.
    talvio::ModelRegistration other{"other_model", "", nullptr};
    // The outcome and the key bio_ace are the same as above; only the registration differs, so
    // labels and explanations must depend on the model and not on the key alone. Its entry
    // function is null, so reading an outcome has to manage without calling it.
    Answer plain = read(R"({"outcome":"SOLVED","message":"","value":null,"unit":null,"values":[["ace",9.5,"1"]]})",
                        request, other);
    EXPECT_FALSE(plain.explanation.has_value());
    EXPECT_EQ(plain.rows[0].label, "");
}

// A fixture capability whose computation always ends as a defect: the bundled model with a
// compute entry that fails every procedure.
const tal::Model& failing_model() {
    // Built once and kept for the whole run, because the function hands out a reference. It
    // captures nothing, so its address can serve as a registration's entry.
    static const tal::Model model = [] {
        // A copy, so replacing compute_entry leaves the bundled model intact for the other tests.
        tal::Model m = biology().entry();
        m.compute_entry = [](std::string_view, const tal::TypedInputs&) -> tal::ProcedureOutcome {
            return tal::ProcedureFailed{};
        };
        return m;
    }();
    return model;
}

TEST(ComputeDriver, InternalErrorLeavesALogLineNamingTheCapabilityAndInputs) {
    // The log lies in the data folder, so without a usable folder there would be nothing to read.
    ASSERT_TRUE(talvio::data_folder_usable());
    const auto log = talvio::data_folder() / "talvio.log";
    // Keeps the real name and description and swaps only the entry function, so the capability is
    // still found under the same model.
    talvio::ModelRegistration failing{biology().name, biology().description, &failing_model};
    ComputeRequest request{"bio_ace", {input("counts", "1, 1, 2, 3"), input("rare_threshold", "10")}, std::nullopt};
    Answer a = talvio::compute_capability(failing, request);
    EXPECT_EQ(a.outcome, "INTERNAL_ERROR");
    const std::string line =
        "computation ended as INTERNAL_ERROR: 'bio_ace' with counts='1, 1, 2, 3', rare_threshold='10'";
    // The text is checked on its own first, so a failure below points to the writing of the log
    // and not to the wording.
    EXPECT_EQ(talvio::internal_error_log_line(request), line);
    std::string written = test::read_file(log);
    // Searches instead of comparing the whole file, since other lines may stand before this one.
    // The blank in front separates it from whatever the logger puts first, and the line break
    // shows that nothing follows it.
    EXPECT_NE(written.find(" " + line + "\n"), std::string::npos) << written;
}

// What was typed is quoted (a line break stays in the one line) and clipped, as messages quote it.
TEST(ComputeDriver, InternalErrorLogLineQuotesAndClipsWhatWasTyped) {
    // 100003 characters, far more than the line may hold.
    const std::string long_value = "1, " + std::string(100000, '2');
    // The last input, x, is only a blank and should not appear in the line, just as blank inputs
    // are not sent.
    ComputeRequest request{
        "bio_ace", {input("counts", "1, 2\n3"), input("rare_threshold", long_value), input("x", " ")}, std::nullopt};
    const std::string line = talvio::internal_error_log_line(request);
    // The break typed in counts comes out as a backslash and an n, two characters, so one failure
    // stays one line in the log. The long value is clipped by the same function that quotes values
    // in messages.
    EXPECT_EQ(line, "computation ended as INTERNAL_ERROR: 'bio_ace' with counts='1, 2\\n3', rare_threshold=" +
                        tal::quote_for_message(long_value));
    // Bounds the whole line, so a value that slipped through unclipped would fail here at once.
    EXPECT_LT(line.size(), 300u);
    EXPECT_EQ(talvio::internal_error_log_line(ComputeRequest{"bio_ace", {}, std::nullopt}),
              "computation ended as INTERNAL_ERROR: 'bio_ace' with no inputs");
}

// Compares the entire log before and after, so any line written during the solve fails the test.
// It depends on nothing else writing to that log in the meantime.
TEST(ComputeDriver, SolvedWritesNoLogLine) {
    const auto log = talvio::data_folder() / "talvio.log";
    std::string before = test::read_file(log);
    Answer a = talvio::compute_capability(biology(), ace_example());
    EXPECT_TRUE(a.solved);
    EXPECT_EQ(test::read_file(log), before);
}

// A value typed in the form's field reaches the engine's reading of its input, as a question's does:
// a bracket that does not pair or a list with commas of two kinds is refused there, and the same
// values written plainly are answered.
struct FieldCase {
    const char* name;
    // The capability to load; the inputs the row does not name keep the values that come with it.
    const char* key;
    const char* symbol;
    const char* typed;
    const char* outcome;
    const char* message;  // the refusal, or the first row's value when solved
};
class FormField : public ::testing::TestWithParam<FieldCase> {};
TEST_P(FormField, ValueIsReadByTheEngine) {
    const FieldCase& c = GetParam();
    auto data = talvio::load_capability(c.key);
    ASSERT_TRUE(data.has_value());
    ComputeRequest request{data->key, data->inputs, data->target};
    // Remembers that the symbol was found. A misspelt one would leave the loaded values as they
    // were, and the commas_without_blanks row would still pass, because its expected
    // 9.719298245614034 is also the answer of the unchanged example.
    bool typed = false;
    for (FormInput& field : request.inputs)
        if (field.symbol == c.symbol) {
            field.value_text = c.typed;
            typed = true;
        }
    ASSERT_TRUE(typed) << c.symbol;
    const Answer answer = talvio::compute_capability(biology(), request);
    // Does not end the test, so a wrong outcome is reported together with the wrong message or
    // value.
    EXPECT_EQ(answer.outcome, c.outcome) << answer.message;
    if (answer.solved) {
        ASSERT_FALSE(answer.rows.empty());
        // Compared with exact rather than display, so the full digits count.
        EXPECT_EQ(answer.rows[0].exact, c.message);
    } else {
        EXPECT_EQ(answer.message, c.message);
    }
}
// Each refusal has a solved partner. The pedigree solves to 0.25 once both brackets are there.
// "1,200, 850" mixes commas with and without a blank after them, so 1,200 could be one number or
// two and is refused, while "1,1,2,3" uses one kind throughout and reads as a list. The last row
// shows that a choice may be typed with a blank between its words.
INSTANTIATE_TEST_SUITE_P(
    ComputeDriver, FormField,
    ::testing::Values(
        FieldCase{"open_pedigree", "bio_pedigree_inbreeding", "pedigree", "[P-S, Q-S, P-D, Q-D, S-X, D-X",
                  "INVALID_INPUT", "pedigree: the '[' of '[P-S, Q-S, P-D, Q-D, S-X, D-X' is not closed."},
        FieldCase{"pedigree_never_opened", "bio_pedigree_inbreeding", "pedigree", "P-S, Q-S, P-D, Q-D, S-X, D-X]",
                  "INVALID_INPUT",
                  "pedigree: the ']' at the end of 'P-S, Q-S, P-D, Q-D, S-X, D-X]' closes no open bracket."},
        FieldCase{"closed_pedigree", "bio_pedigree_inbreeding", "pedigree", "[P-S, Q-S, P-D, Q-D, S-X, D-X]", "SOLVED",
                  "0.25"},
        FieldCase{"thousands_beside_spaced_commas", "bio_ace", "counts", "1,200, 850, 3,400, 75", "INVALID_INPUT",
                  "counts: '1,200, 850, 3,400, 75' has commas of two kinds: '1,200' may be one number, written with "
                  "a thousands separator or a decimal comma, or two numbers; write each number without a comma and "
                  "put ', ' between the numbers."},
        FieldCase{"commas_without_blanks", "bio_ace", "counts", "1,1,2,3,5,8,20,50", "SOLVED", "9.719298245614034"},
        FieldCase{"choice_with_a_blank", "bio_chao1", "form", "bias corrected", "SOLVED", "8.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Pairs an outcome code with the heading shown for it.
struct HeadlineCase {
    const char* name;
    const char* code;
    const char* headline;
};

class OutcomeHeadline : public ::testing::TestWithParam<HeadlineCase> {};

// Needs no engine: the heading depends on the code alone.
TEST_P(OutcomeHeadline, NamesTheOutcome) { EXPECT_EQ(talvio::outcome_headline(GetParam().code), GetParam().headline); }

// The last row shows that codes match by exact case: "solved" is not SOLVED and gets "Not
// computed", the same heading as NEEDS_INPUT and INTERNAL_ERROR. That heading therefore does not
// tell which code was given.
INSTANTIATE_TEST_SUITE_P(ComputeDriver, OutcomeHeadline,
                         ::testing::Values(HeadlineCase{"solved", "SOLVED", "Answer"},
                                           HeadlineCase{"ambiguous", "AMBIGUOUS", "More than one reading"},
                                           HeadlineCase{"no_solution", "NO_SOLUTION", "No admissible answer"},
                                           HeadlineCase{"out_of_scope", "OUT_OF_SCOPE", "Outside this model"},
                                           HeadlineCase{"missing", "MISSING_INPUT", "A value is missing"},
                                           HeadlineCase{"invalid", "INVALID_INPUT", "An input cannot be used"},
                                           HeadlineCase{"unrecognized", "UNRECOGNIZED_FORMAT", "Not understood"},
                                           HeadlineCase{"needs", "NEEDS_INPUT", "Not computed"},
                                           HeadlineCase{"internal", "INTERNAL_ERROR", "Not computed"},
                                           HeadlineCase{"lower_case", "solved", "Not computed"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
