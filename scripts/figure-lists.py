#!/usr/bin/python3
"""A teacher's run of every figure: each capability's worked example opened in the window, at three
window settings in both themes, with the figure list of each answer kept and compared between runs.

Run by hand (not in CI: one run opens 83 capabilities in six windows, minutes on a loaded machine),
with Debian's interpreter and Xvfb:

    /usr/bin/python3 scripts/figure-lists.py run DIR [--load N] [--shots EVERY] [--program PATH]
    /usr/bin/python3 scripts/figure-lists.py compare DIR1 DIR2 ...

"run" starts one window per setting in control mode (--headless, so on a virtual display): the
default size (1320x860 at scale 1), 1920x1080 at scale 1.5 and 1366x768 at scale 2.5, each in the
dark and the light theme. In each it opens every capability of the model, which shows the worked
example's answer, waits until the window is idle and reads the state report's "figures": the count
and each figure's kind and title. DIR/lists.json holds them by setting and capability.
--load N keeps N busy loops running for the whole run, one pinned to each core in turn (N = the
number of cores loads every core). --shots EVERY also takes a picture of the window at 1366x768
scale 2.5, with figure 1 enlarged, of every EVERY-th capability (DIR/<setting>/<capability>.png), to
be looked at by eye.

"run" and "compare" print every list the clock cut (a list that stops short of the capability's
longest: the clock drops the figure it cuts at and every one after it) and every list that differs
(another kind or title) from the capability's longest, and exit with status 1 when one is cut,
differs or failed to open. The figure list depends on the answer alone: size, scale, theme and load must not change it.
"""

import argparse
import json
import os
import re
import signal
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETTINGS = [(size, scale, theme) for size, scale in (("1320x860", "1"), ("1920x1080", "1.5"), ("1366x768", "2.5"))
            for theme in ("dark", "light")]


def setting_name(size, scale, theme):
    return f"{size}@{scale}-{theme}"


def capabilities():
    """The capability ids, in the order of the navigation panel, as the capability list names them."""
    with open(os.path.join(ROOT, "docs", "CAPABILITIES.md"), encoding="utf-8") as f:
        return re.findall(r"^\| `(bio_\w+)` \|", f.read(), re.M)


def start_load(count):
    """Busy loops in child processes, one pinned to each core in turn; their pids."""
    cores = sorted(os.sched_getaffinity(0))
    pids = []
    for n in range(count):
        pid = os.fork()
        if pid == 0:
            os.sched_setaffinity(0, {cores[n % len(cores)]})
            while True:
                pass
        pids.append(pid)
    return pids


def stop_load(pids):
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)


def run_setting(program, out, size, scale, theme, caps, shots):
    """{capability: its figure list} of one window."""
    name = setting_name(size, scale, theme)
    shots = shots if size == "1366x768" else 0
    lines = []
    for n, cap in enumerate(caps):
        lines += [f"open computational_biology/{cap}", "wait idle"]
        if shots and n % shots == 0:
            lines += ["enlarge 1", "wait idle", f"screenshot {name}/{cap}.png", "close"]
    lines.append("quit")
    command = [program, "--control", "--out", out, "--headless", "--size", size, "--scale", scale, "--theme", theme]
    done = subprocess.run(command, input="\n".join(lines) + "\n", capture_output=True, text=True, timeout=3600)
    reports = [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]
    lists = {}
    step = 0
    for cap in caps:
        # The open's line and the wait's.
        opened, waited = reports[step:step + 2] if step + 2 <= len(reports) else ({}, {})
        step += 2
        if shots and caps.index(cap) % shots == 0:
            for report in reports[step:step + 4]:
                if not report.get("ok"):
                    print(f"{name} {cap}: {report.get('action')}: {report.get('error')}", file=sys.stderr)
            step += 4
        figures = (waited.get("state") or {}).get("figures") or {}
        lists[cap] = {
            "ok": bool(opened.get("ok") and waited.get("ok")),
            "error": opened.get("error") or waited.get("error"),
            "count": figures.get("count"),
            "figures": [[item.get("kind"), item.get("title")] for item in figures.get("items", [])],
        }
    if done.returncode != 0:
        print(f"{name}: exit status {done.returncode}: {done.stderr.strip()[-500:]}", file=sys.stderr)
    return lists


def reference_lists(runs):
    """{capability: its longest list, the first of them}: the list a quiet machine draws."""
    reference = {}
    for _, lists in runs:
        for caps in lists.values():
            for cap, entry in caps.items():
                if entry["ok"] and (cap not in reference or len(entry["figures"]) > len(reference[cap]["figures"])):
                    reference[cap] = entry
    return reference


def is_cut(entry, reference):
    """Whether the list stops short of the longest one, which it begins."""
    whole = reference.get(entry.get("cap"), {}).get("figures", [])
    return len(entry["figures"]) < len(whole) and whole[:len(entry["figures"])] == entry["figures"]


def differences(runs):
    """Lines naming every list that failed, was cut, or differs from the capability's uncut list."""
    reference = reference_lists(runs)
    found = []
    for label, lists in runs:
        for setting, caps in lists.items():
            for cap, entry in caps.items():
                where = f"{label} {setting} {cap}"
                if not entry["ok"]:
                    found.append(f"{where}: failed: {entry['error']}")
                elif cap in reference and is_cut(dict(entry, cap=cap), reference):
                    cut_at = reference[cap]["figures"][len(entry["figures"])][1]
                    found.append(f"{where}: cut at {cut_at!r} ({entry['count']} figures)")
                elif cap not in reference or entry["figures"] != reference[cap]["figures"]:
                    theirs = reference[cap]["count"] if cap in reference else None
                    found.append(f"{where}: {entry['count']} figures, {theirs} in the longest list")
    return found


def summary(runs, lists):
    reference = reference_lists(runs)
    listed = sum(len(caps) for caps in lists.values())
    cut = sum(e["ok"] and is_cut(dict(e, cap=cap), reference) for caps in lists.values() for cap, e in caps.items())
    return (f"{len(reference)} capabilities, {sum(e['count'] or 0 for e in reference.values())} figures uncut; "
            f"{cut} of {listed} lists cut")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    run = commands.add_parser("run")
    run.add_argument("out")
    run.add_argument("--program", default=os.path.join(ROOT, "build", "desktop", "talvio-computational-biology"))
    run.add_argument("--load", type=int, default=0)
    run.add_argument("--shots", type=int, default=0)
    compare = commands.add_parser("compare")
    compare.add_argument("dirs", nargs="+")
    args = parser.parse_args()

    if args.command == "compare":
        runs = []
        for folder in args.dirs:
            with open(os.path.join(folder, "lists.json"), encoding="utf-8") as f:
                runs.append((folder, json.load(f)))
    else:
        out = os.path.abspath(args.out)
        os.makedirs(out, exist_ok=True)
        caps = capabilities()
        load = start_load(args.load)
        try:
            lists = {}
            for size, scale, theme in SETTINGS:
                lists[setting_name(size, scale, theme)] = run_setting(args.program, out, size, scale, theme, caps,
                                                                      args.shots)
                print(f"{setting_name(size, scale, theme)}: done", file=sys.stderr)
        finally:
            stop_load(load)
        with open(os.path.join(out, "lists.json"), "w", encoding="utf-8") as f:
            json.dump(lists, f, indent=1, ensure_ascii=False)
        runs = [(args.out, lists)]
    for label, lists in runs:
        print(f"{label}: {summary(runs, lists)}")
    found = differences(runs)
    print("\n".join(found) if found else "every list is the same")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
