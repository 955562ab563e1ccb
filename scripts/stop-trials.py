#!/usr/bin/python3
"""Stops headless driven runs and courses at random moments and reports how each one ended.

Five kinds of trial, taken in turn:
- signal: a control or script run started with --headless (no display: it restarts itself under
  xvfb-run), some recording a video from their first step, stopped after a random 0-3 s from its
  start-up, its first answered step or its recording's start with SIGTERM, SIGINT, SIGHUP or SIGQUIT,
  sent to the process or typed as Ctrl-C or Ctrl-\\ at a terminal;
- course: a course of one lesson (long, or short enough to reach its thumbnail and contact sheet),
  stopped the same ways while it starts, while its lesson records, or at a random moment;
- xvfb: a driven run whose virtual X server is killed (SIGKILL or SIGTERM) while the window starts,
  mid-run or during a recording;
- xvfb-run: a driven run whose xvfb-run is killed (SIGKILL or SIGTERM);
- blocked: a control run whose standard output is a pipe that is never read, stopped by a signal
  once the pipe is full, with --headless or on a display of the trial's own; it must end within 10 s;
- early: a headless control run stopped 1-3 ms after it was started with SIGINT or SIGQUIT, beside
  two busy neighbours that keep processors busy; a stop sent before the command's first instruction
  takes its default action (no program can catch it), which counts apart ("before");
- kill: the program of a headless recording run killed with SIGKILL once it records; it must end
  with status 1, "the run crashed: the program was ended by SIGKILL" once, one crash report, and
  nothing left.
Each trial checks the exit status (1), the one message on standard error ("stopped by SIG... before
the run ended", or "the X server ended before the run did"), that no crash was reported, and what is
left: processes carrying the trial's mark in their environment, hidden files or videos in the output
folder, anything in the trial's private TMPDIR, and the lock file and socket of the trial's X server.

    scripts/stop-trials.py [--trials 100] [--seed 1] [--kinds signal,course,xvfb,xvfb-run,blocked,early,kill]
                           [--program build/desktop/talvio-computational-biology]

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


def trial_env(work, tmp):
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.path.join(work, "home"),
            "XDG_DATA_HOME": os.path.join(work, "data"), "TMPDIR": tmp, MARK: work}


def driven_argv(program, rng, work, mode, recording):
    """The argument vector and the control lines of a driven run that would go on for a minute."""
    argv = [program, "--renderer", "glow", "--headless", "--out", work]
    waits = "".join('"wait 500",' for _ in range(120)).rstrip(",")
    if mode == "script":
        steps = "[" + waits + "]"
        text = ('{"record": {"file": "v.mp4", "fps": 10}, "steps": ' + steps + "}") if recording else steps
        with open(os.path.join(work, "s.json"), "w") as f:
            f.write(text)
        argv += ["--script", os.path.join(work, "s.json")]
        return argv, b""
    argv.append("--control")
    return argv, (b"record start v.mp4\n" if recording else b"") + b"wait 500\n" * 120


def start(argv, env, work, lines, typed):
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
        # Control lines go through the terminal; a script run or a course reads nothing.
        if lines:
            os.write(master, lines)
    else:
        stdin = subprocess.PIPE if lines else subprocess.DEVNULL
        proc = subprocess.Popen(argv, stdin=stdin, stdout=out, stderr=err, env=env, cwd=work)
        if lines:
            proc.stdin.write(lines)
            proc.stdin.flush()
    return proc, master


def wait_for_marked(work, command, limit=60):
    until = time.time() + limit
    while time.time() < until:
        found = [int(e.split()[0]) for e in marked(work) if e.split(" ", 1)[1] == command]
        if found:
            return found
        time.sleep(0.01)
    return []


def wait_for_file_text(folder, suffix, text, limit=120):
    until = time.time() + limit
    while True:
        for root, _, names in os.walk(folder):
            for name in names:
                if name.endswith(suffix):
                    try:
                        if text in open(os.path.join(root, name), errors="replace").read():
                            return True
                    except OSError:
                        pass
        if time.time() >= until:
            return False
        time.sleep(0.05)


# Kept between runs by design (one per user, like a cache): the faces that title cards and course
# pictures are drawn with. Not a leftover of a run.
KEPT_IN_TMP = f"talvio-card-fonts-{os.geteuid()}"


def left_files(work, tmp, finished_videos=()):
    """Hidden files and videos anywhere in the output folder (but the videos a course finished), and
    anything in the private TMPDIR."""
    files = []
    for root, _, names in os.walk(work):
        if root.startswith(tmp):
            continue
        for name in names:
            path = os.path.relpath(os.path.join(root, name), work)
            if name.startswith(".") or (name.endswith(".mp4") and path not in finished_videos):
                files.append(path)
    files += ["tmp/" + n for n in os.listdir(tmp) if n != KEPT_IN_TMP]
    return files


def x_leftovers(displays):
    found = []
    for number in displays:
        for path in (f"/tmp/.X{number}-lock", f"/tmp/.X11-unix/X{number}"):
            if os.path.lexists(path):
                found.append(path)
    return found


def displays_of(pids):
    """The display numbers of X servers, from their command lines (":N")."""
    numbers = []
    for pid in pids:
        try:
            words = open(f"/proc/{pid}/cmdline", "rb").read().split(b"\0")
        except OSError:
            continue
        numbers += [w[1:].decode() for w in words if w.startswith(b":") and w[1:].isdigit()]
    return numbers


def finish(proc, master, work, tmp, servers, message, limit=60, finished_videos=lambda: ()):
    """Waits for the program's end and collects what every trial checks."""
    began = time.time()
    try:
        status = proc.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        status = "hung"
    took = time.time() - began
    if proc.stdin:
        try:
            proc.stdin.close()
        except OSError:
            pass
    # What is left, after a generous moment for anything still ending (not a speed check).
    until = time.time() + 5
    left = marked(work)
    while left and time.time() < until:
        time.sleep(0.1)
        left = marked(work)
    files = left_files(work, tmp, finished_videos()) + x_leftovers(displays_of(servers) if isinstance(servers, list) else servers)
    err_text = open(os.path.join(work, "err.txt"), errors="replace").read()
    said = err_text.count(message)
    others = [line for line in err_text.splitlines() if line and message not in line]
    data = os.path.join(work, "data", "talvio")
    crash_reports = [n for n in os.listdir(data) if n.startswith("crash-")] if os.path.isdir(data) else []
    crash = ("Segmentation" in err_text or "XIO" in err_text or bool(crash_reports)
             or (isinstance(status, int) and status > 128) or (isinstance(status, int) and status < 0))
    if master is not None:
        os.close(master)
    for entry in left:
        try:
            os.kill(int(entry.split()[0]), signal.SIGKILL)
        except OSError:
            pass
    return {"status": status, "message": said == 1 and not others, "left": left, "files": files, "crash": crash,
            "took": round(took, 1), "extra": "" if said == 1 and not others else err_text[-300:]}


def new_work(index, work_root):
    work = tempfile.mkdtemp(prefix=f"trial{index}-", dir=work_root)
    tmp = os.path.join(work, "tmp")
    os.makedirs(tmp)
    return work, tmp


def signal_trial(program, rng, index, work_root):
    mode = rng.choice(["control", "script"])
    # Where the moment is counted from: the program's start, its first answered step, or the first
    # step answered while it records (its recording's start is step 1).
    aim = rng.choice(["start-up", "mid-run", "recording"])
    recording = aim == "recording" or (aim == "start-up" and rng.random() < 0.5)
    name = rng.choice(list(SIGNALS))
    typed = name in TYPED and rng.random() < 0.5
    delay = rng.uniform(0.0, 3.0)
    work, tmp = new_work(index, work_root)
    argv, lines = driven_argv(program, rng, work, mode, recording)
    proc, master = start(argv, trial_env(work, tmp), work, lines, typed)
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
    r = finish(proc, master, work, tmp, servers, f"stopped by SIG{name} before the run ended")
    r.update({"kind": "signal", "case": f"{mode} {phase}", "how": name + (" typed" if typed else ""),
              "delay": round(delay, 2), "work": work})
    if not taken:
        r["extra"] += " (signals never taken)"
    return r


def course_trial(program, rng, index, work_root):
    # A long lesson is stopped while it records; a short one may be stopped while its pictures are made.
    length = rng.choice(["long", "short"])
    aim = rng.choice(["start-up", "lesson", "recording"]) if length == "long" else "any"
    name = rng.choice(list(SIGNALS))
    typed = name in TYPED and rng.random() < 0.5
    delay = rng.uniform(0.0, 3.0) if length == "long" else rng.uniform(0.0, 6.0)
    work, tmp = new_work(index, work_root)
    waits = 120 if length == "long" else 3
    steps = ",".join('{"action": "wait", "hold": 0.3}' for _ in range(waits))
    with open(os.path.join(work, "c.json"), "w") as f:
        f.write('{"defaults": {"size": "640x480", "renderer": "glow", "record": {"fps": 10}},'
                ' "lessons": [{"id": "one", "steps": [' + steps + "]}]}")
    argv = [program, "--course", os.path.join(work, "c.json"), "--out", os.path.join(work, "o"), "--headless"]
    proc, master = start(argv, trial_env(work, tmp), work, b"", typed)
    taken = wait_until_taken(proc.pid, SIGNALS[name])
    if aim == "lesson":
        wait_for_marked(work, "Xvfb")
    elif aim == "recording":
        wait_for_file_text(os.path.join(work, "o"), ".log.jsonl", '"step":2,')
    time.sleep(delay)
    servers = [int(entry.split()[0]) for entry in marked(work) if entry.split()[1] == "Xvfb"]
    recorded = wait_for_file_text(os.path.join(work, "o"), ".log.jsonl", '"recording":{', 0)
    phase = "pictures" if recorded else ("lesson" if servers else "start-up")
    if typed:
        os.write(master, TYPED[name])
    else:
        proc.send_signal(SIGNALS[name])
    # A lesson whose recording was completed (its run reported the summary, after the video was in
    # place) keeps its video; no part of another may stay.
    def finished():
        done = wait_for_file_text(os.path.join(work, "o"), ".log.jsonl", '"recording":{', 0)
        return ["o/one/one.mp4"] if done else []
    r = finish(proc, master, work, tmp, servers, f"stopped by SIG{name} before the run ended", limit=90,
               finished_videos=finished)
    out = open(os.path.join(work, "out.txt"), errors="replace").read()
    if '"done":true' in out or '"lesson":' in out:
        # The course ended before the stop came: nothing to judge.
        r["extra"] += " (the course had ended)"
        r["status"] = "ended first"
    r.update({"kind": "course", "case": f"{length} {phase}", "how": name + (" typed" if typed else ""),
              "delay": round(delay, 2), "work": work})
    if not taken:
        r["extra"] += " (signals never taken)"
    return r


def server_trial(program, rng, index, work_root, target):
    """Kills the run's X server ("Xvfb") or xvfb-run under a driven run."""
    mode = rng.choice(["control", "script"])
    aim = rng.choice(["window start", "mid-run", "recording"])
    recording = aim == "recording" or rng.random() < 0.3
    how = rng.choice(["KILL", "TERM"])
    delay = rng.uniform(0.0, 1.5) if aim == "window start" else rng.uniform(0.0, 2.0)
    work, tmp = new_work(index, work_root)
    argv, lines = driven_argv(program, rng, work, mode, recording)
    proc, master = start(argv, trial_env(work, tmp), work, lines, False)
    if aim == "window start":
        # The program under xvfb-run has started: it is opening its window.
        found = wait_for_marked(work, "Xvfb")
        until = time.time() + 30
        while time.time() < until and len([e for e in marked(work) if "talvio" in e]) < 2:
            time.sleep(0.005)
    else:
        wait_for_text(os.path.join(work, "out.txt"), '"step":2,' if recording else '"step":1,')
    time.sleep(delay)
    phase = phase_of(open(os.path.join(work, "out.txt")).read(), recording)
    if phase == "start-up":
        phase = "window start"
    servers = [int(e.split()[0]) for e in marked(work) if e.split()[1] == "Xvfb"]
    displays = displays_of(servers)
    victims = [int(e.split()[0]) for e in marked(work) if e.split(" ", 1)[1] == target]
    for pid in victims:
        try:
            os.kill(pid, getattr(signal, "SIG" + how))
        except OSError:
            pass
    r = finish(proc, master, work, tmp, displays, "the X server ended before the run did")
    out = open(os.path.join(work, "out.txt"), errors="replace").read()
    if not victims:
        r["extra"] += f" (no {target} found)"
    if '"done":true' in out:
        r["extra"] += " (the run had ended)"
    r.update({"kind": target.lower(), "case": f"{mode} {phase}", "how": "SIG" + how, "delay": round(delay, 2),
              "work": work})
    return r


def pipe_bytes(fd):
    import array
    size = array.array("i", [0])
    fcntl.ioctl(fd, termios.FIONREAD, size)
    return size[0]


def blocked_trial(program, rng, index, work_root):
    """A stop while standard output is full: the reader is alive but never reads."""
    headless = rng.random() < 0.5
    name = rng.choice(list(SIGNALS))
    work, tmp = new_work(index, work_root)
    env = trial_env(work, tmp)
    server = None
    if not headless:
        server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        env["DISPLAY"] = ":" + server.stdout.readline().decode().strip()
    argv = [program, "--renderer", "glow", "--control", "--out", work] + (["--headless"] if headless else [])
    err = open(os.path.join(work, "err.txt"), "wb")
    with open(os.path.join(work, "in.txt"), "wb") as f:
        f.write(b"home\n" * 3000)
    proc = subprocess.Popen(argv, stdin=open(os.path.join(work, "in.txt"), "rb"), stdout=subprocess.PIPE,
                            stderr=err, env=env, cwd=work)
    taken = wait_until_taken(proc.pid, SIGNALS[name])
    # Full: the program is blocked on a write (a pipe holds 64 KiB; a report line is some KiB, so
    # what is held stops short of the whole and then grows no more).
    until = time.time() + 120
    full = False
    before = -1
    while time.time() < until and proc.poll() is None:
        held = pipe_bytes(proc.stdout.fileno())
        if held >= 32768 and held == before:
            full = True
            break
        before = held
        time.sleep(0.5)
    time.sleep(rng.uniform(0.0, 1.0))
    servers = [int(e.split()[0]) for e in marked(work) if e.split()[1] == "Xvfb"]
    proc.send_signal(SIGNALS[name])
    open(os.path.join(work, "out.txt"), "w").close()
    r = finish(proc, None, work, tmp, displays_of(servers) if headless else [],
               f"stopped by SIG{name} before the run ended", limit=30)
    proc.stdout.close()
    if server:
        server.terminate()
        server.wait()
    r.update({"kind": "blocked", "case": ("headless" if headless else "display") + (" full" if full else " NOT FULL"),
              "how": name, "delay": 0.0, "work": work})
    if isinstance(r["status"], int) and r["took"] > 10:
        r["extra"] += f" (took {r['took']} s)"
    if not taken:
        r["extra"] += " (signals never taken)"
    return r


def early_trial(program, rng, index, work_root):
    name = rng.choice(["INT", "QUIT"])
    delay = rng.uniform(0.001, 0.003)
    work, tmp = new_work(index, work_root)
    argv, lines = driven_argv(program, rng, work, "control", False)
    neighbours = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(2)]
    try:
        proc, master = start(argv, trial_env(work, tmp), work, lines, False)
        time.sleep(delay)
        proc.send_signal(SIGNALS[name])
        r = finish(proc, master, work, tmp, [], f"stopped by SIG{name} before the run ended")
    finally:
        for n in neighbours:
            n.kill()
            n.wait()
    case = "control"
    # Ended by the signal itself, having said nothing and left nothing: it came before the first
    # instruction, where nothing can catch it.
    if r["status"] == -SIGNALS[name] and not r["left"] and not r["files"] and r["extra"].strip() == "":
        case = "before"
        r.update({"status": 1, "message": True, "crash": False})
    r.update({"kind": "early", "case": case, "how": name, "delay": round(delay, 3), "work": work})
    return r


def kill_trial(program, rng, index, work_root):
    work, tmp = new_work(index, work_root)
    argv, lines = driven_argv(program, rng, work, "control", True)
    proc, master = start(argv, trial_env(work, tmp), work, lines, False)
    wait_for_text(os.path.join(work, "out.txt"), '"step":2,')
    time.sleep(rng.uniform(0.0, 2.0))
    # The program under xvfb-run: the process of the run that runs the program's own file, deepest.
    programs = [int(e.split()[0]) for e in marked(work) if "talvio" in e.split(" ", 1)[1]]
    programs = [p for p in programs if os.path.realpath(f"/proc/{p}/exe").endswith("libexec/talvio-computational-biology")]
    target = max(programs) if programs else None
    if target:
        os.kill(target, signal.SIGKILL)
    r = finish(proc, master, work, tmp, [], "the run crashed: the program was ended by SIGKILL")
    data = os.path.join(work, "data", "talvio")
    reports = [n for n in os.listdir(data) if n.startswith("crash-")] if os.path.isdir(data) else []
    # A crash is what is asked here: one report of it, and its message.
    r["crash"] = len(reports) != 1
    r.update({"kind": "kill", "case": "recording", "how": "KILL" if target else "no program", "delay": 0.0,
              "work": work})
    return r


def good(r):
    return (r["status"] == 1 and r["message"] and not r["left"] and not r["files"] and not r["crash"]
            and not (r["kind"] == "blocked" and r["took"] > 10))


KINDS = {"signal": signal_trial, "course": course_trial, "blocked": blocked_trial, "early": early_trial,
         "kill": kill_trial,
         "xvfb": lambda p, rng, i, w: server_trial(p, rng, i, w, "Xvfb"),
         "xvfb-run": lambda p, rng, i, w: server_trial(p, rng, i, w, "xvfb-run")}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    parser.add_argument("--trials", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--kinds", default="signal,course,xvfb,xvfb-run,blocked")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--program", default=os.path.join(here, "..", "build", "desktop", "talvio-computational-biology"))
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        sys.exit(f"no program at {program}")
    kinds = [k for k in args.kinds.split(",") if k]
    for k in kinds:
        if k not in KINDS:
            sys.exit(f"no kind of trial named {k}: {', '.join(KINDS)}")
    os.environ.pop("DISPLAY", None)
    os.environ.pop("WAYLAND_DISPLAY", None)
    rng = random.Random(args.seed)
    work_root = tempfile.mkdtemp(prefix="talvio-stop-trials-")
    locks_before = stale_x_locks()
    results = []
    for i in range(args.trials):
        kind = kinds[i % len(kinds)]
        r = KINDS[kind](program, rng, i, work_root)
        # A course that ended before its stop came was not stopped: it is tried again.
        while r["status"] == "ended first":
            print(f"    {r['kind']} {r['case']} ended before its stop came; tried again", flush=True)
            shutil.rmtree(r["work"], ignore_errors=True)
            r = KINDS[kind](program, rng, i, work_root)
        results.append(r)
        ok = good(r)
        if ok:
            shutil.rmtree(r["work"], ignore_errors=True)
        print(f"{i + 1:3} {r['kind']:8} {r['case']:24} {r['how']:12} {r['delay']:5.2f}s status {r['status']}"
              f" message {'yes' if r['message'] else 'NO'} left {len(r['left'])} files {len(r['files'])}"
              f" crash {'YES' if r['crash'] else 'no'} {r['took']:4.1f}s"
              + ("" if ok else f"  <-- {r['left']} {r['files']} {r['extra']!r}"), flush=True)
    locks_after = stale_x_locks() - locks_before
    table = collections.Counter()
    good_table = collections.Counter()
    for r in results:
        key = (r["kind"], r["case"], r["how"])
        table[key] += 1
        good_table[key] += good(r)
    print()
    print("kind     case                     how          good/trials")
    for key in sorted(table):
        print(f"{key[0]:8} {key[1]:24} {key[2]:12} {good_table[key]}/{table[key]}")
    by_kind = collections.Counter(r["kind"] for r in results)
    good_kind = collections.Counter(r["kind"] for r in results if good(r))
    print()
    for kind in kinds:
        print(f"{kind:8} {good_kind[kind]}/{by_kind[kind]}")
    total_good = sum(good_table.values())
    print(f"\nall: {total_good}/{len(results)} ended with status 1, one message and nothing left, without a crash;"
          f" status 1: {sum(r['status'] == 1 for r in results)}, one message: {sum(r['message'] for r in results)},"
          f" processes left: {sum(bool(r['left']) for r in results)}, files left: {sum(bool(r['files']) for r in results)},"
          f" crashes: {sum(bool(r['crash']) for r in results)},"
          f" longest end: {max((r['took'] for r in results), default=0)} s,"
          f" stale X locks of any program: {len(locks_after)}")
    if total_good == len(results):
        shutil.rmtree(work_root, ignore_errors=True)
    else:
        print(f"the failed trials' folders are kept in {work_root}")
    return 0 if total_good == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
