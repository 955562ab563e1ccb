#!/usr/bin/python3
"""The memory of a long driven run: every capability page visited by control lines, twice over.

    /usr/bin/python3 bench/page_memory.py build/desktop/talvio-computational-biology [--rounds 2]

The program runs on a private virtual X server with the software renderer and --control, as a script
driver meets it; each page is opened, its figures and its explanation shown, and the next line is sent
after the report of the last. The resident set (VmRSS) and its peak (VmHWM) are read from /proc after
the first page, after every page once, and after every round. Goal: the peak after two rounds stays
within about 50 MB of the peak after one page, however many different pages were visited.
Needs Xvfb (package xvfb).

On the 8-core development machine under heavy load (load average about 24), all 83 pages twice:
  before: after 1 page peak 213.6 MB, after 83 pages 254.3 MB, after 166 pages 281.0 MB (growth 67.4 MB)
  after:  after 1 page peak 214.0 MB, after 83 pages 224.5 MB, after 166 pages 238.5 MB (growth 24.4 MB)
Before, the growth was the allocator's: memory freed by the worker threads of earlier pages stayed in
their arenas (27 arenas holding 133 MB free against 23 MB in use after two rounds); with one arena
(--env GLIBC_TUNABLES=glibc.malloc.arena_max=1) the peak did not grow at all. A page that is left now
gives that memory back.
"""
import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from window_start import start_display  # noqa: E402  (one way to start a private X server)
DESCRIPTIONS = os.path.join(HERE, "..", "data", "desktop", "description")


def page_keys():
    keys = []
    for path in sorted(glob.glob(os.path.join(DESCRIPTIONS, "*.json"))):
        with open(path) as f:
            keys.extend(json.load(f).get("caps", {}))
    return keys


def memory_mb(pid):
    with open("/proc/%d/status" % pid) as status:
        text = status.read()
    rss = int(re.search(r"VmRSS:\s+(\d+)", text).group(1))
    peak = int(re.search(r"VmHWM:\s+(\d+)", text).group(1))
    return rss / 1024, peak / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--pages", type=int, default=0, help="visit only the first N pages (0: all)")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for the program (to try an allocator setting)")
    args = parser.parse_args()
    keys = page_keys()
    if args.pages:
        keys = keys[:args.pages]
    if not keys:
        sys.exit("no capability pages found under " + DESCRIPTIONS)
    work = tempfile.mkdtemp(prefix="talvio-page-memory-")
    server, display = start_display(None)
    home = os.path.join(work, "home")
    os.makedirs(home)
    env = {"HOME": home, "XDG_DATA_HOME": os.path.join(work, "data"), "DISPLAY": display,
           "LIBGL_ALWAYS_SOFTWARE": "1", "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    env.update(kv.split("=", 1) for kv in args.env)
    run = subprocess.Popen([args.program, "--control", "--renderer", "glow", "--size", "1200x800",
                            "--out", os.path.join(work, "out")],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    failed = []

    def send(line):
        run.stdin.write((line + "\n").encode())
        run.stdin.flush()
        report = run.stdout.readline()
        if not report:
            sys.exit("the program ended early, at: " + line)
        if not json.loads(report).get("ok"):
            failed.append(line)

    def visit(key):
        send("open computational_biology/" + key)
        send("tab figures")
        send("tab explanation")

    rows = []
    try:
        visit(keys[0])
        rows.append(("after 1 page", *memory_mb(run.pid)))
        visited = 1
        for round_number in range(args.rounds):
            for key in keys[1:] if round_number == 0 else keys:
                visit(key)
                visited += 1
            rows.append(("after %d pages" % visited, *memory_mb(run.pid)))
        run.stdin.write(b"quit\n")
        run.stdin.close()
        run.wait(timeout=60)
    finally:
        if run.poll() is None:
            run.kill()
            run.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)
    for name, rss, peak in rows:
        print("%-16s resident %6.1f MB  peak %6.1f MB" % (name, rss, peak))
    print("peak growth from the first page to the last: %.1f MB (goal: about 50 MB or less)"
          % (rows[-1][2] - rows[0][2]))
    if failed:
        print("%d lines failed, the first: %s" % (len(failed), failed[0]))


if __name__ == "__main__":
    main()
