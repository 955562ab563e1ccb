#pragma once
// documented_values: a documented question asked with values of the user's own written after its
// symbols. The question keeps every word of the documented one, but a value after "symbol =" may be
// written any way a value is written ("counts = 1 1 2 3", "[1, x, 2]", "10.5"), which the form's
// own slots do not read. Each such value is located and read as the question reader reads a named
// value, by the one reader of a value's text, so the question is answered as solving that text, or
// refused with that reader's reason.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tal/ask/documented_form.hpp"
#include "tal/ask/search_index.hpp"
#include "tal/ask/words.hpp"
#include "tal/engine/outcome.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

struct DocumentedValues {
    InputList values;                  // the form's inputs in binding order, those refused left out
    std::vector<std::string> refused;  // the inputs whose text was refused, in binding order
    std::vector<std::string> doubts;   // each refusal, "symbol = text: reason"
};

// The values of the question read against one documented form of a procedure; nothing when the
// question's words outside its named values are not the form's, when it names other inputs than
// the form, or when the form names none.
std::optional<DocumentedValues> match_documented_values(const Model& model, const SearchIndex& index,
                                                        const DocumentedForm& form,
                                                        const std::vector<QuestionToken>& span);

}  // namespace tal::ask
