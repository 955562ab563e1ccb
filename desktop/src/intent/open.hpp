#pragma once
// open: "open the BJT", "show me GC content": a model of the index, one capability, or a search when
// several capabilities fit about equally well.
#include <functional>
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

ClauseOutcome plan_open(const std::vector<Word>& words, const std::vector<std::string>& later_symbols,
                        const OpenServices& services = model_open_services());

}  // namespace talvio::intent
