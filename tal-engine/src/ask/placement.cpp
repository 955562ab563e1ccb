#include "tal/ask/placement.hpp"

#include <fmt/format.h>

#include <algorithm>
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
// content?") is never answered from its first sentence alone. A point inside a value's text that
// was read whole ("1. 40⏎2. 35", lines pasted with their numbering) ends no sentence. Said first,
// before the doubts of the values.
void check_following_sentence(Placement& p, size_t doubts_before) {
    const std::span<const QuestionToken> tokens(p.tokens);
    const size_t next = next_sentence(tokens);
    if (next >= tokens.size() || p.consumed[next]) return;
    p.doubt(fmt::format("'{}' after the first sentence is not read; ask in one sentence",
                        joined_text(tokens.subspan(next))));
    std::vector<std::string>& doubts = p.reading.doubts;
    std::rotate(doubts.begin() + static_cast<std::ptrdiff_t>(doubts_before), doubts.end() - 1, doubts.end());
}

CandidateReading place_values(const Model& model, const SearchIndex& index, const Procedure& procedure,
                              const std::vector<QuestionToken>& tokens) {
    Placement placement(model, index, procedure, tokens);
    const size_t doubts_before = placement.reading.doubts.size();
    if (tokens.size() >= 3) place_named_values(placement);
    place_meaning_values(placement);
    check_following_sentence(placement, doubts_before);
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
