#pragma once
// open: "open the BJT", "show me GC content": a model of the index, one capability, or a search when
// several capabilities fit about equally well.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "intent/reader.hpp"
#include "intent/words.hpp"
#include "data/search.hpp"

namespace talvio::intent {

// The model's search and the test that a hit's capability has every given input; tests put stand-ins
// in their place.
struct OpenServices {
    std::function<std::vector<SearchHit>(std::string_view query, size_t limit)> search;
    std::function<bool(const SearchHit& hit, const std::vector<std::string>& symbols)> has_inputs;
};
const OpenServices& model_open_services();

// "open" and the name a capability's page shows, or its key, exactly: that capability, whatever
// words the name holds ("plot", "open", "and", a comma). None when the clause is no such request.
std::optional<ClauseOutcome> plan_open_by_name(const std::vector<Word>& words);
// The clauses of a sentence are not cut inside a capability's name that an opening clause names
// ("open Restriction sites and fragments"):
// - how many words at `at` spell out a capability's name as its page shows it (the longest that
//   does); 0 when none does;
size_t capability_name_at(const std::vector<Word>& words, size_t at);
// - whether the clause so far opens something and names nothing yet ("open", "go to the");
bool opens_without_name(const std::vector<Word>& clause);
// - whether a word may stand in such a clause before the name: a clause holding any other word
//   names something already, however it goes on.
bool may_precede_opened_name(const Word& word);

ClauseOutcome plan_open(const std::vector<Word>& words, const std::vector<std::string>& later_symbols,
                        const OpenServices& services = model_open_services());

}  // namespace talvio::intent
