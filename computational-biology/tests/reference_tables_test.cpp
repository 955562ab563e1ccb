// The reference tables as runtime values: contents and order against the frozen Biopython dump,
// the per-thread sharing, and the computations that walk them.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bio_test_util.hpp"
#include "framework/validators.hpp"
#include "framework/wrapper.hpp"
#include "tables/tables.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/methods.hpp"
#include "tal/thread.hpp"

namespace {

// Renders each table as text lines and compares them with the lines a text dump holds for it, then
// runs the tables through lookups, mass, translation, melting and pair-score calls with known
// results. Two parameterized suites carry most of the work: a DumpCase pairs a dump prefix with a
// renderer, and a ValueCase pairs a call with the value or error it must give. The plain tests
// after them cover what a row cannot express: object identity, reference counts, a second thread
// and very deep nesting. The tables are reached through accessor calls whose results are
// dereferenced on the spot in many rows, so those rows rely on the table having been built.
BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using namespace bio::tables;
using tal::ErrorKind;
using tal::py::Kind;

// The frozen dump's lines for one table, without the table's name.
std::vector<std::string> dump_lines(const std::string& table) {
    // The check does not stop the function. With the file absent the loop reads nothing and an
    // empty list goes back, so the table comparison fails as well unless the rendered side is
    // empty too.
    std::ifstream in(TAL_TEST_DATA "/biopython_tables.txt");
    EXPECT_TRUE(in);
    std::vector<std::string> lines;
    std::string line;
    // rfind with position 0 is a prefix test. The added space keeps one table's name from matching
    // a longer name that begins with it, and the substr drops both name and space: "codon ATG M"
    // gives "ATG M". File order is kept.
    while (std::getline(in, line))
        if (line.rfind(table + " ", 0) == 0) lines.push_back(line.substr(table.size() + 1));
    return lines;
}

// Returns a reference into the dict, so something must hold the dict while it is used. In loops
// over a temporary such as *DIWV(), the thread's own slot does that.
const std::vector<tal::py::ValuePair>& entries_of(const PyValue& dict) { return dict.as<tal::py::PyDict>().entries; }

// A number as the dump writes it: ints marked, floats in their repr.
std::string number_text(const PyValue& v) {
    // The mark keeps an int from passing for a float of equal value: 2 is written "int:2", while
    // 2.0 is written "2.0".
    return v.is(Kind::Int) ? "int:" + tal::py::repr_value(v) : tal::py::repr_value(v);
}

// A table rendered in the dump's line format, in the table's own insertion order.
std::vector<std::string> render(const ValueResult& table,
                                const std::function<std::string(const tal::py::ValuePair&)>& line) {
    // The table is dereferenced unchecked, so callers must pass a result that holds a value.
    std::vector<std::string> lines;
    for (const auto& entry : entries_of(*table)) lines.push_back(line(entry));
    return lines;
}

std::string str_of(const PyValue& v) { return tal::py::value_str(v); }
// A reference into the tuple, valid only as long as the tuple is held.
const tal::py::ValueVector& tuple_items(const PyValue& v) { return v.as<tal::py::PyTuple>().items; }

// The renderer is a std::function so that the table is read when the test runs, not while the rows
// are being registered. The table field is the prefix searched for in the dump, which can differ
// from the row's name, as with "codon" for codon_table.
struct DumpCase {
    const char* name;
    const char* table;
    std::function<std::vector<std::string>()> ours;
};
class RuntimeTable : public ::testing::TestWithParam<DumpCase> {};
// Whole vectors are compared, so a missing, extra, swapped or differently typed entry fails even
// if the other lines agree.
TEST_P(RuntimeTable, MatchesBiopythonInOrder) { EXPECT_EQ(GetParam().ours(), dump_lines(GetParam().table)); }

// For the DNA masses this gives lines such as "A 331.2218". An int in the table would show up
// through its mark.
std::string letter_and_float(const tal::py::ValuePair& e) { return str_of(e.first) + " " + number_text(e.second); }

INSTANTIATE_TEST_SUITE_P(
    Tables, RuntimeTable,
    ::testing::Values(
        DumpCase{"amino_acid_masses", "amino_acid_mass", [] { return render(AMINO_ACID_MASSES(), letter_and_float); }},
        DumpCase{"dna_masses", "dna_mass", [] { return render(DNA_MASSES(), letter_and_float); }},
        DumpCase{"rna_masses", "rna_mass", [] { return render(RNA_MASSES(), letter_and_float); }},
        DumpCase{"kyte_doolittle", "kyte_doolittle", [] { return render(KYTE_DOOLITTLE(), letter_and_float); }},
        DumpCase{"diwv", "diwv",
                 [] {
                     // The table is a dict of dicts, flattened here to one line per inner entry in
                     // outer then inner order. Row F, column Y becomes "F Y 33.601".
                     std::vector<std::string> lines;
                     for (const auto& [x, row] : entries_of(*DIWV()))
                         for (const auto& [y, w] : entries_of(row))
                             lines.push_back(str_of(x) + " " + str_of(y) + " " + number_text(w));
                     return lines;
                 }},
        DumpCase{"blosum62", "blosum62",
                 [] {
                     ValueResult table = bio::tables::init_blosum62() != nullptr ? *init_blosum62()
                                                                                 : ValueResult(PyValue());
                     // The keys are pairs of letters, so the entry ('R', 'A') with score -1.0
                     // becomes "R A -1.0".
                     return render(table, [](const tal::py::ValuePair& e) {
                         return str_of(tuple_items(e.first)[0]) + " " + str_of(tuple_items(e.first)[1]) + " " +
                                number_text(e.second);
                     });
                 }},
        DumpCase{"codon_table", "codon",
                 [] {
                     return render(CODON_TABLE(),
                                   [](const auto& e) { return str_of(e.first) + " " + str_of(e.second); });
                 }},
        DumpCase{"restriction_enzymes", "enzyme",
                 [] {
                     // The enzyme's position is an int and the dump has it unmarked, so substr(4)
                     // cuts off the four characters of "int:". For NotI the line is "NotI GCGGCCGC
                     // 2".
                     return render(RESTRICTION_ENZYMES(), [](const auto& e) {
                         return str_of(e.first) + " " + str_of(tuple_items(e.second)[0]) + " " +
                                number_text(tuple_items(e.second)[1]).substr(4);
                     });
                 }},
        DumpCase{"nn_parameters", "nn",
                 [] {
                     // Each value is a pair of numbers, written in stored order. Unlike the enzyme
                     // rows, an int mark would stay in the text here.
                     return render(*init_nn_parameters(), [](const auto& e) {
                         return str_of(e.first) + " " + number_text(tuple_items(e.second)[0]) + " " +
                                number_text(tuple_items(e.second)[1]);
                     });
                 }}),
    row_name<DumpCase>);

// Expected holds either a repr or an error kind with its message. Comparing reprs also checks the
// type: a score must be "4.0", not "4", and text carries its quotes.
struct ValueCase {
    const char* name;
    std::function<ValueResult()> run;
    Expected expected;
};
class TableValue : public ::testing::TestWithParam<ValueCase> {};
TEST_P(TableValue, GivesValueOrError) { expect_result(GetParam().run(), GetParam().expected); }

// chain_mass rounded as the procedures report it.
ValueResult reported_mass(const char* seq, const ValueResult& table) {
    // A failed table is passed on as the result, because table.value() below needs a real one.
    if (!table) return table.error();
    PyValue mass = TRY(chain_mass(S(seq), table.value()));
    return bio::tidy_value(mass);
}

ValueResult translate_text(const char* text, const ValueResult& table) {
    if (!table) return table.error();
    // The table is the single argument of the string method. Characters it does not map pass
    // through, which is why "acgt" comes back unchanged and the T of "ACGUT" stays T under the RNA
    // map.
    PyValue args[] = {table.value()};
    return tal::py::call_method(S(text), "translate", args);
}

// The salt flag alone moves the 28-letter sequence from 75.8628100788 to 60.3209194992, so the
// rows run it both ways.
ValueResult tm(const char* seq, double na, double c1, double c2, bool salt) {
    PyValue t = TRY(nearest_neighbor_tm(S(seq), F(na), F(c1), F(c2), B(salt)));
    return bio::tidy_value(t);
}

// Calls the scorer as a function value with a free number of arguments, which blosum62_score
// cannot do. One argument looks up ('A', None) and fails, and a third is ignored.
ValueResult pair_score(std::initializer_list<PyValue> args) {
    return tal::py::call_value(blosum62_pair_score(), tal::py::ValueVector(args));
}

// Masses lose one water per bond: GG is 2 x 75.0666 - 18.0153 = 132.1179, while a single A keeps
// its full 331.2218. Translation reads three letters at a time: ATG TTT TGG TAA GGC stops at TAA
// and gives "MFW", and the leftover C of "ATGC" is looked up as a codon and fails with key 'C'.
// The reverse complement of AACG is TTGC read backwards, CGTT.
INSTANTIATE_TEST_SUITE_P(
    Tables, TableValue,
    ::testing::Values(
        ValueCase{"mass_agc_dna", [] { return reported_mass("AGC", DNA_MASSES()); }, Repr("949.6095")},
        ValueCase{"mass_gg_protein", [] { return reported_mass("GG", AMINO_ACID_MASSES()); }, Repr("132.1179")},
        ValueCase{"mass_il_protein", [] { return reported_mass("IL", AMINO_ACID_MASSES()); }, Repr("244.3305")},
        ValueCase{"mass_one_unit_exact", [] { return chain_mass(S("A"), *DNA_MASSES()); }, Repr("331.2218")},
        ValueCase{"mass_u_not_dna", [] { return chain_mass(S("U"), *DNA_MASSES()); }, Fails(ErrorKind::Key, "'U'")},
        ValueCase{"mass_t_not_rna", [] { return chain_mass(S("AT"), *RNA_MASSES()); }, Fails(ErrorKind::Key, "'T'")},
        ValueCase{"translate_show",
                  [] { return translate_codons(S("ATGGCCATTGTAATGGGCCGCTGA"), *CODON_TABLE(), B(false)); },
                  Repr("'MAIVMGR*'")},
        ValueCase{"translate_truncate",
                  [] { return translate_codons(S("ATGGCCATTGTAATGGGCCGCTGA"), *CODON_TABLE(), B(true)); },
                  Repr("'MAIVMGR'")},
        ValueCase{"translate_after_stop_dropped",
                  [] { return translate_codons(S("ATGTTTTGGTAAGGC"), *CODON_TABLE(), B(true)); }, Repr("'MFW'")},
        ValueCase{"translate_first_codon_stop", [] { return translate_codons(S("TAAATG"), *CODON_TABLE(), B(true)); },
                  Repr("''")},
        ValueCase{"translate_stop_shown", [] { return translate_codons(S("TAAATG"), *CODON_TABLE(), B(false)); },
                  Repr("'*M'")},
        ValueCase{"translate_empty", [] { return translate_codons(S(""), *CODON_TABLE(), B(false)); }, Repr("''")},
        ValueCase{"translate_partial_codon", [] { return translate_codons(S("ATGC"), *CODON_TABLE(), B(false)); },
                  Fails(ErrorKind::Key, "'C'")},
        ValueCase{"complement_dna_map", [] { return translate_text("ACGTU", DNA_COMPLEMENT()); }, Repr("'TGCAA'")},
        ValueCase{"complement_lower_case_unchanged", [] { return translate_text("acgt", DNA_COMPLEMENT()); },
                  Repr("'acgt'")},
        ValueCase{"complement_rna_map", [] { return translate_text("ACGUT", RNA_COMPLEMENT()); }, Repr("'UGCAT'")},
        ValueCase{"reverse_complement", [] { return complement_dna(S("AACG")); }, Repr("'CGTT'")},
        ValueCase{"water_mass", [] { return WATER_MASS(); }, Repr("18.0153")},
        ValueCase{"log_base_e", [] { return tal::py::get_item(*LOG_BASES(), S("e")); }, Repr("2.718281828459045")},
        ValueCase{"helix_group", [] { return HELIX_RESIDUES(); }, Repr("'EMALK'")},
        ValueCase{"turn_group", [] { return TURN_RESIDUES(); }, Repr("'NPGSD'")},
        ValueCase{"sheet_group", [] { return SHEET_RESIDUES(); }, Repr("'VIYFWLT'")},
        ValueCase{"diwv_fy", [] { return tal::py::get_item(*tal::py::get_item(*DIWV(), S("F")), S("Y")); },
                  Repr("33.601")},
        ValueCase{"diwv_kq", [] { return tal::py::get_item(*tal::py::get_item(*DIWV(), S("K")), S("Q")); },
                  Repr("24.64")},
        ValueCase{"diwv_two_letters", [] { return tal::py::get_item(*DIWV(), S("AC")); },
                  Fails(ErrorKind::Key, "'AC'")},
        ValueCase{"kyte_lower_case", [] { return tal::py::get_item(*KYTE_DOOLITTLE(), S("a")); },
                  Fails(ErrorKind::Key, "'a'")},
        ValueCase{"enzyme_noti", [] { return tal::py::get_item(*RESTRICTION_ENZYMES(), S("NotI")); },
                  Repr("('GCGGCCGC', 2)")},
        ValueCase{"enzyme_exact_name", [] { return tal::py::get_item(*RESTRICTION_ENZYMES(), S("ECORI")); },
                  Fails(ErrorKind::Key, "'ECORI'")},
        ValueCase{"tm_published", [] { return tm("CGTTCCAAAGATGTGGGCATGAGCTTAC", 50, 25, 25, true); },
                  Repr("60.3209194992")},
        ValueCase{"tm_without_salt", [] { return tm("CGTTCCAAAGATGTGGGCATGAGCTTAC", 50, 25, 25, false); },
                  Repr("75.8628100788")},
        ValueCase{"tm_self_complementary", [] { return tm("GCGAATTCGC", 100, 500, 0, true); }, Repr("39.5272675469")},
        ValueCase{"tm_molar_sodium", [] { return tm("ACGTTGCA", 1000, 200, 100, true); }, Repr("34.302109424")},
        ValueCase{"tm_t_start_a_end", [] { return tm("TTTTAAAA", 50, 25, 25, true); }, Repr("-10.2663749186")},
        ValueCase{"tm_reversed_step_key", [] { return tm("AC", 50, 25, 0, true); }, Repr("-167.856644027")},
        ValueCase{"tm_short_duplex", [] { return tm("AT", 50, 25, 25, true); }, Repr("-220.607395073")},
        ValueCase{"tm_empty", [] { return tm("", 50, 25, 25, true); }, Fails(ErrorKind::Index, "0")},
        ValueCase{"blosum_aa", [] { return blosum62_score(S("A"), S("A")); }, Repr("4.0")},
        ValueCase{"blosum_ww", [] { return blosum62_score(S("W"), S("W")); }, Repr("11.0")},
        ValueCase{"blosum_ra", [] { return blosum62_score(S("R"), S("A")); }, Repr("-1.0")},
        ValueCase{"blosum_vi", [] { return blosum62_score(S("V"), S("I")); }, Repr("3.0")},
        ValueCase{"blosum_dl", [] { return blosum62_score(S("D"), S("L")); }, Repr("-4.0")},
        ValueCase{"blosum_lower_case", [] { return blosum62_score(S("a"), S("A")); },
                  Fails(ErrorKind::Key, "('a', 'A')")},
        ValueCase{"blosum_b", [] { return blosum62_score(S("B"), S("A")); }, Fails(ErrorKind::Key, "('B', 'A')")},
        ValueCase{"blosum_one_argument", [] { return pair_score({S("A")}); }, Fails(ErrorKind::Key, "('A', None)")},
        ValueCase{"blosum_third_ignored", [] { return pair_score({S("C"), S("C"), S("X")}); }, Repr("9.0")}),
    row_name<ValueCase>);

TEST(TableSlot, TwoReadsOnOneThreadShareTheObject) {
    ValueResult first = DIWV();
    ValueResult second = DIWV();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->heap(), second->heap());
    // The count is exact, so one more live copy of the table on this thread, even a temporary,
    // would break it.
    EXPECT_EQ(first->heap()->ref_count(), 3u);  // the slot and the two readers
}

TEST(TableSlot, EachThreadBuildsItsOwnEqualTable) {
    // Only the address is kept. This thread's slot holds the table while the other thread runs, so
    // the second table cannot land on the same address by reuse.
    const tal::py::HeapObject* here = CODON_TABLE()->heap();
    std::string here_text = tal::py::repr_value(*CODON_TABLE());
    const tal::py::HeapObject* there = nullptr;
    std::string there_text;
    auto thread = tal::Thread::start([&] {
        ValueResult table = CODON_TABLE();
        there = table->heap();
        // The text is taken inside the thread, while its table is held. After the join only the
        // address and this copied string are used.
        there_text = tal::py::repr_value(*table);
    });
    ASSERT_TRUE(thread);
    // The join must come before the comparisons, since the thread writes both captured variables.
    thread->join();
    EXPECT_NE(here, there);
    EXPECT_EQ(here_text, there_text);
}

TEST(TableSlot, WaterMassIsAFloatByValue) {
    ValueResult water = WATER_MASS();
    ASSERT_TRUE(water);
    EXPECT_TRUE(water->is(Kind::Float));
    // Exact equality works because no arithmetic touches the value on the way out.
    EXPECT_EQ(water->as_float(), 18.0153);
}

TEST(Blosum62, FourHundredScoresSummingToMinus426) {
    const ValueResult* table = init_blosum62();
    ASSERT_NE(table, nullptr);
    double sum = 0;
    for (const auto& entry : entries_of(**table)) sum += entry.second.as_float();
    // 400 is 20 x 20, so both orders of a pair have their own entry and a lookup need not swap the
    // letters.
    EXPECT_EQ(entries_of(**table).size(), 400u);
    // The scores are small whole numbers, which doubles add without rounding, so the sum can be
    // compared exactly.
    EXPECT_EQ(sum, -426.0);
}

// Procedures compare nested results recursively; a result nested 10,000 deep is compared on a
// compute thread (a depth that also fits the sanitizer build's larger frames).
TEST(DeepValues, ResultDistanceOnAComputeThread) {
    // Starts false, so an error from the comparison fails the test just as a nonzero distance
    // does.
    bool ok = false;
    auto thread = tal::Thread::start([&] {
        // Both values are created and released inside the lambda, so their whole life stays on the
        // compute thread's stack and only the bool leaves it.
        PyValue a = F(1.0), b = F(1.0);
        for (int depth = 0; depth < 10000; ++depth) {
            // The two sides are wrapped by different helpers at every level, and the distance must
            // still be 0.0.
            a = L({a});
            b = T({b});
        }
        ValueResult d = bio::result_distance(a, b);
        ok = d.has_value() && d->as_float() == 0.0;
    });
    ASSERT_TRUE(thread);
    thread->join();
    EXPECT_TRUE(ok);
}

}  // namespace
