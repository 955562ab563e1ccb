#pragma once
// form_match: whether a typed question is one of the documented questions with other values in its
// slots, and the values it states. Words that may be symbols (short, or with a capital after the
// first letter) are compared with their exact case, so Km never stands for km; everything else is
// compared without case.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tal/ask/documented_form.hpp"
#include "tal/ask/words.hpp"
#include "tal/engine/outcome.hpp"

namespace tal::ask {

// The form's inputs as the question states them, in binding order; nothing when the question does
// not fit the form. `span` is the question's tokens within its question span.
std::optional<InputList> match_documented_form(const DocumentedForm& form, std::span<const QuestionToken> span);

// A Word that is not a stop word and is shorter than 3 characters or has an upper-case letter after
// its first character: pH, Km, N, DNA.
bool is_case_significant_word(const QuestionToken& token);

// The text without any Unicode white space.
std::string without_white_space(std::string_view text);

}  // namespace tal::ask
