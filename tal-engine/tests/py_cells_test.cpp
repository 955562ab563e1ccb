// Closure cells: shared variables, recursive inner functions through a weak cell, and release order.
#include "py_test_util.hpp"

#include "tal/py/cells.hpp"

namespace tal::py::test {
namespace {

PyValue make_fn(PyFunction::Callable callable) {
    return PyValue::adopt(Kind::Function, new PyFunction(std::move(callable)));
}

ValueResult call(const PyValue& fn, std::initializer_list<PyValue> args) {
    ValueVector argv(args);
    return fn.as<PyFunction>().call(argv);
}

const Expect name_error = Err(ErrorKind::Other, "NameError");
const Expect function_gone = Err(ErrorKind::Unsupported, "a recursive inner function called after its scope ended");

TEST(ValueCell, EmptyThenAssignedThenReplaced) {
    Ref<ValueCell> cell = new_value_cell();
    check(get_value_cell(*cell), name_error);

    PyValue list = L({I(7)});
    set_value_cell(*cell, list);
    EXPECT_EQ(list.heap()->ref_count(), 2u);
    check(get_value_cell(*cell), Val(Kind::List, "[7]"));

    set_value_cell(*cell, S("x"));
    EXPECT_EQ(list.heap()->ref_count(), 1u) << "the earlier value is released";
    check(get_value_cell(*cell), Val(Kind::Str, "'x'"));
}

TEST(ValueCell, ReadCopySharesList) {
    Ref<ValueCell> cell = new_value_cell();
    set_value_cell(*cell, L({I(1)}));
    PyValue copy = get_value_cell(*cell).value();
    {
        auto& list = copy.as<PyList>();
        ExclusiveBorrow borrow(list.borrow);
        list.items.push_back(I(2));
    }
    check(get_value_cell(*cell), Val(Kind::List, "[1, 2]"));
}

TEST(ValueCell, SharedBetweenProcedureAndInnerFunction) {
    // counter = 0; def bump(): nonlocal counter; counter += 1
    Ref<ValueCell> counter = new_value_cell();
    set_value_cell(*counter, I(0));
    PyValue bump = make_fn([counter](std::span<const PyValue>) -> ValueResult {
        PyValue now = TRY(get_value_cell(*counter));
        PyValue next = TRY(add_values(now, I(1)));
        set_value_cell(*counter, std::move(next));
        return PyValue();
    });
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(call(bump, {}).has_value());
    check(get_value_cell(*counter), Val(Kind::Int, "3"));
}

TEST(FunctionCell, NewCellIsEmpty) {
    Ref<FunctionCell> cell = new_function_cell();
    EXPECT_EQ(cell->ref_count(), 1u);
    check(get_function_cell(*cell), function_gone);
}

TEST(FunctionCell, NonFunctionLeavesCellUnchanged) {
    Ref<FunctionCell> cell = new_function_cell();
    set_function_cell(*cell, I(3));
    check(get_function_cell(*cell), function_gone);

    PyValue fn = make_fn([](std::span<const PyValue>) -> ValueResult { return I(1); });
    set_function_cell(*cell, fn);
    set_function_cell(*cell, S("not a function"));
    PyValue back = get_function_cell(*cell).value();
    EXPECT_EQ(back.heap(), fn.heap());
}

// A depth-first walk that counts the nodes of a tree of nested lists, calling itself through its cell.
struct Walk {
    Ref<FunctionCell> cell = new_function_cell();
    PyValue fn;
    Walk() {
        Ref<FunctionCell> own = cell;
        fn = make_fn([own](std::span<const PyValue> args) -> ValueResult {
            int64_t count = 1;
            ValueVector children = TRY(collect_items(args[0]));
            for (const PyValue& child : children) {
                PyValue self = TRY(get_function_cell(*own));
                PyValue below = TRY(self.as<PyFunction>().call(std::span(&child, 1)));
                count += below.as_int();
            }
            return I(count);
        });
        set_function_cell(*cell, fn);
    }
};

PyValue tree(int depth) {
    if (depth == 0) return L({});
    return L({tree(depth - 1), tree(depth - 1), L({})});
}

TEST(FunctionCell, RecursiveInnerFunctionWalksTree) {
    Walk walk;
    EXPECT_EQ(walk.fn.heap()->ref_count(), 1u) << "the cell holds the function weakly";
    EXPECT_EQ(walk.fn.as<PyFunction>().weak_count, 1u);
    // Nodes: n(d) = 2 n(d-1) + 2 with n(0) = 1, so n(6) = 190.
    check(call(walk.fn, {tree(6)}), Val(Kind::Int, "190"));
    EXPECT_EQ(walk.fn.heap()->ref_count(), 1u) << "each read's strong reference ends with its call";
}

TEST(FunctionCell, ReadFailsOnceLastStrongHolderIsGone) {
    Ref<FunctionCell> cell;
    {
        Walk walk;
        cell = walk.cell;  // the cell outlives the procedure's binding of the function
        check(get_function_cell(*cell), Val(Kind::Function, "<function>"));
    }
    check(get_function_cell(*cell), function_gone);
}

TEST(FunctionCell, SecondFunctionReleasesWeakReferenceToFirst) {
    Ref<FunctionCell> cell = new_function_cell();
    PyValue first = make_fn([](std::span<const PyValue>) -> ValueResult { return I(1); });
    PyValue second = make_fn([](std::span<const PyValue>) -> ValueResult { return I(2); });
    set_function_cell(*cell, first);
    EXPECT_EQ(first.as<PyFunction>().weak_count, 1u);
    set_function_cell(*cell, second);
    EXPECT_EQ(first.as<PyFunction>().weak_count, 0u);
    EXPECT_EQ(second.as<PyFunction>().weak_count, 1u);
    check(call(get_function_cell(*cell).value(), {}), Val(Kind::Int, "2"));
}

TEST(FunctionCell, CellReleasedWhileFunctionWaitsForRelease) {
    // A list holding a function f and a function g whose environment holds the only cell that
    // refers to f weakly. Releasing the list queues f, then g; releasing g frees the cell and with
    // it f's last weak reference while f still waits in the queue. f must be freed once, by the
    // queue (the sanitizer build catches a use after free here).
    PyValue f = make_fn([](std::span<const PyValue>) -> ValueResult { return I(1); });
    Ref<FunctionCell> cell = new_function_cell();
    set_function_cell(*cell, f);
    PyValue g = make_fn([held = std::move(cell)](std::span<const PyValue>) -> ValueResult { return I(2); });
    PyValue list = L({std::move(f), std::move(g)});
    drop_value(std::move(list));
    SUCCEED();
}

}  // namespace
}  // namespace tal::py::test
