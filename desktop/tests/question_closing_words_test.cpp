// Every documented question of docs/CAPABILITIES.md, followed by words that close the sentence
// (", thanks", " thanks", ", cheers mate!"), is the documented question: the same reading and the
// same answer as without them, at the question door (the engine's reader of a question, as tal-json's
// "ask" asks it) and in the window (the reading the ask box's job makes). After a tree's last bracket
// a word with no mark before it may be the tree's root label, so there it is refused naming both
// readings, as the docs say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/description.hpp"
#include "docs_pages.hpp"
#include "question.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/json.hpp"

namespace {

using tal::json::Value;

// The documented questions: each line "Question: `...`" of the capabilities page.
std::vector<std::string> documented_questions() {
    std::vector<std::string> questions;
    for (const test::DocLine& line : test::body_lines(test::read_file(test::docs_folder() / "CAPABILITIES.md")))
        if (line.text.starts_with("Question:")) questions.push_back(test::code_of(line.text));
    return questions;
}

const tal::Model& model() { return talvio::model_registrations().front().entry(); }

constexpr const char* closings[] = {", thanks", " thanks", ", cheers mate!"};

// Where the last value is a tree and no mark parts the words from it, they may be its root's label.
bool may_be_a_root_label(const std::string& question, const std::string& closing) {
    return question.ends_with(')') && !closing.starts_with(',') && !closing.starts_with(';');
}

// What a reading of the engine says of a question: the capability, the values read, the outcome and
// the answer's value.
std::string read_of(const Value& reading) {
    auto member = [&](const Value& object, const char* name) {
        const Value* found = object.find(name);
        return found == nullptr ? std::string("-") : tal::json::write(*found);
    };
    const Value* answer = reading.find("answer");
    return member(reading, "capability") + " " + member(reading, "inputs") + " " + member(reading, "outcome") + " " +
           (answer != nullptr ? member(*answer, "value") + " " + member(*answer, "values") : std::string("-"));
}

TEST(DocumentedQuestionsClosed, AreTheDocumentedQuestionAtTheQuestionDoor) {
    const std::vector<std::string> questions = documented_questions();
    ASSERT_EQ(questions.size(), 83u);
    for (const std::string& question : questions) {
        const std::string alone = read_of(tal::ask::read_question(model(), question));
        ASSERT_NE(alone.find("\"SOLVED\""), std::string::npos) << question << ": " << alone;
        for (const std::string closing : closings) {
            const std::string asked = question + closing;
            const Value reading = tal::ask::read_question(model(), asked);
            if (may_be_a_root_label(question, closing)) {
                EXPECT_NE(tal::json::write(reading).find("may be read two ways, as the label of the tree's root"),
                          std::string::npos)
                    << asked;
                continue;
            }
            EXPECT_EQ(read_of(reading), alone) << asked;
        }
    }
}

// The window's reading: its values, outcome and message as the reading panel shows them.
std::string shown(const talvio::AskedReading& asked) {
    if (const auto* notice = std::get_if<talvio::NotReadNotice>(&asked)) return "notice: " + notice->message;
    const auto& reading = std::get<talvio::QuestionReading>(asked);
    std::string text = reading.capability.key + " " + reading.outcome + " " + reading.message +
                       (reading.has_answer ? " answered" : " unanswered");
    for (const talvio::ReadValue& value : reading.values) text += " | " + value.symbol + " = " + value.value;
    return text;
}

TEST(DocumentedQuestionsClosed, AreTheDocumentedQuestionInTheWindow) {
    for (const std::string& question : documented_questions()) {
        const std::string alone = shown(talvio::read_asked_question(question));
        ASSERT_NE(alone.find(" answered"), std::string::npos) << question << ": " << alone;
        for (const std::string closing : {", thanks", " thanks"}) {
            if (may_be_a_root_label(question, closing)) continue;
            EXPECT_EQ(shown(talvio::read_asked_question(question + closing)), alone) << question + closing;
        }
    }
}

// Strays the documented questions do not write: other words after other values, and the readings
// that must stay two.
TEST(DocumentedQuestionsClosed, ReadWhatTheValueCannotHoldAndNameBothReadingsWhereItCan) {
    struct Case {
        const char* question;
        const char* gives;  // a value read, or the start of the refusal's doubt
    };
    const Case cases[] = {
        {"Protein mass: seq = MKTA, cheers mate!", "\"seq\":\"MKTA\""},
        {"Protein mass: seq = MKTA; ty", "\"seq\":\"MKTA\""},
        {"Edit distance: seq1 = KITTEN, seq2 = SITTING, mate", "\"seq2\":\"SITTING\""},
        {"Map distance: r = 0.2, map = kosambi thanks so much", "\"map\":\"kosambi\""},
        {"Map distance: r = 0.2, map = kosambi ok", "\"map\":\"kosambi\""},
        {"Robinson-Foulds distance: tree1 = ((A,B),(C,D),(E,F)), tree2 = ((A,C),(B,D),(E,F)); thanks",
         "\"tree2\":\"((A,C),(B,D),(E,F));\""},
        // Without the mark, a word the value may hold reads two ways.
        {"Protein mass: seq = MKTA cheers mate", "'cheers' after MKTA may be read two ways"},
        {"Edit distance: seq1 = KITTEN, seq2 = SITTING mate", "'mate' after SITTING may be read two ways"},
        {"Robinson-Foulds distance: tree1 = ((A,B),(C,D),(E,F)), tree2 = ((A,C),(B,D),(E,F)); thanks a lot",
         "\"tree2\":\"((A,C),(B,D),(E,F));\""},
        // Taxa and several sequences are parted by commas: a word that may be one of their parts reads
        // two ways after a mark as well ("a" may be a taxon A, or a sequence's letter).
        {"Watterson's theta: seqs = AAAA AAAT AATT; thanks a lot", "'a' after AAAA AAAT AATT may be read two ways"},
        {"Faith's phylogenetic diversity: tree = ((A:1,B:2):3,(C:4,D:5):6), taxa = A C, thanks a lot",
         "may be read two ways, as the name 'A' written for another input"},
    };
    for (const Case& c : cases) {
        const std::string written = tal::json::write(tal::ask::read_question(model(), c.question));
        EXPECT_NE(written.find(c.gives), std::string::npos) << c.question << "\n  " << written.substr(0, 600);
    }
}

}  // namespace
