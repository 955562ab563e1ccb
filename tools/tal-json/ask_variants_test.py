#!/usr/bin/env python3
"""Questions about the user's own values, asked through tal-json.

Every template question of the pack is asked again with other values: each number changed within
its input's kind (whole for an integer input, the sign kept, inside the input's min and max), each
list's numbers changed alike (zeros stay zero), each sequence replaced by another of the same
alphabet and a different length (aligned sequences all of one new length) and written again in lower
case, each choice input set to every one of its listed choices, and the other texts (sets of
sequences, trees, taxa, leaf states, genotypes, pedigrees, names) taken from a small table of
realistic values with other names, counts and shapes. Every variant must read as the template's own
capability, read the values written, and give the outcome that solving the same values gives: the
same values, or the same refusal. A few questions of users are checked one by one as well.

Then every template, and one own-values variant of it, is asked again the ways users stray from the
documented wording: the inputs in another order, joined by "and" or ";", a blank-separated value
written with commas, an unknown "zz = 2" after the last value, trailing words, a closing "?", and the
free wording "What is the <name> for <inputs>?". Each must be answered exactly as solving its
written values is, or not answered at all; the counts by kind are printed as read, refused and
misread, and a single misread fails the test.

Every template is asked once more with one of its numbers written with more than the number (an
exponent, a magnitude, a digit separator, a unit the model does not know, another word), each of
which must be refused with a message quoting what was not read; with a word of the input's own
meaning after the number, which is read as the number alone; and with a second sentence after it,
which must be refused with a message quoting it. A number's phrase runs to the next separator, so a
stop word does not end it: each stop word followed by a unit word, a magnitude word, a noun of the
input's meaning or an unknown word is refused with a message quoting it, and so are a word of the
input's own meaning alone, a unit beside the symbol that is not the input's own, a comma inside a
number, and whole numbers written beyond double precision or below the smallest double (an integer
input refuses them). The input's own unit beside its symbol ("dnac2 (nM) = 250") is read. After a list's closing bracket
only the input's own unit may stand: a magnitude, a unit, any other word, or a word of the list's
own meaning written there is refused, quoting it, and "please" after the last list is read as
nothing. Before a following "symbol =" written with no separator, a magnitude (glued or apart), a
unit, a number, a bound or approximation word, a negation, a word only of the method's formula and
a word of another input's meaning are each refused, quoting them; no separator at all, stop words,
and words of the next input's own meaning are read as written. The insertion property: for every
template and each of its numbers, a word that is not a unit of that input, inserted after the
number alone or behind a stop word, never leaves the question SOLVED, whether a comma follows or
the next "symbol =" follows with no separator; nor does one inserted after each of its lists.
A kind that reads fewer variants than its floor in READ_FLOOR fails too, whatever other kinds read:
refusing more is no mend.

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


def templates_with_values(procedures):
    """Each template written with "symbol = value" parts, as (procedure, template, head, pairs)."""
    for procedure in procedures:
        for template in procedure.get("templates", []):
            head, pairs = split_values(template)
            if pairs is not None:
                yield procedure, template, head, pairs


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
    """One question with the user's own values as (question, pairs, kinds changed), or None when
    the template has no number, list or sequence to change."""
    inputs = {i["symbol"]: i for i in procedure["inputs"]}
    head, pairs = split_values(template)
    if pairs is None:
        return None
    sequences = [v for s, v in pairs if inputs.get(s, {}).get("type") == "text" and alphabet_of(v)]
    same_length = len(sequences) > 1 and len({len(s) for s in sequences}) == 1
    # Aligned sequences keep one length between them.
    shared = new_length(rng, len(sequences[0]), False) if same_length else None
    out, kinds = [], set()
    for symbol, value in pairs:
        spec = inputs.get(symbol, {})
        kind = spec.get("type", "number") or "number"
        if kind in ("number", "integer") and NUMBER.match(value):
            x = new_number(rng, float(value), kind == "integer", spec.get("min"), spec.get("max"))
            value = number_text(x)
            kinds.add("number")
        elif kind in ("vector", "matrix", "edges") and value.startswith("[") and re.search(r"\d", value) \
                and not re.search(r"[A-Za-z]", value):
            value = new_list_text(rng, value)
            kinds.add("list")
        elif kind == "text" and alphabet_of(value):
            alphabet = alphabet_of(value)
            meaning = spec.get("meaning", "")
            n = shared or new_length(rng, len(value), "multiple of 3" in meaning)
            value = "".join(rng.choice(alphabet) for _ in range(n))
            kinds.add("sequence")
        elif kind == "text" and aligned_sequences(value):
            # Several aligned sequences in one text: as many again, of one new length.
            words = value.split(" ")
            alphabet = alphabet_of("".join(words))
            n = new_length(rng, len(words[0]), False)
            value = " ".join("".join(rng.choice(alphabet) for _ in range(n)) for _ in words)
            kinds.add("sequence set")
        out.append((symbol, value))
    if not kinds:
        return None
    return question_of(head, out), out, kinds


def question_of(head, pairs):
    return f"{head}: " + ", ".join(f"{symbol} = {value}" for symbol, value in pairs)


def is_sequence_input(spec, value):
    return spec.get("type") == "text" and (alphabet_of(value) or aligned_sequences(value))


def lower_case_twin(procedure, question, pairs):
    """The same question with every sequence written in lower case, as sequence files often hold it."""
    inputs = {i["symbol"]: i for i in procedure["inputs"]}
    if not any(is_sequence_input(inputs.get(s, {}), v) for s, v in pairs):
        return None
    head = question.partition(": ")[0]
    lowered = [(s, v.lower() if is_sequence_input(inputs.get(s, {}), v) else v) for s, v in pairs]
    return question_of(head, lowered), lowered


def choice_variants(procedure, template):
    """The template with each choice input set to every one of its listed choices."""
    inputs = {i["symbol"]: i for i in procedure["inputs"]}
    head, pairs = split_values(template)
    if pairs is None:
        return []
    out = []
    for k, (symbol, _) in enumerate(pairs):
        for choice in inputs.get(symbol, {}).get("choices") or []:
            changed = list(pairs)
            changed[k] = (symbol, choice)
            out.append((question_of(head, changed), changed))
    return out


# Texts of other kinds, per capability: realistic values with other names, other counts and other
# shapes, and one value each that the capability refuses. Each row gives the values it writes and the
# kinds of value it varies.
TEXT_VALUES = {
    "bio_robinson_foulds": [
        ({"tree1": "(((A,B),C),((D,E),(F,G)))", "tree2": "(((A,C),B),((D,F),(E,G)))"}, ["tree"]),
        ({"tree1": "((human,chimp),(mouse,rat))", "tree2": "((human,mouse),(chimp,rat))"}, ["tree"]),
        ({"tree1": "((a,b),(c,(d,e)))", "tree2": "((a,c),(b,(d,e)))"}, ["tree"]),
        ({"tree1": "((A:0.1,B:0.2):0.05,(C:0.3,D:0.4):0.1)", "tree2": "((A,B),(C,D))"}, ["tree"]),
        ({"tree1": "((A,B),(C,D))", "tree2": "((A,B),(C,E))"}, ["tree"]),
    ],
    "bio_faith_pd": [
        ({"tree": "((human:1,chimp:2):3,(mouse:4,rat:5):6)", "taxa": "human rat"}, ["tree", "taxa"]),
        ({"tree": "(((A:0.5,B:0.25):1,C:2):0.5,D:3)", "taxa": "A B C"}, ["tree", "taxa"]),
        ({"tree": "((x1:1.5,x2:2.5):1,x3:4)", "taxa": "x3"}, ["tree", "taxa"]),
        ({"tree": "((Ecoli:0.2,Salmonella:0.3):0.4,(Bacillus:0.6,Listeria:0.5):0.1)",
          "taxa": "Ecoli Bacillus Listeria"}, ["tree", "taxa"]),
        ({"tree": "((A:1,B:2):3,C:4)", "taxa": "Z"}, ["taxa"]),
    ],
    "bio_fitch_parsimony": [
        ({"tree": "((A,B),(C,(D,E)))", "states": "A:ACGT B:ACTT C:GCTA D:GGTA E:GGTT"}, ["tree", "states"]),
        ({"tree": "((human,chimp),(mouse,rat))",
          "states": "human:ACGTAC chimp:ACGTTC mouse:GCGTAA rat:GCTTAA"}, ["tree", "states"]),
        ({"tree": "(((a,b),c),d)", "states": "a:AA b:AT c:TT d:TA"}, ["tree", "states"]),
        ({"tree": "((A,B),(C,D))", "states": "A:A B:C C:G D:T"}, ["states"]),
        ({"tree": "((A,B),(C,D))", "states": "A:ACGT B:ACGT C:ACGT"}, ["states"]),
    ],
    "bio_pedigree_inbreeding": [
        ({"pedigree": "[A-C, B-C, A-D, E-D, C-X, D-X]", "individual": "X"}, ["pedigree"]),
        ({"pedigree": "[Mother-Son, Father-Son, Mother-Daughter, Father-Daughter, Son-Child, Daughter-Child]",
          "individual": "Child"}, ["pedigree", "name"]),
        ({"pedigree": "[P1-S1, P2-S1, S1-G, P3-G]", "individual": "G"}, ["pedigree", "name"]),
        ({"pedigree": "[A-B, C-B, A-D, B-D]", "individual": "D"}, ["pedigree", "name"]),
        ({"pedigree": "[A-C, B-C]", "individual": "Z"}, ["name"]),
    ],
    "bio_cross_phenotype_ratio": [
        ({"parent1": "AaBbCc", "parent2": "AaBbCc"}, ["genotype"]),
        ({"parent1": "Aa", "parent2": "aa"}, ["genotype"]),
        ({"parent1": "AABb", "parent2": "aaBb"}, ["genotype"]),
        ({"parent1": "AaB", "parent2": "Aa"}, ["genotype"]),
    ],
    "bio_cross_genotype_probability": [
        ({"parent1": "AaBbCc", "parent2": "AaBbCc", "offspring": "AABbcc"}, ["genotype"]),
        ({"parent1": "Aa", "parent2": "aa", "offspring": "aa"}, ["genotype"]),
        ({"parent1": "DdEe", "parent2": "ddEe", "offspring": "DdEE"}, ["genotype"]),
        ({"parent1": "Aa", "parent2": "Aa", "offspring": "AaBb"}, ["genotype"]),
    ],
}

# Sets of aligned sequences for every capability that reads several: other counts, other lengths,
# lower case, and a set that is not aligned.
SEQUENCE_SETS = [
    "ATGCTAGCTAGGAC ATGCTTGCTAGGAC ATGATAGCTAGCAC ATGCTAGCAAGGAC ATGCTTGCTAGCAC ATGCTAGCTAGGTC",
    "ACGTACGTAA ACGTACGTTA ACGAACGTAA ACGTTCGTAA",
    "AC AG AT CA CC CG CT GA",
    "acgtacgt acgtacga acgaacga acgtacgt acttacgt",
    "ATGCATGCATGCATGCATGC ATGCATGGATGCATGCATGC ATGCATGCATCCATGCATGC ATGGATGCATGCATGCATGA",
    "ACGT ACG ACGA ACGT",
]
SEQUENCE_SET_CAPABILITIES = ("bio_watterson_theta", "bio_nucleotide_diversity", "bio_tajima_d")


def text_variants(procedure, template):
    """The template with the texts of a row of TEXT_VALUES (or a set of SEQUENCE_SETS) in place."""
    head, pairs = split_values(template)
    if pairs is None:
        return []
    rows = TEXT_VALUES.get(procedure["key"], [])
    if procedure["key"] in SEQUENCE_SET_CAPABILITIES:
        rows = [({"seqs": seqs}, ["sequence set"]) for seqs in SEQUENCE_SETS]
    out = []
    for values, kinds in rows:
        if not all(any(s == symbol for s, _ in pairs) for symbol in values):
            continue
        changed = [(s, values.get(s, v)) for s, v in pairs]
        out.append((question_of(head, changed), changed, kinds))
    return out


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

    def request(self, request):
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())

    def ask(self, question):
        return self.request({"ask": question})

    def solve(self, key, inputs, target=None):
        return self.request({"solve": {"key": key, "inputs": inputs, "target": target}})

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)


def solve_value(spec, written, documented):
    """A value written in a question as a solve request states it, in the form the capability's
    documented question gives it."""
    kind = spec.get("type", "number") or "number"
    if kind in ("number", "integer"):
        x = float(written)
        return int(x) if kind == "integer" and x == int(x) else x
    if kind in ("vector", "matrix", "edges") and written.startswith("["):
        inner = written[1:-1].strip()
        if isinstance(documented, str):
            if documented.strip().startswith("["):
                return written
            if as_numbers(documented) is not None and "[" not in inner:
                return inner
        try:
            return json.loads(written)
        except ValueError:
            return inner
    return written


# What an answer says: the same as solving the same values when these agree.
ANSWER_KEYS = ("outcome", "message", "value", "unit", "solved_for", "values")


# The ways users stray from the documented wording, each made from a question's (symbol, value)
# pairs: the same values in another order, joined by "and" or ";", a blank-separated value written
# with commas, an unknown "zz = 2" after the last value, trailing words, a closing "?", and the free
# wording "What is the <name> for <inputs>?".
TRAILING_WORDS = ("as a percentage", "and 8 more", "please")
BRACKETED = re.compile(r"^[\[(]")


def stray_variants(rng, head, pairs):
    """(kind, question, pairs as written) for every stray wording that applies to these pairs."""
    joined = ", ".join(f"{s} = {v}" for s, v in pairs)
    out = []
    if len(pairs) > 1:
        reordered = pairs[1:] + pairs[:1]
        out.append(("another order", question_of(head, reordered), reordered))
        *first, last = [f"{s} = {v}" for s, v in pairs]
        out.append(("joined by and", f"{head}: {', '.join(first)} and {last}", pairs))
        out.append(("joined by ;", f"{head}: " + "; ".join(f"{s} = {v}" for s, v in pairs), pairs))
    if any(" " in v and not BRACKETED.match(v) for _, v in pairs):
        commas = [(s, v if BRACKETED.match(v) else v.replace(" ", ", ")) for s, v in pairs]
        out.append(("written with commas", question_of(head, commas), commas))
        # Worded unlike the documented question, the same values meet the reader.
        if len(commas) > 1:
            out.append(("written with commas, another order", question_of(head, commas[1:] + commas[:1]),
                        commas))
        out.append(("written with commas, free wording",
                    f"What is the {head} for " + ", ".join(f"{s} = {v}" for s, v in commas) + "?", commas))
    out.append(("unknown zz = 2", f"{head}: {joined}, zz = 2", pairs))
    out.append(("trailing words", f"{head}: {joined} {rng.choice(TRAILING_WORDS)}", pairs))
    out.append(("closing ?", f"{head}: {joined}?", pairs))
    out.append(("free wording", f"What is the {head} for {joined}?", pairs))
    return out


# Trailing words after the last number ("as a percentage") are read by no kind of value since a
# number's phrase runs to the end of its sentence, but "please" is a word without meaning and is
# read as nothing after any value; the trailing words after a sequence or a tree still end where the
# value does.
TRAILING_FLOOR = 56
# Only inputs whose meaning names a unit have one: "N_f (f) = 50" and the like, once read, are
# refused, as a piece of the symbol is no unit.
OWN_UNIT_FLOOR = 4
# How many variants of each stray kind were read as written before numbers were read whole: a mend
# that only refuses more is no mend, so a kind that reads fewer fails.
READ_FLOOR = {
    "another order": 94, "joined by and": 94, "joined by ;": 94, "written with commas": 16,
    "written with commas, another order": 2, "written with commas, free wording": 10, "unknown zz = 2": 0,
    "trailing words": TRAILING_FLOOR, "closing ?": 320, "free wording": 150,
    "own unit beside the symbol": OWN_UNIT_FLOOR,
    # The words that may stand after a list and before the next "symbol =" are read.
    "list with a word without meaning after it": 12, "no separator before the next symbol": 16,
    "stop words before the next symbol": 16, "the next input's words before it": 13,
}

# A number is read whole or not at all: each of these is written against a number, or right after
# it, and is never dropped to answer from the number alone.
NUMBER_STRAYS = {
    "number with an exponent": ("{}^4", "{} ^ 3", "{}\u2074", "{}x10^3", "{}**2", "{} x 10^3"),
    "number with a magnitude": ("{}k", "{} thousand", "{}M", "{} million", "{} billion"),
    "number with a digit separator": ("{}_000", "{}\u2009000", "{}\u202f500", "{}_5"),
    "number with an unknown unit": ("{} M", "{} uM", "{}\u00b5M", "{} pM", "{} Morgan", "{} seconds",
                                    "{} per minute", "{} per day"),
    "number with a word after it": ("{} banana", "{} apples", "{} units", "{} 4", "{} (about)"),
}
FOLLOWING_SENTENCES = ("What is the answer?", "Compute it please.", "Thanks!")
MEANING_WORD = re.compile(r"^[A-Za-z][A-Za-z-]*[A-Za-z]$")
SMALL_WORDS = {"with", "from", "that", "this", "each", "into", "than", "over", "under", "when", "where", "same",
               "given", "used", "value", "values", "number"}


def meaning_words(spec):
    """The words of an input's meaning, as written."""
    return [w for w in re.split(r"[\s(),/;:]+", spec.get("meaning", "")) if MEANING_WORD.match(w)]


def number_strays(rng, procedure, head, pairs):
    """(kind, question, pairs as written, quoted text or None) for a number of the pairs written
    with something after it: each kind of NUMBER_STRAYS (refused, quoting what was not read), a word
    of the input's own meaning (read as the number alone), and a following sentence (refused)."""
    inputs = {i["symbol"]: i for i in procedure["inputs"]}
    numeric = [k for k, (s, v) in enumerate(pairs)
               if (inputs.get(s, {}).get("type") or "number") in ("number", "integer") and NUMBER.match(v)]
    out = []
    if numeric:
        k = rng.choice(numeric)
        symbol, value = pairs[k]
        own = {w.lower().rstrip("s") for w in meaning_words(inputs[symbol])}
        for kind, forms in NUMBER_STRAYS.items():
            written = rng.choice(forms).format(value)
            extra = written[len(value):].strip()
            if (re.fullmatch(r"[+-]?(\d+\.?\d*|\.\d+)", value) and re.match(r"\d", extra)
                    and not ("." in value and "." in extra.split()[0])):
                extra = f"{value} {extra}"  # digits after a blank: one number with a blank inside, quoted whole
            if any(w.lower().rstrip("s") in own for w in extra.split()):
                continue  # a word of the input's own meaning is read, as it should be
            changed = list(pairs)
            changed[k] = (symbol, written)
            out.append((kind, question_of(head, changed), changed, extra))
        unit = (input_unit(inputs[symbol]) or "").lower()
        nouns = [w for w in meaning_words(inputs[symbol])
                 if len(w) >= 4 and w.lower() not in SMALL_WORDS and w.lower() != unit]
        if nouns:
            changed = list(pairs)
            changed[k] = (symbol, f"{value} {rng.choice(nouns)}")
            out.append(("number with a word of its meaning", question_of(head, changed), changed,
                        changed[k][1][len(value):].strip()))
    joined = ", ".join(f"{s} = {v}" for s, v in pairs)
    sentence = rng.choice(FOLLOWING_SENTENCES)
    out.append(("a following sentence", f"{head}: {joined}. {sentence}", pairs, sentence))
    return out


# A number's phrase runs to the next separator: a stop word does not end it, and what stands behind
# it is read or refused with the number.
STOP_WORDS_AFTER = ("in", "for", "of", "as", "at", "by", "after", "with")
PHRASE_WORDS = {
    "stop word and a unit word": ("molar", "Morgans", "seconds", "grams", "litres"),
    "stop word and a magnitude word": ("thousands", "millions", "hundreds", "tens"),
    "stop word and an unknown word": ("banana", "doubling", "zebra", "allele a"),
}
FOREIGN_UNITS = ("furlongs", "uM", "Morgan", "s")


def input_unit(spec):
    """The unit an input is given in, as the reader takes it: the word after "in" in its meaning. A
    piece of the symbol is a unit only of an input whose meaning names one ("cM" of d_cM): the "f"
    of N_f is none."""
    words = re.findall(r"[A-Za-z\u00b5]+", spec.get("meaning", ""))
    for a, b in zip(words, words[1:]):
        if a.lower() == "in" and b.lower() not in ("the", "a", "an", "each", "one"):
            return b
    return None


def with_comma(value):
    """The number written with a comma between two of its digits, or None."""
    sign, digits = (value[0], value[1:]) if value[:1] in "+-" else ("", value)
    if re.fullmatch(r"\d{4,}", digits):
        return sign + digits[:-3] + "," + digits[-3:]
    if re.fullmatch(r"\d+\.\d+", digits):
        return sign + digits.replace(".", ",")
    if re.fullmatch(r"\d{2,3}", digits):
        return sign + digits[0] + "," + digits[1:]
    return None


def phrase_strays(rng, procedure, head, pairs):
    """(kind, question, pairs as written, quoted text or None) for one number of the pairs: behind a
    stop word, a unit beside its symbol, a comma inside it, and a whole number written beyond what
    a double holds."""
    inputs = {i["symbol"]: i for i in procedure["inputs"]}
    numeric = [k for k, (s, v) in enumerate(pairs)
               if (inputs.get(s, {}).get("type") or "number") in ("number", "integer") and NUMBER.match(v)]
    out = []
    if not numeric:
        return out
    k = rng.choice(numeric)
    symbol, value = pairs[k]
    spec = inputs[symbol]

    def add(kind, written_symbol, written_value, quoted):
        changed = list(pairs)
        changed[k] = (written_symbol, written_value)
        read = list(pairs) if quoted is None else changed
        out.append((kind, question_of(head, changed), read, quoted))

    for kind, words in PHRASE_WORDS.items():
        after = f"{rng.choice(STOP_WORDS_AFTER)} {rng.choice(words)}"
        add(kind, symbol, f"{value} {after}", after)
    own = input_unit(spec)
    nouns = [w for w in meaning_words(spec)
             if len(w) >= 4 and w.lower() not in SMALL_WORDS and w.lower() != (own or "").lower()]
    if nouns:
        after = f"{rng.choice(STOP_WORDS_AFTER)} {rng.choice(nouns)}"
        add("stop word and a word of its meaning", symbol, f"{value} {after}", after)
    foreign = [u for u in FOREIGN_UNITS if u != own]
    unit = rng.choice(foreign)
    add("unit beside the symbol", f"{symbol} ({unit})", value, unit)
    if own:
        add("own unit beside the symbol", f"{symbol} ({own})", value, None)
    comma = with_comma(value)
    if comma:
        add("comma inside a number", symbol, comma, comma)
    if spec.get("type") == "integer":
        add("whole number beyond double precision", symbol, f"{value}.00000000000000001",
            f"{value}.00000000000000001")
        add("whole number below the smallest double", symbol, "1e-400", "1e-400")
    return out


# The insertion property: a word that is not a unit of the input, written after its number alone or
# behind a stop word, never leaves the question SOLVED.
INSERTED_WORDS = ("banana", "thousands", "molar", "more", "percentage", "doubling")


def question_without_comma(head, pairs, k):
    """The question with no separator between pair k and the next one."""
    parts = [f"{s} = {v}" for s, v in pairs]
    return f"{head}: " + ", ".join(parts[:k] + [f"{parts[k]} {parts[k + 1]}"] + parts[k + 2:])


def word_key(word):
    return word.lower().rstrip("s")


def leads_to_next(word, spec, next_spec):
    """A word of the next input's own meaning that is no word of this input's: it may stand before
    the next "symbol =" and is read as nothing."""
    own = {word_key(w) for w in meaning_words(spec)}
    following = {word_key(w) for w in meaning_words(next_spec)}
    return word_key(word) in following and word_key(word) not in own


def is_list_value(spec, value):
    return spec.get("type") in LIST_TYPES and value.startswith("[") and not re.search(r"[A-Za-z]", value)


def insertion_checks(tool, procedures, failures):
    """Every template's every number and list with each inserted word: after the number and a
    comma, before the next "symbol =" with no separator, and after a list. Returns how many were
    asked, by place."""
    rng = random.Random(SEED + 3)
    asked = {"after a number": 0, "before the next symbol": 0, "after a list": 0}

    def ask(place, question, symbol, after):
        out = tool.ask(question)
        asked[place] += 1
        if out.get("outcome") == "SOLVED":
            failures.append(f"SOLVED with '{after}' {place} ({symbol}): {question}\n  {json.dumps(out)[:400]}")

    for procedure, template, head, pairs in templates_with_values(procedures):
        inputs = {i["symbol"]: i for i in procedure["inputs"]}
        for k, (symbol, value) in enumerate(pairs):
            spec = inputs.get(symbol, {})
            own = input_unit(spec)
            words = list(INSERTED_WORDS) + [w for w in meaning_words(spec) if len(w) >= 4][:2]
            if is_list_value(spec, value):
                for word in words:
                    if word == own:
                        continue
                    for after in (word, f"{rng.choice(STOP_WORDS_AFTER)} {word}"):
                        changed = list(pairs)
                        changed[k] = (symbol, f"{value} {after}")
                        ask("after a list", question_of(head, changed), symbol, after)
                continue
            if (spec.get("type") or "number") not in ("number", "integer") or not NUMBER.match(value):
                continue
            for word in words:
                if word == own or word in spec["symbol"].split("_")[1:]:
                    continue
                for after in (word, f"{rng.choice(STOP_WORDS_AFTER)} {word}"):
                    changed = list(pairs)
                    changed[k] = (symbol, f"{value} {after}")
                    ask("after a number", question_of(head, changed), symbol, after)
                    # The same words with no separator before the next "symbol =": only words that
                    # lead to the next input may stand there.
                    if k + 1 < len(pairs) and not leads_to_next(word, spec, inputs.get(pairs[k + 1][0], {})):
                        ask("before the next symbol", question_without_comma(head, changed, k), symbol, after)
    return asked


# After a list's closing bracket only the input's own unit may stand: each of these changes what
# the numbers mean, and is refused with a message quoting it. Words without meaning are read as
# nothing.
LIST_TAILS = {
    # A bare "k" after a list is checked with a capability that no k-mer reading competes for, below.
    "list with a magnitude after it": ("thousand", "in thousands", "hundreds", "million", "in millions", "x 1000"),
    "list with a unit after it": ("mM", "Morgans", "seconds", "per day", "furlongs"),
    "list with a word after it": ("dying", "minimised", "similarities", "banana", "each", "or so"),
}
LIST_POLITE = ("please", "thanks", "kindly")


def list_tail_strays(rng, procedure, head, pairs):
    """(kind, question, pairs as written, quoted text or None) for one list of the pairs with words
    after its closing bracket, before the next comma or at the end."""
    inputs = {i["symbol"]: i for i in procedure["inputs"]}
    lists = [k for k, (s, v) in enumerate(pairs) if is_list_value(inputs.get(s, {}), v)]
    out = []
    if not lists:
        return out
    k = rng.choice(lists)
    symbol, value = pairs[k]
    spec = inputs[symbol]

    def add(kind, tail, quoted):
        changed = list(pairs)
        changed[k] = (symbol, f"{value} {tail}")
        out.append((kind, question_of(head, changed), pairs if quoted is None else changed, quoted))

    for kind, tails in LIST_TAILS.items():
        tail = rng.choice(tails)
        add(kind, tail, tail)
    nouns = [w for w in meaning_words(spec) if len(w) >= 4 and w.lower() not in SMALL_WORDS]
    if nouns:
        word = rng.choice(nouns)
        add("list with a word of its meaning after it", word, word)
    if k == len(pairs) - 1:
        add("list with a word without meaning after it", rng.choice(LIST_POLITE), None)
    return out


# Before a following "symbol =" written with no separator only stop words that say nothing of a
# value, and words of that next input's own name or meaning, may stand. Each of these is refused,
# quoting it; the values with no separator at all, or with stop words and the next input's words
# between them, are read as written.
NEXT_SYMBOL_STRAYS = {
    "magnitude before the next symbol": ("{}k", "{} k", "{} thousand", "{} million", "{}M"),
    "unit before the next symbol": ("{} Morgans", "{} furlongs", "{} seconds", "{} per day", "{} per"),
    "number before the next symbol": ("{} 4", "{} 2.5"),
    "bound word before the next symbol": ("{} or less", "{} or so", "{} about", "{} up to", "{} than",
                                          "{} at least", "{} or more", "{} at most"),
    "negation before the next symbol": ("{} not", "{} never", "{} without", "{} no"),
}
# Words of an input's meaning that bound a value ("the less concentrated strand"): never read before
# a number's next "symbol =".
BOUND_WORDS = {"less", "more", "fewer", "least", "most", "above", "below", "over", "under", "within", "between"}
STOP_WORDS_BETWEEN = ("with", "in a", "of the", "for", "and the")


def method_only_words(procedure):
    """Words of the method's formula text that no name, keyword, input or output meaning has."""
    known = set()
    for text in [procedure.get("name", "")] + procedure.get("keywords", []) + \
            [i.get("meaning", "") + " " + i["symbol"] for i in procedure["inputs"]] + \
            [o.get("meaning", "") for o in procedure.get("outputs", [])]:
        known |= {word_key(w) for w in re.findall(r"[A-Za-z]+", text)}
    words = re.findall(r"[A-Za-z]{4,}", procedure.get("method", ""))
    return [w for w in words if word_key(w) not in known and w.lower() not in SMALL_WORDS]


def next_symbol_strays(rng, procedure, head, pairs):
    """(kind, question, pairs as written, quoted text or None) for one number of the pairs followed
    by the next "symbol =" with no separator, with the words of each class between."""
    inputs = {i["symbol"]: i for i in procedure["inputs"]}
    numeric = [k for k, (s, v) in enumerate(pairs[:-1])
               if (inputs.get(s, {}).get("type") or "number") in ("number", "integer") and NUMBER.match(v)]
    out = []
    if not numeric:
        return out
    k = rng.choice(numeric)
    symbol, value = pairs[k]
    spec, next_spec = inputs[symbol], inputs.get(pairs[k + 1][0], {})

    def add(kind, written, quoted):
        changed = list(pairs)
        changed[k] = (symbol, written)
        out.append((kind, question_without_comma(head, changed, k), pairs if quoted is None else changed, quoted))

    for kind, forms in NEXT_SYMBOL_STRAYS.items():
        written = rng.choice(forms).format(value)
        extra = written[len(value):].strip()
        if (re.fullmatch(r"[+-]?(\d+\.?\d*|\.\d+)", value) and re.match(r"\d", extra)
                and not ("." in value and "." in extra)):
            extra = written  # digits after a blank: one number with a blank inside, quoted whole
        add(kind, written, extra)
    formula = method_only_words(procedure)
    if formula:
        word = rng.choice(formula)
        add("formula word before the next symbol", f"{value} {word}", word)
    others = [w for i in procedure["inputs"] if i["symbol"] != next_spec.get("symbol")
              for w in meaning_words(i) if len(w) >= 4 and w.lower() not in SMALL_WORDS
              and not leads_to_next(w, spec, next_spec) and w != input_unit(spec)]
    if others:
        word = rng.choice(others)
        add("another input's word before the next symbol", f"{value} {word}", word)
    add("no separator before the next symbol", value, None)
    add("stop words before the next symbol", f"{value} {rng.choice(STOP_WORDS_BETWEEN)}", None)
    own_words = [w for w in meaning_words(next_spec)
                 if len(w) >= 4 and leads_to_next(w, spec, next_spec) and w.lower() not in BOUND_WORDS]
    if own_words:
        add("the next input's words before it", f"{value} in {rng.choice(own_words)} of", None)
    return out


def stray_outcome(tool, procedure, question, pairs, documented):
    """How a stray wording ends: "read" (the values as written, answered or refused as solving them
    is), "refused" (not answered) or "misread" (answered otherwise than solving its written values),
    with the ask output."""
    inputs = {i["symbol"]: i for i in procedure["inputs"]}
    values = {s: solve_value(inputs.get(s, {}), v, documented.get(s)) for s, v in pairs}
    out = tool.ask(question)
    read = out.get("inputs", {})
    as_written = (out.get("capability") == procedure["key"] and set(read) <= set(values)
                  and all(s in read and same_value(read[s], v) for s, v in values.items()))
    answered_alike = False
    if as_written:
        solved = headed_by_asked(tool.solve(procedure["key"], values, (out.get("request") or {}).get("target")), out)
        answer = out.get("answer", {})
        answered_alike = (out.get("outcome") == solved.get("outcome")
                          and all(answer.get(k) == solved.get(k) for k in ANSWER_KEYS))
    if answered_alike:
        return "read", out
    return ("misread" if out.get("outcome") == "SOLVED" else "refused"), out


def headed_by_asked(solved, out):
    """Solving's answer as the question gives it: headed by the result the question asks for (its value
    and unit from that result's row), every other result still in the rows."""
    asked = out.get("target")
    if solved.get("outcome") != "SOLVED" or not asked or solved.get("solved_for") == asked:
        return solved
    row = next((r for r in solved.get("values", []) if r[0] == asked), None)
    if row is None:
        return solved
    value = row[1]
    headed = dict(solved)
    headed["value"] = float(value) if isinstance(value, (int, float)) and not isinstance(value, bool) else None
    headed["unit"] = row[2]
    headed["solved_for"] = asked
    return headed


def check_variant(tool, procedure, question, pairs, documented):
    """Why the question is not read and answered as solving its values is, or None."""
    inputs = {i["symbol"]: i for i in procedure["inputs"]}
    values = {s: solve_value(inputs.get(s, {}), v, documented.get(s)) for s, v in pairs}
    out = tool.ask(question)
    read = out.get("inputs", {})
    if out.get("capability") != procedure["key"] or out.get("reading") not in ("form", "reader"):
        return f"not read as {procedure['key']}: {question}\n  {json.dumps(out)[:500]}"
    wrong = [s for s, v in values.items() if s not in read or not same_value(read[s], v)]
    if wrong:
        return f"{', '.join(wrong)} not read as written: {question}\n  {json.dumps(out)[:500]}"
    target = (out.get("request") or {}).get("target")
    solved = headed_by_asked(tool.solve(procedure["key"], values, target), out)
    answer = out.get("answer", {})
    if out.get("outcome") != solved.get("outcome") or any(answer.get(k) != solved.get(k) for k in ANSWER_KEYS):
        return (f"answered unlike solving the same values: {question}\n  ask {json.dumps(out)[:400]}"
                f"\n  solve {json.dumps(solved)[:300]}")
    return None


def stray_checks(tool, failures):
    """Questions users asked in stray wordings: each value is read as written and no further."""
    def expect(question, ok, out):
        if not ok:
            failures.append(f"{question}\n  {json.dumps(out)[:500]}")

    tree = "(((Ecoli:0.3,Shigella:0.1):0.6,Salmonella:0.8):1.2,(Vibrio:1.0,Pseudomonas:1.4):0.5)"
    taxa = "Shigella, Vibrio, Pseudomonas"
    refused_taxa = tool.solve("bio_faith_pd", {"tree": tree, "taxa": taxa})
    # Taxa written with commas are never cut to their first name, in either order and wording.
    for question in (f"Faith's phylogenetic diversity: taxa = {taxa}, tree = {tree}",
                     f"Faith's phylogenetic diversity: tree = {tree}, taxa = {taxa}",
                     f"What is Faith's phylogenetic diversity for tree = {tree}, taxa = {taxa}?"):
        out = tool.ask(question)
        expect(question, out.get("inputs", {}).get("taxa") == taxa and out.get("outcome") == refused_taxa["outcome"]
               and out.get("answer", {}).get("message") == refused_taxa["message"], out)
    tree = "((human:1,chimp:2):3,(mouse:4,rat:5):6)"
    refused_taxa = tool.solve("bio_faith_pd", {"tree": tree, "taxa": "human, mouse"})
    question = f"What is Faith's phylogenetic diversity for tree = {tree}, taxa = human, mouse?"
    out = tool.ask(question)
    expect(question, out.get("inputs", {}).get("taxa") == "human, mouse" and out.get("outcome") == refused_taxa["outcome"]
           and out.get("answer", {}).get("message") == refused_taxa["message"], out)
    # Branch lengths inside a tree are the tree's, whatever its leaves are called.
    question = "What is Faith's phylogenetic diversity for tree = ((A:1,B:2):3,(C:4,D:5):6), taxa = A C?"
    out = tool.ask(question)
    expect(question, out.get("outcome") == "SOLVED" and out.get("answer", {}).get("value") == 14, out)
    # A choice ends before the next "symbol =", written with a comma or without.
    question = "Shannon diversity: base = 10 counts = [50, 30, 20]"
    out = tool.ask(question)
    expect(question, out.get("inputs", {}).get("base") == "10", out)
    question = "Number of restriction sites of enzyme = HindIII in seq = AAGCTTGGAAGCTT"
    out = tool.ask(question)
    expect(question, out.get("inputs", {}).get("enzyme") == "HindIII" and "enzyme" not in out.get("message", ""), out)
    # A value takes in nothing after the next "word =", nor words after a tree.
    for question, symbol, value in (
            ("Edit distance: seq1 = KITTEN, seq2 = SITTING, zz = 3", "seq2", "SITTING"),
            ("GC content: seq = ATGCGCGA, zz = 2", "seq", "ATGCGCGA"),
            ("Robinson-Foulds distance: tree1 = ((A,B),(C,D),(E,F)), tree2 = ((A,C),(B,D),(E,F)) as a percentage",
             "tree2", "((A,C),(B,D),(E,F))"),
            ("Robinson-Foulds distance: tree1 = ((A,B),(C,D),(E,F)), tree2 = ((A,C),(B,D),(E,F)) and 8 more",
             "tree2", "((A,C),(B,D),(E,F))")):
        out = tool.ask(question)
        expect(question, out.get("inputs", {}).get(symbol) == value and out.get("outcome") != "SOLVED", out)
    # A closing mark is no value.
    question = "What is the GC content for seq = ?"
    out = tool.ask(question)
    expect(question, "seq" not in out.get("inputs", {}) and out.get("outcome") != "SOLVED", out)
    # A symbol that fits several inputs only ignoring case names none of them.
    for question, unwritten in (("Hardy-Weinberg test: N_aa = 5, n_Aa = 489, n_aa = 213", "n_AA"),
                                ("Hardy-Weinberg test: n_AA = 298, n_Aa = 489, N_aa = 213", "n_aa")):
        out = tool.ask(question)
        expect(question, out.get("outcome") != "SOLVED" and unwritten not in out.get("inputs", {}), out)
    # Words after a list, and words before the next "symbol =" written with no separator, that
    # change what a value means: refused, quoting them.
    tm = "Nearest-neighbour melting temperature: seq = CGTTCCAAAGATGTGGGCATGAGCTTAC, "
    for question, quoted in (
            ("Effective size of a fluctuating population: sizes = [5, 12, 6, 8, 20] thousand", "thousand"),
            ("Effective size of a fluctuating population: sizes = [5, 12, 6, 8, 20] in thousands", "in thousands"),
            ("Effective size of a fluctuating population: sizes = [5, 12, 6, 8, 20] hundreds", "hundreds"),
            ("Effective size of a fluctuating population: sizes = [5, 12, 6, 8, 20] million", "million"),
            ("Effective size of a fluctuating population: sizes = [5, 12, 6, 8, 20] k", "k"),
            ("Leslie projection: F = [0, 1.5, 1], S = [0.5, 0.8], n0 = [200, 80, 40] in thousands, t = 3",
             "in thousands"),
            ("Leslie projection: F = [0, 1.5, 1], S = [0.5, 0.8] dying, n0 = [100, 50, 20], t = 1", "dying"),
            ("Flux balance analysis: S = [[1, -1, 0, 0], [0, 1, -1, -1]], lb = [0, 0, 0, 0], ub = [10, 8, 100, 3], "
             "c = [0, 0, 1, 0] minimised", "minimised"),
            ("UPGMA tree heights: D = [[0, 2, 4], [2, 0, 4], [4, 4, 0]] similarities", "similarities"),
            ("Coalescent times: Ne = 10k with n = 10", "k with"),
            ("Coalescent times: Ne = 10 k n = 10", "k"),
            (tm + "Na = 50, dnac1 = 1k dnac2 = 1k", "k"),
            ("Recombination fraction: d_cM = 0.35 Morgans map = haldane", "Morgans"),
            (tm + "Na = 50 nM dnac1 = 250, dnac2 = 250", "nM"),
            (tm + "Na = 50, dnac1 (nM) = 25 mM dnac2 = 25", "mM"),
            (tm + "Na = 50 or less dnac1 = 25, dnac2 = 25", "or less"),
            ("Moran fixation probability: N = 10 or so i = 1, r = 2", "or so"),
            ("Chemostat steady state: mu_max = 1, Ks = 1, Y = 2.5 substrate per biomass D = 0.3, S0 = 10",
             "substrate per biomass"),
            ("Haploid selection: s = 1.1 fitness of A with p0 = 0.02, t = 10", "fitness of A with")):
        out = tool.ask(question)
        expect(question, out.get("outcome") in ("NEEDS_INPUT", "INVALID_INPUT")
               and f"'{quoted}'" in out.get("message", ""), out)
    # These read as written.
    for question in ("Coalescent times: n = 10 in a population of Ne = 10000",
                     "Coalescent times: n = 10 Ne = 10000",
                     "Coalescent times: n = 10, Ne = 10000 please",
                     "\ufeffCoalescent times: n = 10, Ne = 10000",
                     "Effective size of a fluctuating population: sizes = [5000, 12000, 6000, 8000, 20000]"):
        out = tool.ask(question)
        expect(question, out.get("outcome") == "SOLVED", out)
    # A message never offers a piece of a symbol as a unit, and quotes the text a check refused.
    for question, said, unsaid in (
            ("Effective size with unequal sex ratio: N_m = 5 males, N_f = 50",
             "write only the value of N_m (number of breeding males)", "unit of N_m"),
            ("Global alignment score: seq1 = GATTACA, seq2 = GGAACGTTCACGAC against template, match = 1, "
             "mismatch = -1, gap = -1", "seq2: 'GGAACGTTCACGAC against template' must be letters only", None),
            ("Phenotype ratio of a cross: parent1 = AaBb x parent2 = Aabb", "parent1: 'AaBb x' must be letter pairs",
             None)):
        out = tool.ask(question)
        message = out.get("message", "")
        expect(question, said in message and (unsaid is None or unsaid not in message), out)
    # The pedigree input's own example, brackets and all.
    solved = tool.solve("bio_pedigree_inbreeding", {"pedigree": "[P-S, Q-S, P-D, Q-D, S-X, D-X]", "individual": "X"})
    expect("solve [P-S, Q-S, P-D, Q-D, S-X, D-X]", solved.get("outcome") == "SOLVED" and solved.get("value") == 0.25,
           solved)


# ---- Lists, brackets and choices as users write them ----
# Every template is asked again with its lists written with commas of two kinds ("[1,200, 850]",
# "1,5, 2,5", with brackets or without), with a bracket of a list, a tree or a pedigree left open or
# never opened, and with a listed choice written with "-" or blanks for its "_". A list with commas
# of two kinds and an unpaired bracket must be refused with a message that says why; a list whose
# commas are all of one kind ("[1,2,3]") and a choice written with "-" or blanks must be answered
# as solving the same values is. A misread, or a refusal that does not say why, fails the test.
LIST_TYPES = ("vector", "matrix")
TWO_COMMA_REASON = "commas of two kinds"
BRACKET_REASON = "bracket"
# A comma without a blank after it, before exactly three digits, may part two numbers or group
# thousands ("[10,8,100,3]"): such a list is refused naming both readings.
TWO_READINGS_REASON = "may be read two ways"
MAY_GROUP_THOUSANDS = re.compile(r"(?<![.\d])\d+,\d{3}(?!\d)")
LIST_NUMBER = re.compile(r"-?\d+(?:\.\d+)?")


def flat_number_list(value):
    return value.startswith("[") and not value.startswith("[[") and value.endswith("]") \
        and not re.search(r"[A-Za-z]", value)


def with_thousands(rng, value):
    """The list with one of its numbers written with a thousands comma: "[1, 2]" gives "[1,250, 2]"."""
    numbers = list(LIST_NUMBER.finditer(value))
    if len(numbers) < 2:
        return None
    m = numbers[rng.randrange(len(numbers))]
    grouped = f"{m.group(0).split('.')[0]},{rng.randint(100, 999)}"
    return value[:m.start()] + grouped + value[m.end():]


def with_decimal_commas(value):
    """Every number written with a decimal comma: "[0.5, 2]" gives "[0,5, 2,5]"."""
    numbers = LIST_NUMBER.findall(value)
    if len(numbers) < 2:
        return None
    return LIST_NUMBER.sub(lambda m: m.group(0).replace(".", ",") if "." in m.group(0) else m.group(0) + ",5", value)


def list_bracket_choice_variants(rng, procedure, head, pairs):
    """(kind, question, pairs as written, expected) for the lists, brackets and choices of these
    pairs; expected is the reason a refusal must name, or None for a question that must be read."""
    inputs = {i["symbol"]: i for i in procedure["inputs"]}
    out = []

    def changed(k, value):
        new = list(pairs)
        new[k] = (pairs[k][0], value)
        return new

    def add(kind, written, expected):
        out.append((kind, question_of(head, written), written, expected))
        # A refusal holds in any order. What must be read is asked in the documented order only: the
        # reader may refuse other orders for words of their own (see "another order" above).
        if expected is not None and len(written) > 1:
            turned = written[1:] + written[:1]
            out.append((kind, question_of(head, turned), turned, expected))

    for k, (symbol, value) in enumerate(pairs):
        kind = inputs.get(symbol, {}).get("type")
        if kind in LIST_TYPES and value.startswith("[") and not re.search(r"[A-Za-z]", value):
            thousands = with_thousands(rng, value)
            if thousands:
                add("commas of two kinds", changed(k, thousands), TWO_COMMA_REASON)
                if flat_number_list(value):
                    add("commas of two kinds, no brackets", changed(k, thousands[1:-1]), TWO_COMMA_REASON)
            decimals = with_decimal_commas(value)
            if decimals:
                add("decimal commas", changed(k, decimals), TWO_COMMA_REASON)
            if ", " in value:
                squeezed = value.replace(", ", ",")
                groups = MAY_GROUP_THOUSANDS.search(squeezed) is not None
                add("commas of one kind, no blanks, one before three digits" if groups
                    else "commas of one kind, no blanks", changed(k, squeezed),
                    TWO_READINGS_REASON if groups else None)
        if value[:1] in "[(" and value[-1:] in "])":
            add("bracket left open", changed(k, value[:-1]), BRACKET_REASON)
            add("bracket never opened", changed(k, value[1:]), BRACKET_REASON)
        for choice in inputs.get(symbol, {}).get("choices") or []:
            if "_" not in choice:
                continue
            for written in (choice.replace("_", "-"), choice.replace("_", " "), choice.replace("_", "-").title()):
                add("choice with - or blanks", changed(k, written), None)
    return out


def list_bracket_choice_outcome(tool, procedure, question, written, expected, documented):
    """How a list, bracket or choice variant ends: "read" (answered as solving its values, a choice
    as its listed spelling), "refused" (not answered, the message naming why), "refused otherwise"
    (not answered, the message silent on why) or "misread" (answered when it must be refused, or
    otherwise than solving its values)."""
    out = tool.ask(question)
    if expected is not None:
        if out.get("outcome") == "SOLVED":
            return "misread", out
        return ("refused" if expected in out.get("message", "") else "refused otherwise"), out
    inputs = {i["symbol"]: i for i in procedure["inputs"]}
    listed = []
    for symbol, value in written:
        choices = inputs.get(symbol, {}).get("choices") or []
        squeezed = re.sub(r"[ _-]", "", value).lower()
        listed.append((symbol, next((c for c in choices if re.sub(r"[ _-]", "", c).lower() == squeezed), value)))
    values = {s: solve_value(inputs.get(s, {}), v, documented.get(s)) for s, v in listed}
    solved = headed_by_asked(tool.solve(procedure["key"], values, (out.get("request") or {}).get("target")), out)
    answer = out.get("answer", {})
    alike = (out.get("capability") == procedure["key"] and out.get("outcome") == solved.get("outcome")
             and all(answer.get(k) == solved.get(k) for k in ANSWER_KEYS))
    if alike:
        return "read", out
    return ("misread" if out.get("outcome") == "SOLVED" else "refused otherwise"), out


def list_bracket_choice_checks(tool, procedures, documented_inputs, rng, failures):
    """Asks every template's list, bracket and choice variants; returns their counts by kind."""
    counts = {}
    for procedure, template, head, pairs in templates_with_values(procedures):
        for kind, question, written, expected in list_bracket_choice_variants(rng, procedure, head, pairs):
            verdict, out = list_bracket_choice_outcome(tool, procedure, question, written, expected,
                                                       documented_inputs[template])
            tally = counts.setdefault(kind, {"read": 0, "refused": 0, "refused otherwise": 0, "misread": 0})
            tally[verdict] += 1
            # A list of one kind of comma and a choice with "-" or blanks must be read, too: a
            # mend that only refuses more is no mend.
            if verdict in ("misread", "refused otherwise"):
                failures.append(f"{verdict} ({kind}): {question}\n  {json.dumps(out)[:500]}")
    return counts


def main():
    tool = Tool(sys.argv[1])
    procedures, forms = load_pack(sys.argv[2])
    documented, failures = documented_outcomes(tool, forms)
    print(f"{len(forms)} documented questions and their variants, {documented} asked: "
          f"{len(failures)} not read as documented")
    documented_inputs = {f["q"]: f.get("inputs") or {} for f in forms if f.get("outcome") == "SOLVED"}
    by_key = {p["key"]: p for p in procedures}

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
        ("What is Tajima's D of seqs = ATGCTAGCTAGGAC ATGCTTGCTAGGAC ATGATAGCTAGCAC ATGCTAGCAAGGAC?",
         "bio_tajima_d", "SOLVED"),
        ("What is the Robinson-Foulds distance for tree1 = ((A,B),(C,D)) and tree2 = ((A,C),(B,D))?",
         "bio_robinson_foulds", "SOLVED"),
        ("inbreeding coefficient of individual = X with pedigree = [A-C, B-C, A-D, B-D, C-X, D-X]",
         "bio_pedigree_inbreeding", "SOLVED"),
        ("Faith's phylogenetic diversity of taxa = human rat on tree = ((human:1,chimp:2):3,(mouse:4,rat:5):6)",
         "bio_faith_pd", "SOLVED"),
    ]
    for question, key, outcome in single:
        out = tool.ask(question)
        if out.get("capability") != key or out.get("outcome") != outcome or out.get("reading") not in ("form", "reader"):
            failures.append(f"{question}\n  {json.dumps(out)[:400]}")
    gc = tool.ask("GC content: seq = ATGCGCGATTAACCGG")
    if gc.get("answer", {}).get("value") != 0.5625 or "atgcgcgattaaccgg" in gc.get("message", "").lower():
        failures.append(f"GC content of the user's sequence\n  {json.dumps(gc)[:400]}")

    # Questions users asked with their own choices, sequence sets, trees, names and lower-case
    # sequences, each answered as solving the same values is.
    own = [
        ("Restriction sites: seq = TTGGATCCAAGCTTACGAATTCGG, enzyme = BamHI", "bio_restriction_sites"),
        ("Shannon diversity: counts = [45, 23, 12, 8, 5, 3, 2, 1, 1], base = 10", "bio_shannon_diversity"),
        ("Translation: seq = ATGGCTAGCAAGTAAGGC, stops = truncate", "bio_translation"),
        ("Nucleic acid mass: seq = AGCUUGCA, molecule = RNA, strands = single", "bio_nucleic_acid_mass"),
        ("Tajima's D: seqs = ATGCTAGCTAGGAC ATGCTTGCTAGGAC ATGATAGCTAGCAC ATGCTAGCAAGGAC ATGCTTGCTAGCAC "
         "ATGCTAGCTAGGTC", "bio_tajima_d"),
        ("Inbreeding coefficient: pedigree = [A-C, B-C, A-D, E-D, C-X, D-X], individual = X",
         "bio_pedigree_inbreeding"),
        ("Robinson-Foulds distance: tree1 = (((A,B),C),((D,E),(F,G))), tree2 = (((A,C),B),((D,F),(E,G)))",
         "bio_robinson_foulds"),
        ("Faith's phylogenetic diversity: tree = ((human:1,chimp:2):3,(mouse:4,rat:5):6), taxa = human rat",
         "bio_faith_pd"),
        ("Parsimony score: tree = ((A,B),(C,(D,E))), states = A:ACGT B:ACTT C:GCTA D:GGTA E:GGTT",
         "bio_fitch_parsimony"),
        ("Protein mass: seq = mkttayiakqrqisfvkshfsrq", "bio_protein_mass"),
        ("Global alignment score: seq1 = acgttgac, seq2 = acggtac, match = 2, mismatch = -1, gap = -2",
         "bio_global_alignment_score"),
    ]
    for question, key in own:
        procedure = by_key[key]
        template = next(t for t in procedure["templates"] if t.partition(": ")[0] == question.partition(": ")[0])
        failure = check_variant(tool, procedure, question, split_values(question)[1], documented_inputs[template])
        if failure:
            failures.append(failure)
    tajima = tool.ask(own[4][0]).get("answer", {})
    if f"{tajima.get('value', 0):.4f}" != "-0.3147":
        failures.append(f"Tajima's D of the user's six sequences is {tajima.get('value')}, not -0.3147")

    # Text after "=" that is no value of S0 lends it no number from inside.
    for written in ("alert(1)", "x 3", "abc7"):
        question = f"Michaelis-Menten time to conversion: S0 = {written}, Vmax = 1, Km = 2, X = 0.5"
        out = tool.ask(question)
        if out.get("outcome") != "NEEDS_INPUT" or "S0" not in out.get("needs", []) or "S0" in out.get("inputs", {}):
            failures.append(f"{question}\n  {json.dumps(out)[:400]}")

    # The generator: every template again with the user's own values, counted by the kind of value
    # each variant changes.
    rng = random.Random(SEED)
    kinds = {}
    asked = 0
    untouched = []
    for procedure in procedures:
        for template in procedure.get("templates", []):
            documented_values = documented_inputs[template]
            made = {}
            for _ in range(VARIANTS_PER_TEMPLATE * 4):
                if len(made) == VARIANTS_PER_TEMPLATE:
                    break
                made_one = variant(rng, procedure, template)
                if made_one is None or made_one[0] == template or made_one[0] in made:
                    continue
                made[made_one[0]] = made_one
            variants = list(made.values())
            for question, pairs, _ in list(variants):
                twin = lower_case_twin(procedure, question, pairs)
                if twin:
                    variants.append((twin[0], twin[1], {"sequence in lower case"}))
            head, pairs = split_values(template)
            if pairs is not None:
                twin = lower_case_twin(procedure, template, pairs)
                if twin:
                    variants.append((twin[0], twin[1], {"sequence in lower case"}))
            variants += [(q, p, {"choice"}) for q, p in choice_variants(procedure, template)]
            variants += [(q, p, set(k)) for q, p, k in text_variants(procedure, template)]
            if not variants:
                untouched.append(template)
            for question, pairs, changed_kinds in variants:
                asked += 1
                for kind in changed_kinds:
                    kinds[kind] = kinds.get(kind, 0) + 1
                failure = check_variant(tool, procedure, question, pairs, documented_values)
                if failure:
                    failures.append(failure)
    # Every template and its first own-values variant again, worded the ways users stray: each is
    # answered exactly as solving its written values, or not answered at all.
    strays = {}
    for procedure, template, head, pairs in templates_with_values(procedures):
        bases = [pairs]
        own_values = variant(rng, procedure, template)
        if own_values is not None:
            bases.append(own_values[1])
        for base in bases:
            for kind, question, written in stray_variants(rng, head, base):
                verdict, out = stray_outcome(tool, procedure, question, written, documented_inputs[template])
                counts = strays.setdefault(kind, {"read": 0, "refused": 0, "misread": 0})
                counts[verdict] += 1
                if verdict == "misread":
                    failures.append(f"misread ({kind}): {question}\n  {json.dumps(out)[:500]}")
    # Numbers written with more than the number, and a second sentence: answered as written, or
    # refused with a message quoting what was not read; never answered from the number alone.
    for generate, rng in ((number_strays, random.Random(SEED + 1)), (phrase_strays, random.Random(SEED + 2)),
                          (list_tail_strays, random.Random(SEED + 4)), (next_symbol_strays, random.Random(SEED + 5))):
        for procedure, template, head, pairs in templates_with_values(procedures):
            for kind, question, written, quoted in generate(rng, procedure, head, pairs):
                counts = strays.setdefault(kind, {"read": 0, "refused": 0, "misread": 0})
                if quoted is None:
                    verdict, out = stray_outcome(tool, procedure, question, written, documented_inputs[template])
                else:
                    out = tool.ask(question)
                    verdict = "misread" if out.get("outcome") == "SOLVED" else "refused"
                    if verdict == "refused" and f"'{quoted}" not in out.get("message", ""):
                        failures.append(f"refused without naming '{quoted}' ({kind}): {question}\n"
                                        f"  {json.dumps(out)[:500]}")
                counts[verdict] += 1
                if verdict == "misread":
                    failures.append(f"misread ({kind}): {question}\n  {json.dumps(out)[:500]}")
    inserted = insertion_checks(tool, procedures, failures)
    for kind, floor in READ_FLOOR.items():
        read = strays.get(kind, {}).get("read", 0)
        if read < floor:
            failures.append(f"{kind}: {read} variants read, fewer than the {floor} read before")
    stray_checks(tool, failures)
    lists = list_bracket_choice_checks(tool, procedures, documented_inputs, rng, failures)
    tool.close()

    print(f"{asked} questions with the user's own values, each read as its template's capability and answered as "
          f"solving the same values: {len(failures)} failures")
    print("variants by the kind of value they change: "
          + ", ".join(f"{kind} {n}" for kind, n in sorted(kinds.items())))
    print("stray wordings by kind, read / refused / misread:")
    for kind, counts in strays.items():
        print(f"  {kind}: {counts['read']} / {counts['refused']} / {counts['misread']}")
    print("insertion property, questions with a word inserted, none SOLVED: "
          + ", ".join(f"{place} {n}" for place, n in inserted.items()))
    print("lists, brackets and choices by kind, read / refused / refused otherwise / misread:")
    for kind, counts in lists.items():
        print(f"  {kind}: {counts['read']} / {counts['refused']} / {counts['refused otherwise']} / {counts['misread']}")
    for template in untouched:
        print(f"no value to change: {template}")
    for failure in failures[:60]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
