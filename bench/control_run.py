#!/usr/bin/python3
"""Times a control run as a script driver meets it: one line at a time, the next sent after its report.

    /usr/bin/python3 bench/control_run.py build/desktop/talvio-computational-biology [--lines 50]

The program runs under xvfb-run with --control; each line's time is from writing it to reading its report
line. Steps that wait for the window to settle (the idle rule holds a report at least 120 ms) are the
median reported; "wait": false steps are listed apart.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

SETTLED = [
    "home",
    "open computational_biology/bio_gc_content",
    "set seq ATGCGCGATTAACCGG",
    "tab figures",
    "next figure",
    "search gc content",
    "choose 1",
    "theme light",
    "theme dark",
    "open computational_biology/bio_ace",
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--lines", type=int, default=50)
    args = parser.parse_args()
    data = tempfile.mkdtemp(prefix="talvio-bench-")
    env = dict(os.environ, XDG_DATA_HOME=data)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    run = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1920x1200x24", args.program, "--control",
                            "--renderer", "glow", "--size", "1200x800"],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
    times = []
    for i in range(args.lines):
        line = SETTLED[i % len(SETTLED)]
        start = time.monotonic()
        run.stdin.write((line + "\n").encode())
        run.stdin.flush()
        report = run.stdout.readline()
        if not report:
            sys.exit("the program ended early")
        times.append(time.monotonic() - start)
    run.stdin.write(b"quit\n")
    run.stdin.close()
    run.wait(timeout=60)
    # The first lines include the window's start-up.
    settled = times[2:]
    print(f"{len(times)} lines; settled steps: median {statistics.median(settled) * 1000:.0f} ms, "
          f"min {min(settled) * 1000:.0f} ms, max {max(settled) * 1000:.0f} ms (goal: median under 250 ms)")


if __name__ == "__main__":
    main()
