// The headline of an answer is the result the question names. Over the real model, every capability
// with several results is asked for each of its results, named by its symbol and by the words its
// meaning opens with, in three wordings; an answered question is headed by that result, and a
// question that cannot tell which result it asks for is refused, never answered with another one.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "tal/ask/question_reader.hpp"

namespace {

using tal::json::Value;

std::string text_of(const Value* value) { return value && value->is_string() ? value->text() : std::string(); }

// The words a result's meaning opens with, as a person names the result: up to the first formula or
// bracket ("Menhinick's index" of "Menhinick's index S/sqrt(N)"), commas left out, no number or
// symbol with "_" at the end ("net charge at pH" of "net charge at pH 7").
std::string meaning_naming(const std::string& meaning) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < meaning.size()) {
        size_t end = meaning.find(' ', at);
        if (end == std::string::npos) end = meaning.size();
        std::string word = meaning.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (word == "-" || word.find_first_of("()=/^<>*+;:") != std::string::npos) break;
        while (!word.empty() && word.back() == ',') word.pop_back();
        if (word.empty()) break;
        words.push_back(word);
    }
    auto formula_word = [](const std::string& word) {
        return word.find('_') != std::string::npos || word.find_first_not_of("0123456789.") == std::string::npos;
    };
    while (!words.empty() && formula_word(words.back())) words.pop_back();
    std::string naming;
    for (const std::string& word : words) naming += (naming.empty() ? "" : " ") + word;
    return naming;
}

struct AskedFor {
    std::string key;
    std::string result;
    std::string question;
};

// Every result of every capability with several, named by its symbol and by its meaning, after the
// heading of the capability's first documented question, after the capability's name, and asked for
// in a sentence, each with the values of that documented question.
std::vector<AskedFor> questions_naming_one_result(const tal::Model& model) {
    std::vector<AskedFor> out;
    for (const tal::Procedure& procedure : model.procedures) {
        if (procedure.outputs.size() < 2 || procedure.templates.empty()) continue;
        const std::string& documented = procedure.templates.front();
        const size_t colon = documented.find(": ");
        if (colon == std::string::npos) continue;
        const std::string heading = documented.substr(0, colon), values = documented.substr(colon + 2);
        for (const tal::ProcedureOutput& output : procedure.outputs) {
            std::vector<std::string> namings = {output.symbol};
            if (std::string naming = meaning_naming(output.meaning); !naming.empty() && naming != output.symbol)
                namings.push_back(naming);
            for (const std::string& naming : namings) {
                out.push_back({procedure.key, output.symbol, heading + " " + naming + ": " + values});
                out.push_back({procedure.key, output.symbol, procedure.name + " " + naming + ": " + values});
                out.push_back({procedure.key, output.symbol,
                               "what is the " + naming + " of the " + procedure.name + " for " + values});
            }
        }
    }
    return out;
}

TEST(AskHeadline, AnAnswerIsHeadedByTheResultTheQuestionNames) {
    const tal::Model& model = bio::model_entry();
    const std::vector<AskedFor> questions = questions_naming_one_result(model);
    ASSERT_FALSE(questions.empty());
    size_t answered = 0, headed_by_named = 0, by_another_capability = 0;
    for (const AskedFor& asked : questions) {
        const Value out = tal::ask::read_question(model, asked.question);
        const Value* answer = out.find("answer");
        if (text_of(out.find("outcome")) != "SOLVED" || answer == nullptr) continue;
        ++answered;
        const std::string headline = text_of(answer->find("solved_for"));
        EXPECT_EQ(headline, asked.result) << asked.question << " (" << text_of(out.find("capability")) << ")";
        EXPECT_EQ(text_of(out.find("target")), asked.result) << asked.question;
        if (headline == asked.result) ++headed_by_named;
        if (text_of(out.find("capability")) != asked.key) ++by_another_capability;
    }
    std::cout << questions.size() << " questions naming one result, " << answered << " answered, " << headed_by_named
              << " headed by the result named, " << by_another_capability << " answered by another capability\n";
}

// The generator's namings as a person writes them.
TEST(AskHeadline, MeaningNaming) {
    EXPECT_EQ(meaning_naming("Menhinick's index S/sqrt(N)"), "Menhinick's index");
    EXPECT_EQ(meaning_naming("net charge at pH 7"), "net charge at pH");
    EXPECT_EQ(meaning_naming("Ne divided by the census N_m + N_f"), "Ne divided by the census");
    EXPECT_EQ(meaning_naming("fraction of F, W and Y residues"), "fraction of F W and Y residues");
    EXPECT_EQ(meaning_naming("r^2 of the log-log fit"), "");
}

}  // namespace
