#pragma once
// question_reader: the single entry of question reading. A question is bounded, cut into tokens and
// matched against the documented questions; a match decides alone. Otherwise the capabilities ranked
// for its words read it, and their readings are compared. Every end is an outcome object.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tal/ask/search_index.hpp"
#include "tal/ask/words.hpp"
#include "tal/json.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

// The question outcome (see question_outcome.hpp) of one typed question. Never fails.
json::Value read_question(const Model& model, std::string_view question);

// The first procedure whose key equals `key` byte for byte, or none.
const Procedure* find_procedure(const Model& model, std::string_view key);

// The words of the Word tokens: each lower-case text cut at "-", apostrophes removed, empty pieces
// dropped ("anti-clockwise" gives anti and clockwise).
std::vector<std::string> question_words(std::span<const QuestionToken> tokens);

}  // namespace tal::ask
