# The Python twin of alignment_dp_bench.cpp: the global alignment with affine gaps (three tables,
# Gotoh's recursions) of two 1,000-letter DNA texts, as the alignment engine computes it:
#   /usr/bin/python3 bench/alignment_dp_bench.py
import time

NEG_INF = float("-inf")


def dna(n, seed):
    """The same letters as the C++ benchmark: a 64-bit linear congruential generator's top bits."""
    out = []
    x = seed
    for _ in range(n):
        x = (x * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        out.append("ACGT"[x >> 62])
    return "".join(out)


def make_match_scorer(match, mismatch):
    def match_score(a, b):
        return match if a == b else mismatch
    return match_score


def align_global(seq1, seq2, score, open_, extend):
    n, m = len(seq1), len(seq2)
    H = [[0.0] * (m + 1) for _ in range(n + 1)]
    E = [[NEG_INF] * (m + 1) for _ in range(n + 1)]
    F = [[NEG_INF] * (m + 1) for _ in range(n + 1)]
    for i in range(1, n + 1):
        H[i][0] = F[i][0] = open_ + (i - 1) * extend
    for j in range(1, m + 1):
        H[0][j] = E[0][j] = open_ + (j - 1) * extend
    for i in range(1, n + 1):
        Hi, Hp, Ei, Fi, Fp = H[i], H[i - 1], E[i], F[i], F[i - 1]
        a = seq1[i - 1]
        for j in range(1, m + 1):
            e = max(Ei[j - 1] + extend, Hi[j - 1] + open_)
            f = max(Fp[j] + extend, Hp[j] + open_)
            d = Hp[j - 1] + score(a, seq2[j - 1])
            h = max(d, e, f)
            Ei[j] = e
            Fi[j] = f
            Hi[j] = h
    return H[n][m]


if __name__ == "__main__":
    s1, s2 = dna(1000, 1), dna(1000, 2)
    scorer = make_match_scorer(2.0, -1.0)
    best = None
    for _ in range(5):
        start = time.perf_counter()
        result = align_global(s1, s2, scorer, -5.0, -1.0)
        t = time.perf_counter() - start
        best = t if best is None or t < best else best
    print("alignment_dp_global_affine_1000x1000: best wall %.1f ms, score %r" % (best * 1e3, result))
