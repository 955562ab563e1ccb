#pragma once
// placement: the reading of a question as one procedure. The question's values are placed into
// the procedure's inputs in stages (named values, bracketed lists and runs of numbers, single
// numbers, choices), the missing inputs and the asked output are settled, and every reason to
// doubt the reading is written down in plain English. Placement never fails and never asks.
#include <cstddef>
#include <string>
#include <vector>

#include "tal/ask/question_outcome.hpp"
#include "tal/ask/search_index.hpp"
#include "tal/ask/words.hpp"
#include "tal/engine/outcome.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

// A list the question states: its first token, its text as written, for the one reader of a value's
// text to read for the input it is placed in, and how deep it nests (1 for a flat list).
struct StatedList {
    size_t token = 0;
    std::string text;
    size_t depth = 0;
};

// Reads the whole token list (which may be empty) as the procedure. The model gives the unit kinds
// and the other procedures; none of the arguments is changed.
CandidateReading place_values(const Model& model, const SearchIndex& index, const Procedure& procedure,
                              const std::vector<QuestionToken>& tokens);

}  // namespace tal::ask
