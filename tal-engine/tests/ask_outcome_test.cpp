// The question outcome object: its shapes, key order and messages, built over a small synthetic model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixtures.hpp"
#include "tal/ask/question_outcome.hpp"
#include "ask_test_util.hpp"

namespace {

using ask_test::keys_of;
using ask_test::member;
using tal::InputValue;
using tal::ask::CandidateReading;
using tal::json::Value;

// A complete reading: both inputs are present and needs, unread and doubts stay at their defaults.
// Tests make it incomplete by setting one of those three. It mixes a text with a unit and a bare
// number to show that each keeps its own JSON form.
CandidateReading area_reading() {
    CandidateReading reading;
    reading.key = "pack_area";
    reading.inputs = {{"L", InputValue::text("2 m")}, {"W", InputValue::number(3.0)}};
    reading.target = "A";
    return reading;
}

// An outcome without a reading still carries the five basic keys, with null for the capability and
// target and an empty object for the inputs, so a consumer finds the same keys each time.
TEST(AskOutcome, BaseShape) {
    Value out = tal::ask::outcome_base("INVALID_INPUT", "The question is longer than 2000 characters.");
    EXPECT_EQ(
        tal::json::write(out),
        R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,"message":"The question is longer than 2000 characters."})");
}

TEST(AskOutcome, CompleteProcedureReadingIsSolvedWithoutTarget) {
    tal::Model model = fixtures::procedure_model();
    // An empty alternatives array adds no "alternatives" key, as the key list below shows.
    Value out = tal::ask::solved_outcome(model, area_reading(), "reader", Value::array());
    EXPECT_EQ(keys_of(out), (std::vector<std::string>{"capability", "name", "kind", "inputs", "target", "request",
                                                      "reading", "outcome", "message", "answer"}));
    EXPECT_EQ(member(out, "capability"), R"("pack_area")");
    EXPECT_EQ(member(out, "kind"), R"("procedure")");
    EXPECT_EQ(member(out, "inputs"), R"({"L":"2 m","W":3.0})");
    EXPECT_EQ(member(out, "target"), R"("A")");
    // The asked quantity of a procedure is never passed to the engine.
    EXPECT_EQ(member(out, "request"), R"({"key":"pack_area","inputs":{"L":"2 m","W":3.0},"target":null})");
    EXPECT_EQ(member(out, "outcome"), R"("SOLVED")");
    // The outcome's message is the capability's name; the engine's own message stays in "answer".
    EXPECT_EQ(member(out, "message"), R"("Rectangle area.")");
    const Value* answer = out.find("answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(member(*answer, "outcome"), R"("SOLVED")");
    // 2 m times 3.0 gives 6.0, which shows that the text input was converted and the reading
    // really solved.
    EXPECT_EQ(member(*answer, "value"), "6.0");
}

TEST(AskOutcome, AlternativesFollowTheReadingLabel) {
    tal::Model model = fixtures::procedure_model();
    // Keys are neither checked nor merged: the unknown one stays with an empty name, and the
    // repeated one appears twice in its given place.
    Value alternatives = tal::ask::alternatives_json(model, {"bio_stub", "nope", "bio_stub"});
    EXPECT_EQ(
        tal::json::write(alternatives),
        R"([{"capability":"bio_stub","name":"Stub estimator"},{"capability":"nope","name":""},{"capability":"bio_stub","name":"Stub estimator"}])");
    Value out = tal::ask::solved_outcome(model, area_reading(), "form", alternatives);
    std::vector<std::string> keys = keys_of(out);
    // Guards the two index reads below. The six keys from "capability" to "request" take positions
    // 0 to 5, so the reading label sits at 6 and the alternatives right after it.
    ASSERT_GE(keys.size(), 8u);
    EXPECT_EQ(keys[6], "reading");
    EXPECT_EQ(keys[7], "alternatives");
}

TEST(AskOutcome, IncompleteReadingsListTheirProblems) {
    // Any one of needs, unread and doubts is enough to make a reading incomplete. The problems
    // text joins them in that order with "; ".
    struct Case {
        std::vector<std::string> needs;
        size_t unread;
        std::vector<std::string> doubts;
        const char* needs_json;
        const char* problems;
    };
    // The first row fills all three and so yields three parts. With empty needs the "it needs"
    // part is left out of the message, while the "needs" member is still written as an empty
    // array. Equal doubts are repeated, not merged.
    const Case cases[] = {
        {{"counts"},
         2,
         {"x is given twice"},
         R"(["counts"])",
         "it needs: counts; 2 stated value(s) could not be placed; x is given twice"},
        {{"L", "W"}, 0, {}, R"(["L","W"])", "it needs: L, W"},
        {{}, 0, {"first doubt", "first doubt"}, "[]", "first doubt; first doubt"},
        {{}, 1, {}, "[]", "1 stated value(s) could not be placed"},
    };
    tal::Model model = fixtures::procedure_model();
    for (const Case& c : cases) {
        CandidateReading reading = area_reading();
        reading.needs = c.needs;
        reading.unread = c.unread;
        reading.doubts = c.doubts;
        Value out = tal::ask::solved_outcome(model, reading, "reader", Value::array());
        // There is no "answer" key here: an incomplete reading is returned for the user to finish,
        // and "needs" stands between the outcome and the message.
        EXPECT_EQ(keys_of(out), (std::vector<std::string>{"capability", "name", "kind", "inputs", "target", "request",
                                                          "reading", "outcome", "needs", "message"}));
        EXPECT_EQ(member(out, "outcome"), R"("NEEDS_INPUT")");
        EXPECT_EQ(member(out, "needs"), c.needs_json);
        EXPECT_EQ(out.find("message")->text(),
                  std::string("This looks like Rectangle area, but the question could not be read completely (") +
                      c.problems + "). Check the inputs and solve it from the form.");
    }
}

// A reading with no needs, unread values or doubts counts as complete even when its key names
// nothing, so it still gets an answer. Its refusal supplies the outer message, unlike the solved
// case, where the capability's name does.
TEST(AskOutcome, UnknownKeyHasEmptyNameAndTheEnginesMessage) {
    tal::Model model = fixtures::procedure_model();
    CandidateReading reading;
    reading.key = "no_such";
    Value out = tal::ask::solved_outcome(model, reading, "reader", Value::array());
    EXPECT_EQ(member(out, "name"), R"("")");
    EXPECT_EQ(member(out, "kind"), R"("")");
    EXPECT_NE(member(out, "outcome"), R"("SOLVED")");
    const Value* answer = out.find("answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(out.find("message")->text(), answer->find("message")->text());
    // An answer without any optional field carries exactly these four keys.
    EXPECT_EQ(keys_of(*answer), (std::vector<std::string>{"outcome", "message", "value", "unit"}));
}

TEST(AskOutcome, RepeatedInputKeepsFirstPlaceAndLaterValue) {
    tal::Model model = fixtures::procedure_model();
    CandidateReading reading = area_reading();
    // The reading's inputs are a list of pairs, so a second "L" can be appended, but a JSON object
    // holds one. The member keeps its place before "W" and takes the later "5 m".
    reading.inputs.emplace_back("L", InputValue::text("5 m"));
    // Keeps the reading incomplete, so that the test is about how the inputs are written and not
    // about a solve.
    reading.unread = 1;
    Value out = tal::ask::solved_outcome(model, reading, "reader", Value::array());
    EXPECT_EQ(member(out, "inputs"), R"({"L":"5 m","W":3.0})");
}

TEST(AskOutcome, FormulaTargetGoesIntoTheRequest) {
    tal::Model model = fixtures::procedure_model();
    tal::Relation relation;
    relation.key = "rel_speed";
    relation.name = "Speed";
    model.relations.push_back(relation);
    CandidateReading reading;
    reading.key = "rel_speed";
    reading.target = "v";
    // The relation above has no symbols or equation to solve; an open need stops the reading at
    // NEEDS_INPUT, where the request is already written.
    reading.needs = {"d"};
    Value out = tal::ask::solved_outcome(model, reading, "reader", Value::array());
    EXPECT_EQ(member(out, "kind"), R"("formula")");
    // For a relation the target says which symbol to solve for, so the request must carry it,
    // where a procedure's request has null.
    EXPECT_EQ(member(*out.find("request"), "target"), R"("v")");
}

TEST(AskOutcome, RemoveAnswerLeavesMessageLast) {
    tal::Model model = fixtures::procedure_model();
    Value out = tal::ask::solved_outcome(model, area_reading(), "reader", Value::array());
    // Replaces the value in place: the outcome must stay at index 7, right behind "reading".
    tal::ask::set_member(out, "outcome", Value::string("AMBIGUOUS"));
    tal::ask::remove_answer(out);
    // The second call finds no answer left and must change nothing.
    tal::ask::remove_answer(out);
    EXPECT_EQ(keys_of(out).back(), "message");
    EXPECT_EQ(keys_of(out)[7], "outcome");
    EXPECT_EQ(member(out, "outcome"), R"("AMBIGUOUS")");
}

// An integer is written without a decimal point, and a text that looks like a list stays a string.
TEST(AskOutcome, InputValuesInJsonForm) {
    EXPECT_EQ(tal::json::write(tal::ask::input_value_to_json(InputValue::integer(12))), "12");
    EXPECT_EQ(tal::json::write(tal::ask::input_value_to_json(InputValue::number(0.5))), "0.5");
    EXPECT_EQ(tal::json::write(tal::ask::input_value_to_json(InputValue::text("1, 2"))), R"("1, 2")");
    EXPECT_EQ(tal::json::write(
                  tal::ask::input_value_to_json(InputValue::from_json(Value::array({Value::number(int64_t{1})})))),
              "[1]");
    // Never a non-finite JSON number.
    EXPECT_EQ(tal::json::write(tal::ask::input_value_to_json(InputValue::number(1e308 * 10))), "null");
    // The number is kept as text until it is written, and -1e400 is beyond a double. Just that
    // element becomes null; the nesting and its neighbour 2 stay as they are.
    Value list = Value::array({Value::number_text("2"), Value::array({Value::number_text("-1e400")})});
    EXPECT_EQ(tal::json::write(tal::ask::input_value_to_json(InputValue::from_json(list))), "[2,[null]]");
}

}  // namespace
