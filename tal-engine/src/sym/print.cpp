// The one text form of an expression. Sums print by degree, highest first, numbers after the other
// terms of their degree; products print as a fraction with the reciprocal powers below the line.
#include "tal/sym.hpp"

#include <algorithm>

namespace tal::sym {

namespace {

// A whole value prints without its denominator, so 4 gives 4 and three halves gives 3/2. The
// fraction comes back without brackets; power_text adds them where the slash would otherwise bind
// wrongly.
std::string number_text(const Rational& r) {
    if (r.is_whole()) return r.numerator().get_str();
    return r.numerator().get_str() + "/" + r.denominator().get_str();
}

// A sum binds looser than `*`, so x + 1 times y must print as (x + 1)*y. Powers and functions bind
// tighter and go in bare.
bool bracketed_in_product(const SymExpr& f) { return f.kind == SymKind::Add; }

std::string factor_text(const SymExpr& f) {
    if (bracketed_in_product(f)) return "(" + expr_to_string(f) + ")";
    return expr_to_string(f);
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += sep;
        out += parts[i];
    }
    return out;
}

// Sorts indices rather than the terms themselves, so each degree is worked out once and both
// vectors keep the order of the item list.
std::string sum_text(const SymExpr& e) {
    std::vector<const SymExpr*> terms;
    std::vector<Rational> degrees;
    for (const ExprRef& t : e.list->items) terms.push_back(t.get());
    std::vector<size_t> order(terms.size());
    for (size_t i = 0; i < terms.size(); ++i) {
        order[i] = i;
        degrees.push_back(term_degree(*terms[i]));
    }
    // Degree decides first. On a tie a number goes last, so sin(x) and 3, both of degree 0, print
    // as sin(x) + 3. The sort must be stable: other ties keep their order in the list, which keeps
    // the text the same from run to run.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        int c = rational_compare(degrees[a], degrees[b]);
        if (c != 0) return c > 0;
        bool na = terms[a]->kind == SymKind::Number, nb = terms[b]->kind == SymKind::Number;
        return !na && nb;
    });
    std::string out;
    for (size_t k = 0; k < order.size(); ++k) {
        std::string text = expr_to_string(*terms[order[k]]);
        // The first term keeps its own minus. A later term whose text starts with a minus loses it
        // to the separator: x**2 and -3*x become x**2 - 3*x, not x**2 + -3*x.
        if (k == 0) out += text;
        else if (!text.empty() && text[0] == '-') out += " - " + text.substr(1);
        else out += " + " + text;
    }
    return out;
}

// Takes the number out in front, then deals the other factors to the two sides of the line. For
// -3/2 times x times y**(-1), the top gets 3 and x, the bottom 2 and y, and the sign goes in
// front: -3*x/(2*y).
std::string product_text(const ExprRef& e) {
    auto [c, rest] = split_coefficient(e);
    std::vector<ExprRef> factors;
    if (rest->kind == SymKind::Mul) factors = rest->list->items;
    else factors.push_back(rest);
    std::vector<ExprRef> numerator, denominator;
    for (ExprRef& f : factors) {
        // A negative number as exponent moves the power below the line with its sign turned, so
        // y**(-2) becomes y**2 there. A symbolic exponent stays above. Moving from the factor list
        // is harmless to the expression, since the list is a local copy.
        if (f->kind == SymKind::Pow && f->exponent->kind == SymKind::Number && f->exponent->number.sign() < 0)
            denominator.push_back(expr_pow(f->base, make_number(rational_neg(f->exponent->number))));
        else numerator.push_back(std::move(f));
    }
    std::vector<std::string> top, bottom;
    BigInt c_num = abs(c.numerator());
    // A coefficient of 1 is dropped when another factor stands above the line. With nothing else
    // there it must stay, or 1/(2*x) would begin with a slash.
    if (!(c_num == 1 && !numerator.empty())) top.push_back(c_num.get_str());
    for (const ExprRef& f : numerator) top.push_back(factor_text(*f));
    if (c.denominator() != 1) bottom.push_back(c.denominator().get_str());
    for (const ExprRef& f : denominator) bottom.push_back(factor_text(*f));
    std::string sign = c.sign() < 0 ? "-" : "";
    std::string upper = join(top, "*");
    if (bottom.empty()) return sign + upper;
    if (bottom.size() == 1) return sign + upper + "/" + bottom.front();
    // Two or more factors below need brackets, because a/b*c reads as (a/b)*c.
    return sign + upper + "/(" + join(bottom, "*") + ")";
}

std::string power_text(const SymExpr& e) {
    const SymExpr& b = *e.base;
    const SymExpr& x = *e.exponent;
    std::string base_text = expr_to_string(b);
    // These bases bind looser than `**` or would regroup: without brackets -2**x reads as -(2**x),
    // 1/2**x as 1/(2**x), and x**y**z as x**(y**z).
    bool bracket = b.kind == SymKind::Add || b.kind == SymKind::Mul || b.kind == SymKind::Pow ||
                   (b.kind == SymKind::Number && (b.number.sign() < 0 || !b.number.is_whole()));
    std::string bracketed = bracket ? "(" + base_text + ")" : base_text;
    if (x.kind == SymKind::Number) {
        const Rational& n = x.number;
        // The root forms use the unbracketed base text, since the call supplies its own brackets:
        // sqrt(x + 1).
        if (n == rational_from_ints(1, 2)) return "sqrt(" + base_text + ")";
        if (n == rational_from_ints(-1, 1)) return "1/" + bracketed;
        if (n == rational_from_ints(-1, 2)) return "1/sqrt(" + base_text + ")";
        if (n.is_whole() && n.sign() >= 0) return bracketed + "**" + number_text(n);
        // Negative and fractional exponents need brackets; x**2/3 would read as (x**2)/3.
        return bracketed + "**(" + number_text(n) + ")";
    }
    std::string exponent_text = expr_to_string(x);
    switch (x.kind) {
    case SymKind::Add:
    case SymKind::Mul:
    case SymKind::Pow:
    case SymKind::Func:
    case SymKind::ComplexInfinity:
    case SymKind::NaN: exponent_text = "(" + exponent_text + ")"; break;
    default: break;
    }
    return bracketed + "**" + exponent_text;
}

}  // namespace

// Adds up the exponents of plain symbols: x**2*y has degree 3 and 1/x has degree -1, so it sorts
// after a constant. Functions, powers of sums and powers with a symbolic exponent count as 0.
Rational term_degree(const SymExpr& term) {
    switch (term.kind) {
    case SymKind::Symbol: return rational_from_ints(1, 1);
    case SymKind::Mul: {
        Rational sum;
        for (const ExprRef& f : term.list->items) sum = rational_add(sum, term_degree(*f));
        return sum;
    }
    case SymKind::Pow:
        if (term.base->kind == SymKind::Symbol && term.exponent->kind == SymKind::Number) return term.exponent->number;
        return Rational();
    default: return Rational();
    }
}

std::string expr_to_string(const SymExpr& e) {
    switch (e.kind) {
    case SymKind::Number: return number_text(e.number);
    case SymKind::Pi: return "pi";
    case SymKind::E: return "E";
    case SymKind::ComplexInfinity: return "zoo";
    case SymKind::NaN: return "nan";
    case SymKind::Symbol: return e.name;
    case SymKind::Func: return std::string(function_name(e.function)) + "(" + expr_to_string(*e.argument) + ")";
    case SymKind::Add: return sum_text(e);
    // product_text needs a handle, not a plain reference, for split_coefficient. The const is cast
    // away just to make that handle; product_text reorders its own copy of the factors.
    case SymKind::Mul: return product_text(ExprRef::share(const_cast<SymExpr*>(&e)));
    case SymKind::Pow: return power_text(e);
    }
    return {};
}

}  // namespace tal::sym
