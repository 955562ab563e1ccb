// Symbolic expressions and polynomials as runtime values: operators, sympy functions, methods,
// derivatives and numeric values through the runtime, and their JSON form.
#include "py_test_util.hpp"

#include "tal/json.hpp"
#include "tal/py/boundary.hpp"
#include "tal/py/methods.hpp"
#include "tal/pysym.hpp"

#include <cmath>

namespace tal::py::test {
namespace {

// MUST unwraps the result, so this helper is for building operands that have to exist before the
// tested step. A case that expects an error uses try_call.
PyValue call(std::string_view name, std::initializer_list<PyValue> args) {
    ValueVector v(args);
    return MUST(sym::sympy_call(name, v));
}
// Hands back the result unopened, so check can compare either a value or an error. No arguments is
// a valid call too: foo_no_args shows that an unknown name is reported before a missing argument.
ValueResult try_call(std::string_view name, std::initializer_list<PyValue> args) {
    ValueVector v(args);
    return sym::sympy_call(name, v);
}
// Reads the text through sympy's S, so the operand is already symbolic. The text has to be
// readable: s_error shows 'sin x' being refused, and call cannot pass such an error on.
PyValue S_(const char* text) { return call("S", {S(text)}); }
PyValue X() { return S_("x"); }
PyValue Y() { return S_("y"); }
// Dispatch depends on the receiver as well as the name: evalf gives a Float for an expression but
// is unsupported for a polynomial. The result stays wrapped so that such errors can be checked.
ValueResult meth(const PyValue& receiver, std::string_view name, std::initializer_list<PyValue> args) {
    ValueVector v(args);
    return call_method(receiver, name, v);
}
// The text is parsed first and then made a polynomial in the generator. Other symbols end up in
// the coefficients: P("x*y") is a polynomial in x whose coefficients are y and 0, which the
// symbolic_ cases rely on. Text that is no polynomial in the generator, such as sin(x), has to go
// through try_call.
PyValue P(const char* text, const char* generator = "x") { return call("Poly", {S_(text), S(generator)}); }
// Printed form of P("x**2+1"). The case poly_true expects it because True counts as the exponent 1
// and has to give the polynomial back unchanged.
const char* poly_repr = "Poly(x**2 + 1, x, domain='QQ')";

// One fixture serves the three tables below; the table name keeps their cases apart in the test
// output.
class SymbolicOp : public ::testing::TestWithParam<OpCase> {};
// Operands are built inside run, so the runtime is called while the case executes and not while
// the tables are registered. An expected value has a kind as well as a text, because Expr, Poly
// and Float results can stand for the same number.
TEST_P(SymbolicOp, Result) { check(GetParam().run(), GetParam().expect); }

// A float joins an expression as its exact ratio: 0.5 becomes 1/2 and 0.1 a fraction over 2**55,
// while NaN has no ratio and is refused. In huge_exact_power the exponent 2**40 fits in 64 bits,
// but the result would need about 2**40 bits. A polynomial stays a Poly only in some operations:
// adding 1 or squaring keeps it, whereas dividing by 2, the exponents 513, -1 and 1/2, or adding y
// turn it into an Expr. neg_symbolic_poly goes through as_expr, so it checks the terms and not the
// kind of the negated value.
INSTANTIATE_TEST_SUITE_P(
    Operators, SymbolicOp,
    ::testing::Values(
        OpCase{"x_plus_half", [] { return add_values(X(), F(0.5)); }, Val(Kind::Expr, "x + 1/2")},
        OpCase{"x_plus_tenth", [] { return add_values(X(), F(0.1)); },
               Val(Kind::Expr, "x + 3602879701896397/36028797018963968")},
        OpCase{"true_times_x", [] { return mul_values(B(true), X()); }, Val(Kind::Expr, "x")},
        OpCase{"x_plus_nan", [] { return add_values(X(), F(NAN)); }, Err(ErrorKind::Type, "unsupported operand for +")},
        OpCase{"x_times_complex", [] { return mul_values(X(), C(0, 1)); },
               Err(ErrorKind::Type, "unsupported operand for *")},
        OpCase{"x_over_zero", [] { return truediv_values(X(), I(0)); }, Val(Kind::Expr, "zoo")},
        OpCase{"x_over_zero_float", [] { return truediv_values(X(), F(0.0)); }, Val(Kind::Expr, "zoo")},
        OpCase{"x_over_false", [] { return truediv_values(X(), B(false)); }, Val(Kind::Expr, "zoo")},
        OpCase{"zero_over_zero", [] { return truediv_values(MUST(sub_values(X(), X())), I(0)); },
               Val(Kind::Expr, "zoo")},
        OpCase{"two_minus_x", [] { return sub_values(I(2), X()); }, Val(Kind::Expr, "-x + 2")},
        OpCase{"two_over_x", [] { return truediv_values(I(2), X()); }, Val(Kind::Expr, "2/x")},
        OpCase{"two_to_x", [] { return pow_values(I(2), X()); }, Val(Kind::Expr, "2**x")},
        OpCase{"neg_x", [] { return neg_value(X()); }, Val(Kind::Expr, "-x")},
        OpCase{"fraction_times_x", [] { return mul_values(Frac(1, 3), X()); }, Val(Kind::Expr, "x/3")},
        OpCase{"huge_exact_power", [] { return pow_values(call("S", {I(2)}), Pow(2, 40)); },
               Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
        OpCase{"root_of_huge_degree", [] { return pow_values(call("S", {I(12)}), Frac(1, 4294967295u)); },
               Val(Kind::Expr, "12**(1/4294967295)")},
        // polynomials
        OpCase{"poly_plus_one", [] { return add_values(P("x**2+1"), I(1)); },
               Val(Kind::Poly, "Poly(x**2 + 2, x, domain='QQ')")},
        OpCase{"poly_minus_x", [] { return sub_values(P("x**2+1"), X()); },
               Val(Kind::Poly, "Poly(x**2 - x + 1, x, domain='QQ')")},
        OpCase{"poly_times_poly", [] { return mul_values(P("x**2+1"), P("x**2+1")); },
               Val(Kind::Poly, "Poly(x**4 + 2*x**2 + 1, x, domain='QQ')")},
        OpCase{"poly_over_two", [] { return truediv_values(P("x**2+1"), I(2)); }, Val(Kind::Expr, "x**2/2 + 1/2")},
        OpCase{"poly_over_zero", [] { return truediv_values(P("x**2+1"), I(0)); }, Val(Kind::Expr, "zoo")},
        OpCase{"poly_squared", [] { return pow_values(P("x**2+1"), I(2)); },
               Val(Kind::Poly, "Poly(x**4 + 2*x**2 + 1, x, domain='QQ')")},
        OpCase{"poly_513", [] { return pow_values(P("x"), I(513)); }, Val(Kind::Expr, "x**513")},
        OpCase{"poly_minus_one", [] { return pow_values(P("x**2+1"), I(-1)); }, Val(Kind::Expr, "1/(x**2 + 1)")},
        OpCase{"poly_half", [] { return pow_values(P("x**2+1"), F(0.5)); }, Val(Kind::Expr, "sqrt(x**2 + 1)")},
        OpCase{"poly_float_two", [] { return pow_values(P("x"), F(2.0)); },
               Val(Kind::Poly, "Poly(x**2, x, domain='QQ')")},
        OpCase{"poly_true", [] { return pow_values(P("x**2+1"), B(true)); }, Val(Kind::Poly, poly_repr)},
        OpCase{"two_to_poly", [] { return pow_values(I(2), P("x")); }, Val(Kind::Expr, "2**x")},
        OpCase{"poly_to_poly", [] { return pow_values(P("x"), P("x")); }, Val(Kind::Expr, "x**x")},
        OpCase{"poly_plus_y", [] { return add_values(P("x**2+1"), Y()); }, Val(Kind::Expr, "x**2 + y + 1")},
        OpCase{"poly_plus_str", [] { return add_values(P("x**2+1"), S("a")); },
               Err(ErrorKind::Type, "cannot use str as an expression")},
        OpCase{"poly_plus_nan", [] { return add_values(P("x"), F(NAN)); },
               Err(ErrorKind::Type, "cannot use float as an expression")},
        OpCase{"poly_minus_poly", [] { return sub_values(P("x**2+1"), P("x**2+1")); },
               Val(Kind::Poly, "Poly(0, x, domain='QQ')")},
        OpCase{"neg_poly", [] { return neg_value(P("x**2+1")); }, Val(Kind::Poly, "Poly(-x**2 - 1, x, domain='QQ')")},
        // Two generators are not added degree by degree, and symbolic coefficients are not zero.
        OpCase{"two_generators", [] { return add_values(P("x"), P("y", "y")); }, Val(Kind::Expr, "x + y")},
        OpCase{"symbolic_poly_plus_one", [] { return add_values(P("x*y"), I(1)); }, Val(Kind::Expr, "x*y + 1")},
        OpCase{"symbolic_poly_squared", [] { return pow_values(P("x*y"), I(2)); }, Val(Kind::Expr, "x**2*y**2")},
        OpCase{"neg_symbolic_poly", [] { return meth(MUST(neg_value(P("x*y"))), "as_expr", {}); },
               Val(Kind::Expr, "-x*y")}),
    case_name);

// The exact functions answer with an Expr even for plain numbers, so sqrt of 4 is the expression
// 2, while N leaves the symbolic world and gives a Float or Complex. sign needs a number whose
// sign can be decided: pi - 4 is about -0.86 and gives -1, a free symbol is unsupported, and a str
// is a type error. Giving a polynomial a new generator has two outcomes: x**2 + 1 has x renamed to
// y, but x*y with generator y keeps x as a coefficient.
INSTANTIATE_TEST_SUITE_P(
    Functions, SymbolicOp,
    ::testing::Values(
        OpCase{"sqrt4", [] { return try_call("sqrt", {I(4)}); }, Val(Kind::Expr, "2")},
        OpCase{"log_ignores_base",
               [] {
                   return try_call("log", {I(8), I(2)});
               },
               Val(Kind::Expr, "log(8)")},
        OpCase{"foo", [] { return try_call("foo", {I(1)}); }, Err(ErrorKind::Unsupported, "sympy.foo")},
        OpCase{"foo_no_args", [] { return try_call("foo", {}); }, Err(ErrorKind::Unsupported, "sympy.foo")},
        OpCase{"sin_missing", [] { return try_call("sin", {}); },
               Err(ErrorKind::Type, "sympy.sin() missing an argument")},
        OpCase{"sign_float", [] { return try_call("sign", {F(-3.5)}); }, Val(Kind::Expr, "-1")},
        OpCase{"sign_fraction", [] { return try_call("sign", {Frac(-1, 3)}); }, Val(Kind::Expr, "-1")},
        OpCase{"sign_pi", [] { return try_call("sign", {S_("pi - 4")}); }, Val(Kind::Expr, "-1")},
        OpCase{"sign_symbol", [] { return try_call("sign", {X()}); }, Err(ErrorKind::Unsupported, "sign")},
        OpCase{"sign_str", [] { return try_call("sign", {S("a")}); }, Err(ErrorKind::Type, "sign() of this value")},
        OpCase{"n_int", [] { return try_call("N", {I(2)}); }, Val(Kind::Float, "2.0")},
        OpCase{"n_pi", [] { return try_call("N", {S_("pi")}); }, Val(Kind::Float, "3.141592653589793")},
        OpCase{"n_symbol", [] { return try_call("N", {X()}); }, Val(Kind::Float, "nan")},
        OpCase{"n_negative_root", [] { return try_call("N", {call("sqrt", {I(-2)})}); },
               Val(Kind::Complex, "(nan+nanj)")},
        OpCase{"n_str", [] { return try_call("N", {S("x")}); },
               Err(ErrorKind::Type, "cannot use str as an expression")},
        OpCase{"s_error", [] { return try_call("S", {S("sin x")}); },
               Err(ErrorKind::Value, "cannot read the expression 'sin x'")},
        OpCase{"s_poly", [] { return try_call("S", {P("x")}); }, Val(Kind::Poly, "Poly(x, x, domain='QQ')")},
        OpCase{"prod_numbers",
               [] {
                   // The factors come as one list argument. The product of plain integers is still
                   // an Expr, and an empty list gives 1, the neutral factor.
                   return try_call("prod", {L({I(2), I(3)})});
               },
               Val(Kind::Expr, "6")},
        OpCase{"prod_empty", [] { return try_call("prod", {L({})}); }, Val(Kind::Expr, "1")},
        OpCase{"prod_not_iterable", [] { return try_call("prod", {I(3)}); },
               Err(ErrorKind::Type, "object is not iterable")},
        OpCase{"diff_twice",
               [] {
                   // A number after a variable is the order for that variable: x**3 goes to 3*x**2
                   // and then to 6*x.
                   return try_call("diff", {S_("x**3"), X(), I(2)});
               },
               Val(Kind::Expr, "6*x")},
        OpCase{"diff_needs_variable", [] { return try_call("diff", {S_("x**3")}); },
               Err(ErrorKind::Type, "diff() needs a variable")},
        OpCase{"diff_then_y",
               [] {
                   // A further variable starts another derivative on the result so far: 2*x*y**2
                   // in x, then 4*x*y in y.
                   return try_call("diff", {S_("x**2*y**2"), X(), Y()});
               },
               Val(Kind::Expr, "4*x*y")},
        OpCase{"diff_bool_order",
               [] {
                   // A bool is not taken as an order, although Python counts True as an integer.
                   // It is read as the next variable and refused; taken as 1 it would give 2*x.
                   return try_call("diff", {S_("x**2"), X(), B(true)});
               },
               Err(ErrorKind::Type, "a variable is expected")},
        // Huge orders end at a zero derivative, follow repeating derivatives, and are bounded otherwise.
        OpCase{"diff_huge_polynomial",
               [] {
                   // The steps are 3*x**2, 6*x, 6 and 0, and nothing can change after that, so the
                   // rest of the order need not be run. x*sin(x) reaches neither zero nor a
                   // repeat, which is why its case meets the limit of 10000.
                   return try_call("diff", {S_("x**3"), X(), F(1e30)});
               },
               Val(Kind::Expr, "0")},
        OpCase{"diff_huge_exp_fixed",
               [] {
                   // exp(x) repeats after one step, so the remaining order does not matter. For
                   // sin(x) the cycle has four steps, and diff_sin_6 is left with 6 mod 4 = 2 of
                   // them, giving -sin(x).
                   return try_call("diff", {S_("exp(x)"), X(), F(1e30)});
               },
               Val(Kind::Expr, "exp(x)")},
        // 1e30 is beyond 64 bits, so the order is 2**64 - 1, which is 3 modulo the period 4.
        OpCase{"diff_huge_sin", [] { return try_call("diff", {S_("sin(x)"), X(), F(1e30)}); },
               Val(Kind::Expr, "-cos(x)")},
        OpCase{"diff_sin_6", [] { return try_call("diff", {S_("sin(x)"), X(), I(6)}); }, Val(Kind::Expr, "-sin(x)")},
        OpCase{"diff_huge_growing", [] { return try_call("diff", {S_("x*sin(x)"), X(), F(1e30)}); },
               Err(ErrorKind::Unsupported, "an order of differentiation beyond 10000")},
        OpCase{"poly_no_generator", [] { return try_call("Poly", {S_("x**2")}); },
               Err(ErrorKind::Unsupported, "Poly without a generator")},
        OpCase{"poly_of_sin", [] { return try_call("Poly", {S_("sin(x)"), X()}); },
               Err(ErrorKind::Other, "PolynomialError")},
        OpCase{"symbolic_poly_regenerated", [] { return try_call("Poly", {P("x*y"), S("y")}); },
               Val(Kind::Poly, "Poly(x*y, y, domain='QQ')")},
        OpCase{"poly_regenerated", [] { return try_call("Poly", {P("x**2+1"), S("y")}); },
               Val(Kind::Poly, "Poly(y**2 + 1, y, domain='QQ')")}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Methods, SymbolicOp,
    ::testing::
        Values(
            OpCase{"has_y_x",
                   [] {
                       // One match is enough: y does not occur in x**2, but the search has to go
                       // on to x. With no arguments there is nothing to match and the answer is
                       // False.
                       return meth(S_("x**2"), "has", {Y(), X()});
                   },
                   Val(Kind::Bool, "True")},
            OpCase{"has_2", [] { return meth(S_("x**2"), "has", {I(2)}); }, Val(Kind::Bool, "False")},
            OpCase{"has_none", [] { return meth(S_("x**2"), "has", {}); }, Val(Kind::Bool, "False")},
            OpCase{"has_in_exponent", [] { return meth(S_("2**sin(x)"), "has", {X()}); }, Val(Kind::Bool, "True")},
            OpCase{"subs_dict",
                   [] {
                       // Symbols that are not keys stay as they are, so y survives.
                       return meth(S_("x+y"), "subs", {D({{X(), I(1)}})});
                   },
                   Val(Kind::Expr, "y + 1")},
            OpCase{"subs_str",
                   [] {
                       // A str in the place of the symbol to replace is read as that symbol. This
                       // holds for the old value only; see subs_bad_value.
                       return meth(S_("x+y"), "subs", {S("x"), I(2)});
                   },
                   Val(Kind::Expr, "y + 2")},
            OpCase{"subs_str_keys",
                   [] {
                       // Keys of a dict may be str too. Both replacements apply, 1 + 2 = 3, and
                       // the result is still an Expr and not an Int.
                       return meth(S_("x+y"), "subs", {D({{S("x"), I(1)}, {S("y"), I(2)}})});
                   },
                   Val(Kind::Expr, "3")},
            OpCase{"subs_one", [] { return meth(S_("x+y"), "subs", {X()}); }, Err(ErrorKind::Type, "subs() arguments")},
            OpCase{"subs_list",
                   [] {
                       // A list of pairs gets the same refusal as a lone symbol: the accepted
                       // forms here are a dict, or an old value followed by a new one.
                       return meth(S_("x+y"), "subs", {L({T({X(), I(2)})})});
                   },
                   Err(ErrorKind::Type, "subs() arguments")},
            OpCase{"subs_none", [] { return meth(S_("x+y"), "subs", {}); },
                   Err(ErrorKind::Type, ".subs() missing an argument")},
            OpCase{"subs_bad_value",
                   [] {
                       // The new value is not parsed from a str, even when the text is a plain
                       // name.
                       return meth(S_("x+y"), "subs", {X(), S("a")});
                   },
                   Err(ErrorKind::Type, "cannot use str as an expression")},
            OpCase{"diff_method", [] { return meth(S_("x**2"), "diff", {X()}); }, Val(Kind::Expr, "2*x")},
            OpCase{"diff_zero",
                   [] {
                       // Order 0 takes no derivative and returns the receiver's expression.
                       return meth(S_("x**2"), "diff", {X(), I(0)});
                   },
                   Val(Kind::Expr, "x**2")},
            OpCase{"diff_negative",
                   [] {
                       // A negative order takes no step either. Were -1 turned into an unsigned
                       // 64-bit count it would be 2**64 - 1, and x**2 would end at 0.
                       return meth(S_("x**2"), "diff", {X(), I(-1)});
                   },
                   Val(Kind::Expr, "x**2")},
            OpCase{"diff_method_missing", [] { return meth(S_("x**2"), "diff", {}); },
                   Err(ErrorKind::Type, "diff() needs a variable")},
            OpCase{"evalf", [] { return meth(S_("2*sqrt(2)"), "evalf", {I(30)}); },
                   Val(Kind::Float, "2.8284271247461903")},
            OpCase{"evalf_symbol", [] { return meth(S_("x**3"), "evalf", {}); }, Val(Kind::Float, "nan")},
            OpCase{"expand", [] { return meth(S_("(x+1)*(x-1)"), "expand", {}); }, Val(Kind::Expr, "x**2 - 1")},
            OpCase{"as_expr", [] { return meth(S_("x"), "as_expr", {}); }, Val(Kind::Expr, "x")},
            OpCase{"unknown", [] { return meth(S_("x"), "factor", {}); },
                   Err(ErrorKind::Unsupported, "expression method .factor")},
            OpCase{"integrate_range",
                   [] {
                       // A tuple of variable, lower and upper bound asks for a definite integral:
                       // x**2/2 between 0 and 1 is 1/2.
                       return meth(X(), "integrate", {T({X(), I(0), I(1)})});
                   },
                   Val(Kind::Expr, "1/2")},
            OpCase{"integrate_list",
                   [] {
                       // Only a tuple is read as a range. The same three items in a list are taken
                       // for a variable and refused.
                       return meth(X(), "integrate", {L({X(), I(0), I(1)})});
                   },
                   Err(ErrorKind::Type, "a variable is expected")},
            OpCase{"integrate_twice",
                   [] {
                       // Each variable integrates the previous result once more, without a
                       // constant: x, x**2/2, x**3/6.
                       return meth(X(), "integrate", {X(), X()});
                   },
                   Val(Kind::Expr, "x**3/6")},
            OpCase{"integrate_none", [] { return meth(X(), "integrate", {}); },
                   Err(ErrorKind::Unsupported, "integrate without a variable")},
            OpCase{"integrate_sin", [] { return meth(S_("sin(2*x+1)"), "integrate", {X()}); },
                   Val(Kind::Expr, "-cos(2*x + 1)/2")},
            OpCase{"integrate_refused", [] { return meth(S_("x*sin(x)"), "integrate", {X()}); },
                   Err(ErrorKind::Unsupported, "integrate of a non-polynomial")},
            // polynomial methods
            OpCase{"poly_eval_exact", [] { return meth(P("2*x+1"), "eval", {I(1)}); }, Val(Kind::Expr, "3")},
            OpCase{"poly_eval_float", [] { return meth(P("2*x+1"), "eval", {F(0.5)}); }, Val(Kind::Float, "2.0")},
            OpCase{"poly_eval_two", [] { return meth(P("x**2+1"), "eval", {I(2)}); }, Val(Kind::Expr, "5")},
            OpCase{"poly_eval_two_float", [] { return meth(P("x**2+1"), "eval", {F(2.0)}); }, Val(Kind::Float, "5.0")},
            OpCase{"poly_eval_missing", [] { return meth(P("2*x+1"), "eval", {}); },
                   Err(ErrorKind::Type, "eval() needs a point")},
            OpCase{"poly_eval_str", [] { return meth(P("2*x+1"), "eval", {S("a")}); },
                   Err(ErrorKind::Type, "a number is required")},
            OpCase{"poly_degree", [] { return meth(P("x**2-1"), "degree", {}); }, Val(Kind::Int, "2")},
            OpCase{"zero_poly_degree", [] { return meth(P("0"), "degree", {}); }, Val(Kind::Float, "-inf")},
            OpCase{"poly_all_coeffs", [] { return meth(P("x**2-1"), "all_coeffs", {}); },
                   Val(Kind::List, "[1, 0, -1]")},
            OpCase{"zero_poly_all_coeffs", [] { return meth(P("0"), "all_coeffs", {}); }, Val(Kind::List, "[0]")},
            OpCase{"poly_evalf", [] { return meth(P("x"), "evalf", {}); },
                   Err(ErrorKind::Unsupported, "polynomial method .evalf")},
            OpCase{
                "poly_subs",
                [] {
                    // The arguments would suit an expression, so the refusal concerns the method
                    // itself. as_expr gives an expression, which does have subs.
                    return meth(P("x"), "subs", {X(), I(1)});
                },
                Err(ErrorKind::Unsupported, "polynomial method .subs")},
            OpCase{"poly_diff", [] { return meth(P("x**3+x"), "diff", {}); },
                   Val(Kind::Poly, "Poly(3*x**2 + 1, x, domain='QQ')")},
            OpCase{"poly_integrate", [] { return meth(P("3*x**2+1"), "integrate", {}); },
                   Val(Kind::Poly, "Poly(x**3 + x, x, domain='QQ')")},
            OpCase{"poly_monic", [] { return meth(P("2*x+4"), "monic", {}); },
                   Val(Kind::Poly, "Poly(x + 2, x, domain='QQ')")},
            OpCase{"poly_sqf_part", [] { return meth(P("2*x**2+4*x+2"), "sqf_part", {}); },
                   Val(Kind::Poly, "Poly(x + 1, x, domain='QQ')")},
            OpCase{"poly_sqf_list", [] { return meth(P("2*x**2+4*x+2"), "sqf_list", {}); },
                   Val(Kind::Tuple, "(2, [(Poly(x + 1, x, domain='QQ'), 2)])")},
            OpCase{"zero_sqf_list", [] { return meth(P("0"), "sqf_list", {}); }, Val(Kind::Tuple, "(0, [])")},
            OpCase{"poly_as_expr", [] { return meth(P("x**2+1"), "as_expr", {}); }, Val(Kind::Expr, "x**2 + 1")},
            OpCase{"symbolic_degree", [] { return meth(P("x*y"), "degree", {}); }, Val(Kind::Int, "1")},
            OpCase{"symbolic_all_coeffs", [] { return meth(P("x*y"), "all_coeffs", {}); }, Val(Kind::List, "[y, 0]")},
            OpCase{"symbolic_as_expr", [] { return meth(P("x*y+sin(y)"), "as_expr", {}); },
                   Val(Kind::Expr, "x*y + sin(y)")},
            OpCase{"symbolic_repr", [] { return ValueResult(P("x*y")); }, Val(Kind::Poly, "Poly(x*y, x, domain='QQ')")},
            OpCase{"symbolic_monic", [] { return meth(P("x*y"), "monic", {}); },
                   Err(ErrorKind::Unsupported, "method .monic of a polynomial with irrational coefficients")}),
    case_name);

TEST(SymbolicValues, Conversions) {
    // An expression without free symbols converts to a float. The comparison is exact, so the
    // result has to be this very double.
    EXPECT_EQ(MUST(to_float(call("sqrt", {I(2)}))), 1.4142135623730951);
    // A free symbol makes this conversion an error, whereas N and evalf answer nan for one.
    EXPECT_EQ(to_float(S_("x+1")).error(), (PyError{ErrorKind::Type, "Cannot convert expression to float"}));
    // The denominator is 2**55: the text shows the double nearest to 0.1 and not 1/10.
    EXPECT_EQ(repr_value(*to_exact_expr(F(0.1))), "3602879701896397/36028797018963968");
    // NaN is no ratio of integers, so the optional comes back empty; callers have to test it
    // before dereferencing.
    EXPECT_FALSE(to_exact_expr(F(NAN)).has_value());
    // Equality goes by the expression and not by the order in which its terms were typed.
    EXPECT_TRUE(values_equal(S_("x+1"), S_("1+x")));
    EXPECT_TRUE(values_equal(P("x**2+1"), P("1+x**2")));
    // The value is a Poly even when it is zero, so truth has to look at the coefficients and not
    // at the kind.
    EXPECT_FALSE(truth_value(P("0")));
    // The only nonzero coefficient here is the symbol y. If symbolic coefficients were passed
    // over, this would look like the zero polynomial.
    EXPECT_TRUE(truth_value(P("x*y")));
}

// A symbolic value without free symbols becomes a JSON number, and one that still has symbols
// becomes a string holding its expression.
TEST(SymbolicValues, Json) {
    // The exact form is lost on the way out: a reader gets the double and cannot tell that it was
    // sqrt(2).
    EXPECT_EQ(json::write(value_to_json(call("sqrt", {I(2)}))), "1.4142135623730951");
    EXPECT_EQ(json::write(value_to_json(S_("pi"))), "3.141592653589793");
    EXPECT_EQ(json::write(value_to_json(S_("x+1"))), "\"x + 1\"");
    // A polynomial is written as its expression, without the generator and domain that its repr
    // shows.
    EXPECT_EQ(json::write(value_to_json(P("x**2+1"))), "\"x**2 + 1\"");
    EXPECT_EQ(json::write(value_to_json(P("x*y"))), "\"x*y\"");
}

}  // namespace
}  // namespace tal::py::test
