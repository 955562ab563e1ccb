// Operators: arithmetic, set algebra and bits, power, floor division and modulo, Fraction(),
// factorial, item assignment and dict update.
#include "py_test_util.hpp"

#include "tal/py/containers.hpp"
#include "tal/py/pyfrac.hpp"

#include <cmath>

namespace tal::py::test {
namespace {

// These are the ends of the 64-bit range, where results change kind. The cases below step one past
// each end and expect BigInt, or step back inside and expect Int again.
constexpr int64_t i64_max = INT64_MAX;
constexpr int64_t i64_min = INT64_MIN;

// The type adds nothing to the parameterised fixture; it only gives this table its own suite. The
// plain TESTs further down that also say Arithmetic form a separate, unparameterised suite,
// because the table's cases carry the Operators/ prefix.
class Arithmetic : public ::testing::TestWithParam<OpCase> {};
// The lambda in each case builds its operands here, when the test runs, and not while the table is
// being registered.
TEST_P(Arithmetic, Result) { check(GetParam().run(), GetParam().expect); }
// Each expectation names a kind as well as a text, so a right number in the wrong kind is still a
// failure. A result that fits 64 bits has to come back as Int: 2^63 - 1 is Int although its left
// operand is a BigInt. A Fraction never collapses that way, so 1/2 + 1/2 stays Fraction(1, 1).
// 10^400 / 10^399 gives 10.0 although neither operand fits a double, while 10^400 / 2.0 overflows.
// The product 2^2097152 * 2^2097153 is 2^4194305, one power of two past the largest accepted.
INSTANTIATE_TEST_SUITE_P(
    Operators, Arithmetic,
    ::testing::Values(
        OpCase{"true_plus_true", [] { return add_values(B(true), B(true)); }, Val(Kind::Int, "2")},
        OpCase{"int_overflow_to_big", [] { return add_values(I(i64_max), I(1)); },
               Val(Kind::BigInt, "9223372036854775808")},
        OpCase{"min_minus_one", [] { return sub_values(I(i64_min), I(1)); }, Val(Kind::BigInt, "-9223372036854775809")},
        OpCase{"big_back_to_int", [] { return sub_values(Pow(2, 63), I(1)); }, Val(Kind::Int, "9223372036854775807")},
        OpCase{"neg_min_int", [] { return neg_value(I(i64_min)); }, Val(Kind::BigInt, "9223372036854775808")},
        OpCase{"neg_big_back", [] { return neg_value(Pow(2, 63)); }, Val(Kind::Int, "-9223372036854775808")},
        OpCase{"neg_bool", [] { return neg_value(B(true)); }, Val(Kind::Int, "-1")},
        OpCase{"neg_zero_float", [] { return neg_value(F(0.0)); }, Val(Kind::Float, "-0.0")},
        OpCase{"neg_str", [] { return neg_value(S("a")); }, Err(ErrorKind::Type, "unsupported operand for unary -")},
        OpCase{"int_div", [] { return truediv_values(I(7), I(2)); }, Val(Kind::Float, "3.5")},
        OpCase{"int_div_whole", [] { return truediv_values(I(6), I(3)); }, Val(Kind::Float, "2.0")},
        OpCase{"int_div_zero", [] { return truediv_values(I(1), I(0)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"zero_by_zero", [] { return truediv_values(F(0.0), F(0.0)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"by_negative_zero", [] { return truediv_values(F(1.0), F(-0.0)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"inf_minus_inf", [] { return sub_values(F(INFINITY), F(INFINITY)); }, Val(Kind::Float, "nan")},
        OpCase{"big_quotient_once", [] { return truediv_values(Pow(10, 400), Pow(10, 399)); },
               Val(Kind::Float, "10.0")},
        OpCase{"big_by_float", [] { return truediv_values(Pow(10, 400), F(2.0)); }, Err(ErrorKind::Overflow)},
        OpCase{"big_by_zero_float", [] { return truediv_values(Pow(10, 400), F(0.0)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"big_by_zero_int", [] { return truediv_values(Pow(10, 400), I(0)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"big_quotient_infinite", [] { return truediv_values(Pow(10, 400), I(3)); }, Err(ErrorKind::Overflow)},
        OpCase{"halves_stay_fraction", [] { return add_values(Frac(1, 2), Frac(1, 2)); },
               Val(Kind::Fraction, "Fraction(1, 1)")},
        OpCase{"third_plus_one", [] { return add_values(Frac(1, 3), I(1)); }, Val(Kind::Fraction, "Fraction(4, 3)")},
        OpCase{"fraction_by_zero", [] { return truediv_values(Frac(1, 3), Frac(0, 1)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"fraction_plus_float", [] { return add_values(Frac(1, 2), F(0.25)); }, Val(Kind::Float, "0.75")},
        OpCase{"complex_product", [] { return mul_values(C(1, 2), C(3, 4)); }, Val(Kind::Complex, "(-5+10j)")},
        OpCase{"complex_by_zero", [] { return truediv_values(C(1, 0), I(0)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"complex_plus_fraction", [] { return add_values(C(1, 2), Frac(1, 2)); }, Val(Kind::Complex, "(1.5+2j)")},
        OpCase{"complex_with_huge_big", [] { return add_values(C(1, 2), Pow(2, 1024)); },
               Err(ErrorKind::Type, "unsupported operand for +")},
        OpCase{"float_with_huge_big", [] { return add_values(F(1), Pow(2, 1024)); }, Err(ErrorKind::Overflow)},
        OpCase{"list_minus_list", [] { return sub_values(L({I(1), I(2)}), L({I(2)})); }, Val(Kind::Set, "{1}")},
        OpCase{"tuple_times_int", [] { return mul_values(T({I(1)}), I(3)); },
               Err(ErrorKind::Type, "unsupported operand for *")},
        OpCase{"list_times_int", [] { return mul_values(L({I(1)}), I(3)); }, Val(Kind::List, "[1, 1, 1]")},
        OpCase{"int_times_str", [] { return mul_values(I(3), S("ab")); }, Val(Kind::Str, "'ababab'")},
        OpCase{"str_times_negative", [] { return mul_values(S("ab"), I(-1)); }, Val(Kind::Str, "''")},
        OpCase{"bool_times_str", [] { return mul_values(B(true), S("ab")); },
               Err(ErrorKind::Type, "unsupported operand for *")},
        OpCase{"list_plus_tuple", [] { return add_values(L({I(1)}), T({I(2)})); },
               Err(ErrorKind::Type, "unsupported operand for +")},
        OpCase{"tuple_plus_tuple", [] { return add_values(T({I(1)}), T({I(2)})); }, Val(Kind::Tuple, "(1, 2)")},
        OpCase{"str_plus_str", [] { return add_values(S("a"), S("b")); }, Val(Kind::Str, "'ab'")},
        OpCase{"none_plus_int", [] { return add_values(PyValue(), I(1)); },
               Err(ErrorKind::Type, "unsupported operand for +")},
        OpCase{"product_past_bit_limit", [] { return mul_values(Pow(2, 2097152), Pow(2, 2097153)); },
               Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
        OpCase{"neg_mpf", [] { return neg_value(make_mpf_value(2.5)); }, Val(Kind::Float, "-2.5")}),
    case_name);

TEST(Arithmetic, FractionWithFloatChargesTwoUnits) {
    // The counter already holds the units of earlier work, so only the difference across the call
    // means anything.
    uint64_t before = work_limit().counter;
    ASSERT_TRUE(add_values(Frac(1, 2), F(0.25)).has_value());
    EXPECT_EQ(work_limit().counter - before, 2u);
}

// The operators on doubles agree with the value operators on Floats: the same results, a unit each,
// a zero divisor and the work limit refused alike.
TEST(Arithmetic, FloatsHeldAsDoublesAsTheValueOperators) {
    // The pairs cover rounding (0.1 + 0.2), overflow to infinity (1e308 + 1e308 and 1e308 *
    // 1e308), a negative operand, a product that underflows to zero (5e-324 * 0.5) and a negative
    // zero. Calling value() on each result also demands that overflow to infinity is a result here
    // and not an error. A pair giving NaN can't be added to this list, since NaN never compares
    // equal to itself.
    const double pairs[][2] = {{0.1, 0.2}, {1e308, 1e308}, {-3.5, 2.0}, {5e-324, 0.5}, {2.0, -0.0}};
    for (const auto& [a, b] : pairs) {
        uint64_t before = work_limit().counter;
        EXPECT_EQ(add_floats(a, b).value(), add_values(F(a), F(b)).value().as_float());
        EXPECT_EQ(sub_floats(a, b).value(), sub_values(F(a), F(b)).value().as_float());
        EXPECT_EQ(mul_floats(a, b).value(), mul_values(F(a), F(b)).value().as_float());
        // Three operators, each run once on doubles and once on values, at one unit apiece, make
        // six.
        EXPECT_EQ(work_limit().counter - before, 6u);
    }
    // Division stays outside the loop because the last pair has a zero divisor, for which value()
    // would have no result to return.
    EXPECT_EQ(div_floats(1.0, 3.0).value(), truediv_values(F(1.0), F(3.0)).value().as_float());
    EXPECT_EQ(div_floats(1.0, -0.0).error(), truediv_values(F(1.0), F(-0.0)).error());
    // With the limit set to what has already been counted, the very next charge goes over it, so a
    // single addition is enough to be refused.
    work_limit().limit = work_limit().counter;
    EXPECT_EQ(add_floats(1.0, 2.0).error(), work_limit_error());
    EXPECT_TRUE(work_limit().hit);
    // The limit and the hit flag outlive this test, so both must be put back or later operators
    // would be refused too. The checks above are EXPECTs, which carry on after a failure, so these
    // two lines are still reached.
    work_limit().limit = UINT64_MAX;
    work_limit().hit = false;
}

TEST(Arithmetic, ListSumHoldsSharedElements) {
    // The list is named so that it can be changed after the sum exists. Concatenation copies the
    // handles of the elements and not the lists behind them, so the 9 added to inner afterwards
    // shows up inside sum. A deep copy would leave the text at [[], 1].
    PyValue inner = L({});
    PyValue sum = add_values(L({inner}), L({I(1)})).value();
    ASSERT_TRUE(iadd_values(inner, L({I(9)})).has_value());
    EXPECT_EQ(repr_value(sum), "[[9], 1]");
}

TEST(Arithmetic, ComplexMagnitude) {
    EXPECT_EQ(complex_magnitude(3, 4), 5.0);
    // Squaring 1e308 overflows a double although the magnitude itself fits, so the plain square
    // root of a sum of squares would give infinity here.
    EXPECT_EQ(complex_magnitude(1e308, 1e308), 1.4142135623730951e+308);
    // An infinite part wins over a NaN in the other part; with a finite part, as in the next
    // check, the NaN comes through.
    EXPECT_EQ(complex_magnitude(INFINITY, NAN), INFINITY);
    EXPECT_TRUE(std::isnan(complex_magnitude(1, NAN)));
    // The squares of such tiny numbers underflow to zero. In steps of the smallest double the
    // parts are 6072 and 8096, that is 3 * 2024 and 4 * 2024, so the exact answer is 5 * 2024 =
    // 10120 steps, which is 5e-320.
    EXPECT_EQ(complex_magnitude(3e-320, 4e-320), 5e-320);
}

// A separate fixture type keeps this table apart from the arithmetic one, so a case name may be
// used in both.
class SetsAndBits : public ::testing::TestWithParam<OpCase> {};
TEST_P(SetsAndBits, Result) { check(GetParam().run(), GetParam().expect); }
// The expected texts also fix the order of elements, which is the order of first appearance and
// not a sorted one. On integers the operators act as if on two's complement of unlimited width: -1
// & 0xFF is 255, and -(2^70) | 1 is -(2^70) + 1. Two bools give a Bool, but a bool with an int
// gives an Int, and a BigInt that cancels to zero comes back as Int.
INSTANTIATE_TEST_SUITE_P(
    Operators, SetsAndBits,
    ::testing::Values(
        OpCase{"union_keeps_int",
               [] {
                   // 1 and 1.0 are equal, so the element already there stays and the text shows 1,
                   // not 1.0.
                   return or_values(St({I(1), I(2)}), St({F(1.0)}));
               },
               Val(Kind::Set, "{1, 2}")},
        OpCase{"union",
               [] {
                   return or_values(St({I(1), I(2)}), St({I(2), I(3)}));
               },
               Val(Kind::Set, "{1, 2, 3}")},
        OpCase{"list_union_empty",
               [] {
                   // A union of two lists yields a set: the second 3 is dropped and 3 stays ahead
                   // of 1, as first met.
                   return or_values(L({I(3), I(1), I(3)}), L({}));
               },
               Val(Kind::Set, "{3, 1}")},
        OpCase{"list_and_tuple",
               [] {
                   // Equal contents don't help here: the operand kinds alone decide that this pair
                   // is refused.
                   return and_values(L({I(1), I(2)}), T({I(1), I(2)}));
               },
               Err(ErrorKind::Type, "unsupported operand for &")},
        OpCase{"symmetric_difference",
               [] {
                   // The shared 2 drops out of both sides; what is left of the left operand comes
                   // before what is left of the right.
                   return xor_values(St({I(1), I(2)}), St({I(2), I(3)}));
               },
               Val(Kind::Set, "{1, 3}")},
        OpCase{"set_minus_list",
               [] {
                   return sub_values(St({I(1), I(2)}), L({I(2)}));
               },
               Val(Kind::Set, "{1}")},
        OpCase{"dict_union",
               [] {
                   // The right operand's value wins for a shared key, but the key keeps its old
                   // place: 'a' becomes 3 and still comes before 'b'.
                   return or_values(D({{S("a"), I(1)}}), D({{S("b"), I(2)}, {S("a"), I(3)}}));
               },
               Val(Kind::Dict, "{'a': 3, 'b': 2}")},
        OpCase{"dict_and",
               [] {
                   // Dicts support | but not &, even when both operands hold the same single pair.
                   return and_values(D({{S("a"), I(1)}}), D({{S("a"), I(1)}}));
               },
               Err(ErrorKind::Type, "unsupported operand for &")},
        OpCase{"bool_or", [] { return or_values(B(true), B(false)); }, Val(Kind::Bool, "True")},
        OpCase{"bool_or_int", [] { return or_values(B(true), I(2)); }, Val(Kind::Int, "3")},
        OpCase{"negative_and_mask", [] { return and_values(I(-1), I(0xFF)); }, Val(Kind::Int, "255")},
        OpCase{"big_xor_self", [] { return xor_values(Pow(2, 70), Pow(2, 70)); }, Val(Kind::Int, "0")},
        OpCase{"negative_big_or", [] { return or_values(neg_value(Pow(2, 70)).value(), I(1)); },
               Val(Kind::BigInt, "-1180591620717411303423")},
        OpCase{"float_or", [] { return or_values(F(1), I(1)); }, Err(ErrorKind::Type, "unsupported operand for |")},
        OpCase{"set_of_str", [] { return builtin_set(S("abca")); }, Val(Kind::Set, "{'a', 'b', 'c'}")},
        OpCase{"set_of_int", [] { return builtin_set(I(5)); }, Err(ErrorKind::Type, "object is not iterable")}),
    case_name);

TEST(InPlace, AddExtendsTheSharedList) {
    PyValue x = L({I(1)});
    // Copying the value copies a handle to the same list, so y is the witness that += changes the
    // list in place and doesn't bind x to a new one.
    PyValue y = x;
    ASSERT_TRUE(iadd_values(x, L({I(2)})).has_value());
    EXPECT_EQ(repr_value(y), "[1, 2]");
    // In-place addition takes a tuple on the right, although the plain + of a list and a tuple is
    // refused in the arithmetic table.
    ASSERT_TRUE(iadd_values(x, T({I(3), I(4)})).has_value());
    // Source and target are the same list here. The operation must take just the four elements
    // present at the start, giving eight; reading on while appending would never reach an end, and
    // growth could invalidate iterators into the source.
    ASSERT_TRUE(iadd_values(x, x).has_value());
    EXPECT_EQ(repr_value(y), "[1, 2, 3, 4, 1, 2, 3, 4]");
    uint64_t before = work_limit().counter;
    // Values with no in-place form fall back to ordinary addition and cost the same single unit.
    check(iadd_values(I(1), I(2)), Val(Kind::Int, "3"));
    EXPECT_EQ(work_limit().counter - before, 1u);
}

TEST(SetItem, DictAndListRules) {
    PyValue d = D({{I(1), S("a")}});
    // 1.0 equals the existing key 1, so the value is replaced and the original key object stays:
    // the text shows 1, not 1.0.
    ASSERT_TRUE(set_item(d, F(1.0), S("b")).has_value());
    EXPECT_EQ(repr_value(d), "{1: 'b'}");
    PyValue l = L({I(0), I(0), I(0)});
    // A list of three accepts indexes from -3 to 2; -4 and 3 are the first ones outside on either
    // side. The text checked further down shows that the refused writes left the list alone.
    EXPECT_EQ(set_item(l, I(-4), I(1)).error().kind, ErrorKind::Index);
    EXPECT_EQ(set_item(l, I(3), I(1)).error().kind, ErrorKind::Index);
    // A bool counts as an index, True being 1, and -1 counts from the end to position 2, which
    // together give [0, 7, 8].
    ASSERT_TRUE(set_item(l, B(true), I(7)).has_value());
    ASSERT_TRUE(set_item(l, I(-1), I(8)).has_value());
    EXPECT_EQ(repr_value(l), "[0, 7, 8]");
    // An index too wide for 64 bits is reported as unsupported and not as out of range, unlike -4
    // and 3 above.
    EXPECT_EQ(set_item(l, Pow(2, 64), I(1)).error(), (PyError{ErrorKind::Unsupported, "an integer beyond 64 bits"}));
    EXPECT_EQ(set_item(l, S("0"), I(1)).error(), (PyError{ErrorKind::Type, "an integer is required"}));
    // Index 0 is also out of range for an empty tuple, yet the error is about the kind of object,
    // so that check has to come before the one on the index.
    EXPECT_EQ(set_item(T({}), I(0), I(1)).error(),
              (PyError{ErrorKind::Type, "object does not support item assignment"}));
}

TEST(DictUpdate, PairsBeforeTheFailureStay) {
    PyValue d = D({});
    // The pairs are applied one by one, not checked up front: ('a', 1) is stored before the
    // three-element tuple fails, and nothing is rolled back.
    auto r = dict_update(d, L({T({S("a"), I(1)}), T({S("b"), I(2), I(3)})}));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), (PyError{ErrorKind::Value, "dictionary update sequence element has length 3; 2 is required"}));
    EXPECT_EQ(repr_value(d), "{'a': 1}");
    // Any iterable of length two can serve as a pair, so the string 'xy' gives key 'x' and value
    // 'y'.
    ASSERT_TRUE(dict_update(d, L({S("xy")})).has_value());
    EXPECT_EQ(repr_value(d), "{'a': 1, 'x': 'y'}");
    // An element that can't be iterated and an argument that can't be iterated give different
    // messages, so the two checks must stay apart.
    EXPECT_EQ(dict_update(d, L({I(5)})).error(), (PyError{ErrorKind::Type, "object is not iterable"}));
    EXPECT_EQ(dict_update(d, I(5)).error(), (PyError{ErrorKind::Type, "'object' is not a mapping"}));
}

TEST(DictIndex, FirstEqualKeyWinsAsInALinearSearch) {
    // 2^53 and 2^53 + 1 differ as ints but both equal the float 2.0^53: the earlier key wins.
    std::vector<ValuePair> entries;
    // These keys take positions 0 to 19, so the four entries added after them sit at 20 to 23. The
    // lookups below return positions, not values.
    for (int i = 0; i < 20; ++i) entries.emplace_back(I(1000 + i), I(i));
    entries.emplace_back(I(9007199254740993), S("odd"));
    entries.emplace_back(I(9007199254740992), S("even"));
    entries.emplace_back(L({I(1)}), S("list"));
    entries.emplace_back(make_mpf_value(7.0), S("mpf"));
    PyValue d = make_dict(std::move(entries));
    auto& dict = d.as<PyDict>();
    // The float equals both large keys, so the odd one at 20 wins by position. The integer probe
    // on the next line is compared exactly and has to pass over 20 to reach 21.
    EXPECT_EQ(dict.find(F(9007199254740992.0)), 20u);
    EXPECT_EQ(dict.find(I(9007199254740992)), 21u);
    // A list is a valid key for this lookup and is compared element by element, so [1.0] finds
    // [1].
    EXPECT_EQ(dict.find(L({F(1.0)})), 22u);
    EXPECT_EQ(dict.find(I(7)), 23u);
    // Equality crosses kinds: Fraction(1005, 1) finds the int 1005 at position 5, and the complex
    // 1010 + 0j finds 1010 at position 10. The hash of a number therefore must not depend on its
    // kind.
    EXPECT_EQ(dict.find(Frac(1005, 1)), 5u);
    EXPECT_EQ(dict.find(C(1010, 0)), 10u);
    EXPECT_EQ(dict.find(B(true)), KeyIndex::npos);
    // True, 1, 1.0 and Fraction(1) are one key.
    PyValue e = D({});
    // Ten unrelated keys come first, so the shared key is the eleventh entry and the last one.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(set_item(e, I(100 + i), I(i)).has_value());
    ASSERT_TRUE(set_item(e, B(true), S("t")).has_value());
    ASSERT_TRUE(set_item(e, F(1.0), S("f")).has_value());
    ASSERT_TRUE(set_item(e, Frac(1, 1), S("q")).has_value());
    EXPECT_EQ(e.as<PyDict>().entries.size(), 11u);
    // The first key stored is kept, hence True, while each later assignment through an equal key
    // replaces only the value, hence 'q'.
    EXPECT_EQ(repr_value(e.as<PyDict>().entries.back().first), "True");
    EXPECT_EQ(repr_value(e.as<PyDict>().entries.back().second), "'q'");
}

// Fixture type for the power table alone.
class Power : public ::testing::TestWithParam<OpCase> {};
TEST_P(Power, Result) { check(GetParam().run(), GetParam().expect); }
// The kinds of the operands choose the rule as much as their values do. 2 ** -1 is the float 0.5,
// but 2 ** Fraction(-3, 1) stays exact as Fraction(1, 8), and 4 ** 1/2 in Fractions becomes the
// float 2.0. The exponent INT64_MAX on base -1 must be settled without multiplying that many
// times. 0.0 ** -1 is a zero division, whereas 0.0 ** -inf is infinity. A negative mpf takes the
// int exponent 3 but refuses the float 1e10, although that is a whole number.
INSTANTIATE_TEST_SUITE_P(
    Operators, Power,
    ::testing::Values(
        OpCase{"two_62", [] { return pow_values(I(2), I(62)); }, Val(Kind::Int, "4611686018427387904")},
        OpCase{"two_63", [] { return pow_values(I(2), I(63)); }, Val(Kind::BigInt, "9223372036854775808")},
        OpCase{"two_64", [] { return pow_values(I(2), I(64)); }, Val(Kind::BigInt, "18446744073709551616")},
        OpCase{"zero_zero", [] { return pow_values(I(0), I(0)); }, Val(Kind::Int, "1")},
        OpCase{"minus_one_odd", [] { return pow_values(I(-1), I(i64_max)); }, Val(Kind::Int, "-1")},
        OpCase{"minus_one_huge", [] { return pow_values(I(-1), Pow(10, 30)); }, Val(Kind::Int, "1")},
        OpCase{"zero_negative", [] { return pow_values(I(0), I(-1)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"two_negative", [] { return pow_values(I(2), I(-1)); }, Val(Kind::Float, "0.5")},
        OpCase{"past_bit_limit", [] { return pow_values(I(2), I(4194305)); },
               Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
        OpCase{"exponent_2_32", [] { return pow_values(I(2), Pow(2, 32)); },
               Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
        OpCase{"big_exponent", [] { return pow_values(I(2), Pow(2, 64)); },
               Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
        OpCase{"big_base_negative", [] { return pow_values(Pow(2, 64), I(-1)); },
               Val(Kind::Float, "5.421010862427522e-20")},
        OpCase{"float_zero_negative", [] { return pow_values(F(0.0), I(-1)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"float_zero_minus_inf", [] { return pow_values(F(0.0), F(-INFINITY)); }, Val(Kind::Float, "inf")},
        OpCase{"complex_zero_negative", [] { return pow_values(C(0, 0), I(-1)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"complex_zero_zero", [] { return pow_values(C(0, 0), I(0)); }, Val(Kind::Complex, "(1+0j)")},
        OpCase{"one_nan", [] { return pow_values(F(1.0), F(NAN)); }, Val(Kind::Float, "1.0")},
        OpCase{"nan_zero", [] { return pow_values(F(NAN), I(0)); }, Val(Kind::Float, "1.0")},
        OpCase{"float_overflow", [] { return pow_values(F(10.0), I(400)); }, Err(ErrorKind::Overflow)},
        OpCase{"minus_inf_half", [] { return pow_values(F(-INFINITY), F(0.5)); }, Val(Kind::Complex, "(inf+infj)")},
        OpCase{"cube_root_negative", [] { return pow_values(I(-8), truediv_values(I(1), I(3)).value()); },
               Val(Kind::Complex, "(1.0000000000000002+1.7320508075688772j)")},
        OpCase{"negative_float_cube", [] { return pow_values(F(-8.0), F(3.0)); }, Val(Kind::Float, "-512.0")},
        OpCase{"fraction_square", [] { return pow_values(Frac(2, 3), I(2)); }, Val(Kind::Fraction, "Fraction(4, 9)")},
        OpCase{"fraction_negative", [] { return pow_values(Frac(2, 3), I(-2)); },
               Val(Kind::Fraction, "Fraction(9, 4)")},
        OpCase{"fraction_zero_power", [] { return pow_values(Frac(2, 3), I(0)); },
               Val(Kind::Fraction, "Fraction(1, 1)")},
        OpCase{"fraction_zero_negative", [] { return pow_values(Frac(0, 1), I(-1)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"fraction_power_limit", [] { return pow_values(Frac(1, 2), I(100001)); },
               Err(ErrorKind::Unsupported, "an exact power beyond 100000")},
        OpCase{"fraction_half_power", [] { return pow_values(Frac(4, 1), Frac(1, 2)); }, Val(Kind::Float, "2.0")},
        OpCase{"int_whole_fraction", [] { return pow_values(I(2), Frac(3, 1)); }, Val(Kind::Int, "8")},
        OpCase{"int_negative_fraction", [] { return pow_values(I(2), Frac(-3, 1)); },
               Val(Kind::Fraction, "Fraction(1, 8)")},
        OpCase{"fraction_huge_exponent",
               [] { return pow_values(I(2), make_fraction(Rational(BigInt(BigInt(1) << 70)))); },
               Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
        OpCase{"complex_square", [] { return pow_values(C(1, 1), I(2)); }, Val(Kind::Complex, "2j")},
        OpCase{"complex_overflow", [] { return pow_values(C(1e200, 0), I(2)); }, Err(ErrorKind::Overflow)},
        OpCase{"str_power", [] { return pow_values(S("a"), I(2)); },
               Err(ErrorKind::Type, "unsupported operand for **")},
        OpCase{"mpf_negative_half", [] { return pow_values(make_mpf_value(-8), F(0.5)); },
               Err(ErrorKind::Unsupported, "a complex power (mpc) of a negative mpf")},
        OpCase{"mpf_negative_huge", [] { return pow_values(make_mpf_value(-8), F(1e10)); },
               Err(ErrorKind::Unsupported, "a complex power (mpc) of a negative mpf")},
        OpCase{"mpf_negative_cube", [] { return pow_values(make_mpf_value(-8), I(3)); }, Val(Kind::Float, "-512.0")},
        OpCase{"mpf_zero_negative_half", [] { return pow_values(make_mpf_value(0), F(-0.5)); },
               Err(ErrorKind::ZeroDivision)},
        OpCase{"mpf_zero_negative_one", [] { return pow_values(make_mpf_value(0), I(-1)); },
               Err(ErrorKind::ZeroDivision)},
        OpCase{"mpf_zero_half", [] { return pow_values(make_mpf_value(0), F(0.5)); }, Val(Kind::Float, "0.0")}),
    case_name);

TEST(Power, LargestAllowedPowerAndNoWorkUnits) {
    // This is the largest power of two accepted; exponent 4194305 is refused in the table above.
    // The result is a one followed by 4194304 zero bits, so its length is one more than the
    // exponent.
    ValueResult r = pow_values(I(2), I(4194304));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(bigint_bit_length(r.value().as<PyBigInt>().value), 4194305u);
    uint64_t before = work_limit().counter;
    // Powers leave the work counter untouched, in contrast to the additions measured earlier,
    // which charge a unit each. A thousand rounds would show up even a rare charge.
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(pow_values(I(3), I(2)).has_value());
    EXPECT_EQ(work_limit().counter, before);
}

// Floor division and modulo share one table because each result has to fit the other: quotient *
// divisor + remainder gives back the dividend.
class FloorDivision : public ::testing::TestWithParam<OpCase> {};
TEST_P(FloorDivision, Result) { check(GetParam().run(), GetParam().expect); }
// Quotients round down and not towards zero, and the remainder takes the divisor's sign: -7 // 2
// is -4 and -7 % 2 is 1, since -4 * 2 + 1 = -7. That differs from the / and % of C++, so a
// correction is needed when the signs differ. A zero float remainder takes the divisor's sign too,
// giving -0.0 for 0.0 % -3.0. INT64_MIN with -1 needs its own path, because both C++ operators are
// undefined there: the quotient 2^63 becomes a BigInt and the remainder is 0.
INSTANTIATE_TEST_SUITE_P(
    Operators, FloorDivision,
    ::testing::Values(
        OpCase{"pp_div", [] { return floordiv_values(I(7), I(2)); }, Val(Kind::Int, "3")},
        OpCase{"np_div", [] { return floordiv_values(I(-7), I(2)); }, Val(Kind::Int, "-4")},
        OpCase{"pn_div", [] { return floordiv_values(I(7), I(-2)); }, Val(Kind::Int, "-4")},
        OpCase{"nn_div", [] { return floordiv_values(I(-7), I(-2)); }, Val(Kind::Int, "3")},
        OpCase{"pp_mod", [] { return mod_values(I(7), I(2)); }, Val(Kind::Int, "1")},
        OpCase{"np_mod", [] { return mod_values(I(-7), I(2)); }, Val(Kind::Int, "1")},
        OpCase{"pn_mod", [] { return mod_values(I(7), I(-2)); }, Val(Kind::Int, "-1")},
        OpCase{"nn_mod", [] { return mod_values(I(-7), I(-2)); }, Val(Kind::Int, "-1")},
        OpCase{"bools", [] { return floordiv_values(B(true), B(true)); }, Val(Kind::Int, "1")},
        OpCase{"int_mod_zero", [] { return mod_values(I(5), I(0)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"int_div_zero", [] { return floordiv_values(I(5), I(0)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"float_mod_zero", [] { return mod_values(F(5.0), F(0.0)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"int_mod_float_zero", [] { return mod_values(I(5), F(0.0)); }, Err(ErrorKind::ZeroDivision)},
        OpCase{"float_div", [] { return floordiv_values(F(7.5), I(2)); }, Val(Kind::Float, "3.0")},
        OpCase{"negative_float_div", [] { return floordiv_values(F(-7.5), I(2)); }, Val(Kind::Float, "-4.0")},
        OpCase{"negative_float_mod", [] { return mod_values(F(-7.5), I(2)); }, Val(Kind::Float, "0.5")},
        OpCase{"float_mod_negative", [] { return mod_values(F(7.5), I(-2)); }, Val(Kind::Float, "-0.5")},
        OpCase{"zero_mod_negative", [] { return mod_values(F(0.0), F(-3.0)); }, Val(Kind::Float, "-0.0")},
        OpCase{"negative_zero_div", [] { return floordiv_values(F(-0.0), F(5.0)); }, Val(Kind::Float, "-0.0")},
        OpCase{"big_div_exact", [] { return floordiv_values(Pow(2, 70), I(3)); },
               Val(Kind::BigInt, "393530540239137101141")},
        OpCase{"big_mod", [] { return mod_values(Pow(2, 70), I(3)); }, Val(Kind::Int, "1")},
        OpCase{"negative_big_mod", [] { return mod_values(neg_value(Pow(2, 70)).value(), I(3)); }, Val(Kind::Int, "2")},
        OpCase{"min_div_minus_one", [] { return floordiv_values(I(i64_min), I(-1)); },
               Val(Kind::BigInt, "9223372036854775808")},
        OpCase{"min_mod_minus_one", [] { return mod_values(I(i64_min), I(-1)); }, Val(Kind::Int, "0")},
        OpCase{"str_mod", [] { return mod_values(S("a"), I(2)); }, Err(ErrorKind::Type, "unsupported operand for %")},
        OpCase{"complex_div", [] { return floordiv_values(C(1, 1), I(2)); },
               Err(ErrorKind::Type, "unsupported operand for //")},
        OpCase{"fraction_div", [] { return floordiv_values(Frac(7, 2), I(1)); }, Val(Kind::Int, "3")},
        OpCase{"fraction_mod", [] { return mod_values(Frac(7, 2), I(1)); }, Val(Kind::Fraction, "Fraction(1, 2)")},
        OpCase{"whole_fraction_mod", [] { return mod_values(Frac(3, 1), I(2)); },
               Val(Kind::Fraction, "Fraction(1, 1)")},
        OpCase{"fraction_mod_float", [] { return mod_values(Frac(1, 2), F(0.25)); }, Val(Kind::Float, "0.0")},
        OpCase{"fraction_mod_mpf", [] { return mod_values(Frac(1, 2), make_mpf_value(0.25)); },
               Err(ErrorKind::Type, "unsupported operand for %")},
        OpCase{"mpf_mod_int", [] { return mod_values(make_mpf_value(7.5), I(2)); }, Val(Kind::Float, "1.5")}),
    case_name);

// Fixture type for the Fraction() calls; the arguments are passed as an array, whose length tells
// the one-argument form from the two-argument form.
class FractionBuiltin : public ::testing::TestWithParam<OpCase> {};
TEST_P(FractionBuiltin, Result) { check(GetParam().run(), GetParam().expect); }
INSTANTIATE_TEST_SUITE_P(Calls, FractionBuiltin,
                         ::testing::Values(OpCase{"tenth",
                                                  [] {
                                                      // The conversion is exact, so the result is the
                                                      // binary value behind 0.1, with denominator 2^55,
                                                      // and not 1/10.
                                                      PyValue a[] = {F(0.1)};
                                                      return builtin_fraction(a);
                                                  },
                                                  Val(Kind::Fraction, "Fraction(3602879701896397, 36028797018963968)")},
                                           OpCase{"half",
                                                  [] {
                                                      PyValue a[] = {F(0.5)};
                                                      return builtin_fraction(a);
                                                  },
                                                  Val(Kind::Fraction, "Fraction(1, 2)")},
                                           OpCase{"nan",
                                                  [] {
                                                      // NaN and infinity are both refused, but with
                                                      // different error kinds: Value here and Overflow for
                                                      // infinity.
                                                      PyValue a[] = {F(NAN)};
                                                      return builtin_fraction(a);
                                                  },
                                                  Err(ErrorKind::Value, "cannot convert NaN to integer ratio")},
                                           OpCase{"infinity",
                                                  [] {
                                                      PyValue a[] = {F(INFINITY)};
                                                      return builtin_fraction(a);
                                                  },
                                                  Err(ErrorKind::Overflow)},
                                           OpCase{"float_numerator",
                                                  [] {
                                                      // A float is accepted as the only argument but not
                                                      // as the numerator of a pair.
                                                      PyValue a[] = {F(1.5), I(2)};
                                                      return builtin_fraction(a);
                                                  },
                                                  Err(ErrorKind::Type, "unsupported operand for Fraction")},
                                           OpCase{"list",
                                                  [] {
                                                      PyValue a[] = {L({I(1)})};
                                                      return builtin_fraction(a);
                                                  },
                                                  Err(ErrorKind::Type,
                                                      "argument should be a string or a Rational instance")},
                                           OpCase{"zero_denominator",
                                                  [] {
                                                      PyValue a[] = {I(1), I(0)};
                                                      return builtin_fraction(a);
                                                  },
                                                  Err(ErrorKind::ZeroDivision)},
                                           OpCase{"whole_stays_fraction",
                                                  [] {
                                                      // 4/2 is reduced to 2/1 and still stays a Fraction;
                                                      // the kind doesn't change because the denominator is
                                                      // 1.
                                                      PyValue a[] = {I(4), I(2)};
                                                      return builtin_fraction(a);
                                                  },
                                                  Val(Kind::Fraction, "Fraction(2, 1)")},
                                           OpCase{"fraction_over_fraction",
                                                  [] {
                                                      // Two arguments are divided, whatever their own
                                                      // denominators: (1/2) / (3/4) = 4/6, which reduces
                                                      // to 2/3.
                                                      PyValue a[] = {Frac(1, 2), Frac(3, 4)};
                                                      return builtin_fraction(a);
                                                  },
                                                  Val(Kind::Fraction, "Fraction(2, 3)")},
                                           OpCase{"text",
                                                  [] {
                                                      // Blanks around the text are ignored and decimals
                                                      // are read exactly: 1.5 is 15/10, reduced to 3/2.
                                                      PyValue a[] = {S(" 1.5 ")};
                                                      return builtin_fraction(a);
                                                  },
                                                  Val(Kind::Fraction, "Fraction(3, 2)")},
                                           OpCase{"bad_text",
                                                  [] {
                                                      // A sign is not accepted on the denominator, and the
                                                      // message quotes the text as it was given.
                                                      PyValue a[] = {S("1/-2")};
                                                      return builtin_fraction(a);
                                                  },
                                                  Err(ErrorKind::Value, "Invalid literal for Fraction: '1/-2'")},
                                           OpCase{"big",
                                                  [] {
                                                      // The numerator is not held to 64 bits, so 2^70
                                                      // passes through unchanged over a denominator of 1.
                                                      PyValue a[] = {Pow(2, 70)};
                                                      return builtin_fraction(a);
                                                  },
                                                  Val(Kind::Fraction, "Fraction(1180591620717411303424, 1)")}),
                         case_name);

// Fixture type for the factorial table.
class Factorial : public ::testing::TestWithParam<OpCase> {};
TEST_P(Factorial, Result) { check(GetParam().run(), GetParam().expect); }
// 20! is the last factorial that fits 64 bits, so 21! is where the kind changes to BigInt. Bools
// are refused although arithmetic counts True as 1, and 5.0 is refused although it is whole: the
// kind decides, not the value. 200001 is the first argument past the size limit.
INSTANTIATE_TEST_SUITE_P(
    Calls, Factorial,
    ::testing::Values(OpCase{"zero", [] { return math_factorial(I(0)); }, Val(Kind::Int, "1")},
                      OpCase{"one", [] { return math_factorial(I(1)); }, Val(Kind::Int, "1")},
                      OpCase{"twenty", [] { return math_factorial(I(20)); }, Val(Kind::Int, "2432902008176640000")},
                      OpCase{"twenty_one", [] { return math_factorial(I(21)); },
                             Val(Kind::BigInt, "51090942171709440000")},
                      OpCase{"past_limit", [] { return math_factorial(I(200001)); },
                             Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
                      OpCase{"bool", [] { return math_factorial(B(true)); },
                             Err(ErrorKind::Type, "factorial() only accepts integral values")},
                      OpCase{"float", [] { return math_factorial(F(5.0)); },
                             Err(ErrorKind::Type, "factorial() only accepts integral values")},
                      OpCase{"negative", [] { return math_factorial(I(-1)); },
                             Err(ErrorKind::Value, "factorial() not defined for negative values")}),
    case_name);

TEST(Factorial, LargestAllowed) {
    // The argument is one below the refused 200001 of the table. Only success and the kind are
    // checked, as the number is far too long to write out.
    ValueResult r = math_factorial(I(200000));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r.value().kind(), Kind::BigInt);
}

TEST(Rationals, Contracts) {
    // Results come back in lowest terms, with the sign on the numerator and zero held as 0/1, so
    // equal numbers have equal parts.
    EXPECT_EQ(rational_from_ints(4, 6), Rational(BigInt(2), BigInt(3)));
    EXPECT_EQ(rational_from_ints(-4, 6), Rational(BigInt(-2), BigInt(3)));
    EXPECT_EQ(rational_from_ints(0, 5).denominator(), 1);
    // Swapping the parts of -2/3 would leave the sign on the denominator; it has to move up to
    // give -3/2.
    EXPECT_EQ(rational_reciprocal(rational_from_ints(-2, 3)), rational_from_ints(-3, 2));
    // Truncation goes towards zero, so -3.5 becomes -3, where floor division would give -4.
    EXPECT_EQ(rational_trunc(rational_from_ints(-7, 2)), rational_from_ints(-3, 1));
    EXPECT_EQ(rational_trunc(rational_from_ints(7, 2)), rational_from_ints(3, 1));
    // The remainder goes with truncation: -7/2 - (-3) * 1 = -1/2, which keeps the dividend's sign.
    // mod_values follows the divisor's sign instead, so the two can't be swapped.
    EXPECT_EQ(rational_rem(rational_from_ints(-7, 2), rational_from_ints(1, 1)), rational_from_ints(-1, 2));
    EXPECT_EQ(rational_pow(Rational(), 0), rational_from_ints(1, 1));
    EXPECT_EQ(rational_pow(rational_from_ints(2, 3), 3), rational_from_ints(8, 27));
    // The magnitude of INT64_MIN has no 64-bit form, so negating it before widening would
    // overflow.
    EXPECT_EQ(rational_from_ints(INT64_MIN, 1).numerator(), BigInt("-9223372036854775808", 10));
    // Coefficients run from the constant term upwards: 1 + 0 * 1/2 + 2 * 1/4 = 3/2. Read the other
    // way round they would give 9/4.
    EXPECT_EQ(eval_rational_poly({rational_from_ints(1, 1), rational_from_ints(0, 1), rational_from_ints(2, 1)},
                                 rational_from_ints(1, 2)),
              rational_from_ints(3, 2));
    // Both ends are included, so 1 to 20 gives 20!. A range whose start lies past its end is empty
    // and yields 1, the neutral factor.
    EXPECT_EQ(range_product(1, 20), BigInt("2432902008176640000", 10));
    EXPECT_EQ(range_product(5, 4), 1);
}

}  // namespace
}  // namespace tal::py::test

namespace tal::py::test {
namespace {

// Values of every hashable and unhashable sort, many of them equal across kinds.
ValueVector mixed_values() {
    ValueVector v;
    // Each round adds twelve values, 480 in all. The cycles have different lengths, so the same
    // number keeps turning up in other kinds and at other distances.
    for (int i = 0; i < 40; ++i) {
        v.push_back(I(i % 13));
        v.push_back(F((i % 17) * 0.5));
        v.push_back(Frac(i % 11, 2));
        // Every third complex has a zero imaginary part and so can equal a plain number; the
        // others equal none of the real ones.
        v.push_back(C(i % 7, (i % 3) == 0 ? 0.0 : 1.0));
        v.push_back(B(i % 2 == 0));
        v.push_back(S(i % 5 == 0 ? "a" : "b"));
        v.push_back(T({I(i % 4), F(1.0)}));
        v.push_back(L({I(i % 3)}));
        v.push_back(make_mpf_value((i % 9) * 0.25));
        // Both branches stand for 2^70, which a double holds exactly, so the BigInt and the float
        // must be treated as one key.
        v.push_back(i % 6 == 0 ? Pow(2, 70) : F(std::ldexp(1.0, 70)));
        // 2^53, 2^53 + 1 and 2^53 + 2 lie where doubles stop telling neighbouring integers apart.
        // They may share a hash but must remain three different items.
        v.push_back(I(9007199254740992 + (i % 3)));
        v.push_back(F(NAN));
    }
    return v;
}

TEST(HashIndex, DedupMatchesTheLinearRule) {
    ValueVector items = mixed_values();
    // This is the plain quadratic rule used as the reference: an item is kept only if it equals
    // nothing kept before it. values_equal is the judge on every pair, so NaN needs no special
    // handling here.
    ValueVector expected;
    for (const PyValue& item : items) {
        bool seen = false;
        for (const PyValue& kept : expected) seen = seen || values_equal(kept, item);
        if (!seen) expected.push_back(item);
    }
    ValueVector got = dedup_values(items);
    // Comparing the texts checks order and also which of several equal items survived, since 1,
    // 1.0 and True print differently. It also works for NaN, for which a comparison by equality
    // could fail.
    EXPECT_EQ(repr_value(make_list(got)), repr_value(make_list(expected)));
}

TEST(HashIndex, DictLookupMatchesTheLinearRule) {
    ValueVector items = mixed_values();
    std::vector<ValuePair> entries;
    // The local vector is kept after the dict is built from it, because the reference search below
    // walks it.
    for (size_t i = 0; i < items.size(); ++i) entries.emplace_back(items[i], I(static_cast<int64_t>(i)));
    // Repeated keys too: the first equal one must win. The maker refuses repeats, so the object is
    // built directly, as the runtime's throw-away indexes are.
    PyValue d = PyValue::adopt(Kind::Dict, new PyDict(entries));
    const auto& dict = d.as<PyDict>();
    for (const PyValue& probe : items) {
        // Starting from npos, the search stops at the first equal key. If a probe equals no key,
        // not even itself, the index has to report npos as well.
        size_t expected = KeyIndex::npos;
        for (size_t i = 0; i < entries.size() && expected == KeyIndex::npos; ++i)
            if (values_equal(entries[i].first, probe)) expected = i;
        EXPECT_EQ(dict.find(probe), expected) << repr_value(probe);
    }
}

}  // namespace
}  // namespace tal::py::test

namespace tal::py::test {
namespace {

TEST(HashIndex, ReindexAfterEntriesChangeDirectly) {
    PyValue d = D({});
    // Keys "0" to "39" are inserted in order, so at first each key's number is also its position.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(set_item(d, S(std::to_string(i).c_str()), I(i)).has_value());
    auto& dict = d.as<PyDict>();
    // Erasing from the vector directly goes round the index, which still holds the old positions.
    // reindex() must come before any lookup or insertion, or positions would be off by five.
    dict.entries.erase(dict.entries.begin(), dict.entries.begin() + 5);
    dict.reindex();
    // Every remaining key has moved down by five, so "5" is now at 0 and the erased "0" is gone.
    EXPECT_EQ(dict.find(S("5")), 0u);
    EXPECT_EQ(dict.find(S("0")), KeyIndex::npos);
    // "39" now sits at 34 and must be updated there, while "new" is appended at 35. That makes 40
    // - 5 + 1 = 36 entries; a stale index would add a second "39" or write to the wrong entry.
    ASSERT_TRUE(set_item(d, S("39"), I(-1)).has_value());
    ASSERT_TRUE(set_item(d, S("new"), I(0)).has_value());
    EXPECT_EQ(dict.entries.size(), 36u);
    EXPECT_EQ(dict.find(S("new")), 35u);
    EXPECT_EQ(repr_value(dict.entries[34].second), "-1");
}

}  // namespace
}  // namespace tal::py::test

namespace tal::py::test {
namespace {

// Equal keys given at construction stay findable in position order while the index doubles
// several times under later insertions.
TEST(HashIndex, GrowingKeepsTheFirstEqualKey) {
    std::vector<ValuePair> entries;
    for (int i = 0; i < 12; ++i) entries.emplace_back(I(i % 6), I(i));  // 0..5 twice
    // This float takes position 12 and is the third key equal to 2, after positions 2 and 8.
    entries.emplace_back(F(2.0), I(100));
    PyValue d = PyValue::adopt(Kind::Dict, new PyDict(entries));  // the maker refuses repeats
    // The 13 entries above come first, so key "kN" lands at position 13 + N. All of these are
    // strings and equal none of the numbers.
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(set_item(d, S(("k" + std::to_string(i)).c_str()), I(i)).has_value());
    const auto& dict = d.as<PyDict>();
    // Each number k sits at k and again at k + 6. Rehashing during growth could easily swap such
    // equals, so the lower position is checked after all insertions.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(dict.find(I(k)), static_cast<size_t>(k)) << k;
    EXPECT_EQ(dict.find(B(true)), 1u);
    // Even though position 12 holds a key of the very same kind, the int at position 2 wins,
    // because only position counts.
    EXPECT_EQ(dict.find(F(2.0)), 2u);
    for (int i = 0; i < 3000; i += 37) EXPECT_EQ(dict.find(S(("k" + std::to_string(i)).c_str())), 13u + i);
    EXPECT_EQ(dict.find(S("k3000")), KeyIndex::npos);
    // Assignment follows the same rule as lookup: it writes to the first equal key, at position 3,
    // and leaves the repeat at 9 alone. Nothing is appended, so the size stays 13 + 3000.
    ASSERT_TRUE(set_item(d, F(3.0), I(-1)).has_value());
    EXPECT_EQ(dict.entries[3].second.as_int(), -1);
    EXPECT_EQ(dict.entries.size(), 3013u);
}

TEST(HashIndex, SetGrowsWithUnhashableItems) {
    PyValue s = make_set({});
    auto& set = s.as<PySet>();
    for (int i = 0; i < 500; ++i) {
        // Every fiftieth item is a list, which has no hash in Python, and the rest are strings.
        // Exactly one new item goes in per round, so item i sits at position i.
        EXPECT_TRUE(set.add(i % 50 == 0 ? L({I(i)}) : S(std::to_string(i).c_str())));
        if (i % 50 != 0) {
            // Adding the same text again straight away checks that the index knows the new item at
            // once, also in the rounds where it has just grown.
            EXPECT_FALSE(set.add(S(std::to_string(i).c_str())));
        }
    }
    // This is a different list object with equal contents, so lists have to be compared by value
    // and not by identity.
    EXPECT_FALSE(set.add(L({I(100)})));
    EXPECT_EQ(set.find(L({I(100)})), 100u);
    EXPECT_EQ(set.find(S("499")), 499u);
    // 100 is a multiple of 50, so it went in as the list [100] and never as a string; the text
    // "100" must not match it.
    EXPECT_EQ(set.find(S("100")), KeyIndex::npos);
    EXPECT_EQ(set.items.size(), 500u);
}

}  // namespace
}  // namespace tal::py::test
