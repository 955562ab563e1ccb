# The engine measured the way a user meets it, against anchors taken in the same run: each request
# is one fresh tal-json process (start-up, validation, the computation, its self-check re-run and
# the answer line), timed from process start to exit. Prints one ratio per line.
#
#   /usr/bin/python3 bench/compare.py --tal-json build/tools/tal-json/tal-json \
#       [--baseline OLD/tal-json] [--runtime-bench build/bench/runtime_bench] \
#       [--baseline-runtime-bench OLD/runtime_bench] [--runs 5] [--memory]
#
# Anchors: CPython running the same alignment engine in plain Python (bench/alignment_bench.py) and
# the same dict loop (bench/runtime_bench.py); Biopython's PairwiseAligner when it is installed
# (python3-biopython); an older tal-json build (--baseline) for the largest documented sizes. Times
# are the best of --runs; "cpu" is user + system time of the process, which a busy machine
# disturbs less than the wall clock.
#
# One run on the 8-core development machine under heavy load (load average about 26), the build
# before the performance work as --baseline, both on the same machine in the same run, runs 5:
#   /usr/bin/python3 bench/compare.py --tal-json build/tools/tal-json/tal-json --baseline OLD/tal-json \
#       --runtime-bench build/bench/runtime_bench --baseline-runtime-bench OLD/runtime_bench --memory
#   # affine 1000x1000 per request: wall 122.1 ms, cpu 108.6 ms (of which process start 36.3 ms / 35.4 ms); CPython 2696.1 ms / 2052.7 ms
#   affine_1000x1000_request_over_cpython wall 0.045 cpu 0.053 (goal <= 0.125)
#   affine_1000x1000_request_over_biopython skipped: Biopython is not installed (python3-biopython)
#   # edit_distance_2000x2000 per request: wall 859.4 ms -> 136.9 ms, cpu 661.3 ms -> 104.6 ms
#   edit_distance_2000x2000_speedup_over_baseline wall 6.28 cpu 6.32 (goal >= 3)
#   # local_blosum62_1000x1000 per request: wall 2124.7 ms -> 144.4 ms, cpu 1670.4 ms -> 107.0 ms
#   local_blosum62_1000x1000_speedup_over_baseline wall 14.71 cpu 15.61 (goal >= 3)
#   # semiglobal_100000x10 per request: wall 2033.4 ms -> 159.4 ms, cpu 1591.6 ms -> 130.0 ms
#   semiglobal_100000x10_speedup_over_baseline wall 12.76 cpu 12.25 (goal >= 3)
#   # brillouin_200000 per request: wall 1603.6 ms -> 247.8 ms, cpu 1267.5 ms -> 226.8 ms
#   brillouin_200000_speedup_over_baseline wall 6.47 cpu 5.59 (goal >= 3)
#   # rarefaction_100000 per request: wall 977.1 ms -> 106.8 ms, cpu 755.7 ms -> 80.6 ms
#   rarefaction_100000_speedup_over_baseline wall 9.15 cpu 9.38 (goal >= 3)
#   # dict 100k str keys: 11.53 ms, CPython 55.21 ms; mixed loop: 253.5 ms, CPython 1588.1 ms
#   dict_100k_cpython_over_ours cpu 4.79 (goal >= 3)
#   mixed_10M_cpython_over_ours cpu 6.26 (goal >= 3.7)
#   # baseline_dict 100k str keys: 108.29 ms, CPython 55.21 ms; mixed loop: 264.7 ms, CPython 1588.1 ms
#   baseline_dict_100k_cpython_over_ours cpu 0.51 (goal >= 3)
#   baseline_mixed_10M_cpython_over_ours cpu 6.00 (goal >= 3.7)
#   # resident set after 100 requests 15028 kB, after 1000 15168 kB (75 documented examples)
#   resident_1000_over_100 1.009 (goal <= 1.10)

import argparse
import ast
import json
import os
import random
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import alignment_bench  # noqa: E402  (the engine's alignment in plain Python)
import runtime_bench  # noqa: E402  (the dict loop in plain Python)

AMINO_ACIDS = "ACDEFGHIKLMNPQRSTVWY"


# The texts of bench/alignment_bench.cpp, so every side aligns the same ones.
letters = alignment_bench.letters


def solve_line(key, **inputs):
    return json.dumps({"solve": {"key": key, "inputs": inputs}})


AFFINE = dict(seq1=letters(1, 1000), seq2=letters(2, 1000), match="2", mismatch="-1", open="-5", extend="-1")

# The largest documented sizes, each one request.
LARGEST = [
    ("edit_distance_2000x2000",
     solve_line("bio_edit_distance", seq1=letters(7, 2000), seq2=letters(8, 2000))),
    ("local_blosum62_1000x1000",
     solve_line("bio_protein_local_blosum62", seq1=letters(5, 1000, AMINO_ACIDS),
                seq2=letters(6, 1000, AMINO_ACIDS), open="-11", extend="-1")),
    ("semiglobal_100000x10",
     solve_line("bio_semiglobal_alignment_score", seq1=letters(3, 100000), seq2=letters(4, 10),
                match="1", mismatch="-1", gap="-1")),
    ("brillouin_200000",
     solve_line("bio_brillouin_diversity", counts=", ".join(["1000"] * 200))),
    ("rarefaction_100000",
     solve_line("bio_rarefaction", counts=", ".join(str(150 + i % 100) for i in range(500)), n="49875")),
]


def run_child(binary, text):
    """One fresh process answering `text`: (wall seconds, cpu seconds of the child, answer text)."""
    start = time.perf_counter()
    proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    proc.stdin.write(text.encode() + b"\n")
    proc.stdin.close()
    out = proc.stdout.read()
    _, _, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0
    wall = time.perf_counter() - start
    return wall, usage.ru_utime + usage.ru_stime, out.decode()


def best_request(binary, text, runs):
    """The best wall and cpu time of `runs` fresh processes, and the (identical) answer."""
    walls, cpus, answers = [], [], set()
    for _ in range(runs):
        wall, cpu, answer = run_child(binary, text)
        walls.append(wall)
        cpus.append(cpu)
        answers.add(answer)
    if len(answers) != 1:
        raise SystemExit("answers differ between runs of one request")
    return min(walls), min(cpus), answers.pop()


def best_python(runs, fn, *args):
    walls, cpus = [], []
    for _ in range(runs):
        start, start_cpu = time.perf_counter(), time.process_time()
        result = fn(*args)
        walls.append(time.perf_counter() - start)
        cpus.append(time.process_time() - start_cpu)
    return min(walls), min(cpus), result


def score_of(answer):
    return json.loads(answer).get("value")


def ms(seconds):
    return "%.1f ms" % (seconds * 1e3)


def alignment(args):
    wall, cpu, answer = best_request(args.tal_json, solve_line("bio_global_alignment_affine", **AFFINE), args.runs)
    scorer = alignment_bench.make_match_scorer(2.0, -1.0)
    py_wall, py_cpu, py_score = best_python(
        max(1, min(args.runs, 3)), alignment_bench.align_score,
        AFFINE["seq1"], AFFINE["seq2"], scorer, -5.0, -1.0, "global")
    if score_of(answer) != py_score:
        raise SystemExit("the engine's score %r is not CPython's %r" % (score_of(answer), py_score))
    start_wall, start_cpu, _ = best_request(args.tal_json, "", args.runs)
    print("# affine 1000x1000 per request: wall %s, cpu %s (of which process start %s / %s); CPython %s / %s"
          % (ms(wall), ms(cpu), ms(start_wall), ms(start_cpu), ms(py_wall), ms(py_cpu)))
    print("affine_1000x1000_request_over_cpython wall %.3f cpu %.3f (goal <= 0.125)" % (wall / py_wall, cpu / py_cpu))
    try:
        bio_wall, bio_cpu, bio_score = best_python(args.runs, alignment_bench.biopython_score, AFFINE["seq1"],
                                                   AFFINE["seq2"], 2.0, -1.0, -5.0, -1.0, "global")
    except ImportError:
        print("affine_1000x1000_request_over_biopython skipped: Biopython is not installed (python3-biopython)")
        return
    if bio_score != py_score:
        raise SystemExit("Biopython's score %r is not CPython's %r" % (bio_score, py_score))
    print("affine_1000x1000_request_over_biopython wall %.1f cpu %.1f (goal <= 15)" % (wall / bio_wall, cpu / bio_cpu))


def largest(args):
    for name, line in LARGEST:
        wall, cpu, answer = best_request(args.tal_json, line, args.runs)
        if not answer.startswith('{"outcome":"SOLVED"'):
            raise SystemExit("%s not solved: %s" % (name, answer[:300]))
        if not args.baseline:
            print("# %s per request: wall %s, cpu %s" % (name, ms(wall), ms(cpu)))
            continue
        old_wall, old_cpu, old_answer = best_request(args.baseline, line, args.runs)
        if old_answer != answer:
            raise SystemExit("%s: the answer differs from the baseline's" % name)
        print("# %s per request: wall %s -> %s, cpu %s -> %s"
              % (name, ms(old_wall), ms(wall), ms(old_cpu), ms(cpu)))
        print("%s_speedup_over_baseline wall %.2f cpu %.2f (goal >= 3)" % (name, old_wall / wall, old_cpu / cpu))


def runtime_times(binary):
    """The best CPU milliseconds per iteration of each runtime benchmark, by name."""
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=5"],
                         check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
        name = b["run_name"]
        times[name] = min(times.get(name, float("inf")), b["cpu_time"] * scale)
    return times


def runtime(args):
    keys = ["k" + str(i) for i in range(100_000)]
    _, dict_cpu, _ = best_python(20, runtime_bench.dict_fill_read, keys)
    _, mixed_cpu, _ = best_python(3, runtime_bench.mixed, runtime_bench.N)
    for label, binary in (("", args.runtime_bench), ("baseline_", args.baseline_runtime_bench)):
        if not binary:
            continue
        times = runtime_times(binary)
        ours_dict = times["BM_DictStrKeysFillRead100k"]
        ours_mixed = times["BM_MixedIntFloat10M"]
        print("# %sdict 100k str keys: %.2f ms, CPython %.2f ms; mixed loop: %.1f ms, CPython %.1f ms"
              % (label, ours_dict, dict_cpu * 1e3, ours_mixed, mixed_cpu * 1e3))
        print("%sdict_100k_cpython_over_ours cpu %.2f (goal >= 3)" % (label, dict_cpu * 1e3 / ours_dict))
        print("%smixed_10M_cpython_over_ours cpu %.2f (goal >= 3.7)" % (label, mixed_cpu * 1e3 / ours_mixed))


def documented_examples():
    """Every capability's structured example as a solve line (lists typed as "1, 2, 3")."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "model", "pack")
    lines = []
    for name in sorted(os.listdir(root)):
        pack = json.load(open(os.path.join(root, name)))
        for procedure in pack.get("procedures", []):
            example = procedure.get("structured_example")
            if not example:
                continue
            call = ast.parse(example, mode="eval").body
            inputs = {}
            for keyword in call.keywords:
                value = ast.literal_eval(keyword.value)
                if isinstance(value, list):
                    value = ", ".join(str(v) for v in value)
                inputs[keyword.arg] = str(value)
            lines.append(solve_line(call.args[0].value, **inputs))
    return lines


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        return int(re.search(r"VmRSS:\s+(\d+)", status.read()).group(1))


def memory(args):
    """1,000 varied requests in one process: the resident set after the 100th and the 1,000th."""
    examples = documented_examples()
    large = [line for _, line in LARGEST] + [solve_line("bio_global_alignment_affine", **AFFINE)]
    rng = random.Random(33)
    proc = subprocess.Popen([args.tal_json], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    marks = {}
    for i in range(1, 1001):
        line = large[i // 10 % len(large)] if i % 10 == 0 else examples[rng.randrange(len(examples))]
        proc.stdin.write(line + "\n")
        proc.stdin.flush()
        proc.stdout.readline()
        if i in (100, 1000):
            marks[i] = resident_kb(proc.pid)
    proc.stdin.close()
    proc.wait()
    print("# resident set after 100 requests %d kB, after 1000 %d kB (%d documented examples)"
          % (marks[100], marks[1000], len(examples)))
    print("resident_1000_over_100 %.3f (goal <= 1.10)" % (marks[1000] / marks[100]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tal-json", required=True)
    parser.add_argument("--baseline")
    parser.add_argument("--runtime-bench")
    parser.add_argument("--baseline-runtime-bench")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--memory", action="store_true")
    args = parser.parse_args()
    alignment(args)
    largest(args)
    if args.runtime_bench or args.baseline_runtime_bench:
        runtime(args)
    if args.memory:
        memory(args)


if __name__ == "__main__":
    main()
