# The Python twin of runtime_bench.cpp, for timing CPython on the same work:
#   /usr/bin/python3 bench/runtime_bench.py
import time

N = 10_000_000


def mixed(n):
    s = 0
    t = 0.0
    c = 0
    for i in range(n):
        s = s + i * 7
        t = t * 0.5 + i
        if t < s:
            c = c + 1
    return s, t, c


def dict_fill_read(keys):
    d = {}
    i = 0
    for k in keys:
        d[k] = i
        i = i + 1
    total = 0
    for k in keys:
        total = total + d[k]
    return total


def best_of(runs, fn, *args):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        fn(*args)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None or elapsed < best else best
    return best


if __name__ == "__main__":
    print(f"mixed_int_float_10M: {best_of(3, mixed, N) * 1e3:.1f} ms")
    keys = ["k" + str(i) for i in range(100_000)]
    print(f"dict_100k_str_fill_read: {best_of(10, dict_fill_read, keys) * 1e3:.2f} ms")
