// The numeric operators against a table frozen from CPython 3.11 (tests/data/py_ops_cpython.txt,
// written by gen_py_ops_table.py). Results compare by kind and repr; errors by kind only, since
// the runtime's own message texts differ from Python's.
#include "py_test_util.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tal::py::test {
namespace {

// Checks the numeric operators line by line against a stored table. Each data line holds an
// operator, two operand tokens and the expected outcome, separated by tabs. decode builds an
// operand from its token: a kind letter, one separator character, then the digits. run picks the
// runtime function and describe turns its result into text that starts with "=" for a value, "?"
// for a truth value or "!" for an error, so one string comparison covers all three outcomes.
PyValue decode(const std::string& token) {
    std::string body = token.substr(2);
    switch (token[0]) {
    case 'b': return B(body == "1");
    case 'i': return int_from_bigint(BigInt(body, 10));
    case 'f': return F(std::strtod(body.c_str(), nullptr));
    case 'q': {
        size_t slash = body.find('/');
        return make_fraction(Rational(BigInt(body.substr(0, slash), 10), BigInt(body.substr(slash + 1), 10)));
    }
    // Any other letter is read as a complex number, its real and imaginary parts split at the
    // first comma.
    default: {
        size_t comma = body.find(',');
        return C(std::strtod(body.substr(0, comma).c_str(), nullptr),
                 std::strtod(body.substr(comma + 1).c_str(), nullptr));
    }
    }
}

// Int and BigInt get separate names, so a result with the right digits in the wrong representation
// still fails the comparison.
std::string kind_name(Kind k) {
    switch (k) {
    case Kind::Bool: return "Bool";
    case Kind::Int: return "Int";
    case Kind::BigInt: return "BigInt";
    case Kind::Float: return "Float";
    case Kind::Complex: return "Complex";
    case Kind::Fraction: return "Fraction";
    default: return "other";
    }
}

std::string describe(const ValueResult& r) {
    if (!r.has_value()) return "! " + std::string(error_kind_name(r.error().kind));
    return "= " + kind_name(r.value().kind()) + " " + repr_value(r.value());
}

std::string describe(const PyResult<bool>& r) {
    if (!r.has_value()) return "! " + std::string(error_kind_name(r.error().kind));
    return std::string("? ") + (r.value() ? "True" : "False");
}

std::string run(const std::string& op, const PyValue& a, const PyValue& b) {
    if (op == "+") return describe(add_values(a, b));
    if (op == "-") return describe(sub_values(a, b));
    if (op == "*") return describe(mul_values(a, b));
    if (op == "/") return describe(truediv_values(a, b));
    if (op == "//") return describe(floordiv_values(a, b));
    if (op == "%") return describe(mod_values(a, b));
    if (op == "**") return describe(pow_values(a, b));
    if (op == "==") return std::string("? ") + (values_equal(a, b) ? "True" : "False");
    if (op == "<") return describe(less_than(a, b));
    if (op == "|") return describe(or_values(a, b));
    if (op == "&") return describe(and_values(a, b));
    if (op == "^") return describe(xor_values(a, b));
    // Reached for any symbol not listed above, so a new operator in the table needs its own line
    // here or it is compared as "<=".
    return describe(less_equal(a, b));
}

TEST(CPythonTable, NumericOperatorsAgree) {
    std::ifstream in(std::string(TAL_TEST_DATA) + "/py_ops_cpython.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    size_t checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string op, left, right, expected;
        std::getline(fields, op, '\t');
        std::getline(fields, left, '\t');
        std::getline(fields, right, '\t');
        // Without a delimiter this takes the rest of the line.
        std::getline(fields, expected);
        EXPECT_EQ(run(op, decode(left), decode(right)), expected) << line;
        ++checked;
    }
    // A table holding nothing but comments and blank lines would otherwise pass.
    EXPECT_GT(checked, 0u);
}

}  // namespace
}  // namespace tal::py::test
