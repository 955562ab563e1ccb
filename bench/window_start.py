# The window's start as a user meets it: the program started on a private virtual X server with the
# software renderer (llvmpipe), timed from the process start to the "window open" line of its log,
# and the resident set of the open, empty window a moment later. The command started is the small
# first stage, which forks the program and waits for it: the resident set is the program's own (the
# stage's child), not the stage's, which stays under a megabyte.
#
#   /usr/bin/python3 bench/window_start.py build/desktop/talvio-computational-biology [--runs 5]
#
# Needs Xvfb (package xvfb). Prints the best and the median of the runs.
#
# One run of 5 starts each on the 8-core development machine under heavy load (load average
# about 26), the program before the performance work first, then the one after it:
#   before: window_open_seconds best 2.287 median 2.661; empty_window_resident_mb best 224.1 median 224.3
#   after:  window_open_seconds best 1.665 median 1.738; empty_window_resident_mb best 144.6 median 144.8
# Since the first stage came (one run of 5 starts on the 15-core machine at load average about 43,
# the resident set now read from the stage's child):
#   window_open_seconds best 0.500 median 0.594; empty_window_resident_mb best 153.9 median 154.0
# Of the time to "window open" (perf record, software renderer): baking the font atlas about 40%
# (stb_truetype rasterising 22 baked sizes, clearing the atlas), loading the GL driver about 30%
# (llvmpipe's LLVM library: relocations), loading the program's own libraries about 10%. Of the
# resident set after the work: libLLVM about 53 MB (the software renderer's code), the heap about
# 60 MB, the renderer's buffers about 30 MB.
import argparse
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time


def start_display(work):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 1)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        return int(re.search(r"VmRSS:\s+(\d+)", status.read()).group(1))


def children(pid):
    """The processes whose parent is pid, read from every process's stat line (the kernel's own
    children list is not built everywhere)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                # The command name in brackets may hold blanks: the fields after it are split.
                fields = stat.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def program_pid(stage):
    """The program itself: the first stage forks it and keeps waiting, so the program is the stage's
    one child; a stage that could make no child became the program."""
    kids = children(stage)
    if len(kids) > 1:
        raise SystemExit("the first stage %d has %d children: %s" % (stage, len(kids), kids))
    return kids[0] if kids else stage


def one_start(program, display, work, settle):
    home = os.path.join(work, "home")
    data = os.path.join(work, "data")
    shutil.rmtree(home, ignore_errors=True)
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(home)
    env = {"HOME": home, "XDG_DATA_HOME": data, "DISPLAY": display, "LIBGL_ALWAYS_SOFTWARE": "1",
           "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    log = os.path.join(data, "talvio", "talvio.log")
    start = time.perf_counter()
    proc = subprocess.Popen([program, "--renderer", "glow"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    opened = None
    while time.perf_counter() - start < 30:
        try:
            with open(log) as f:
                if "window open" in f.read():
                    opened = time.perf_counter() - start
                    break
        except FileNotFoundError:
            pass
        time.sleep(0.002)
    time.sleep(settle)
    rss = resident_kb(program_pid(proc.pid))
    proc.send_signal(signal.SIGTERM)
    proc.wait(timeout=30)
    return opened, rss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--settle", type=float, default=2.0, help="seconds after the window opened")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="talvio-window-start-")
    server, display = start_display(work)
    try:
        results = [one_start(args.program, display, work, args.settle) for _ in range(args.runs)]
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)
    opens = sorted(r[0] for r in results if r[0] is not None)
    sizes = sorted(r[1] for r in results)
    if not opens:
        raise SystemExit("the window never logged \"window open\"")
    print("window_open_seconds best %.3f median %.3f (goal <= 0.5)" % (opens[0], opens[len(opens) // 2]))
    print("empty_window_resident_mb best %.1f median %.1f (goal <= 150)"
          % (sizes[0] / 1024, sizes[len(sizes) // 2] / 1024))


if __name__ == "__main__":
    main()
