#!/usr/bin/python3
"""Writes arguments of the math functions and numeric built-ins with what CPython gives for them.

Frozen table:  /usr/bin/python3 gen_pymath_cpython.py --seed 20261213 > pymath_cpython.txt

Row format, one per line, fields separated by a tab:
    <operation> <argument kind> <argument> <outcome> [<intended>]
operation is a math function name, or int, float, abs, fsum, sum, gcd, comb.
argument kinds:
    f  a double as its 64 bits in hex
    i  a decimal integer
    q  a fraction "num/den", den > 0
    c  a complex "re,im", each part's bits in hex
    s  a text as the hex of its UTF-8 bytes ("" for the empty text)
    l  a list of doubles, bits in hex joined by "," ("" for the empty list)
    ii two decimal integers joined by ","
outcome is "=f" and the bits of a float, "=b" and 0 or 1, "=i" and a decimal integer, or "!" and
the exception's class name, a blank and its message.
intended, for sum rows only: the float the runtime's compensated sum gives (Neumaier's method,
worked out here in plain IEEE operations) where Python 3.11's plain left-to-right sum differs.
"""
import argparse
import math
import random
import struct
import sys
from fractions import Fraction


def bits_of(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def outcome(fn, *args):
    try:
        r = fn(*args)
    except Exception as e:  # the class name and message are the data
        return "!%s %s" % (type(e).__name__, e)
    if isinstance(r, bool):
        return "=b %d" % r
    if isinstance(r, int):
        return "=i %d" % r
    return "=f " + bits_of(r)


MAX = sys.float_info.max
TINY = 5e-324
SPECIAL = [0.0, -0.0, math.inf, -math.inf, math.nan, 1.0, -1.0, 0.5, -0.5, 2.0, -2.0, 3.0, -3.0,
           1.5, -1.5, 2.5, -2.5, 0.1, -0.1, 10.0, 100.0, 1e-20, 9.9e-21, -9.9e-21, 1e-300, 1e-310,
           TINY, -TINY, MAX, -MAX, 1e308, 709.78, 709.79, 710.0, -745.2, -746.0, 1e16, 2.0 ** 52,
           2.0 ** 53 + 2, 2.0 ** 63, -(2.0 ** 63), 2.0 ** 64, 1e20, 1e300, -1e300, 0.9999999999999999,
           1.0000000000000002, -0.9999999999999999, -1.0000000000000002, math.pi, math.e, 22.0,
           23.0, 24.0, 23.5, 140.0, 139.9, 140.1, 171.6, 171.7, 200.0, 200.5, 201.0, -200.5, -199.5,
           -199.9, -150.3, -0.00001, 4.999, 5.0, 5.001, 5.524680040776729, 5.52468004077673]

ONE_ARG = ["exp", "expm1", "sinh", "cosh", "log", "log2", "log10", "log1p", "sqrt", "sin", "cos",
           "tan", "asin", "acos", "atan", "tanh", "asinh", "erf", "erfc", "acosh", "atanh", "fabs",
           "radians", "degrees", "isnan", "isinf", "isfinite", "floor", "ceil", "trunc", "gamma",
           "lgamma"]


def random_double(rng, lo_exp, hi_exp):
    x = 10.0 ** rng.uniform(lo_exp, hi_exp)
    return -x if rng.random() < 0.5 else x


def float_rows(rng, out):
    for name in ONE_ARG:
        fn = getattr(math, name)
        args = list(SPECIAL)
        args += [random_double(rng, -3, 3) for _ in range(60)]
        args += [random_double(rng, -320, 308) for _ in range(25)]
        args += [rng.uniform(-1.2, 1.2) for _ in range(15)]
        if name in ("gamma", "lgamma"):
            # Our own implementation: cover every branch densely.
            args += [rng.uniform(-205, 205) for _ in range(300)]
            args += [rng.uniform(-6, 6) for _ in range(200)]
            args += [n + d for n in range(-30, 31) for d in (-1e-9, 0.0, 1e-9, 0.5)]
            args += [random_double(rng, -25, -19) for _ in range(20)]
            args += [random_double(rng, 2, 306) for _ in range(20)]
        for x in args:
            out.append("%s\tf\t%s\t%s" % (name, bits_of(x), outcome(fn, x)))


def bigint_log_rows(rng, out):
    values = [10 ** 400, -(10 ** 400), 2 ** 1024, 2 ** 1024 - 1, 2 ** 1024 - 2 ** 970,
              2 ** 1024 - 2 ** 970 - 1, 2 ** 1023, -(2 ** 1024), 2 ** 2000 - 1, 2 ** 5000 + 1,
              3 ** 5000, 10 ** 308, 10 ** 309, 0, -1, 1, 2 ** 53 + 1]
    values += [rng.getrandbits(rng.randint(1000, 3000)) for _ in range(12)]
    for v in values:
        for name in ("log", "log2", "log10"):
            out.append("%s\ti\t%d\t%s" % (name, v, outcome(getattr(math, name), v)))
    for name in ("floor", "ceil", "trunc"):
        for num, den in [(-7, 2), (7, 2), (-8, 2), (1, 3), (-1, 3), (0, 5), (10 ** 30 + 1, 3),
                         (-(10 ** 30) - 1, 3), (2 ** 63 - 1, 1), (-(2 ** 63), 1), (2 ** 64 + 1, 2)]:
            out.append("%s\tq\t%d/%d\t%s" % (name, num, den, outcome(getattr(math, name), Fraction(num, den))))


INT_TEXTS = [" -1_000 ", "1__0", "_1", "1_", "", "+", "-", "0x10", "\u0661", "12\u0663", "007",
             "0_0", "+0", "-0", "  42\n", "\t\u00a0-5\u3000", "\u200b1", "1 2", "- 1", "+-1", "--1",
             "1.0", "1e3", "١٢", "9223372036854775807", "9223372036854775808", "-9223372036854775808",
             "-9223372036854775809", "\x1c12", "12\x85", "\u2028 7 \u2029", "'1'", "\"1\"", "a'b\"c",
             "tab\there", "\x07", "caf\u00e9", "1_000_000_000_000_000_000_000", "00000000000000000000001",
             "1" * 4300, "1" * 4301, "-" + "9" * 4300, "1_" * 4300 + "1", "1" * 4301 + "x", "0" * 4301]


def int_rows(rng, out):
    texts = list(INT_TEXTS)
    for _ in range(120):
        n = rng.randint(1, 40)
        digits = "".join(rng.choice("0123456789") for _ in range(n))
        if rng.random() < 0.3:
            digits = "_".join(digits[i:i + 3] for i in range(0, len(digits), 3))
        sign = rng.choice(["", "", "-", "+"])
        pad = rng.choice(["", " ", "\t", "\n "])
        texts.append(pad + sign + digits + pad)
    for t in texts:
        out.append("int\ts\t%s\t%s" % (t.encode().hex(), outcome(int, t)))
    for x in [0.0, -0.0, 2.5, -2.5, 1e20, -1e20, 2.0 ** 63, -(2.0 ** 63), 2.0 ** 63 - 1024, 1e300,
              math.inf, -math.inf, math.nan, 0.9999999999999999, -0.9999999999999999]:
        out.append("int\tf\t%s\t%s" % (bits_of(x), outcome(int, x)))


FLOAT_TEXTS = ["1.5", " -2.5e3 ", "inf", "-Infinity", "nan", "1_000.5", "1__0", "abc", "", "1e",
               "0x10", "\u00a01.25\u2003", "'q'", "1.0\t", "1e400", "-1e-400", "+.5", "5."]


def float_text_rows(out):
    for t in FLOAT_TEXTS:
        out.append("float\ts\t%s\t%s" % (t.encode().hex(), outcome(float, t)))


def abs_rows(rng, out):
    pairs = [(3.0, 4.0), (1.5e308, 1.5e308), (1e308, 1e308), (math.inf, math.nan), (math.nan, -math.inf),
             (math.nan, 1.0), (0.0, -0.0), (-0.0, 0.0), (1e-320, 1e-320), (-5.0, 12.0), (MAX, 0.0),
             (MAX, 1e292)]
    pairs += [(random_double(rng, -300, 300), random_double(rng, -300, 300)) for _ in range(40)]
    for re, im in pairs:
        out.append("abs\tc\t%s,%s\t%s" % (bits_of(re), bits_of(im), outcome(abs, complex(re, im))))
    for v in [-(2 ** 63), 2 ** 63 - 1, -5, 0]:
        out.append("abs\ti\t%d\t%s" % (v, outcome(abs, v)))


def neumaier(values):
    s, c = 0.0, 0.0
    for x in values:
        t = s + x
        if abs(s) >= abs(x):
            c += (s - t) + x
        else:
            c += (x - t) + s
        s = t
    if math.isfinite(c) and c != 0.0:
        return s + c
    return s


def sum_rows(rng, out):
    lists = [[], [0.1] * 10, [1e100, 1.0, -1e100], [-0.0], [-0.0, -0.0], [0.0, -0.0], [math.inf, 1.0],
             [1.0, math.inf], [math.inf, -math.inf], [math.nan, 1.0], [1e308, 1e308], [1e308, 1e308, -1e308],
             [-math.inf, 1e308, 1e308], [1.0, 1e-16, 1e-16], [2.0 ** 53, 1.0, 1.0], [1e16, 1.0, 1e-16],
             [0.1, 0.2, 0.3, -0.6], [1.0, 2.0 ** -53, 2.0 ** -106], [1.0, -(2.0 ** -54), -(2.0 ** -107)],
             [MAX, MAX, -MAX], [math.inf, math.inf], [-math.inf, 5.0], [math.nan]]
    for _ in range(120):
        n = rng.randint(1, 30)
        kind = rng.random()
        if kind < 0.4:
            items = [random_double(rng, -5, 5) for _ in range(n)]
        elif kind < 0.7:
            items = [random_double(rng, -20, 20) for _ in range(n)]
        else:
            base = [random_double(rng, -10, 30) for _ in range(n)]
            items = base + [-x for x in base] + [random_double(rng, -30, 0) for _ in range(3)]
            rng.shuffle(items)
        lists.append(items)
    for items in lists:
        arg = ",".join(bits_of(x) for x in items)
        out.append("fsum\tl\t%s\t%s" % (arg, outcome(math.fsum, items)))
        row = "sum\tl\t%s\t%s" % (arg, outcome(sum, items))
        plain = sum(items)
        compensated = neumaier(items)
        if bits_of(plain) != bits_of(compensated) and not (math.isnan(plain) and math.isnan(compensated)):
            row += "\t" + bits_of(compensated)
        out.append(row)


def integer_pair_rows(rng, out):
    gcd_pairs = [(-12, 18), (0, 0), (0, -5), (-(2 ** 63), 0), (-(2 ** 63), -(2 ** 63)), (2 ** 63 - 1, 2 ** 62),
                 (10 ** 30, 10 ** 20), (-(2 ** 100), 2 ** 64 * 3), (7, 13)]
    gcd_pairs += [(rng.randint(-10 ** 6, 10 ** 6) * 12, rng.randint(-10 ** 6, 10 ** 6) * 18) for _ in range(20)]
    for a, b in gcd_pairs:
        out.append("gcd\tii\t%d,%d\t%s" % (a, b, outcome(math.gcd, a, b)))
    comb_pairs = [(60, 30), (5, 7), (0, 0), (1, 1), (100, 50), (67, 33), (68, 34), (62, 31), (1000, 3),
                  (2 ** 62, 1), (2 ** 63 - 1, 1), (2 ** 63 - 1, 2), (2 ** 63 - 1, 2 ** 63 - 2), (3000, 1500),
                  (-1, 0), (-1, -1), (5, -1), (10 ** 6, 5), (40, 20)]
    comb_pairs += [(n, rng.randint(0, n + 2)) for n in (rng.randint(0, 300) for _ in range(40))]
    for n, k in comb_pairs:
        out.append("comb\tii\t%d,%d\t%s" % (n, k, outcome(math.comb, n, k)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, required=True)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    out = []
    float_rows(rng, out)
    bigint_log_rows(rng, out)
    int_rows(rng, out)
    float_text_rows(out)
    abs_rows(rng, out)
    sum_rows(rng, out)
    integer_pair_rows(rng, out)
    version = "%d.%d.%d" % sys.version_info[:3]
    print("# /usr/bin/python3 gen_pymath_cpython.py --seed %d (Python %s)" % (args.seed, version))
    for line in out:
        print(line)


if __name__ == "__main__":
    main()
