#pragma once
// value_text: the one reader of the text a person wrote for one input. A question's value (once the
// question reader has found where it stands), a solve request, the window's form and its set step,
// and the planner's sentences all read a value's text here, so the same text gives the same value,
// or the same refusal, whichever way it was written in.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tal/pack.hpp"
#include "tal/engine/outcome.hpp"

namespace tal {

// Why a text is not read, as the end of a message that names the input: "'5 6' has a blank inside
// one number: write 56, or give one value". Each door puts the input's name in front its own way.
struct ValueRefusal {
    std::string reason;
    bool operator==(const ValueRefusal&) const = default;
};

// The value read: a number that a unit or "%" came with, as the number it stands for in the
// input's own terms; any other text as written, for the input's type to read with its own checks
// (a list with round brackets is given square ones).
using ValueRead = std::variant<InputValue, ValueRefusal>;

// The text written for one input, by the input's type. Refused: a comma or a blank between the
// digits of one number, an empty list item, numbers of a comma list parted by blanks alone, "%"
// for an input whose meaning names its unit, and a unit that is not the input's.
ValueRead read_value_text(const Model& model, const ProcedureInput& input, std::string_view text);

// A number as written for a number input, with the unit written with it (after it, or beside the
// symbol): the input's own unit leaves the number as it is, "%" divides it by 100 for an input
// whose meaning names no unit, and a unit of a dimensioned input's kind is kept with the number
// for the solve to convert. Any other unit is refused, naming the unit the input takes.
ValueRead read_number_value(const Model& model, const ProcedureInput& input, std::string_view number,
                            std::optional<std::string_view> unit);

// The unit an input's meaning names after "in" ("sodium concentration in mM" gives mM); nothing for
// an input without one. A piece of its symbol ("cM" of d_cM) is read as its unit where written, but
// never offered as one.
std::optional<std::string> input_unit_of(const ProcedureInput& input);

}  // namespace tal
