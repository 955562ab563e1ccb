// Building expression nodes.
#include "tal/expr.hpp"

namespace tal {

// The numeric kinds share the fields a and b, so their meaning depends on kind: eval_node reads
// only a for a Number.
ExprNode ExprNode::number(double x) {
    ExprNode node;
    node.kind = ExprKind::Number;
    node.a = x;
    return node;
}

// The fraction is stored as given, neither reduced nor divided, which lets eval_power recognise an
// exponent of exactly 1/3 or -1/3.
ExprNode ExprNode::rational(double p, double q) {
    ExprNode node;
    node.kind = ExprKind::Rational;
    node.a = p;
    node.b = q;
    return node;
}

ExprNode ExprNode::complex(double re, double im) {
    ExprNode node;
    node.kind = ExprKind::Complex;
    node.a = re;
    node.b = im;
    return node;
}

ExprNode ExprNode::symbol(std::string name) {
    ExprNode node;
    node.kind = ExprKind::Symbol;
    node.name = std::move(name);
    return node;
}

ExprNode ExprNode::sum(std::vector<ExprNode> terms) {
    ExprNode node;
    node.kind = ExprKind::Sum;
    node.children = std::move(terms);
    return node;
}

ExprNode ExprNode::product(std::vector<ExprNode> factors) {
    ExprNode node;
    node.kind = ExprKind::Product;
    node.children = std::move(factors);
    return node;
}

// The base must go in before the exponent, since position in children is all that tells them
// apart.
ExprNode ExprNode::power(ExprNode base, ExprNode exponent) {
    ExprNode node;
    node.kind = ExprKind::Power;
    node.children.reserve(2);
    node.children.push_back(std::move(base));
    node.children.push_back(std::move(exponent));
    return node;
}

// The argument count is not checked here; an empty list is accepted and evaluates to NaN in
// eval_call.
ExprNode ExprNode::call(FnCode fn, std::vector<ExprNode> arguments) {
    ExprNode node;
    node.kind = ExprKind::Call;
    node.fn = fn;
    node.children = std::move(arguments);
    return node;
}

}  // namespace tal
