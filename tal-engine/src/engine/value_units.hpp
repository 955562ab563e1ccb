#pragma once
// value_units: an input's own unit, as its meaning or its symbol names it, and whether "%" is a
// share of it. A number's unit is judged against these (value_number); the unit a text names is
// the unit reader's (tal/units.hpp). The unit an input's meaning names is input_unit_of, in
// tal/engine/value_text.hpp.
#include <string_view>
#include <vector>

#include "tal/pack.hpp"
#include "tal/units.hpp"

namespace tal {

// The words of a text: runs of letters, digits and "µ".
std::vector<std::string_view> words_of(std::string_view text);
template <class = void>
std::vector<std::string_view> words_of(std::string&&) = delete;

// The dimension of the input's kind when it has one; nothing for a pure number.
const Dimension* kind_dimension(const Model& model, const ProcedureInput& input);

// The unit is the input's own, as its meaning or its symbol names it ("mM" for a concentration in
// mM, "cM" for d_cM).
bool is_own_unit(const ProcedureInput& input, std::string_view unit);

// "%" is a share of a whole: read only for an input whose meaning says it is a fraction, a
// proportion, a frequency, a probability or a percentage, or names the range 0 to 1. Km, pH, a
// score or a count is none.
bool takes_percent(const ProcedureInput& input);

}  // namespace tal
