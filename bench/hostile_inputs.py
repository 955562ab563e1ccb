#!/usr/bin/python3
"""Times hostile inputs at the program's doors (--control, --script, --do): each run's time and peak memory.

    /usr/bin/python3 bench/hostile_inputs.py build/desktop/talvio-computational-biology [--only NAME]

Every shape runs headless (restarted under xvfb-run) with /usr/bin/time -v, whose peak is the largest
resident set of the run's processes. The table gives each shape's time and its peak above a plain run
("home" and "quit" on --control), against the goal: the whole run under 2 s more than the plain run, and
under 200 MB above its peak. The start of the window is in every run; the plain run measures it.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

MB = 1 << 20


def control(text):
    return ("control", text)


def script(text):
    return ("script", text)


def sentence(text):
    return ("do", text)


def shapes():
    """(name, door, input) of every shape, built when asked for: some are large."""
    yield "plain home and quit", lambda: control("home\nquit\n")
    yield "control: 50 MB of blank lines, then quit", lambda: control(" \n" * (25 * MB) + "quit\n")
    yield "control: 64 MB without a line break, then quit", lambda: control("x" * (64 * MB) + "\nquit\n")
    yield "script: one 50 MB set step", lambda: script(
        '[{"action": "set", "target": "seq", "value": "' + "A" * (50 * MB) + '"}]')
    yield "script: 5,000,000 comment steps", lambda: script("[" + ",".join(['"#"'] * 5_000_000) + "]")
    yield "script: 10,001 steps within 4 MiB", lambda: script("[" + ",".join(['"home"'] * 10001) + "]")
    yield "script: a list of 100,000 numbers in a step", lambda: script(
        '[{"action": "set", "target": "x", "value": [' + ",".join(["1"] * 100000) + "]}]")
    yield "do: a sentence of 131,000 characters", lambda: sentence("show the figure and " * 6550)


def peak_kib(report):
    found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", report)
    return int(found.group(1)) if found else 0


def run(program, door, text, work):
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "data"), TMPDIR=work)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    argv = ["/usr/bin/time", "-v", program, "--headless", "--renderer", "glow", "--size", "800x600",
            "--out", work]
    stdin = subprocess.DEVNULL
    if door == "control":
        argv.append("--control")
        path = os.path.join(work, "in.txt")
        with open(path, "w") as f:
            f.write(text)
        stdin = open(path, "rb")
    elif door == "script":
        path = os.path.join(work, "s.json")
        with open(path, "w") as f:
            f.write(text)
        argv += ["--script", path]
    else:
        argv += ["--do", text, "--plan"]
    start = time.monotonic()
    done = subprocess.run(argv, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                          timeout=600)
    seconds = time.monotonic() - start
    if stdin is not subprocess.DEVNULL:
        stdin.close()
    report = done.stderr.decode(errors="replace")
    said = [line for line in report.splitlines()
            if line and not line.startswith("\t") and not line.startswith("Command exited")]
    return seconds, peak_kib(report), done.returncode, said[-1] if said else ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--only", help="run the plain run and the shapes whose name holds this text")
    args = parser.parse_args()
    if not shutil.which("xvfb-run"):
        sys.exit("needs xvfb-run")
    plain = None
    for name, make in shapes():
        if args.only and plain is not None and args.only not in name:
            continue
        work = tempfile.mkdtemp(prefix="talvio-hostile-")
        try:
            door, text = make()
            seconds, peak, status, said = run(os.path.abspath(args.program), door, text, work)
            del text
        finally:
            shutil.rmtree(work, ignore_errors=True)
        if plain is None:
            plain = (seconds, peak)
        extra_s, extra_mb = seconds - plain[0], (peak - plain[1]) / 1024
        ok = "yes" if extra_s < 2 and extra_mb < 200 else "NO"
        print(f"{name:48} {seconds:7.2f} s {peak / 1024:7.0f} MB  +{extra_s:6.2f} s +{extra_mb:6.0f} MB"
              f"  status {status}  goal {ok}  {said[:70]}", flush=True)


if __name__ == "__main__":
    main()
