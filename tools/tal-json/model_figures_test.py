"""The biology model's own figures through tal-json "figures" requests.

Usage: /usr/bin/python3 model_figures_test.py path/to/tal-json

Every key with figures answers model records with the expected titles, in
order and before any engine record; every model figure is one well-formed SVG document that is
byte-identical on a repeated request, free of non-finite numbers and of the clip placeholder, and
renders at twice its size; and the figures show what their builders promise on worked inputs.
"""
import json
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
PROTEIN = ("MAEGEITTFTALTEKFNLPPGNYKKPKLLYCSNGGHFLRILPDGTVDGTRDRSDQHIQLQLSAESVGEVYIKSTETGQYLAMDTSGLLYGSQTPSEE"
           "CLFLERLEENHYNTYTSKKHAEKNWFVGLKKNGSCKRGPRTHYGQKAILFLPLPV")
MM_RATES = "[5, 6.6666666667, 8, 8.8888888889]"
LOCAL_PREFIXES = "Local alignment: best score within growing prefixes"
GLOBAL_PREFIXES = "Global alignment score of every pair of prefixes"

# key, inputs as typed, the model records' titles in order
TITLES = [
    ("bio_aromaticity", {"seq": "MFWYAK"}, ["Aromatic residues of a peptide", "Aromatic residues along a protein"]),
    ("bio_aromaticity", {"seq": "FWY" + "A" * 38}, ["Aromatic residues along a protein"]),
    ("bio_gc_content", {"seq": "ATGCGCGA"},
     ["GC fraction in a sliding window along a sequence", "GC content of a DNA sequence, base by base"]),
    ("bio_kmer_counts", {"seq": "ATATAT", "k": "2"}, ["Counting 2-mers along a sequence"]),
    ("bio_hamming_distance", {"seq1": "GAGCCTACTAACGGGAT", "seq2": "CATCGTAATGACGGCCT"},
     ["Hamming distance: mismatched positions of two sequences"]),
    ("bio_reverse_complement", {"seq": "ATGCCGTA"}, ["Reverse complement: the partner strand of a DNA sequence"]),
    ("bio_transcription", {"seq": "ATGGCTTAA", "strand": "coding"},
     ["Transcription from the coding or the template strand"]),
    ("bio_translation", {"seq": "ATGGCCATTGTAATGGGCCGCTGA", "stops": "show"},
     ["Translation: codons and the amino acids they encode"]),
    ("bio_longest_orf", {"seq": "CCATGAAATTTGGGTAACC"}, ["Longest open reading frame of a DNA sequence"]),
    ("bio_gravy", {"seq": "MKTLLIL"}, ["Hydropathy plot: GRAVY along a protein"]),
    ("bio_instability_index", {"seq": PROTEIN}, ["Instability index along a protein"]),
    ("bio_restriction_sites", {"seq": "AAGAATTCTTGAATTCGGATCC", "enzyme": "EcoRI"},
     ["Restriction map: where EcoRI cuts the sequence", "Restriction fragments of one sequence under several enzymes"]),
    ("bio_isoelectric_point", {"seq": "INGAR"}, ["Isoelectric points: net charge against pH"]),
    ("bio_protein_extinction", {"seq": PROTEIN}, ["Extinction coefficient by tryptophan and tyrosine count"]),
    ("bio_protein_mass", {"seq": PROTEIN}, ["Protein mass: ten-residue chains of each amino acid"]),
    ("bio_amino_acid_composition", {"seq": "MAAAK"}, ["Amino-acid composition of a protein"]),
    ("bio_secondary_structure_fraction", {"seq": "EMALKNPGSD"}, ["Secondary-structure propensities of four peptides"]),
    ("bio_nucleotide_diversity", {"seqs": "AAAA AAAT AATT"}, ["Nucleotide diversity of a sample of sequences"]),
    ("bio_watterson_theta", {"seqs": "AAAA AAAT AATT"}, ["Watterson's theta from the segregating sites of a sample"]),
    ("bio_tajima_d", {"seqs": "AAAAAA AAAAAT AAAATT AAATTT"},
     ["Tajima's D for rare and intermediate-frequency variants",
      "Tajima's D: pairwise differences against segregating sites"]),
    ("bio_ne_fluctuating_size", {"sizes": "[1000, 10, 1000]"}, ["Effective size of a fluctuating population"]),
    ("bio_coalescent_times", {"n": "2", "Ne": "1000"}, ["Expected coalescent genealogy of eight gene copies"]),
    ("bio_edit_distance", {"seq1": "KITTEN", "seq2": "SITTING"},
     ["Edit distance table with one cheapest series of edits"]),
    ("bio_global_alignment_score",
     {"seq1": "GATTACA", "seq2": "GCATGCU", "match": "1", "mismatch": "-1", "gap": "-1"},
     ["Global alignment table with an optimal path"]),
    ("bio_global_alignment_affine",
     {"seq1": "ACGTTTACG", "seq2": "ACGACG", "match": "2", "mismatch": "-1", "open": "-5", "extend": "-1"},
     [GLOBAL_PREFIXES]),
    ("bio_protein_global_blosum62", {"seq1": "HEAGAWGHEE", "seq2": "PAWHEAE", "open": "-10", "extend": "-1"},
     [GLOBAL_PREFIXES]),
    ("bio_semiglobal_alignment_score",
     {"seq1": "TTTTACGTACGGGG", "seq2": "ACGTAC", "match": "1", "mismatch": "-1", "gap": "-1"},
     ["Semi-global alignment score of every pair of prefixes"]),
    ("bio_local_alignment_score",
     {"seq1": "TGTTACGG", "seq2": "GGTTGACTA", "match": "3", "mismatch": "-3", "gap": "-2"}, [LOCAL_PREFIXES]),
    ("bio_local_alignment_affine",
     {"seq1": "TTACGTACGTTT", "seq2": "GGACGTTACGTGG", "match": "2", "mismatch": "-1", "open": "-3",
      "extend": "-1"}, [LOCAL_PREFIXES]),
    ("bio_protein_local_blosum62", {"seq1": "HEAGAWGHEE", "seq2": "PAWHEAE", "open": "-8", "extend": "-8"},
     [LOCAL_PREFIXES]),
    ("bio_michaelis_menten_fit", {"S": "[1, 2, 4, 8]", "v": MM_RATES},
     ["Michaelis-Menten kinetics: measured rates and fitted curve",
      "Direct linear plot: every measurement as a line in (Km, Vmax)"]),
    ("bio_hill_fit", {"S": "[1, 2, 4, 8, 16]", "v": "[0.588235294118, 2, 5, 8, 9.41176470588]"},
     ["Hill fit: a cooperative, sigmoid response"]),
    ("bio_eadie_hofstee", {"S": "[1, 2, 4, 8]", "v": MM_RATES}, ["Eadie-Hofstee plot with its fitted line"]),
    ("bio_hanes_woolf", {"S": "[1, 2, 4, 8]", "v": MM_RATES}, ["Hanes-Woolf plot with its fitted line"]),
    ("bio_lineweaver_burk", {"S": "[1, 2, 4, 8]", "v": MM_RATES}, ["Lineweaver-Burk plot with its fitted line"]),
    ("bio_hill_plot", {"S": "[1, 2, 4, 8]", "Y": "[0.0588235294118, 0.2, 0.5, 0.8]"},
     ["Hill plot: cooperativity from the slope"]),
    ("bio_competitive_inhibition_fit",
     {"S": "[1, 2, 4, 8, 1, 2, 4, 8]", "I": "[0, 0, 0, 0, 2, 2, 2, 2]",
      "v": "[5, 6.66666666667, 8, 8.88888888889, 2.5, 4, 5.71428571429, 7.27272727273]"},
     ["Competitive inhibition: rates with and without inhibitor", "Competitive inhibition in a double-reciprocal plot"]),
    ("bio_michaelis_menten_progress", {"S0": "10", "Vmax": "1", "Km": "2", "t": "5"},
     ["Enzyme progress curve: substrate and product over time", "Progress curves from below to far above Km"]),
    ("bio_chemostat_steady_state", {"mu_max": "1", "Ks": "1", "Y": "0.5", "D": "0.5", "S0": "10"},
     ["Chemostat steady states against dilution rate"]),
    ("bio_ace", {"counts": "[1, 1, 2, 3, 5, 8, 20, 50]", "rare_threshold": "10"},
     ["ACE richness from the rare species of a sample"]),
    ("bio_chao1", {"counts": "[1, 1, 1, 2, 2, 5, 10]", "form": "classic"},
     ["Chao1: unseen species estimated from the rarest counts"]),
    ("bio_beta_diversity", {"x": "[6, 7, 4, 0]", "y": "[10, 0, 6, 3]"}, ["Beta diversity of two samples"]),
    ("bio_schumacher_eschmeyer", {"C": "[10, 10, 10]", "R": "[0, 2, 3]", "M": "[0, 10, 18]"},
     ["Schumacher-Eschmeyer estimate of a population size"]),
    ("bio_species_area", {"A": "[1, 10, 100, 1000]", "S": "[10, 20, 40, 80]"},
     ["Species-area relation and its power-law fit"]),
    ("bio_leslie_projection", {"F": "[0, 1.5, 1]", "S": "[0.5, 0.8]", "n0": "[100, 50, 20]", "t": "1"},
     ["Age-structured population growth (Leslie matrix)", "Leslie projections converge to one growth rate"]),
    ("bio_flux_balance_analysis",
     {"S": "[[1, -1, 0, 0], [0, 1, -1, -1]]", "lb": "[0, 0, 0, 0]", "ub": "[10, 8, 100, 3]", "c": "[0, 0, 1, 0]"},
     ["Flux balance: a small network and its optimal flux"]),
    # Crosses and pedigrees.
    ("bio_cross_genotype_probability", {"parent1": "Aa", "parent2": "Aa", "offspring": "Aa"},
     ["Offspring genotype probabilities of Aa x Aa", "Punnett square: probability of Aa"]),
    ("bio_cross_genotype_probability", {"parent1": "AaBbCc", "parent2": "AaBbCc", "offspring": "AaBbCc"},
     ["Offspring genotype probabilities of AaBbCc x AaBbCc", "Punnett square: probability of AaBbCc"]),
    ("bio_cross_phenotype_ratio", {"parent1": "AaBb", "parent2": "AaBb"},
     ["Punnett square of AaBb x AaBb: phenotype classes"]),
    ("bio_pedigree_inbreeding", {"pedigree": "P-S, Q-S, P-D, Q-D, S-X, D-X", "individual": "X"},
     ["Inbreeding coefficient for kinds of related parents", "Pedigree of X with its inbreeding coefficient"]),
    ("bio_pedigree_inbreeding", {"pedigree": "A-C, B-C, C-E, D-E", "individual": "E"},
     ["Inbreeding coefficient for kinds of related parents", "Pedigree of E with its inbreeding coefficient"]),
    ("bio_linkage_disequilibrium", {"n_AB": "40", "n_Ab": "10", "n_aB": "10", "n_ab": "40"},
     ["Haplotype counts of two loci"]),
    ("bio_leslie_growth_rate", {"F": "[0, 2]", "S": "[0.5]"}, []),
    ("bio_michaelis_menten_time", {"S0": "10", "Vmax": "1", "Km": "2", "X": "0.5"}, []),
    ("bio_petersen_estimate", {"M": "100", "C": "80", "R": "12"}, []),
    ("bio_rarefaction", {"counts": "[2, 1, 1]", "n": "2"}, []),
    # Keys without model figures, and a key that is not a capability.
    ("bio_nucleic_acid_mass", {"seq": "AGC", "molecule": "DNA", "strands": "single"}, []),
    ("bio_tm_wallace", {"seq": "ACGTTGCAATGCCGTA"}, []),
    ("bio_tm_nearest_neighbor", {"seq": "CGTTCCAAAGATGTGGGCATGAGCTTAC", "Na": "50", "dnac1": "25", "dnac2": "25"}, []),
    ("bio_protein_net_charge", {"seq": "INGAR", "pH": "7"}, []),
    ("bio_shannon_diversity", {"counts": "[10, 10, 10, 10]", "base": "e"}, []),
]

failures = []


def fail(what):
    failures.append(what)


class Driver:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(self, request):
        self.proc.stdin.write(json.dumps(request) + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().rstrip("\n")

    def figures(self, key, inputs):
        return self.ask({"figures": {"key": key, "inputs": inputs, "clock": False}})

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def model_records(key, records):
    slug = key.replace("_", "-")
    model = [r for r in records if "-live-" not in r["slug"]]
    if records[:len(model)] != model:
        fail(f"{key}: an engine record comes before a model record")
    for r in model:
        if r["slug"] != f"{slug}-{r['kind']}":
            fail(f"{key}: slug {r['slug']} is not {slug}-{r['kind']}")
    return model


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", data[16:24])


def check_document(key, record):
    svg = record["svg"]
    where = f"{key} {record['kind']}"
    for bad in ("NaN", 'inf"', '="inf', "CLIPID"):
        if bad in svg:
            fail(f"{where}: holds {bad}")
    try:
        root = ET.fromstring(svg)
    except ET.ParseError as e:
        fail(f"{where}: not well-formed: {e}")
        return None
    height = float(root.get("height", "nan"))
    if root.get("width") != "520" or root.get("viewBox") != f"0 0 520 {root.get('height')}":
        fail(f"{where}: width {root.get('width')} viewBox {root.get('viewBox')}")
    title = root.find(SVG + "title")
    if title is None or title.text != record["title"]:
        fail(f"{where}: title element {None if title is None else title.text}")
    if shutil.which("rsvg-convert"):
        out = subprocess.run(["rsvg-convert", "-z", "2", "-f", "png"], input=svg.encode(), capture_output=True)
        size = png_size(out.stdout) if out.returncode == 0 else None
        if size != (1040, int(2 * height)):
            fail(f"{where}: rsvg-convert gave {size}, {out.stderr[:200]!r}")
    return root


def texts(root, cls=None):
    return [t for t in root.iter(SVG + "text") if cls is None or t.get("class") == cls]


def rects(root, cls=None):
    return [r for r in root.iter(SVG + "rect") if cls is None or cls in r.get("class", "").split()]


def record_of(driver, key, inputs, kind):
    for r in json.loads(driver.figures(key, inputs)):
        if r["kind"] == kind and "-live-" not in r["slug"]:
            return r, ET.fromstring(r["svg"])
    fail(f"{key} {inputs}: no {kind} figure")
    return None, None


def expect(condition, what):
    if not condition:
        fail(what)


def check_marked_rows(d):
    # Aromaticity: 41 letters only the strip in rows of 20; 40 letters both; 12 residues in one row.
    answer = json.loads(d.figures("bio_aromaticity", {"seq": "FWY" + "A" * 38}))
    expect([r["kind"] for r in model_records("bio_aromaticity", answer)] == ["sequence"], "41 letters: only sequence")
    root = ET.fromstring(answer[0]["svg"])
    rows = [t.text for t in texts(root, "talp-t") if t.get("style") == "font-size:12px"]
    expect(rows == ["1", "21", "41"], f"aromatic row numbers {rows}")
    answer = json.loads(d.figures("bio_aromaticity", {"seq": "FWY" + "A" * 37}))
    expect([r["kind"] for r in model_records("bio_aromaticity", answer)] == ["example", "sequence"], "40 letters")
    rec, _ = record_of(d, "bio_aromaticity", {"seq": "FWYAAAAAAAAA"}, "sequence")
    expect(rec and "12 residues per row" in rec["caption"], "12 residues per row")

    # k-mer cells: AAAT with k 2 shades positions 1 to 3.
    _, root = record_of(d, "bio_kmer_counts", {"seq": "AAAT", "k": "2"}, "sequence")
    if root is not None:
        cells = [r.get("class") for r in rects(root) if r.get("width") == "28.0"]
        expect(cells == ["talp-b", "talp-b", "talp-b", "talp-f"], f"k-mer cells {cells}")
    # GC strip: 7 of 12 letters.
    rec, _ = record_of(d, "bio_gc_content", {"seq": "GGGGCCCAAAAT"}, "sequence")
    expect(rec and "gc_count = 7, gc_fraction = 0.5833" in rec["svg"], "gc returned row")

    # Profiles.
    seq = "".join("ACGT"[(i * 7 + i // 13) % 4] for i in range(1000))
    answer = json.loads(d.figures("bio_gc_content", {"seq": seq}))
    model = model_records("bio_gc_content", answer)
    expect([r["kind"] for r in model] == ["profile"], "1000 letters: profile only")
    if model:
        expect("one 100-letter window (226 windows)" in model[0]["caption"], "226 windows")
        expect("<circle class=\"talp-d\"" not in model[0]["svg"], "no dots beyond 60 windows")
    _, root = record_of(d, "bio_gravy", {"seq": "MKTLLIL"}, "profile")
    if root is not None:
        dashed = [p for p in root.iter(SVG + "path") if p.get("class") == "talp-c4"]
        expect(len(dashed) == 1 and dashed[0].get("stroke-dasharray") == "5 4", "gravy reference line")
        expect(any(t.text == "0" and t.get("class") == "talp-lt" for t in texts(root)), "reference label 0")
        expect(any(r.get("class") == "talp-f" and (r.get("x"), r.get("y"), r.get("width"), r.get("height")) ==
                   ("84", "44", "416", "236") for r in rects(root)), "gravy frame")

    # Restriction: the choice as the pack writes it, 8 lanes of 53.75 px.
    answer = json.loads(d.figures("bio_restriction_sites", {"seq": "AAGAATTCTTGAATTCGGATCC", "enzyme": "ecori"}))
    model = model_records("bio_restriction_sites", answer)
    expect([r["title"] for r in model][:1] == ["Restriction map: where EcoRI cuts the sequence"], "EcoRI title")
    if len(model) == 2:
        expect(">EcoRI cuts: 2<" in model[0]["svg"], "map header")
        gel = ET.fromstring(model[1]["svg"])
        # The user's enzyme has the tinted lane, the others the grey one.
        lanes = rects(gel, "talp-s") + rects(gel, "talp-ka")
        expect(len(lanes) == 8 and len(rects(gel, "talp-s")) == 1 and lanes[0].get("width") == "45.8",
               f"gel lanes {[l.get('width') for l in lanes]}")
        expect(texts(gel, "talp-bt")[0].text == "EcoRI", "first lane EcoRI")

    # Titration of an acidic peptide skips its own reference.
    _, root = record_of(d, "bio_isoelectric_point", {"seq": "DDEEK"}, "titration")
    if root is not None:
        curves = sorted({p.get("class") for p in root.iter(SVG + "path") if p.get("class") in
                         ("talp-c", "talp-c2", "talp-c3") and p.get("d", "").startswith("M")
                         and " L" in p.get("d", "")})
        expect(curves == ["talp-c", "talp-c3"], f"titration curves {curves}")

    # Protein figures.
    _, root = record_of(d, "bio_protein_extinction", {"seq": PROTEIN}, "heatmap")
    if root is not None:
        cells = [t.text for t in texts(root, "talp-ht")]
        expect(len(cells) == 20 and cells[2 * 5 + 3] == "15470", f"extinction cell (2, 3): {cells[13:14]}")
    _, root = record_of(d, "bio_protein_mass", {"seq": PROTEIN}, "bars")
    if root is not None:
        bars = [r.get("class") for r in rects(root) if r.get("class") in ("talp-b", "talp-b4")]
        expect(len(bars) == 20 and bars[0] == bars[-1] == "talp-b" and bars.count("talp-b4") == 18, f"mass bars {bars}")

    # Alignment tables.
    rec, root = record_of(d, "bio_edit_distance", {"seq1": "KITTEN", "seq2": "SITTING"}, "table")
    if root is not None:
        expect("(42 runs)" in rec["caption"], "42 runs")
        expect(len(texts(root, "talp-ht")) == 56, "7 x 8 filled cells")
        rows = [t.text for t in texts(root, "talp-bt") if t.get("text-anchor") == "end"]
        expect(rows == ["-", "K", "I", "T", "T", "E", "N"], f"row labels {rows}")
        expect(len(rects(root, "talp-k")) > 0, "outlined path")
        expect(rec["caption"].split(" Your inputs")[0].endswith(
            "the ringed bottom-right cell is the returned distance 3."), "edit distance closing")
    rec, root = record_of(d, "bio_global_alignment_affine", {"seq1": "ACGTTTACG", "seq2": "ACGACG", "match": "2",
                                                             "mismatch": "-1", "open": "-5", "extend": "-1"}, "table")
    if root is not None:
        expect(all(t.text != "-" for t in texts(root, "talp-bt")), "no - labels")
        expect("(54 runs). The ringed" in rec["caption"], "54 runs and no edge note")


def check_marked_rows_ecology_kinetics(d):
    _, root = record_of(d, "bio_ace", {"counts": "[1, 1, 2, 3, 5, 8, 20, 50]", "rare_threshold": "10"}, "bars")
    if root is not None:
        bars = [r.get("class") for r in rects(root) if r.get("width") == "36.4"]
        expect(bars == ["talp-b4"] * 2 + ["talp-b"] * 6, f"ACE bars {bars}")
        expect(any(t.text == "rare at or below 10" for t in texts(root)), "ACE reference line")
    _, root = record_of(d, "bio_beta_diversity", {"x": "[6, 7, 4, 0]", "y": "[10, 0, 6, 3]"}, "bars")
    if root is not None:
        row = [t for t in texts(root, "talp-vt") if t.get("y") == "360.0"]
        expect(row and row[0].text == "Bray-Curtis 0.4444, Jaccard 0.5, Sorensen 0.3333", "beta value row")
        expect(root.get("height") == "374", "beta height")
    _, root = record_of(d, "bio_leslie_projection",
                        {"F": "[0, 1.5, 1]", "S": "[0.5, 0.8]", "n0": "[100, 50, 20]", "t": "1"}, "population")
    if root is not None:
        swatches = sorted(r.get("x") for r in rects(root) if r.get("y") == "28")
        expect(swatches == ["276.0", "350.7", "425.3"], f"Leslie legend {swatches}")
        expect(len([r for r in rects(root) if r.get("width") == "22.0"]) == 39, "13 stacked bars of 3")
    _, root = record_of(d, "bio_flux_balance_analysis",
                        {"S": "[[1, -1, 0, 0], [0, 1, -1, -1]]", "lb": "[0, 0, 0, 0]", "ub": "[10, 8, 100, 3]",
                         "c": "[0, 0, 1, 0]"}, "network")
    if root is not None:
        # The arc's label over the arc, above the metabolites' row; the uptake's and outputs' under it.
        labels = {t.text: float(t.get("y")) for t in texts(root, "talp-vt")}
        expect(sorted(labels) == ["* R3 [0, 100]", "R1 [0, 10]", "R2 [0, 8]", "R4 [0, 3]"]
               and labels["R2 [0, 8]"] < 102 and all(labels[k] > 138 for k in labels if k != "R2 [0, 8]"),
               f"flux {labels}")
    rec, root = record_of(d, "bio_michaelis_menten_progress", {"S0": "10", "Vmax": "1", "Km": "2", "t": "5"},
                          "kinetics")
    if root is not None:
        expect(any(t.text == "half converted at t = 6.386" for t in texts(root)), "progress guide line")
        expect("; half the substrate is converted at t = 6.386 (the model's time capability)" in rec["caption"],
               "progress half-time phrase")
    _, root = record_of(d, "bio_chemostat_steady_state",
                        {"mu_max": "1", "Ks": "1", "Y": "0.5", "D": "0.5", "S0": "10"}, "operating")
    if root is not None:
        expect(any(t.text == "D = 0.5: X = 4.5, S = 1" for t in texts(root, "talp-mt")), "chemostat heading")
        dashed = [p.get("class") for p in root.iter(SVG + "path") if p.get("stroke-dasharray") == "6 4"]
        expect(dashed == ["talp-c3"], f"chemostat dashed {dashed}")


def main():
    d = Driver(sys.argv[1])
    for key, inputs, titles in TITLES:
        line = d.figures(key, inputs)
        records = json.loads(line)
        model = model_records(key, records)
        if [r["title"] for r in model] != titles:
            fail(f"{key} {inputs}: titles {[r['title'] for r in model]}")
        for r in model:
            check_document(key, r)
        if d.figures(key, inputs) != line:
            fail(f"{key}: a repeated request gave other bytes")
    if d.figures("bio_nope", {"seq": "A"}) != "[]":
        fail("bio_nope is not []")
    check_marked_rows(d)
    check_marked_rows_ecology_kinetics(d)
    d.close()
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
