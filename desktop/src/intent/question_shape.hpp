#pragma once
// question_shape: whether a sentence reads as a science question for the model rather than as
// steps in the window.
#include <vector>

#include "intent/words.hpp"

namespace talvio::intent {

bool looks_like_question(const std::vector<Word>& words);

}  // namespace talvio::intent
