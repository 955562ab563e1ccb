"""The tree and distance-matrix figures of the phylogenetics capabilities through tal-json "figures" requests.

Usage: /usr/bin/python3 model_figures_trees_test.py path/to/tal-json

The titles of each key's model records in order, every document well-formed, byte-identical on a
repeated request, free of non-finite numbers and of the clip placeholder and rendered at twice its
size (the checks of model_figures_test.py), and what the bars, trees and matrices show on worked inputs.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import model_figures_test as base  # noqa: E402

NJ_D = "[[0, 5, 9, 6, 8], [5, 0, 10, 7, 9], [9, 10, 0, 5, 11], [6, 7, 5, 0, 8], [8, 9, 11, 8, 0]]"
PD_TREE = "((A:1,B:2):3,(C:4,D:5):6);"
FITCH = {"tree": "((A,B),(C,D));", "states": "A:AACG B:AATG C:GACT D:GGCT"}
RF = {"tree1": "((A,B),(C,D));", "tree2": "((A,C),(B,D));"}

TITLES = [
    ("bio_upgma", {"D": "0 2 4; 2 0 4; 4 4 0"},
     ["UPGMA tree heights: the matrix", "UPGMA tree with its node heights"]),
    ("bio_neighbor_joining", {"D": NJ_D},
     ["Neighbour-joining branch lengths: the matrices", "Neighbour-joining tree with its branch lengths"]),
    ("bio_faith_pd", {"tree": PD_TREE, "taxa": "A C"},
     ["Phylogenetic diversity kept by each pair of taxa", "Faith's phylogenetic diversity on a tree"]),
    ("bio_fitch_parsimony", FITCH, ["Fitch parsimony: changes needed at each site"]),
    ("bio_robinson_foulds", RF, ["Robinson-Foulds distance between two trees"]),
    # A tree with a negative branch keeps its matrix but draws no tree.
    ("bio_neighbor_joining", {"D": "0 1 5; 1 0 1; 5 1 0"}, ["Neighbour-joining branch lengths: the matrices"]),
    ("bio_tree_count", {"n": "5", "rooted": "true"}, []),
]

SVG = base.SVG
texts, rects, expect, record_of = base.texts, base.rects, base.expect, base.record_of


def caption_before_inputs(record):
    return record["caption"].split(" Your inputs")[0]


def check_trees(d):
    # Neighbour joining: the tree's header and height, the matrix's closing sentence.
    rec, root = record_of(d, "bio_neighbor_joining", {"D": NJ_D}, "tree")
    if root is not None:
        expect([t.text for t in texts(root, "talp-mt")] == ["total length = 18"], "NJ header")
        expect(root.get("height") == "180", f"NJ height {root.get('height')}")
        expect("lengths 2, 3, 4, 1, 5 and the total length 18;" in rec["caption"], "NJ caption numbers")
        expect([t.text for t in texts(root, "talp-bt")] == ["E", "C", "D", "A", "B"], "NJ leaf order")
    rec, _ = record_of(d, "bio_neighbor_joining", {"D": NJ_D}, "matrix")
    if rec:
        expect(caption_before_inputs(rec).endswith(
            "D (input) and branch (returned, the last column). Returned: total_length = 18."), "NJ matrix caption")

    # Faith's diversity: pair bars, only AC highlighted; the tree's header and height.
    _, root = record_of(d, "bio_faith_pd", {"tree": PD_TREE, "taxa": "A C"}, "bars")
    if root is not None:
        bars = [r.get("class") for r in rects(root) if r.get("class") in ("talp-b", "talp-b4")]
        expect(bars == ["talp-b4", "talp-b", "talp-b4", "talp-b4", "talp-b4", "talp-b4"], f"PD bars {bars}")
        labels = [t.text for t in texts(root, "talp-t") if t.text in ("AB", "AC", "AD", "BC", "BD", "CD")]
        expect(labels == ["AB", "AC", "AD", "BC", "BD", "CD"], f"PD labels {labels}")
        expect(any(t.text == "all 4 taxa: 21" for t in texts(root, "talp-mt")), "PD header")
    _, root = record_of(d, "bio_faith_pd", {"tree": PD_TREE, "taxa": "A C"}, "tree")
    if root is not None:
        expect([t.text for t in texts(root, "talp-mt")] == ["PD of A C = 14"], "PD tree header")
        expect(root.get("height") == "162", "PD tree height")
        thick = [p for p in root.iter(SVG + "path") if p.get("class") == "talp-c"]
        expect(len(thick) == 4, f"PD thick branches {len(thick)}")
    nine = "(" + ",".join(f"T{k}:1" for k in range(1, 10)) + ");"
    answer = json.loads(d.figures("bio_faith_pd", {"tree": nine, "taxa": "T1 T2"}))
    kinds = [r["kind"] for r in base.model_records("bio_faith_pd", answer)]
    expect(kinds == ["tree"], f"9 leaves: only the tree, got {kinds}")

    # UPGMA: the header, node labels 2 and 1, the returned heights.
    _, root = record_of(d, "bio_upgma", {"D": "0 2 4; 2 0 4; 4 4 0"}, "tree")
    if root is not None:
        expect([t.text for t in texts(root, "talp-mt")] == ["root height = 2"], "UPGMA header")
        expect([t.text for t in texts(root, "talp-vt")] == ["2", "1"], "UPGMA node labels")
        expect(any(t.text == "node heights returned: 1, 2" for t in texts(root, "talp-lt")), "UPGMA heights line")

    # Fitch: score header and one change at each site.
    _, root = record_of(d, "bio_fitch_parsimony", FITCH, "tree")
    if root is not None:
        expect([t.text for t in texts(root, "talp-mt")] == ["parsimony score = 4"], "Fitch header")
        expect([t.text for t in texts(root, "talp-vt")] == ["1", "1", "1", "1"], "Fitch site counts")

    # Robinson-Foulds: the header and four thick branches; identical trees share every split.
    _, root = record_of(d, "bio_robinson_foulds", RF, "trees")
    if root is not None:
        expect([t.text for t in texts(root, "talp-mt")] == ["rf = 2, normalised 1"], "RF header")
        thick = [p for p in root.iter(SVG + "path") if p.get("class") == "talp-c"]
        expect(len(thick) == 4, f"RF thick branches {len(thick)}")
    _, root = record_of(d, "bio_robinson_foulds", {"tree1": RF["tree1"], "tree2": RF["tree1"]}, "trees")
    if root is not None:
        inner = [p.get("class") for p in root.iter(SVG + "path") if p.get("class") in ("talp-c", "talp-c2")]
        expect(inner == ["talp-c2"] * 4, f"RF identical inner branches {inner}")


def main():
    d = base.Driver(sys.argv[1])
    for key, inputs, titles in TITLES:
        line = d.figures(key, inputs)
        model = base.model_records(key, json.loads(line))
        if [r["title"] for r in model] != titles:
            base.fail(f"{key} {inputs}: titles {[r['title'] for r in model]}")
        for r in model:
            base.check_document(key, r)
        if d.figures(key, inputs) != line:
            base.fail(f"{key}: a repeated request gave other bytes")
    check_trees(d)
    d.close()
    for f in base.failures:
        print(f)
    return 1 if base.failures else 0


if __name__ == "__main__":
    sys.exit(main())
