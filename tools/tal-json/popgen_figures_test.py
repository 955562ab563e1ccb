"""The population-genetics figures through tal-json "figures" requests.

Usage: /usr/bin/python3 popgen_figures_test.py path/to/tal-json

Each key answers its model records with the expected titles, in order; every model figure is one
well-formed SVG document, byte-identical on a repeated request, free of non-finite numbers and of
the clip placeholder, and renders at twice its size (the checks of model_figures_test.py); and the
drawings hold what the figures promise on worked inputs.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import model_figures_test as common  # noqa: E402

HW = {"n_AA": "298", "n_Aa": "489", "n_aa": "213"}

TITLES = [
    ("bio_hardy_weinberg_test", HW,
     ["Hardy-Weinberg: observed against expected genotypes", "De Finetti diagram: genotypes against Hardy-Weinberg"]),
    ("bio_hardy_weinberg_exact_test", {"n_AA": "30", "n_Aa": "40", "n_aa": "30"},
     ["Exact Hardy-Weinberg test: every heterozygote count"]),
    ("bio_drift_heterozygosity", {"N": "10", "i": "10", "t": "1"}, ["Heterozygosity retained under drift"]),
    ("bio_fst", {"p": "[0.2, 0.8]"}, ["Fixation index FST between two subpopulations"]),
    ("bio_heterozygote_advantage", {"w_AA": "0.8", "w_Aa": "1", "w_aa": "0.6"},
     ["Equilibrium allele frequency under heterozygote advantage"]),
    ("bio_haploid_selection", {"p0": "0.5", "s": "1", "t": "1"},
     ["Haploid selection: allele frequency over generations"]),
    ("bio_recessive_lethal", {"q0": "0.2", "t": "1"}, ["Recessive lethal allele: frequency over generations"]),
    ("bio_ne_sex_ratio", {"N_m": "10", "N_f": "90"},
     ["Effective population size over the numbers of breeding males and females"]),
    # A population of 200 with 200 copies of A allows 101 heterozygote counts: no exact test.
    ("bio_hardy_weinberg_exact_test", {"n_AA": "0", "n_Aa": "200", "n_aa": "0"}, []),
]


def check_drawings(d):
    expect, texts, rects = common.expect, common.texts, common.rects
    _, root = common.record_of(d, "bio_hardy_weinberg_exact_test", {"n_AA": "30", "n_Aa": "40", "n_aa": "30"}, "bars")
    if root is not None:
        bars = [r.get("class") for r in rects(root) if r.get("class") in ("talp-b", "talp-b4")]
        expect(len(bars) == 51 and bars.index("talp-b") == 20 and bars.count("talp-b") == 1, f"exact bars {bars}")
    rec, root = common.record_of(d, "bio_hardy_weinberg_test", HW, "triangle")
    if root is not None:
        expect(root.get("height") == "410", "De Finetti height")
        expect([t.text for t in texts(root, "talp-bt")] == ["AA", "aa", "Aa"], "De Finetti corner labels")
    _, root = common.record_of(d, "bio_drift_heterozygosity", {"N": "10", "i": "10", "t": "1"}, "heatmap")
    if root is not None:
        labels = [t.text for t in texts(root, "talp-bt")]
        expect(labels == ["N 5", "N 10", "N 25", "N 50", "N 100", "N 250",
                          "t 1", "t 10", "t 25", "t 50", "t 100", "t 200"], f"drift labels {labels}")
        expect(len(rects(root, "talp-c2")) == 1, "drift ring")
    _, root = common.record_of(d, "bio_fst", {"p": "[0.1, 0.3, 0.5]"}, "heatmap")
    if root is not None:
        expect(len(texts(root, "talp-ht")) == 25 and not rects(root, "talp-c2"), "FST 5 x 5 without ring")
    _, root = common.record_of(d, "bio_haploid_selection", {"p0": "0.5", "s": "1", "t": "1"}, "trajectory")
    if root is not None:
        curves = [p.get("class") for p in root.iter(common.SVG + "path")
                  if p.get("class", "").startswith("talp-c") and len(p.get("d", "")) > 40]
        # The others by their place in the list: s = 0.25 (first) and s = 2 (fourth) share a colour.
        expect(curves == ["talp-c2", "talp-c3", "talp-c", "talp-c2"], f"haploid curves {curves}")
    _, root = common.record_of(d, "bio_ne_sex_ratio", {"N_m": "10", "N_f": "90"}, "field")
    if root is not None:
        cells = [r for r in rects(root) if r.get("shape-rendering") == "crispEdges"]
        expect(len(cells) == 165, f"field cells {len(cells)}")


def main():
    d = common.Driver(sys.argv[1])
    for key, inputs, titles in TITLES:
        line = d.figures(key, inputs)
        model = common.model_records(key, json.loads(line))
        if [r["title"] for r in model] != titles:
            common.fail(f"{key} {inputs}: titles {[r['title'] for r in model]}")
        for r in model:
            common.check_document(key, r)
        if d.figures(key, inputs) != line:
            common.fail(f"{key}: a repeated request gave other bytes")
    check_drawings(d)
    d.close()
    for f in common.failures:
        print(f)
    return 1 if common.failures else 0


if __name__ == "__main__":
    sys.exit(main())
