// The question reader over a small synthetic model: the early ends, and the decision among the
// documented questions a question matches.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine_fixtures.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/engine/value_text.hpp"
#include "ask_test_util.hpp"

namespace {

using ask_test::keys_of;
using ask_test::member;
using tal::ask::read_question;
using tal::json::Value;

// Builds a documented question as a JSON object. The question is pasted in unescaped, so it must
// hold no quotes or backslashes, and inputs must itself be JSON text. An empty key or empty inputs
// leaves that member out, which is how the tests make a keyless form; the outcome is written even
// when it is empty.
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
    // Replaces the forms of the fixture model and leaves its capabilities as they are, so a test
    // sees just the documented questions it lists.
    model.forms = std::move(forms);
    return model;
}

std::string repeated(const std::string& piece, size_t n, const std::string& separator = "") {
    std::string out;
    // The separator goes between pieces and not before the first: repeated("x", 3, " ") gives "x x
    // x".
    for (size_t i = 0; i < n; ++i) out += (i ? separator : "") + piece;
    return out;
}

TEST(AskReader, EarlyEnds) {
    struct Case {
        std::string question;
        const char* outcome;  // nullptr: read past the early ends
        const char* message;
    };
    // The first limit counts characters: 1500 two-byte letters are 3000 bytes and still pass,
    // while 2001 of them are refused. A second limit refuses questions well under 2000 characters:
    // 400 separate words, 799 characters in all, are too long to read, and 399 pass. An
    // ideographic space (U+3000) counts as blank, like a tab or a line break.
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
            // What these questions read as is left open; it matters just that no length limit
            // refused them. The size is printed to identify the case, as the question itself may
            // be thousands of characters long.
            EXPECT_NE(member(out, "outcome"), R"("INVALID_INPUT")") << c.question.size();
            continue;
        }
        // Comparing the written text also fixes the order of the members and the explicit nulls,
        // which a check of single members would not notice.
        EXPECT_EQ(tal::json::write(out), std::string(R"({"outcome":")") + c.outcome +
                                             R"(","capability":null,"inputs":{},"target":null,"message":")" +
                                             c.message + "\"}")
            << c.question.size();
    }
}

TEST(AskReader, WordsMatchingNoCapability) {
    // With no forms in the model, no documented question can match, so the words themselves have
    // to find a capability.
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
    // The words in front and the question mark at the end are not part of the form and do not stop
    // it from matching. The numbers are taken from the question and not from the form, so the
    // answer is 4 * 5 = 20.
    Value out = read_question(model, "Please compute the area of a rectangle: L = 4, W = 5?");
    // The order of the members is part of the check, with the answer last.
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
    // The last string puts a blank between two invisible marks, so dropping a single leading mark
    // is not enough: marks and blanks may alternate.
    for (const char* mark : {"\ufeff", "\u200b", "\u2060", "\u200e", "\ufeff \u200b"}) {
        const std::string question = std::string(mark) + "Area of a rectangle: L = 4, W = 5";
        // The whole output is compared with that of the plain question, so a mark that leaked into
        // a message or a value would show.
        EXPECT_EQ(tal::json::write(read_question(model, question)), plain) << question;
    }
    // A question that holds nothing but a mark ends like an empty one.
    EXPECT_EQ(member(read_question(model, "\ufeff"), "outcome"), R"("UNRECOGNIZED_FORMAT")");
}

TEST(AskReader, KeylessFormGivesItsDocumentedOutcome) {
    // A form without a key names no capability to solve, so its own outcome is returned with null
    // for the capability. The question differs from it in the case of a letter and a final point,
    // and still matches.
    tal::Model model = model_with_forms({form("Area of a rectangle: L = 2", "NEEDS_INPUT")});
    Value out = read_question(model, "area of a rectangle: L = 2.");
    EXPECT_EQ(
        tal::json::write(out),
        R"({"outcome":"NEEDS_INPUT","capability":null,"inputs":{},"target":null,"message":"This documented question is not answered by the package: see the capability's guide for what it computes.","reading":"form"})");
}

TEST(AskReader, DocumentedDecisions) {
    // This form and the next differ in their number and in the case of one letter. "Odd Thing: L =
    // 9" matches both but copies the writing of neither, while "Odd thing: L = 2" is exactly this
    // one.
    const Value odd = form("Odd thing: L = 2", "SOLVED", "pack_odd", R"({"L": 2})");
    const Value area_lower = form("odd thing: L = 7", "SOLVED", "pack_area", R"({"L": 7})");
    // Without the symbols before them, the values are placed by their text alone.
    const Value rect = form("Rect: 2 by 3", "SOLVED", "pack_area", R"({"L": 2, "W": 3})");
    // The text has the numbers the other way round for the same inputs, so L is the second number
    // here and the first in rect. "Rect: 5 by 6" then reads as L = 5, W = 6 or as L = 6, W = 5.
    const Value rect_swapped = form("Rect: 3 by 2", "SOLVED", "pack_area", R"({"L": 2, "W": 3})");
    // The form says SOLVED, but the engine refuses a negative length. The cases below show that
    // the engine's outcome is the one compared with the keyless forms, not the one written here.
    const Value negative = form("Neg: L = -1, W = 2", "SOLVED", "pack_area", R"({"L": -1, "W": 2})");
    struct Case {
        const char* name;
        std::vector<Value> forms;
        const char* question;
        const char* outcome;
        // Holds JSON text, as member() returns it: "null" is a JSON null, and a capability's key
        // carries its quotes.
        const char* capability;
        const char* alternatives;  // "<missing>" when absent
    };
    std::vector<Value> limit(17, form("Limit: L = 2", "SOLVED", "pack_area", R"({"L": 2, "W": 3})"));
    // resize() keeps the seventeen pack_area forms and fills places 18 to 20 with pack_odd. If an
    // eighteenth match took part, two capabilities would compete and the outcome could not be
    // SOLVED for pack_area alone.
    limit.resize(20, form("Limit: L = 2", "SOLVED", "pack_odd", R"({"L": 2})"));
    // Forms that match compete by what they lead to, not by their number: two equal forms give one
    // reading and solve. An exact match in writing decides over an earlier form that differs in
    // case. Keyless forms compete by outcome, so INVALID_INPUT beside a keyed reading that also
    // ends so is no conflict, while NEEDS_INPUT is. When no form has a key, the question is
    // ambiguous with an empty list of alternatives.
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
        // The reading is "form" even when the outcome is ambiguous, since documented questions did
        // match and the general reader is not asked.
        EXPECT_EQ(member(out, "reading"), R"("form")") << c.name;
    }
}

TEST(AskReader, DisagreeingFormsMessageAndKeyOrder) {
    // The same clash as in the first decision case, checked here for its message. The outcome
    // comes first in such a result, while a result that settled on a capability begins with the
    // capability.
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
    // Both forms have the same text and the engine's refusal agrees with the keyless form, so the
    // keyed reading wins. Its answer must stay in the output although nothing was solved, because
    // it carries the engine's own refusal.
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
    // Numbers and symbols give no words, so "x-1" leaves "x" and "5 °C" leaves "c". A hyphen parts
    // two words but an apostrophe joins them. Stop words such as "at" stay, as no filter is
    // applied at this stage.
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
    // The copy has the same key under another name, which shows that the first procedure in the
    // model wins. Keys are compared with their case, and an empty key finds nothing.
    model.procedures.push_back(model.procedures.front());
    model.procedures.back().name = "second";
    ASSERT_NE(tal::ask::find_procedure(model, "bio_stub"), nullptr);
    EXPECT_EQ(tal::ask::find_procedure(model, "bio_stub")->name, "Stub estimator");
    EXPECT_EQ(tal::ask::find_procedure(model, "BIO_STUB"), nullptr);
    EXPECT_EQ(tal::ask::find_procedure(model, ""), nullptr);
}

// A documented question asked with a value of its own after a symbol, written any way a value is
// written: the question gives what solving that text gives, the same answer from the same inputs or
// the same refusal, and a refusal says the value's reader's reason.
class DocumentedValueText : public ::testing::Test {
protected:
    // The stub's state lives outside the fixture, so it is reset before each test. The answer does
    // not depend on the inputs, so the tests compare what the stub received to see how a text was
    // read.
    void SetUp() override {
        fixtures::t_stub = {};
        fixtures::t_stub.answer = [](std::string_view, const tal::TypedInputs&) { return fixtures::stub_rows(0.0); };
    }
    // Both values follow a symbol and "=", so question() can replace either one and leave the rest
    // as documented.
    tal::Model model = model_with_forms({form("Stub estimator: counts = [1, 2, 3], rare_threshold = 10", "SOLVED",
                                              "bio_stub", R"({"counts": [1, 2, 3], "rare_threshold": 10})")});
    const tal::ProcedureInput& input(const std::string& symbol) const {
        for (const tal::ProcedureInput& in : model.procedures.front().inputs)
            if (in.symbol == symbol) return in;
        // An unknown symbol throws, so a mistyped table row fails at once and does not go on with
        // some other input.
        throw std::logic_error(symbol);
    }
    // The question with `text` written for `symbol`, the other value as documented.
    static std::string question(const std::string& symbol, const std::string& text) {
        // For "counts" and "1;1;2;3" this gives "Stub estimator: counts = 1;1;2;3, rare_threshold
        // = 10". The text goes in as it is, so its own commas and line breaks meet those of the
        // question.
        return "Stub estimator: counts = " + (symbol == "counts" ? text : std::string("[1, 2, 3]")) +
               ", rare_threshold = " + (symbol == "rare_threshold" ? text : std::string("10"));
    }
    // What solving the same text gives, and the inputs the capability was handed.
    std::pair<Value, tal::TypedInputs> solved(const std::string& symbol, const std::string& text) {
        // The value under test is handed over as a JSON string, which makes the engine read the
        // text itself. The other value is sent as plain JSON, so a refusal can come just from the
        // text being tested.
        Value inputs = Value::object();
        inputs.add("counts", symbol == "counts" ? Value::string(text) : ask_test::parse("[1, 2, 3]"));
        inputs.add("rare_threshold", symbol == "rare_threshold" ? Value::string(text) : ask_test::parse("10"));
        Value request = Value::object();
        request.add("key", Value::string("bio_stub"));
        request.add("inputs", std::move(inputs));
        // A request refused before it reaches the stub writes nothing here, so without clearing
        // the inputs of the previous call would be returned as if they were this one's.
        fixtures::t_stub.received.clear();
        // The result is parsed again from its JSON text, which makes it comparable, member by
        // member, with what read_question returns.
        Value out = ask_test::parse(tal::solve_json(model, tal::json::write(request)));
        return {out, fixtures::t_stub.received};
    }
};

// Solving the bare text is the reference for each row: the question must end the same way, whether
// that is an answer or a refusal. No expected messages are listed here; they come from the engine
// and the value reader at run time.
TEST_F(DocumentedValueText, AnsweredAsSolvingTheTextOrRefusedWithItsReason) {
    struct Case {
        const char* symbol;
        const char* text;
        // States what solving the text itself does. The loop checks this first, so a change in the
        // engine shows up as a wrong row and not as a fault of the question reader.
        bool solves;  // solving the text answers
    };
    const Case cases[] = {
        // A list written without brackets, parted by commas, ";", blanks, tabs or line breaks.
        {"counts", "1 1 2 3", true},
        {"counts", "1, 1, 2, 3", true},
        {"counts", "1;1;2;3", true},
        {"counts", "1\t1\t2\t3", true},
        {"counts", "1\n1\n2\n3", true},
        {"counts", "(1, 2, 3)", true},
        // Refused by the reader, or by the input's own check as solving refuses them.
        {"counts", "[1, x, 2]", false},
        {"counts", "[1, inf, 2]", false},
        {"counts", "[[1, 2, 3]]", false},
        {"counts", "[1,, 2]", false},
        {"counts", "[1, 2, 3] thousand", false},
        {"counts", "<1, 2, 3>", false},
        {"counts", "\u2212[1, 2, 3]", false},
        {"counts", "[1, 2; 3]", false},
        // Dashes that are no minus, lines pasted with their numbering, and a comment after the list
        // are the reader's to refuse, as solving the same text refuses them.
        {"counts", "[1, \u20142, 3]", false},
        {"counts", "[1, \u20122, 3]", false},
        {"counts", "[1, \u20152, 3]", false},
        {"counts", "[1, \ufe582, 3]", false},
        {"counts", "\n1. 1\n2. 2\n3. 3", false},
        {"counts", "[1, 2, 3] # field counts", false},
        {"counts", "1 2 3 # field counts", false},
        {"counts", "[1, 2, 3]; // field counts", false},
        // A whole number written otherwise.
        {"rare_threshold", "10.5", false},
        {"rare_threshold", "-10", false},
        {"rare_threshold", "\u221210", false},
        {"rare_threshold", "10.0", true},
        {"rare_threshold", "1e3", true},
        {"rare_threshold", "+10", true},
        {"rare_threshold", "10k", false},
        {"rare_threshold", "~10", false},
        {"rare_threshold", "about 10", false},
        {"rare_threshold", "10 %", false},
        {"rare_threshold", "1_000", false},
        {"rare_threshold", "7/20", false},
    };
    for (const Case& c : cases) {
        const std::string q = question(c.symbol, c.text);
        fixtures::t_stub.received.clear();
        const Value asked = read_question(model, q);
        // Copied before solved() runs, because that call clears the stub's record and fills it
        // again.
        const tal::TypedInputs asked_inputs = fixtures::t_stub.received;
        const auto [solve, solve_inputs] = solved(c.symbol, c.text);
        ASSERT_EQ(member(solve, "outcome") == R"("SOLVED")", c.solves) << c.text << " " << tal::json::write(solve);
        EXPECT_EQ(member(asked, "capability"), R"("bio_stub")") << q;
        EXPECT_EQ(member(asked, "reading"), R"("form")") << q;
        if (c.solves) {
            EXPECT_EQ(member(asked, "outcome"), R"("SOLVED")") << q << " " << tal::json::write(asked);
            // Equal outcomes would not be enough, as the stub answers alike for whatever it is
            // given: "1;1;2;3" must arrive as the same list by both ways.
            EXPECT_EQ(asked_inputs, solve_inputs) << q;
            continue;
        }
        EXPECT_NE(member(asked, "outcome"), R"("SOLVED")") << q;
        // Tells the two kinds of refusal apart. Either the value reader rejects the text, or it
        // hands the text on and the input's check rejects it, as happens with "10.5" for a whole
        // number.
        const tal::ValueRead read = tal::read_value_text(model, input(c.symbol), c.text);
        const std::string message = asked.find("message")->text();
        if (const auto* refused = std::get_if<tal::ValueRefusal>(&read)) {
            // The reader's reason, framed "symbol = text: reason", and never the general reader's notes.
            EXPECT_NE(message.find(refused->reason), std::string::npos) << q << "\n" << message;
            EXPECT_EQ(message.find("which the question does not say"), std::string::npos) << message;
        } else {
            // The text reads, and the capability's check refuses it as solving does.
            ASSERT_NE(asked.find("answer"), nullptr) << q << " " << message;
            // Here the whole answer must match, so the refusal has the same wording and the same
            // members as a direct solve.
            EXPECT_EQ(tal::json::write(*asked.find("answer")), tal::json::write(solve)) << q;
        }
    }
}

// The expected texts are parts of the message, so the words around them may change freely. They
// pin how much is quoted: the value alone without the input that follows it, with line breaks
// shown as blanks.
TEST_F(DocumentedValueText, RefusalsQuoteTheValueAsWritten) {
    struct Case {
        const char* question;
        const char* quoted;
    };
    // Line breaks decide how "1) 40 2) 35" is seen. With each number on its own line it is a
    // numbered list and the brackets belong to the numbering; on a single line the first ")" is a
    // bracket that closes nothing.
    const Case cases[] = {
        // A bracket that does not pair is quoted with its value's text alone.
        {"Stub estimator: counts = [1, 2, 3, rare_threshold = 10", "the '[' of '[1, 2, 3' is not closed"},
        {"Stub estimator: counts = 1, 2, 3], rare_threshold = 10",
         "the ']' at the end of '1, 2, 3]' closes no open bracket"},
        // A mark between the name and the value is quoted as typed.
        {"Stub estimator: counts = [1, 2, 3], rare_threshold \u226510",
         "rare_threshold \u226510: '\u2265' between rare_threshold and 10 is not read"},
        // A text the reader hands on is refused by the input's own check, quoting it.
        {"Stub estimator: counts = [1, 2, 3], rare_threshold = 10.5",
         "rare_threshold: expected a whole number written exactly, got '10.5'"},
        {"Stub estimator: counts = [1, x, 2], rare_threshold = 10", "counts: 'x' is not a number"},
        // Lines pasted with their numbering are one value, refused quoting the numbering; its points
        // end no sentence.
        {"Stub estimator: counts =\n1. 40\n2. 35\n3. 25, rare_threshold = 10",
         "counts = 1. 40 2. 35 3. 25: '1. 40 2. 35 3. 25' numbers its lines ('1.')"},
        {"Stub estimator: rare_threshold = 10, counts =\n1. 40\n2. 35\n3. 25",
         "counts = 1. 40 2. 35 3. 25: '1. 40 2. 35 3. 25' numbers its lines ('1.')"},
        // A bracket of the numbering is the value's too, after "=" or a carrier word.
        {"Stub estimator: counts = 1) 40\n2) 35\n3) 25, rare_threshold = 10",
         "counts = 1) 40 2) 35 3) 25: '1) 40 2) 35 3) 25' numbers its lines ('1)')"},
        {"Stub estimator: rare_threshold is 10, counts of 1) 40\n2) 35",
         "counts of 1) 40 2) 35: '1) 40 2) 35' numbers its lines ('1)')"},
        // A bracket left unpaired elsewhere is the question's all the same.
        {"Stub estimator: counts = 1) 40\n2) 35, rare_threshold = 10)",
         "the ')' at the end of '10)' closes no open bracket"},
        {"Stub estimator: counts = 1) 40 2) 35, rare_threshold = 10",
         "the ')' at the end of '1)' closes no open bracket"},
        {"Stub estimator: counts is [1, 2, 3, rare_threshold = 10", "the '[' of '[1, 2, 3' is not closed"},
    };
    for (const Case& c : cases) {
        const Value out = read_question(model, c.question);
        EXPECT_NE(out.find("message")->text().find(c.quoted), std::string::npos) << c.question << "\n"
                                                                                 << out.find("message")->text();
        // Finding the quoted reason is not enough: a note with the same words beside a solved
        // answer would be wrong.
        EXPECT_NE(member(out, "outcome"), R"("SOLVED")") << c.question;
    }
}

// The documented question itself, and one with other numbers, keep their form's reading.
TEST_F(DocumentedValueText, DocumentedWritingKeepsItsReading) {
    const Value same = read_question(model, "Stub estimator: counts = [1, 2, 3], rare_threshold = 10");
    // The numbers are written whole, [1,2,3] and 10, because these inputs take whole numbers; L
    // and W of pack_area come out as 4.0 and 5.0.
    EXPECT_EQ(member(same, "inputs"), R"({"counts":[1,2,3],"rare_threshold":10})");
    // The list may differ in length from the documented one: two counts stand here in the place of
    // three, and the form still matches.
    const Value other = read_question(model, "Stub estimator: counts = [4, 5], rare_threshold = 7");
    EXPECT_EQ(member(other, "inputs"), R"({"counts":[4,5],"rare_threshold":7})");
    EXPECT_EQ(member(other, "reading"), R"("form")");
}

}  // namespace
