// The exact linear-programme solver and the exact fractions of decimal inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "bio_test_util.hpp"
#include "numerics/flux_lp.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/ops.hpp"

namespace {

// Checks a solver that maximises a linear objective over non-negative variables under equality
// rows, working in fractions, and the conversion of doubles to those fractions. Small programmes
// with answers that can be worked by hand cover the ordinary, infeasible, unbounded and degenerate
// cases. A larger flux problem is then read from a file, rewritten into the solver's form by
// flux_balance and compared with a stored objective.
BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using tal::ErrorKind;

constexpr const char* infeasible = "no flux distribution satisfies the steady state and the bounds (infeasible)";

struct LpCase {
    const char* name;
    std::function<ValueResult()> run;
    Expected expected;
};
class Lp : public ::testing::TestWithParam<LpCase> {};
TEST_P(Lp, ExactValueOrMessage) { expect_result(GetParam().run(), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    FluxLp, Lp,
    ::testing::Values(
        LpCase{"one_row_three_columns",
               [] {
                   // Arguments are the rows, the right-hand sides and the objective. Here x1 + x2
                   // + x3 = 1 and x1 + x2 is maximised, which gives 1 with x3 = 0.
                   return bio::solve_flux_lp(L({L({I(1), I(1), I(1)})}), L({I(1)}), L({I(1), I(1), I(0)}));
               },
               Repr("Fraction(1, 1)")},
        LpCase{"negative_rhs_infeasible", [] { return bio::solve_flux_lp(L({L({I(1)})}), L({I(-1)}), L({I(1)})); },
               Fails(ErrorKind::Value, infeasible)},
        LpCase{"unbounded",
               [] {
                   // x1 = x2 lets both grow without end while x2 is the objective.
                   return bio::solve_flux_lp(L({L({I(1), I(-1)})}), L({I(0)}), L({I(0), I(1)}));
               },
               Fails(ErrorKind::Value, "the objective is unbounded")},
        LpCase{"duplicated_row",
               [] {
                   // The second row repeats the first and adds no constraint, so the answer must
                   // equal that of the single row.
                   return bio::solve_flux_lp(L({L({I(1), I(1), I(1)}), L({I(1), I(1), I(1)})}), L({I(1), I(1)}),
                                             L({I(1), I(1), I(0)}));
               },
               Repr("Fraction(1, 1)")},
        LpCase{"two_rows_against_one",
               [] {
                   // x1 + 2 x2 = 4 and x2 + x3 = 1. Taking x2 = 1 leaves x1 = 2 and gives 2 + 3 =
                   // 5, against 4 for x2 = 0.
                   return bio::solve_flux_lp(L({L({I(1), I(2), I(0)}), L({I(0), I(1), I(1)})}), L({I(4), I(1)}),
                                             L({I(1), I(3), I(0)}));
               },
               Repr("Fraction(5, 1)")},
        LpCase{"all_zero_objective",
               [] {
                   return bio::solve_flux_lp(L({L({I(1), I(1)})}), L({I(2)}), L({I(0), I(0)}));
               },
               Repr("Fraction(0, 1)")},
        LpCase{"empty_programme", [] { return bio::solve_flux_lp(L({}), L({}), L({})); }, Fails(ErrorKind::Index, "0")},
        LpCase{"exact_tenth", [] { return bio::exact_fraction(F(0.1)); }, Repr("Fraction(1, 10)")},
        LpCase{"exact_third", [] { return bio::exact_fraction(F(1.0 / 3.0)); },
               Repr("Fraction(3333333333333333, 10000000000000000)")},
        LpCase{"exact_infinity", [] { return bio::exact_fraction(F(std::numeric_limits<double>::infinity())); },
               Fails(ErrorKind::Value, "Invalid literal for Fraction: 'inf'")},
        LpCase{"exact_function_without_argument",
               [] { return tal::py::call_value(bio::exact_fraction_function(), {}); },
               Fails(ErrorKind::Type, "a number is required")}),
    row_name<LpCase>);

// The flux-balance formulation: reactions shifted by their lower bounds, one slack per reaction.
struct Programme {
    // S holds one inner vector per steady-state row, each with one entry per reaction; lb, ub and
    // c are indexed by the same reactions.
    std::vector<std::vector<double>> S;
    std::vector<double> lb, ub, c;
    double objective = 0;
};

Programme read_programme() {
    Programme p;
    std::ifstream in(TAL_TEST_DATA "/flux_lp_reference.txt");
    EXPECT_TRUE(in);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, number;
        words >> name;
        std::vector<double> xs;
        while (words >> number) xs.push_back(std::strtod(number.c_str(), nullptr));
        // Each S line adds a row, while a repeated line of another name replaces the earlier one.
        // An objective line without a number throws from at(0).
        if (name == "S") p.S.push_back(xs);
        else if (name == "lb") p.lb = xs;
        else if (name == "ub") p.ub = xs;
        else if (name == "c") p.c = xs;
        else if (name == "objective") p.objective = xs.at(0);
    }
    return p;
}

// Takes the double by its shortest decimal form, so 0.1 enters the programme as 1/10 and not as
// its binary value.
ValueResult exact(double x) { return bio::exact_fraction(F(x)); }

// Substitutes v = x + lb so that x is non-negative, as the solver requires. S v = 0 becomes S x =
// -S lb, and v <= ub becomes x + slack = ub - lb. Bounds of -10 and 10, for instance, turn into x
// + slack = 20. With 15 rows and 20 reactions this gives 35 rows and 40 columns.
ValueResult flux_balance(const Programme& p) {
    const size_t n = p.lb.size();
    ValueVector rows, rhs, costs;
    for (const auto& s_row : p.S) {
        ValueVector row;
        PyValue shift = I(0);
        for (size_t j = 0; j < n; ++j) {
            PyValue sij = TRY(exact(s_row[j]));
            row.push_back(sij);
            PyValue term = TRY(tal::py::mul_values(sij, TRY(exact(p.lb[j]))));
            shift = TRY(tal::py::add_values(shift, term));
        }
        // Slack columns take no part in the steady state, but every row needs the full 2n entries.
        for (size_t j = 0; j < n; ++j) row.push_back(I(0));
        rows.push_back(tal::py::make_list(std::move(row)));
        // For a row [1, -1] with lower bounds -10 and 0 the shift is -10, so the right-hand side
        // is 10.
        rhs.push_back(TRY(tal::py::neg_value(shift)));
    }
    for (size_t j = 0; j < n; ++j) {
        ValueVector row(2 * n, I(0));
        row[j] = I(1);
        row[n + j] = I(1);
        rows.push_back(tal::py::make_list(std::move(row)));
        rhs.push_back(TRY(tal::py::sub_values(TRY(exact(p.ub[j])), TRY(exact(p.lb[j])))));
    }
    // The solver sees only c x, so the constant c lb is gathered here and added back to its
    // result.
    PyValue offset = I(0);
    for (size_t j = 0; j < n; ++j) {
        PyValue cj = TRY(exact(p.c[j]));
        costs.push_back(cj);
        offset = TRY(tal::py::add_values(offset, TRY(tal::py::mul_values(cj, TRY(exact(p.lb[j]))))));
    }
    for (size_t j = 0; j < n; ++j) costs.push_back(I(0));
    PyValue value = TRY(bio::solve_flux_lp(tal::py::make_list(std::move(rows)), tal::py::make_list(std::move(rhs)),
                                           tal::py::make_list(std::move(costs))));
    // The sum is still exact; rounding to a double happens once, in the conversion after it.
    PyValue total = TRY(tal::py::add_values(value, offset));
    return tal::py::builtin_float(total);
}

TEST(FluxLp, RandomBoundedProgrammeMatchesAnIndependentSolver) {
    Programme p = read_programme();
    // The sizes are asserted first, so an unread or shortened file stops the test before the
    // solver runs.
    ASSERT_EQ(p.S.size(), 15u);
    ASSERT_EQ(p.lb.size(), 20u);
    ValueResult value = flux_balance(p);
    ASSERT_TRUE(value.has_value()) << repr_of(value);
    // The tolerance is relative to the stored objective, which is a double. The repeated solve
    // below has none: exact arithmetic must give the same value each time.
    EXPECT_NEAR(value->as_float(), p.objective, 1e-9 * std::fabs(p.objective));
    ValueResult again = flux_balance(p);
    EXPECT_EQ(again->as_float(), value->as_float());
}

}  // namespace
