// Expression nodes, their total order, coefficients and the symbols they hold.
#include "tal/sym.hpp"

namespace tal::sym {

namespace {

// Builds expression nodes and answers questions about their structure: order, numeric coefficient,
// symbols held and undefined parts. The builders fill in the fields their kind uses and store the
// parts exactly as given, with no simplifying or sorting, so canonical form is up to the caller.
// The other functions walk the tree recursively and choose by kind which fields to read. A new
// node is a bare pointer until a builder hands it to ExprRef::adopt.
SymExpr* new_node(SymKind kind) {
    auto* node = new SymExpr();
    node->kind = kind;
    return node;
}

}  // namespace

ExprRef make_int(int64_t n) { return make_number(rational_from_ints(n, 1)); }
ExprRef make_ratio(int64_t numerator, uint64_t denominator) {
    return make_number(rational_from_ints(numerator, denominator));
}
ExprRef make_leaf(SymKind kind) { return ExprRef::adopt(new_node(kind)); }

ExprRef make_symbol(std::string name) {
    SymExpr* node = new_node(SymKind::Symbol);
    node->name = std::move(name);
    return ExprRef::adopt(node);
}

// Terms keep the order given. compare_exprs goes through lists by position, so x + y and y + x
// built here count as different expressions.
ExprRef make_add_node(std::vector<ExprRef> terms) {
    SymExpr* node = new_node(SymKind::Add);
    node->list = Ref<ExprList>::adopt(new ExprList(std::move(terms)));
    return ExprRef::adopt(node);
}

// A numeric coefficient must come first, because split_coefficient looks for it only at the front,
// and the list must not be empty, because it reads that first factor unconditionally.
ExprRef make_mul_node(std::vector<ExprRef> factors) {
    SymExpr* node = new_node(SymKind::Mul);
    node->list = Ref<ExprList>::adopt(new ExprList(std::move(factors)));
    return ExprRef::adopt(node);
}

ExprRef make_pow_node(ExprRef base, ExprRef exponent) {
    SymExpr* node = new_node(SymKind::Pow);
    node->base = std::move(base);
    node->exponent = std::move(exponent);
    return ExprRef::adopt(node);
}

ExprRef make_func_node(SymFunction code, ExprRef argument) {
    SymExpr* node = new_node(SymKind::Func);
    node->function = code;
    node->argument = std::move(argument);
    return ExprRef::adopt(node);
}

// The whole-number test comes before the numerator is compared; otherwise 1/2 would pass as 1.
bool is_number(const SymExpr& e, int64_t n) {
    return e.kind == SymKind::Number && e.number.is_whole() && e.number.numerator() == static_cast<long>(n);
}

std::string_view function_name(SymFunction code) {
    // Indexed by the enumerator's value, so the names must stay in the declaration order of
    // SymFunction.
    static constexpr std::string_view names[] = {"sin",  "cos",  "tan",  "sec",  "csc", "cot", "asin", "acos",
                                                 "atan", "sinh", "cosh", "tanh", "exp", "log", "Abs"};
    return names[static_cast<size_t>(code)];
}

// Orders by kind first, then by content, and returns -1, 0 or 1 for nodes other than numbers. The
// order is structural: equal values written in different shapes do not compare as 0.
int compare_exprs(const SymExpr& a, const SymExpr& b) {
    if (&a == &b) return 0;
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case SymKind::Number: return rational_compare(a.number, b.number);
    case SymKind::Symbol: {
        // Bytes as unsigned values, then the shorter name first: std::string's compare does both.
        int c = a.name.compare(b.name);
        return (c > 0) - (c < 0);
    }
    case SymKind::Add:
    case SymKind::Mul: {
        const auto& x = a.list->items;
        const auto& y = b.list->items;
        // The first differing item decides; if one list is a prefix of the other, the shorter
        // comes first, so x + y sorts before x + y + z.
        size_t n = std::min(x.size(), y.size());
        for (size_t i = 0; i < n; ++i)
            if (int c = compare_exprs(*x[i], *y[i]); c != 0) return c;
        if (x.size() == y.size()) return 0;
        return x.size() < y.size() ? -1 : 1;
    }
    case SymKind::Pow:
        // The base outranks the exponent, which keeps powers of one base together: x^2, then x^3,
        // then powers of the next base.
        if (int c = compare_exprs(*a.base, *b.base); c != 0) return c;
        return compare_exprs(*a.exponent, *b.exponent);
    case SymKind::Func:
        if (a.function != b.function) return a.function < b.function ? -1 : 1;
        return compare_exprs(*a.argument, *b.argument);
    default: return 0;  // Pi, E, ComplexInfinity, NaN
    }
}

// Splits x into a number times the rest: 3*x*y gives (3, x*y), 5 gives (5, 1) and a plain x gives
// (1, x).
std::pair<Rational, ExprRef> split_coefficient(const ExprRef& x) {
    if (x->kind == SymKind::Number) return {x->number, make_int(1)};
    if (x->kind == SymKind::Mul && x->list->items.front()->kind == SymKind::Number) {
        const auto& items = x->list->items;
        // With two factors the remaining one is returned itself, so no product of a single factor
        // arises.
        if (items.size() == 2) return {items[0]->number, items[1]};
        return {items[0]->number, make_mul_node(std::vector<ExprRef>(items.begin() + 1, items.end()))};
    }
    return {rational_from_ints(1, 1), x};
}

// Appends each name once, in order of first appearance, and keeps what the caller already put in
// the list.
void expr_free_symbols(const SymExpr& x, std::vector<std::string>& names) {
    switch (x.kind) {
    case SymKind::Symbol:
        for (const std::string& n : names)
            if (n == x.name) return;
        names.push_back(x.name);
        return;
    case SymKind::Add:
    case SymKind::Mul:
        for (const ExprRef& item : x.list->items) expr_free_symbols(*item, names);
        return;
    case SymKind::Pow:
        expr_free_symbols(*x.base, names);
        expr_free_symbols(*x.exponent, names);
        return;
    case SymKind::Func: expr_free_symbols(*x.argument, names); return;
    default: return;
    }
}

// Constant means free of symbols, so pi, ComplexInfinity and NaN count as constants too.
bool expr_is_constant(const SymExpr& x) {
    std::vector<std::string> names;
    expr_free_symbols(x, names);
    return names.empty();
}

bool expr_contains_symbol(const SymExpr& x, std::string_view name) {
    std::vector<std::string> names;
    expr_free_symbols(x, names);
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

// Searches the whole tree, so an undefined value deep inside an exponent or argument is found as
// well.
bool expr_has_undefined(const SymExpr& x) {
    switch (x.kind) {
    case SymKind::ComplexInfinity:
    case SymKind::NaN: return true;
    case SymKind::Add:
    case SymKind::Mul:
        for (const ExprRef& item : x.list->items)
            if (expr_has_undefined(*item)) return true;
        return false;
    case SymKind::Pow: return expr_has_undefined(*x.base) || expr_has_undefined(*x.exponent);
    case SymKind::Func: return expr_has_undefined(*x.argument);
    default: return false;
    }
}

bool expr_is_one(const SymExpr& x) { return is_number(x, 1); }

Rational number_abs(const Rational& r) { return r.sign() < 0 ? rational_neg(r) : r; }

}  // namespace tal::sym
