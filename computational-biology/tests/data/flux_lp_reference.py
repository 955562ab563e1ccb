# A random bounded flux-balance programme (15 metabolites, 20 reactions) and its optimum from an
# independent solver (SciPy's HiGHS), frozen for flux_lp_test.cpp.
# Run with Debian's interpreter and python3-scipy: /usr/bin/python3 flux_lp_reference.py
import random

from scipy.optimize import linprog

rng = random.Random(20261213)
m, n = 15, 20
S = [[rng.choice([0, 0, 0, -1, 1, -2, 2, 0.5]) for _ in range(n)] for _ in range(m)]
lb = [rng.choice([0, -1, -2.5, -10, -0.5]) for _ in range(n)]
ub = [rng.choice([1, 2.5, 10, 0.3, 7]) for _ in range(n)]
c = [round(rng.uniform(-1, 1), 2) for _ in range(n)]
result = linprog([-x for x in c], A_eq=S, b_eq=[0] * m, bounds=list(zip(lb, ub)), method="highs")
assert result.status == 0, result.message
for row in S:
    print("S", " ".join(repr(x) for x in row))
print("lb", " ".join(repr(x) for x in lb))
print("ub", " ".join(repr(x) for x in ub))
print("c", " ".join(repr(x) for x in c))
print("objective", repr(-result.fun))
