#pragma once
// arith: the complex product shared by evaluation and error bounds.
#include "tal/expr.hpp"

namespace tal::detail {

// A real running product stays exactly real: (a·c, 0) rather than (a·c − 0·d, ...), so an
// infinite factor does not turn a real product into NaN through 0·inf.
inline Complex multiply(Complex p, Complex f) {
    if (p.im == 0.0 && f.im == 0.0) return {p.re * f.re, 0.0};
    return {p.re * f.re - p.im * f.im, p.re * f.im + p.im * f.re};
}

}  // namespace tal::detail
