/*
 * Gives the runtime's tests short makers for values and one way to state and check an outcome. A
 * table row is an OpCase whose callable yields a ValueResult and whose Expect comes from Val or
 * Err; check() compares the two. The functions are inline so that several test sources can include
 * the header.
 */
#pragma once
// Small builders and checks shared by the runtime's tests.
#include "tal/py/compare.hpp"
#include "tal/py/convert.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/ops.hpp"
#include "tal/py/pympf.hpp"
#include "tal/py/repr.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace tal::py::test {

inline PyValue I(int64_t i) { return make_int(i); }
inline PyValue F(double d) { return make_float(d); }
inline PyValue B(bool b) { return make_bool(b); }
inline PyValue S(const char* s) { return make_str(s); }
inline PyValue Big(const char* decimal) { return int_from_bigint(BigInt(decimal, 10)); }
// The result is reduced, so Frac(6, 3) is 2/1; the sign belongs in n, as d is unsigned.
inline PyValue Frac(int64_t n, uint64_t d) { return make_fraction(rational_from_ints(n, d)); }
inline PyValue C(double re, double im) { return make_complex(re, im); }
inline PyValue L(std::initializer_list<PyValue> items) { return make_list(ValueVector(items)); }
inline PyValue T(std::initializer_list<PyValue> items) { return make_tuple(ValueVector(items)); }
// Elements must differ under Python equality: make_set throws Defect when 1 and True are both
// given.
inline PyValue St(std::initializer_list<PyValue> items) { return make_set(ValueVector(items)); }
inline PyValue D(std::initializer_list<ValuePair> entries) { return make_dict(std::vector<ValuePair>(entries)); }
// b ** e for whole exponents, exactly.
inline PyValue Pow(int64_t b, uint64_t e) { return int_from_bigint(bigint_pow(BigInt(static_cast<long>(b)), e)); }

// What an operation should give: a value of a kind with its repr, or an error with its text.
struct Expect {
    // Selects the fields that count: error_kind and message when true, kind and repr when false.
    bool error = false;
    Kind kind = Kind::None;
    std::string repr;
    ErrorKind error_kind = ErrorKind::Other;
    std::string message;
};
inline Expect Val(Kind kind, std::string repr) { return Expect{false, kind, std::move(repr), ErrorKind::Other, {}}; }
inline Expect Err(ErrorKind kind, std::string message = {}) {
    return Expect{true, Kind::None, {}, kind, std::move(message)};
}

inline void check(const ValueResult& r, const Expect& e) {
    if (e.error) {
        // The assertion leaves check() on failure, so error() is not reached on a result that
        // holds a value.
        ASSERT_FALSE(r.has_value()) << "got " << repr_value(r.value());
        EXPECT_EQ(r.error().kind, e.error_kind) << error_debug_text(r.error());
        EXPECT_EQ(r.error().message, e.message);
    } else {
        ASSERT_TRUE(r.has_value()) << error_debug_text(r.error());
        EXPECT_EQ(r.value().kind(), e.kind) << repr_value(r.value());
        EXPECT_EQ(repr_value(r.value()), e.repr);
    }
}

struct OpCase {
    const char* name;
    std::function<ValueResult()> run;
    Expect expect;
};

// GoogleTest needs names that are unique in the suite and made of letters, digits and underscores.
inline std::string case_name(const ::testing::TestParamInfo<OpCase>& info) { return info.param.name; }

}  // namespace tal::py::test
