#pragma once
// Small builders for tests of the symbolic algebra: every builder goes through the canonical
// constructors, as the rest of the system does.
#include "tal/sym.hpp"

#include <gtest/gtest.h>

namespace tal::sym::test {

inline ExprRef n(int64_t v, uint64_t d = 1) { return make_ratio(v, d); }
inline ExprRef x() { return make_symbol("x"); }
inline ExprRef y() { return make_symbol("y"); }
inline ExprRef pi() { return make_leaf(SymKind::Pi); }
inline ExprRef zoo() { return make_leaf(SymKind::ComplexInfinity); }
inline ExprRef add(ExprRef a, ExprRef b) { return expr_add({std::move(a), std::move(b)}); }
inline ExprRef sub(ExprRef a, ExprRef b) { return expr_sub2(std::move(a), std::move(b)); }
inline ExprRef mul(ExprRef a, ExprRef b) { return expr_mul({std::move(a), std::move(b)}); }
inline ExprRef div(ExprRef a, ExprRef b) { return expr_div(std::move(a), std::move(b)); }
inline ExprRef pw(ExprRef a, ExprRef b) { return expr_pow(std::move(a), std::move(b)); }
inline ExprRef fn(SymFunction f, ExprRef a) { return apply_function(f, std::move(a)); }
inline std::string text(const ExprRef& e) { return expr_to_string(*e); }

}  // namespace tal::sym::test
