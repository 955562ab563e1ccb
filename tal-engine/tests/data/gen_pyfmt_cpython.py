#!/usr/bin/python3
"""Writes (value, spec) pairs drawn from the format-spec grammar with what CPython's format() gives.

Frozen table:  /usr/bin/python3 gen_pyfmt_cpython.py --seed 20261213 --count 8000 > pyfmt_cpython.txt

Row format, one per line, fields separated by a tab:
    <kind> <value> <spec> <outcome>
kind is bool, int, float, complex, fraction or str. A float is its 64 bits in hex; a complex the two
parts' bits joined by ","; a fraction "num/den" in lowest terms; an int its decimal digits (hex
with "0x" for the rows at the 4300-digit limit).
outcome is "=" and the text, or "!" and the exception's class name, a blank and its message.

Python 3.11's Fraction has no __format__ of its own, so fraction rows are worked out here: specs of
the form ".Nf" (also ".+Nf") round the exact value half to even; every other spec formats
float(fraction), which Python rounds correctly.
"""
import argparse
import random
import re
import struct
import sys
from fractions import Fraction


def bits_of(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def from_bits(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


FILLS = ["*", "0", " ", "x", "\u00e9", "{", "<", "-", "_"]
ALIGNS = ["<", ">", "=", "^"]
SIGNS = ["+", "-", " "]
INT_TYPES = ["", "", "d", "b", "o", "x", "X", "c", "n", "e", "E", "f", "F", "g", "G", "%", "s"]
FLOAT_TYPES = ["", "", "e", "E", "f", "F", "g", "G", "%", "n", "d", "x", "s"]
PRECISIONS = [0, 1, 2, 3, 4, 6, 10, 12, 15, 17, 20, 25, 40]
GARBAGE = "0123456789.,_+-# <>=^zefgdxXbon%acs"


def random_spec(rng, types):
    if rng.random() < 0.08:
        return "".join(rng.choice(GARBAGE) for _ in range(rng.randint(1, 6)))
    spec = ""
    if rng.random() < 0.3:
        if rng.random() < 0.5:
            spec += rng.choice(FILLS)
        spec += rng.choice(ALIGNS)
    if rng.random() < 0.3:
        spec += rng.choice(SIGNS)
    if rng.random() < 0.05:
        spec += "z"
    if rng.random() < 0.15:
        spec += "#"
    if rng.random() < 0.15:
        spec += "0"
    if rng.random() < 0.4:
        spec += str(rng.randint(1, 25))
    if rng.random() < 0.2:
        spec += rng.choice([",", "_"])
    if rng.random() < 0.4:
        spec += "." + str(rng.choice(PRECISIONS))
    spec += rng.choice(types)
    return spec


def random_int(rng):
    kind = rng.randrange(8)
    if kind == 0:
        return rng.choice([0, 1, -1, 65, 255, 1234567, 2**63 - 1, -(2**63), 2**53 + 1, 0x10FFFF, 0x110000,
                           2**64, -(2**64), 2**1024, -(2**1023) * 3, 10**30])
    if kind <= 2:
        return rng.randint(-1000, 1000)
    if kind <= 4:
        return rng.randint(-(2**63), 2**63 - 1)
    if kind == 5:
        return rng.randint(-(2**200), 2**200)
    if kind == 6:
        return rng.randint(32, 0x2FFF)
    return rng.randint(-10**12, 10**12)


def random_float(rng):
    kind = rng.randrange(8)
    if kind == 0:
        return rng.choice([0.0, -0.0, float("nan"), float("inf"), float("-inf"), 0.1, 0.5, 1.5, 2.5, -2.5,
                           1e16, 1e22, 5e-324, 1.7976931348623157e308, 2.2250738585072014e-308, 0.125,
                           1234567.891, 0.00001, 123456789012345678.0, 9.999999, 0.05, 0.015])
    if kind == 1:
        while True:
            x = from_bits(rng.getrandbits(64))
            if x == x:
                return x
    if kind <= 3:
        return rng.uniform(-1000, 1000)
    if kind == 4:
        return round(rng.uniform(-1e6, 1e6), rng.randint(0, 4))
    if kind == 5:
        return rng.choice([-1, 1]) * rng.random() * 10.0 ** rng.randint(-30, 30)
    if kind == 6:
        return rng.randint(-10**7, 10**7) / 8.0
    return float(rng.randint(-(2**60), 2**60))


def outcome(fn):
    try:
        return "=" + fn()
    except Exception as e:
        return "!%s %s" % (type(e).__name__, e)


def printable(text):
    return not any(ord(c) < 32 or 127 <= ord(c) < 160 or 0xD800 <= ord(c) < 0xE000 for c in text)


def fraction_outcome(q, spec):
    m = re.fullmatch(r"\.\+?(\d{1,2})f", spec)
    if not m:
        return outcome(lambda: format(float(q), spec) if spec else str(q))
    n = int(m.group(1))
    k = round(q * 10**n)
    text = str(abs(k)).rjust(n + 1, "0")
    if n:
        text = text[:-n] + "." + text[-n:]
    if k < 0 or (k == 0 and q < 0):
        text = "-" + text
    return "=" + text


def random_fraction(rng):
    kind = rng.randrange(4)
    if kind == 0:
        return Fraction(rng.randint(-999, 999), rng.choice([2, 4, 8, 16, 1000, 200]))
    if kind == 1:
        return Fraction(rng.randint(-10**6, 10**6), rng.randint(1, 10**6))
    if kind == 2:
        return Fraction(rng.randint(-(2**80), 2**80), rng.randint(1, 2**70))
    if rng.random() < 0.1:
        return Fraction(rng.choice([-1, 1]) * 10**rng.randint(300, 320), rng.randint(1, 10**3))
    return Fraction(rng.randint(-(10**40), 10**40), rng.randint(1, 10**3))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=20261213)
    parser.add_argument("--count", type=int, default=8000)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    out = sys.stdout
    out.write("# /usr/bin/python3 gen_pyfmt_cpython.py --seed %d --count %d (Python %s)\n"
              % (args.seed, args.count, sys.version.split()[0]))
    rows = 0
    while rows < args.count:
        which = rng.random()
        if which < 0.40:
            v = random_int(rng)
            spec = random_spec(rng, INT_TYPES)
            kind, text, result = "int", str(v), outcome(lambda: format(v, spec))
        elif which < 0.80:
            x = random_float(rng)
            spec = random_spec(rng, FLOAT_TYPES)
            kind, text, result = "float", bits_of(x), outcome(lambda: format(x, spec))
        elif which < 0.86:
            b = rng.random() < 0.5
            spec = random_spec(rng, INT_TYPES)
            kind, text, result = "bool", str(b), outcome(lambda: format(b, spec))
        elif which < 0.92:
            z = complex(random_float(rng), random_float(rng))
            spec = random_spec(rng, FLOAT_TYPES[2:])
            kind, text, result = "complex", bits_of(z.real) + "," + bits_of(z.imag), outcome(lambda: format(z, spec))
        elif which < 0.99:
            q = random_fraction(rng)
            spec = rng.choice([".%df" % rng.randint(0, 20), ".+%df" % rng.randint(0, 5), "",
                               random_spec(rng, FLOAT_TYPES)])
            kind, text, result = "fraction", "%d/%d" % (q.numerator, q.denominator), fraction_outcome(q, spec)
        else:
            s = rng.choice(["abc", "", "h\u00e9llo", "x y"])
            spec = rng.choice(["", ">5", "s", "^7"])
            kind, text, result = "str", s, outcome(lambda: format(s, spec))
        if "\t" in spec or not printable(result) or not printable(spec):
            continue
        out.write("%s\t%s\t%s\t%s\n" % (kind, text, spec, result))
        rows += 1
    # Integers at the 4300-digit limit.
    for v in [-(10**4299), 10**4300, 2**14288]:
        for spec in ["", ",", "e"]:
            out.write("int\t%s\t%s\t%s\n" % (hex(v), spec, outcome(lambda: format(v, spec))))


if __name__ == "__main__":
    main()
