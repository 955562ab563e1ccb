# Reference results of the damped least-squares fitter and the competitive rate law, written
# independently in Python from the fitter's description, for fitter_test.cpp.
# Run with Debian's interpreter: /usr/bin/python3 fitter_reference.py
import math


def solve_normal_equations(M, g):
    a = [list(M[i]) + [g[i]] for i in range(3)]
    for col in range(3):
        pivot = max(list(range(col, 3)), key=lambda r: abs(a[r][col]))
        if abs(a[pivot][col]) < 1e-300:
            raise ValueError("singular normal equations")
        a[col], a[pivot] = a[pivot], a[col]
        for r in range(col + 1, 3):
            f = a[r][col] / a[col][col]
            for c in range(col, 4):
                a[r][c] = a[r][c] - f * a[col][c]
    x = [0.0, 0.0, 0.0]
    for i in (2, 1, 0):
        s = sum(a[i][j] * x[j] for j in range(i + 1, 3))
        x[i] = (a[i][3] - s) / a[i][i]
    return x


def linearise(model, p, y):
    values, jac = model(p)
    r = [yk - fk for yk, fk in zip(y, values)]
    A = [[math.fsum(row[i] * row[j] for row in jac) for j in range(3)] for i in range(3)]
    g = [math.fsum(row[i] * rk for row, rk in zip(jac, r)) for i in range(3)]
    return A, g


def fit_least_squares(model, p, y, feasible):
    def cost(q):
        values, _ = model(q)
        return math.fsum((yk - fk) ** 2 for yk, fk in zip(y, values))

    lam = 0.001
    c = cost(p)
    for _ in range(2000):
        A, g = linearise(model, p, y)
        while True:
            M = [[A[i][j] + (lam * A[i][i] if i == j else 0.0) for j in range(3)] for i in range(3)]
            try:
                d = solve_normal_equations(M, g)
            except ValueError:
                d = None
            t = [p[i] + d[i] for i in range(3)] if d else None
            ok = t and feasible(t)
            if ok:
                new = cost(t)
                if new < c:
                    break
            lam = lam * 10
            if 1e20 < lam:
                return polish_fit(model, p, y, feasible)
        step = max(abs(d[i]) / max(abs(p[i]), 1e-300) for i in range(3))
        converged = step < 1e-15
        p = t
        c = new
        lam = max(lam / 10, 1e-15)
        if converged:
            return polish_fit(model, p, y, feasible)
    return polish_fit(model, p, y, feasible)


def polish_fit(model, p, y, feasible):
    prev = float("inf")
    for _ in range(60):
        A, g = linearise(model, p, y)
        try:
            d = solve_normal_equations(A, g)
        except ValueError:
            return p
        t = [p[i] + d[i] for i in range(3)]
        if not feasible(t):
            return p
        step = max(abs(d[i]) / max(abs(t[i]), 1e-300) for i in range(3))
        p = t
        if step < 1e-16 or prev <= step:
            return p
        prev = step
    return p


def make_competitive_model(S, I):
    def model(p):
        Vmax, Km, Ki = p
        values, jac = [], []
        for s, i in zip(S, I):
            a = 1 + (i / Ki)
            D = (Km * a) + s
            values.append((Vmax * s) / D)
            jac.append([s / D, (((-Vmax) * s) * (1 + (i / Ki))) / (D ** 2),
                        ((((Vmax * s) * Km) * i) / (Ki * Ki)) / (D ** 2)])
        return values, jac
    return model


def make_inhibition_variant_model(S, I):
    def model(p):
        Vmax, Km, Ki = p
        values, jac = [], []
        for s, i in zip(S, I):
            a = 1 + (i / Ki)
            values.append((Vmax * s) / ((Km + s) * a))
            jac.append([s / ((Km + s) * a), ((-Vmax) * s) / (((Km + s) ** 2) * a),
                        (((Vmax * s) * i) / (Ki * Ki)) / (((Km + s) * a) * a)])
        return values, jac
    return model


def params_positive(p):
    return 0 < p[0] and 0 < p[1] and 0 < p[2]


S = [0.5, 1, 2, 4, 8, 0.5, 1, 2, 4, 8]
I = [0, 0, 0, 0, 0, 2, 2, 2, 2, 2]
truth = [10, 2, 1.5]
v = make_competitive_model(S, I)(truth)[0]
print("competitive_observations", " ".join(repr(x) for x in v))
print("competitive_fit", " ".join(repr(x) for x in fit_least_squares(make_competitive_model(S, I), [8, 3, 1], v, params_positive)))
vn = make_inhibition_variant_model(S, I)(truth)[0]
print("variant_observations", " ".join(repr(x) for x in vn))
print("variant_fit", " ".join(repr(x) for x in fit_least_squares(make_inhibition_variant_model(S, I), [8, 3, 1], vn, params_positive)))
noisy = [x * (1 + 0.01 * ((k % 3) - 1)) for k, x in enumerate(v)]
print("noisy_fit", " ".join(repr(x) for x in fit_least_squares(make_competitive_model(S, I), [8, 3, 1], noisy, params_positive)))
print("solve", " ".join(repr(x) for x in solve_normal_equations([[4.0, 1.0, 2.0], [1.0, 5.0, 1.0], [2.0, 1.0, 6.0]], [1.0, 2.0, 3.0])))
print("solve_equal_pivots", " ".join(repr(x) for x in solve_normal_equations([[2.0, 1.0, 0.0], [-2.0, 3.0, 1.0], [0.0, 1.0, 4.0]], [1.0, 1.0, 1.0])))
