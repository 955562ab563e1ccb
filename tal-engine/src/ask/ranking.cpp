#include "tal/ask/ranking.hpp"

#include <algorithm>

namespace tal::ask {

namespace {

constexpr float name_bonus_weight = 4.0f;

float idf_of(const SearchIndex& index, std::string_view word) {
    auto it = index.idf.find(word);
    return it == index.idf.end() ? 0.0f : it->second;
}

}  // namespace

void sort_ranked_entries(const SearchIndex& index, std::vector<RankedEntry>& ranked) {
    std::stable_sort(ranked.begin(), ranked.end(), [&](const RankedEntry& a, const RankedEntry& b) {
        if (a.score != b.score) return a.score > b.score;
        return index.entries[a.entry].key < index.entries[b.entry].key;
    });
}

std::vector<RankedEntry> rank_entries(const SearchIndex& index, const std::vector<QueryTerm>& terms) {
    // Each word's postings already hold, per entry, the largest weight of the fields that contain
    // it. Since rounding a product of positive floats is monotone, the product with that weight is
    // the largest of the per-field products, so the scores equal those of a field-by-field scan.
    const size_t n = index.entries.size();
    std::vector<float> total(n, 0.0f);
    std::vector<float> best(n, 0.0f);
    std::vector<uint32_t> touched;
    for (const QueryTerm& term : terms) {
        for (const TermAlternative& alternative : term) {
            auto postings = index.postings.find(alternative.word);
            if (postings == index.postings.end()) continue;
            const float idf = idf_of(index, alternative.word);
            for (const Posting& posting : postings->second) {
                float s = posting.weight * alternative.weight * idf;
                if (best[posting.entry] == 0.0f && s > 0.0f) touched.push_back(posting.entry);
                best[posting.entry] = std::max(best[posting.entry], s);
            }
        }
        // Entries this term did not reach add 0, which leaves their totals as they are.
        for (uint32_t p : touched) {
            total[p] = total[p] + best[p];
            best[p] = 0.0f;
        }
        touched.clear();
    }

    std::vector<RankedEntry> ranked;
    for (uint32_t p = 0; p < n; ++p)
        if (total[p] > 0.0f) ranked.push_back({p, total[p]});

    WordSet exact;
    for (const QueryTerm& term : terms)
        for (const TermAlternative& alternative : term)
            if (alternative.weight >= 1.0f) exact.insert(alternative.word);
    if (!exact.empty()) {
        for (RankedEntry& r : ranked) {
            const NameWords& name = index.name_words[r.entry];
            if (!(name.mass > 0.0f)) continue;
            float matched = 0.0f;
            for (const std::string& word : name.words)
                if (exact.contains(word)) matched = matched + idf_of(index, word);
            r.score = (matched * name_bonus_weight) / name.mass + r.score;
        }
    }
    sort_ranked_entries(index, ranked);
    return ranked;
}

}  // namespace tal::ask
