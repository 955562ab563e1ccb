#include "tal/ask/placement.hpp"

#include <fmt/format.h>

#include <cmath>

#include "placement_stages.hpp"
#include "tal/ask/lists_units.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/ask/written_value.hpp"

namespace tal::ask {

const Dimension* input_dimension(const Model& model, const ProcedureInput& input) {
    auto kind = model.kinds.find(input.kind);
    if (kind == model.kinds.end() || is_dimensionless(kind->second.dim)) return nullptr;
    return &kind->second.dim;
}

float mention_threshold(const SearchIndex& index) {
    float n = static_cast<float>(index.entries.size());
    return std::log(n / 15.0f + 1.0f);
}

std::vector<std::string> normalized_question_words(const std::vector<QuestionToken>& tokens) {
    std::vector<std::string> words = question_words(tokens);
    for (std::string& w : words) w = normalize_word(w);
    return words;
}

// The reader reads one sentence: a question that goes on after it ("seq = ATGCGCGA. What is the GC
// content?") is never answered from its first sentence alone.
void check_following_sentence(Placement& p) {
    const std::span<const QuestionToken> tokens(p.tokens);
    const size_t next = next_sentence(tokens);
    if (next >= tokens.size()) return;
    p.doubt(fmt::format("'{}' after the first sentence is not read; ask in one sentence",
                        joined_text(tokens.subspan(next))));
}

CandidateReading place_values(const Model& model, const SearchIndex& index, const Procedure& procedure,
                              const std::vector<QuestionToken>& tokens) {
    Placement placement(model, index, procedure, tokens);
    check_following_sentence(placement);
    if (tokens.size() >= 3) place_named_values(placement);
    place_lists(read_stated_lists(placement), placement);
    place_numbers(placement);
    place_choices(placement);
    collect_reading(placement);
    check_asked_result(placement);
    check_foreign_words(placement);
    check_sibling_words(placement);
    check_asked_phrase(placement);
    return std::move(placement.reading);
}

}  // namespace tal::ask
