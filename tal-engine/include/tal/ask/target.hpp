#pragma once
// target: which output of a capability a question asks for. The head word of the asked phrase is
// matched against each output's words; without a usable asked phrase, the question's words in the
// asked span are counted against each output's words and a clear winner is taken. Never an input.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tal/ask/search_index.hpp"
#include "tal/ask/words.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

// One output that the asked words point at.
struct TargetCandidate {
    size_t overlap = 0;  // asked words, repeats counted, in the output's word set
    size_t unasked = 0;  // words of the output's meaning the question does not ask for
    std::string symbol;
};

// The symbol of the output the question asks for, or none when it singles out no output.
std::optional<std::string> find_target(const Procedure& procedure, const std::vector<QuestionToken>& tokens);

// The result a question asks for, as its answer is headed: the output that find_target reads, unless
// the question writes another result (its symbol, or its meaning's words) in what it asks. Then
// that result, or, when the question writes several results or one that the asked words read
// otherwise, no result and the doubt that says so: an answer is never headed by a result other than
// the one the question names.
struct AskedResult {
    std::optional<std::string> target;
    std::optional<std::string> doubt;
};
AskedResult asked_result(const Procedure& procedure, const std::vector<QuestionToken>& tokens);

// The normalized asked phrase words with their hyphen pieces, stop and generic words left out.
std::vector<std::string> asked_words(const std::vector<QuestionToken>& tokens);

// The positions of the outputs that the head word names through their meaning's head or a piece
// of their symbol, in output order.
std::vector<size_t> output_named_by(const std::vector<ProcedureOutput>& outputs, const std::string& head_word);

// The output's word set: the content words of its meaning, the pieces of its symbol and the whole
// symbol, normalized.
WordSet output_word_set(const ProcedureOutput& output);

// The candidate made by one output, or none when its word set lacks the head word.
std::optional<TargetCandidate> target_candidate(size_t output, const WordSet& output_words,
                                                const std::string& head_word, const std::vector<std::string>& asked,
                                                const WordSet& asked_set, const Procedure& procedure);

}  // namespace tal::ask
