// The damped least-squares fitter, its normal-equation solver and the inhibition rate laws,
// compared bit for bit with an independent Python copy (tests/data/fitter_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>

#include "bio_test_util.hpp"
#include "framework/function_value.hpp"
#include "numerics/fitter.hpp"
#include "numerics/inhibition.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/ops.hpp"

namespace {

// Runs the fitter, its linear solver and the two rate-law models through the Python-like value
// layer and compares the outcome with numbers read from a reference file or written beside the
// case. A model takes one list of three parameters and returns a pair: the predicted values and
// one derivative row per value. The fit tests build such a model, take observations from it or
// from the reference, and pass both to the fitter with a start and a feasibility function. Edge
// cases sit in one table whose rows carry a call to run and the result or error expected.
BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using tal::ErrorKind;

// Lines of the frozen reference, by their first word, as doubles.
std::map<std::string, std::vector<double>> reference() {
    // Values of a repeated name are appended to the same entry. If the file can't be opened the
    // check below fails but the function goes on and returns an empty map, so each later
    // ref["..."] lookup yields an empty vector and the comparison against it fails too. A
    // misspelled name shows up the same way.
    std::map<std::string, std::vector<double>> lines;
    std::ifstream in(TAL_TEST_DATA "/fitter_reference.txt");
    EXPECT_TRUE(in);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name;
        words >> name;
        std::string number;
        while (words >> number) lines[name].push_back(std::strtod(number.c_str(), nullptr));
    }
    return lines;
}

// Puts reference numbers into the list form the fitter takes for observations.
PyValue floats(const std::vector<double>& xs) {
    ValueVector items;
    for (double x : xs) items.push_back(F(x));
    return tal::py::make_list(std::move(items));
}

// The way back from a fitted list, so that results can be compared as doubles with ==, without
// tolerance. Expects an iterable of numbers, since neither conversion is checked before its value
// is taken.
std::vector<double> doubles(const PyValue& list) {
    std::vector<double> xs;
    ValueVector items = tal::py::collect_items(list).value();
    for (const PyValue& x : items) xs.push_back(tal::py::to_float(x).value());
    return xs;
}

// Read together with I_list, index by index: the same five S values come once with I = 0 and once
// with I = 2, ten measurements in all. The two lists must keep equal length, because the models
// stop at the shorter one.
PyValue S_list() { return L({F(0.5), I(1), I(2), I(4), I(8), F(0.5), I(1), I(2), I(4), I(8)}); }
PyValue I_list() { return L({I(0), I(0), I(0), I(0), I(0), I(2), I(2), I(2), I(2), I(2)}); }
// Parameters are ordered Vmax, Km, Ki throughout. This start is off the values 10, 2, 1.5 used to
// make the observations, so the fit has to move all three.
PyValue start() { return L({I(8), I(3), I(1)}); }

TEST(Fitter, CompetitiveFitMatchesThePythonCopyBitForBit) {
    auto ref = reference();
    PyValue model = bio::make_competitive_model(S_list(), I_list());
    // The parameter list is a single argument, hence the vector holding one list. Item 0 of the
    // returned pair is the predicted values, which serve as noise-free observations.
    ValueResult values = tal::py::call_value(model, std::vector<PyValue>{L({I(10), I(2), F(1.5)})});
    ASSERT_TRUE(values.has_value());
    PyValue observations = tal::py::get_item(*values, I(0)).value();
    // Checks the inputs of the fit before the fit itself, so a difference in the rate law is told
    // apart from one in the fitter.
    EXPECT_EQ(doubles(observations), ref["competitive_observations"]);
    ValueResult fitted = bio::fit_least_squares(model, start(), observations, bio::params_positive());
    ASSERT_TRUE(fitted.has_value()) << repr_of(fitted);
    EXPECT_EQ(doubles(*fitted), ref["competitive_fit"]);
    const double truth[] = {10, 2, 1.5};
    // The tolerance is relative: 1e-11 for 10, 2e-12 for 2 and 1.5e-12 for 1.5. Agreement with the
    // reference alone would not show that the fit reached the parameters behind the data.
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(doubles(*fitted)[k], truth[k], 1e-12 * truth[k]);
    // A second run on the same objects must print the same digits, so neither the model nor the
    // fitter may carry state from one call to the next.
    ValueResult again = bio::fit_least_squares(model, start(), observations, bio::params_positive());
    EXPECT_EQ(tal::py::repr_value(*again), tal::py::repr_value(*fitted));
}

TEST(Fitter, VariantAndNoisyFitsMatchThePythonCopy) {
    auto ref = reference();
    PyValue variant = bio::make_inhibition_variant_model(S_list(), I_list());
    ValueResult fitted = bio::fit_least_squares(variant, start(), floats(ref["variant_observations"]),
                                                bio::params_positive());
    ASSERT_TRUE(fitted.has_value()) << repr_of(fitted);
    EXPECT_EQ(doubles(*fitted), ref["variant_fit"]);

    std::vector<double> noisy = ref["competitive_observations"];
    // The factors cycle through 0.99, 1.00 and 1.01, so the noise is the same on every run. The
    // cast matters: in size_t, 0 - 1 would wrap to a huge number instead of giving -1.
    for (size_t k = 0; k < noisy.size(); ++k) noisy[k] = noisy[k] * (1 + 0.01 * (static_cast<int>(k % 3) - 1));
    PyValue competitive = bio::make_competitive_model(S_list(), I_list());
    ValueResult noisy_fit = bio::fit_least_squares(competitive, start(), floats(noisy), bio::params_positive());
    ASSERT_TRUE(noisy_fit.has_value()) << repr_of(noisy_fit);
    EXPECT_EQ(doubles(*noisy_fit), ref["noisy_fit"]);
}

// Models for the edge cases: v = p0 * s with a derivative row of choice.
PyValue linear_model(PyValue s_values, bool zero_column) {
    // Predicts p0 * s + p1 + p2 * s with derivative row [s, 1, s]. With zero_column the last term
    // is dropped and the row becomes [s, 1, 0], so p2 has no effect. For parameters 1, 2, 3 and s
    // = 2 the values are 10 and 4. TRY hands an error from any step back to the caller.
    return bio::make_function([s_values, zero_column](std::span<const PyValue> args) -> ValueResult {
        PyValue p0 = TRY(tal::py::get_item(args[0], I(0)));
        PyValue p1 = TRY(tal::py::get_item(args[0], I(1)));
        PyValue p2 = TRY(tal::py::get_item(args[0], I(2)));
        ValueVector values, jacobian;
        ValueVector s_items = TRY(tal::py::collect_items(s_values));
        for (const PyValue& s : s_items) {
            PyValue a = TRY(tal::py::mul_values(p0, s));
            PyValue b = TRY(tal::py::add_values(a, p1));
            PyValue c = TRY(tal::py::mul_values(p2, s));
            values.push_back(TRY(tal::py::add_values(b, zero_column ? F(0.0) : c)));
            jacobian.push_back(L({s, F(1.0), zero_column ? F(0.0) : s}));
        }
        return T({tal::py::make_list(std::move(values)), tal::py::make_list(std::move(jacobian))});
    });
}

// Accepts any parameters, so the edge cases that use it are decided by the model and the
// observations alone.
PyValue always_feasible() {
    return bio::make_function([](std::span<const PyValue>) -> ValueResult { return B(true); });
}

// The call is kept as a function because the table is built before the tests run; the models and
// lists are then made inside the test that needs them.
struct FitCase {
    const char* name;
    std::function<ValueResult()> run;
    Expected expected;
};
class FitEdge : public ::testing::TestWithParam<FitCase> {};
TEST_P(FitEdge, Result) { expect_result(GetParam().run(), GetParam().expected); }

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Fitter, FitEdge,
    ::testing::Values(
        FitCase{
            "start_at_the_truth_unchanged",
            [] {
                // The observations come from the very parameters the fit starts at, so every
                // residual is zero. The expected text also shows that integer parameters 10 and 2
                // come back as floats.
                PyValue model = bio::make_competitive_model(S_list(), I_list());
                PyValue truth = L({I(10), I(2), F(1.5)});
                PyValue y = tal::py::get_item(*tal::py::call_value(model, std::vector<PyValue>{truth}), I(0)).value();
                return bio::fit_least_squares(model, truth, y, bio::params_positive());
            },
            Repr("[10.0, 2.0, 1.5]")},
        FitCase{"no_observations",
                [] {
                    // With no s values and no observations there is nothing to reduce, and the
                    // start must come back rather than an error.
                    return bio::fit_least_squares(linear_model(L({}), false), L({F(1.0), F(2.0), F(3.0)}), L({}),
                                                  always_feasible());
                },
                Repr("[1.0, 2.0, 3.0]")},
        FitCase{"parameter_the_model_ignores",
                [] {
                    // The start predicts 3, 4, 5 against 5, 7, 8, so the fit is not at a minimum.
                    // The third derivative column is all zeros, and the expected result is still
                    // the start, not a singular-matrix error.
                    return bio::fit_least_squares(linear_model(L({I(1), I(2), I(3)}), true),
                                                  L({F(1.0), F(2.0), F(3.0)}), L({F(5.0), F(7.0), F(8.0)}),
                                                  always_feasible());
                },
                Repr("[1.0, 2.0, 3.0]")},
        FitCase{"cost_nan_at_the_start",
                [] {
                    // One NaN observation makes the sum of squares NaN for any parameters, so no
                    // step can be shown to lower it. The start is expected back.
                    return bio::fit_least_squares(linear_model(L({I(1), I(2)}), true), L({F(1.0), F(2.0), F(3.0)}),
                                                  L({F(nan), F(1.0)}), always_feasible());
                },
                Repr("[1.0, 2.0, 3.0]")},
        FitCase{"model_result_of_three_items",
                [] {
                    // The fitter unpacks the model's result into exactly two items; a third must
                    // surface as the Value error Python gives for unpacking.
                    PyValue model = bio::make_function([](std::span<const PyValue>) -> ValueResult {
                        return T({L({}), L({}), L({})});
                    });
                    return bio::fit_least_squares(model, L({F(1.0), F(2.0), F(3.0)}), L({}), always_feasible());
                },
                Fails(ErrorKind::Value, "unpack")},
        FitCase{"parameters_of_four_items",
                [] {
                    // Calls the model directly: the count of parameters is checked by the model's
                    // own unpacking, not by the fitter.
                    PyValue model = bio::make_competitive_model(S_list(), I_list());
                    return tal::py::call_value(model, std::vector<PyValue>{L({I(1), I(1), I(1), I(1)})});
                },
                Fails(ErrorKind::Value, "unpack")},
        FitCase{"zero_column_is_singular",
                [] {
                    // The middle column is zero in every row, so no row exchange can supply a
                    // pivot for it.
                    return bio::solve_normal_equations(
                        L({L({F(1.0), F(0.0), F(2.0)}), L({F(3.0), F(0.0), F(1.0)}), L({F(1.0), F(0.0), F(1.0)})}),
                        L({F(1.0), F(1.0), F(1.0)}));
                },
                Fails(ErrorKind::Value, "singular normal equations")},
        // Choosing the lower of the two rows of magnitude 2.2 would give 380.9999999999998, ...
        FitCase{"equal_pivots_upper_row_wins",
                [] {
                    // The exact solution is 381, 560.666..., -213.5; the second row gives 2.2 *
                    // 381 - 1.5 * 560.666... = -2.8. The expected trailing digits are rounding
                    // left by one particular order of elimination, so they pin the choice of pivot
                    // row.
                    return bio::solve_normal_equations(
                        L({L({F(-2.2), F(2.1), F(1.6)}), L({F(2.2), F(-1.5), F(-0.0)}), L({F(-0.1), F(0.3), F(0.6)})}),
                        L({F(-2.4), F(-2.8), F(2.0)}));
                },
                Repr("[381.0000000000021, 560.6666666666698, -213.5000000000012]")},
        FitCase{"final_pivot_below_1e_300",
                [] {
                    // The matrix is already diagonal, so the last pivot is 1e-301 itself. It is
                    // nonzero but under the limit, and must be refused.
                    return bio::solve_normal_equations(
                        L({L({F(1.0), F(0.0), F(0.0)}), L({F(0.0), F(1.0), F(0.0)}), L({F(0.0), F(0.0), F(1e-301)})}),
                        L({F(1.0), F(1.0), F(0.0)}));
                },
                Fails(ErrorKind::Value, "singular normal equations")},
        FitCase{"final_pivot_exactly_1e_300",
                [] {
                    // The limit itself is accepted, so the comparison has to be strict. The last
                    // unknown is 0 / 1e-300 = 0.
                    return bio::solve_normal_equations(
                        L({L({F(1.0), F(0.0), F(0.0)}), L({F(0.0), F(1.0), F(0.0)}), L({F(0.0), F(0.0), F(1e-300)})}),
                        L({F(1.0), F(1.0), F(0.0)}));
                },
                Repr("[1.0, 1.0, 0.0]")},
        FitCase{"params_positive_zero_ki",
                [] {
                    // Zero is not positive: one such parameter makes the whole list infeasible.
                    return tal::py::call_value(bio::params_positive(), std::vector<PyValue>{L({I(1), I(1), I(0)})});
                },
                Repr("False")},
        FitCase{
            "params_positive_tiny_vmax",
            [] {
                return tal::py::call_value(bio::params_positive(), std::vector<PyValue>{L({F(1e-300), I(1), I(1)})});
            },
            Repr("True")},
        FitCase{"params_positive_nan",
                [] {
                    // NaN must count as infeasible and give False, not an error.
                    return tal::py::call_value(bio::params_positive(), std::vector<PyValue>{L({F(nan), I(1), I(1)})});
                },
                Repr("False")},
        FitCase{"no_inhibitor_competitive",
                [] {
                    // With I = 0 the value is 10 * 2 / (2 + 2) = 5. The derivatives are 2 / 4 =
                    // 0.5 for Vmax, -10 * 2 / 16 = -1.25 for Km and 0 for Ki.
                    return tal::py::call_value(bio::make_competitive_model(L({F(2.0)}), L({I(0)})),
                                               std::vector<PyValue>{L({F(10.0), F(2.0), F(1.5)})});
                },
                Repr("([5.0], [[0.5, -1.25, 0.0]])")},
        FitCase{"no_inhibitor_variant",
                [] {
                    return tal::py::call_value(bio::make_inhibition_variant_model(L({F(2.0)}), L({I(0)})),
                                               std::vector<PyValue>{L({F(10.0), F(2.0), F(1.5)})});
                },
                Repr("([5.0], [[0.5, -1.25, 0.0]])")},
        FitCase{"common_prefix_only",
                [] {
                    return tal::py::call_value(bio::make_competitive_model(L({F(2.0), F(4.0)}), L({I(0)})),
                                               std::vector<PyValue>{L({F(10.0), F(2.0), F(1.5)})});
                },
                Repr("([5.0], [[0.5, -1.25, 0.0]])")}),
    row_name<FitCase>);

// Solves two systems without going through a fit. In the second, 2 and -2 tie as first pivot; its
// exact solution is 4/15, 7/15, 2/15, and the digits must match the reference's handling of the
// tie.
TEST(Fitter, NormalEquationsMatchThePythonCopy) {
    auto ref = reference();
    ValueResult x = bio::solve_normal_equations(
        L({L({F(4.0), F(1.0), F(2.0)}), L({F(1.0), F(5.0), F(1.0)}), L({F(2.0), F(1.0), F(6.0)})}),
        L({F(1.0), F(2.0), F(3.0)}));
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(doubles(*x), ref["solve"]);
    ValueResult tie = bio::solve_normal_equations(
        L({L({F(2.0), F(1.0), F(0.0)}), L({F(-2.0), F(3.0), F(1.0)}), L({F(0.0), F(1.0), F(4.0)})}),
        L({F(1.0), F(1.0), F(1.0)}));
    ASSERT_TRUE(tie.has_value());
    EXPECT_EQ(doubles(*tie), ref["solve_equal_pivots"]);
}

}  // namespace
