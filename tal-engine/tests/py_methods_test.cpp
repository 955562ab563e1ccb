// Method dispatch: numbers, lists, tuples, dicts, str.translate, sets, and the unknown-name errors.
#include "py_test_util.hpp"

#include "tal/py/methods.hpp"
#include "tal/py/symbolic.hpp"

#include <cmath>

namespace tal::py::test {
namespace {

// Drives call_method with a receiver, a method name and arguments, and checks the returned value,
// the changed receiver or the error. Rows that test a return value use call, and rows that test a
// change in place use after, which hands back the receiver once the call has succeeded. Copies of
// a PyValue share one underlying container, so several rows keep a second handle and look through
// it for changes. The tables go by receiver: numbers, lists and tuples, dicts, strings and sets,
// with one symbolic expression tested at the end.
ValueResult call(const PyValue& receiver, const char* name, std::initializer_list<PyValue> args) {
    return call_method(receiver, name, ValueVector(args));
}
// The receiver after the call, or the call's error.
ValueResult after(PyValue receiver, const char* name, std::initializer_list<PyValue> args) {
    // The call changes the container behind this parameter, which is why returning the parameter
    // afterwards shows the effect.
    ValueResult r = call(receiver, name, args);
    // Passes an error on, so a row expecting a changed receiver cannot pass when the method failed
    // and left the receiver as it was.
    if (!r.has_value()) return r;
    return receiver;
}
// A default-built PyValue is Python's None.
PyValue None() { return PyValue(); }

class Methods : public ::testing::TestWithParam<OpCase> {};
TEST_P(Methods, Result) { check(GetParam().run(), GetParam().expect); }

// bit_length counts the bits of the magnitude: 5 and -5 are both 101 in binary and give 3.
// INT64_MIN is the edge case, since its magnitude 2**63 needs 64 bits and does not fit a signed
// 64-bit integer, so plain negation would overflow. 2**70 is a one followed by 70 zeros, hence 71.
// The conjugate of True comes back as the Int 1, not as a Bool. A name that does not suit the
// receiver's kind is Unsupported rather than a type error.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Methods,
    ::testing::Values(
        OpCase{"bit_length", [] { return call(I(5), "bit_length", {}); }, Val(Kind::Int, "3")},
        OpCase{"bit_length_negative", [] { return call(I(-5), "bit_length", {}); }, Val(Kind::Int, "3")},
        OpCase{"bit_length_zero", [] { return call(I(0), "bit_length", {}); }, Val(Kind::Int, "0")},
        OpCase{"bit_length_min", [] { return call(I(INT64_MIN), "bit_length", {}); }, Val(Kind::Int, "64")},
        OpCase{"bit_length_big", [] { return call(Pow(2, 70), "bit_length", {}); }, Val(Kind::Int, "71")},
        OpCase{"bit_length_float", [] { return call(F(2.0), "bit_length", {}); },
               Err(ErrorKind::Unsupported, "method .bit_length")},
        OpCase{"float_is_integer", [] { return call(F(2.0), "is_integer", {}); }, Val(Kind::Bool, "True")},
        OpCase{"inf_is_integer", [] { return call(F(INFINITY), "is_integer", {}); }, Val(Kind::Bool, "False")},
        OpCase{"fraction_is_integer", [] { return call(Frac(4, 2), "is_integer", {}); }, Val(Kind::Bool, "True")},
        OpCase{"complex_conjugate", [] { return call(C(3, 4), "conjugate", {}); }, Val(Kind::Complex, "(3-4j)")},
        OpCase{"bool_conjugate", [] { return call(B(true), "conjugate", {}); }, Val(Kind::Int, "1")},
        OpCase{"complex_is_integer", [] { return call(C(1, 0), "is_integer", {}); },
               Err(ErrorKind::Unsupported, "method .is_integer")},
        OpCase{"method_on_none", [] { return call(None(), "append", {I(1)}); },
               Err(ErrorKind::Unsupported, "method .append")}),
    case_name);

// Lists also answer to names that Python gives to deques and sets, such as popleft, appendleft,
// add, discard and update. Positions follow Python: a negative one has the length added first, and
// after that pop reports an index error while insert clamps to the ends. Popping from an empty
// list fails before its argument is looked at, so even a string there gives the index error. The
// last rows use tuples, which offer count and index but not copy.
INSTANTIATE_TEST_SUITE_P(
    Lists, Methods,
    ::testing::
        Values(
            OpCase{"pop_last",
                   [] {
                       return call(L({I(1), I(2), I(3)}), "pop", {});
                   },
                   Val(Kind::Int, "3")},
            OpCase{"pop_first",
                   [] {
                       return call(L({I(1), I(2), I(3)}), "pop", {I(0)});
                   },
                   Val(Kind::Int, "1")},
            OpCase{"pop_negative",
                   [] {
                       // -1 plus the length 3 is position 2, the last element.
                       return call(L({I(1), I(2), I(3)}), "pop", {I(-1)});
                   },
                   Val(Kind::Int, "3")},
            OpCase{"pop_past_end",
                   [] {
                       // Valid positions end at 2, so 3 is the first one past the end.
                       return call(L({I(1), I(2), I(3)}), "pop", {I(3)});
                   },
                   Err(ErrorKind::Index, "3")},
            OpCase{"pop_before_start",
                   [] {
                       // -4 plus 3 is -1, and the message carries this adjusted position, not the
                       // argument as given.
                       return call(L({I(1), I(2), I(3)}), "pop", {I(-4)});
                   },
                   Err(ErrorKind::Index, "-1")},
            OpCase{"pop_empty_reads_no_argument", [] { return call(L({}), "pop", {S("x")}); },
                   Err(ErrorKind::Index, "0")},
            OpCase{"pop_bool_position",
                   [] {
                       // True counts as position 1, so the 2 is taken out.
                       return after(L({I(1), I(2), I(3)}), "pop", {B(true)});
                   },
                   Val(Kind::List, "[1, 3]")},
            OpCase{"pop_float_position",
                   [] {
                       // A float is refused even when it holds a whole number.
                       return call(L({I(1), I(2), I(3)}), "pop", {F(2.0)});
                   },
                   Err(ErrorKind::Type, "an integer is required")},
            OpCase{"popleft",
                   [] {
                       return call(L({I(1), I(2)}), "popleft", {});
                   },
                   Val(Kind::Int, "1")},
            OpCase{"appendleft", [] { return after(L({I(1)}), "appendleft", {I(0)}); }, Val(Kind::List, "[0, 1]")},
            OpCase{"append_missing", [] { return call(L({}), "append", {}); },
                   Err(ErrorKind::Type, "append() missing an argument")},
            OpCase{"insert_far_right",
                   [] {
                       // Position 100 is clamped to the length 2, which makes the insert an
                       // append.
                       return after(L({I(1), I(2)}), "insert", {I(100), I(9)});
                   },
                   Val(Kind::List, "[1, 2, 9]")},
            OpCase{"insert_far_left",
                   [] {
                       // -100 plus 2 is still negative, so it is clamped to 0.
                       return after(L({I(1), I(2)}), "insert", {I(-100), I(9)});
                   },
                   Val(Kind::List, "[9, 1, 2]")},
            OpCase{"insert_before_last",
                   [] {
                       // -1 plus 2 is position 1, and the new item goes in front of the element
                       // there. Inserting at -1 therefore does not append.
                       return after(L({I(1), I(2)}), "insert", {I(-1), I(9)});
                   },
                   Val(Kind::List, "[1, 9, 2]")},
            OpCase{"insert_missing_value", [] { return call(L({}), "insert", {I(0)}); },
                   Err(ErrorKind::Type, "insert() missing an argument")},
            OpCase{"remove_missing",
                   [] {
                       // remove reports a missing element as an error; discard, further down,
                       // accepts it silently.
                       return call(L({I(1), I(2)}), "remove", {I(3)});
                   },
                   Err(ErrorKind::Value, "list.remove(x): x not in list")},
            OpCase{"remove_first_equal",
                   [] {
                       // Elements match by value, so the integer 1 is the first one equal to 1.0.
                       // It is removed, and the float that was asked for stays.
                       return after(L({I(1), F(1.0), I(2)}), "remove", {F(1.0)});
                   },
                   Val(Kind::List, "[1.0, 2]")},
            OpCase{"index_missing",
                   [] {
                       // The message shows the repr of the sought value, so the string in the next
                       // row appears with its quotes.
                       return call(L({I(1), I(2)}), "index", {I(3)});
                   },
                   Err(ErrorKind::Value, "3 is not in list")},
            OpCase{"index_missing_str", [] { return call(L({S("a")}), "index", {S("b")}); },
                   Err(ErrorKind::Value, "'b' is not in list")},
            OpCase{"count_by_value",
                   [] {
                       // 1 and 1.0 are equal and both count.
                       return call(L({I(1), F(1.0), I(2)}), "count", {I(1)});
                   },
                   Val(Kind::Int, "2")},
            OpCase{"update_adds_once",
                   [] {
                       // Here update works as it does on a set: the 2 is already present, and the
                       // second 3 must be compared with the 3 just added, not merely with the
                       // original elements.
                       return after(L({I(1), I(2)}), "update", {L({I(2), I(3), I(3)})});
                   },
                   Val(Kind::List, "[1, 2, 3]")},
            OpCase{"add_present",
                   [] {
                       return after(L({I(1), I(2)}), "add", {I(2)});
                   },
                   Val(Kind::List, "[1, 2]")},
            OpCase{"discard_absent",
                   [] {
                       // An absent element is no error, and the call returns None.
                       return call(L({I(1), I(2)}), "discard", {I(5)});
                   },
                   Val(Kind::None, "None")},
            OpCase{"extend_self",
                   [] {
                       PyValue x = L({I(1)});
                       // The list is extended with itself. A loop that read until the end of the
                       // growing list would not stop, so the expected result takes in the one
                       // element present at the start.
                       return after(x, "extend", {x});
                   },
                   Val(Kind::List, "[1, 1]")},
            OpCase{"extend_str", [] { return after(L({}), "extend", {S("ab")}); }, Val(Kind::List, "['a', 'b']")},
            OpCase{"extend_int", [] { return call(L({}), "extend", {I(1)}); },
                   Err(ErrorKind::Type, "object is not iterable")},
            OpCase{"reverse",
                   [] {
                       return after(L({I(1), I(2)}), "reverse", {});
                   },
                   Val(Kind::List, "[2, 1]")},
            OpCase{"clear",
                   [] {
                       return after(L({I(1), I(2)}), "clear", {});
                   },
                   Val(Kind::List, "[]")},
            OpCase{
                "copy_is_new",
                [] {
                    PyValue x = L({I(1)});
                    // y must have storage of its own, unlike a plain copy of the PyValue handle.
                    PyValue y = MUST(call(x, "copy", {}));
                    MUST(call(y, "append", {I(2)}));
                    // Returns the original, not the copy: had the two shared storage, the append
                    // would show here as [1, 2].
                    return x;
                },
                Val(Kind::List, "[1]")},
            OpCase{
                "tuple_count",
                [] {
                    return call(T({I(1), I(2), I(1)}), "count", {I(1)});
                },
                Val(Kind::Int, "2")},
            OpCase{"tuple_index", [] { return call(T({I(1), I(2)}), "index", {I(2)}); }, Val(Kind::Int, "1")},
            OpCase{"tuple_copy", [] { return call(T({I(1), I(2)}), "copy", {}); },
                   Err(ErrorKind::Unsupported, "method .copy")},
            OpCase{"list_unknown", [] { return call(L({}), "frobnicate", {}); },
                   Err(ErrorKind::Unsupported, "method .frobnicate")}),
    case_name);

// Keys compare by value, so 1 and 1.0 name the same entry. keys, values and items return ordinary
// lists instead of Python's live views. A missing key is an error for pop without a default,
// whereas get answers None. Receivers are built fresh in each row, because several of these
// methods change them.
INSTANTIATE_TEST_SUITE_P(
    Dicts, Methods,
    ::testing::Values(OpCase{"get_missing",
                             [] {
                                 return call(D({{S("a"), I(1)}}), "get", {S("b")});
                             },
                             Val(Kind::None, "None")},
                      OpCase{"get_default",
                             [] {
                                 return call(D({{S("a"), I(1)}}), "get", {S("b"), I(0)});
                             },
                             Val(Kind::Int, "0")},
                      OpCase{"pop_missing",
                             [] {
                                 // The error text is the repr of the key, quotes included.
                                 return call(D({{S("a"), I(1)}}), "pop", {S("b")});
                             },
                             Err(ErrorKind::Key, "'b'")},
                      OpCase{"pop_default",
                             [] {
                                 // With a default the miss is no longer an error, and the default
                                 // itself is returned.
                                 return call(D({{S("a"), I(1)}}), "pop", {S("b"), I(7)});
                             },
                             Val(Kind::Int, "7")},
                      OpCase{"pop_removes",
                             [] {
                                 return after(D({{S("a"), I(1)}, {S("b"), I(2)}}), "pop", {S("a")});
                             },
                             Val(Kind::Dict, "{'b': 2}")},
                      OpCase{"setdefault_shares_value",
                             [] {
                                 PyValue d = D({});
                                 // The key is absent, so the empty list is stored in the dict and
                                 // also returned.
                                 PyValue got = MUST(call(d, "setdefault", {S("k"), L({})}));
                                 // Appends through the returned handle. The change shows up in d
                                 // only if setdefault returned the stored list and not a copy of
                                 // it.
                                 MUST(call(got, "append", {I(1)}));
                                 return d;
                             },
                             Val(Kind::Dict, "{'k': [1]}")},
                      OpCase{"setdefault_missing_default", [] { return call(D({}), "setdefault", {S("k")}); },
                             Err(ErrorKind::Type, "setdefault() missing an argument")},
                      OpCase{"setdefault_present",
                             [] {
                                 // The key exists, so the missing default does not matter. The row
                                 // before has an empty dict and does need it, which means the
                                 // argument must be asked for after the lookup, not before.
                                 return call(D({{S("k"), I(3)}}), "setdefault", {S("k")});
                             },
                             Val(Kind::Int, "3")},
                      OpCase{"update_non_dict",
                             [] {
                                 // Python would accept a list of pairs here; this runtime reports
                                 // it as Unsupported.
                                 return call(D({{S("a"), I(1)}}), "update", {L({T({S("b"), I(2)})})});
                             },
                             Err(ErrorKind::Unsupported, "dict.update with a non-dict")},
                      OpCase{"update_equal_key_keeps_key",
                             [] {
                                 // 1.0 finds the entry stored under 1. Its value is replaced but
                                 // the first key stays, so the result prints 1 and not 1.0.
                                 return after(D({{I(1), S("x")}}), "update", {D({{F(1.0), S("y")}})});
                             },
                             Val(Kind::Dict, "{1: 'y'}")},
                      OpCase{"update_self",
                             [] {
                                 PyValue d = D({{I(1), I(2)}});
                                 // Source and target are the same dict, so update must cope with
                                 // writing to the entries it is reading.
                                 return after(d, "update", {d});
                             },
                             Val(Kind::Dict, "{1: 2}")},
                      OpCase{"keys_snapshot",
                             [] {
                                 PyValue d = D({{S("a"), I(1)}});
                                 PyValue keys = MUST(call(d, "keys", {}));
                                 // Adds a key after the list of keys was taken. The expected ['a']
                                 // shows that the list is a snapshot and does not follow the dict.
                                 MUST(call(d, "setdefault", {S("b"), I(2)}));
                                 return keys;
                             },
                             Val(Kind::List, "['a']")},
                      OpCase{"items",
                             [] {
                                 return call(D({{S("a"), I(1)}}), "items", {});
                             },
                             Val(Kind::List, "[('a', 1)]")},
                      OpCase{"values",
                             [] {
                                 return call(D({{S("a"), I(1)}}), "values", {});
                             },
                             Val(Kind::List, "[1]")},
                      OpCase{"clear",
                             [] {
                                 return after(D({{S("a"), I(1)}}), "clear", {});
                             },
                             Val(Kind::Dict, "{}")},
                      OpCase{"pop_from_indexed_dict",
                             [] {
                                 // Past the size where lookups go through the hash index, which must follow the
                                 // removal.
                                 std::vector<ValuePair> entries;
                                 // Key i gets the value 100 + i, so a lookup that lands on a
                                 // neighbouring entry returns a visibly wrong number.
                                 for (int i = 0; i < 12; ++i) entries.emplace_back(I(i), I(100 + i));
                                 PyValue d = make_dict(std::move(entries));
                                 // Removes an entry from the middle, so that the entries stored
                                 // after it move to new positions.
                                 MUST(call(d, "pop", {I(3)}));
                                 // Key 11 was stored after the removed key. It gives 111 only if
                                 // its position in the index was corrected.
                                 PyValue late = MUST(call(d, "get", {I(11)}));
                                 // The default tells a real miss apart from a stale index slot
                                 // that still leads to some entry.
                                 PyValue gone = MUST(call(d, "get", {I(3), S("none")}));
                                 return make_tuple({late, gone});
                             },
                             Val(Kind::Tuple, "(111, 'none')")},
                      OpCase{"dict_index", [] { return call(D({}), "index", {I(1)}); },
                             Err(ErrorKind::Unsupported, "method .index")}),
    case_name);

// The table maps code points to a replacement: a string, an integer taken as a code point, or None
// to drop the letter. Letters without an entry stay as they are. The table is consulted per
// letter, so an empty text succeeds even when the argument is an integer, while the same integer
// with a non-empty text is a type error. A name that strings lack is reported as str.is_integer,
// with the type in front.
INSTANTIATE_TEST_SUITE_P(
    Translate, Methods,
    ::testing::Values(OpCase{"map_and_drop",
                             [] {
                                 // 97 is a and becomes x, 98 is b and is dropped, and c has no
                                 // entry and stays.
                                 return call(S("abc"), "translate", {D({{I(97), S("x")}, {I(98), None()}})});
                             },
                             Val(Kind::Str, "'xc'")},
                      OpCase{"code_point",
                             [] {
                                 // The integer 0xE9 is the code point of é, which takes two bytes
                                 // in UTF-8 where the replaced letter took one.
                                 return call(S("ab"), "translate", {D({{I(97), I(0xE9)}})});
                             },
                             Val(Kind::Str, "'éb'")},
                      OpCase{"float_key",
                             [] {
                                 // The float key 97.0 is equal to the code point 97, so the lookup
                                 // finds it.
                                 return call(S("a"), "translate", {D({{F(97.0), S("z")}})});
                             },
                             Val(Kind::Str, "'z'")},
                      OpCase{"beyond_unicode",
                             [] {
                                 // 0x110000 is one past the last Unicode code point, 0x10FFFF.
                                 return call(S("a"), "translate", {D({{I(97), I(0x110000)}})});
                             },
                             Err(ErrorKind::Value, "chr() arg not in range")},
                      OpCase{"surrogate",
                             [] {
                                 // 0xD800 is the first surrogate, which has no valid UTF-8 form,
                                 // so it is refused although it lies below the upper limit.
                                 return call(S("a"), "translate", {D({{I(97), I(0xD800)}})});
                             },
                             Err(ErrorKind::Value, "chr() arg not in range")},
                      OpCase{"bool_value",
                             [] {
                                 // A Bool is not accepted as a code point, although pop above
                                 // takes one as a position. The kind check must therefore tell
                                 // Bool from Int.
                                 return call(S("a"), "translate", {D({{I(97), B(true)}})});
                             },
                             Err(ErrorKind::Type, "character mapping must return integer, None or str")},
                      // Letters met again map as the first time: kept, dropped, one letter, several
                      // (the text then grows past its own length), beside characters beyond ASCII.
                      OpCase{"repeated_letters",
                             [] {
                                 // Traced through: aa gives xyzxyz, bb vanishes, cc gives CC
                                 // because 67 is C, dd has no entry and stays, a gives xyz, é
                                 // gives e, the Chinese character stays, bb vanishes again and cc
                                 // gives CC.
                                 return call(
                                     S("aabbccddaé\u4e2dbbcc"), "translate",
                                     {D({{I(97), S("xyz")}, {I(98), None()}, {I(99), I(67)}, {I(0xE9), S("e")}})});
                             },
                             Val(Kind::Str, "'xyzxyzCCddxyze\u4e2dCC'")},
                      OpCase{"grows_far_past_the_text",
                             [] {
                                 // Four letters become forty, so an output buffer sized from the
                                 // input has to grow.
                                 return call(S("aaaa"), "translate", {D({{I(97), S("0123456789")}})});
                             },
                             Val(Kind::Str, "'0123456789012345678901234567890123456789'")},
                      // The mapping's error stands where its letter is first met, after letters
                      // that mapped well.
                      OpCase{"error_after_good_letters",
                             [] {
                                 // Both a letters have been replaced by the time b meets a float.
                                 // The error takes the place of the whole result, and no partial
                                 // text is returned.
                                 return call(S("aab"), "translate", {D({{I(97), S("x")}, {I(98), F(1.0)}})});
                             },
                             Err(ErrorKind::Type, "character mapping must return integer, None or str")},
                      OpCase{"empty_text_any_table", [] { return call(S(""), "translate", {I(5)}); },
                             Val(Kind::Str, "''")},
                      OpCase{"table_not_dict", [] { return call(S("a"), "translate", {I(5)}); },
                             Err(ErrorKind::Type, "unsupported operand for translate")},
                      OpCase{"no_table", [] { return call(S("a"), "translate", {}); },
                             Err(ErrorKind::Type, "translate() missing an argument")},
                      OpCase{"number_name_on_str", [] { return call(S("abc"), "is_integer", {}); },
                             Err(ErrorKind::Unsupported, "str.is_integer")}),
    case_name);

// Sets keep insertion order, which is why the expected texts can be fixed. union, intersection and
// difference take several iterables in turn, and none of the arguments has to be a set: lists,
// tuples and strings serve as well. copy rejects an argument that cannot be iterated. As with
// dicts, elements match by value, so adding 1.0 to a set holding 1 changes nothing and removing 1
// takes out 1.0.
INSTANTIATE_TEST_SUITE_P(
    Sets, Methods,
    ::testing::Values(
        OpCase{"union_in_order",
               [] {
                   // The receiver's elements come first, then 3 from the list and 4 from the
                   // tuple; repeated values keep their first place.
                   return call(St({I(1), I(2)}), "union", {L({I(2), I(3)}), T({I(3), I(4)})});
               },
               Val(Kind::Set, "{1, 2, 3, 4}")},
        OpCase{"union_copy",
               [] {
                   // With no arguments the union is just the receiver's own elements.
                   return call(St({I(1), I(2)}), "union", {});
               },
               Val(Kind::Set, "{1, 2}")},
        OpCase{"intersection",
               [] {
                   // The arguments narrow the result one after another: {1, 2, 3} becomes {2, 3}
                   // and then {3}.
                   return call(St({I(1), I(2), I(3)}), "intersection", {L({I(2), I(3)}), L({I(3)})});
               },
               Val(Kind::Set, "{3}")},
        OpCase{"difference",
               [] {
                   // 1 goes with the first argument and 3 with the second, which leaves 2.
                   return call(St({I(1), I(2), I(3)}), "difference", {L({I(1)}), L({I(3)})});
               },
               Val(Kind::Set, "{2}")},
        OpCase{"difference_update_self",
               [] {
                   PyValue s = St({I(1), I(2)});
                   // The set is its own argument. Removing elements while walking the same storage
                   // could skip some of them, and the result must be empty.
                   return after(s, "difference_update", {s});
               },
               Val(Kind::Set, "set()")},
        OpCase{"update",
               [] {
                   return after(St({I(1), I(2)}), "update", {L({I(2), I(2), I(5)})});
               },
               Val(Kind::Set, "{1, 2, 5}")},
        OpCase{"intersection_update",
               [] {
                   return after(St({I(1), I(2)}), "intersection_update", {L({I(2)})});
               },
               Val(Kind::Set, "{2}")},
        OpCase{"symmetric_difference",
               [] {
                   // The 3 occurs twice in the argument. Toggling it per occurrence would add it
                   // and then take it out again, so repeats have to be merged first to get {1, 3}.
                   return call(St({I(1), I(2)}), "symmetric_difference", {L({I(2), I(3), I(3)})});
               },
               Val(Kind::Set, "{1, 3}")},
        OpCase{"symmetric_difference_self",
               [] {
                   PyValue s = St({I(1)});
                   // Every element is on both sides, so nothing is left, even though receiver and
                   // argument are one object.
                   return call(s, "symmetric_difference", {s});
               },
               Val(Kind::Set, "set()")},
        OpCase{"issubset",
               [] {
                   return call(St({I(1), I(2)}), "issubset", {L({I(1), I(2), I(3)})});
               },
               Val(Kind::Bool, "True")},
        OpCase{"issubset_first_only",
               [] {
                   // The second list is ignored: {1, 2} is tested against [1] alone and fails,
                   // although the two lists together would contain both elements.
                   return call(St({I(1), I(2)}), "issubset", {L({I(1)}), L({I(2)})});
               },
               Val(Kind::Bool, "False")},
        OpCase{"empty_issubset", [] { return call(St({}), "issubset", {L({})}); }, Val(Kind::Bool, "True")},
        OpCase{"issubset_missing", [] { return call(St({I(1)}), "issubset", {}); },
               Err(ErrorKind::Type, "issubset() missing an argument")},
        OpCase{"issuperset",
               [] {
                   return call(St({I(1), I(2)}), "issuperset", {L({I(1)})});
               },
               Val(Kind::Bool, "True")},
        OpCase{"isdisjoint", [] { return call(St({I(1)}), "isdisjoint", {L({I(2)})}); }, Val(Kind::Bool, "True")},
        OpCase{"isdisjoint_chars", [] { return call(St({I(1)}), "isdisjoint", {S("1")}); }, Val(Kind::Bool, "True")},
        OpCase{"remove_by_value", [] { return after(St({F(1.0)}), "remove", {I(1)}); }, Val(Kind::Set, "set()")},
        OpCase{"remove_missing", [] { return call(St({I(1)}), "remove", {I(5)}); }, Err(ErrorKind::Key, "5")},
        OpCase{"discard_missing", [] { return call(St({I(1)}), "discard", {I(5)}); }, Val(Kind::None, "None")},
        OpCase{"remove_from_indexed_set",
               [] {
                   ValueVector items;
                   // Twelve elements, the same number as in the indexed dict case above, so that
                   // removal has to keep the hash index correct here too.
                   for (int i = 0; i < 12; ++i) items.push_back(I(i));
                   PyValue s = make_set(std::move(items));
                   MUST(call(s, "remove", {I(3)}));
                   // 11 was stored after 3 and moved when 3 was removed. MUST makes the row fail
                   // here if the index has lost track of it.
                   MUST(call(s, "remove", {I(11)}));
                   // Removing 3 a second time must report a key error; a stale index slot would
                   // find something to remove.
                   return call(s, "remove", {I(3)});
               },
               Err(ErrorKind::Key, "3")},
        OpCase{"pop_empty", [] { return call(St({}), "pop", {}); }, Err(ErrorKind::Key, "'pop from an empty set'")},
        OpCase{"pop_oldest",
               [] {
                   // pop takes the element inserted first, here 3, not the smallest. Python leaves
                   // this order open, so the row fixes the runtime's own rule.
                   return call(St({I(3), I(1), I(2)}), "pop", {});
               },
               Val(Kind::Int, "3")},
        OpCase{"add_equal", [] { return after(St({I(1)}), "add", {F(1.0)}); }, Val(Kind::Set, "{1}")},
        OpCase{"add_missing", [] { return call(St({I(1)}), "add", {}); },
               Err(ErrorKind::Type, "add() missing an argument")},
        OpCase{"union_not_iterable", [] { return call(St({I(1)}), "union", {I(5)}); },
               Err(ErrorKind::Type, "object is not iterable")},
        OpCase{"copy_not_iterable", [] { return call(St({I(1)}), "copy", {I(5)}); },
               Err(ErrorKind::Type, "object is not iterable")},
        OpCase{"unknown", [] { return call(St({I(1)}), "frobnicate", {L({I(1)})}); },
               Err(ErrorKind::Unsupported, "method set.frobnicate")}),
    case_name);

// Symbolic receivers have their own wording for an unknown method, "expression method" before the
// name, unlike the plain "method" that numbers and lists use. The receiver is the number 2 wrapped
// as an expression, so its kind, not its value, decides which message appears.
TEST(Methods, SymbolicNamesWithoutTheAlgebraAreUnknown) {
    PyValue e = expr_value(expr_number(rational_from_ints(2, 1)));
    ValueResult r = call_method(e, "frobnicate", {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), (PyError{ErrorKind::Unsupported, "expression method .frobnicate"}));
}

}  // namespace
}  // namespace tal::py::test
