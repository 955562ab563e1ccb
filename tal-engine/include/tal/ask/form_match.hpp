#pragma once
// form_match: whether a typed question is one of the documented questions with other values in its
// slots, and the values it states. Words that may be symbols (short, or with a capital after the
// first letter) are compared with their exact case, so Km never stands for km; everything else is
// compared without case.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tal/ask/documented_form.hpp"
#include "tal/ask/documented_values.hpp"
#include "tal/ask/words.hpp"
#include "tal/engine/outcome.hpp"

namespace tal::ask {

// The form's inputs as the question states them, in binding order: the text written in each slot, as
// typed, read by the one reader of a value's text, or refused with that reader's reason. Nothing
// when the question does not fit the form. `span` is the question's tokens within its question span,
// less the words that close the sentence after its last value (`tail`, as typed after it): after a
// number or a list they are passed over, and a value of words that ends the span is read with them,
// its reader saying whose they are.
std::optional<DocumentedValues> match_documented_form(const Model& model, const DocumentedForm& form,
                                                      std::span<const QuestionToken> span,
                                                      std::span<const QuestionToken> tail = {});

// One token of the question against the form's token at i, outside slots: a symbol the form names
// must name the same input; other tokens compare as the form compares them (case where it matters,
// a unit exactly).
bool form_token_agrees(const DocumentedForm& form, size_t i, const QuestionToken& q);

// The form's bindings whose slot stands at token i.
std::vector<const FormBinding*> form_slots_at(const DocumentedForm& form, size_t i);

// The question's token may stand in the form's slot at i: the same kind of token, and a list whose
// items outside the slots are the documented ones.
bool slot_position_agrees(const DocumentedForm& form, size_t i, const QuestionToken& q);

// The value the question's token at `at` gives for the binding's slot, read as a slot of the whole
// form is read, into `out`; false when the token does not have the slot's shape.
bool read_form_slot(const Model& model, const FormBinding& binding, const DocumentedForm& form,
                    std::span<const QuestionToken> span, size_t at, DocumentedValues& out);

// A Word that is not a stop word and is shorter than 3 characters or has an upper-case letter after
// its first character: pH, Km, N, DNA.
bool is_case_significant_word(const QuestionToken& token);

// The text without any Unicode white space.
std::string without_white_space(std::string_view text);

}  // namespace tal::ask
