#!/usr/bin/python3
"""Stops headless driven runs at random moments and reports how each one ended.

Each trial starts the program with --headless (no display: it restarts itself under xvfb-run), as a
control run or a script run, some of them recording a video from their first step, waits a random
0-3 s from its start-up, from its first answered step, or from the start of its recording, and stops it with SIGTERM, SIGINT, SIGHUP or SIGQUIT, sent to the process, or typed as Ctrl-C
or Ctrl-\\ at a terminal. It then checks the exit status, the message on standard error and what is
left: processes carrying the trial's mark in their environment, hidden or video files in the output
folder, anything in the trial's private TMPDIR, and the lock file of the trial's X server. It also
counts X lock files left by any program while it ran (other programs on the machine may leave some).

    scripts/stop-trials.py [--trials 100] [--seed 1] [--program build/desktop/talvio-computational-biology]

Not run in CI: a hundred trials take several minutes.
"""
import argparse
import collections
import fcntl
import os
import pty
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

MARK = "TALVIO_STOP_TRIAL"
SIGNALS = {"TERM": signal.SIGTERM, "INT": signal.SIGINT, "HUP": signal.SIGHUP, "QUIT": signal.SIGQUIT}
TYPED = {"INT": b"\x03", "QUIT": b"\x1c"}  # Ctrl-C and Ctrl-\ at a terminal


def marked(mark):
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as f:
                if f"{MARK}={mark}".encode() in f.read().split(b"\0"):
                    with open(f"/proc/{name}/comm") as c:
                        found.append(f"{name} {c.read().strip()}")
        except OSError:
            pass
    return found


def x_locks_of(servers):
    found = []
    for name in os.listdir("/tmp"):
        if name.startswith(".X") and name.endswith("-lock"):
            try:
                if int(open(os.path.join("/tmp", name)).read().strip()) in servers:
                    found.append(name)
            except (OSError, ValueError):
                pass
    return found


def stale_x_locks():
    stale = set()
    for name in os.listdir("/tmp"):
        if name.startswith(".X") and name.endswith("-lock"):
            try:
                pid = int(open(os.path.join("/tmp", name)).read().strip())
                os.kill(pid, 0)
            except (OSError, ValueError):
                stale.add(name)
    return stale


def wait_until_taken(pid, number):
    bit = 1 << (int(number) - 1)
    until = time.time() + 60
    while time.time() < until:
        try:
            for line in open(f"/proc/{pid}/status"):
                if line.startswith(("SigBlk:", "SigCgt:")) and int(line.split()[1], 16) & bit:
                    return True
        except OSError:
            return False
        time.sleep(0.001)
    return False


def wait_for_text(path, text, limit=120):
    until = time.time() + limit
    while time.time() < until:
        if text in open(path, errors="replace").read():
            return True
        time.sleep(0.05)
    return False


def phase_of(out_text, recording):
    if '"step":' not in out_text:
        return "start-up"
    return "recording" if recording else "mid-run"


def trial(program, rng, index, work_root):
    mode = rng.choice(["control", "script"])
    # Where the moment is counted from: the program's start, its first answered step, or the first
    # step answered while it records (its recording's start is step 1).
    aim = rng.choice(["start-up", "mid-run", "recording"])
    recording = aim == "recording" or (aim == "start-up" and rng.random() < 0.5)
    name = rng.choice(list(SIGNALS))
    typed = name in TYPED and rng.random() < 0.5
    delay = rng.uniform(0.0, 3.0)
    work = tempfile.mkdtemp(prefix=f"trial{index}-", dir=work_root)
    tmp = os.path.join(work, "tmp")
    os.makedirs(tmp)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.path.join(work, "home"),
           "XDG_DATA_HOME": os.path.join(work, "data"), "TMPDIR": tmp, MARK: work}
    argv = [program, "--renderer", "glow", "--headless", "--out", work]
    waits = "".join('"wait 500",' for _ in range(120)).rstrip(",")
    if mode == "script":
        steps = "[" + waits + "]"
        text = ('{"record": {"file": "v.mp4", "fps": 10}, "steps": ' + steps + "}") if recording else steps
        with open(os.path.join(work, "s.json"), "w") as f:
            f.write(text)
        argv += ["--script", os.path.join(work, "s.json")]
        lines = b""
    else:
        argv.append("--control")
        lines = (b"record start v.mp4\n" if recording else b"") + b"wait 500\n" * 120
    out = open(os.path.join(work, "out.txt"), "wb")
    err = open(os.path.join(work, "err.txt"), "wb")
    master = None
    if typed:
        # The program leads a session whose terminal is a new one, as a shell's job at a prompt would.
        master, slave = pty.openpty()
        modes = termios.tcgetattr(slave)
        modes[3] &= ~termios.ECHO
        termios.tcsetattr(slave, termios.TCSANOW, modes)
        proc = subprocess.Popen(argv, stdin=slave, stdout=out, stderr=err, env=env, cwd=work, start_new_session=True,
                                preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        # Control lines go through the terminal; a script run reads nothing.
        if lines:
            os.write(master, lines)
    else:
        stdin = subprocess.PIPE if lines else subprocess.DEVNULL
        proc = subprocess.Popen(argv, stdin=stdin, stdout=out, stderr=err, env=env, cwd=work)
        if lines:
            proc.stdin.write(lines)
            proc.stdin.flush()
    # The moment counts from the program's first instruction: once it has taken its signals (before
    # that no program can handle one).
    taken = wait_until_taken(proc.pid, SIGNALS[name])
    if aim != "start-up":
        wait_for_text(os.path.join(work, "out.txt"), '"step":1,')
    time.sleep(delay)
    phase = phase_of(open(os.path.join(work, "out.txt")).read(), recording)
    servers = [int(entry.split()[0]) for entry in marked(work) if entry.split()[1] == "Xvfb"]
    if typed:
        os.write(master, TYPED[name])
    else:
        proc.send_signal(SIGNALS[name])
    try:
        status = proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        status = "hung"
    if proc.stdin:
        proc.stdin.close()
    # What is left, after a generous moment for anything still ending (not a speed check).
    until = time.time() + 5
    left = marked(work)
    while left and time.time() < until:
        time.sleep(0.1)
        left = marked(work)
    files = [n for n in os.listdir(work) if n.startswith(".") or n.endswith(".mp4")]
    files += ["tmp/" + n for n in os.listdir(tmp)]
    files += ["/tmp/" + n for n in x_locks_of(servers)]
    message = f"stopped by SIG{name} before the run ended"
    err_text = open(os.path.join(work, "err.txt"), errors="replace").read()
    said = err_text.count(message)
    if master is not None:
        os.close(master)
    for entry in left:
        try:
            os.kill(int(entry.split()[0]), signal.SIGKILL)
        except OSError:
            pass
    result = {
        "mode": mode, "phase": phase, "signal": name + (" typed" if typed else ""), "delay": round(delay, 2),
        "status": status, "message": said == 1, "left": left, "files": files,
        "extra": ("" if said == 1 else err_text[-300:]) + ("" if taken else " (signals never taken)"),
    }
    if status == 1 and said == 1 and not left and not files:
        shutil.rmtree(work, ignore_errors=True)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--trials", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--program", default=os.path.join(here, "..", "build", "desktop", "talvio-computational-biology"))
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        sys.exit(f"no program at {program}")
    env_display = os.environ.pop("DISPLAY", None), os.environ.pop("WAYLAND_DISPLAY", None)
    del env_display
    rng = random.Random(args.seed)
    work_root = tempfile.mkdtemp(prefix="talvio-stop-trials-")
    locks_before = stale_x_locks()
    results = []
    for i in range(args.trials):
        r = trial(program, rng, i, work_root)
        results.append(r)
        good = r["status"] == 1 and r["message"] and not r["left"] and not r["files"]
        print(f"{i + 1:3} {r['mode']:7} {r['phase']:9} {r['signal']:10} {r['delay']:4.2f}s status {r['status']}"
              f" message {'yes' if r['message'] else 'NO'} left {len(r['left'])} files {len(r['files'])}"
              + ("" if good else f"  <-- {r['left']} {r['files']} {r['extra']!r}"), flush=True)
    locks_after = stale_x_locks() - locks_before
    table = collections.Counter()
    good_table = collections.Counter()
    for r in results:
        key = (r["mode"], r["phase"], r["signal"])
        table[key] += 1
        good_table[key] += r["status"] == 1 and r["message"] and not r["left"] and not r["files"]
    print()
    print("mode    phase     signal      good/trials")
    for key in sorted(table):
        print(f"{key[0]:7} {key[1]:9} {key[2]:11} {good_table[key]}/{table[key]}")
    total_good = sum(good_table.values())
    print(f"\nall: {total_good}/{len(results)} ended with status 1, the message once and nothing left;"
          f" status 1: {sum(r['status'] == 1 for r in results)}, message: {sum(r['message'] for r in results)},"
          f" processes left: {sum(bool(r['left']) for r in results)}, files left: {sum(bool(r['files']) for r in results)},"
          f" stale X locks of any program: {len(locks_after)}")
    if total_good == len(results):
        shutil.rmtree(work_root, ignore_errors=True)
    else:
        print(f"the failed trials' folders are kept in {work_root}")
    return 0 if total_good == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
