#pragma once
// expr: the formula trees of a model pack (a relation's forms and residual terms, an output's
// expression, a condition's difference, an equation's sides), their reader from JSON, their value
// in complex double arithmetic, and first-order bounds on rounding error and estimates of magnitude.
// Every failure is a Value error carrying the text the solving paths report.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tal/json.hpp"
#include "tal/result.hpp"

namespace tal {

enum class ExprKind : uint8_t { Number, Rational, Complex, Symbol, Sum, Product, Power, Call };

// Function codes of a call. Only the first argument takes part in evaluation; a lower-branch
// LambertW call keeps its branch number node as the second argument.
enum class FnCode : uint8_t {
    Sin = 0,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan,
    Exp,
    Expm1,
    Log,
    Log1p,
    Abs,
    Sinh,
    Cosh,
    Tanh,
    LambertW,       // principal branch
    LambertWLower,  // branch -1
};

// An immutable tree; each node owns its children and a tree is never shared.
struct ExprNode {
    ExprKind kind = ExprKind::Number;
    double a = 0.0;                  // number: the value; rational: numerator; complex: real part
    double b = 0.0;                  // rational: denominator (kept apart, not divided); complex: imaginary part
    std::string name;                // symbol
    FnCode fn = FnCode::Sin;         // call
    std::vector<ExprNode> children;  // sum and product: terms; power: base, exponent; call: arguments

    static ExprNode number(double x);
    static ExprNode rational(double p, double q);
    static ExprNode complex(double re, double im);
    static ExprNode symbol(std::string name);
    static ExprNode sum(std::vector<ExprNode> terms);
    static ExprNode product(std::vector<ExprNode> factors);
    static ExprNode power(ExprNode base, ExprNode exponent);
    static ExprNode call(FnCode fn, std::vector<ExprNode> arguments);

    const ExprNode& base() const { return children[0]; }
    const ExprNode& exponent() const { return children[1]; }
    bool operator==(const ExprNode&) const = default;
};

// Reads one node from its JSON form ({"n": 2}, {"s": "x"}, {"+": [...]}, {"fn": "log", "a": [...]}).
Result<ExprNode> read_expr(const json::Value& value);
// Reads a list of nodes; a value that is not a list fails with "expected a list".
Result<std::vector<ExprNode>> read_expr_list(const json::Value* value);

// [SECTION] Evaluation

struct Complex {
    double re = 0.0;
    double im = 0.0;
    bool operator==(const Complex&) const = default;
};

// Symbol values; symbols always have real values.
using Variables = std::map<std::string, double, std::less<>>;

// The value of a tree in complex double arithmetic: leaving the real line goes on in the complex
// plane (principal values), overflow gives IEEE infinities. Fails with "no value for {}",
// "complex atan", "LambertW of a complex number" and the texts of lambert_w.
Result<Complex> eval_node(const ExprNode& node, const Variables& variables);

// The real branches of Lambert W: the principal one, or branch -1 when lower is true.
Result<double> lambert_w(double x, bool lower);

Complex complex_pow(Complex z, Complex w);
Complex complex_log(Complex z);
Complex complex_exp(Complex z);
Complex complex_sin(Complex z);
Complex complex_cos(Complex z);
Complex complex_asin(Complex z);
Complex complex_acos(Complex z);

// [SECTION] Error bounds and magnitudes

struct BoundedValue {
    Complex z;
    double err = 0.0;  // bound on |computed - exact|; +infinity is a legal bound
};

struct Magnitude {
    bool ok = false;
    double m = 0.0;  // log10 of the modulus; -infinity for zero
    bool operator==(const Magnitude&) const = default;
};

// The value as eval_node gives it (every power through complex_pow), with a first-order bound on
// its rounding error. Fails exactly where eval_node fails.
Result<BoundedValue> eval_node_bounded(const ExprNode& node, const Variables& variables);
// The bounded value exists, is finite and its error is at most half its modulus.
bool bound_meaningful(const ExprNode& node, const Variables& variables);
Magnitude leaf_magnitude(const ExprNode& node, const Variables& variables);
// log10 of the modulus, estimated through products, powers, exponentials and dominated sums where
// the value itself would overflow or underflow.
Magnitude node_magnitude(const ExprNode& node, const Variables& variables);
// Whether node_magnitude is reliable to half a decade.
bool magnitude_trusted(const ExprNode& node, const Variables& variables);

}  // namespace tal
