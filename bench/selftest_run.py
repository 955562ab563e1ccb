# The program's --selftest as a user runs it, without a display: its wall time and the SUMMARY's
# total and slowest capability, the median of several runs. Beside it, in the same run, the anchor:
# the worked example of every capability in the index solved by the engine alone through tal-json
# (one process, one request line per capability).
#
#   /usr/bin/python3 bench/selftest_run.py build/desktop/talvio-computational-biology \
#       build/tools/tal-json/tal-json build/desktop/model_description.json build/desktop/model_index.json [--runs 5]
#
# Goal: total under 10 s, slowest capability under 2 s.
import argparse
import json
import os
import re
import statistics
import subprocess
import time

SUMMARY = re.compile(r"slowest=(\d+)ms \(([^)]*)\) total=([\d.]+)s threads=(\d+) => (PASS|FAIL)")


def worked_examples(description_file, index_file):
    description = json.load(open(description_file))["caps"]
    index = json.load(open(index_file))
    row = next(m for m in (index["models"] if isinstance(index, dict) else index) if m["id"] == "computational_biology")
    lines = []
    for topic in row["topics"]:
        for cap in topic["caps"]:
            key = cap[0] if isinstance(cap, list) else cap["id"]
            cap_data = description.get(key, {})
            inputs = {}
            for symbol, pair in (cap_data.get("example") or {}).items():
                value, unit = pair[0], pair[1] if len(pair) > 1 else ""
                inputs[symbol] = f"{value} {unit}" if unit else str(value)
            solve = {"key": key, "inputs": inputs}
            if cap_data.get("target"):
                solve["target"] = cap_data["target"]
            lines.append(json.dumps({"solve": solve}))
    return lines


def run_selftest(program, env):
    start = time.monotonic()
    done = subprocess.run([program, "--selftest"], env=env, capture_output=True, text=True, timeout=600)
    wall = time.monotonic() - start
    last = done.stdout.strip().splitlines()[-1]
    m = SUMMARY.search(last)
    if not m:
        raise SystemExit(f"no SUMMARY line: {last!r} (status {done.returncode})")
    return wall, float(m.group(3)), int(m.group(1)), m.group(2), int(m.group(4)), m.group(5)


def run_anchor(tal_json, lines, env):
    start = time.monotonic()
    done = subprocess.run([tal_json], input="\n".join(lines) + "\n", env=env, capture_output=True, text=True,
                          timeout=600)
    wall = time.monotonic() - start
    answers = done.stdout.splitlines()
    solved = sum(1 for a in answers if json.loads(a).get("outcome") == "SOLVED")
    return wall, solved, len(answers)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("tal_json")
    parser.add_argument("description")
    parser.add_argument("index")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TALVIO_SELFTEST_VERBOSE")}
    lines = worked_examples(args.description, args.index)
    walls, totals, slowest, anchors = [], [], [], []
    for _ in range(args.runs):
        wall, total, slow_ms, slow_name, threads, verdict = run_selftest(args.program, env)
        anchor_wall, solved, answered = run_anchor(args.tal_json, lines, env)
        walls.append(wall)
        totals.append(total)
        slowest.append((slow_ms, slow_name))
        anchors.append(anchor_wall)
        print(f"run: wall {wall:.2f}s total {total:.1f}s slowest {slow_ms}ms ({slow_name}) threads={threads} "
              f"{verdict}; anchor {anchor_wall:.2f}s ({solved} of {answered} solved)")
    slow_ms, slow_name = sorted(slowest)[len(slowest) // 2]
    print(f"median of {args.runs}: selftest wall {statistics.median(walls):.2f}s, SUMMARY total "
          f"{statistics.median(totals):.1f}s, slowest {slow_ms}ms ({slow_name}); "
          f"anchor tal-json {statistics.median(anchors):.2f}s for {len(lines)} worked examples")


if __name__ == "__main__":
    main()
