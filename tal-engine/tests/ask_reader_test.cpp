// The question reader over a small synthetic model: the early ends, and the decision among the
// documented questions a question matches.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine_fixtures.hpp"
#include "tal/ask/question_reader.hpp"
#include "ask_test_util.hpp"

namespace {

using ask_test::keys_of;
using ask_test::member;
using tal::ask::read_question;
using tal::json::Value;

Value form(const std::string& q, const std::string& outcome, const std::string& key = "",
           const std::string& inputs = "") {
    std::string text = R"({"q": ")" + q + R"(", "outcome": ")" + outcome + "\"";
    if (!key.empty()) text += R"(, "key": ")" + key + "\"";
    if (!inputs.empty()) text += R"(, "inputs": )" + inputs;
    text += "}";
    auto parsed = tal::json::parse(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return *parsed.value;
}

tal::Model model_with_forms(std::vector<Value> forms) {
    tal::Model model = fixtures::procedure_model();
    model.forms = std::move(forms);
    return model;
}

std::string repeated(const std::string& piece, size_t n, const std::string& separator = "") {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += (i ? separator : "") + piece;
    return out;
}

TEST(AskReader, EarlyEnds) {
    struct Case {
        std::string question;
        const char* outcome;  // nullptr: read past the early ends
        const char* message;
    };
    const Case cases[] = {
        {repeated("a", 2001), "INVALID_INPUT", "The question is longer than 2000 characters."},
        {repeated("\u00e9", 2001), "INVALID_INPUT", "The question is longer than 2000 characters."},
        {repeated("a", 100000), "INVALID_INPUT", "The question is longer than 2000 characters."},
        {repeated("a", 2000), nullptr, nullptr},
        {repeated("\u00e9", 1500), nullptr, nullptr},
        {repeated("1", 250, ", "), "INVALID_INPUT", "The question is too long to read."},
        {repeated("x", 400, " "), "INVALID_INPUT", "The question is too long to read."},
        {repeated("x", 399, " "), nullptr, nullptr},
        {"", "UNRECOGNIZED_FORMAT", "Type a question, e.g. one of the documented examples."},
        {" \t\n\u3000 ", "UNRECOGNIZED_FORMAT", "Type a question, e.g. one of the documented examples."},
    };
    tal::Model model = model_with_forms({});
    for (const Case& c : cases) {
        Value out = read_question(model, c.question);
        if (c.outcome == nullptr) {
            EXPECT_NE(member(out, "outcome"), R"("INVALID_INPUT")") << c.question.size();
            continue;
        }
        EXPECT_EQ(tal::json::write(out), std::string(R"({"outcome":")") + c.outcome +
                                             R"(","capability":null,"inputs":{},"target":null,"message":")" +
                                             c.message + "\"}")
            << c.question.size();
    }
}

TEST(AskReader, WordsMatchingNoCapability) {
    tal::Model model = model_with_forms({});
    Value out = read_question(model, "xyzzy plugh");
    EXPECT_EQ(member(out, "outcome"), R"("UNRECOGNIZED_FORMAT")");
    EXPECT_EQ(
        out.find("message")->text(),
        "No capability of this model matches these words. Search the capabilities or use one of the documented examples.");
}

TEST(AskReader, OneKeyedFormReadsAndSolves) {
    tal::Model model = model_with_forms(
        {form("Area of a rectangle: L = 2, W = 3", "SOLVED", "pack_area", R"({"L": 2, "W": 3})")});
    Value out = read_question(model, "Please compute the area of a rectangle: L = 4, W = 5?");
    EXPECT_EQ(keys_of(out), (std::vector<std::string>{"capability", "name", "kind", "inputs", "target", "request",
                                                      "reading", "outcome", "message", "answer"}));
    EXPECT_EQ(member(out, "capability"), R"("pack_area")");
    // L and W take any number: whole documented values do not make their slots whole.
    EXPECT_EQ(member(out, "inputs"), R"({"L":4.0,"W":5.0})");
    EXPECT_EQ(member(out, "reading"), R"("form")");
    EXPECT_EQ(member(out, "outcome"), R"("SOLVED")");
    EXPECT_EQ(member(out, "message"), R"("Rectangle area.")");
    EXPECT_EQ(member(*out.find("answer"), "value"), "20.0");
}

// A question pasted with a byte-order mark or another invisible mark in front reads as without it.
TEST(AskReader, InvisibleMarksAtTheStartAreDropped) {
    tal::Model model = model_with_forms(
        {form("Area of a rectangle: L = 2, W = 3", "SOLVED", "pack_area", R"({"L": 2, "W": 3})")});
    const std::string plain = tal::json::write(read_question(model, "Area of a rectangle: L = 4, W = 5"));
    for (const char* mark : {"\ufeff", "\u200b", "\u2060", "\u200e", "\ufeff \u200b"}) {
        const std::string question = std::string(mark) + "Area of a rectangle: L = 4, W = 5";
        EXPECT_EQ(tal::json::write(read_question(model, question)), plain) << question;
    }
    EXPECT_EQ(member(read_question(model, "\ufeff"), "outcome"), R"("UNRECOGNIZED_FORMAT")");
}

TEST(AskReader, KeylessFormGivesItsDocumentedOutcome) {
    tal::Model model = model_with_forms({form("Area of a rectangle: L = 2", "NEEDS_INPUT")});
    Value out = read_question(model, "area of a rectangle: L = 2.");
    EXPECT_EQ(
        tal::json::write(out),
        R"({"outcome":"NEEDS_INPUT","capability":null,"inputs":{},"target":null,"message":"This documented question is not answered by the package: see the capability's guide for what it computes.","reading":"form"})");
}

TEST(AskReader, DocumentedDecisions) {
    const Value odd = form("Odd thing: L = 2", "SOLVED", "pack_odd", R"({"L": 2})");
    const Value area_lower = form("odd thing: L = 7", "SOLVED", "pack_area", R"({"L": 7})");
    // Without the symbols before them, the values are placed by their text alone.
    const Value rect = form("Rect: 2 by 3", "SOLVED", "pack_area", R"({"L": 2, "W": 3})");
    const Value rect_swapped = form("Rect: 3 by 2", "SOLVED", "pack_area", R"({"L": 2, "W": 3})");
    const Value negative = form("Neg: L = -1, W = 2", "SOLVED", "pack_area", R"({"L": -1, "W": 2})");
    struct Case {
        const char* name;
        std::vector<Value> forms;
        const char* question;
        const char* outcome;
        const char* capability;
        const char* alternatives;  // "<missing>" when absent
    };
    std::vector<Value> limit(17, form("Limit: L = 2", "SOLVED", "pack_area", R"({"L": 2, "W": 3})"));
    limit.resize(20, form("Limit: L = 2", "SOLVED", "pack_odd", R"({"L": 2})"));
    const Case cases[] = {
        {"two capabilities, neither written exactly",
         {odd, area_lower},
         "Odd Thing: L = 9",
         "AMBIGUOUS",
         "null",
         R"([{"capability":"pack_area","name":"Rectangle area"},{"capability":"pack_odd","name":"Odd outputs"}])"},
        {"the one written exactly decides",
         {area_lower, odd},
         "Odd thing: L = 2",
         "INVALID_INPUT",
         R"("pack_odd")",
         "<missing>"},
        {"one capability reading two ways",
         {rect, rect_swapped},
         "Rect: 5 by 6",
         "AMBIGUOUS",
         "null",
         R"([{"capability":"pack_area","name":"Rectangle area"}])"},
        {"one capability reading one way", {rect, rect}, "Rect: 5 by 6", "SOLVED", R"("pack_area")", "<missing>"},
        {"only the first 17 matches take part", limit, "Limit: L = 2", "SOLVED", R"("pack_area")", "<missing>"},
        {"keyed reading gives the keyless forms' outcome",
         {negative, form("Neg: L = -1, W = 2", "INVALID_INPUT")},
         "Neg: L = -1, W = 2",
         "INVALID_INPUT",
         R"("pack_area")",
         "<missing>"},
        {"keyed reading does not give the keyless forms' outcome",
         {negative, form("Neg: L = -1, W = 2", "NEEDS_INPUT")},
         "Neg: L = -1, W = 2",
         "AMBIGUOUS",
         "null",
         R"([{"capability":"pack_area","name":"Rectangle area"}])"},
        {"keyless forms only, written differently",
         {form("Neg thing", "NEEDS_INPUT"), form("neg thing", "INVALID_INPUT")},
         "Neg Thing",
         "AMBIGUOUS",
         "null",
         "[]"},
        {"keyless form without an outcome", {form("Neg: x", "")}, "Neg: x", "UNRECOGNIZED_FORMAT", "null", "<missing>"},
    };
    for (const Case& c : cases) {
        tal::Model model = model_with_forms(c.forms);
        Value out = read_question(model, c.question);
        EXPECT_EQ(member(out, "outcome"), std::string("\"") + c.outcome + "\"") << c.name;
        EXPECT_EQ(member(out, "capability"), c.capability) << c.name;
        EXPECT_EQ(member(out, "alternatives"), c.alternatives) << c.name;
        EXPECT_EQ(member(out, "reading"), R"("form")") << c.name;
    }
}

TEST(AskReader, DisagreeingFormsMessageAndKeyOrder) {
    tal::Model model = model_with_forms({form("Odd thing: L = 2", "SOLVED", "pack_odd", R"({"L": 2})"),
                                         form("odd thing: L = 7", "SOLVED", "pack_area", R"({"L": 7})")});
    Value out = read_question(model, "Odd Thing: L = 9");
    EXPECT_EQ(keys_of(out), (std::vector<std::string>{"outcome", "capability", "inputs", "target", "message",
                                                      "alternatives", "reading"}));
    EXPECT_EQ(
        out.find("message")->text(),
        "This question matches documented questions of different capabilities, or reads its values differently: choose one.");
}

TEST(AskReader, KeyedReadingWithTheEnginesOutcomeKeepsTheAnswer) {
    tal::Model model = model_with_forms({form("Neg: L = -1, W = 2", "SOLVED", "pack_area", R"({"L": -1, "W": 2})"),
                                         form("Neg: L = -1, W = 2", "INVALID_INPUT")});
    Value out = read_question(model, "Neg: L = -1, W = 2");
    EXPECT_NE(out.find("answer"), nullptr);
    EXPECT_EQ(member(*out.find("answer"), "outcome"), R"("INVALID_INPUT")");
}

TEST(AskReader, QuestionWords) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"anti-clockwise", {"anti", "clockwise"}},
        {"Don't IGNORE x-1", {"dont", "ignore", "x"}},
        {"Michaelis-Menten at 5 °C", {"michaelis", "menten", "at", "c"}},
        {"[1, 2] = 3", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tal::ask::question_words(tal::ask::tokenize_question(c.text)), c.words) << c.text;
}

TEST(AskReader, FindProcedure) {
    tal::Model model = fixtures::procedure_model();
    model.procedures.push_back(model.procedures.front());
    model.procedures.back().name = "second";
    ASSERT_NE(tal::ask::find_procedure(model, "bio_stub"), nullptr);
    EXPECT_EQ(tal::ask::find_procedure(model, "bio_stub")->name, "Stub estimator");
    EXPECT_EQ(tal::ask::find_procedure(model, "BIO_STUB"), nullptr);
    EXPECT_EQ(tal::ask::find_procedure(model, ""), nullptr);
}

}  // namespace
