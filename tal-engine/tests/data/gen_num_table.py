#!/usr/bin/python3
"""Writes rows of (double, digit count, '%.{n}g' text, repr text) as CPython prints them.

Frozen table:  /usr/bin/python3 gen_num_table.py --seed 20261213 --count 20000 > num_cpython.txt
The live differential test runs the same script with a fresh seed and a larger count.

Row format, one per line: <the double's 64 bits in hex> <n> <'%.{n}g' % x> <repr(x)>
"""
import argparse
import random
import struct
import sys


def from_bits(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def to_bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def random_double(rng):
    kind = rng.randrange(5)
    if kind == 0:
        # Any finite bit pattern: subnormals and the extremes of the exponent range included.
        while True:
            x = from_bits(rng.getrandbits(64))
            if x == x and abs(x) != float("inf"):
                return x
    if kind == 1:
        # Ordinary magnitudes with full 53-bit mantissas.
        return rng.uniform(-1, 1) * 10.0 ** rng.randint(-30, 30)
    if kind == 2:
        # Short decimals, which hit rounding ties and the switch between the fixed and exponent forms.
        return rng.randint(-99999, 99999) / 10 ** rng.randint(0, 12) * 10.0 ** rng.randint(-8, 20)
    if kind == 3:
        # Halfway cases of small digit counts: d.5 times a power of ten.
        return (rng.randint(0, 999) + 0.5) * 10.0 ** rng.randint(-6, 18)
    # Integers near 2**53 and powers of ten.
    return float(rng.choice([rng.randint(-2**60, 2**60), 10 ** rng.randint(0, 25)]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--count", type=int, required=True)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    out = []
    for _ in range(args.count):
        x = random_double(rng)
        n = rng.choice([rng.randint(0, 17), rng.randint(0, 17), rng.randint(18, 40)])
        out.append("%016x %d %s %s\n" % (to_bits(x), n, "%.*g" % (n, x), repr(x)))
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
