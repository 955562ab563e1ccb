// The methods of Expr and Poly values, and the hooks through which the runtime reaches the algebra.
#include "tal/py/convert.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/rational.hpp"
#include "tal/pysym.hpp"
#include "tal/sym/calc.hpp"

#include <cmath>

namespace tal::sym {

namespace {

using py::Kind;

ValueResult list_of_exprs(std::vector<ExprRef> exprs) {
    py::ValueVector items;
    for (ExprRef& e : exprs) items.push_back(expr_value(std::move(e)));
    return py::make_list(std::move(items));
}

// coeffs_to_exprs: each rational as an Expr number.
ValueResult coeffs_to_exprs(const Coeffs& coeffs) {
    std::vector<ExprRef> exprs;
    for (const Rational& c : coeffs) exprs.push_back(make_number(c));
    return list_of_exprs(std::move(exprs));
}

// Turns a dict into substitution pairs in entry order. One key that is not a variable, or one
// value that is not convertible, fails the whole call.
PyResult<std::vector<SubstitutionPair>> subs_pairs(const PyValue& dict_value) {
    auto& dict = dict_value.as<py::PyDict>();
    std::vector<py::ValuePair> entries;
    {
        // The borrow lasts only for the copy, so the dict is no longer held while its keys and
        // values are converted below.
        py::SharedBorrow borrow(dict.borrow);
        entries = dict.entries;
    }
    std::vector<SubstitutionPair> pairs;
    for (const auto& [key, value] : entries) {
        std::string name = TRY(variable_name(key));
        ExprRef e = TRY(value_to_expr(value));
        pairs.push_back({std::move(name), std::move(e)});
    }
    return pairs;
}

// Takes either one dict or a variable and its value. Both forms end as a pair list given to
// expr_subs in a single call.
ValueResult subs_method(const ExprRef& e, std::span<const PyValue> args) {
    if (args.empty()) return py::type_error(py::fill(msg::subs_missing, "subs"));
    std::vector<SubstitutionPair> pairs;
    if (args.size() == 1) {
        if (!args[0].is(Kind::Dict)) return py::type_error(std::string(msg::subs_arguments));
        pairs = TRY(subs_pairs(args[0]));
    } else {
        std::string name = TRY(variable_name(args[0]));
        ExprRef value = TRY(value_to_expr(args[1]));
        pairs.push_back({std::move(name), std::move(value)});
    }
    return expr_value(expr_subs(e, pairs));
}

// Integrates once per argument, left to right, each result being the integrand of the next. A bare
// variable gives an antiderivative, a (variable, lower, upper) tuple a definite integral.
ValueResult integrate_method(const ExprRef& e, std::span<const PyValue> args) {
    if (args.empty()) return py::unsupported(std::string(msg::integrate_without_variable));
    ExprRef running = e;
    for (const PyValue& arg : args) {
        // A tuple of another length is not taken as a range; it goes on to variable_name, which
        // refuses it with a type error.
        if (arg.is(Kind::Tuple) && arg.as<py::PyTuple>().items.size() == 3) {
            const auto& range = arg.as<py::PyTuple>().items;
            std::string var = TRY(variable_name(range[0]));
            ExprRef lower = TRY(value_to_expr(range[1]));
            ExprRef upper = TRY(value_to_expr(range[2]));
            ExprRef f = TRY(integrate_expr(running, var));
            // The antiderivative at the upper bound minus its value at the lower. For x over (x,
            // 0, 3) with f = x**2/2 this is 9/2 - 0 = 9/2. The bounds may be symbolic, since they
            // are substituted as expressions.
            running = expr_add2(expr_subs(f, {{var, upper}}), expr_neg(expr_subs(f, {{var, lower}})));
            continue;
        }
        std::string var = TRY(variable_name(arg));
        running = TRY(integrate_expr(running, var));
    }
    return expr_value(expr_expand(running));
}

// Evaluates exactly at a point that is an exact number and in doubles otherwise, so the kind of
// the point decides the kind of the result.
ValueResult eval_method(const Poly& p, std::span<const PyValue> args) {
    if (args.empty()) return py::type_error(std::string(msg::eval_needs_point));
    const PyValue& point = args[0];
    // to_rational also accepts finite floats, so without this test a float point would give an
    // exact Expr instead of a float.
    if (!point.is(Kind::Float)) {
        if (auto e = to_rational(point); e && (*e)->kind == SymKind::Number)
            return expr_value(make_number(py::eval_rational_poly(p.coefficients, (*e)->number)));
    }
    double x = TRY(py::to_float(point));
    double value = 0.0;
    // Horner's scheme from the highest power down, the coefficients being stored lowest first. For
    // [1, 2, 3] at x = 2 the value runs 3, 8, 17. The test before the decrement lets the unsigned
    // index stop at 0, and an empty list gives 0.0.
    for (size_t k = p.coefficients.size(); k-- > 0;) value = value * x + py::fraction_to_float(p.coefficients[k]);
    return py::make_float(value);
}

// Builds the shape (coefficient, [(factor, multiplicity), ...]), with the coefficient as an Expr
// number and each factor as a Poly.
ValueResult sqf_list_value(const SqfList& list) {
    py::ValueVector factors;
    for (const auto& [factor, multiplicity] : list.factors)
        factors.push_back(py::make_tuple({poly_value(factor), py::make_int(multiplicity)}));
    return py::make_tuple({expr_value(make_number(list.coefficient)), py::make_list(std::move(factors))});
}

// The receiver must have symbolic_coeffs set, as it is dereferenced at once; poly_method checks
// this before calling.
ValueResult symbolic_poly_method(const Poly& p, std::string_view name) {
    const auto& coeffs = p.symbolic_coeffs->items;
    // Right only because poly_call strips zero leading coefficients. The cast comes before the
    // subtraction so that an empty list would give -1 rather than wrap round.
    if (name == "degree") return py::make_int(static_cast<int64_t>(coeffs.size()) - 1);
    // Storage is lowest power first while the returned list is highest first, hence the reverse
    // iterators.
    if (name == "all_coeffs") return list_of_exprs(std::vector<ExprRef>(coeffs.rbegin(), coeffs.rend()));
    if (name == "as_expr") return expr_value(poly_value_expr(p));
    return py::unsupported(py::fill(msg::irrational_method, name));
}

}  // namespace

ValueResult expr_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
    ExprRef e = ExprRef::share(&receiver.as<SymExpr>());
    // Arguments that are not Expr values are skipped, not converted, so a string or a plain number
    // never counts as found.
    if (name == "has") {
        for (const PyValue& a : args)
            if (a.is(Kind::Expr) && expr_has(*e, a.as<SymExpr>())) return py::make_bool(true);
        return py::make_bool(false);
    }
    if (name == "subs") return subs_method(e, args);
    if (name == "diff" || name == "evalf") {
        // Both methods reuse the module functions by putting the receiver in front: e.diff(x, 2)
        // becomes diff(e, x, 2). The arguments of evalf are not passed on.
        std::vector<PyValue> call{receiver};
        if (name == "diff") call.insert(call.end(), args.begin(), args.end());
        return sympy_call(name == "diff" ? "diff" : "N", call);
    }
    if (name == "expand") return expr_value(expr_expand(e));
    if (name == "as_expr") return expr_value(e);
    if (name == "integrate") return integrate_method(e, args);
    return py::unsupported(py::fill(msg::expression_method, name));
}

ValueResult poly_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
    const Poly& p = receiver.as<Poly>();
    // Must come before the other branches: such a polynomial keeps its rational list empty, and
    // the methods below would treat it as zero.
    if (p.symbolic_coeffs) return symbolic_poly_method(p, name);
    if (name == "diff") return poly_value(poly_diff(p));
    if (name == "eval") return eval_method(p, args);
    if (name == "monic") return poly_value(poly_monic(p));
    if (name == "degree") {
        // The zero polynomial has no coefficients, and its degree is negative infinity, which only
        // a float can hold.
        if (p.coefficients.empty()) return py::make_float(-HUGE_VAL);
        return py::make_int(static_cast<int64_t>(p.coefficients.size()) - 1);
    }
    if (name == "as_expr") return expr_value(poly_as_expr(p));
    if (name == "sqf_part") return poly_value(poly_sqf_part(p));
    if (name == "sqf_list") return sqf_list_value(poly_sqf_list(p));
    if (name == "integrate") return poly_value(poly_integrate(p));
    if (name == "all_coeffs") return coeffs_to_exprs(poly_all_coeffs(p));
    return py::unsupported(py::fill(msg::polynomial_method, name));
}

}  // namespace tal::sym

namespace tal::sym {

// Fills the runtime's hook tables on the first call. The static initialiser runs once even with
// several threads. It must not create values through expr_value or poly_value, since both call
// back here while the static is still being initialised.
void install_symbolic_algebra() {
    static const bool installed = [] {
        py::SymbolicHooks& hooks = py::symbolic_hooks();
        hooks.expr_to_string = [](const SymExpr& e) { return expr_to_string(e); };
        hooks.poly_as_expr = [](const Poly& p) { return poly_value_expr(p); };
        hooks.symbolic_operator = [](const PyValue& a, const PyValue& b, std::string_view op) {
            return sym::symbolic_operator(a, b, op);
        };
        // expr_neg takes a counted reference, so the node handed in is shared rather than copied.
        hooks.expr_neg = [](const SymExpr& e) { return expr_neg(ExprRef::share(const_cast<SymExpr*>(&e))); };
        hooks.poly_neg = [](const Poly& p) { return poly_neg(p); };
        py::SymbolicMethodHooks& methods = py::symbolic_method_hooks();
        methods.expr_method = expr_method;
        methods.poly_method = poly_method;
        return true;
    }();
    (void)installed;
}

// Installing first means that a symbolic value made here cannot reach the runtime while its hooks
// are unset.
PyValue expr_value(ExprRef e) {
    install_symbolic_algebra();
    return py::expr_value(std::move(e));
}

}  // namespace tal::sym
