#pragma once
// search: typed words to a ranked list of capabilities, named and placed as the index of models
// lists them. A one-entry memo answers a repeated search without asking the engine again.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/json.hpp"

namespace talvio {

struct SearchHit {
    std::string key;
    std::string name;
    std::string topic;
    std::string model_display;
    std::string_view model_id;  // lives for the whole process
    float score = 0.0f;
    bool operator==(const SearchHit&) const = default;
};

// The engine's ranking: query text and limit to the JSON text of its matches, best first.
using Ranking = std::function<std::string(std::string_view query, size_t limit)>;

// The engine's capability ranking of the built-in model.
std::string engine_ranking(std::string_view query, size_t limit);

// At most `limit` hits, best first: by score, then model id, then key.
std::vector<SearchHit> search_model(std::string_view query, size_t limit);
// The same over a given ranking; the memo is shared with search_model.
std::vector<SearchHit> search_model_with(const Ranking& ranking, std::string_view query, size_t limit);
// Forgets the memo (tests).
void clear_search_memo();

SearchHit make_search_hit(std::string_view model_id, std::string_view key, std::string_view name,
                          std::string_view topic, float score);

// The value text and unit text of the input form for a JSON value read from a question.
std::pair<std::string, std::string> json_value_text(const tal::json::Value& value);

// The strings among the items of an array, in order; nothing for a non-array.
std::vector<std::string> string_items(const tal::json::Value& value);

}  // namespace talvio
