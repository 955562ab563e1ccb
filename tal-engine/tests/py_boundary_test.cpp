// Boundary conversions: typed inputs into runtime values, runtime values into JSON text.
#include "py_test_util.hpp"

#include "tal/py/boundary.hpp"
#include "tal/py/symbolic.hpp"

#include <cmath>

namespace tal::py::test {
namespace {

// Builds 2 ** (1/2) as one Pow node whose base and exponent are exact rationals. The raw node is
// filled in first and then handed to ExprRef::adopt, so there is no delete here.
PyValue ExprSqrt2() {
    auto* node = new SymExpr();
    node->kind = SymKind::Pow;
    node->base = expr_number(rational_from_ints(2, 1));
    node->exponent = expr_number(rational_from_ints(1, 2));
    return expr_value(ExprRef::adopt(node));
}

// Pi is a leaf: the kind alone describes it, so base, exponent and list stay unset.
PyValue ExprPi() {
    auto* node = new SymExpr();
    node->kind = SymKind::Pi;
    return expr_value(ExprRef::adopt(node));
}

// x + 1, built by hand: the runtime alone has no canonical constructors.
PyValue ExprXPlusOne() {
    auto* x = new SymExpr();
    x->kind = SymKind::Symbol;
    x->name = "x";
    auto* sum = new SymExpr();
    sum->kind = SymKind::Add;
    // The list holds the operands in written order, x first and then 1.
    sum->list = Ref<ExprList>::adopt(new ExprList({ExprRef::adopt(x), expr_number(rational_from_ints(1, 1))}));
    return expr_value(ExprRef::adopt(sum));
}

// A callable that ignores its arguments and returns PyValue(), the None value. The "function" case
// converts the function object itself and expects null.
PyValue Fn() {
    return PyValue::adopt(Kind::Function,
                          new PyFunction([](std::span<const PyValue>) -> ValueResult { return PyValue(); }));
}

// One row: how to build the value and the exact JSON text expected. The value comes from a
// function so that it is built when the test runs, not while the cases are being registered.
struct JsonCase {
    const char* name;
    std::function<PyValue()> make;
    const char* json;
};

class ValueToJson : public ::testing::TestWithParam<JsonCase> {};
// Compares the written text rather than the json::Value, so key order, the ".0" of floats and the
// exponent form are all checked too.
TEST_P(ValueToJson, Text) { EXPECT_EQ(json::write(value_to_json(GetParam().make())), GetParam().json); }

// Numbers with no finite double form become null: nan, both infinities, and 10**400 / 3, which is
// beyond the double range of about 1.8e308. A complex applies this to each part separately.
// Negative zero loses its sign. Fractions are written as floats, so 4/2 gives 2.0 and not 2.
// 10**4300 has 4301 digits and becomes null, while BigIntegerAtDigitLimitKeepsEveryDigit covers
// 4300 digits. Expressions without symbols are evaluated to a float.
INSTANTIATE_TEST_SUITE_P(
    Scalars, ValueToJson,
    ::testing::Values(
        JsonCase{"none", [] { return PyValue(); }, "null"}, JsonCase{"true", [] { return B(true); }, "true"},
        JsonCase{"negative_int", [] { return I(-5); }, "-5"},
        JsonCase{"big_2_70", [] { return Pow(2, 70); }, "1180591620717411303424"},
        JsonCase{"big_beyond_digit_limit", [] { return Pow(10, 4300); }, "null"},
        JsonCase{"negative_zero", [] { return F(-0.0); }, "0.0"}, JsonCase{"float_repr", [] { return F(0.1); }, "0.1"},
        JsonCase{"float_exponent", [] { return F(1e22); }, "1e+22"}, JsonCase{"nan", [] { return F(NAN); }, "null"},
        JsonCase{"inf", [] { return F(INFINITY); }, "null"}, JsonCase{"minus_inf", [] { return F(-INFINITY); }, "null"},
        JsonCase{"complex_nan_part", [] { return C(1.5, NAN); }, R"({"re":1.5,"im":null})"},
        JsonCase{"complex_negative_zero", [] { return C(-0.0, -2.0); }, R"({"re":0.0,"im":-2.0})"},
        JsonCase{"fraction_third", [] { return Frac(1, 3); }, "0.3333333333333333"},
        JsonCase{"fraction_whole", [] { return Frac(4, 2); }, "2.0"},
        JsonCase{"fraction_beyond_float",
                 [] { return make_fraction(Rational(bigint_pow(BigInt(10), 400), BigInt(3))); }, "null"},
        JsonCase{"str", [] { return S("abc"); }, R"("abc")"}, JsonCase{"function", [] { return Fn(); }, "null"},
        JsonCase{"mpf", [] { return make_mpf_value(2.5); }, "2.5"},
        JsonCase{"expr_sqrt2", [] { return ExprSqrt2(); }, "1.4142135623730951"},
        JsonCase{"expr_pi", [] { return ExprPi(); }, "3.141592653589793"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lists, tuples and sets all become JSON arrays, so the text no longer tells them apart; a dict
// becomes an object.
INSTANTIATE_TEST_SUITE_P(Containers, ValueToJson,
                         ::testing::Values(JsonCase{"list_of_tuples",
                                                    [] {
                                                        return L({T({I(1), S("a")}), T({F(2.5)})});
                                                    },
                                                    R"([[1,"a"],[2.5]])"},
                                           JsonCase{"empty_list", [] { return L({}); }, "[]"},
                                           JsonCase{"empty_tuple", [] { return T({}); }, "[]"},
                                           JsonCase{"empty_set", [] { return St({}); }, "[]"},
                                           JsonCase{"empty_dict", [] { return D({}); }, "{}"},
                                           JsonCase{"set_in_order",
                                                    [] {
                                                        // The elements come out in insertion order, 3, 1, 2.
                                                        // A sorted or hash order would fail here.
                                                        return St({I(3), I(1), I(2)});
                                                    },
                                                    "[3,1,2]"},
                                           JsonCase{"nested_non_finite",
                                                    [] {
                                                        // The rules for single floats hold at any depth
                                                        // tried here: the outer nan becomes null and the
                                                        // inner -0.0 becomes 0.0.
                                                        return L({F(NAN), L({F(-0.0), PyValue()})});
                                                    },
                                                    "[null,[0.0,null]]"},
                                           JsonCase{"int_and_str_key_same_text",
                                                    [] {
                                                        // The int 1 and the str "1" are two separate dict
                                                        // keys, but both have the key text "1". JSON gets
                                                        // one member, and the later value "b" replaces "a".
                                                        return D({{I(1), S("a")}, {S("1"), S("b")}});
                                                    },
                                                    R"({"1":"b"})"},
                                           JsonCase{"repeat_keeps_first_place",
                                                    [] {
                                                        // The third pair meets the member "1" made by the
                                                        // first. Its value changes from "a" to "c" but it
                                                        // keeps its place, so "1" still comes before "2".
                                                        return D({{I(1), S("a")}, {I(2), S("b")}, {S("1"), S("c")}});
                                                    },
                                                    R"({"1":"c","2":"b"})"},
                                           JsonCase{"tuple_key",
                                                    [] {
                                                        // A tuple key is written as its Python text. The
                                                        // expected string uses the j delimiter because it
                                                        // contains a closing parenthesis followed by a
                                                        // quote, which would end a plain raw string too
                                                        // early.
                                                        return D({{T({I(1), I(2)}), I(1)}});
                                                    },
                                                    R"j({"(1, 2)":1})j"},
                                           JsonCase{"fraction_keys",
                                                    [] {
                                                        // As a key a fraction keeps its exact text, "1/2",
                                                        // although as a value it would be written 0.5. A
                                                        // denominator of 1 is dropped, so 3/1 gives "3".
                                                        return D({{Frac(1, 2), I(1)}, {Frac(3, 1), I(2)}});
                                                    },
                                                    R"({"1/2":1,"3":2})"},
                                           JsonCase{"bool_none_float_keys",
                                                    [] {
                                                        // Keys use Python spelling, "True" and "None", where
                                                        // the same objects as values would give true and
                                                        // null.
                                                        return D({{B(true), I(1)}, {PyValue(), I(2)}, {F(0.5), I(3)}});
                                                    },
                                                    R"({"True":1,"None":2,"0.5":3})"},
                                           JsonCase{"str_key_quotes_not_added",
                                                    [] {
                                                        // A str key is its plain text. The repr form would
                                                        // add a pair of quotes around it.
                                                        return D({{S("it's"), L({})}});
                                                    },
                                                    R"({"it's":[]})"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ValueToJson, BigIntegerAtDigitLimitKeepsEveryDigit) {
    // 10**4299 is a 1 followed by 4299 zeros, which makes 4300 digits. The minus sign does not
    // count towards the limit, so the number is still written in full.
    json::Value v = value_to_json(neg_value(Pow(10, 4299)).value());
    ASSERT_TRUE(v.is_number());
    EXPECT_EQ(v.text(), "-1" + std::string(4299, '0'));
}

TEST(ValueToJson, ExpressionWithSymbolIsItsText) {
    // The hooks are shared by the whole process, so the current set is copied before one of them
    // is replaced.
    SymbolicHooks saved = symbolic_hooks();
    // The stub answers "x + 1" only for an Add node, so the test passes only if the hook is given
    // the whole sum and not one of its operands.
    symbolic_hooks().expr_to_string = [](const SymExpr& e) -> std::string {
        return e.kind == SymKind::Add ? "x + 1" : "?";
    };
    json::Value v = value_to_json(ExprXPlusOne());
    // Restored before the assertions: a failing ASSERT returns from the test at once and would
    // leave the stub in place for later tests.
    symbolic_hooks() = saved;
    ASSERT_TRUE(v.is_string());
    EXPECT_EQ(v.text(), "x + 1");
}

TEST(ValueToJson, ReadsListUnderSharedBorrow) {
    PyValue list = L({I(1)});
    auto& object = list.as<PyList>();
    SharedBorrow reading(object.borrow);  // another reader is active: converting may overlap it
    EXPECT_EQ(json::write(value_to_json(list)), "[1]");
    // The count is back to the one reader held by this test, so the conversion has released
    // whatever share it took.
    EXPECT_EQ(object.borrow.state(), 1);
}

// One row: a typed input and the expected runtime value, given as its kind and its repr text. That
// is why the text case expects quotes around ACGT.
struct InputCase {
    const char* name;
    std::function<TypedInput()> make;
    Expect expect;
};

class TypedInputToValue : public ::testing::TestWithParam<InputCase> {};
TEST_P(TypedInputToValue, Result) { check(typed_input_to_value(GetParam().make()), GetParam().expect); }

// The kind of the input decides the kind of the value, and INT64_MIN checks the lowest end of the
// integer range. Vectors, matrices and edges all become lists, and empty ones give an empty list
// rather than None.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TypedInputToValue,
    ::testing::Values(InputCase{"number", [] { return TypedInput::number(2.5); }, Val(Kind::Float, "2.5")},
                      InputCase{"int", [] { return TypedInput::integer(INT64_MIN); },
                                Val(Kind::Int, "-9223372036854775808")},
                      InputCase{"text", [] { return TypedInput::text("ACGT"); }, Val(Kind::Str, "'ACGT'")},
                      InputCase{"bool", [] { return TypedInput::boolean(false); }, Val(Kind::Bool, "False")},
                      InputCase{"vector",
                                [] {
                                    return TypedInput::vector({1.0, 2.5});
                                },
                                Val(Kind::List, "[1.0, 2.5]")},
                      InputCase{"empty_vector", [] { return TypedInput::vector({}); }, Val(Kind::List, "[]")},
                      InputCase{"matrix",
                                [] {
                                    // Each row becomes a list of its own inside the outer list,
                                    // and the entries come out as floats even when whole.
                                    return TypedInput::matrix({{1, 2}, {3, 4}});
                                },
                                Val(Kind::List, "[[1.0, 2.0], [3.0, 4.0]]")},
                      InputCase{"matrix_without_rows", [] { return TypedInput::matrix({}); }, Val(Kind::List, "[]")},
                      InputCase{"edges_mixed",
                                [] {
                                    // The weight decides the tuple length: an edge without one
                                    // gives a pair, with no None in third place, and an edge with
                                    // one gives a triple.
                                    return TypedInput::edges({Edge{"a", "b", std::nullopt}, Edge{"b", "c", 2.5}});
                                },
                                Val(Kind::List, "[('a', 'b'), ('b', 'c', 2.5)]")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TypedInputToValue, EveryCallBuildsFreshContainers) {
    TypedInput input = TypedInput::matrix({{1.0}});
    PyValue first = typed_input_to_value(input);
    // Both results stay alive together, so different addresses really mean different objects and
    // not reused memory.
    PyValue second = typed_input_to_value(input);
    EXPECT_NE(first.heap(), second.heap());
    // The inner rows must be separate as well. A shared row would let a change made through one
    // value show up in the other.
    EXPECT_NE(first.as<PyList>().items[0].heap(), second.as<PyList>().items[0].heap());
}

}  // namespace
}  // namespace tal::py::test
