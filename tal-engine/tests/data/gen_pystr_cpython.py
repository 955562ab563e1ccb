#!/usr/bin/python3
"""Writes (text, method, arguments) cases with what CPython's str methods give.

Frozen table:  /usr/bin/python3 gen_pystr_cpython.py > pystr_cpython.txt

Row format, one per line, fields separated by a tab:
    <key> <outcome> <receiver> <method> <argument>...
key is the call as Python source (repr of the receiver, the method, reprs of the arguments); the
test lists the rows where our methods differ from Python on purpose by this key.
Values are tokens:
    N  None        B0 B1  False, True      I<decimal>  an int (beyond 64 bits: a big int)
    F<repr>  a float (any kind the methods do not read)      O  any other value
    S<text>  a str: "\\u{hex}" escapes backslash, "|", "[", "]", controls, separators, format
             characters, marks and unassigned characters; everything else is literal UTF-8
    T[a|b|...]  a tuple   L[...]  a list   D[...]  a dict, as its keys (items one level deep)
outcome is "=" and the result's token, or "!" and the exception's class name, ": " and its message.
"""
import sys
import unicodedata

ESCAPED_CATEGORIES = {"Cc", "Cf", "Co", "Cs", "Cn", "Zl", "Zp", "Mn", "Mc", "Me"}


def escape(text):
    out = []
    for ch in text:
        cat = unicodedata.category(ch)
        if ch in "\\|[]" or cat in ESCAPED_CATEGORIES or (cat == "Zs" and ch != " ") or ch.isspace() and ch != " ":
            out.append("\\u{%x}" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def token(value, depth=0):
    if value is None:
        return "N"
    if isinstance(value, bool):
        return "B1" if value else "B0"
    if isinstance(value, int):
        return "I%d" % value
    if isinstance(value, float):
        return "F" + repr(value)
    if isinstance(value, str):
        return "S" + escape(value)
    if depth == 0 and isinstance(value, (tuple, list, dict)):
        tag = {tuple: "T", list: "L", dict: "D"}[type(value)]
        return tag + "[" + "|".join(token(item, 1) for item in value) + "]"
    return "O"


def outcome(text, method, args):
    try:
        result = getattr(text, method)(*args)
    except Exception as error:  # noqa: BLE001 - every exception is an outcome to freeze
        return "!%s: %s" % (type(error).__name__, error)
    return "=" + token(result)


ROWS = []


def case(text, method, *args):
    key = "%r.%s(%s)" % (text, method, ", ".join(repr(a) for a in args))
    assert "\t" not in key and "\n" not in key
    ROWS.append("\t".join([key, outcome(text, method, args), token(text), method] + [token(a) for a in args]))


TEXTS = [
    "", "a", "abc", "hello", "hello world", "Hello World", "hELLO  wORLD", "  a b ", "a,,b,", "aaaa",
    "héllo", "ßa", "straße", "ΑΣ", "ΟΔΟΣ ΟΔΟΣ.", "ΣΑ", "İstanbul", "ﬁre", "ǆemal", "ǅ", "x\ry", "a\r\nb\n",
    "one\ntwo\n\nthree", "\t tab\x0b\x0c", "\x1ca\x1c", "\x85a\xa0\u3000", "\u200bz\u200b", "²³", "٣4",
    "123", "ABC1", "-42", "+7", "+", "-", "hello-world", "it's", "a\tb", "Mañana ÉCOLE", "אב", "कि",
    "Ⅻ", "ªº", "\U0001F600 smile", "ς", "a\u2028b\u2029c", "x\x1dy",
]

NO_ARGUMENT = ["upper", "lower", "capitalize", "title", "strip", "lstrip", "rstrip", "split", "splitlines",
               "isdigit", "isascii", "isalpha", "isupper", "islower", "isspace"]
for method in NO_ARGUMENT:
    for text in TEXTS:
        case(text, method)

for method in ["strip", "lstrip", "rstrip"]:
    for text in ["", "abc", "hello", "  a b ", "aaaa", "héllo", "\U0001F600 smile", "a,,b,"]:
        for chars in ["", "a", "ab", " ", "lo", "hé", "\U0001F600 ", ",", "xyz"]:
            case(text, method, chars)

for text in ["", "a", "abc", "hello world", "a,,b,", "aaaa", "héllo", "a  b", "one\ntwo", ",a,"]:
    for sep in [",", " ", "l", "a", "aa", "é", "", "\n", "xyz"]:
        case(text, "split", sep)

for text in ["", "abc", "hello", "aaaa", "héllo", "a,,b,"]:
    for old, new in [("l", "L"), ("a", "xyz"), ("", "-"), ("aa", "b"), ("é", "e"), ("zz", "y"), ("abc", ""),
                     (",", ", ")]:
        case(text, "replace", old, new)

BOUNDS = [(), (0,), (1,), (3,), (4,), (-2,), (-100,), (100,), (None, 2), (1, -1), (0, 100), (2, 1), (True, 3),
          (False,), (None, None), (-3, -1), (5, 5), (3, 3)]
for method in ["find", "index", "count", "startswith", "endswith"]:
    for text in ["", "abc", "hello", "héllo", "aaaa", "hello world"]:
        for sub in ["", "a", "l", "lo", "é", "xyz", "hello", "aa"]:
            for bounds in BOUNDS:
                case(text, method, sub, *bounds)

for method in ["startswith", "endswith"]:
    for text in ["", "abc", "héllo"]:
        for candidates in [("x", "a"), ("x",), (), ("c", "x"), ("", "x"), ("é",), ("llo", "hé")]:
            for bounds in [(), (1,), (0, 2), (None, -1), (10,)]:
                case(text, method, candidates, *bounds)

for method in ["center", "ljust", "rjust"]:
    for text in ["", "a", "ab", "abc", "é", "-42"]:
        for width in [-1, 0, 1, 2, 3, 4, 5, 6, 7, 10]:
            case(text, method, width)
            case(text, method, width, "*")
            case(text, method, width, "é")
        case(text, method, True)

for text in ["", "7", "-7", "+7", "+", "-", "abc", "-42", "é", "--3"]:
    for width in [-5, 0, 1, 2, 3, 5, True]:
        case(text, "zfill", width)

for sep in ["", ",", "-", ", ", "é"]:
    for iterable in [["a", "b"], [], ["a"], "abc", ("x", "y", "z"), {"k1": 1, "k2": 2}, ["é", "", "c"], "héllo"]:
        case(sep, "join", iterable)

# Argument kinds and the differences the methods keep on purpose.
case("abc", "find", "b", 1.0)
case("abc", "find", 1)
case("abc", "find", "b", None, 2)
case("abc", "find", "b", "1")
case("abc", "count", None)
case("abc", "index", "z")
case("abc", "find", "b", 2 ** 70)
case("abc", "find", "b", 0, -(2 ** 70))
case("abc", "startswith", 1)
case("abc", "startswith", ["a"])
case("abc", "startswith", ("x", 1))
case("abc", "startswith", ("a", 1))
case("abc", "endswith", ("x", None))
case("abc", "center", 5, "ab")
case("ab", "center", 5, "")
case("abc", "center", 2.0)
case("abc", "ljust", "5")
case("abc", "zfill", 5.0)
case("abc", "strip", None)
case("abc", "strip", 1)
case("abc", "split", None)
case("a b", "split", None)
case("a,b,c", "split", ",", 1)
case("aaa", "replace", "a", "b", 1)
case("abc", "replace", "a", 1)
case("abc", "replace", 1, "a")
case("abc", "swapcase")
case("abc", "upper", 1)
case(",", "join", ["a", 1])
case(",", "join", 5)
case(",", "join", None)
case(",", "join", [1, "a"])
case(",", "join", ("a", "b", 2.5))

print("# /usr/bin/python3 gen_pystr_cpython.py (Python %d.%d.%d, Unicode %s)"
      % (sys.version_info[0], sys.version_info[1], sys.version_info[2], unicodedata.unidata_version))
for row in ROWS:
    print(row)
