# Prints what CPython gives for the sum() and math.fsum() rows of py_numeric_builtins_test.cpp.
# Run with Debian's interpreter: /usr/bin/python3 tal-engine/tests/data/gen_sum_cpython.py
# The output is pasted into the test's table as the frozen CPython column.
import math
import sys
from fractions import Fraction

inf = math.inf
nan = math.nan

ROWS = [
    ("empty", "sum([])"),
    ("int_then_big", "sum([1, 2**70])"),
    ("tenths", "sum([0.1] * 10)"),
    ("cancelling_huge", "sum([1e100, 1.0, -1e100])"),
    ("bool_start", "sum([1, 2], True)"),
    ("bool_start_empty", "sum([], True)"),
    ("lists", "sum([[1], [2]], [])"),
    ("fractions", "sum([Fraction(1, 3), Fraction(2, 3)])"),
    ("int_then_float", "sum([1, 0.5])"),
    ("big_then_float", "sum([2**70, 0.5])"),
    ("big_beyond_float", "sum([2**1024, 1.0])"),
    ("float_then_huge_big", "sum([1.0, 2**1024])"),
    ("infinity_among_finite", "sum([inf, 1.0])"),
    ("opposite_infinities", "sum([inf, -inf])"),
    ("three_tenths", "sum([0.1, 0.2, 0.3])"),
    ("overflowing_floats", "sum([1e308, 1e308])"),
    ("negative_zero", "sum([-0.0])"),
    ("int_float_fraction", "sum([1, 2.5, Fraction(1, 2)])"),
    ("fraction_then_float", "sum([Fraction(1, 2), 0.25])"),
    ("strings", "sum(['a'], '')"),
    ("float_start", "sum([1, 2], 0.5)"),
    ("bools", "sum([True, True])"),
    ("complex", "sum([complex(1, 2), 1])"),
    ("not_iterable", "sum(5)"),
    ("fsum_tenths", "math.fsum([0.1] * 10)"),
    ("fsum_cancelling_huge", "math.fsum([1e100, 1.0, -1e100])"),
    ("fsum_empty", "math.fsum([])"),
    ("fsum_infinity_among_finite", "math.fsum([inf, 1.0])"),
    ("fsum_finite_then_negative_infinity", "math.fsum([1e308, -inf, 3.0])"),
    ("fsum_lone_infinity", "math.fsum([inf])"),
    ("fsum_two_infinities", "math.fsum([inf, inf])"),
    ("fsum_opposite_infinities", "math.fsum([inf, -inf])"),
    ("fsum_nan", "math.fsum([nan, 1.0])"),
    ("fsum_overflowing_floats", "math.fsum([1e308, 1e308])"),
    ("fsum_int_and_big", "math.fsum([1, 2**70])"),
    ("fsum_thirds", "math.fsum([Fraction(1, 3)] * 3)"),
    ("fsum_str", "math.fsum('ab')"),
    ("fsum_tiny_tail", "math.fsum([1.0, 1e-16, 1e-16])"),
    ("fsum_huge_big", "math.fsum([2**1024])"),
    ("fsum_negative_zero", "math.fsum([-0.0])"),
    ("fsum_half_way_up", "math.fsum([1.0, 2.0**-53, 2.0**-106])"),
    ("fsum_half_way_even", "math.fsum([1.0, 2.0**-53])"),
    ("fsum_long_alternating", "math.fsum([(-1.0)**i / (i + 1) for i in range(1000)])"),
]

for name, expr in ROWS:
    try:
        r = eval(expr)
        out = repr(r)
    except Exception as e:  # noqa: BLE001 - the error class is what the table records
        out = "error " + type(e).__name__
    print(f'{name:30s} {expr:60s} -> {out}')
print(sys.version.split()[0], file=sys.stderr)
