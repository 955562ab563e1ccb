#pragma once
// py/rational: the value level names the exact numbers (tal/rational.hpp) as its own.
#include "tal/rational.hpp"

namespace tal::py {

using tal::BigInt;
using tal::bigint_abs;
using tal::bigint_bit_length;
using tal::bigint_floor_div;
using tal::bigint_floor_mod;
using tal::bigint_pow;
using tal::bigint_root;
using tal::bigint_to_double_nearest;
using tal::bigint_to_i64;
using tal::eval_rational_poly;
using tal::fraction_to_float;
using tal::max_int_str_digits;
using tal::max_integer_bits;
using tal::range_product;
using tal::ratio_to_float;
using tal::Rational;
using tal::rational_add;
using tal::rational_compare;
using tal::rational_div;
using tal::rational_floor;
using tal::rational_from_ints;
using tal::rational_mul;
using tal::rational_neg;
using tal::rational_pow;
using tal::rational_reciprocal;
using tal::rational_rem;
using tal::rational_sub;
using tal::rational_to_float;
using tal::rational_trunc;
using tal::within_int_str_digits;

}  // namespace tal::py
