#pragma once
// value_reading: what the parts of the value reader share (value_text.cpp is its front, one call per
// value; value_cells, value_words, value_number, value_lists, value_units, value_advice and
// value_literals each read one kind of thing). How a refusal is made, which inputs take a number,
// and the sign and blanks of text as the reader quotes it.
#include <string>
#include <string_view>
#include <utility>

#include "tal/engine/value_text.hpp"
#include "tal/pack.hpp"

namespace tal {

inline ValueRefusal refusal(RefusalKind kind, std::string reason) { return ValueRefusal{kind, std::move(reason)}; }

inline bool is_number_input(const ProcedureInput& input) {
    return input.type.empty() || input.type == "number" || input.type == "integer";
}

// A minus written as U+2212 or an en dash, as typeset text writes one, is the sign "-".
std::string with_ascii_sign(std::string_view t);

// Every run of blanks as one " ", as a refusal quotes a text.
std::string blanks_as_one(std::string_view t);

}  // namespace tal
