#pragma once
// Builders of runtime values and checks shared by the biology model's tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <string>

#include "tal/py/convert.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/repr.hpp"
#include "tal/py/value.hpp"

namespace bio::test {

using tal::py::PyValue;
using tal::py::ValueResult;
using tal::py::ValueVector;

inline PyValue I(int64_t i) { return tal::py::make_int(i); }
inline PyValue F(double d) { return tal::py::make_float(d); }
inline PyValue B(bool b) { return tal::py::make_bool(b); }
inline PyValue S(const char* s) { return tal::py::make_str(s); }
inline PyValue N() { return PyValue(); }
inline PyValue Frac(int64_t n, uint64_t d) { return tal::py::make_fraction(tal::py::rational_from_ints(n, d)); }
inline PyValue L(std::initializer_list<PyValue> items) { return tal::py::make_list(ValueVector(items)); }
inline PyValue T(std::initializer_list<PyValue> items) { return tal::py::make_tuple(ValueVector(items)); }
inline PyValue D(std::initializer_list<tal::py::ValuePair> entries) {
    return tal::py::make_dict(std::vector<tal::py::ValuePair>(entries));
}

inline std::string repr_of(const ValueResult& r) {
    return r.has_value() ? tal::py::repr_value(*r) : "error " + tal::py::error_debug_text(r.error());
}

// The repr a value should have, or the error it should be.
struct Expected {
    bool error = false;
    std::string repr;
    tal::ErrorKind kind = tal::ErrorKind::Other;
    std::string message;
};
inline Expected Repr(std::string r) { return Expected{false, std::move(r), tal::ErrorKind::Other, {}}; }
inline Expected Fails(tal::ErrorKind kind, std::string message) { return Expected{true, {}, kind, std::move(message)}; }

inline void expect_result(const ValueResult& r, const Expected& e) {
    if (e.error) {
        ASSERT_FALSE(r.has_value()) << "got " << tal::py::repr_value(*r);
        EXPECT_EQ(r.error().kind, e.kind) << tal::py::error_debug_text(r.error());
        EXPECT_EQ(r.error().message, e.message);
    } else {
        ASSERT_TRUE(r.has_value()) << tal::py::error_debug_text(r.error());
        EXPECT_EQ(tal::py::repr_value(*r), e.repr);
    }
}

// Sets or clears TAL_DEBUG for one scope.
class DebugVariable {
public:
    explicit DebugVariable(bool present) {
        if (present) setenv("TAL_DEBUG", "", 1);
        else unsetenv("TAL_DEBUG");
    }
    ~DebugVariable() { unsetenv("TAL_DEBUG"); }
};

// Test names show the row's name.
template <typename Case>
requires requires(const Case& c) { c.name; }
std::string row_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

}  // namespace bio::test

// Test names in ctest and failure reports show a row's name rather than its bytes. Expanded inside
// the namespace of the rows' types, where GoogleTest looks for PrintTo.
#define BIO_PRINT_ROWS_BY_NAME()                 \
    template <typename Case>                     \
    requires requires(const Case& c) { c.name; } \
    [[maybe_unused]] void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
