"""Dump Debian's Biopython reference tables for the cross-check in tables_test.cpp.

Run with Debian's interpreter, which has python3-biopython:
    /usr/bin/python3 computational-biology/tests/data/biopython_tables.py \
        > computational-biology/tests/data/biopython_tables.txt
The output is committed, so the tests never need Biopython. Each line is one entry:
a table name, its key fields and its value fields, separated by blanks, in the source's own
key order. Floats are written with repr, so they read back as the same double.
"""
import Bio
from Bio import Restriction
from Bio.Align import substitution_matrices
from Bio.Data import CodonTable, IUPACData
from Bio.Seq import Seq
from Bio.SeqUtils import MeltingTemp, ProtParamData


def number(x):
    return repr(x) if isinstance(x, float) else "int:" + repr(x)


print(f"# Biopython {Bio.__version__}; produced by computational-biology/tests/data/biopython_tables.py")

# Selenocysteine (U) and pyrrolysine (O) are outside our 20-letter alphabet.
for letter, mass in IUPACData.protein_weights.items():
    if letter not in "OU":
        print("amino_acid_mass", letter, repr(mass))
for letter, mass in IUPACData.unambiguous_dna_weights.items():
    print("dna_mass", letter, repr(mass))
for letter, mass in IUPACData.unambiguous_rna_weights.items():
    print("rna_mass", letter, repr(mass))

for letter, value in ProtParamData.kd.items():
    print("kyte_doolittle", letter, repr(value))
for first, row in ProtParamData.DIWV.items():
    for second, weight in row.items():
        print("diwv", first, second, repr(weight))

blosum62 = substitution_matrices.load("BLOSUM62")
standard = [a for a in blosum62.alphabet if a not in "BZX*"]
for row in standard:
    for column in standard:
        print("blosum62", row, column, repr(float(blosum62[row][column])))

code = CodonTable.unambiguous_dna_by_id[1]
for first in "TCAG":
    for second in "TCAG":
        for third in "TCAG":
            codon = first + second + third
            print("codon", codon, code.forward_table.get(codon, "*"))

ENZYMES = ("EcoRI BamHI HindIII PstI SmaI KpnI SacI XbaI SalI XhoI NotI EcoRV NcoI NdeI "
           "HaeIII AluI TaqI MspI ClaI BglII SpeI NheI ApaI SphI MluI ScaI PvuII").split()
for name in ENZYMES:
    enzyme = getattr(Restriction, name)
    print("enzyme", name, enzyme.site, enzyme.fst5)

for key, (dh, ds) in MeltingTemp.DNA_NN3.items():
    print("nn", key, number(dh), number(ds))

# Melting temperatures with the unified parameters; salt correction 5 is 0.368 (N - 1) ln[Na+].
# The last sequence holds all 16 two-letter steps.
TM_CASES = [
    ("CGTTCCAAAGATGTGGGCATGAGCTTAC", 50, 25, 25, True),
    ("CGTTCCAAAGATGTGGGCATGAGCTTAC", 50, 25, 25, False),
    ("GCGAATTCGC", 100, 500, 0, True),
    ("ACGTTGCA", 1000, 200, 100, True),
    ("TTTTAAAA", 50, 25, 25, True),
    ("AC", 50, 25, 0, True),
    ("AT", 50, 25, 25, True),
    ("AACAGATCCGCTGGTTA", 50, 250, 50, True),
    ("TAACAGATCCGCTGGTTAG", 150, 1000, 0, True),
]
for seq, na, dnac1, dnac2, salt in TM_CASES:
    selfcomp = seq == str(Seq(seq).reverse_complement())
    tm = MeltingTemp.Tm_NN(seq, nn_table=MeltingTemp.DNA_NN3, Na=na, dnac1=dnac1, dnac2=dnac2,
                           saltcorr=5 if salt else 0, selfcomp=selfcomp)
    print("tm", seq, na, dnac1, dnac2, int(salt), repr(tm))
