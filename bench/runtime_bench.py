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
    """The best wall time and the best CPU time of several runs, in milliseconds."""
    wall = cpu = None
    for _ in range(runs):
        start, start_cpu = time.perf_counter(), time.process_time()
        fn(*args)
        w, c = time.perf_counter() - start, time.process_time() - start_cpu
        wall = w if wall is None or w < wall else wall
        cpu = c if cpu is None or c < cpu else cpu
    return wall * 1e3, cpu * 1e3


if __name__ == "__main__":
    print("mixed_int_float_10M: wall %.1f ms, cpu %.1f ms" % best_of(3, mixed, N))
    keys = ["k" + str(i) for i in range(100_000)]
    print("dict_100k_str_fill_read: wall %.2f ms, cpu %.2f ms" % best_of(20, dict_fill_read, keys))
