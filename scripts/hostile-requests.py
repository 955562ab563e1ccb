#!/usr/bin/python3
"""Sends hostile solve requests to the test driver and counts the answers by class.

Run by hand (not in CI), with Debian's interpreter and nothing but its standard library:

    /usr/bin/python3 scripts/hostile-requests.py [build/tools/tal-json/tal-json] [--timeout 30] [--figures]

Every capability of the model pack (data/model/pack/*.json) is taken from its structured example;
then each of its inputs in turn is replaced by a hostile value (empty, blank, "nan", "inf", "1e400",
"-0", a 5,000-digit integer, a 1,000,000-letter text, control and right-to-left characters, deep
lists, wrong types, huge and tiny numbers; extreme numbers, subnormals to the largest float, alone,
in lists and scaling the example's lists), inputs are dropped and added, and whole lines are
broken (duplicate keys, malformed JSON, invalid UTF-8). Each line must get exactly one JSON line
back, within the time limit, from a driver that does not crash. The counts end the output; the
first few requests of every bad class are listed with their answers, clipped.

With --figures the same inputs go out as "figures" requests, so every figure builder meets them: the
answer must be a list of records, none of whose documents holds a number that is not one.
"""

import argparse
import ast
import collections
import glob
import json
import os
import select
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

HUGE_TEXT = "A" * 1_000_000
BIG_INTEGER = "9" * 5000
DEEP = 120  # lists nested this deep still pass the JSON reader's depth limit (128, request included)
TOO_DEEP = 200  # and these do not: the reader's own refusal answers

HOSTILE_VALUES = [
    ("empty", ""),
    ("blank", "   \t "),
    ("nan", "nan"),
    ("inf", "inf"),
    ("minus_inf", "-inf"),
    ("1e400", "1e400"),
    ("minus_zero", "-0"),
    ("big_integer_text", BIG_INTEGER),
    ("huge_text", HUGE_TEXT),
    ("control_chars", "\u0000\u0001\u0007\u001b[31m\u007f"),
    ("right_to_left", "\u202eACGT\u202c\u200f\u061c"),
    ("surrogate_escape_text", "\udcff"),
    ("deep_list", json.loads("[" * DEEP + "]" * DEEP)),
    ("deep_list_of_one", json.loads("[" * DEEP + "1" + "]" * DEEP)),
    ("too_deep_list", json.loads("[" * TOO_DEEP + "]" * TOO_DEEP)),
    ("json_true", True),
    ("json_null", None),
    ("json_object", {"a": 1}),
    ("empty_list", []),
    ("list_of_texts", ["a", "b"]),
    ("list_of_nulls", [None, None]),
    ("float", 3.5),
    ("negative", -7),
    ("zero", 0),
    ("largest_float", 1.7976931348623157e308),
    ("minus_largest_float", -1e308),
    ("1e308_text", "1e308"),
    ("1e155_text", "1e155"),
    ("tiny", 5e-324),
    ("subnormal", 1e-310),
    ("1e300", 1e300),
    ("int64_max_text", "9223372036854775807"),
    ("int64_overflow_text", "9223372036854775808"),
    ("int64_pair", [9223372036854775807, 9223372036854775807]),
    ("huge_list", list(range(100000))),
    ("mixed_list", [1, "x", None, [2]]),
    ("unicode_digits", "\u0661\u0662\u0663"),
    ("minus_sign", "\u22121"),
    ("grouped", "1,000,000"),
    ("words", "a lot"),
]

# Extreme but valid numbers: the smallest subnormal, a subnormal, a large and the largest float.
# Each number input gets them in place of its example value; each list of numbers gets them as
# every item, as one item and mixed, and its example scaled by them, so that the items keep the
# order and shape the capability checks and the extreme values reach its arithmetic.
EDGE_NUMBERS = [
    ("min_subnormal", 5e-324),
    ("subnormal", 1e-310),
    ("1e300", 1e300),
    ("largest", 1.7976931348623157e308),
]
EDGE_SCALES = [("1e-310", 1e-310), ("1e-300", 1e-300), ("1e200", 1e200), ("1e300", 1e300)]


def is_number(value):
    """A JSON number, or a text that is one (the examples give some numbers as texts)."""
    if isinstance(value, str):
        try:
            return abs(float(value)) != float("inf")
        except ValueError:
            return False
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def numbers_of(value):
    """The numbers of a number, a list of numbers or a list of lists of numbers, flattened; else None."""
    if is_number(value):
        return [float(value) if isinstance(value, str) else value]
    if isinstance(value, list) and value:
        out = []
        for item in value:
            inner = numbers_of(item)
            if inner is None:
                return None
            out.extend(inner)
        return out
    return None


def with_numbers(value, numbers):
    """The value with its numbers replaced, in order, from the iterator `numbers`."""
    if is_number(value):
        return next(numbers)
    return [with_numbers(item, numbers) for item in value]


def scaled(x, factor):
    y = x * factor
    return y if y == y and abs(y) != float("inf") else None


def edge_variants(value):
    """(name, value) of the extreme-number variants of one example value made of numbers."""
    numbers = numbers_of(value)
    if numbers is None:
        return
    n = len(numbers)
    for name, edge in EDGE_NUMBERS:
        yield f"all_{name}", with_numbers(value, iter([edge] * n))
        if n > 1:
            yield f"first_{name}", with_numbers(value, iter([edge] + numbers[1:]))
            yield f"last_{name}", with_numbers(value, iter(numbers[:-1] + [edge]))
    if n > 1:
        mixed = [5e-324 if i % 2 == 0 else 1e300 for i in range(n)]
        yield "mixed_tiny_and_huge", with_numbers(value, iter(mixed))
    for name, factor in EDGE_SCALES:
        items = [scaled(x, factor) for x in numbers]
        if all(x is not None for x in items):
            yield f"scaled_{name}", with_numbers(value, iter(items))


BROKEN_LINES = [
    ("empty_line", b""),
    ("blank_line", b"   "),
    ("not_json", b"solve bio_gc_content"),
    ("truncated", b'{"solve": {"key": "bio_gc_content", "inputs": {"seq": "ACGT"'),
    ("array", b"[1, 2, 3]"),
    ("number", b"42"),
    ("invalid_utf8", b'{"solve": {"key": "bio_gc_content", "inputs": {"seq": "\xff\xfe"}}}'),
    ("nul_byte", b'{"solve": {"key": "bio\x00gc", "inputs": {}}}'),
    ("lone_surrogate", b'{"solve": {"key": "bio_gc_content", "inputs": {"seq": "\\ud800"}}}'),
    ("deep_nesting", b"[" * 100000 + b"]" * 100000),
    ("two_kinds", b'{"solve": {}, "ask": "x"}'),
    ("unknown_kind", b'{"fly": {}}'),
    ("solve_not_object", b'{"solve": "bio_gc_content"}'),
    ("no_key", b'{"solve": {"inputs": {"seq": "ACGT"}}}'),
    ("unknown_key", b'{"solve": {"key": "bio_no_such_thing", "inputs": {}}}'),
    ("key_not_text", b'{"solve": {"key": 7, "inputs": {}}}'),
    ("inputs_not_object", b'{"solve": {"key": "bio_gc_content", "inputs": [1]}}'),
    ("huge_key", b'{"solve": {"key": "' + b"k" * 1_000_000 + b'", "inputs": {}}}'),
    ("number_1e400_literal", b'{"solve": {"key": "bio_gc_content", "inputs": {"seq": 1e400}}}'),
    ("big_number_literal", b'{"solve": {"key": "bio_gc_content", "inputs": {"seq": ' + b"9" * 5000 + b"}}}"),
]


def pack_capabilities():
    """(key, inputs of the pack record, keyword arguments of the structured example) per capability."""
    capabilities = []
    for path in sorted(glob.glob(os.path.join(ROOT, "data", "model", "pack", "*.json"))):
        with open(path, encoding="utf-8") as f:
            fragment = json.load(f)
        for record in fragment.get("procedures", []):
            example = record.get("structured_example") or ""
            arguments = {}
            try:
                call = ast.parse(example.strip(), mode="eval").body
                arguments = {k.arg: ast.literal_eval(k.value) for k in call.keywords}
            except (SyntaxError, ValueError, AttributeError):
                pass
            capabilities.append((record["key"], record.get("inputs", []), arguments))
    return capabilities


REQUEST_KIND = "solve"  # or "figures"


def solve_line(key, inputs, target=None):
    request = {"key": key, "inputs": inputs}
    if target is not None:
        request["target"] = target
    if REQUEST_KIND == "figures":
        request["clock"] = False
    return json.dumps({REQUEST_KIND: request}, ensure_ascii=False).encode("utf-8", "surrogatepass")


def requests():
    """(label, line) for every hostile request."""
    for key, record_inputs, example in pack_capabilities():
        symbols = [i["symbol"] for i in record_inputs]
        base = dict(example)
        for s in symbols:
            base.setdefault(s, "1")
        yield f"{key} example", solve_line(key, base)
        for symbol in symbols:
            for name, value in HOSTILE_VALUES:
                changed = dict(base)
                changed[symbol] = value
                yield f"{key} {symbol}={name}", solve_line(key, changed)
            for name, value in edge_variants(base[symbol]):
                changed = dict(base)
                changed[symbol] = value
                yield f"{key} {symbol}={name}", solve_line(key, changed)
            missing = {k: v for k, v in base.items() if k != symbol}
            yield f"{key} without {symbol}", solve_line(key, missing)
        yield f"{key} extra input", solve_line(key, dict(base, zz=1))
        yield f"{key} no inputs", solve_line(key, {})
        yield f"{key} target unknown", solve_line(key, base, "no_such_output")
        yield f"{key} target huge", solve_line(key, base, HUGE_TEXT)
        # Duplicate keys: the same input twice, a good value after a hostile one and the reverse.
        if symbols:
            s = symbols[0]
            good = json.dumps(base[s])
            body = ", ".join(f"{json.dumps(k)}: {json.dumps(v)}" for k, v in base.items() if k != s)
            sep = ", " if body else ""
            for label, first, second in (("bad_then_good", '"nan"', good), ("good_then_bad", good, '"nan"')):
                text = f'{{"{REQUEST_KIND}": {{"key": "{key}", "inputs": {{{json.dumps(s)}: {first}, {json.dumps(s)}: {second}{sep}{body}}}}}}}'
                yield f"{key} duplicate {s} {label}", text.encode("utf-8")
            text = f'{{"{REQUEST_KIND}": {{"key": "{key}", "key": "{key}", "inputs": {json.dumps(base)}}}}}'
            yield f"{key} duplicate key member", text.encode("utf-8")
    for name, line in BROKEN_LINES:
        yield f"line {name}", line


class Driver:
    """The driver process; restarted after it dies or hangs."""

    def __init__(self, program):
        self.program = program
        self.process = None
        self.pending = b""

    def start(self):
        self.process = subprocess.Popen([self.program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.pending = b""

    def stop(self):
        if self.process is not None:
            self.process.kill()
            self.process.wait()
            self.process = None

    def ask(self, line, timeout):
        """("answer", bytes) or ("crash", exit status) or ("hang", None)."""
        if self.process is None:
            self.start()
        try:
            self.process.stdin.write(line + b"\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            return self.died()
        deadline = time.monotonic() + timeout
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0:
                self.stop()
                return ("hang", None)
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if not ready:
                continue
            chunk = os.read(self.process.stdout.fileno(), 1 << 20)
            if not chunk:
                return self.died()
            self.pending += chunk
        answer, _, self.pending = self.pending.partition(b"\n")
        return ("answer", answer)

    def died(self):
        status = self.process.wait()
        self.process = None
        return ("crash", status)


def classify(kind, payload):
    if kind != "answer":
        return kind
    try:
        answer = json.loads(payload.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        return "not_json"
    if isinstance(answer, list) and REQUEST_KIND == "figures":
        documents = [r.get("svg", "") if isinstance(r, dict) else "" for r in answer]
        if any("NaN" in d or 'inf"' in d or '="inf' in d or "CLIPID" in d for d in documents):
            return "figure_not_a_number"
        return "FIGURES" if answer else "NO_FIGURES"
    if not isinstance(answer, dict):
        return "not_json"
    if "error" in answer and "outcome" not in answer:
        return "driver_error"
    outcome = answer.get("outcome")
    if outcome == "SOLVED":
        # A text result has a null "value" and its text in "values"; a number that is no number
        # (an overflow written as null) is a failure reported as success.
        rows = answer.get("values") or []
        if any(not isinstance(row, list) or len(row) < 2 or row[1] is None for row in rows):
            return "SOLVED_with_null"
        if answer.get("value") is None and not rows:
            return "SOLVED_with_null"
    return str(outcome)


def clip(data, limit=300):
    text = data.decode("utf-8", "replace") if isinstance(data, bytes) else str(data)
    return text if len(text) <= limit else text[:limit] + f"... ({len(text)} characters)"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", nargs="?", default=os.path.join(ROOT, "build", "tools", "tal-json", "tal-json"))
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds one answer may take")
    parser.add_argument("--show", type=int, default=5, help="bad requests listed per class")
    parser.add_argument("--figures", action="store_true", help="send figures requests instead of solve requests")
    args = parser.parse_args()
    global REQUEST_KIND
    REQUEST_KIND = "figures" if args.figures else "solve"

    bad_classes = {"crash", "hang", "not_json", "INTERNAL_ERROR", "SOLVED_with_null", "figure_not_a_number"}
    counts = collections.Counter()
    examples = collections.defaultdict(list)
    large_refusals = collections.Counter()
    driver = Driver(args.program)
    started = time.monotonic()
    try:
        for label, line in requests():
            kind, payload = driver.ask(line, args.timeout)
            cls = classify(kind, payload)
            counts[cls] += 1
            counts["requests"] += 1
            if kind == "answer" and cls not in ("SOLVED", "SOLVED_with_null", "FIGURES", "figure_not_a_number"):
                if len(payload) > 100_000:
                    large_refusals["over_100_KB"] += 1
                if len(payload) > 1024:
                    large_refusals["over_1_KB"] += 1
                    if len(examples["refusal_over_1_KB"]) < args.show:
                        examples["refusal_over_1_KB"].append((label, f"{len(payload)} bytes: " + clip(payload)))
            if cls in bad_classes and len(examples[cls]) < args.show:
                examples[cls].append((label, clip(payload)))
    finally:
        driver.stop()

    for cls, rows in sorted(examples.items()):
        print(f"== {cls}")
        for label, answer in rows:
            print(f"  {label}\n    -> {answer}")
    print(f"requests: {counts.pop('requests', 0)} in {time.monotonic() - started:.0f} s")
    for cls in sorted(bad_classes):
        print(f"{cls}: {counts.pop(cls, 0)}")
    for cls, n in sorted(counts.items()):
        print(f"{cls}: {n}")
    print(f"refusals over 1 KB: {large_refusals['over_1_KB']} (over 100 KB: {large_refusals['over_100_KB']})")
    bad = sum(1 for cls in bad_classes for _ in examples.get(cls, []))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
