# The rows of long_sequences_bench.cpp as a user meets them, side by side with Biopython in the
# same run on one pinned core: each request goes to one long-lived tal-json (reading the line, the
# checks, the procedure, its self-check re-run and the answer line), timed round trip, median of
# the runs; Biopython's function on the same text, median of the runs. Biopython
# (python3-biopython) is optional: without it the rows print tal-json's times alone. The k-mer rows
# also print the resident set of a fresh tal-json that answered the row once.
#
#   /usr/bin/python3 bench/long_sequences.py build/tools/tal-json/tal-json [--core 3] [--runs 15]
import argparse
import json
import os
import random
import statistics
import subprocess
import time

try:
    from Bio import Align
    from Bio.Seq import Seq
    from Bio.SeqUtils import gc_fraction, molecular_weight

    HAVE_BIOPYTHON = True
except ImportError:
    HAVE_BIOPYTHON = False


def letters(n, seed, alphabet):
    r = random.Random(seed)
    return "".join(r.choice(alphabet) for _ in range(n))


def dna(n, seed):
    return letters(n, seed, "ACGT")


def protein(n, seed):
    return letters(n, seed, "ACDEFGHIKLMNPQRSTVWY")


def aligner(mode, match, mismatch, open_score, extend):
    a = Align.PairwiseAligner()
    a.mode = mode
    a.match_score, a.mismatch_score = match, mismatch
    a.open_gap_score, a.extend_gap_score = open_score, extend
    return a


def rows():
    """(name, request, Biopython call or None) for every row."""
    out = []
    for n in (10000, 100000):
        s = dna(n, 1)
        out.append((f"gc_content/{n}", {"key": "bio_gc_content", "inputs": {"seq": s}}, lambda s=s: gc_fraction(s)))
        x = s[:-1] + "X"
        out.append((f"gc_content_refused_at_the_last_letter/{n}", {"key": "bio_gc_content", "inputs": {"seq": x}},
                    lambda s=s: gc_fraction(s)))
        p = protein(n, 2)
        out.append((f"protein_mass/{n}", {"key": "bio_protein_mass", "inputs": {"seq": p}},
                    lambda p=p: molecular_weight(p, "protein")))
        r = dna(n, 3)
        out.append((f"reverse_complement/{n}", {"key": "bio_reverse_complement", "inputs": {"seq": r}},
                    lambda r=r: Seq(r).reverse_complement()))
        t = dna(n - n % 3, 4)
        out.append((f"translation_refused_for_its_stops/{n}",
                    {"key": "bio_translation", "inputs": {"seq": t, "stops": "hide"}}, None))
        k = dna(n, 5)
        out.append((f"kmer_counts_k5000/{n}", {"key": "bio_kmer_counts", "inputs": {"seq": k, "k": 5000}}, None))
        out.append((f"kmer_counts_half_the_text/{n}",
                    {"key": "bio_kmer_counts", "inputs": {"seq": k, "k": n // 2}}, None))
    for n in (300, 1000):
        a, b = dna(n, 7), dna(n, 8)
        lin = {"seq1": a, "seq2": b, "match": 1, "mismatch": -1, "gap": -2}
        aff = {"seq1": a, "seq2": b, "match": 1, "mismatch": -1, "open": -5, "extend": -1}
        for name, key, inputs, scores in (
                ("global_linear", "bio_global_alignment_score", lin, ("global", 1, -1, -2, -2)),
                ("local_linear", "bio_local_alignment_score", lin, ("local", 1, -1, -2, -2)),
                ("global_affine", "bio_global_alignment_affine", aff, ("global", 1, -1, -5, -1))):
            call = None
            if HAVE_BIOPYTHON:
                al = aligner(*scores)
                call = lambda al=al, a=a, b=b: al.score(a, b)
            out.append((f"{name}/{n}", {"key": key, "inputs": inputs}, call))
    for n in (300, 1000, 2000):
        a, b = dna(n, 11), dna(n, 12)
        call = None
        if HAVE_BIOPYTHON:
            al = aligner("global", 0, -1, -1, -1)
            call = lambda al=al, a=a, b=b: al.score(a, b)
        out.append((f"edit_distance/{n}", {"key": "bio_edit_distance", "inputs": {"seq1": a, "seq2": b}}, call))
    return out


def median_ms(fn, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000


def resident_kb(tal_json, line, core):
    # The peak resident set of a fresh process that answered the line once.
    r = subprocess.run(["taskset", "-c", str(core), "/usr/bin/time", "-f", "%M", tal_json], input=line,
                       capture_output=True, text=True)
    return int(r.stderr.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tal_json")
    parser.add_argument("--core", type=int, default=3)
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    os.sched_setaffinity(0, {args.core})
    child = subprocess.Popen(["taskset", "-c", str(args.core), args.tal_json], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, text=True, bufsize=1)
    if not HAVE_BIOPYTHON:
        print("# Biopython is not installed (python3-biopython): tal-json's times alone")
    print(f"# {'row':<46} {'tal-json ms':>12} {'Biopython ms':>13} {'ratio':>7}")
    for name, request, call in rows():
        line = json.dumps({"solve": request}) + "\n"

        def ask():
            child.stdin.write(line)
            return child.stdout.readline()

        answer = json.loads(ask())  # the first answer warms the tables
        ours = median_ms(ask, args.runs)
        theirs = median_ms(call, args.runs) if call is not None else None
        ratio = f"{ours / theirs:7.2f}" if theirs else "      -"
        theirs_text = f"{theirs:13.3f}" if theirs is not None else f"{'-':>13}"
        extra = ""
        if name.startswith("kmer"):
            extra = f"  resident {resident_kb(args.tal_json, line, args.core) / 1024:.1f} MB"
        print(f"{name:<48} {ours:12.3f} {theirs_text} {ratio}  {answer['outcome']}{extra}")
    child.stdin.close()
    child.wait()


if __name__ == "__main__":
    main()
