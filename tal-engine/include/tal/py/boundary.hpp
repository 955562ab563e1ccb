#pragma once
// py/boundary: the two conversions at the border between the engine and the runtime. An engine
// input, already read by its pack type, becomes a runtime value before a procedure runs; a runtime
// value becomes JSON after it has run. Neither fails: what has no JSON form becomes null or text.
#include "tal/json.hpp"
#include "tal/typed_input.hpp"
#include "tal/py/value.hpp"

namespace tal::py {

// Fresh containers on every call; nothing is shared with the input or with earlier calls.
PyValue typed_input_to_value(const TypedInput& input);

// Reads the value only (containers under shared borrows). Non-finite floats, None, functions,
// patterns, matches and integers past the 4300-digit text limit become null; -0.0 is written as 0.0;
// dict keys become their str() text, a repeated text keeping the first place and the last value.
// A container that contains itself must not be passed.
json::Value value_to_json(const PyValue& v);

}  // namespace tal::py
