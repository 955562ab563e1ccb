/*
 * Solves a relation for one target value by trying each closed form listed for it and keeping the
 * results that satisfy the relation itself. A form is evaluated, its value refined by Newton steps
 * on the residual, then checked against the target's sign and substituted back into the residual
 * terms. Forms that yield nothing may leave a record of why, and these records are read only when
 * no form is accepted. Exactly one distinct accepted value is a solution; several are reported as
 * an error. The residual, sign and log1p helpers at the end are also used by the solving steps
 * above them.
 */
#include "tal/engine/relation_solver.hpp"

#include <cfloat>
#include <cmath>
#include <limits>

namespace tal {

namespace {

// Stands for "no error estimate", so that taking the smaller of two estimates picks the other one.
constexpr double infinity = std::numeric_limits<double>::infinity();

// Whether a sign text forbids a value: "nonnegative" needs >= 0, "positive" > 0, others nothing.
bool sign_forbids(std::string_view sign, double x) {
    // The negated comparison makes NaN count as forbidden, which x < 0.0 would let through.
    if (sign == "nonnegative") return !(x >= 0.0);
    if (sign == "positive") return !(x > 0.0);
    return false;
}

bool is_finite(Complex z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// hypot avoids overflow in the squares: parts near 1e200 still give a finite modulus.
double modulus(Complex z) { return std::hypot(z.re, z.im); }

std::string_view sign_of_symbol(const Relation& relation, std::string_view symbol) {
    for (const RelationSymbol& s : relation.symbols)
        if (s.name == symbol) return s.sign;
    return "any";
}
// The returned view points into the relation's own symbols, so a temporary relation is refused at
// compile time; the view would dangle.
std::string_view sign_of_symbol(Relation&&, std::string_view) = delete;

// The form when its magnitude is trusted, else the first trusted variant.
const ExprNode* trusted_reference(const RelationForm& form, const Variables& variables) {
    if (magnitude_trusted(form.form, variables)) return &form.form;
    for (const ExprNode& variant : form.variants)
        if (magnitude_trusted(variant, variables)) return &variant;
    return nullptr;
}

// The first of the form's expressions with a finite value: the form, its variants, its alt.
const ExprNode* finite_alternative(const RelationForm& form, const Variables& variables, Complex& value) {
    // The caller has already found form.form not finite, so the search starts at the variants.
    for (const ExprNode& variant : form.variants) {
        auto z = eval_node(variant, variables);
        if (z && is_finite(*z)) {
            value = *z;
            return &variant;
        }
    }
    if (form.alt) {
        auto z = eval_node(*form.alt, variables);
        if (z && is_finite(*z)) {
            value = *z;
            // The pointer refers to storage inside the form, so it is valid only while the form
            // lives.
            return &*form.alt;
        }
    }
    return nullptr;
}

// What the forms leave behind when none gives a value.
struct FormRecords {
    // Each optional keeps one error, so a later form's finding replaces an earlier one.
    std::optional<RelationSolveError> out_of_range;
    std::optional<RelationSolveError> impossible_magnitude;
    bool no_digit = false;
    // Real values that failed only the target's sign, in the order of the forms.
    std::vector<double> rejected;
};

RelationSolveError error_of(RelationSolveErrorKind kind, std::string_view target) {
    RelationSolveError e;
    e.kind = kind;
    e.symbol = std::string(target);
    return e;
}

void record_out_of_range(FormRecords& records, std::string_view target, double m) {
    RelationSolveError e = error_of(RelationSolveErrorKind::OutOfRange, target);
    e.m = m;
    records.out_of_range = std::move(e);
}

// Newton steps on the residual from x; gives the estimate of x's error (infinite when polishing
// could not run or failed), and updates x.
double polish(const Relation& relation, const Variables& known, std::string_view target, double& x) {
    // An infinite result does not mean x is unchanged: steps accepted before a later evaluation
    // failed stay in x.
    auto start = residual_at(relation.residual_terms, known, target, x);
    if (!start) return infinity;
    double f = start->f;
    double b = start->b;
    double d = std::numeric_limits<double>::quiet_NaN();
    for (int step = 0; step < 6; ++step) {
        // The difference step scales with x, so x = 2 gives h = 2e-7. The 1e-300 floor keeps h
        // above zero for a tiny x, since h is a divisor below.
        double h = 1e-7 * std::fmax(std::fabs(x), 1e-300);
        auto plus = residual_at(relation.residual_terms, known, target, x + h);
        auto minus = residual_at(relation.residual_terms, known, target, x - h);
        if (!plus || !minus) return infinity;
        d = (plus->f - minus->f) / (2.0 * h);
        // Stops once the residual is within twice its own error bound, where further steps would
        // only chase rounding. The slope is computed before this test because the final estimate
        // needs it even when no step is taken.
        if (f == 0.0 || std::fabs(f) <= 2.0 * b || d == 0.0 || !std::isfinite(d)) break;
        double next = x - f / d;
        // A step may move x by at most 0.1 percent, for example 0.05 at x = 50, so refinement
        // stays near the form's value and does not jump to another root.
        if (!std::isfinite(next) || std::fabs(next - x) > 0.001 * std::fmax(std::fabs(x), 1e-300)) break;
        auto at_next = residual_at(relation.residual_terms, known, target, next);
        if (!at_next) return infinity;
        // Only a strictly smaller residual is accepted; a NaN also ends the loop here.
        if (!(std::fabs(at_next->f) < std::fabs(f))) break;
        x = next;
        f = at_next->f;
        b = at_next->b;
    }
    if (d == 0.0 || !std::isfinite(d)) return infinity;
    // Turns the leftover residual into an error in x through the slope: b = 1e-12, f = 0 and d = 4
    // give 2.5e-13.
    return (b + std::fabs(f)) / std::fabs(d);
}

// One form's value, or nothing with what it found recorded.
std::optional<Candidate> try_form(const Relation& relation, const RelationForm& form, std::string_view target,
                                  std::string_view target_sign, const Variables& known, FormRecords& records) {
    auto first = eval_node(form.form, known);
    if (!first) return std::nullopt;
    const ExprNode* expression = nullptr;
    Complex value = *first;
    if (is_finite(value)) expression = &form.form;
    else expression = finite_alternative(form, known, value);

    if (expression == nullptr) {
        // The value overflows: judge it by its magnitude.
        const ExprNode* reference = trusted_reference(form, known);
        if (reference == nullptr) {
            if (contains_log1p(form.form)) records.no_digit = true;
            return std::nullopt;
        }
        Magnitude magnitude = node_magnitude(*reference, known);
        // Magnitudes are base-10 logarithms, and the largest double is about 1.8e308, so above 307
        // the value is treated as too large to represent. At or below that, the form is dropped
        // without a record.
        if (magnitude.ok && magnitude.m > 307.0) {
            auto sign = expression_sign(*reference, known);
            if (!sign) {
                records.no_digit = true;
            } else if (sign_forbids(target_sign, static_cast<double>(*sign))) {
                RelationSolveError e = error_of(RelationSolveErrorKind::ImpossibleMagnitude, target);
                e.sign = *sign;
                e.m = magnitude.m;
                records.impossible_magnitude = std::move(e);
            } else {
                record_out_of_range(records, target, magnitude.m);
            }
        }
        return std::nullopt;
    }

    // Below DBL_MIN a double is subnormal and has lost digits, so the value counts as out of
    // range: 1e-310 is recorded with magnitude -310.
    if (value.im == 0.0 && value.re != 0.0 && std::fabs(value.re) < DBL_MIN) {
        record_out_of_range(records, target, std::log10(std::fabs(value.re)));
        return std::nullopt;
    }
    if (value.re == 0.0 && value.im == 0.0) {
        // A zero may be what is left after cancellation inside log1p.
        if (!magnitude_trusted(*expression, known) && contains_log1p(*expression)) {
            const ExprNode* reference = trusted_reference(form, known);
            if (reference == nullptr) {
                records.no_digit = true;
                return std::nullopt;
            }
            // For a positive target a computed zero cannot be the answer, so the trusted magnitude
            // decides between underflow and lost digits. Other targets keep the zero and go on to
            // the checks below.
            if (target_sign == "positive") {
                Magnitude magnitude = node_magnitude(*reference, known);
                if (magnitude.ok && magnitude.m < -307.0) record_out_of_range(records, target, magnitude.m);
                else records.no_digit = true;
                return std::nullopt;
            }
        }
        // A positive target whose zero has a magnitude such as -400 has underflowed; it is
        // recorded as out of range here, before the sign check could list 0 as a rejected value.
        if (target_sign == "positive") {
            Magnitude magnitude = node_magnitude(*expression, known);
            if (magnitude.ok && magnitude.m < -307.0) {
                record_out_of_range(records, target, magnitude.m);
                return std::nullopt;
            }
        }
    }

    // A small imaginary part is taken as rounding: up to 1e-9 for real parts within 1, and up to
    // 2e-7 for a real part of 200.
    if (!(std::fabs(value.im) <= 1e-9 * std::fmax(1.0, std::fabs(value.re)))) return std::nullopt;
    double x = value.re;

    auto bounded = eval_node_bounded(*expression, known);
    double bound = bounded ? bounded->err : infinity;
    // When the error bound reaches the value itself, not even its sign is known, so it becomes 0:
    // x = -3e-17 with bound 1e-16 then passes a "nonnegative" target.
    bool lost_in_error = bounded && x != 0.0 && bound >= std::fabs(x);
    if (lost_in_error) x = 0.0;
    double newton = lost_in_error || x == 0.0 ? infinity : polish(relation, known, target, x);

    // Must follow the polishing and the reset to zero, since both can change x.
    if (sign_forbids(target_sign, x)) {
        records.rejected.push_back(x);
        return std::nullopt;
    }
    Variables with_target = known;
    with_target.insert_or_assign(std::string(target), x);
    auto residual = relation_residual(relation, with_target);
    // Accepts a relative residual up to 1e-9, or up to four times what rounding explains: r = 3e-8
    // passes when t = 1e-8, because the limit is then 4e-8.
    if (!residual || !(residual->r <= 1e-9 || residual->r <= 4.0 * residual->t)) return std::nullopt;
    return Candidate{x, std::fmin(newton, bound)};
}

}  // namespace

TargetSolution solve_relation_target(const Relation& relation, std::string_view target, const Variables& known) {
    // Given values are checked before any form is tried, so a bad input is reported under its own
    // name and not as a failure of the target.
    for (const RelationSymbol& symbol : relation.symbols) {
        auto it = known.find(symbol.name);
        if (it == known.end() || !sign_forbids(symbol.sign, it->second)) continue;
        RelationSolveError e = error_of(RelationSolveErrorKind::SignViolated, symbol.name);
        e.value = it->second;
        return e;
    }
    auto forms = relation.forms.find(std::string(target));
    if (forms == relation.forms.end() || forms->second.empty())
        return error_of(RelationSolveErrorKind::NoRealValue, target);

    std::string_view target_sign = sign_of_symbol(relation, target);
    FormRecords records;
    std::vector<Candidate> accepted;
    for (const RelationForm& form : forms->second) {
        auto candidate = try_form(relation, form, target, target_sign, known, records);
        if (!candidate) continue;
        bool repeated = false;
        // Forms often reach the same root with slightly different rounding. 2000 and 2000.001
        // count as one, as the tolerance there is 0.002, and the earlier form's candidate is kept.
        for (const Candidate& v : accepted)
            if (std::fabs(candidate->x - v.x) <= 1e-6 * std::fmax(1.0, std::fabs(v.x))) repeated = true;
        if (!repeated) accepted.push_back(*candidate);
    }

    if (accepted.size() == 1) {
        Candidate c = accepted[0];
        // An infinite error means no estimate was available, not that the value is lost, so such a
        // candidate is returned as it is.
        if (c.e < std::fabs(c.x) || !std::isfinite(c.e)) return c;
        // The value is lost in its own error.
        if (target_sign == "positive") {
            RelationSolveError e = error_of(RelationSolveErrorKind::ImpossibleValue, target);
            e.values = {0.0};
            return e;
        }
        return Candidate{0.0, c.e};
    }
    if (accepted.size() > 1) {
        RelationSolveError e = error_of(RelationSolveErrorKind::SeveralValues, target);
        for (const Candidate& c : accepted) e.values.push_back(c.x);
        return e;
    }
    // The order sets which reason wins when forms failed differently: range problems come first,
    // and rejected values are reported only if nothing above was recorded.
    if (records.out_of_range) return *records.out_of_range;
    if (records.impossible_magnitude) return *records.impossible_magnitude;
    if (records.no_digit) return error_of(RelationSolveErrorKind::NoDigitSurvives, target);
    if (!records.rejected.empty()) {
        RelationSolveError e = error_of(RelationSolveErrorKind::ImpossibleValue, target);
        e.values = std::move(records.rejected);
        return e;
    }
    return error_of(RelationSolveErrorKind::NoRealValue, target);
}

// Sums the terms with the target set to x, replacing any value it has in known. Gives nothing if a
// term is not finite or has an imaginary part, which is what makes polishing give up.
std::optional<ResidualValue> residual_at(const std::vector<ExprNode>& terms, const Variables& known,
                                         std::string_view target, double x) {
    Variables variables = known;
    variables.insert_or_assign(std::string(target), x);
    ResidualValue result;
    for (const ExprNode& term : terms) {
        auto v = eval_node_bounded(term, variables);
        if (!v || !std::isfinite(v->z.re) || v->z.im != 0.0) return std::nullopt;
        result.f += v->z.re;
        result.b += v->err;
    }
    return result;
}

// Unlike residual_at, complex terms are allowed here. The result is relative to the summed term
// sizes: terms 5 and -4.999 leave 0.001 over 9.999, about 1e-4.
std::optional<RelativeResidual> relation_residual(const Relation& relation, const Variables& variables) {
    Complex sum;
    double sizes = 0.0;
    double errors = 0.0;
    for (const ExprNode& term : relation.residual_terms) {
        auto v = eval_node_bounded(term, variables);
        if (!v || !is_finite(v->z)) return std::nullopt;
        sum.re += v->z.re;
        sum.im += v->z.im;
        sizes += modulus(v->z);
        errors += v->err;
    }
    double bounded_sizes = 0.0;
    // These expressions can only enlarge the scale; they never enter the sum.
    for (const ExprNode& term : relation.residual_bounded) {
        auto z = eval_node(term, variables);
        if (!z || !is_finite(*z)) return std::nullopt;
        bounded_sizes += modulus(*z);
    }
    double scale = std::isnan(bounded_sizes) ? sizes : std::fmax(sizes, bounded_sizes);
    // With every size zero there is nothing to divide by, and the relation counts as satisfied.
    if (!(scale > 0.0)) return RelativeResidual{0.0, 0.0};
    return RelativeResidual{modulus(sum) / scale, errors / scale};
}

// Finds a sign even where the value overflows or underflows, by working through the structure of
// the expression. Gives nothing when the sign cannot be settled.
std::optional<int> expression_sign(const ExprNode& node, const Variables& variables) {
    auto sign_of = [](double x) -> std::optional<int> {
        if (std::isnan(x)) return std::nullopt;
        return x > 0.0 ? 1 : x < 0.0 ? -1 : 0;
    };
    switch (node.kind) {
    case ExprKind::Sum: {
        auto z = eval_node(node, variables);
        if (z && z->im == 0.0 && std::isfinite(z->re) && z->re != 0.0) return sign_of(z->re);
        // The sum itself gave no usable value, so the term whose magnitude equals the total
        // decides the sign. The comparison is exact; if no term matches, there is no answer.
        Magnitude total = node_magnitude(node, variables);
        if (!total.ok) return std::nullopt;
        for (const ExprNode& term : node.children) {
            Magnitude m = node_magnitude(term, variables);
            if (m.ok && m.m == total.m) return expression_sign(term, variables);
        }
        return std::nullopt;
    }
    case ExprKind::Product: {
        // Multiplying signs instead of values cannot overflow. One factor of unknown sign leaves
        // the whole product unknown, even beside a zero factor.
        int sign = 1;
        for (const ExprNode& factor : node.children) {
            auto s = expression_sign(factor, variables);
            if (!s) return std::nullopt;
            sign *= *s;
        }
        return sign;
    }
    case ExprKind::Power: {
        auto base = expression_sign(node.base(), variables);
        // A positive base settles the sign without evaluating the exponent.
        if (base && *base > 0) return 1;
        auto exponent = eval_node(node.exponent(), variables);
        if (!base || !exponent || exponent->im != 0.0 || !std::isfinite(exponent->re) ||
            std::trunc(exponent->re) != exponent->re)
            return std::nullopt;
        double y = exponent->re;
        // NOTE: a zero base gives 0 for a positive power and 1 (or +inf) otherwise.
        if (*base == 0) return y > 0.0 ? 0 : 1;
        // fmod keeps the sign of y, so the test is against zero and not one: y = -3 gives -1,
        // which is still odd.
        return std::fmod(y, 2.0) != 0.0 ? -1 : 1;
    }
    case ExprKind::Call:
        // Exp is positive even when its computed value has underflowed to 0.
        if (node.fn == FnCode::Exp) return 1;
        [[fallthrough]];
    default: {
        auto z = eval_node(node, variables);
        if (!z || z->im != 0.0) return std::nullopt;
        return sign_of(z->re);
    }
    }
}

bool contains_log1p(const ExprNode& node) {
    if (node.kind == ExprKind::Call && node.fn == FnCode::Log1p) return true;
    for (const ExprNode& child : node.children)
        if (contains_log1p(child)) return true;
    return false;
}

}  // namespace tal
