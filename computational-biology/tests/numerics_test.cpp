// Range lists and the interval root finder.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "bio_test_util.hpp"
#include "framework/function_value.hpp"
#include "numerics/range.hpp"
#include "numerics/root.hpp"
#include "tal/py/ops.hpp"

namespace {

BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using tal::ErrorKind;

struct RangeCase {
    const char* name;
    int64_t start, stop, step;
    const char* repr;
};
class Range : public ::testing::TestWithParam<RangeCase> {};
// Compares the printed list, so the values, their order and their integer form are checked
// together.
TEST_P(Range, MatchesPython) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(tal::py::repr_value(tal::py::make_list(bio::range_values(c.start, c.stop, c.step))), c.repr);
}
// The stop is excluded in both directions: 5 down to 0 by -2 ends at 1. A zero step gives an empty
// list here, whereas Python's own range raises ValueError.
INSTANTIATE_TEST_SUITE_P(
    Numerics, Range,
    ::testing::Values(RangeCase{"up_by_two", 0, 5, 2, "[0, 2, 4]"}, RangeCase{"down_by_two", 5, 0, -2, "[5, 3, 1]"},
                      RangeCase{"step_zero", 0, 5, 0, "[]"}, RangeCase{"start_is_stop", 3, 3, 1, "[]"},
                      RangeCase{"last_pivot_row", 2, 3, 1, "[2]"}, RangeCase{"wrong_direction", 5, 0, 1, "[]"}),
    row_name<RangeCase>);

// A function value of one variable that counts its calls.
struct CountingFunction {
    // Counts calls over every function value made from this object; it is never reset.
    int calls = 0;
    // The lambda keeps a pointer to this object but its own copy of f, so the object must outlive
    // the function value and must not be moved while that is in use.
    PyValue value(std::function<ValueResult(const PyValue&)> f) {
        return bio::make_function([this, f](std::span<const PyValue> args) {
            ++calls;
            return f(args[0]);
        });
    }
};

ValueResult square_minus_two(const PyValue& x) {
    PyValue sq = TRY(tal::py::mul_values(x, x));
    return tal::py::sub_values(sq, I(2));
}
ValueResult minus_one(const PyValue& x) { return tal::py::sub_values(x, I(1)); }
ValueResult plus_one(const PyValue& x) { return tal::py::add_values(x, I(1)); }
ValueResult identity(const PyValue& x) { return x; }

struct RootCase {
    const char* name;
    ValueResult (*f)(const PyValue&);
    // The ends are made by functions, so the values are built when the test body calls them and
    // not when the rows are registered.
    PyValue (*lo)();
    PyValue (*hi)();
    int64_t n;
    Expected expected;
    // Calls to f in total, including the two for the ends of the interval.
    int calls;
};
class Root : public ::testing::TestWithParam<RootCase> {};
// Checks the result and its cost together; the call count shows where the search stopped, which
// the value alone would not.
TEST_P(Root, BisectsTheInterval) {
    const RootCase& c = GetParam();
    CountingFunction counter;
    PyValue f = counter.value(c.f);
    expect_result(bio::bisect_root(f, c.lo(), c.hi(), I(c.n)), c.expected);
    EXPECT_EQ(counter.calls, c.calls);
}
// The exact midpoint row calls f at 0, 4, 2 and 1, stopping at the zero: 4 calls. A root at the
// lower end comes back as the integer 0 itself, after both ends were evaluated. With no halvings
// the answer is the midpoint 2.0, without a call there. For the square root, 52 halvings shrink a
// width of 1 to the spacing of doubles in [1, 2), so 2 + 52 = 54 calls, far short of 400.
INSTANTIATE_TEST_SUITE_P(
    Numerics, Root,
    ::testing::Values(
        // One unit in the last place below the double nearest the square root of 2.
        RootCase{"square_root_of_two", square_minus_two, [] { return F(1.0); }, [] { return F(2.0); }, 400,
                 Repr("1.414213562373095"), 54},
        RootCase{"exact_midpoint", minus_one, [] { return I(0); }, [] { return I(4); }, 400, Repr("1.0"), 4},
        RootCase{"root_at_lower_end", identity, [] { return I(0); }, [] { return I(1); }, 400, Repr("0"), 2},
        RootCase{"no_sign_change", plus_one, [] { return I(0); }, [] { return I(1); }, 400,
                 Fails(ErrorKind::Value, "no root in the interval"), 2},
        RootCase{"no_halving", minus_one, [] { return F(0.0); }, [] { return F(4.0); }, 0, Repr("2.0"), 2},
        RootCase{"ends_reversed", minus_one, [] { return F(4.0); }, [] { return F(0.0); }, 400, Repr("1.0"), 4}),
    row_name<RootCase>);

TEST(Root, SquareRootOfTwoIsTheDoubleBelowTheNearest) {
    CountingFunction counter;
    ValueResult r = bio::bisect_root(counter.value(square_minus_two), F(1.0), F(2.0), I(400));
    ASSERT_TRUE(r.has_value());
    // Exact equality is intended. No double squares to exactly 2, so the search ends between two
    // neighbouring doubles, and this pins down that the lower one is returned.
    EXPECT_EQ(r->as_float(), std::nextafter(std::sqrt(2.0), 0.0));
}

// The count "x" is invalid in both calls. With plus_one the ends give 1 and 2, so the missing sign
// change is reported first; with minus_one they give -1 and 3, so the search goes on to the count
// and fails on its type.
TEST(Root, BracketFailureComesBeforeTheHalvingCount) {
    CountingFunction counter;
    expect_result(bio::bisect_root(counter.value(plus_one), I(0), I(1), S("x")),
                  Fails(ErrorKind::Value, "no root in the interval"));
    expect_result(bio::bisect_root(counter.value(minus_one), I(0), I(4), S("x")),
                  Fails(ErrorKind::Type, "an integer is required"));
}

}  // namespace
