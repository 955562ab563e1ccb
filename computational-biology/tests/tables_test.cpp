// The reference tables' raw data, checked against an independent source (Debian's Biopython,
// frozen in tests/data/biopython_tables.txt), against the published worked values that depend
// on many entries at once, and against the properties the tables must have.
#include "tables/raw_tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace raw = bio::tables::raw;

// Test names in ctest and failure reports show the row's name rather than its bytes.
template <typename Case>
requires requires(const Case& c) { c.name; }
// GoogleTest looks this up through the namespace of its argument, so it has to stay in the same
// unnamed namespace as the case structs. The constraint limits it to types with a `name` member; a
// case struct without one falls back to GoogleTest's default printing.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Python's repr of a float for the magnitudes these tables hold: the shortest digits that
// read back as the same double, with ".0" on whole numbers.
std::string py_float_text(double x) {
    // Fixed notation grows with the magnitude, so a very large or very small double may not fit in
    // 64 characters. `to_chars` then sets an error code, which the check below turns into a test
    // failure.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
    EXPECT_EQ(ec, std::errc());
    std::string text(buffer, end);
    // Shortest digits leave a whole number without a point: 2.0 is first written as "2" and
    // becomes "2.0" here, while 1.88 stays as it is.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

// The kind is part of the compared text: a value of 5 renders as "int:5" when its kind is Int and
// as "5.0" otherwise. An entry with the right value but the wrong kind therefore still fails
// against the dump.
std::string table_number_text(raw::TableNumber n) {
    if (n.kind == raw::NumberKind::Int) return "int:" + std::to_string(static_cast<long long>(n.value));
    return py_float_text(n.value);
}

// The procedures report 12 significant digits.
std::string g12(double x) {
    // The %g form drops trailing zeros, so expected texts can be shorter than 12 digits, as
    // "949.6095" is. Rounding also hides the noise that binary addition leaves in the last places
    // of a double.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.12g", x);
    return buffer;
}

// Lines of the frozen Biopython dump, grouped by table name, in file order, without the name.
const std::map<std::string, std::vector<std::string>>& biopython_dump() {
    // The file is read once, on the first call, and later calls share the same map. If it cannot
    // be opened, the failure is reported in the test that called first and the map stays empty, so
    // the other tests that use the dump fail at their own lookup.
    static const auto dump = [] {
        std::map<std::string, std::vector<std::string>> lines;
        std::ifstream in(TAL_TEST_DATA "/biopython_tables.txt");
        EXPECT_TRUE(in) << "cannot open biopython_tables.txt";
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            // The first blank separates the table name from the rest: a line "tm ACGT 50" would
            // add "ACGT 50" to the list under "tm". The order within a list is the file's order,
            // which the comparisons depend on.
            auto blank = line.find(' ');
            lines[line.substr(0, blank)].push_back(line.substr(blank + 1));
        }
        return lines;
    }();
    return dump;
}

// Works on any iterable table and keeps its order and its duplicates, so a repeated or misplaced
// entry shows up as a difference in the list.
template <typename Entries, typename Render>
std::vector<std::string> render_all(const Entries& entries, Render render) {
    std::vector<std::string> lines;
    for (const auto& entry : entries) lines.push_back(render(entry));
    return lines;
}

// Writes one line per ordered pair, row letter first, with the column letter changing fastest; 20
// letters give 400 lines. `letters` names both the rows and the columns, so its order must be that
// of the matrix indices, and it must not be longer than the matrix is wide.
std::vector<std::string> render_matrix(std::string_view letters, const raw::ResidueMatrix& m) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < letters.size(); ++i)
        for (size_t j = 0; j < letters.size(); ++j)
            lines.push_back(std::string{letters[i]} + " " + letters[j] + " " + py_float_text(m[i][j]));
    return lines;
}

std::string render_mass(const raw::MassEntry& e) { return std::string(e.letter) + " " + py_float_text(e.mass); }

// Our tables rendered in the dump's line format, each in its own insertion order. Where a
// table's order and the dump's order agree, comparing the two lists checks keys, values and
// order at once.
struct DumpCase {
    // The name also becomes the suffix of the generated test name, so it may hold only letters,
    // digits and underscores and must be unique within the suite.
    const char* name;  // the table name in the dump
    // A function rather than a finished list, so that rendering happens while the test runs. The
    // number formatting contains an EXPECT, which needs a running test to report to.
    std::function<std::vector<std::string>()> ours;
};

class MatchesBiopython : public ::testing::TestWithParam<DumpCase> {};

// The lookup uses `find` and a fatal assertion, so a table name absent from the dump ends this one
// test before the iterator is dereferenced.
TEST_P(MatchesBiopython, SameEntriesInSameOrder) {
    const auto& c = GetParam();
    auto it = biopython_dump().find(c.name);
    ASSERT_NE(it, biopython_dump().end());
    EXPECT_EQ(c.ours(), it->second);
}

// Each lambda must produce exactly the field order and spacing of the dump's lines, since whole
// lines are compared as text. Adding a table here needs lines under the same name in the dump
// file, in the same order as the table's entries.
INSTANTIATE_TEST_SUITE_P(
    Tables, MatchesBiopython,
    ::testing::Values(DumpCase{"amino_acid_mass", [] { return render_all(raw::amino_acid_masses, render_mass); }},
                      DumpCase{"dna_mass", [] { return render_all(raw::dna_masses, render_mass); }},
                      DumpCase{"rna_mass", [] { return render_all(raw::rna_masses, render_mass); }},
                      DumpCase{"kyte_doolittle",
                               [] {
                                   return render_all(raw::kyte_doolittle, [](const raw::HydropathyEntry& e) {
                                       return std::string(e.letter) + " " + py_float_text(e.hydropathy);
                                   });
                               }},
                      DumpCase{"diwv", [] { return render_matrix(raw::diwv_letters, raw::diwv_weights); }},
                      DumpCase{"blosum62", [] { return render_matrix(raw::blosum62_letters, raw::blosum62_scores); }},
                      DumpCase{"codon",
                               [] {
                                   return render_all(raw::codon_table, [](const raw::CodonEntry& e) {
                                       return std::string(e.codon) + " " + e.amino_acid;
                                   });
                               }},
                      DumpCase{"enzyme",
                               [] {
                                   return render_all(raw::restriction_enzymes, [](const raw::RestrictionEnzyme& e) {
                                       return std::string(e.name) + " " + e.site + " " + std::to_string(e.offset);
                                   });
                               }},
                      DumpCase{"nn",
                               [] {
                                   // Both parameters go through `table_number_text`, unlike the
                                   // plain floats of the other tables, so the integer or float
                                   // kind of each is checked too.
                                   return render_all(raw::nn_parameters, [](const raw::NnParameter& e) {
                                       return std::string(e.key) + " " + table_number_text(e.delta_h) + " " +
                                              table_number_text(e.delta_s);
                                   });
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// Key orders as published; the dict tables are looked up and iterated in this order.
struct OrderCase {
    const char* name;
    // Gives all keys of one table joined into a single text, so that a missing, extra or swapped
    // key appears as a readable difference between two strings.
    std::function<std::string()> keys;
    const char* expected;
};

class EntryOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(EntryOrder, KeysInPublishedOrder) { EXPECT_EQ(GetParam().keys(), GetParam().expected); }

// The separator goes before every key but the first: the keys e, 2 and 10 with a blank give "e 2
// 10". Single-letter keys use an empty separator. `key` may return a character or a text, since
// both can be appended to a string.
template <typename Entries, typename Key>
std::string join_keys(const Entries& entries, Key key, const char* separator) {
    std::string text;
    for (const auto& e : entries) {
        if (!text.empty()) text += separator;
        text += key(e);
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, EntryOrder,
    ::testing::Values(
        OrderCase{"amino_acid_masses",
                  [] {
                      return join_keys(
                          raw::amino_acid_masses, [](auto& e) { return e.letter; }, "");
                  },
                  "ACDEFGHIKLMNPQRSTVWY"},
        OrderCase{"dna_masses",
                  [] {
                      return join_keys(
                          raw::dna_masses, [](auto& e) { return e.letter; }, "");
                  },
                  "ACGT"},
        OrderCase{"rna_masses",
                  [] {
                      return join_keys(
                          raw::rna_masses, [](auto& e) { return e.letter; }, "");
                  },
                  "ACGU"},
        OrderCase{"kyte_doolittle",
                  [] {
                      return join_keys(
                          raw::kyte_doolittle, [](auto& e) { return e.letter; }, "");
                  },
                  "ARNDCQEGHILKMFPSTWYV"},
        OrderCase{"diwv", [] { return std::string(raw::diwv_letters); }, "ACEDGFIHKMLNQPSRTWVY"},
        OrderCase{"blosum62", [] { return std::string(raw::blosum62_letters); }, "ARNDCQEGHILKMFPSTWYV"},
        OrderCase{"log_bases",
                  [] {
                      return join_keys(
                          raw::log_bases, [](auto& e) { return e.key; }, " ");
                  },
                  "e 2 10"},
        // The restriction-sites procedure's rejection lists the names exactly so.
        OrderCase{"restriction_enzymes",
                  [] {
                      return join_keys(
                          raw::restriction_enzymes, [](auto& e) { return e.name; }, ", ");
                  },
                  "EcoRI, BamHI, HindIII, PstI, SmaI, KpnI, SacI, XbaI, SalI, XhoI, NotI, EcoRV, NcoI, NdeI, "
                  "HaeIII, AluI, TaqI, MspI, ClaI, BglII, SpeI, NheI, ApaI, SphI, MluI, ScaI, PvuII"},
        OrderCase{"nn_parameters",
                  [] {
                      return join_keys(
                          raw::nn_parameters, [](auto& e) { return e.key; }, " ");
                  },
                  "init init_A/T init_G/C init_oneG/C init_allA/T init_5T/A sym AA/TT AT/TA TA/AT CA/GT GT/CA "
                  "CT/GA GA/CT CG/GC GC/CG GG/CC"},
        OrderCase{"codon_values",
                  [] {
                      // These are the values rather than the keys, one letter for each of the 64
                      // codons with * for a stop. The text can be read by position because the
                      // codon order is checked separately: the first four letters, FFLL, belong to
                      // TTT, TTC, TTA and TTG.
                      return join_keys(
                          raw::codon_table, [](auto& e) { return e.amino_acid; }, "");
                  },
                  "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"}),
    [](const auto& info) { return std::string(info.param.name); });

// With T, C, A, G counted as 0 to 3, a codon's position is 16 times its first base plus 4 times
// its second plus its third. ATG is at 2 * 16 + 0 * 4 + 3 = 35, where the value list above has M.
TEST(CodonTable, EveryCodonOnceInTcagOrder) {
    const std::string bases = "TCAG";
    size_t k = 0;
    for (char first : bases)
        for (char second : bases)
            for (char third : bases) {
                std::string codon{first, second, third};
                EXPECT_EQ(raw::codon_table[k++].codon, codon);
            }
}

// Translation in frame 1, told plainly, to check the codon assignments through published examples.
std::string translate(std::string_view seq) {
    std::string protein;
    // Adding 3 to `i` instead of subtracting it from the size avoids unsigned wraparound on texts
    // shorter than a codon, which give an empty protein. One or two letters left at the end are
    // ignored: "ATGGC" gives "M".
    for (size_t i = 0; i + 3 <= seq.size(); i += 3) {
        auto it = std::find_if(raw::codon_table.begin(), raw::codon_table.end(),
                               [&](const raw::CodonEntry& e) { return seq.substr(i, 3) == e.codon; });
        // The returned text matches no expected protein, so an unknown codon fails the test
        // visibly instead of shortening the result. A stop codon is an ordinary entry and does not
        // end the loop, which is why "TAAATG" gives "*M".
        if (it == raw::codon_table.end()) return "missing codon";
        protein += it->amino_acid;
    }
    return protein;
}

struct TranslationCase {
    const char* name;
    const char* seq;
    const char* protein;
};

class Translation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(Translation, PublishedProteins) { EXPECT_EQ(translate(GetParam().seq), GetParam().protein); }

INSTANTIATE_TEST_SUITE_P(CodonTable, Translation,
                         ::testing::Values(TranslationCase{"seven_codons_and_stop", "ATGGCCATTGTAATGGGCCGCTGA",
                                                           "MAIVMGR*"},
                                           TranslationCase{"mrna_as_dna", "ATGTTTTGGTAAGGC", "MFW*G"},
                                           TranslationCase{"tga_stop", "ATGAGATGA", "MR*"},
                                           TranslationCase{"first_codon_stop", "TAAATG", "*M"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The translate method of a text with a complement map: a character whose code is a key becomes
// the character of the value; any other character passes unchanged.
std::string translate_text(std::string_view text, const auto& map) {
    // Characters are replaced in place and the text is not reversed, so position i of the result
    // pairs with position i of the input. Callers that need the reverse complement reverse the
    // result themselves.
    std::string out;
    for (char ch : text) {
        auto it = std::find_if(map.begin(), map.end(), [&](const raw::ComplementEntry& e) { return e.code == ch; });
        out += it == map.end() ? ch : static_cast<char>(it->complement);
    }
    return out;
}

struct ComplementCase {
    const char* name;
    bool rna;
    const char* text;
    const char* expected;
};

class Complement : public ::testing::TestWithParam<ComplementCase> {};

TEST_P(Complement, LetterByLetter) {
    const auto& c = GetParam();
    // The choice is made between two calls rather than between two maps, so the maps may be of
    // different types, for instance arrays of different lengths.
    EXPECT_EQ(c.rna ? translate_text(c.text, raw::rna_complement) : translate_text(c.text, raw::dna_complement),
              c.expected);
}

// The cases cover the characters that pass through unchanged as well as the pairs: lower case, N
// and the hyphen for DNA, and T for RNA.
INSTANTIATE_TEST_SUITE_P(Tables, Complement,
                         ::testing::Values(ComplementCase{"dna_maps_u_to_a", false, "ACGTU", "TGCAA"},
                                           ComplementCase{"dna_leaves_lower_case", false, "acgt", "acgt"},
                                           ComplementCase{"dna_leaves_n_and_hyphen", false, "N-A", "N-T"},
                                           ComplementCase{"rna", true, "ACGU", "UGCA"},
                                           ComplementCase{"rna_leaves_t", true, "T", "T"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ComplementMaps, PairBasesBothWays) {
    // Complementing twice gives the text back for the strand's own letters; the DNA map's U is
    // the one entry that is not its own inverse.
    EXPECT_EQ(translate_text(translate_text("ACGT", raw::dna_complement), raw::dna_complement), "ACGT");
    // Here the text goes from "ACGU" to "UGCA" and back. Under the DNA map a U would become A and
    // then T, so it is left out of the check above.
    EXPECT_EQ(translate_text(translate_text("ACGU", raw::rna_complement), raw::rna_complement), "ACGU");
}

// Chain mass told plainly: unit masses minus one water per bond.
double chain_mass(std::string_view seq, const auto& table) {
    // The sequence must have at least one letter, because the bond count `size() - 1` is unsigned.
    // "AGC" has two bonds and loses two waters; "A" has none and keeps its full unit mass.
    double total = 0.0;
    for (char ch : seq) {
        auto it = std::find_if(table.begin(), table.end(), [&](const raw::MassEntry& e) { return e.letter[0] == ch; });
        // A letter without an entry makes the whole mass not-a-number, whose text equals none of
        // the expected masses.
        if (it == table.end()) return NAN;
        total += it->mass;
    }
    return total - static_cast<double>(seq.size() - 1) * raw::water_mass;
}

struct ChainMassCase {
    const char* name;
    const char* seq;
    // A pointer and a size let a single case type refer to the DNA table or the amino acid table,
    // whatever their lengths. The test copies that range into a vector, which `chain_mass` can
    // search like any other table.
    const raw::MassEntry* table;
    size_t table_size;
    const char* expected;  // 12 significant digits
};

class ChainMass : public ::testing::TestWithParam<ChainMassCase> {};

TEST_P(ChainMass, PublishedMasses) {
    const auto& c = GetParam();
    std::vector<raw::MassEntry> table(c.table, c.table + c.table_size);
    EXPECT_EQ(g12(chain_mass(c.seq, table)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Masses, ChainMass,
    ::testing::Values(ChainMassCase{"dna_trimer", "AGC", raw::dna_masses.data(), raw::dna_masses.size(), "949.6095"},
                      ChainMassCase{"dna_single_unit", "A", raw::dna_masses.data(), raw::dna_masses.size(), "331.2218"},
                      ChainMassCase{"protein_gg_weighs_as_n", "GG", raw::amino_acid_masses.data(),
                                    raw::amino_acid_masses.size(), "132.1179"},
                      ChainMassCase{"protein_il", "IL", raw::amino_acid_masses.data(), raw::amino_acid_masses.size(),
                                    "244.3305"}),
    [](const auto& info) { return std::string(info.param.name); });

// The nearest-neighbour melting temperature told plainly, with the terms added in the order
// the melting-temperature procedure adds them, so a wrong parameter or kind shows in the result.
const raw::NnParameter* nn_find(std::string_view key) {
    // Returns a pointer into the table itself, or null when the key is absent. The null result is
    // used: `nn_tm` tries a key one way and then reversed before it counts the term as missing.
    for (const auto& p : raw::nn_parameters)
        if (key == p.key) return &p;
    return nullptr;
}

double nn_tm(std::string_view seq, double na, double dnac1, double dnac2, bool salt) {
    std::string partner = translate_text(seq, raw::dna_complement);
    double dh = 0.0, ds = 0.0;
    // A missing term records a failure and adds nothing, so the calculation continues without
    // dereferencing null.
    auto add = [&](const raw::NnParameter* p) {
        if (p == nullptr) {
            ADD_FAILURE() << "missing nearest-neighbour term";
            return;
        }
        dh += p->delta_h.value;
        ds += p->delta_s.value;
    };
    add(nn_find("init"));
    // One G or C anywhere in the sequence selects the first term; the other is for sequences made
    // of A and T alone.
    add(nn_find(seq.find_first_of("GC") != std::string_view::npos ? "init_oneG/C" : "init_allA/T"));
    // An A at the end means that the partner strand begins with T, so both ends are tested against
    // the same term. TTTTAAAA meets both conditions and gets it twice.
    if (seq.front() == 'T') add(nn_find("init_5T/A"));
    if (seq.back() == 'A') add(nn_find("init_5T/A"));
    // The two end letters are counted by type and the counts multiply the matching terms. "AC"
    // gives one A/T end and one G/C end; the 28-letter primer, which starts and ends with C, gives
    // two G/C ends.
    std::string ends{seq.front(), seq.back()};
    double at = static_cast<double>(std::count(ends.begin(), ends.end(), 'A') +
                                    std::count(ends.begin(), ends.end(), 'T'));
    double gc = static_cast<double>(std::count(ends.begin(), ends.end(), 'G') +
                                    std::count(ends.begin(), ends.end(), 'C'));
    dh += nn_find("init_A/T")->delta_h.value * at;
    ds += nn_find("init_A/T")->delta_s.value * at;
    dh += nn_find("init_G/C")->delta_h.value * gc;
    ds += nn_find("init_G/C")->delta_s.value * gc;
    for (size_t i = 0; i + 1 < seq.size(); ++i) {
        std::string key = std::string(seq.substr(i, 2)) + "/" + partner.substr(i, 2);
        const raw::NnParameter* p = nn_find(key);
        // The table stores each stack in one reading direction, and reversing the whole key gives
        // the other. For "AC" the key "AC/TG" is absent, but reversed it reads "GT/CA", which is
        // present.
        if (p == nullptr) p = nn_find(std::string(key.rbegin(), key.rend()));
        add(p);
    }
    std::string reverse_complement(partner.rbegin(), partner.rend());
    // With 25 and 25 nanomolar this gives 12.5e-9.
    double k = (dnac1 - dnac2 / 2.0) * 1e-9;
    // A sequence equal to its own reverse complement pairs with a copy of itself, so `dnac1` alone
    // sets the concentration and the symmetry term is added. GCGAATTCGC is such a case, and so are
    // TTTTAAAA and AT, whose `dnac2` of 25 then has no effect.
    if (seq == reverse_complement) {
        k = dnac1 * 1e-9;
        add(nn_find("sym"));
    }
    // The correction grows with the number of steps, one fewer than the letters. For the 28-letter
    // primer at 50 millimolar it is 0.368 * 27 * ln(0.05), about -29.77. At 1000 millimolar the
    // logarithm is zero and the entropy is unchanged.
    if (salt) ds += (0.368 * static_cast<double>(seq.size() - 1)) * std::log(na * 0.001);
    // The factor 1000 brings the enthalpy sum to the unit of the entropy sum, and 273.15 turns
    // kelvin into Celsius. The result is not limited to a plausible range, so a two-letter duplex
    // can come out near -220.
    return (1000 * dh) / (ds + 1.987 * std::log(k)) - 273.15;
}

struct TmCase {
    const char* name;
    const char* seq;
    double na, dnac1, dnac2;
    bool salt;
    const char* expected;  // 12 significant digits
};

class MeltingTemperature : public ::testing::TestWithParam<TmCase> {};

TEST_P(MeltingTemperature, PublishedValues) {
    const auto& c = GetParam();
    EXPECT_EQ(g12(nn_tm(c.seq, c.na, c.dnac1, c.dnac2, c.salt)), c.expected);
}

// The cases take different branches: salt on and off, a self-complementary sequence, the T/A end
// term at both ends, and a stack found under its reversed key.
INSTANTIATE_TEST_SUITE_P(
    NnParameters, MeltingTemperature,
    ::testing::Values(TmCase{"primer_28", "CGTTCCAAAGATGTGGGCATGAGCTTAC", 50, 25, 25, true, "60.3209194992"},
                      TmCase{"primer_28_no_salt", "CGTTCCAAAGATGTGGGCATGAGCTTAC", 50, 25, 25, false, "75.8628100788"},
                      TmCase{"self_complementary", "GCGAATTCGC", 100, 500, 0, true, "39.5272675469"},
                      TmCase{"one_molar_sodium", "ACGTTGCA", 1000, 200, 100, true, "34.302109424"},
                      TmCase{"starts_t_ends_a", "TTTTAAAA", 50, 25, 25, true, "-10.2663749186"},
                      TmCase{"reversed_stack_key", "AC", 50, 25, 0, true, "-167.856644027"},
                      TmCase{"short_duplex_not_clamped", "AT", 50, 25, 25, true, "-220.607395073"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NnParameters, AgreeWithBiopythonMeltingTemperatures) {
    // `at` throws when the dump has no such rows, and the assertion below guards against an empty
    // list, so the loop cannot pass without comparing anything.
    const auto& rows = biopython_dump().at("tm");
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        std::istringstream in(row);
        std::string seq;
        double na, dnac1, dnac2, expected;
        int salt;
        in >> seq >> na >> dnac1 >> dnac2 >> salt >> expected;
        // Compared with a tolerance rather than as text, so a difference in the last bits of the
        // dump's figures does not matter.
        EXPECT_NEAR(nn_tm(seq, na, dnac1, dnac2, salt != 0), expected, 1e-9) << seq;
    }
}

// The sixteen two-letter steps are served by ten stacks. AT, TA, CG and GC read the same from
// either strand, and the other twelve share six entries: "TT/AA" reversed is "AA/TT". The test
// covers every step, whichever ones the melting temperature sequences contain.
TEST(NnParameters, EveryStepHasATerm) {
    const std::string bases = "ACGT";
    for (char a : bases)
        for (char b : bases) {
            std::string step{a, b};
            std::string key = step + "/" + translate_text(step, raw::dna_complement);
            bool found = nn_find(key) != nullptr || nn_find(std::string(key.rbegin(), key.rend())) != nullptr;
            EXPECT_TRUE(found) << step;
        }
}

TEST(Blosum62, SymmetricWithPublishedDiagonalAndScoreCounts) {
    const auto& m = raw::blosum62_scores;
    std::vector<double> diagonal;
    std::map<double, int> counts;
    double sum = 0.0;
    for (size_t i = 0; i < 20; ++i) {
        diagonal.push_back(m[i][i]);
        for (size_t j = 0; j < 20; ++j) {
            EXPECT_EQ(m[i][j], m[j][i]) << raw::blosum62_letters[i] << raw::blosum62_letters[j];
            // Scores must be whole numbers, which also makes them exact as map keys below and
            // keeps their sum free of rounding.
            EXPECT_EQ(m[i][j], std::trunc(m[i][j]));
            ++counts[m[i][j]];
            sum += m[i][j];
        }
    }
    // Follows the order of `blosum62_letters`, so the 11 at index 17 is the score of W with
    // itself.
    EXPECT_EQ(diagonal, (std::vector<double>{4, 5, 6, 6, 9, 5, 5, 6, 8, 4, 4, 5, 5, 6, 7, 4, 5, 11, 7, 4}));
    // The counts run over all 400 ordered pairs, so an off-diagonal score is counted twice. They
    // add up to 400, and weighting each score by its count gives -606 + 180 = -426, the sum
    // checked next.
    EXPECT_EQ(counts, (std::map<double, int>{{-4, 16},
                                             {-3, 88},
                                             {-2, 94},
                                             {-1, 90},
                                             {0, 50},
                                             {1, 24},
                                             {2, 14},
                                             {3, 4},
                                             {4, 5},
                                             {5, 6},
                                             {6, 4},
                                             {7, 2},
                                             {8, 1},
                                             {9, 1},
                                             {11, 1}}));
    EXPECT_EQ(sum, -426.0);
}

TEST(Diwv, PublishedWeightCountsAndExtremes) {
    std::map<std::string, int> counts;
    std::vector<std::string> at_max, at_min;
    for (size_t i = 0; i < 20; ++i)
        for (size_t j = 0; j < 20; ++j) {
            double w = raw::diwv_weights[i][j];
            // Counting by shortest text keeps near neighbours such as 33.6 and 33.601 apart and
            // gives readable names in a failure.
            ++counts[py_float_text(w)];
            std::string pair{raw::diwv_letters[i], raw::diwv_letters[j]};
            // Exact comparison works because equal decimal literals convert to the same double.
            if (w == 58.28) at_max.push_back(pair);
            if (w == -15.91) at_min.push_back(pair);
        }
    EXPECT_EQ(counts["1.0"], 247);
    std::set<std::string> distinct;
    for (const auto& [text, n] : counts) distinct.insert(text);
    EXPECT_EQ(distinct,
              (std::set<std::string>{"-15.91", "-14.03", "-9.37", "-7.49", "-6.54", "-1.88", "1.0", "13.34", "18.38",
                                     "20.26", "24.64", "24.68", "33.6", "33.601", "44.94", "58.28"}));
    // The pairs are row letter then column letter, in the order the loops meet them. That is the
    // order of `diwv_letters`, where M comes before R and R before W, not the alphabet.
    EXPECT_EQ(at_max, (std::vector<std::string>{"MH", "RR", "RW"}));
    EXPECT_EQ(at_min, (std::vector<std::string>{"YR"}));
}

TEST(RestrictionEnzymes, SitesArePalindromesCutInside) {
    // Every enzyme of the table recognises a site that reads the same on both strands.
    for (const auto& e : raw::restriction_enzymes) {
        std::string site = e.site;
        std::string complement = translate_text(site, raw::dna_complement);
        // Complementing and then reversing gives the other strand read in its own direction:
        // GAATTC becomes CTTAAG and then GAATTC again.
        EXPECT_EQ(site, std::string(complement.rbegin(), complement.rend())) << e.name;
        EXPECT_GE(e.offset, 1) << e.name;
        // Together with the lower bound this puts the cut between two letters of the site, at 1 to
        // 5 for a six-letter site, so both pieces keep at least one of its letters.
        EXPECT_LT(static_cast<size_t>(e.offset), site.size()) << e.name;
    }
}

TEST(ResidueGroups, CoverTheStandardAminoAcidsAsPublished) {
    // L is both helix and sheet, C H Q R are in no group, every other amino acid in exactly one.
    for (char residue : std::string_view("ACDEFGHIKLMNPQRSTVWY")) {
        // Occurrences are added up over the three groups, so a letter repeated within one group
        // also raises the count and fails.
        int groups = 0;
        for (auto group : {raw::helix_residues, raw::turn_residues, raw::sheet_residues})
            groups += static_cast<int>(std::count(group.begin(), group.end(), residue));
        int expected = residue == 'L' ? 2 : std::string_view("CHQR").find(residue) != std::string_view::npos ? 0 : 1;
        EXPECT_EQ(groups, expected) << residue;
    }
}

// The first entry is the one with key "e", as the key order test requires. Exact equality needs
// the stored value to be close enough to e for the logarithm to round to 1.
TEST(LogBases, NaturalBaseHasLogarithmOne) { EXPECT_EQ(std::log(raw::log_bases[0].value), 1.0); }

}  // namespace
