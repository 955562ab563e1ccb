# Writes sym_sympy.txt: values of expressions, their derivatives, expansions and antiderivatives as
# Debian's python3-sympy computes them, at one point. The symbolic layer prints some results in
# another order than sympy (-x + 1 where sympy writes 1 - x), so values are compared, never texts.
# Run: /usr/bin/python3 gen_sym_sympy.py > sym_sympy.txt
#
# Line format: expression <TAB> operation <TAB> value (float.hex())
#   operation: value | diff_x | diff_y | expand | integrate_x (from x = 0 to the point)
import sympy

x, y, z, t = sympy.symbols("x y z t")
POINT = {x: sympy.Rational(7, 10), y: sympy.Rational(13, 10), z: sympy.Rational(-2, 5), t: sympy.Rational(21, 10)}
NAMES = {"x": x, "y": y, "z": z, "t": t, "pi": sympy.pi, "e": sympy.E, "sin": sympy.sin, "cos": sympy.cos,
         "tan": sympy.tan, "exp": sympy.exp, "log": sympy.log, "sqrt": sympy.sqrt, "atan": sympy.atan,
         "asin": sympy.asin, "sinh": sympy.sinh, "cosh": sympy.cosh, "tanh": sympy.tanh, "sec": sympy.sec,
         "csc": sympy.csc, "cot": sympy.cot, "acos": sympy.acos}

EXPRESSIONS = [
    "x**2 + 2*x + 1", "(x + 1)**3*(y - 2)", "3*x/4 - y/(2*x)", "sqrt(12)*x + sqrt(8)/sqrt(2)",
    "sin(7*pi/6) + cos(2*pi/3)*x", "tan(pi/4) + sec(x) - csc(y)", "exp(log(x)) + log(exp(y))",
    "x**x", "sin(x**2)*y", "atan(x)*asin(x/2)", "sinh(x) + cosh(y)*tanh(x)", "cot(x)*acos(x/3)",
    "(x - y)**4 - (y - x)**4 + x", "2**x*3**(x + 1)", "sqrt(x**2 + 1)/(x + 1)**2", "e**(2*x)*x",
    "(2*x + 1)**5", "x*y*z*t + (x + y)*(z + t)", "log(x*y) - log(x)", "1/(x*y) + x**(-2)",
    "sin(2*x + 1) + 3*exp(2*x) + cos(x)", "(x + 1)**2 + sin(y*x)", "x**(2/3)*y**(1/2)",
]
INTEGRABLE = ["x**2 + 2*x + 1", "(2*x + 1)**5", "sin(2*x + 1) + 3*exp(2*x) + cos(x)", "(x + 1)**2 + sin(y*x)",
              "x*y*z*t + (x + y)*(z + t)"]


def value(e):
    return float(sympy.N(e.subs(POINT), 30))


for text in EXPRESSIONS:
    e = sympy.sympify(text, locals=NAMES)
    rows = [("value", e), ("diff_x", sympy.diff(e, x)), ("diff_y", sympy.diff(e, y)), ("expand", sympy.expand(e))]
    if text in INTEGRABLE:
        # An antiderivative is fixed only up to a constant: compare the integral from 0 to the point.
        rows.append(("integrate_x", sympy.integrate(e, (x, 0, POINT[x]))))
    for op, result in rows:
        print(f"{text}\t{op}\t{value(result).hex()}")
