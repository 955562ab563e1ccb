// Numeric conversions, equality, ordering and the arbitrary-precision float kind.
#include "py_test_util.hpp"

#include "tal/py/containers.hpp"
#include "tal/py/pyfrac.hpp"
#include "tal/py/sort.hpp"

#include <cmath>

namespace tal::py::test {
namespace {

TEST(ToFloat, RoundsBigIntegersToNearest) {
    // 2^53 + 1 lies halfway between the doubles 2^53 and 2^53 + 2, and the tie goes to the even
    // significand, 2^53. The same number is built through Big and through I, so both ways of
    // making an integer must round alike.
    EXPECT_EQ(to_float(Big("9007199254740993")).value(), 9007199254740992.0);
    EXPECT_EQ(to_float(I(9007199254740993)).value(), 9007199254740992.0);
    // Halfway cases go to the even neighbour; above half goes up.
    EXPECT_EQ(to_float(Big("36893488147419107328")).value(), 36893488147419103232.0);  // 2^65 + 2^12
    // Neighbouring doubles just above 2^65 are 2^13 = 8192 apart, so 2^65 + 4096 is the exact
    // midpoint. One more than that must round up to 2^65 + 8192, which fails if the low bits are
    // dropped before the tie is judged.
    EXPECT_EQ(to_float(Big("36893488147419107329")).value(), 36893488147419111424.0);
    // An integer too large for a double is an Overflow error, while the oversized fraction
    // 10^400/3 below converts to infinity without an error. Callers of to_float therefore have to
    // expect both outcomes.
    auto over = to_float(Pow(2, 1024));
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().kind, ErrorKind::Overflow);
    PyValue huge = make_fraction(Rational(bigint_pow(BigInt(10), 400), BigInt(3)));
    EXPECT_EQ(to_float(huge).value(), INFINITY);
    // Text is not parsed as a number here, and a complex value is refused even when its imaginary
    // part is zero.
    EXPECT_EQ(to_float(S("1")).error(), (PyError{ErrorKind::Type, "a number is required"}));
    EXPECT_EQ(to_float(C(1, 0)).error(), (PyError{ErrorKind::Type, "a number is required"}));
}

TEST(FractionToFloat, IsCorrectlyRounded) {
    EXPECT_EQ(fraction_to_float(rational_from_ints(1, 3)), 0.3333333333333333);
    EXPECT_EQ(fraction_to_float(rational_from_ints(1, 10)), 0.1);
    EXPECT_EQ(fraction_to_float(rational_from_ints(-7, 2)), -3.5);
    // 2^-1074 is the smallest subnormal; a third of it rounds to zero, two thirds up to it.
    BigInt tiny = bigint_pow(BigInt(2), 1074);
    EXPECT_EQ(fraction_to_float(Rational(BigInt(2), BigInt(tiny * 3))), 5e-324);
    EXPECT_EQ(fraction_to_float(Rational(BigInt(1), BigInt(tiny * 3))), 0.0);
    // Exactly half of the smallest subnormal ties to the even zero.
    EXPECT_EQ(fraction_to_float(Rational(BigInt(1), BigInt(tiny * 2))), 0.0);
    // 3 / (2 * 2^1074) is one and a half units of the smallest subnormal, a tie between one and
    // two units. Two is even, so the result is 2 * 2^-1074, printed as 1e-323.
    EXPECT_EQ(fraction_to_float(Rational(BigInt(3), BigInt(tiny * 2))), 1e-323);
}

TEST(FloatToRational, GivesTheExactBinaryValue) {
    // The double nearest to 0.1 is 3602879701896397 / 2^55, slightly more than one tenth. The
    // conversion keeps that binary value and does not look for the short decimal, which is why
    // comparisons between 0.1 and 1/10 further down come out unequal.
    Rational r = float_to_rational(0.1).value();
    EXPECT_EQ(r.numerator().get_str() + "/" + r.denominator().get_str(), "3602879701896397/36028797018963968");
    // 2.5e20 is 5^21 * 2^19, and 5^21 fits in 53 bits, so the double holds it exactly and the
    // rational is a whole number.
    EXPECT_EQ(float_to_rational(-2.5e20).value(), Rational(BigInt("-250000000000000000000", 10)));
    EXPECT_EQ(float_to_rational(NAN).error(), (PyError{ErrorKind::Value, "cannot convert NaN to integer ratio"}));
    EXPECT_EQ(float_to_rational(-INFINITY).error().kind, ErrorKind::Overflow);
}

TEST(BigintToI64, AcceptsTheWholeSignedRange) {
    // The signed 64-bit range is lopsided: -2^63 fits but +2^63 does not, so a check on the
    // magnitude alone would get one of these two wrong.
    EXPECT_EQ(bigint_to_i64(-bigint_pow(BigInt(2), 63)), INT64_MIN);
    EXPECT_FALSE(bigint_to_i64(bigint_pow(BigInt(2), 63)).has_value());
}

// One row of the table below. An empty value selects the error branch, where kind and message are
// compared; rows that succeed leave those two as unused fillers. The name becomes part of the
// test's name, so it has to be unique and made of letters, digits and underscores.
struct FractionTextCase {
    const char* name;
    const char* text;
    const char* value;  // "n/d", or empty when an error is expected
    ErrorKind kind;
    const char* message;
};
class ParseFraction : public ::testing::TestWithParam<FractionTextCase> {};
TEST_P(ParseFraction, ReadsOrRefuses) {
    const auto& c = GetParam();
    PyResult<Rational> r = parse_fraction(c.text);
    if (*c.value != '\0') {
        ASSERT_TRUE(r.has_value()) << error_debug_text(r.error());
        // Numerator and denominator are compared as text, so the result must be in lowest terms
        // with the sign on the numerator: 6/8 has to arrive as 3/4.
        EXPECT_EQ(r.value().numerator().get_str() + "/" + r.value().denominator().get_str(), c.value);
    } else {
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), (PyError{c.kind, c.message}));
    }
}
// The limit applies to the exponent after the digits behind the point are counted: 0.5e-100000 is
// 5 * 10^-100001 and is refused. A zero such as 0e100001 is refused too, so the size of the result
// does not matter. White space around the number is skipped, yet the error message quotes the text
// with its blanks, as in ' x '.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFraction,
    ::testing::Values(
        FractionTextCase{"signed_slash_with_blanks", " -3/4 ", "-3/4", {}, ""},
        FractionTextCase{"unicode_white_space",
                         "\xE2\x80\x83"
                         "6/8\xC2\xA0",
                         "3/4",
                         {},
                         ""},
        FractionTextCase{"exponent", "1.25e2", "125/1", {}, ""}, FractionTextCase{"point_first", ".5", "1/2", {}, ""},
        FractionTextCase{"point_last", "5.", "5/1", {}, ""},
        FractionTextCase{"negative_exponent", "+25E-3", "1/40", {}, ""},
        FractionTextCase{"exponent_past_limit", "1e100001", "", ErrorKind::Unsupported,
                         "a decimal exponent beyond 100000"},
        FractionTextCase{"zero_past_limit", "0e100001", "", ErrorKind::Unsupported, "a decimal exponent beyond 100000"},
        FractionTextCase{"fraction_digits_count", "0.5e-100000", "", ErrorKind::Unsupported,
                         "a decimal exponent beyond 100000"},
        FractionTextCase{"zero_denominator", "1/0", "", ErrorKind::ZeroDivision, ""},
        FractionTextCase{"signed_denominator", "1/-2", "", ErrorKind::Value, "Invalid literal for Fraction: '1/-2'"},
        FractionTextCase{"underscore", "1_000", "", ErrorKind::Value, "Invalid literal for Fraction: '1_000'"},
        FractionTextCase{"letters", "abc", "", ErrorKind::Value, "Invalid literal for Fraction: 'abc'"},
        FractionTextCase{"lone_point", ".", "", ErrorKind::Value, "Invalid literal for Fraction: '.'"},
        FractionTextCase{"bare_e", "1e", "", ErrorKind::Value, "Invalid literal for Fraction: '1e'"},
        FractionTextCase{"bare_e_sign", "1e+", "", ErrorKind::Value, "Invalid literal for Fraction: '1e+'"},
        FractionTextCase{"quoted_with_blanks", " x ", "", ErrorKind::Value, "Invalid literal for Fraction: ' x '"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseFraction, ExponentAtTheLimitConverts) {
    // The limit is inclusive: 100000 converts exactly, while 1e100001 in the table above is
    // refused.
    PyResult<Rational> r = parse_fraction("1e100000");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r.value().numerator(), bigint_pow(BigInt(10), 100000));
}

// The operands are stored as functions that build them, so no value exists until a test runs and
// each comparison gets freshly built objects. Two containers can then be equal only through their
// contents, not by being the same object.
struct EqualCase {
    const char* name;
    std::function<PyValue()> a, b;
    bool equal;
};
class Equality : public ::testing::TestWithParam<EqualCase> {};
// Operands of different kinds may be handled differently depending on which stands on the left, so
// each pair must give the same answer both ways.
TEST_P(Equality, BothOrders) {
    const auto& c = GetParam();
    EXPECT_EQ(values_equal(c.a(), c.b()), c.equal);
    EXPECT_EQ(values_equal(c.b(), c.a()), c.equal);
}
// The numeric rows fix where rounding happens. 2^53 + 1 equals the float 2^53, so an integer of
// that size is rounded to a double first, but 2^70 + 1 differs from the float 2^70, so larger ones
// are compared exactly. Likewise the float 0.1 is not 1/10, while the complex 0.1 equals it
// because there the fraction is rounded to a double.
INSTANTIATE_TEST_SUITE_P(
    Pairs, Equality,
    ::testing::Values(EqualCase{"true_float_one", [] { return B(true); }, [] { return F(1.0); }, true},
                      EqualCase{"int_rounded_to_double", [] { return I(9007199254740993); },
                                [] { return F(9007199254740992.0); }, true},
                      EqualCase{"big_int_exact", [] { return Pow(2, 70); }, [] { return F(std::ldexp(1.0, 70)); },
                                true},
                      EqualCase{"big_int_plus_one", [] { return Big("1180591620717411303425"); },
                                [] { return F(std::ldexp(1.0, 70)); }, false},
                      EqualCase{"half_fraction", [] { return F(0.5); }, [] { return Frac(1, 2); }, true},
                      EqualCase{"tenth_fraction", [] { return F(0.1); }, [] { return Frac(1, 10); }, false},
                      EqualCase{"complex_tenth_fraction", [] { return C(0.1, 0); }, [] { return Frac(1, 10); }, true},
                      EqualCase{"dicts_any_order",
                                [] {
                                    return D({{I(1), I(2)}, {I(3), I(4)}});
                                },
                                [] {
                                    // The same entries inserted in the opposite order, since
                                    // insertion order must not affect dict equality.
                                    return D({{I(3), I(4)}, {I(1), I(2)}});
                                },
                                true},
                      EqualCase{"dicts_other_value",
                                [] {
                                    return D({{I(1), I(2)}});
                                },
                                [] {
                                    return D({{I(1), I(3)}});
                                },
                                false},
                      EqualCase{"list_tuple",
                                [] {
                                    return L({I(1), I(2)});
                                },
                                [] {
                                    // Equal items are not enough: a list and a tuple differ by
                                    // kind.
                                    return T({I(1), I(2)});
                                },
                                false},
                      EqualCase{"sets_any_order",
                                [] {
                                    return St({I(1), I(2)});
                                },
                                [] {
                                    // The float 1.0 must be found as the integer 1 of the other
                                    // set, so equal numbers of different kinds have to count as
                                    // the same element.
                                    return St({I(2), F(1.0)});
                                },
                                true},
                      EqualCase{"nan_nan", [] { return F(NAN); }, [] { return F(NAN); }, false},
                      EqualCase{"zero_signs", [] { return F(-0.0); }, [] { return Frac(0, 1); }, true},
                      EqualCase{"str_bytes", [] { return S("\xC3\xA9"); }, [] { return S("\xC3\xA9"); }, true},
                      EqualCase{"mpf_int", [] { return make_mpf_value(3.0); }, [] { return I(3); }, true},
                      EqualCase{"none_zero", [] { return PyValue(); }, [] { return I(0); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Functions have no equality here, not even for one and the same heap object, in contrast to the
// list in the next test. The callable is null and is not called.
TEST(Equality, FunctionIsNotEqualToItself) {
    PyValue f = PyValue::adopt(Kind::Function, new PyFunction(nullptr));
    EXPECT_FALSE(values_equal(f, f));
    EXPECT_FALSE(is_same(f, f));
}

TEST(PyIdentity, SmallIntsOnly) {
    // Integers have no object of their own to compare, so identity follows Python's small-integer
    // cache: 256 is the same as 256, but two values of 257 are distinct.
    EXPECT_TRUE(is_same(I(256), I(256)));
    EXPECT_FALSE(is_same(I(257), I(257)));
    EXPECT_TRUE(is_same(I(-5), I(-5)));
    EXPECT_FALSE(is_same(F(1.0), F(1.0)));
    PyValue l = L({});
    // A cloned list is still identical to its source because identity follows the list object,
    // whereas two separately built empty lists are different objects.
    EXPECT_TRUE(is_same(l, clone_value(l)));
    EXPECT_FALSE(is_same(l, L({})));
}

// One comparison and its expected outcome. A null message marks a row that must succeed, and then
// kind is not read; otherwise result is not read and the error must match in both kind and
// message.
struct OrderCase {
    const char* name;
    std::function<PyResult<bool>()> run;
    bool result;
    ErrorKind kind;
    const char* message;  // null when a result is expected
};
class Ordering_ : public ::testing::TestWithParam<OrderCase> {};
TEST_P(Ordering_, LessThanAndLessEqual) {
    const auto& c = GetParam();
    PyResult<bool> r = c.run();
    if (c.message == nullptr) {
        ASSERT_TRUE(r.has_value()) << error_debug_text(r.error());
        EXPECT_EQ(r.value(), c.result);
    } else {
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), (PyError{c.kind, c.message}));
    }
}
// NaN against a small integer is simply false, but against 2^70 or a fraction it is an Unsupported
// error. Large numbers are compared without going through a double: 2^70 is below 2^70 + 1, and
// 2^2000, far outside the double range, is below infinity and does not overflow.
INSTANTIATE_TEST_SUITE_P(
    Pairs, Ordering_,
    ::testing::Values(
        OrderCase{"int_float", [] { return less_than(I(1), F(2.5)); }, true, {}, nullptr},
        OrderCase{"nan_int", [] { return less_than(F(NAN), I(1)); }, false, {}, nullptr},
        OrderCase{"nan_int_le", [] { return less_equal(F(NAN), I(1)); }, false, {}, nullptr},
        OrderCase{"nan_big", [] { return less_than(F(NAN), Pow(2, 70)); }, false, ErrorKind::Unsupported, "nan"},
        OrderCase{"nan_fraction", [] { return less_than(Frac(1, 2), F(NAN)); }, false, ErrorKind::Unsupported, "nan"},
        OrderCase{"str_str", [] { return less_than(S("a"), S("b")); }, true, {}, nullptr},
        OrderCase{"str_code_points", [] { return less_than(S("z"), S("\xC3\xA9")); }, true, {}, nullptr},
        OrderCase{"list_items",
                  [] {
                      // The first items tie, so the second pair, 2 against 3, decides.
                      return less_than(L({I(1), I(2)}), L({I(1), I(3)}));
                  },
                  true,
                  {},
                  nullptr},
        OrderCase{"list_prefix",
                  [] {
                      // When one list is a prefix of the other there is no differing item, and the
                      // shorter list comes first.
                      return less_than(L({I(1)}), L({I(1), I(0)}));
                  },
                  true,
                  {},
                  nullptr},
        OrderCase{"int_str", [] { return less_than(I(1), S("a")); }, false, ErrorKind::Type, "'<' not supported"},
        OrderCase{"list_tuple", [] { return less_than(L({}), T({})); }, false, ErrorKind::Type, "'<' not supported"},
        OrderCase{"proper_subset",
                  [] {
                      // For sets the operators test containment, not order: < means proper subset.
                      // That is why {1} < {1.0} is false and {1} <= {1.0} is true in the rows
                      // below.
                      return less_than(St({I(1)}), St({I(1), I(2)}));
                  },
                  true,
                  {},
                  nullptr},
        OrderCase{"set_not_proper", [] { return less_than(St({I(1)}), St({F(1.0)})); }, false, {}, nullptr},
        OrderCase{"subset_equal", [] { return less_equal(St({I(1)}), St({F(1.0)})); }, true, {}, nullptr},
        OrderCase{"set_int_le", [] { return less_equal(St({I(1)}), I(5)); }, false, ErrorKind::Type,
                  "unsupported operand for <="},
        OrderCase{"set_int_lt", [] { return less_than(I(5), St({})); }, false, ErrorKind::Type,
                  "unsupported operand for <"},
        OrderCase{"big_exact", [] { return less_than(Pow(2, 70), Big("1180591620717411303425")); }, true, {}, nullptr},
        OrderCase{"fraction_float_exact", [] { return less_than(F(0.1), Frac(1, 10)); }, false, {}, nullptr},
        OrderCase{"fraction_str", [] { return less_equal(Frac(1, 2), S("a")); }, false, ErrorKind::Type,
                  "unsupported operand for <"},
        OrderCase{"inf_big", [] { return less_than(Pow(2, 2000), F(INFINITY)); }, true, {}, nullptr},
        OrderCase{"mpf_nan_lt", [] { return less_than(make_mpf_value(NAN), I(1)); }, false, {}, nullptr},
        OrderCase{"mpf_str_le", [] { return less_equal(make_mpf_value(1), S("a")); }, false, ErrorKind::Unsupported,
                  "nan or not a number"},
        OrderCase{"mpf_float_le", [] { return less_equal(make_mpf_value(1), F(1.0)); }, true, {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ordering_, EachComparisonChargesOneUnit) {
    // The counter is shared and keeps its earlier charges, so the test measures a difference. The
    // third comparison fails with a type error and is still charged, giving 3.
    uint64_t before = work_limit().counter;
    EXPECT_TRUE(less_than(I(1), I(2)).has_value());
    EXPECT_TRUE(less_equal(S("a"), S("b")).has_value());
    EXPECT_FALSE(less_than(I(1), S("b")).has_value());
    EXPECT_EQ(work_limit().counter - before, 3u);
}

TEST(Mpf, ToFloatRounding) {
    MpfNumber x(117);
    // MPFR has signed zeros, so setting 0 and negating it yields -0. The conversion must drop that
    // sign, and the signbit check is needed because -0.0 == 0.0 would pass the equality test.
    mpfr_set_si(x.get(), 0, MPFR_RNDN);
    mpfr_neg(x.get(), x.get(), MPFR_RNDN);
    double zero = mpf_to_float(x.get());
    EXPECT_EQ(zero, 0.0);
    EXPECT_FALSE(std::signbit(zero));
    // 2^1100 is beyond the largest double and becomes infinity, with no error as there is for
    // integers in to_float.
    mpfr_set_ui_2exp(x.get(), 1, 1100, MPFR_RNDN);
    EXPECT_EQ(mpf_to_float(x.get()), INFINITY);
    // 2^-1070 is below the smallest normal double, 2^-1022, but is 16 times the smallest
    // subnormal, so it must survive exactly and not be flushed to zero.
    mpfr_set_ui_2exp(x.get(), 1, -1070, MPFR_RNDN);
    double sub = mpf_to_float(x.get());
    EXPECT_EQ(sub, std::ldexp(1.0, -1070));
    EXPECT_EQ(std::fpclassify(sub), FP_SUBNORMAL);
}

TEST(Mpf, FromDecimalText) {
    // The second argument is the precision in bits, as the last check confirms. The 30 digits are
    // rounded to 64 bits on entry and again to 53 bits on the way to a double.
    auto x = mpf_from_decimal("-123456789012345678901234567890", 64);
    EXPECT_EQ(mpf_to_float(x->get()), -1.2345678901234568e+29);
    EXPECT_EQ(mpfr_get_prec(x->get()), 64);
}

TEST(Mpf, BigIntegersEnterRoundedTo64Bits) {
    // 2^100 + 2^47 + 1: at 64 bits the +1 goes, which leaves an exact tie for the double.
    BigInt n = bigint_pow(BigInt(2), 100) + bigint_pow(BigInt(2), 47) + 1;
    PyValue big = int_from_bigint(n);
    // Doubles at 2^100 are 2^48 apart, so 2^47 is exactly half a step. The direct conversion still
    // sees the extra 1 and rounds up.
    EXPECT_EQ(to_float(big).value(), std::ldexp(1.0, 100) + std::ldexp(1.0, 48));
    ValueResult sum = add_values(make_mpf_value(0.0), big);
    ASSERT_TRUE(sum.has_value());
    // Here the integer is first rounded to 64 bits, where the step is 2^37 and the 1 is lost. The
    // remaining tie goes to the even neighbour, 2^100, so the same integer gives a different
    // double than above.
    EXPECT_EQ(sum.value().as_float(), std::ldexp(1.0, 100));
}

// An operator with an mpf operand hands back an ordinary float, or a complex when the other side
// is complex, so the mpf kind does not spread through a calculation.
TEST(Mpf, OperatorResultsAreFloats) {
    PyValue tenth = make_mpf_value(0.1);
    check(add_values(tenth, I(1)), Val(Kind::Float, "1.1"));
    check(truediv_values(tenth, I(0)), Err(ErrorKind::ZeroDivision));
    // Negative zero counts as a zero divisor too, and the result is an error, not an infinity.
    check(truediv_values(tenth, F(-0.0)), Err(ErrorKind::ZeroDivision));
    check(truediv_values(tenth, make_mpf_value(0)), Err(ErrorKind::ZeroDivision));
    // The wording of the type error depends on the operands: with an mpf value it speaks of
    // operand types, while the plain integer case on the next line uses the shorter text.
    check(add_values(tenth, S("a")), Err(ErrorKind::Type, "unsupported operand type(s) for +"));
    check(add_values(I(1), S("a")), Err(ErrorKind::Type, "unsupported operand for +"));
    check(add_values(tenth, C(1, 1)), Val(Kind::Complex, "(1.1+1j)"));
    check(neg_value(tenth), Val(Kind::Float, "-0.1"));
}

}  // namespace
}  // namespace tal::py::test

namespace tal::py::test {
namespace {

// A comparison that fails inside the sort makes the whole sort fail with that error, and no partly
// sorted result is returned. NaN among floats is such a failure, although less_than(NaN, 1) above
// is just false.
TEST(Sort, FailingComparisonsGiveTheLastError) {
    auto mixed = sort_values({I(3), S("a"), I(1)}, SortOrder::Ascending);
    ASSERT_FALSE(mixed.has_value());
    EXPECT_EQ(mixed.error(), (PyError{ErrorKind::Type, "'<' not supported"}));
    auto nan = sort_values({F(1), F(NAN), F(0.5)}, SortOrder::Ascending);
    ASSERT_FALSE(nan.has_value());
    EXPECT_EQ(nan.error(), (PyError{ErrorKind::Unsupported, "nan"}));
    // Empty and one-item sequences never compare.
    EXPECT_TRUE(sort_values({}, SortOrder::Ascending).has_value());
    EXPECT_TRUE(sort_values({F(NAN)}, SortOrder::Ascending).has_value());
}

TEST(Sort, StableAscendingAndReverse) {
    ValueVector equal = sort_values({I(1), F(1.0), B(true), I(0)}, SortOrder::Reverse).value();
    EXPECT_EQ(repr_value(make_list(equal)), "[True, 1.0, 1, 0]");
    // Only the first of each pair is the key. Key 2 comes first, and the two entries with key 1
    // stay in input order, 'a' before 'c'.
    std::vector<ValuePair> keyed = {{I(1), S("a")}, {I(2), S("b")}, {I(1), S("c")}};
    std::vector<ValuePair> desc = sort_by_key(keyed, SortOrder::Reverse).value();
    EXPECT_EQ(repr_value(desc[0].second) + repr_value(desc[1].second) + repr_value(desc[2].second), "'b''a''c'");
    ValueVector many;
    // 211 is prime and does not divide 7919, so the 200 values are all different and well
    // scrambled, a longer input than the short lists above.
    for (int i = 0; i < 200; ++i) many.push_back(I((i * 7919) % 211));
    ValueVector sorted = sort_values(many, SortOrder::Ascending).value();
    for (size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1].as_int(), sorted[i].as_int());
}

}  // namespace
}  // namespace tal::py::test
