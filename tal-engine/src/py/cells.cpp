// Closure cells: shared variables of inner functions and the weak way back of recursive ones.
#include "tal/py/cells.hpp"

#include "tal/py/messages.hpp"

#include <utility>

namespace tal::py {

Ref<ValueCell> new_value_cell() { return Ref<ValueCell>::adopt(new ValueCell()); }

ValueResult get_value_cell(ValueCell& cell) {
    SharedBorrow borrow(cell.borrow);
    if (!cell.value) return PyError{ErrorKind::Other, "NameError"};
    return *cell.value;
}

void set_value_cell(ValueCell& cell, PyValue value) {
    std::optional<PyValue> before;
    {
        ExclusiveBorrow borrow(cell.borrow);
        before = std::exchange(cell.value, std::move(value));
    }
    // The earlier value goes only after the borrow ends: releasing it may release other cells.
}

Ref<FunctionCell> new_function_cell() { return Ref<FunctionCell>::adopt(new FunctionCell()); }

FunctionCell::~FunctionCell() {
    if (function != nullptr) function->weak_unref();
}

void set_function_cell(FunctionCell& cell, const PyValue& value) {
    if (!value.is(Kind::Function)) return;
    auto* target = &value.as<PyFunction>();
    target->weak_ref();
    PyFunction* before = nullptr;
    {
        ExclusiveBorrow borrow(cell.borrow);
        before = std::exchange(cell.function, target);
    }
    if (before != nullptr) before->weak_unref();
}

ValueResult get_function_cell(FunctionCell& cell) {
    SharedBorrow borrow(cell.borrow);
    PyFunction* target = cell.function;
    if (target == nullptr || !target->alive()) return unsupported(std::string(msg::function_gone));
    target->ref();
    return PyValue::adopt(Kind::Function, target);
}

}  // namespace tal::py
