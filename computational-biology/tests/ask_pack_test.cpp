// The question reader over the biology model's own pack: its documented questions read back as
// their capabilities and solve, their variants give the documented outcomes, and changed numbers
// are read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "tal/ask/form_checks.hpp"
#include "tal/ask/question_reader.hpp"

namespace {

using tal::json::Value;

// Sends question texts through read_question and checks the JSON object that comes back: which
// capability was chosen, which inputs were read and how the question ended. Expected values come
// from the model's own procedures and forms in the first test and from literals in the others.
// member() writes a member as JSON text, so expected strings keep their quotes, a null reads as
// null, and an absent member gives <missing> instead of a crash.
std::string member(const Value& object, const char* key) {
    const Value* found = object.find(key);
    return found ? tal::json::write(*found) : "<missing>";
}

// Keeps the order in which the object lists its members, so a comparison with a fixed list pins
// the order too.
std::vector<std::string> keys_of(const Value& object) {
    std::vector<std::string> keys;
    for (const auto& m : object.members()) keys.push_back(m.first);
    return keys;
}

// The pack's documented question with this text.
const Value* documented(const tal::Model& model, const std::string& question) {
    // The text must match exactly, and the first form with it wins. The returned pointer refers
    // into the model's forms, so it must not outlive the model.
    for (const Value& form : model.forms) {
        const Value* q = form.find("q");
        if (q && q->is_string() && q->text() == question) return &form;
    }
    return nullptr;
}

bool ends_with(const std::string& text, const std::string& tail) {
    // The length test has to come first: for a text shorter than the tail the unsigned subtraction
    // would wrap to a huge position, and compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(AskPack, EveryQuestionOfEveryCapabilityReadsAsDocumented) {
    const tal::Model& model = bio::model_entry();
    ASSERT_FALSE(model.procedures.empty());
    for (const tal::Procedure& procedure : model.procedures) {
        // Guards the index used further down: questions[templates.size()] exists only when there
        // is at least one question beyond the templates.
        ASSERT_GT(procedure.questions.size(), procedure.templates.size()) << procedure.key;
        for (const std::string& question : procedure.templates) {
            Value out = tal::ask::read_question(model, question);
            EXPECT_EQ(member(out, "capability"), "\"" + procedure.key + "\"") << question;
            EXPECT_EQ(member(out, "reading"), R"("form")") << question;
            EXPECT_EQ(member(out, "outcome"), R"("SOLVED")") << question << " " << member(out, "message");
            // The values read are the documented ones.
            const Value* form = documented(model, question);
            // Stops here when the pack has no form with this text, since the next line reads
            // through the pointer.
            ASSERT_NE(form, nullptr) << question;
            const Value* stated = form->find("inputs");
            const Value* read = out.find("inputs");
            ASSERT_TRUE(stated && read) << question;
            // Equal counts, together with finding each stated name below, mean that the reader
            // took in no extra input.
            ASSERT_EQ(read->members().size(), stated->members().size()) << question;
            for (const auto& [name, value] : stated->members()) {
                const Value* got = read->find(name);
                ASSERT_NE(got, nullptr) << question << " " << name;
                EXPECT_TRUE(tal::ask::documented_values_equal(*got, value, false)) << question << " " << name;
            }
        }
        // The first question after the templates leaves the first input out.
        Value missing = tal::ask::read_question(model, procedure.questions[procedure.templates.size()]);
        EXPECT_EQ(member(missing, "outcome"), R"("NEEDS_INPUT")") << procedure.questions[procedure.templates.size()];
        // A question lacking an input is not credited to a capability, even though its wording
        // comes from this procedure's own list.
        EXPECT_EQ(member(missing, "capability"), "null");
        for (const std::string& question : procedure.questions) {
            // Questions with other endings are passed over without an expectation. The two tails
            // must stay the same as the pack's text, blanks and comma included, for their
            // questions to be checked.
            if (!ends_with(question, ", zz = 1") && !ends_with(question, " and 7 more")) continue;
            Value out = tal::ask::read_question(model, question);
            EXPECT_EQ(member(out, "outcome"), R"("UNRECOGNIZED_FORMAT")") << question;
        }
    }
}

TEST(AskPack, ChangedNumbersAreRead) {
    struct Case {
        const char* question;
        const char* capability;
        // Compared as written JSON, so the order of the inputs and the form of the numbers count:
        // pH = 8 is expected as 8.0, while k = 3 stays 3.
        const char* inputs;
    };
    const Case cases[] = {
        {"ACE richness estimator: counts = [1, 2, 3, 4, 5, 6, 20, 50], rare_threshold = 12", "bio_ace",
         R"({"counts":[1,2,3,4,5,6,20,50],"rare_threshold":12})"},
        {"k-mer counts: seq = ATATAT, k = 3", "bio_kmer_counts", R"({"seq":"ATATAT","k":3})"},
        {"Petersen estimate: M = 120, C = 80, R = 12", "bio_petersen_estimate", R"({"M":120,"C":80,"R":12})"},
        {"Rarefaction: counts = [2, 1, 1], n = 3", "bio_rarefaction", R"({"counts":[2,1,1],"n":3})"},
        {"Protein net charge: seq = INGAR, pH = 8", "bio_protein_net_charge", R"({"seq":"INGAR","pH":8.0})"},
    };
    const tal::Model& model = bio::model_entry();
    for (const Case& c : cases) {
        Value out = tal::ask::read_question(model, c.question);
        EXPECT_EQ(member(out, "capability"), std::string("\"") + c.capability + "\"") << c.question;
        EXPECT_EQ(member(out, "inputs"), c.inputs) << c.question;
        EXPECT_EQ(member(out, "outcome"), R"("SOLVED")") << c.question;
    }
}

TEST(AskPack, AceQuestionOutcome) {
    const tal::Model& model = bio::model_entry();
    Value out = tal::ask::read_question(
        model, "ACE richness estimator: counts = [1, 2, 3, 4, 5, 6, 20, 50], rare_threshold = 12");
    // The whole list is compared, so a member added, dropped or moved in a solved reply has to be
    // changed here as well.
    EXPECT_EQ(keys_of(out), (std::vector<std::string>{"capability", "name", "kind", "inputs", "target", "request",
                                                      "reading", "outcome", "message", "answer"}));
    EXPECT_EQ(member(out, "request"),
              R"({"key":"bio_ace","inputs":{"counts":[1,2,3,4,5,6,20,50],"rare_threshold":12},"target":null})");
    // The asked output is read from the question; the engine is not asked for it.
    EXPECT_EQ(member(out, "target"), R"("ace")");
    EXPECT_EQ(member(out, "message"), R"("ACE species richness estimator.")");
    // The answer carries an outcome of its own, apart from the reader's outcome at the top level.
    EXPECT_EQ(member(*out.find("answer"), "outcome"), R"("SOLVED")");
}

TEST(AskPack, KeylessDocumentedQuestion) {
    // The question leaves counts out. Comparing the whole reply shows that the written
    // rare_threshold = 10 is not reported as an input and that there is no request or answer
    // member.
    Value out = tal::ask::read_question(bio::model_entry(), "ACE richness estimator: rare_threshold = 10");
    EXPECT_EQ(
        tal::json::write(out),
        R"({"outcome":"NEEDS_INPUT","capability":null,"inputs":{},"target":null,"message":"This documented question is not answered by the package: see the capability's guide for what it computes.","reading":"form"})");
}

// A documented question that is both answered by a capability and documented as refused: the
// capability's reading stands when the engine refuses it the same way, and carries its answer.
TEST(AskPack, KeyedReadingWithTheDocumentedRefusal) {
    // R = 6 is larger than C = 5 here, whereas the solved Petersen question above has R = 12 well
    // below C = 80.
    Value out = tal::ask::read_question(bio::model_entry(), "Petersen estimate: M = 10, C = 5, R = 6");
    EXPECT_EQ(member(out, "capability"), R"("bio_petersen_estimate")");
    EXPECT_EQ(member(out, "reading"), R"("form")");
    EXPECT_EQ(member(out, "outcome"), R"("INVALID_INPUT")");
    // A refusal by the engine still comes with an answer object, and the next line reads through
    // this pointer.
    ASSERT_NE(out.find("answer"), nullptr);
    EXPECT_EQ(member(*out.find("answer"), "outcome"), R"("INVALID_INPUT")");
}

TEST(AskPack, NumbersTooLargeAreNotPlaced) {
    const tal::Model& model = bio::model_entry();
    // 1e30 fits a double but not a 64-bit integer; 1e400 is beyond a double too, whose largest
    // value is about 1.8e308. The last question puts such a number inside a list, after two good
    // ones.
    const char* questions[] = {
        "Petersen estimate: M = 1e30, C = 80, R = 12",
        "Petersen estimate: M = 1e400, C = 80, R = 12",
        "Rarefaction: counts = [2, 1, 1e400], n = 3",
    };
    for (const char* question : questions) {
        Value out = tal::ask::read_question(model, question);
        // Refused as solving the text refuses it, never answered from a number the input cannot hold.
        EXPECT_NE(member(out, "outcome"), R"("SOLVED")") << question << " " << tal::json::write(out);
        // The message quotes the number as written; no input holds it as a number.
        const std::string inputs = tal::json::write(*out.find("inputs"));
        // An input may be absent or held in another form, but not as a number. One list of names
        // serves the three questions, so a name that a question does not use is simply not found.
        for (const char* symbol : {"M", "counts"})
            if (const Value* held = out.find("inputs")->find(symbol)) { EXPECT_FALSE(held->is_number()) << question; }
        EXPECT_EQ(inputs.find("e400"), std::string::npos) << question;
        // This is the largest signed 64-bit integer, the value that would show up if a number too
        // large were clamped to the range instead of refused.
        EXPECT_EQ(tal::json::write(out).find("9223372036854775807"), std::string::npos) << question;
    }
}

}  // namespace
