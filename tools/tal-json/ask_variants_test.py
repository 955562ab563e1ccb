#!/usr/bin/env python3
"""Questions about the user's own values, asked through tal-json.

Every template question of the pack is asked again with other values: each number changed within
its input's kind (whole for an integer input, the sign kept, inside the input's min and max), each
list's numbers changed alike (zeros stay zero), and each sequence replaced by another of the same
alphabet and a different length (aligned sequences all of one new length). Every variant must read
as the template's own capability and be answered: solved, or refused by that capability as invalid
input. A few questions of users are checked one by one as well.

Usage: ask_variants_test.py <tal-json> <pack folder>. No network; the variants are seeded.
"""
import glob
import json
import os
import random
import re
import subprocess
import sys

VARIANTS_PER_TEMPLATE = 6
SEED = 20261214

# The alphabets a sequence is written in, from the narrowest: the reader's own.
ALPHABETS = ["ACGT", "ACGU", "ACGTU", "ACDEFGHIKLMNPQRSTVWY"]

NUMBER = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$")
ANSWERED = ("SOLVED", "INVALID_INPUT")


def load_pack(folder):
    procedures, forms = [], []
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        with open(path, encoding="utf-8") as f:
            fragment = json.load(f)
        procedures += fragment.get("procedures", [])
        forms += fragment.get("forms", [])
    return procedures, forms


def alphabet_of(text):
    for alphabet in ALPHABETS:
        if text and all(c in alphabet for c in text):
            return alphabet
    return None


def aligned_sequences(text):
    """Several sequences of at least two letters of one alphabet, separated by single blanks."""
    words = text.split(" ")
    return len(words) > 1 and all(len(w) >= 2 for w in words) and alphabet_of("".join(words)) is not None


def significant(x, digits=3):
    return float(f"{x:.{digits}g}")


def number_text(x):
    if x == int(x) and abs(x) < 1e15:
        return str(int(x))
    return repr(x)


def new_number(rng, value, integer, low=None, high=None):
    """Another number of the same kind: whole for an integer input, the sign kept, within min and max."""
    for _ in range(100):
        magnitude = abs(value)
        if integer:
            if magnitude == 0:
                x = rng.randint(0, 5)
            else:
                x = rng.randint(max(1, int(magnitude) // 2), int(magnitude) * 2 + 2)
        elif magnitude == 0:
            x = significant(rng.uniform(0.01, 0.99), 2)
        elif magnitude < 1:
            x = significant(rng.uniform(magnitude / 2, min(0.999, magnitude * 1.8)))
        else:
            x = significant(rng.uniform(magnitude / 2, magnitude * 2))
        if value < 0:
            x = -x
        if low is not None and x < low:
            continue
        if high is not None and x > high:
            continue
        if x != value:
            return x
    return value


def new_list_text(rng, text):
    """The same list with every number changed alike: whole numbers by a whole factor, fractions
    below 1 kept below 1."""
    numbers = [float(n) for n in re.findall(r"[+-]?\d+\.?\d*(?:[eE][+-]?\d+)?", text)]
    whole = all(n == int(n) for n in numbers)
    if whole:
        factor = rng.randint(2, 7)
    elif all(0 <= n <= 1 for n in numbers):
        factor = significant(rng.uniform(0.5, 0.95), 2)
    else:
        factor = significant(rng.uniform(0.5, 2.0), 2)

    def changed(match):
        n = float(match.group(0))
        return number_text(n * factor if whole else significant(n * factor, 6))

    return re.sub(r"[+-]?\d+\.?\d*(?:[eE][+-]?\d+)?", changed, text)


def new_length(rng, length, keep_codons):
    while True:
        n = rng.randint(max(1, length // 2), length * 2 + 3)
        if keep_codons:
            n = max(3, n - n % 3)
        if n != length:
            return n


def split_values(question):
    """The "symbol = value" parts after the capability's words, as (symbol, value text) pairs."""
    head, _, rest = question.partition(": ")
    parts = re.split(r", (?=[A-Za-z_]\w* = )", rest)
    pairs = []
    for part in parts:
        symbol, sep, value = part.partition(" = ")
        if not sep:
            return head, None
        pairs.append((symbol, value))
    return head, pairs


def variant(rng, procedure, template):
    """One question with the user's own values, or None when the template has no value to change."""
    inputs = {i["symbol"]: i for i in procedure["inputs"]}
    head, pairs = split_values(template)
    if pairs is None:
        return None
    sequences = [v for s, v in pairs if inputs.get(s, {}).get("type") == "text" and alphabet_of(v)]
    same_length = len(sequences) > 1 and len({len(s) for s in sequences}) == 1
    # Aligned sequences keep one length between them.
    shared = new_length(rng, len(sequences[0]), False) if same_length else None
    out = []
    for symbol, value in pairs:
        spec = inputs.get(symbol, {})
        kind = spec.get("type", "number") or "number"
        if kind in ("number", "integer") and NUMBER.match(value):
            x = new_number(rng, float(value), kind == "integer", spec.get("min"), spec.get("max"))
            value = number_text(x)
        elif kind in ("vector", "matrix", "edges") and value.startswith("[") and re.search(r"\d", value) \
                and not re.search(r"[A-Za-z]", value):
            value = new_list_text(rng, value)
        elif kind == "text" and alphabet_of(value):
            alphabet = alphabet_of(value)
            meaning = spec.get("meaning", "")
            n = shared or new_length(rng, len(value), "multiple of 3" in meaning)
            value = "".join(rng.choice(alphabet) for _ in range(n))
        elif kind == "text" and aligned_sequences(value):
            # Several aligned sequences in one text: as many again, of one new length.
            words = value.split(" ")
            alphabet = alphabet_of("".join(words))
            n = new_length(rng, len(words[0]), False)
            value = " ".join("".join(rng.choice(alphabet) for _ in range(n)) for _ in words)
        out.append(f"{symbol} = {value}")
    return f"{head}: " + ", ".join(out)


def close(a, b):
    return abs(a - b) <= max(abs(a), abs(b), 1e-300) * 1e-6


def as_numbers(text):
    """A documented list text ("1, 2", "[1, 2]", rows "1 -1; 0 2") as nested lists of numbers, or None."""
    try:
        value = json.loads(text if text.strip().startswith("[") else f"[{text}]")
    except ValueError:
        try:
            value = [[float(x) for x in row.replace(",", " ").split()] for row in text.split(";")]
        except ValueError:
            return None
    return value


def same_value(read, documented):
    if isinstance(read, list) and isinstance(documented, str):
        documented = as_numbers(documented)
    if isinstance(read, (int, float)) and isinstance(documented, (int, float)):
        return close(float(read), float(documented))
    if isinstance(read, list) and isinstance(documented, list):
        return len(read) == len(documented) and all(same_value(a, b) for a, b in zip(read, documented))
    if isinstance(read, str) and isinstance(documented, str):
        return read.replace(" ", "") == documented.replace(" ", "")
    return read == documented


def documented_outcomes(tool, forms):
    """Every documented question and every variant of it reads as the pack documents it."""
    failures, asked = [], 0
    for form in forms:
        questions = [(form["q"], form.get("inputs"))] + [(c["q"], c.get("inputs")) for c in form.get("checks", [])]
        for question, inputs in questions:
            asked += 1
            out = tool.ask(question)
            if form.get("outcome") != "SOLVED":
                ok = out.get("outcome") == form.get("outcome")
            else:
                read = out.get("inputs", {})
                ok = (out.get("capability") == form.get("key") and out.get("reading") == "form"
                      and all(name in read and same_value(read[name], v) for name, v in (inputs or {}).items()))
            if not ok:
                failures.append(f"documented: {question}\n  {json.dumps(out)[:400]}")
    return asked, failures


class Tool:
    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(self, question):
        self.process.stdin.write(json.dumps({"ask": question}) + "\n")
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)


def main():
    tool = Tool(sys.argv[1])
    procedures, forms = load_pack(sys.argv[2])
    documented, failures = documented_outcomes(tool, forms)
    print(f"{len(forms)} documented questions and their variants, {documented} asked: "
          f"{len(failures)} not read as documented")

    # Questions a user asks about their own data.
    single = [
        ("GC content: seq = ATGCGCGATTAACCGG", "bio_gc_content", "SOLVED"),
        ("Global alignment score: seq1 = ACGTTGAC, seq2 = ACGGTAC, match = 2, mismatch = -1, gap = -2",
         "bio_global_alignment_score", "SOLVED"),
        ("Michaelis-Menten progress curve: S0 = 10, Vmax = 0.5, Km = 2, t = 5", "bio_michaelis_menten_progress", "SOLVED"),
        ("Michaelis-Menten progress curve: S0 = 1, Vmax = 0.5, Km = 10, t = 2", "bio_michaelis_menten_progress", "SOLVED"),
        # Worded unlike any documented question: the reader reads them.
        ("What is the GC content of seq = ATGCGCGATTAACCGG?", "bio_gc_content", "SOLVED"),
        ("Reverse complement of seq = ATGCCGTAAAC", "bio_reverse_complement", "SOLVED"),
        ("Edit distance between seq1 = KITTENS and seq2 = SITTING", "bio_edit_distance", "SOLVED"),
    ]
    for question, key, outcome in single:
        out = tool.ask(question)
        if out.get("capability") != key or out.get("outcome") != outcome or out.get("reading") not in ("form", "reader"):
            failures.append(f"{question}\n  {json.dumps(out)[:400]}")
    gc = tool.ask("GC content: seq = ATGCGCGATTAACCGG")
    if gc.get("answer", {}).get("value") != 0.5625 or "atgcgcgattaaccgg" in gc.get("message", "").lower():
        failures.append(f"GC content of the user's sequence\n  {json.dumps(gc)[:400]}")

    # Text after "=" that is no value of S0 lends it no number from inside.
    for written in ("alert(1)", "x 3", "abc7"):
        question = f"Michaelis-Menten time to conversion: S0 = {written}, Vmax = 1, Km = 2, X = 0.5"
        out = tool.ask(question)
        if out.get("outcome") != "NEEDS_INPUT" or "S0" not in out.get("needs", []) or "S0" in out.get("inputs", {}):
            failures.append(f"{question}\n  {json.dumps(out)[:400]}")

    # The generator.
    rng = random.Random(SEED)
    count = 0
    per_template = {}
    for procedure in procedures:
        for template in procedure.get("templates", []):
            made = set()
            for _ in range(VARIANTS_PER_TEMPLATE * 4):
                if len(made) == VARIANTS_PER_TEMPLATE:
                    break
                question = variant(rng, procedure, template)
                if question is None or question == template or question in made:
                    continue
                made.add(question)
            per_template[template] = len(made)
            for question in sorted(made):
                count += 1
                out = tool.ask(question)
                answer = out.get("answer", {})
                ok = (out.get("capability") == procedure["key"] and out.get("outcome") in ANSWERED
                      and answer.get("outcome") == out.get("outcome"))
                if not ok:
                    failures.append(f"{question}\n  {json.dumps(out)[:500]}")
    tool.close()

    # Templates whose values are all texts other than sequences (trees, genotypes, names, leaf
    # states) are asked as documented only.
    unchanged = [t for t, n in per_template.items() if n == 0]
    changed = len(per_template) - len(unchanged)
    sizes = sorted({n for n in per_template.values() if n})
    print(f"{count} questions with the user's own values over {changed} of {len(per_template)} templates "
          f"({' or '.join(str(s) for s in sizes)} per template); {len(failures)} not read as their capability or not answered")
    for template in unchanged:
        print(f"no number, list or sequence input to change: {template}")
    for failure in failures[:60]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
