#pragma once
// py/cells: the closure cells of inner functions. A ValueCell is a variable shared between a
// procedure and its inner functions; a FunctionCell is how a recursive inner function reaches itself.
// The function cell holds the function weakly: the function's own environment holds the cell, and a
// strong hold would keep both alive for ever.
#include "tal/py/objects.hpp"
#include "tal/py/value.hpp"

#include <optional>

namespace tal::py {

struct ValueCell final : HeapObject {
    BorrowState borrow;
    std::optional<PyValue> value;  // empty until the first assignment
};

struct FunctionCell final : HeapObject {
    FunctionCell() = default;
    ~FunctionCell() override;
    BorrowState borrow;
    PyFunction* function = nullptr;  // one weak reference, or nothing
};

Ref<ValueCell> new_value_cell();
// A copy of the stored value; Other "NameError" when nothing was stored yet.
ValueResult get_value_cell(ValueCell& cell);
// Stores the value and releases the one stored before.
void set_value_cell(ValueCell& cell, PyValue value);

Ref<FunctionCell> new_function_cell();
// A Function value: the cell takes a weak reference to it and releases the one it held. Any other
// value leaves the cell as it was.
void set_function_cell(FunctionCell& cell, const PyValue& value);
// A new strong reference to the stored function; Unsupported "a recursive inner function called
// after its scope ended" when the cell is empty or the function has no strong holder left.
ValueResult get_function_cell(FunctionCell& cell);

}  // namespace tal::py
