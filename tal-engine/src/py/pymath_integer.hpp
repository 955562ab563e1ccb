#pragma once
// The runtime value of one of pymath's exact integers: Int when it fits 64 bits, else BigInt.
#include "tal/pymath.hpp"
#include "tal/py/convert.hpp"

#include <utility>
#include <variant>

namespace tal::py {

inline PyValue integer_value(pymath::Integer n) {
    if (auto* small = std::get_if<int64_t>(&n)) return make_int(*small);
    return int_from_bigint(std::move(std::get<mpz_class>(n)));
}

inline ValueResult integer_value(PyResult<pymath::Integer> n) {
    if (!n.has_value()) return std::move(n).error();
    return integer_value(std::move(n).value());
}

}  // namespace tal::py
