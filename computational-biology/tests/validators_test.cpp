// The shared input checks (messages are the name and a fixed phrase) and the 12-digit output tidying.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "bio_test_util.hpp"
#include "framework/validators.hpp"
#include "tal/py/ops.hpp"

namespace {

BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using tal::ErrorKind;

// Both values are constexpr at namespace scope, so the row lambdas can use them without a capture.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One table row, shared by both suites. The call sits in a lambda so that its arguments are built
// and the check runs inside the test body; registering the table builds just the name and the
// expected outcome.
struct CheckCase {
    // Passed through row_name to googletest, which needs names that are unique within a suite and
    // made of letters, digits and underscores.
    const char* name;
    std::function<ValueResult()> run;
    Expected expected;
};
class Check : public ::testing::TestWithParam<CheckCase> {};
TEST_P(Check, GivesValueOrMessage) { expect_result(GetParam().run(), GetParam().expected); }

// Fits just the rows that pass the name n and the minimum 1, because both are part of the text:
// the row with k and 2 has to spell out its own message.
const char* whole_n = "n must be a whole number of at least 1";

// The whole-number rows accept 3.0 and expect the int 3 back, while 2.5, true, infinity, NaN, 0
// and the string "3" share one Value error. In check_fraction the third argument excludes 0 and
// the fourth excludes 1, so 1 passes with both false and fails once the fourth is true. Minus zero
// passes a closed low end because it compares equal to 0. NaN expects the finite message, not the
// range one, which pins the order of the two tests.
INSTANTIATE_TEST_SUITE_P(
    Validators, Check,
    ::testing::Values(
        CheckCase{"whole_float_becomes_int", [] { return bio::check_whole(S("n"), F(3.0), I(1)); }, Repr("3")},
        CheckCase{"whole_half", [] { return bio::check_whole(S("n"), F(2.5), I(1)); },
                  Fails(ErrorKind::Value, whole_n)},
        CheckCase{"whole_bool", [] { return bio::check_whole(S("n"), B(true), I(1)); },
                  Fails(ErrorKind::Value, whole_n)},
        CheckCase{"whole_infinity", [] { return bio::check_whole(S("n"), F(inf), I(1)); },
                  Fails(ErrorKind::Value, whole_n)},
        CheckCase{"whole_nan", [] { return bio::check_whole(S("n"), F(nan), I(1)); }, Fails(ErrorKind::Value, whole_n)},
        CheckCase{"whole_below_minimum", [] { return bio::check_whole(S("n"), I(0), I(1)); },
                  Fails(ErrorKind::Value, whole_n)},
        CheckCase{"whole_str_is_a_value_error", [] { return bio::check_whole(S("n"), S("3"), I(1)); },
                  Fails(ErrorKind::Value, whole_n)},
        CheckCase{"whole_minimum_two", [] { return bio::check_whole(S("k"), I(1), I(2)); },
                  Fails(ErrorKind::Value, "k must be a whole number of at least 2")},
        CheckCase{"finite_passes",
                  [] {
                      // Ints and floats may be mixed in one list, and success yields None, not the
                      // checked values.
                      return bio::check_finite(S("x"), L({I(1), F(2.5)}));
                  },
                  Repr("None")},
        CheckCase{"finite_bool",
                  [] {
                      // The bad element comes second, so a check that stopped after the first
                      // would miss it. A bool is refused here although Python counts it as an int.
                      return bio::check_finite(S("x"), L({I(1), B(true)}));
                  },
                  Fails(ErrorKind::Value, "x must be a finite number")},
        CheckCase{"finite_nan",
                  [] {
                      return bio::check_finite(S("x"), L({I(1), F(nan)}));
                  },
                  Fails(ErrorKind::Value, "x must be a finite number")},
        CheckCase{"finite_empty", [] { return bio::check_finite(S("x"), L({})); }, Repr("None")},
        CheckCase{"finite_not_iterable", [] { return bio::check_finite(S("x"), I(3)); },
                  Fails(ErrorKind::Type, "object is not iterable")},
        CheckCase{"positive_zero",
                  [] {
                      // Zero is the boundary and is refused, while the positive_tiny row shows
                      // that 1e-300 still counts as positive, so no tolerance may be applied.
                      return bio::check_positive(S("x"), L({F(0.5), I(0)}));
                  },
                  Fails(ErrorKind::Value, "x must be a positive number")},
        CheckCase{"positive_tiny", [] { return bio::check_positive(S("x"), L({F(1e-300)})); }, Repr("None")},
        CheckCase{"fraction_one_closed", [] { return bio::check_fraction(S("p"), I(1), B(false), B(false)); },
                  Repr("None")},
        CheckCase{"fraction_one_open_high", [] { return bio::check_fraction(S("p"), I(1), B(false), B(true)); },
                  Fails(ErrorKind::Value, "p must be a fraction between 0 and 1")},
        CheckCase{"fraction_zero_open_low", [] { return bio::check_fraction(S("p"), I(0), B(true), B(false)); },
                  Fails(ErrorKind::Value, "p must be a fraction between 0 and 1")},
        CheckCase{"fraction_minus_zero", [] { return bio::check_fraction(S("p"), F(-0.0), B(false), B(false)); },
                  Repr("None")},
        CheckCase{"fraction_nan_is_not_finite", [] { return bio::check_fraction(S("p"), F(nan), B(false), B(true)); },
                  Fails(ErrorKind::Value, "p must be a finite number")},
        CheckCase{"require_false", [] { return bio::require(B(false), S("seq must not be empty")); },
                  Fails(ErrorKind::Value, "seq must not be empty")}),
    row_name<CheckCase>);

class Tidy : public ::testing::TestWithParam<CheckCase> {};
TEST_P(Tidy, TwelveSignificantDigits) { expect_result(GetParam().run(), GetParam().expected); }

// In doubles 0.1 + 0.2 is 0.30000000000000004, which twelve significant digits reduce to 0.3; two
// thirds ends in 7 because the last kept digit is rounded up. Minus zero loses its sign, and
// infinity, bools and ints come through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Validators, Tidy,
    ::testing::Values(CheckCase{"sum_of_tenths", [] { return bio::tidy_value(F(0.1 + 0.2)); }, Repr("0.3")},
                      CheckCase{"two_thirds", [] { return bio::tidy_value(F(2.0 / 3.0)); }, Repr("0.666666666667")},
                      CheckCase{"minus_zero", [] { return bio::tidy_value(F(-0.0)); }, Repr("0.0")},
                      CheckCase{"tuple_becomes_list",
                                [] {
                                    // The tuple turns into a list, but the int inside stays 2 and
                                    // does not become 2.0.
                                    return bio::tidy_value(T({F(1.5), I(2)}));
                                },
                                Repr("[1.5, 2]")},
                      CheckCase{"infinity", [] { return bio::tidy_value(F(inf)); }, Repr("inf")},
                      CheckCase{"bool", [] { return bio::tidy_value(B(true)); }, Repr("True")},
                      CheckCase{"int", [] { return bio::tidy_value(I(7)); }, Repr("7")},
                      CheckCase{"nested_dict",
                                [] {
                                    // Tidying has to reach a float two containers down, through
                                    // the dict and then the list.
                                    return bio::tidy_value(D({{S("a"), L({F(0.1 + 0.2)})}}));
                                },
                                Repr("{'a': [0.3]}")},
                      CheckCase{"set_is_refused", [] { return bio::tidy_value(tal::py::make_set({I(1)})); },
                                Fails(ErrorKind::Type, "a number is required")},
                      CheckCase{"outputs_keep_key_order",
                                [] {
                                    // The keys are given as b then a, so sorted output would fail
                                    // this row; the string value passes through untouched.
                                    return bio::tidy_outputs(D({{S("b"), F(2.0 / 3.0)}, {S("a"), S("x")}}));
                                },
                                Repr("{'b': 0.666666666667, 'a': 'x'}")}),
    row_name<CheckCase>);

}  // namespace
