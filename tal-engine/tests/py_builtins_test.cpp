// Built-in calls, subscripts, slices, len, zip, sorting, max with a key, iteration, membership,
// min and max, enumerate and dict().
#include "py_test_util.hpp"

#include "tal/py/builtins.hpp"
#include "tal/py/iter.hpp"

namespace tal::py::test {
namespace {

// Wraps a C++ callable as a runtime function value, for use as a callee or as a sort key.
PyValue Fn(PyFunction::Callable c) { return PyValue::adopt(Kind::Function, new PyFunction(std::move(c))); }
// Returns its first argument unchanged and reads args[0] without a check, so it must be called
// with at least one argument.
PyValue identity() {
    return Fn([](std::span<const PyValue> args) -> ValueResult { return args[0]; });
}
// Fails whatever it is given, so it also works with an empty argument list. The cases expect its
// error to come back with kind and text unchanged.
PyValue failing_key() {
    return Fn([](std::span<const PyValue>) -> ValueResult { return value_error("key failed"); });
}
// Stands for a slice part that was left out. This differs from 0: a missing step means 1, while a
// step of 0 is an error.
std::optional<int64_t> none() { return std::nullopt; }
ValueResult zip_of(std::initializer_list<PyValue> args) { return builtin_zip(ValueVector(args)); }
// A single argument is iterated over, while two or more are compared with each other. The flag
// picks max when true and min when false.
ValueResult min_max_of(std::initializer_list<PyValue> args, bool is_max) { return min_max(ValueVector(args), is_max); }
// Turns the yes/no result into a runtime bool, or passes the error on, so that membership cases
// can use the same check as the others.
ValueResult contains_of(const PyValue& c, const PyValue& x) {
    PyResult<bool> r = contains(c, x);
    if (!r.has_value()) return std::move(r).error();
    return make_bool(r.value());
}

// One fixture serves all the groups of cases below. Each OpCase runs an operation and compares its
// value or error with the expectation.
class Builtins : public ::testing::TestWithParam<OpCase> {};
TEST_P(Builtins, Result) { check(GetParam().run(), GetParam().expect); }
// Length counts characters, not bytes: "héllo" takes six bytes in UTF-8 and has length 5.
INSTANTIATE_TEST_SUITE_P(
    Calls, Builtins,
    ::testing::Values(
        OpCase{"call_function",
               [] {
                   ValueVector a{I(7)};
                   return call_value(identity(), a);
               },
               Val(Kind::Int, "7")},
        OpCase{"call_passes_error", [] { return call_value(failing_key(), {}); }, Err(ErrorKind::Value, "key failed")},
        OpCase{"call_int", [] { return call_value(I(1), {}); }, Err(ErrorKind::Type, "object is not callable")},
        OpCase{"len_counts_characters", [] { return builtin_len(S("héllo")); }, Val(Kind::Int, "5")},
        OpCase{"len_dict_pairs",
               [] {
                   // Pairs are counted, so four stored objects give a length of 2.
                   return builtin_len(D({{I(1), I(2)}, {I(3), I(4)}}));
               },
               Val(Kind::Int, "2")},
        OpCase{"len_int", [] { return builtin_len(I(3)); }, Err(ErrorKind::Type, "object has no len()")},
        OpCase{"zip_nothing", [] { return zip_of({}); }, Val(Kind::List, "[]")},
        OpCase{"zip_shortest",
               [] {
                   // The two-character str runs out first, so the 3 in the list is dropped. A str
                   // yields its characters one by one.
                   return zip_of({L({I(1), I(2), I(3)}), S("ab")});
               },
               Val(Kind::List, "[(1, 'a'), (2, 'b')]")},
        OpCase{"zip_not_iterable",
               [] {
                   // The empty list alone would already give an empty result, yet the int is still
                   // reported: a bad argument counts even when no row would be built.
                   return zip_of({L({}), I(3)});
               },
               Err(ErrorKind::Type, "object is not iterable")}),
    case_name);

// A negative index has the length added once. For "abc", -5 becomes -2, still out of range, and
// the error carries that adjusted number. In the wide-character case -1 becomes 1, which must
// select all four bytes of the second character. A missing dict key is reported by its repr,
// quotes included.
INSTANTIATE_TEST_SUITE_P(
    Subscripts, Builtins,
    ::testing::Values(OpCase{"str_character", [] { return get_item(S("héllo"), I(1)); }, Val(Kind::Str, "'é'")},
                      OpCase{"str_last_wide_character", [] { return get_item(S("a\xF0\x9F\x98\x80"), I(-1)); },
                             Val(Kind::Str, "'\xF0\x9F\x98\x80'")},
                      OpCase{"str_negative_once", [] { return get_item(S("abc"), I(-5)); },
                             Err(ErrorKind::Index, "-2")},
                      OpCase{"str_past_end", [] { return get_item(S("abc"), I(3)); }, Err(ErrorKind::Index, "3")},
                      OpCase{"str_float_key", [] { return get_item(S("abc"), F(1.0)); },
                             Err(ErrorKind::Type, "an integer is required")},
                      OpCase{"list_bool_index",
                             [] {
                                 // A bool works as an integer index: True is 1 and selects the
                                 // second item.
                                 return get_item(L({I(1), I(2)}), B(true));
                             },
                             Val(Kind::Int, "2")},
                      OpCase{"list_big_index", [] { return get_item(L({I(1)}), Pow(2, 70)); },
                             Err(ErrorKind::Unsupported, "an integer beyond 64 bits")},
                      OpCase{"tuple_last",
                             [] {
                                 return get_item(T({I(1), I(2)}), I(-1));
                             },
                             Val(Kind::Int, "2")},
                      OpCase{"dict_equal_number_key",
                             [] {
                                 // Lookup goes by numeric equality, so 1.0 finds the entry stored
                                 // under the int 1.
                                 return get_item(D({{I(1), S("a")}}), F(1.0));
                             },
                             Val(Kind::Str, "'a'")},
                      OpCase{"dict_missing_key", [] { return get_item(D({}), S("x")); }, Err(ErrorKind::Key, "'x'")},
                      OpCase{"int_not_subscriptable", [] { return get_item(I(5), I(0)); },
                             Err(ErrorKind::Type, "object is not subscriptable")},
                      OpCase{"set_not_subscriptable", [] { return get_item(St({I(1)}), I(0)); },
                             Err(ErrorKind::Type, "object is not subscriptable")}),
    case_name);

// The ints 0 to n - 1, so that in the slice cases each item equals its own position. An n of 0
// gives an empty list.
PyValue range_list(int n) {
    ValueVector items;
    for (int i = 0; i < n; ++i) items.push_back(I(i));
    return make_list(std::move(items));
}

// Bounds out of range are clamped, not rejected: for three items a start of -10 becomes -7 and
// then 0, and a backward start of 5 becomes 2. The stop is left out, so 5:1:-1 gives just item 2.
// The most negative step has no positive counterpart in 64 bits; it takes the last item and ends.
// An int with step 0 has two faults, and the type error is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Slices, Builtins,
    ::testing::Values(
        OpCase{"backwards_by_two", [] { return slice_value(range_list(5), none(), none(), -2); },
               Val(Kind::List, "[4, 2, 0]")},
        OpCase{"start_clamped_backwards", [] { return slice_value(range_list(3), 5, 1, -1); }, Val(Kind::List, "[2]")},
        OpCase{"huge_step_no_overflow",
               [] {
                   // After position 1 the next one would be 1 + INT64_MAX, which does not fit in
                   // 64 bits. The slice has to end there with one item instead of wrapping round.
                   return slice_value(L({I(1), I(2), I(3)}), 1, none(), INT64_MAX);
               },
               Val(Kind::List, "[2]")},
        OpCase{"most_negative_step", [] { return slice_value(range_list(3), none(), none(), INT64_MIN); },
               Val(Kind::List, "[2]")},
        OpCase{"start_far_left", [] { return slice_value(range_list(3), -10, none(), none()); },
               Val(Kind::List, "[0, 1, 2]")},
        OpCase{"str_reversed", [] { return slice_value(S("abé"), none(), none(), -1); }, Val(Kind::Str, "'éba'")},
        OpCase{"str_by_characters", [] { return slice_value(S("héllo"), 1, 3, none()); }, Val(Kind::Str, "'él'")},
        OpCase{"tuple_stays_tuple",
               [] {
                   return slice_value(T({I(1), I(2), I(3)}), 1, none(), none());
               },
               Val(Kind::Tuple, "(2, 3)")},
        OpCase{"dict_slices_keys",
               [] {
                   // A dict is sliced through its keys in insertion order. The keys are 1 and 3,
                   // so 0:1 gives [1], as a list and not a dict.
                   return slice_value(D({{I(1), I(2)}, {I(3), I(4)}}), 0, 1, none());
               },
               Val(Kind::List, "[1]")},
        OpCase{"set_slices_elements",
               [] {
                   // A set also gives a list, in insertion order: 3 before 1.
                   return slice_value(St({I(3), I(1)}), none(), none(), none());
               },
               Val(Kind::List, "[3, 1]")},
        OpCase{"step_zero", [] { return slice_value(range_list(3), none(), none(), 0); },
               Err(ErrorKind::Value, "slice step cannot be zero")},
        OpCase{"not_iterable_first", [] { return slice_value(I(3), none(), none(), 0); },
               Err(ErrorKind::Type, "object is not iterable")}),
    case_name);

// A key function is needed only once there is an item to apply it to: an empty list sorts even
// with the int 5 as key, while one item is enough to raise the error although nothing has to be
// compared. Equal numbers of different kinds, such as 1 and 1.0, make the order of ties visible in
// the repr.
INSTANTIATE_TEST_SUITE_P(
    Sorting, Builtins,
    ::testing::Values(
        OpCase{"reverse_reverses_equal_items",
               [] {
                   // Without a key, reversing also turns ties round: ascending order is 1, 1.0 and
                   // the result is 1.0, 1. The keyed case that follows keeps ties in input order.
                   return builtin_sorted(L({I(1), F(1.0)}), true);
               },
               Val(Kind::List, "[1.0, 1]")},
        OpCase{"key_reverse_keeps_equal_items",
               [] {
                   return sorted_key(L({I(1), F(1.0)}), identity(), true);
               },
               Val(Kind::List, "[1, 1.0]")},
        OpCase{"stable_without_reverse",
               [] {
                   // Ties stay in input order: 1 came before 1.0, and 2.0 came before 2.
                   return builtin_sorted(L({F(2.0), I(1), I(2), F(1.0)}), false);
               },
               Val(Kind::List, "[1, 1.0, 2.0, 2]")},
        OpCase{"mixed_kinds_fail",
               [] {
                   return builtin_sorted(L({I(3), S("a"), I(1)}), false);
               },
               Err(ErrorKind::Type, "'<' not supported")},
        OpCase{"empty_with_bad_key", [] { return sorted_key(L({}), I(5), false); }, Val(Kind::List, "[]")},
        OpCase{"bad_key", [] { return sorted_key(L({I(1)}), I(5), false); },
               Err(ErrorKind::Type, "object is not callable")},
        OpCase{"key_failure", [] { return sorted_key(L({I(1)}), failing_key(), false); },
               Err(ErrorKind::Value, "key failed")},
        OpCase{"strs_by_code_point", [] { return builtin_sorted(S("cbé a"), false); },
               Val(Kind::List, "[' ', 'a', 'b', 'c', 'é']")},
        OpCase{"max_empty", [] { return max_key(L({}), identity()); },
               Err(ErrorKind::Value, "min() arg is an empty sequence")},
        OpCase{"max_first_of_equal",
               [] {
                   // 3 and 3.0 are equal, and a later equal item does not replace the first, so
                   // the result is the int.
                   return max_key(L({I(1), I(3), F(3.0)}), identity());
               },
               Val(Kind::Int, "3")},
        OpCase{"max_bad_key", [] { return max_key(L({I(1)}), I(0)); }, Err(ErrorKind::Type, "object is not callable")},
        OpCase{"max_unordered",
               [] {
                   return max_key(L({I(1), S("a")}), identity());
               },
               Err(ErrorKind::Type, "'<' not supported")}),
    case_name);

// The empty str is found in any str, but looking for an int in a str is a type error and not
// False. Lists compare by equality, so 1.0 is found in [1].
INSTANTIATE_TEST_SUITE_P(
    Iteration, Builtins,
    ::testing::Values(
        OpCase{"empty_in_str", [] { return contains_of(S("abc"), S("")); }, Val(Kind::Bool, "True")},
        OpCase{"substring", [] { return contains_of(S("abc"), S("bc")); }, Val(Kind::Bool, "True")},
        OpCase{"int_in_str", [] { return contains_of(S("abc"), I(1)); }, Err(ErrorKind::Type, "a str is required")},
        OpCase{"dict_keys_only",
               [] {
                   // 0 is present only as a value, and membership looks at keys alone, so the
                   // answer is False.
                   return contains_of(D({{I(2), I(0)}}), I(0));
               },
               Val(Kind::Bool, "False")},
        OpCase{"dict_key",
               [] {
                   return contains_of(D({{I(2), I(0)}}), I(2));
               },
               Val(Kind::Bool, "True")},
        OpCase{"float_in_list", [] { return contains_of(L({I(1)}), F(1.0)); }, Val(Kind::Bool, "True")},
        OpCase{"in_int", [] { return contains_of(I(5), I(3)); }, Err(ErrorKind::Type, "object is not iterable")},
        OpCase{"max_first_of_two",
               [] {
                   // 1 and 1.0 are equal, so the first argument wins. The next case swaps them and
                   // gets the float.
                   return min_max_of({I(1), F(1.0)}, true);
               },
               Val(Kind::Int, "1")},
        OpCase{"max_first_float",
               [] {
                   return min_max_of({F(1.0), I(1)}, true);
               },
               Val(Kind::Float, "1.0")},
        OpCase{"min_of_list",
               [] {
                   // One list argument is searched item by item. 1 and 1.0 tie for the minimum and
                   // the earlier one, the int, is returned.
                   return min_max_of({L({I(3), I(1), F(1.0)})}, false);
               },
               Val(Kind::Int, "1")},
        OpCase{"max_empty", [] { return min_max_of({L({})}, true); },
               Err(ErrorKind::Value, "min() arg is an empty sequence")},
        OpCase{"max_of_str", [] { return min_max_of({S("abc")}, true); }, Val(Kind::Str, "'c'")},
        OpCase{"max_of_dict_keys",
               [] {
                   // The keys are compared, not the values: 'b' wins although its value 1 is the
                   // smaller one.
                   return min_max_of({D({{S("b"), I(1)}, {S("a"), I(2)}})}, true);
               },
               Val(Kind::Str, "'b'")},
        OpCase{"max_unordered",
               [] {
                   return min_max_of({S("a"), I(1)}, true);
               },
               Err(ErrorKind::Type, "'<' not supported")},
        OpCase{"enumerate",
               [] {
                   return builtin_enumerate(L({S("x"), S("y")}));
               },
               Val(Kind::List, "[(0, 'x'), (1, 'y')]")},
        OpCase{"enumerate_empty", [] { return builtin_enumerate(S("")); }, Val(Kind::List, "[]")},
        OpCase{"dict_last_wins",
               [] {
                   // Both pairs have the key 'a'. They are applied in order, so the later value 2
                   // remains.
                   return builtin_dict(L({T({S("a"), I(1)}), T({S("a"), I(2)})}), {});
               },
               Val(Kind::Dict, "{'a': 2}")},
        OpCase{"dict_wrong_length",
               [] {
                   // An element must unpack to exactly two items. It need not be a tuple: the
                   // two-character str of the next case gives 'a' as key and 'b' as value.
                   return builtin_dict(L({T({S("a"), I(1), I(2)})}), {});
               },
               Err(ErrorKind::Value, "dictionary update sequence element has the wrong length")},
        OpCase{"dict_of_two_char_str", [] { return builtin_dict(L({S("ab")}), {}); }, Val(Kind::Dict, "{'a': 'b'}")},
        OpCase{"dict_copy_and_keywords",
               [] {
                   // The dict is copied first and the keywords are applied to the copy. 'a'
                   // changes to 3 in its old place and 'b' is added after it, although 'b' comes
                   // first among the keywords.
                   return builtin_dict(D({{S("a"), I(1)}}), {{S("b"), I(2)}, {S("a"), I(3)}});
               },
               Val(Kind::Dict, "{'a': 3, 'b': 2}")}),
    case_name);

TEST(Sorting, FailureReportedAfterTheWholeSort) {
    // Every comparison with the str fails; the sort still ends and reports the last failure, and
    // the work limit is not charged by sorting.
    ValueVector items;
    // The ints run down from 40 to 1, so the sort has to move them; the str added last is the one
    // item that cannot be ordered.
    for (int i = 40; i > 0; --i) items.push_back(I(i));
    items.push_back(S("a"));
    // The counter is shared state that other tests also advance, so the test compares it before
    // and after instead of with a fixed number.
    uint64_t before = work_limit().counter;
    ValueResult r = builtin_sorted(make_list(items), false);
    EXPECT_EQ(work_limit().counter, before);
    ASSERT_FALSE(r.has_value());
    // The extra parentheses keep the comma inside the braces from being read as another macro
    // argument.
    EXPECT_EQ(r.error(), (PyError{ErrorKind::Type, "'<' not supported"}));
}

TEST(Sorting, LongInputIsStable) {
    // Above the insertion-sort size: pairs (key, original position) sorted by key keep position order.
    ValueVector items;
    // 37 % 7 is 2, so the keys run 0, 2, 4, 6, 1, 3, 5 and repeat. Each key occurs 28 or 29 times,
    // which gives plenty of ties. The second field records the original position.
    for (int i = 0; i < 200; ++i) items.push_back(T({I((i * 37) % 7), I(i)}));
    // Returns just the first field, so the position does not take part in the ordering and can
    // prove stability afterwards.
    PyValue key = Fn([](std::span<const PyValue> args) -> ValueResult { return args[0].as<PyTuple>().items[0]; });
    ValueResult r = sorted_key(make_list(items), key, false);
    ASSERT_TRUE(r.has_value());
    const ValueVector& out = r.value().as<PyList>().items;
    // Checked first, because the loop looks at neighbours and would not notice lost items.
    ASSERT_EQ(out.size(), 200u);
    for (size_t i = 1; i < out.size(); ++i) {
        const auto& a = out[i - 1].as<PyTuple>().items;
        const auto& b = out[i].as<PyTuple>().items;
        // Neighbours must have a rising key, or the same key with a rising position. If this holds
        // for each adjacent pair, it holds for the whole list.
        ASSERT_TRUE(a[0].as_int() < b[0].as_int() || (a[0].as_int() == b[0].as_int() && a[1].as_int() < b[1].as_int()));
    }
}

TEST(Sorting, MaxKeyChargesEachComparison) {
    uint64_t before = work_limit().counter;
    ASSERT_TRUE(max_key(L({I(1), I(2), I(3)}), identity()).has_value());
    // The first item starts as the best without a comparison and the other two are each compared
    // once, so three items cost 2. The key calls add nothing to the count.
    EXPECT_EQ(work_limit().counter - before, 2u);
}

// The iterator reads the live list. Starting from [1, 2], seeing 1 appends 3, seeing 2 appends 4
// and seeing 3 appends 5; 4 and 5 append nothing, so the loop ends.
TEST(Iteration, LoopOverListSeesAppendedItems) {
    PyValue list = L({I(1), I(2)});
    PyIter it = MUST(iter_value(list));
    std::vector<int64_t> seen;
    while (auto item = iter_next(it)) {
        seen.push_back(item->as_int());
        if (item->as_int() < 4) {
            auto& l = list.as<PyList>();
            // An exclusive borrow can be taken here because the iterator holds none between steps.
            // It ends with this block, before iter_next reads the list again.
            ExclusiveBorrow borrow(l.borrow);
            l.items.push_back(I(item->as_int() + 2));
        }
    }
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4, 5}));
}

// Unlike a list, a dict is walked over the keys it had when the iterator was made.
TEST(Iteration, LoopOverDictWorksOnASnapshot) {
    PyValue dict = D({{I(1), I(0)}});
    PyIter it = MUST(iter_value(dict));
    int count = 0;
    while (auto item = iter_next(it)) {
        ++count;
        auto& d = dict.as<PyDict>();
        ExclusiveBorrow borrow(d.borrow);
        // Adds the new key 11 during the first round. A live walk would reach it and count
        // further; the snapshot ends after one key.
        d.assign(I(10 + count), I(0));
    }
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(iter_value(I(3)).has_value());
}

}  // namespace
}  // namespace tal::py::test

namespace tal::py::test {
namespace {

// Texts long enough that positions go through the kept checkpoints of a non-ASCII str, checked
// against a plain walk over code points (a stray byte counts as a character of its own only when
// it is not a continuation byte).
struct LongTextCase {
    const char* name;
    std::string text;
};

std::vector<std::string> reference_chars(const std::string& text) {
    std::vector<std::string> chars;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
            // A continuation byte joins the character before it. With no character before it, as
            // for the leading 0x80 of the damaged text, it is left out altogether.
            if (!chars.empty()) chars.back() += text[i];
            continue;
        }
        // Any other byte starts a new character, even a lead byte whose continuation is missing,
        // such as 0xC3 followed by "a".
        chars.emplace_back(1, text[i]);
    }
    return chars;
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class LongText : public ::testing::TestWithParam<LongTextCase> {};
// Checks length, single positions and slices of one text against the characters collected by
// reference_chars, so both sides count by the same rule.
TEST_P(LongText, PositionsCountCharacters) {
    const std::string& text = GetParam().text;
    std::vector<std::string> chars = reference_chars(text);
    auto n = static_cast<int64_t>(chars.size());
    PyValue s = make_str(text);
    EXPECT_EQ(repr_value(MUST(builtin_len(s))), std::to_string(n));
    // Steps of 7 from -n to n - 1 sample negative and positive indices at varied positions without
    // testing each one.
    for (int64_t i = -n; i < n; i += 7) {
        PyValue c = MUST(get_item(s, I(i)));
        EXPECT_EQ(c.as<PyStr>().text, chars[static_cast<size_t>(i < 0 ? i + n : i)]) << i;
    }
    // The first entry names its type so that the plain brace triples after it can be converted.
    // The ranges cover the full text, a long and a two-character middle part, a backward walk,
    // negative bounds, a start beyond the stop that gives an empty str, and a wide step. With 200
    // characters, the last triple takes positions 0, 64, 128 and 192.
    for (auto [start, stop, step] : {std::tuple<int64_t, int64_t, int64_t>{0, n, 1},
                                     {5, 140, 1},
                                     {63, 65, 1},
                                     {n - 1, 0, -3},
                                     {-70, -2, 5},
                                     {200, 10, 1},
                                     {0, n, 64}}) {
        std::string expected;
        // Forward, negative bounds get n added and are then clamped to 0 and n: with n = 200,
        // -70:-2 covers 130 up to but not including 198. The backward branch uses its bounds as
        // given, which suits the one negative step in the table, whose bounds are not negative.
        if (step > 0)
            for (int64_t p = std::max<int64_t>(start < 0 ? start + n : start, 0);
                 p < std::min(stop < 0 ? stop + n : stop, n); p += step)
                expected += chars[static_cast<size_t>(p)];
        else
            for (int64_t p = std::min(start, n - 1); p > stop; p += step) expected += chars[static_cast<size_t>(p)];
        PyValue got = MUST(slice_value(s, start, stop, step));
        EXPECT_EQ(got.as<PyStr>().text, expected) << start << ":" << stop << ":" << step;
    }
    // Position n is one past the last character, and the error carries the index as text.
    check(get_item(s, I(n)), Err(ErrorKind::Index, std::to_string(n)));
}
// The texts have 320, 200, 200 and 181 characters. In the damaged one the leading 0x80 is not
// counted, each lone 0xC3 counts as a character, and the last 0xC3 joins with 0xA9 into one: 60 *
// 3 characters plus the "z" make 181.
INSTANTIATE_TEST_SUITE_P(Str, LongText,
                         ::testing::Values(LongTextCase{"ascii", repeat("ACGTTGCA", 40)},
                                           LongTextCase{"two_byte_letters", repeat("aé", 100)},
                                           LongTextCase{"mixed_widths", repeat("x\xE2\x82\xAC\xF0\x9F\x98\x80y", 50)},
                                           LongTextCase{"damaged_bytes", "\x80" + repeat("ab\xC3", 60) + "\xA9z"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tal::py::test
