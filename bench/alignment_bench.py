# The Python twin of alignment_bench.cpp: the same alignment engine written in plain Python
# (lists of row lists, a score function called once per cell, max() over the candidates), timed
# on the global affine alignment of two 1,000-letter sequences, next to Biopython's
# PairwiseAligner on the same pair with the same scores.
#   /usr/bin/python3 bench/alignment_bench.py
import time

NEG_INF = float("-inf")


def make_match_scorer(match, mismatch):
    def match_score(a=None, b=None):
        return match if a == b else mismatch

    return match_score


def align_score(seq1, seq2, score, open, extend, mode):
    n, m = len(seq1), len(seq2)
    H = [[0.0] * (m + 1) for _ in range(n + 1)]
    E = [[NEG_INF] * (m + 1) for _ in range(n + 1)]
    F = [[NEG_INF] * (m + 1) for _ in range(n + 1)]
    if mode == "global":
        for i in range(1, n + 1):
            H[i][0] = F[i][0] = open + (i - 1) * extend
        for j in range(1, m + 1):
            H[0][j] = E[0][j] = open + (j - 1) * extend
    best = 0.0
    for i in range(1, n + 1):
        Hi, Hp, Ei, Fi, Fp = H[i], H[i - 1], E[i], F[i], F[i - 1]
        a = seq1[i - 1]
        for j in range(1, m + 1):
            e = max(Ei[j - 1] + extend, Hi[j - 1] + open)
            f = max(Fp[j] + extend, Hp[j] + open)
            d = Hp[j - 1] + score(a, seq2[j - 1])
            h = max(d, e, f)
            if mode == "local" and h < 0:
                h = 0.0
            Ei[j] = e
            Fi[j] = f
            Hi[j] = h
            if best < h:
                best = h
    if mode == "global":
        return H[n][m]
    if mode == "local":
        return best
    return max(H[n] + [row[m] for row in H])


def letters(seed, count, alphabet="ACGT"):
    """A fixed pseudo-random text: the C benchmark makes the same one with the same generator."""
    x = seed
    out = []
    for _ in range(count):
        x = (x * 1103515245 + 12345) % 2**31
        out.append(alphabet[(x >> 16) % len(alphabet)])
    return "".join(out)


def best_of(runs, fn, *args):
    """The best wall time of several runs in milliseconds, and the last result."""
    wall = None
    result = None
    for _ in range(runs):
        start = time.perf_counter()
        result = fn(*args)
        w = time.perf_counter() - start
        wall = w if wall is None or w < wall else wall
    return wall * 1e3, result


def biopython_score(seq1, seq2, match, mismatch, open, extend, mode):
    from Bio import Align

    aligner = Align.PairwiseAligner()
    aligner.mode = mode
    aligner.match_score = match
    aligner.mismatch_score = mismatch
    aligner.open_gap_score = open
    aligner.extend_gap_score = extend
    return aligner.score(seq1, seq2)


if __name__ == "__main__":
    s1 = letters(1, 1000)
    s2 = letters(2, 1000)
    ms, score = best_of(3, align_score, s1, s2, make_match_scorer(2.0, -1.0), -5.0, -1.0, "global")
    print("global_affine_1000x1000 plain CPython: %.1f ms, score %r" % (ms, score))
    try:
        ms, bio = best_of(20, biopython_score, s1, s2, 2.0, -1.0, -5.0, -1.0, "global")
        print("global_affine_1000x1000 Biopython PairwiseAligner: %.2f ms, score %r" % (ms, bio))
    except ImportError:
        print("Biopython is not installed (apt-get install python3-biopython)")
