// sympy.<name>(...): the functions of the symbolic module, called by name.
#include "tal/py/convert.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"
#include "tal/pysym.hpp"
#include "tal/sym/calc.hpp"
#include "tal/symparse.hpp"

#include <cmath>

namespace tal::sym {

namespace {

using py::Kind;
using F = SymFunction;

// Pairs a callable name with its function code. The table below is read by both known_name and
// sympy_call, so one new row there is enough to make another one-argument function callable.
struct NamedFunction {
    std::string_view name;
    F code;
};
constexpr NamedFunction elementary[] = {
    {"Abs", F::Abs},   {"sin", F::Sin},   {"cos", F::Cos},   {"tan", F::Tan},   {"sec", F::Sec},
    {"csc", F::Csc},   {"cot", F::Cot},   {"exp", F::Exp},   {"log", F::Log},   {"asin", F::Asin},
    {"acos", F::Acos}, {"atan", F::Atan}, {"sinh", F::Sinh}, {"cosh", F::Cosh}, {"tanh", F::Tanh},
};

bool known_name(std::string_view name) {
    for (const NamedFunction& f : elementary)
        if (f.name == name) return true;
    // These names have no row in the table, so each needs its own branch in sympy_call. One added
    // here without a branch would fall through to prod_call, the last return there.
    for (std::string_view other : {"sqrt", "sign", "N", "S", "diff", "Poly", "prod"})
        if (other == name) return true;
    return false;
}

// An exact number gives its sign from the rational itself. Any other expression is evaluated to a
// double first, and an evaluation failure becomes an unsupported error.
ValueResult sign_of(const PyValue& x) {
    auto e = to_rational(x);
    if (!e) return py::type_error(std::string(msg::sign_of_value));
    if ((*e)->kind == SymKind::Number) return expr_value(make_int((*e)->number.sign()));
    NumericValue v = expr_numeric_value(**e);
    if (std::holds_alternative<EvalFailure>(v)) return py::unsupported(std::string(msg::sign));
    double d = std::get<double>(v);
    return expr_value(make_int(d > 0 ? 1 : d < 0 ? -1 : 0));
}

// Evaluation failures do not surface as errors here: a complex result comes back as a complex NaN
// and any other failure as a float NaN. Only a value that cannot become an expression is refused.
ValueResult numeric(const PyValue& x) {
    if (x.is_int_like() && !x.is(Kind::Bool)) return py::make_float(TRY(py::to_float(x)));
    if (x.is(Kind::Float)) return x;
    ExprRef e = TRY(value_to_expr(x));
    NumericValue v = expr_numeric_value(*e);
    if (std::holds_alternative<double>(v)) return py::make_float(std::get<double>(v));
    if (std::get<EvalFailure>(v) == EvalFailure::ComplexResult) return py::make_complex(NAN, NAN);
    return py::make_float(NAN);
}

ValueResult read_expression(const PyValue& x) {
    if (x.is(Kind::Str)) {
        ParseResult r = parse_expression(x.as<py::PyStr>().text);
        if (!r.expr) return py::value_error(std::move(r.message));
        return expr_value(std::move(r.expr));
    }
    // Returned early because value_to_expr would turn the polynomial into a plain expression and
    // lose its Poly kind.
    if (x.is(Kind::Poly)) return x;
    return expr_value(TRY(value_to_expr(x)));
}

// The order after a variable: truncated toward zero, negative and NaN giving 0.
uint64_t order_of(double d) {
    if (std::isnan(d) || d <= 0.0) return 0;
    // The constant is 2^64. Casting a double that large to uint64_t is undefined, so the order is
    // clamped first; 2.9 takes the cast and gives 2.
    if (d >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<uint64_t>(d);
}

// The order-th derivative. A zero derivative ends the walk, a derivative met before makes the rest
// periodic (exp, sin), and orders that do neither are bounded.
PyResult<ExprRef> derivative(ExprRef e, const std::string& var, uint64_t order) {
    constexpr size_t remembered = 16;
    std::vector<ExprRef> seen{e};  // seen[j] is the j-th derivative while all are kept
    for (uint64_t k = 0; k < order; ++k) {
        // Tested as the walk advances, not up front, so a huge order still succeeds when the
        // derivative reaches zero or repeats before the limit.
        if (k >= max_diff_order) return py::unsupported(py::fill(msg::order_limit, std::to_string(max_diff_order)));
        if (!py::charge_unit()) return py::work_limit_error();
        e = expr_diff(e, var);
        if (is_zero(*e)) return e;
        // Holds while no derivative has been left out of seen. The first sixteen derivatives are
        // compared; from the seventeenth on the list no longer grows and the walk goes on without
        // looking for a period.
        if (seen.size() != k + 1) continue;
        for (size_t j = 0; j < seen.size(); ++j) {
            if (!py::expr_equal(*seen[j], *e)) continue;
            // e is derivative k+1 and equals derivative j, so the remaining order-k-1 steps only
            // go round the cycle. For sin at order 10 the match comes at k=3, j=0: the period is
            // 4, 6 steps remain, 6 % 4 = 2, and seen[2] is the answer.
            uint64_t period = k + 1 - j;
            return seen[j + (order - k - 1) % period];
        }
        if (seen.size() < remembered) seen.push_back(e);
    }
    return e;
}

// After the expression come variables, each optionally followed by an order, applied left to
// right: diff(e, x, 2, y) differentiates twice by x, then once by y.
ValueResult diff_call(std::span<const PyValue> args) {
    ExprRef e = TRY(value_to_expr(args[0]));
    if (args.size() < 2) return py::type_error(std::string(msg::diff_needs_variable));
    for (size_t i = 1; i < args.size(); ++i) {
        std::string var = TRY(variable_name(args[i]));
        uint64_t order = 1;
        // Only Int and Float are read as an order. Any other kind is left for the next pass, where
        // variable_name accepts it as a variable or reports a type error.
        if (i + 1 < args.size() && (args[i + 1].is(Kind::Int) || args[i + 1].is(Kind::Float))) {
            order = order_of(TRY(py::to_float(args[i + 1])));
            ++i;
        }
        e = TRY(derivative(std::move(e), var, order));
    }
    return expr_value(std::move(e));
}

ValueResult poly_call(std::span<const PyValue> args) {
    if (args.size() < 2) return py::unsupported(std::string(msg::poly_without_generator));
    std::string generator = TRY(variable_name(args[1]));
    // A polynomial with symbolic coefficients is read again from its whole expression, so its
    // coefficients are never lost to the empty rational list.
    if (args[0].is(Kind::Poly) && !args[0].as<Poly>().symbolic_coeffs)
        return poly_value(poly_from_coeffs(args[0].as<Poly>().coefficients, generator));
    ExprRef e = TRY(value_to_expr(args[0]));
    auto p = expr_to_poly(e, generator);
    if (std::holds_alternative<PolyRef>(p)) return poly_value(std::get<PolyRef>(std::move(p)));
    if (std::get<PolyFailure>(p) == PolyFailure::NotPolynomial)
        return PyError{ErrorKind::Other, std::string(msg::polynomial_error)};
    // Reached when the expression is polynomial in the generator but its coefficients do not fit
    // the rational form. Zero coefficients are dropped from the back, the highest powers, so that
    // the list size minus one is the degree.
    ExprCoeffs coeffs = *expr_poly_coeffs(e, generator);
    while (!coeffs.empty() && is_zero(*coeffs.back())) coeffs.pop_back();
    PolyRef symbolic = poly_from_coeffs({}, generator);
    symbolic->symbolic_coeffs = Ref<ExprList>::adopt(new ExprList(std::move(coeffs)));
    return poly_value(std::move(symbolic));
}

// The product starts from a symbolic 1, which is also the result for an empty iterable. The first
// failing multiplication ends the loop with its error.
ValueResult prod_call(const PyValue& iterable) {
    py::ValueVector items = TRY(py::collect_items(iterable));
    PyValue product = expr_value(make_int(1));
    for (const PyValue& item : items) product = TRY(py::mul_values(product, item));
    return product;
}

}  // namespace

// The name is checked before the arguments, so an unknown function is reported as such even when
// called with none. The check also lets the last line assume prod.
ValueResult sympy_call(std::string_view name, std::span<const PyValue> args) {
    if (!known_name(name)) return py::unsupported(py::fill(msg::unknown_function, name));
    if (args.empty()) return py::type_error(py::fill(msg::missing_argument, name));
    const PyValue& x = args[0];
    for (const NamedFunction& f : elementary)
        if (f.name == name) return expr_value(apply_function(f.code, TRY(value_to_expr(x))));
    if (name == "sqrt") return expr_value(expr_sqrt(TRY(value_to_expr(x))));
    if (name == "sign") return sign_of(x);
    if (name == "N") return numeric(x);
    if (name == "S") return read_expression(x);
    if (name == "diff") return diff_call(args);
    if (name == "Poly") return poly_call(args);
    return prod_call(x);
}

}  // namespace tal::sym
