// Values, errors, the work limit and the text forms of the runtime.
#include "py_test_util.hpp"

#include <cmath>

namespace tal::py::test {
namespace {

// Checks the runtime's values directly, without running any program: their repr, str and truth,
// conversion to integers and decimal text, iteration, the work limit, and how objects are shared,
// nested and released. Table tests keep a maker in each row and build the value inside the test
// body; the repr table states both text forms because they differ for some kinds, such as str and
// fractions. Tests that change lasting state, such as the work limit or a list that contains
// itself, undo it before they end.
struct ReprCase {
    const char* name;
    std::function<PyValue()> make;
    const char* repr;
    const char* str;
};
class Repr : public ::testing::TestWithParam<ReprCase> {};
TEST_P(Repr, ReprAndStr) {
    const auto& c = GetParam();
    PyValue v = c.make();
    EXPECT_EQ(repr_value(v), c.repr);
    EXPECT_EQ(value_str(v), c.str);
}
// The big integer row shows a size instead of digits: 10**5000 is past the decimal digit limit,
// and 5000 × log2(10) is about 16609.6, hence 16610 bits. Fractions are reduced first, so 6/3
// prints as Fraction(2, 1), and its str drops the denominator.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Repr,
    ::testing::Values(ReprCase{"list_of_str_float_none",
                               [] {
                                   // Elements are written by their repr even in the list's str, so
                                   // 'a' keeps its quotes in both forms.
                                   return L({S("a"), F(1.5), PyValue()});
                               },
                               "['a', 1.5, None]", "['a', 1.5, None]"},
                      ReprCase{"one_tuple", [] { return T({I(1)}); }, "(1,)", "(1,)"},
                      ReprCase{"empty_tuple", [] { return T({}); }, "()", "()"},
                      ReprCase{"empty_set", [] { return St({}); }, "set()", "set()"},
                      ReprCase{"empty_dict", [] { return D({}); }, "{}", "{}"},
                      ReprCase{"dict_in_order",
                               [] {
                                   // Entries print in insertion order, so b stays ahead of a.
                                   return D({{S("b"), I(1)}, {S("a"), T({})}});
                               },
                               "{'b': 1, 'a': ()}", "{'b': 1, 'a': ()}"},
                      ReprCase{"set_in_order",
                               [] {
                                   // Sets keep insertion order as well, unlike CPython's, so their
                                   // text is predictable.
                                   return St({I(3), I(1)});
                               },
                               "{3, 1}", "{3, 1}"},
                      ReprCase{"fraction_negative", [] { return Frac(-3, 4); }, "Fraction(-3, 4)", "-3/4"},
                      ReprCase{"fraction_whole", [] { return Frac(6, 3); }, "Fraction(2, 1)", "2"},
                      ReprCase{"complex_negative_imag", [] { return C(1, -2); }, "(1-2j)", "(1-2j)"},
                      ReprCase{"complex_negative_zero_real", [] { return C(-0.0, 1); }, "(-0+1j)", "(-0+1j)"},
                      ReprCase{"complex_nan_imag", [] { return C(1, NAN); }, "(1+nanj)", "(1+nanj)"},
                      ReprCase{"complex_pure_imag", [] { return C(0, 1); }, "1j", "1j"},
                      ReprCase{"complex_big_part", [] { return C(1e16, 2.5); }, "(1e+16+2.5j)", "(1e+16+2.5j)"},
                      ReprCase{"bool_and_none",
                               [] {
                                   return L({B(true), B(false), PyValue()});
                               },
                               "[True, False, None]", "[True, False, None]"},
                      ReprCase{"float_specials",
                               [] {
                                   // The sign of negative zero survives, and the exponent has at
                                   // least two digits.
                                   return L({F(NAN), F(INFINITY), F(-INFINITY), F(-0.0), F(1e-5)});
                               },
                               "[nan, inf, -inf, -0.0, 1e-05]", "[nan, inf, -inf, -0.0, 1e-05]"},
                      ReprCase{"str_is_its_text", [] { return S("it's"); }, "\"it's\"", "it's"},
                      ReprCase{"big_int_at_the_digit_limit", [] { return Pow(10, 5000); }, "<int of 16610 bits>",
                               "<int of 16610 bits>"},
                      ReprCase{"mpf_of_a_tenth", [] { return make_mpf_value(0.1); }, "mpf('0.1')", "mpf('0.1')"},
                      ReprCase{"function", [] { return PyValue::adopt(Kind::Function, new PyFunction(nullptr)); },
                               "<function>", "<function>"}),
    [](const auto& info) { return std::string(info.param.name); });

struct QuoteCase {
    const char* name;
    const char* text;
    const char* quoted;
};
class Quote : public ::testing::TestWithParam<QuoteCase> {};
TEST_P(Quote, AsPythonRepr) { EXPECT_EQ(quote_text(GetParam().text), GetParam().quoted); }
// Double quotes are chosen only when the text has a single quote and no double quote; with both
// present, single quotes are used and the inner one is escaped. Control characters without a short
// escape become \x and two hex digits, while a printable é stays as it is.
INSTANTIATE_TEST_SUITE_P(Texts, Quote,
                         ::testing::Values(QuoteCase{"single_quote_inside", "it's", "\"it's\""},
                                           QuoteCase{"controls_and_accent", "\t\x07\xC3\xA9", "'\\t\\x07\xC3\xA9'"},
                                           QuoteCase{"both_quote_kinds", "a'b\"c", "'a\\'b\"c'"},
                                           QuoteCase{"double_quote_only", "say \"hi\"", "'say \"hi\"'"},
                                           QuoteCase{"backslash_newline_del", "a\\b\n\r\x7F", "'a\\\\b\\n\\r\\x7f'"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Repr, PatternAndMatchCountCharacters) {
    PyValue pattern = PyValue::adopt(Kind::Pattern, new CompiledPattern("a'b"));
    EXPECT_EQ(repr_value(pattern), "re.compile(\"a'b\")");
    auto* m = new MatchObject();
    // The literal is split because b is a hex digit and would be read as part of the \xA9 escape.
    m->text =
        "\xC3\xA9"
        "b";
    // The fields hold byte offsets: é takes two bytes, so b spans bytes 2 to 3. The repr converts
    // them to characters, giving span (1, 2).
    m->start = 2;
    m->end = 3;
    PyValue match = PyValue::adopt(Kind::Match, m);
    EXPECT_EQ(repr_value(match), "<re.Match object; span=(1, 2), match='b'>");
}

TEST(IntToDecimal, RefusesPastTheDigitLimit) {
    // 10**5000 has 5001 digits, well past the limit of 4300.
    PyResult<std::string> r = int_to_decimal(bigint_pow(BigInt(10), 5000));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, ErrorKind::Value);
    EXPECT_EQ(r.error().message,
              "Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to "
              "increase the limit");
    // 10**4299 has exactly 4300 digits, the longest length allowed.
    PyResult<std::string> ok = int_to_decimal(-bigint_pow(BigInt(10), 4299));
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok.value().size(), 4301u);  // the minus sign is not counted
    // One more power of ten gives 4301 digits, the first length refused.
    EXPECT_FALSE(int_to_decimal(bigint_pow(BigInt(10), 4300)).has_value());
    // 2^14284 has 4300 digits; 2^14288 already 4302.
    EXPECT_TRUE(int_to_decimal(bigint_pow(BigInt(2), 14284)).has_value());
    // 14287 × 0.30103 is about 4300.8, so this number has 4301 digits, just one too many.
    EXPECT_FALSE(int_to_decimal(bigint_pow(BigInt(2), 14287)).has_value());
}

struct TruthCase {
    const char* name;
    std::function<PyValue()> make;
    bool truth;
};
class Truth : public ::testing::TestWithParam<TruthCase> {};
TEST_P(Truth, AsPython) { EXPECT_EQ(truth_value(GetParam().make()), GetParam().truth); }
// A number is false only when it is zero: negative zero is false, NaN is true, and a complex is
// true as soon as one part is not zero. Containers go by their length, so a list holding only None
// is true.
INSTANTIATE_TEST_SUITE_P(Kinds, Truth,
                         ::testing::Values(TruthCase{"nan", [] { return F(NAN); }, true},
                                           TruthCase{"negative_zero", [] { return F(-0.0); }, false},
                                           TruthCase{"complex_zero_nan", [] { return C(0.0, NAN); }, true},
                                           TruthCase{"complex_zero_negative_zero", [] { return C(0.0, -0.0); }, false},
                                           TruthCase{"big_int", [] { return Pow(2, 70); }, true},
                                           TruthCase{"zero_fraction", [] { return Frac(0, 3); }, false},
                                           TruthCase{"empty_str", [] { return S(""); }, false},
                                           TruthCase{"empty_list", [] { return L({}); }, false},
                                           TruthCase{"list_of_none", [] { return L({PyValue()}); }, true},
                                           TruthCase{"none", [] { return PyValue(); }, false},
                                           TruthCase{"mpf_nan", [] { return make_mpf_value(NAN); }, true},
                                           TruthCase{"mpf_zero", [] { return make_mpf_value(0.0); }, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToI64, AcceptsOnlyBoolAndInt) {
    EXPECT_EQ(to_i64(B(true)).value(), 1);
    EXPECT_EQ(to_i64(I(-7)).value(), -7);
    // A float is refused even when it is whole; nothing is truncated or rounded.
    auto f = to_i64(F(2.0));
    ASSERT_FALSE(f.has_value());
    EXPECT_EQ(f.error(), (PyError{ErrorKind::Type, "an integer is required"}));
    // 2**70 is an integer but does not fit, so the error kind is Unsupported and not Type.
    auto big = to_i64(Pow(2, 70));
    ASSERT_FALSE(big.has_value());
    EXPECT_EQ(big.error(), (PyError{ErrorKind::Unsupported, "an integer beyond 64 bits"}));
}

TEST(CollectItems, IteratesCharactersKeysAndElements) {
    auto five = collect_items(I(5));
    ASSERT_FALSE(five.has_value());
    EXPECT_EQ(five.error(), (PyError{ErrorKind::Type, "object is not iterable"}));
    // The text has three bytes but two characters, and é must come out as a single item.
    ValueVector chars = collect_items(S("a\xC3\xA9")).value();
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(repr_value(chars[0]), "'a'");
    EXPECT_EQ(repr_value(chars[1]), "'\xC3\xA9'");
    // Iterating a dict gives its keys in insertion order, without the values.
    ValueVector keys = collect_items(D({{S("z"), I(1)}, {S("a"), I(2)}})).value();
    EXPECT_EQ(repr_value(make_list(keys)), "['z', 'a']");
}

TEST(WorkLimit, FourthChargeFailsAndSetsTheFlag) {
    WorkLimit& w = work_limit();
    // The counter may already have moved, so the limit is set relative to it. Three more charges
    // fit: the add, the multiply and the comparison use them up, and the subtraction is the
    // fourth.
    w.limit = w.counter + 3;
    w.hit = false;
    EXPECT_TRUE(add_values(I(1), I(2)).has_value());
    EXPECT_TRUE(mul_values(F(1), I(2)).has_value());
    EXPECT_TRUE(less_than(I(1), I(2)).has_value());
    EXPECT_FALSE(w.hit);
    ValueResult fourth = sub_values(I(1), I(2));
    ASSERT_FALSE(fourth.has_value());
    EXPECT_EQ(fourth.error(), (PyError{ErrorKind::Unsupported, "work limit"}));
    EXPECT_TRUE(w.hit);
    // The refusal lasts: later charged operations fail too while the limit stands.
    EXPECT_FALSE(mul_values(I(1), I(2)).has_value());
    EXPECT_TRUE(neg_value(I(1)).has_value());  // unary minus is free
    // The limit outlives this test, so it has to be lifted or later tests in the same process
    // would be refused.
    w.limit = UINT64_MAX;
    w.hit = false;
}

TEST(Aliasing, ListCopiesShareOneList) {
    PyValue x = L({I(1)});
    // The clone refers to the same list object; its elements are not copied.
    PyValue y = clone_value(x);
    // Adding in place extends that shared list, so y sees the 2 as well.
    ValueResult r = iadd_values(x, L({I(2)}));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(repr_value(y), "[1, 2]");
    // The result is the very same heap object, not a new list with equal contents.
    EXPECT_EQ(r.value().heap(), y.heap());
}

TEST(Release, DeepNestingDoesNotRecurse) {
    // Far deeper than the stack would allow a recursive release.
    PyValue v = L({});
    // Moving v into the new list leaves each level with a single owner, so releasing the outermost
    // list releases the whole chain.
    for (int i = 0; i < 1000000; ++i) v = L({std::move(v)});
    drop_value(std::move(v));
    PyValue d = D({});
    // This chain has no explicit drop: the destructor of d releases it at the end of the scope and
    // must cope with the depth too.
    for (int i = 0; i < 100000; ++i) d = D({{I(i), std::move(d)}});
    // There is nothing to compare; the test passes if the process survives the releases.
    SUCCEED();
}

TEST(Function, WeakReferenceOutlivesTheCallableNotTheObject) {
    auto* f = new PyFunction([](std::span<const PyValue>) -> ValueResult { return I(1); });
    // The weak reference keeps the object's memory after the last strong one has gone, so alive()
    // can still be called through f.
    f->weak_ref();
    PyValue strong = PyValue::adopt(Kind::Function, f);
    EXPECT_TRUE(f->alive());
    // Overwriting strong drops the only strong reference, which ends the callable but not the
    // object.
    strong = PyValue();
    EXPECT_FALSE(f->alive());
    // This gives up the last hold on the object, so f must not be used after it.
    f->weak_unref();
}

TEST(ErrorDebugText, NamesKindAndEscapesText) {
    // A Value error shows its message with quotes and newline escaped, whereas the Index and
    // ZeroDivision errors below give the name alone.
    EXPECT_EQ(error_debug_text(PyError{ErrorKind::Value, "a \"b\"\n"}), "Value(\"a \\\"b\\\"\\n\")");
    EXPECT_EQ(error_debug_text(PyError{ErrorKind::Index, "3"}), "Index");
    EXPECT_EQ(error_debug_text(zero_division()), "ZeroDivision");
}

}  // namespace
}  // namespace tal::py::test

namespace tal::py::test {
namespace {

TEST(Makers, RepeatedKeysAreADefect) {
    // The first and third entries share the key a; their different values do not matter, and the
    // later one does not replace the earlier.
    EXPECT_THROW((void)D({{S("a"), I(1)}, {S("b"), I(2)}, {S("a"), I(3)}}), Defect);
    EXPECT_THROW((void)St({I(1), F(2.0), B(true)}), Defect);  // 1 == True
    ValueVector many;
    for (int64_t i = 0; i < 20; ++i) many.push_back(I(i));
    // 7.0 equals the integer 7 already present, so the two must also hash alike to be found as a
    // repeat.
    many.push_back(F(7.0));  // past the size where the index hashes
    // many is passed without a move because it is used again below.
    EXPECT_THROW((void)make_set(many), Defect);
    // Distinct keys, and a NaN that equals nothing, are accepted.
    EXPECT_EQ(repr_value(St({F(std::nan("")), F(std::nan("")), I(2)})), "{nan, nan, 2}");
    // Removing the 7.0 leaves the 20 distinct integers, which are accepted.
    many.pop_back();
    EXPECT_EQ(make_set(std::move(many)).as<PySet>().items.size(), 20u);
}

TEST(Nesting, SelfContainingListStopsAsADefect) {
    PyValue x = L({I(1)});
    // The added list holds a reference to x, so x becomes [1, x] and contains itself.
    ASSERT_TRUE(iadd_values(x, L({x})).has_value());
    // The endless walk has to end in a Defect rather than exhaust the stack.
    EXPECT_THROW((void)repr_value(x), Defect);
    // Giving the same object on both sides is no short cut: the comparison still descends and
    // meets the cycle.
    EXPECT_THROW((void)values_equal(x, x), Defect);
    EXPECT_THROW((void)compare_values(x, x), Defect);
    // Break the cycle so the list can go.
    x.as<PyList>().items.pop_back();
    EXPECT_EQ(repr_value(x), "[1]");
}

TEST(Nesting, DeepButFiniteNestingPrintsAndCompares) {
    PyValue a = L({}), b = L({});
    for (int i = 0; i < 600; ++i) {
        // a and b are built separately, so comparing them has to walk down the levels instead of
        // finding a shared object.
        a = L({a});
        b = L({b});
    }
    EXPECT_TRUE(values_equal(a, b));
    // There are 601 lists, the innermost and 600 around it, each adding two brackets and no comma:
    // 1202 characters.
    EXPECT_EQ(repr_value(a).size(), 601u * 2);
}

}  // namespace
}  // namespace tal::py::test

#ifdef TAL_CHECK_VALUE_OWNER
#include <thread>

namespace tal::py::test {
namespace {

// Built only when TAL_CHECK_VALUE_OWNER is defined, since it relies on the ownership check raising
// a Defect.
TEST(Owner, CopyOnAnotherThreadIsADefect) {
    PyValue list = L({});
    bool caught = false;
    // The Defect is caught inside the thread, as an exception that leaves a thread's function ends
    // the process.
    std::thread other([&] {
        try {
            PyValue copy = list;
        } catch (const Defect&) {
            caught = true;
        }
    });
    // Joining before caught is read orders the two threads' accesses, so a plain bool is enough.
    other.join();
    EXPECT_TRUE(caught);
}

}  // namespace
}  // namespace tal::py::test
#endif
