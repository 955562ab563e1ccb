/*
 * Turns the raw reference arrays into runtime values and runs sums and lookups on them. A builder
 * walks one raw array and returns a dict, text or float; TableSlot, with the builder as its
 * template argument, runs it on a thread's first read and keeps the result. The computations read
 * a table through an upper-case accessor or through an init function followed by a null check.
 * Their arithmetic goes through the runtime's own operations, so int and float kinds follow the
 * runtime's rules, and TRY hands the first error to the caller.
 */
#include "tables/tables.hpp"

#include <array>
#include <optional>
#include <string>

#include "framework/function_value.hpp"
#include "tables/raw_tables.hpp"
#include "tables/table_slot.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/iter.hpp"
#include "tal/py/math_call.hpp"
#include "tal/py/methods.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"

namespace bio::tables {

using tal::py::make_dict;
using tal::py::make_float;
using tal::py::make_int;
using tal::py::make_str;
using tal::py::make_tuple;
using tal::py::ValuePair;
using tal::py::ValueVector;

// Reached when a slot reports Destroyed, that is, when code still runs after the thread's tables
// were torn down. The declaration is noreturn, so callers go on to dereference the pointer without
// a second check.
void table_read_after_release() { TAL_PANIC("a reference table was read after its thread released it"); }

namespace {

// [SECTION] builders: every text fresh, the entries gathered with their exact count as capacity.

template <size_t N>
ValueResult mass_dict(const std::array<raw::MassEntry, N>& rows) {
    std::vector<ValuePair> entries;
    // N comes from the type of the raw array, so the capacity is exact and the vector does not
    // grow while rows are added.
    entries.reserve(N);
    for (const raw::MassEntry& row : rows) entries.emplace_back(make_str(row.letter), make_float(row.mass));
    return make_dict(std::move(entries));
}

ValueResult build_amino_acid_masses() { return mass_dict(raw::amino_acid_masses); }
ValueResult build_dna_masses() { return mass_dict(raw::dna_masses); }
ValueResult build_rna_masses() { return mass_dict(raw::rna_masses); }
ValueResult build_water_mass() { return make_float(raw::water_mass); }

// Keys and values are both character codes as ints, because translate looks a character up by its
// code; a key made with make_str would not be found.
template <size_t N>
ValueResult complement_dict(const std::array<raw::ComplementEntry, N>& rows) {
    std::vector<ValuePair> entries;
    entries.reserve(N);
    for (const raw::ComplementEntry& row : rows) entries.emplace_back(make_int(row.code), make_int(row.complement));
    return make_dict(std::move(entries));
}

ValueResult build_dna_complement() { return complement_dict(raw::dna_complement); }
ValueResult build_rna_complement() { return complement_dict(raw::rna_complement); }

// Maps a name to a tuple of site and cut offset: the first raw row becomes "EcoRI" to ("GAATTC",
// 1).
ValueResult build_restriction_enzymes() {
    std::vector<ValuePair> entries;
    entries.reserve(raw::restriction_enzymes.size());
    for (const raw::RestrictionEnzyme& row : raw::restriction_enzymes)
        entries.emplace_back(make_str(row.name), make_tuple({make_str(row.site), make_int(row.offset)}));
    return make_dict(std::move(entries));
}

ValueResult build_kyte_doolittle() {
    std::vector<ValuePair> entries;
    entries.reserve(raw::kyte_doolittle.size());
    for (const raw::HydropathyEntry& row : raw::kyte_doolittle)
        entries.emplace_back(make_str(row.letter), make_float(row.hydropathy));
    return make_dict(std::move(entries));
}

ValueResult build_helix_residues() { return make_str(std::string(raw::helix_residues)); }
ValueResult build_turn_residues() { return make_str(std::string(raw::turn_residues)); }
ValueResult build_sheet_residues() { return make_str(std::string(raw::sheet_residues)); }

// The keys are texts, so base ten is found under "10" and not under the number 10.
ValueResult build_log_bases() {
    std::vector<ValuePair> entries;
    entries.reserve(raw::log_bases.size());
    for (const raw::NamedFloat& row : raw::log_bases) entries.emplace_back(make_str(row.key), make_float(row.value));
    return make_dict(std::move(entries));
}

// Keeps the kind the raw row asks for: a value of 2 marked Int becomes the int 2, otherwise the
// float 2.0. The cast drops a fraction, so a row marked Int must hold a whole number.
PyValue table_number(raw::TableNumber n) {
    if (n.kind == raw::NumberKind::Int) return make_int(static_cast<int64_t>(n.value));
    return make_float(n.value);
}

// A value is the pair (delta_h, delta_s) in that order; add_row and nearest_neighbor_tm read it by
// index 0 and 1, so the two must not change places.
ValueResult build_nn_parameters() {
    std::vector<ValuePair> entries;
    entries.reserve(raw::nn_parameters.size());
    for (const raw::NnParameter& row : raw::nn_parameters)
        entries.emplace_back(make_str(row.key), make_tuple({table_number(row.delta_h), table_number(row.delta_s)}));
    return make_dict(std::move(entries));
}

ValueResult build_codon_table() {
    std::vector<ValuePair> entries;
    entries.reserve(raw::codon_table.size());
    for (const raw::CodonEntry& row : raw::codon_table)
        entries.emplace_back(make_str(row.codon), make_str(row.amino_acid));
    return make_dict(std::move(entries));
}

// The count comes first in this string constructor. With the arguments swapped it would still
// compile, and build a text as long as the character's code.
PyValue letter(char c) { return make_str(std::string(1, c)); }

// [SECTION] small runtime helpers of the computations

ValueResult call_method1(const PyValue& receiver, std::string_view name, PyValue arg) {
    // The argument is passed on as an array of one, which has to live until the call returns.
    PyValue args[] = {std::move(arg)};
    return tal::py::call_method(receiver, name, args);
}

// ΔH += row[0]; ΔS += row[1].
tal::PyResult<void> add_row(PyValue& dh, PyValue& ds, const PyValue& row) {
    // If the second read or addition fails, dh has already changed. Callers return the error at
    // once and drop both sums, so the half-made update is not seen.
    PyValue h = TRY(tal::py::get_item(row, make_int(0)));
    dh = TRY(tal::py::iadd_values(dh, h));
    PyValue s = TRY(tal::py::get_item(row, make_int(1)));
    ds = TRY(tal::py::iadd_values(ds, s));
    return {};
}

}  // namespace

// Builds a dict of dicts: the outer key is the letter of row i, the inner key the letter of column
// j, so a lookup gives the first residue and then the second.
ValueResult build_diwv() {
    const size_t n = raw::diwv_letters.size();
    std::vector<ValuePair> rows;
    rows.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        std::vector<ValuePair> row;
        row.reserve(n);
        for (size_t j = 0; j < n; ++j)
            row.emplace_back(letter(raw::diwv_letters[j]), make_float(raw::diwv_weights[i][j]));
        rows.emplace_back(letter(raw::diwv_letters[i]), make_dict(std::move(row)));
    }
    return make_dict(std::move(rows));
}

// Keys are tuples of two letters, and both orders of a pair get their own entry, so a lookup needs
// no swapping. With 20 letters that makes 400 entries.
ValueResult build_blosum62() {
    const size_t n = raw::blosum62_letters.size();
    std::vector<ValuePair> entries;
    entries.reserve(n * n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            entries.emplace_back(make_tuple({letter(raw::blosum62_letters[i]), letter(raw::blosum62_letters[j])}),
                                 make_float(raw::blosum62_scores[i][j]));
    return make_dict(std::move(entries));
}

// [SECTION] initialisers and accessors

#define BIO_TABLE(UPPER, lower)                                                    \
    const ValueResult* init_##lower() { return TableSlot<build_##lower>::init(); } \
    ValueResult UPPER() { return read_table<build_##lower>(); }

// The lower-case name picks both the builder and the init function: the DIWV line defines
// init_diwv() and DIWV(), both on the slot of build_diwv. The builder is the slot's template
// argument, so two tables cannot share a slot.
BIO_TABLE(AMINO_ACID_MASSES, amino_acid_masses)
BIO_TABLE(DNA_MASSES, dna_masses)
BIO_TABLE(RNA_MASSES, rna_masses)
BIO_TABLE(WATER_MASS, water_mass)
BIO_TABLE(DNA_COMPLEMENT, dna_complement)
BIO_TABLE(RNA_COMPLEMENT, rna_complement)
BIO_TABLE(RESTRICTION_ENZYMES, restriction_enzymes)
BIO_TABLE(DIWV, diwv)
BIO_TABLE(KYTE_DOOLITTLE, kyte_doolittle)
BIO_TABLE(HELIX_RESIDUES, helix_residues)
BIO_TABLE(TURN_RESIDUES, turn_residues)
BIO_TABLE(SHEET_RESIDUES, sheet_residues)
BIO_TABLE(LOG_BASES, log_bases)
BIO_TABLE(CODON_TABLE, codon_table)
#undef BIO_TABLE

const ValueResult* init_nn_parameters() { return TableSlot<build_nn_parameters>::init(); }
const ValueResult* init_blosum62() { return TableSlot<build_blosum62>::init(); }

// [SECTION] computations

ValueResult chain_mass(PyValue seq, PyValue table) {
    // The masses are gathered first and summed in one call, so a unit missing from the table ends
    // the work before any addition.
    ValueVector masses;
    if (seq.is(tal::py::Kind::Str) && seq.as<tal::py::PyStr>().is_ascii() && table.is(tal::py::Kind::Dict)) {
        // A letter's mass is looked up once: the table does not change while the chain is summed,
        // and its values are shared, as the lookup of every letter shares them.
        const std::string& letters = seq.as<tal::py::PyStr>().text;
        // Indexed by character code. The is_ascii test above keeps codes below 128 and makes one
        // byte one character, which this array and the loop both rely on.
        std::array<std::optional<PyValue>, 128> mass_of;
        masses.reserve(letters.size());
        for (char c : letters) {
            std::optional<PyValue>& mass = mass_of[static_cast<unsigned char>(c)];
            // Only the first occurrence of a letter reaches the table; for "AAG" there are two
            // lookups and three entries. A failed lookup returns from here and is not remembered.
            if (!mass) mass = TRY(tal::py::get_item(table, make_str(std::string(1, c))));
            masses.push_back(*mass);
        }
    } else {
        // The general path takes other sequences and tables, and does one lookup per item, with
        // the item itself as the key.
        ValueVector items = TRY(tal::py::collect_items(seq));
        masses.reserve(items.size());
        for (const PyValue& item : items) masses.push_back(TRY(tal::py::get_item(table, item)));
    }
    PyValue total = TRY(tal::py::builtin_sum(tal::py::make_list(std::move(masses))));
    PyValue n = TRY(tal::py::builtin_len(seq));
    // A chain of n units has n - 1 bonds, so three units lose two waters.
    PyValue bonds = TRY(tal::py::sub_values(n, make_int(1)));
    PyValue water = TRY(WATER_MASS());
    PyValue removed = TRY(tal::py::mul_values(bonds, water));
    return tal::py::sub_values(total, removed);
}

ValueResult complement_dna(const PyValue& text) {
    const ValueResult* table = init_dna_complement();
    if (table == nullptr) table_read_after_release();
    PyValue map = TRY(*table);
    PyValue complemented = TRY(call_method1(text, "translate", map));
    // A step of -1 with open ends reverses the text: "AAC" is complemented to "TTG" and comes back
    // as "GTT".
    return tal::py::slice_value(complemented, std::nullopt, std::nullopt, -1);
}

ValueResult translate_codons(PyValue seq, PyValue table, PyValue truncate) {
    ValueVector letters;
    PyValue length = TRY(tal::py::builtin_len(seq));
    int64_t n = length.as_int();
    // A length that is no multiple of three leaves a short last slice: with 7 letters, i = 6 gives
    // one letter. It is looked up like a codon, so a table without it ends the translation with
    // the lookup's error.
    for (int64_t i = 0; i < n; i += 3) {
        PyValue codon = TRY(tal::py::slice_value(seq, i, i + 3, std::nullopt));
        letters.push_back(TRY(tal::py::get_item(table, codon)));
    }
    PyValue protein = TRY(call_method1(make_str(""), "join", tal::py::make_list(std::move(letters))));
    if (tal::py::truth_value(truncate)) {
        // Tested before index is called, because index fails on a text without the sought letter,
        // while a protein without a stop has to come back whole.
        bool has_stop = TRY(tal::py::contains(protein, make_str("*")));
        if (has_stop) {
            PyValue stop = TRY(call_method1(protein, "index", make_str("*")));
            // The end of a slice is exclusive, so the stop itself goes too: "MK*A" has its stop at
            // index 2 and gives "MK".
            return tal::py::slice_value(protein, std::nullopt, stop.as_int(), std::nullopt);
        }
    }
    return protein;
}

// Adds up enthalpy in dh and entropy in ds from the table's rows (start, ends, neighbouring pairs,
// symmetry), corrects ds for salt when asked, and solves for the temperature at the end.
ValueResult nearest_neighbor_tm(PyValue seq, PyValue Na, PyValue dnac1, PyValue dnac2, PyValue salt_correction) {
    const ValueResult* complement = init_dna_complement();
    if (complement == nullptr) table_read_after_release();
    PyValue complement_map = TRY(*complement);
    // Complemented but not reversed, so position i of partner faces position i of seq; the pair
    // keys below depend on it.
    PyValue partner = TRY(call_method1(seq, "translate", complement_map));
    PyValue dh = make_float(0.0);
    PyValue ds = make_float(0.0);
    const ValueResult* stored = init_nn_parameters();
    if (stored == nullptr) table_read_after_release();
    PyValue table = TRY(*stored);
    auto row = [&table](const char* key) { return tal::py::get_item(table, make_str(key)); };

    TRY(add_row(dh, ds, TRY(row("init"))));
    bool has_g = TRY(tal::py::contains(seq, make_str("G")));
    bool has_gc = has_g;
    if (!has_gc) has_gc = TRY(tal::py::contains(seq, make_str("C")));
    TRY(add_row(dh, ds, TRY(row(has_gc ? "init_oneG/C" : "init_allA/T"))));
    PyValue starts_t = TRY(call_method1(seq, "startswith", make_str("T")));
    if (tal::py::truth_value(starts_t)) TRY(add_row(dh, ds, TRY(row("init_5T/A"))));
    // An A at the end of seq faces a T at the 5' start of the partner strand, hence the same row
    // as for a leading T. "TGCA" meets both tests and gets the row twice.
    PyValue ends_a = TRY(call_method1(seq, "endswith", make_str("A")));
    if (tal::py::truth_value(ends_a)) TRY(add_row(dh, ds, TRY(row("init_5T/A"))));

    // An empty seq has no item 0 and stops here with the subscript's error.
    PyValue first = TRY(tal::py::get_item(seq, make_int(0)));
    PyValue last = TRY(tal::py::get_item(seq, make_int(-1)));
    PyValue ends = TRY(tal::py::add_values(first, last));
    // Counts over the first and last letter joined: "ACGT" gives "AT", so at is 2 and gc is 0. A
    // single letter is both ends and counts twice.
    PyValue count_a = TRY(call_method1(ends, "count", make_str("A")));
    PyValue count_t = TRY(call_method1(ends, "count", make_str("T")));
    PyValue at = TRY(tal::py::add_values(count_a, count_t));
    PyValue count_g = TRY(call_method1(ends, "count", make_str("G")));
    PyValue count_c = TRY(call_method1(ends, "count", make_str("C")));
    PyValue gc = TRY(tal::py::add_values(count_g, count_c));
    PyValue init_at = TRY(row("init_A/T"));
    PyValue init_gc = TRY(row("init_G/C"));
    auto add_product = [](PyValue& sum, const PyValue& terms, int64_t index,
                          const PyValue& count) -> tal::PyResult<void> {
        PyValue term = TRY(tal::py::get_item(terms, make_int(index)));
        PyValue product = TRY(tal::py::mul_values(term, count));
        sum = TRY(tal::py::iadd_values(sum, product));
        return {};
    };
    TRY(add_product(dh, init_at, 0, at));
    TRY(add_product(ds, init_at, 1, at));
    TRY(add_product(dh, init_gc, 0, gc));
    TRY(add_product(ds, init_gc, 1, gc));

    PyValue length = TRY(tal::py::builtin_len(seq));
    int64_t n = length.as_int();
    const PyValue slash = make_str("/");
    // Takes overlapping pairs, so n letters give n - 1 steps and one letter gives none.
    for (int64_t i = 0; i + 2 <= n; ++i) {
        PyValue step = TRY(tal::py::slice_value(seq, i, i + 2, std::nullopt));
        PyValue key = TRY(tal::py::add_values(step, slash));
        PyValue pair = TRY(tal::py::slice_value(partner, i, i + 2, std::nullopt));
        key = TRY(tal::py::add_values(key, pair));
        bool known = TRY(tal::py::contains(table, key));
        // The table may list a pair from the other strand's side: "GT/CA" read backwards is
        // "AC/TG", the same two base pairs. If the reversed key is missing too, the lookup below
        // fails.
        if (!known) key = TRY(tal::py::slice_value(key, std::nullopt, std::nullopt, -1));
        TRY(add_row(dh, ds, TRY(tal::py::get_item(table, key))));
    }

    PyValue reverse_complement = TRY(complement_dna(seq));
    bool self_complementary = tal::py::values_equal(seq, reverse_complement);
    PyValue k;
    // The factor 1e-9 turns nM into mol/l. A self-complementary strand such as "GAATTC" pairs with
    // itself, so dnac1 counts alone and the symmetry row is added; otherwise 25 and 25 nM give 25
    // - 12.5 = 12.5 nM.
    if (self_complementary) {
        k = TRY(tal::py::mul_values(dnac1, make_float(1e-9)));
        TRY(add_row(dh, ds, TRY(row("sym"))));
    } else {
        PyValue half = TRY(tal::py::truediv_values(dnac2, make_float(2.0)));
        PyValue difference = TRY(tal::py::sub_values(dnac1, half));
        k = TRY(tal::py::mul_values(difference, make_float(1e-9)));
    }
    if (tal::py::truth_value(salt_correction)) {
        PyValue stacks = TRY(tal::py::sub_values(length, make_int(1)));
        PyValue factor = TRY(tal::py::mul_values(make_float(0.368), stacks));
        // From mM to mol/l before the logarithm. For Na = 50 and ten letters the correction is
        // 0.368 * 9 * ln(0.05), about -9.92.
        PyValue molar = TRY(tal::py::mul_values(Na, make_float(0.001)));
        PyValue ln_na = TRY(tal::py::math_call("log", molar));
        PyValue correction = TRY(tal::py::mul_values(factor, ln_na));
        ds = TRY(tal::py::iadd_values(ds, correction));
    }
    // The factor 1000 brings dh from kcal to cal, the unit of ds and of the gas constant 1.987.
    // Subtracting 273.15 below turns kelvin into degrees Celsius.
    PyValue numerator = TRY(tal::py::mul_values(make_int(1000), dh));
    PyValue ln_k = TRY(tal::py::math_call("log", k));
    PyValue r_ln_k = TRY(tal::py::mul_values(make_float(1.987), ln_k));
    PyValue denominator = TRY(tal::py::add_values(ds, r_ln_k));
    PyValue kelvin = TRY(tal::py::truediv_values(numerator, denominator));
    return tal::py::sub_values(kelvin, make_float(273.15));
}

ValueResult blosum62_score(PyValue a, PyValue b) {
    const ValueResult* stored = init_blosum62();
    if (stored == nullptr) table_read_after_release();
    PyValue table = TRY(*stored);
    PyValue key = make_tuple({std::move(a), std::move(b)});
    return tal::py::get_item(table, key);
}

ValueResult blosum62_pair_score_once(std::span<const PyValue> args) {
    // Arguments past the second are ignored. A missing one becomes a default PyValue, which then
    // takes part in the key like a letter would.
    PyValue first = args.size() >= 1 ? args[0] : PyValue();
    PyValue second = args.size() >= 2 ? args[1] : PyValue();
    return blosum62_score(std::move(first), std::move(second));
}

// Wraps the lookup as a callable value, the form in which the alignment engine takes its scorer.
PyValue blosum62_pair_score() { return make_function(blosum62_pair_score_once); }

}  // namespace bio::tables
