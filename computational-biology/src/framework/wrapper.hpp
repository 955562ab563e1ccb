#pragma once
// wrapper: what every procedure's run goes through after its first computation. A Value error is
// the user's message (a rejection), any other error or a result that is not a dict a failure; a
// dict becomes output rows, and the procedure runs a second time on the same inputs, read back by
// name, so that the answer is shown only when both runs agree (the residual).
//
// With TAL_DEBUG in the environment (any value, empty included) internal errors and failed checks
// are written to standard error, one whole line each.
#include <string>
#include <string_view>

#include "framework/dispatch.hpp"
#include "tal/entry.hpp"
#include "tal/py/value.hpp"

namespace bio {

tal::ProcedureOutcome run_wrapper(const DispatchTable::Entry& entry, tal::py::ValueResult first,
                                  const tal::TypedInputs& inputs);

// The distance between the first and the second result of one output: 0 for agreement, the
// relative difference of numbers, +inf for values of different shape. Never NaN.
tal::py::ValueResult result_distance(const tal::py::PyValue& a, const tal::py::PyValue& b);

// The debug form of an error: Value("text"), ZeroDivision, Type("x"), ...
void format_error_debug(const tal::PyError& error, std::string& sink);

// A residual as the check-failed line writes it: shortest digits in fixed notation, "inf", "NaN".
std::string residual_text(double residual);

}  // namespace bio
