#pragma once
// ranking: the capabilities of a model ranked for a few query words. For every query term the best
// single match of any of its alternatives in any field of an entry counts, weighted by field,
// alternative and inverse document frequency; the counts of all terms add up, and entries whose
// name words the query holds exactly earn a bonus. All arithmetic is in 32-bit floats, in a fixed
// order, so that scores are the same on every machine.
#include <cstdint>
#include <string>
#include <vector>

#include "tal/ask/search_index.hpp"

namespace tal::ask {

struct TermAlternative {
    std::string word;     // a word in comparison form
    float weight = 1.0f;  // 1.0 for the exact word, less for a completion or a close variant
    bool operator==(const TermAlternative&) const = default;
};

// The index words that may stand for one query word.
using QueryTerm = std::vector<TermAlternative>;

struct RankedEntry {
    uint32_t entry = 0;  // position in the index's entries
    float score = 0.0f;  // always above 0
};

// Every entry with a score above 0, highest first, equal scores by key in byte order.
std::vector<RankedEntry> rank_entries(const SearchIndex& index, const std::vector<QueryTerm>& terms);

// Stable order by score, highest first, then by key in byte order.
void sort_ranked_entries(const SearchIndex& index, std::vector<RankedEntry>& ranked);

}  // namespace tal::ask
