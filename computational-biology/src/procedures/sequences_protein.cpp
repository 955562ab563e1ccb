// The weighing, melting, charge, protein-scale and distance procedures. Each step is one runtime
// operation in the order the method gives it: the printed digits depend on that order.
#include "procedures/sequences_protein.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "framework/dispatch.hpp"
#include "framework/function_value.hpp"
#include "framework/validators.hpp"
#include "numerics/range.hpp"
#include "numerics/root.hpp"
#include "procedures/letter_codes.hpp"
#include "procedures/sequence_check.hpp"
#include "tables/table_slot.hpp"
#include "tables/tables.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/containers.hpp"
#include "tal/py/iter.hpp"
#include "tal/py/methods.hpp"
#include "tal/py/ops.hpp"

namespace bio {

namespace msg {
constexpr std::string_view molecule_choice = "molecule must be DNA or RNA";
constexpr std::string_view strands_choice = "strands must be single or double";
constexpr std::string_view too_few_bases = "the sequence needs at least 2 bases";
constexpr std::string_view dnac2_negative = "dnac2 must be zero or positive";
constexpr std::string_view dnac1_too_small = "dnac1 must exceed dnac2/2 (k = c1 - c2/2 must be positive)";
// The salt and strand terms take the logarithm of a molar concentration: one so small that it
// comes out as 0 mol/L has no logarithm.
constexpr std::string_view na_underflow = "Na is too small: in mol/L it comes out as 0, which has no logarithm";
constexpr std::string_view k_underflow =
    "dnac1 - dnac2/2 is too small: in mol/L it comes out as 0, which has no logarithm";
constexpr std::string_view ph_range = "pH must lie between 0 and 14";
constexpr std::string_view too_few_residues = "the protein needs at least 2 residues";
constexpr std::string_view pair_unaligned = "the two aligned sequences must have the same length";
constexpr std::string_view pair_too_long = "sequences too long (length product at most 4 000 000)";
}  // namespace msg

namespace {

using tal::py::make_bool;
using tal::py::make_dict;
using tal::py::make_float;
using tal::py::make_int;
using tal::py::make_list;
using tal::py::make_str;
using tal::py::make_tuple;
using tal::py::ValuePair;
using tal::py::ValueVector;

PyValue text(const char* s) { return make_str(s); }

// Wraps a plain condition and text as the runtime values that require takes. Callers put it inside
// TRY, so a failed rule ends the procedure before any later step runs.
ValueResult require_that(bool cond, std::string_view message) {
    return require(make_bool(cond), make_str(std::string(message)));
}

// seq.count(letter)
ValueResult count_of(const PyValue& seq, const PyValue& letter) {
    // A letter that does not occur counts 0, so callers need no membership test first.
    PyValue args[] = {letter};
    return tal::py::call_method(seq, "count", args);
}
ValueResult count_of(const PyValue& seq, const char* letter) { return count_of(seq, text(letter)); }

// One (key, value) pair appended to a list of pairs that becomes a dict later.
void push_value_pair(std::vector<ValuePair>& pairs, PyValue key, PyValue value) {
    pairs.emplace_back(std::move(key), std::move(value));
}

ValueResult one_entry(const char* key, PyValue value) { return make_dict({{text(key), std::move(value)}}); }

}  // namespace

// [SECTION] masses and extinction

ValueResult compute_bio_nucleic_acid_mass(PyValue seq, PyValue molecule, PyValue strands) {
    // The molecule is checked before the sequence because it is then passed on as the sequence
    // kind, and a kind text that check_sequence does not know would fall back to the letters-only
    // rule.
    bool molecule_ok = TRY(tal::py::contains(make_tuple({text("DNA"), text("RNA")}), molecule));
    TRY(require_that(molecule_ok, msg::molecule_choice));
    bool strands_ok = TRY(tal::py::contains(make_tuple({text("single"), text("double")}), strands));
    TRY(require_that(strands_ok, msg::strands_choice));
    PyValue s = TRY(check_sequence(seq, text("seq"), molecule));
    // One flag picks both the mass table and the complement map, so the two cannot disagree.
    bool dna = tal::py::values_equal(molecule, text("DNA"));
    PyValue table = TRY(dna ? tables::DNA_MASSES() : tables::RNA_MASSES());
    PyValue mass = TRY(tables::chain_mass(s, table));
    if (tal::py::values_equal(strands, text("double"))) {
        PyValue map = TRY(dna ? tables::DNA_COMPLEMENT() : tables::RNA_COMPLEMENT());
        PyValue args[] = {map};
        // The partner strand is made letter by letter and is not reversed: AAC gives TTG. It is
        // weighed as a chain of its own with the same table, so whatever chain_mass adds per chain
        // is counted for both strands.
        PyValue other = TRY(tal::py::call_method(s, "translate", args));
        PyValue other_mass = TRY(tables::chain_mass(other, table));
        mass = TRY(tal::py::iadd_values(mass, other_mass));
    }
    return tidy_outputs(TRY(one_entry("mass", mass)));
}

ValueResult compute_bio_protein_mass(PyValue seq) {
    PyValue s = TRY(check_sequence(seq, text("seq"), text("PROTEIN")));
    PyValue table = TRY(tables::AMINO_ACID_MASSES());
    PyValue mass = TRY(tables::chain_mass(s, table));
    return tidy_outputs(TRY(one_entry("mass", mass)));
}

// Works from three letter counts. With W = 1, Y = 2 and C = 3, eps_reduced is 5500 + 2980 = 8480
// and eps_cystines is 8480 + 125 = 8605; each is then divided by the same chain mass.
ValueResult compute_bio_protein_extinction(PyValue seq) {
    PyValue s = TRY(check_sequence(seq, text("seq"), text("PROTEIN")));
    PyValue w = TRY(count_of(s, "W"));
    PyValue a = TRY(tal::py::mul_values(make_int(5500), w));
    PyValue y = TRY(count_of(s, "Y"));
    PyValue b = TRY(tal::py::mul_values(make_int(1490), y));
    PyValue eps_reduced = TRY(tal::py::add_values(a, b));
    PyValue c = TRY(count_of(s, "C"));
    // Two C residues make one cystine, so floor division drops an odd one: 3 gives 1, and 1 gives
    // 0.
    PyValue cystines = TRY(tal::py::floordiv_values(c, make_int(2)));
    PyValue bonus = TRY(tal::py::mul_values(cystines, make_int(125)));
    PyValue eps_cystines = TRY(tal::py::add_values(eps_reduced, bonus));
    PyValue table = TRY(tables::AMINO_ACID_MASSES());
    PyValue mass = TRY(tables::chain_mass(s, table));
    PyValue abs_reduced = TRY(tal::py::truediv_values(eps_reduced, mass));
    PyValue abs_cystines = TRY(tal::py::truediv_values(eps_cystines, mass));
    return tidy_outputs(make_dict({{text("eps_reduced"), eps_reduced},
                                   {text("eps_cystines"), eps_cystines},
                                   {text("abs_reduced"), abs_reduced},
                                   {text("abs_cystines"), abs_cystines}}));
}

// [SECTION] melting temperatures

ValueResult compute_bio_tm_wallace(PyValue seq) {
    // The result is 2 for each A or T plus 4 for each G or C: ATGC gives 2 x 2 + 4 x 2 = 12.
    // Counts and weights are ints, so tm stays an int.
    PyValue s = TRY(check_sequence(seq, text("seq"), text("DNA")));
    PyValue a = TRY(count_of(s, "A"));
    PyValue t = TRY(count_of(s, "T"));
    PyValue at = TRY(tal::py::add_values(a, t));
    PyValue g = TRY(count_of(s, "G"));
    PyValue c = TRY(count_of(s, "C"));
    PyValue gc = TRY(tal::py::add_values(g, c));
    PyValue weak = TRY(tal::py::mul_values(make_int(2), at));
    PyValue strong = TRY(tal::py::mul_values(make_int(4), gc));
    PyValue tm = TRY(tal::py::add_values(weak, strong));
    return one_entry("tm", tm);
}

// Nearly all of this body guards the formula's domain. The concentrations derived here serve only
// to refuse bad inputs; nearest_neighbor_tm gets Na, dnac1 and dnac2 as the caller gave them, so a
// change to how it derives its logarithm terms must be matched in these checks.
ValueResult compute_bio_tm_nearest_neighbor(PyValue seq, PyValue Na, PyValue dnac1, PyValue dnac2) {
    PyValue s = TRY(check_sequence(seq, text("seq"), text("DNA")));
    PyValue n = TRY(tal::py::builtin_len(s));
    bool long_enough = TRY(tal::py::less_equal(make_int(2), n));
    TRY(require_that(long_enough, msg::too_few_bases));
    TRY(check_positive(text("Na"), make_tuple({Na})));
    TRY(check_positive(text("dnac1"), make_tuple({dnac1})));
    TRY(check_finite(text("dnac2"), make_tuple({dnac2})));
    bool non_negative = TRY(tal::py::less_equal(make_int(0), dnac2));
    TRY(require_that(non_negative, msg::dnac2_negative));
    PyValue reverse = TRY(tables::complement_dna(s));
    // A sequence equal to its own reverse complement, such as GAATTC, pairs with itself. The
    // second strand's concentration then plays no part in the checks below.
    bool self_comp = tal::py::values_equal(s, reverse);
    // For a self-complementary sequence the concentration tested is dnac1 itself, which
    // check_positive has already passed.
    bool k_positive = self_comp;
    if (!self_comp) {
        PyValue half = TRY(tal::py::truediv_values(dnac2, make_int(2)));
        // The comparison is strict: dnac1 = 10 with dnac2 = 20 gives a half of 10 and is refused,
        // while dnac2 = 19 gives 9.5 and passes.
        k_positive = TRY(tal::py::less_than(half, dnac1));
    }
    TRY(require_that(k_positive, msg::dnac1_too_small));
    // A positive Na can still fail here: the smallest doubles round to 0 when multiplied by 0.001,
    // so the product is tested as well as the input.
    PyValue molar_na = TRY(tal::py::mul_values(Na, make_float(0.001)));
    bool na_above_zero = TRY(tal::py::less_than(make_int(0), molar_na));
    TRY(require_that(na_above_zero, msg::na_underflow));
    PyValue strands = dnac1;
    if (!self_comp) {
        PyValue half = TRY(tal::py::truediv_values(dnac2, make_float(2.0)));
        strands = TRY(tal::py::sub_values(dnac1, half));
    }
    // The same underflow test for the strand term. With dnac1 = 25 and dnac2 = 25 for a sequence
    // that is not self-complementary, strands is 12.5 and the product about 1.25e-8.
    PyValue molar_k = TRY(tal::py::mul_values(strands, make_float(1e-9)));
    bool k_above_zero = TRY(tal::py::less_than(make_int(0), molar_k));
    TRY(require_that(k_above_zero, msg::k_underflow));
    PyValue tm = TRY(tables::nearest_neighbor_tm(s, Na, dnac1, dnac2, make_bool(true)));
    return tidy_outputs(TRY(one_entry("tm", tm)));
}

// [SECTION] net charge and isoelectric point

namespace {

// The entries keep their listed order in the dict, and partial_charges adds the groups in that
// order, so reordering a list below can change the last digits of a charge.
ValueResult build_pk_table(std::initializer_list<std::pair<const char*, double>> entries) {
    std::vector<ValuePair> pairs;
    for (const auto& [key, pk] : entries) pairs.emplace_back(text(key), make_float(pk));
    return make_dict(std::move(pairs));
}
// Nterm here, like Cterm in the negative table, is only the default; net_charge replaces it when
// the end residue has an entry in the terminal tables.
ValueResult build_positive_pk() { return build_pk_table({{"Nterm", 7.5}, {"K", 10.0}, {"R", 12.0}, {"H", 5.98}}); }
ValueResult build_negative_pk() {
    return build_pk_table({{"Cterm", 3.55}, {"D", 4.05}, {"E", 4.45}, {"C", 9.0}, {"Y", 10.0}});
}
// Keyed by the first residue of the chain, unlike the two tables above, which are keyed by group.
ValueResult build_n_terminal_pk() {
    return build_pk_table({{"A", 7.59}, {"M", 7.0}, {"S", 6.93}, {"P", 8.36}, {"T", 6.82}, {"V", 7.44}, {"E", 7.7}});
}
ValueResult build_c_terminal_pk() { return build_pk_table({{"D", 4.55}, {"E", 4.75}}); }

// One side of the charge sum: count x 1 / (10 ** difference + 1), difference pH - pK for the
// positive groups and pK - pH for the negative ones.
ValueResult partial_charges(const PyValue& groups, const PyValue& counts, const PyValue& pH, bool positive_side) {
    // At pH = pK the difference is 0, so a group counts 1 / (1 + 1) = 0.5 on either side. One pH
    // unit above its pK a positive group counts 1 / 11, about 0.09, and a negative one 1 / 1.1,
    // about 0.91.
    PyValue total = make_float(0.0);
    PyValue items = TRY(tal::py::call_method(groups, "items", {}));
    ValueVector pairs = TRY(tal::py::collect_items(items));
    for (const PyValue& pair : pairs) {
        const ValueVector& kv = pair.as<tal::py::PyTuple>().items;
        const PyValue& group = kv[0];
        const PyValue& pk = kv[1];
        PyValue d = TRY(positive_side ? tal::py::sub_values(pH, pk) : tal::py::sub_values(pk, pH));
        PyValue p = TRY(tal::py::pow_values(make_int(10), d));
        PyValue s = TRY(tal::py::add_values(p, make_float(1.0)));
        PyValue q = TRY(tal::py::truediv_values(make_float(1.0), s));
        // The counts must hold a key for each group in the table, with a zero count where the
        // residue is absent; a missing key ends the sum with an error.
        PyValue n = TRY(tal::py::get_item(counts, group));
        PyValue t = TRY(tal::py::mul_values(n, q));
        total = TRY(tal::py::add_values(total, t));
    }
    return total;
}

}  // namespace

ValueResult POSITIVE_PK() { return tables::read_table<build_positive_pk>(); }
ValueResult NEGATIVE_PK() { return tables::read_table<build_negative_pk>(); }
ValueResult N_TERMINAL_PK() { return tables::read_table<build_n_terminal_pk>(); }
ValueResult C_TERMINAL_PK() { return tables::read_table<build_c_terminal_pk>(); }

// Adds up the positive side, then the negative side, and returns their difference. The sequence
// must be upper-case and hold at least one letter, since its first and last residues are read;
// both callers pass the text that check_sequence returned.
ValueResult net_charge(const PyValue& seq, const PyValue& pH) {
    // Fresh dicts are made because the terminal entries are overwritten below. Writing into the
    // tables themselves would carry one sequence's end values into the next call.
    PyValue pos = TRY(tal::py::builtin_dict(TRY(POSITIVE_PK()), {}));
    PyValue neg = TRY(tal::py::builtin_dict(TRY(NEGATIVE_PK()), {}));
    PyValue n_terminal = TRY(N_TERMINAL_PK());
    PyValue first = TRY(tal::py::get_item(seq, make_int(0)));
    // A chain starting with M takes 7.0 for Nterm; one starting with G has no entry and keeps the
    // default 7.5.
    if (TRY(tal::py::contains(n_terminal, first))) {
        PyValue pk = TRY(tal::py::get_item(n_terminal, first));
        TRY(tal::py::set_item(pos, text("Nterm"), pk));
    }
    PyValue c_terminal = TRY(C_TERMINAL_PK());
    PyValue last = TRY(tal::py::get_item(seq, make_int(-1)));
    // Only D and E have entries: a chain ending in D takes 4.55, and one ending in K keeps the
    // default 3.55.
    if (TRY(tal::py::contains(c_terminal, last))) {
        PyValue pk = TRY(tal::py::get_item(c_terminal, last));
        TRY(tal::py::set_item(neg, text("Cterm"), pk));
    }
    PyValue counts = make_dict({});
    // These seven letters are the side-chain groups of the two pK tables together. A residue added
    // to either table must be added here too, or its lookup in partial_charges fails.
    ValueVector letters = TRY(tal::py::collect_items(text("KRHDECY")));
    for (const PyValue& c : letters) {
        PyValue n = TRY(count_of(seq, c));
        PyValue as_float = TRY(tal::py::builtin_float(n));
        TRY(tal::py::set_item(counts, c, as_float));
    }
    // The sequence is treated as a single chain, so each terminus counts exactly once whatever the
    // residues are.
    TRY(tal::py::set_item(counts, text("Nterm"), make_float(1.0)));
    TRY(tal::py::set_item(counts, text("Cterm"), make_float(1.0)));
    PyValue positive = TRY(partial_charges(pos, counts, pH, true));
    PyValue negative = TRY(partial_charges(neg, counts, pH, false));
    return tal::py::sub_values(positive, negative);
}

ValueResult compute_bio_protein_net_charge(PyValue seq, PyValue pH) {
    PyValue s = TRY(check_sequence(seq, text("seq"), text("PROTEIN")));
    TRY(check_finite(text("pH"), make_tuple({pH})));
    // Both ends are allowed, so 0 and 14 pass. The upper bound is tested only once the lower one
    // holds.
    bool in_range = TRY(tal::py::less_equal(make_int(0), pH));
    if (in_range) in_range = TRY(tal::py::less_equal(pH, make_int(14)));
    TRY(require_that(in_range, msg::ph_range));
    PyValue charge = TRY(net_charge(s, pH));
    return tidy_outputs(TRY(one_entry("charge", charge)));
}

// Searches for the pH at which net_charge crosses zero. As pH rises each positive term falls and
// each negative term grows, so the charge only goes down and there is at most one crossing to
// find.
ValueResult compute_bio_isoelectric_point(PyValue seq) {
    PyValue s = TRY(check_sequence(seq, text("seq"), text("PROTEIN")));
    // The function value holds its own reference to the validated sequence.
    PyValue charge_at_ph = make_function([captured = s](std::span<const PyValue> args) -> ValueResult {
        // Only the first argument, the trial pH, is used; a call with none breaks the contract of
        // this function value.
        TAL_VERIFY(!args.empty());
        return net_charge(captured, args[0]);
    });
    // The bracket spans the same 0 to 14 that the net charge procedure accepts for pH.
    PyValue pI = TRY(bisect_root(charge_at_ph, make_float(0.0), make_float(14.0), make_int(400)));
    // Computed directly at pH 7 and independent of the root found above.
    PyValue charge_at_7 = TRY(net_charge(s, make_float(7.0)));
    return tidy_outputs(make_dict({{text("pI"), pI}, {text("charge_at_7"), charge_at_7}}));
}

// [SECTION] composition and aromaticity

ValueResult compute_bio_amino_acid_composition(PyValue seq) {
    PyValue s = TRY(check_sequence(seq, text("seq"), text("PROTEIN")));
    PyValue alphabet = TRY(AMINO_ACIDS());
    ValueVector letters = TRY(tal::py::collect_items(alphabet));
    PyValue length = TRY(tal::py::builtin_len(s));
    std::vector<ValuePair> pairs;
    // Walks the whole alphabet, not the residues present, so a residue that does not occur still
    // gets an entry of 0.0.
    for (const PyValue& aa : letters) {
        PyValue n = TRY(count_of(s, aa));
        // Multiplies by 100 before dividing by the length; dividing first could round differently.
        PyValue scaled = TRY(tal::py::mul_values(make_float(100.0), n));
        PyValue share = TRY(tal::py::truediv_values(scaled, length));
        pairs.emplace_back(aa, share);
    }
    PyValue percent = make_dict(std::move(pairs));
    PyValue values = TRY(tal::py::call_method(percent, "values", {}));
    PyValue value_list = make_list(TRY(tal::py::collect_items(values)));
    // The list is passed as one iterable argument, so this is the largest of its items.
    PyValue best = TRY(tal::py::min_max(std::span<const PyValue>(&value_list, 1), true));
    ValueVector tied;
    for (const PyValue& aa : letters) {
        PyValue share = TRY(tal::py::get_item(percent, aa));
        // Exact equality is enough for ties: equal counts go through the same two operations with
        // the same length and so give the same float.
        if (tal::py::values_equal(share, best)) tied.push_back(aa);
    }
    PyValue tied_list = make_list(std::move(tied));
    // The smallest letter wins a tie: AAGG gives 50.0 for both A and G, and A is reported.
    PyValue most_common = TRY(tal::py::min_max(std::span<const PyValue>(&tied_list, 1), false));
    return tidy_outputs(
        make_dict({{text("percent"), percent}, {text("most_common"), most_common}, {text("length"), length}}));
}

// Counts F, W and Y over the whole length: FWYA gives a count of 3 and a fraction of 0.75.
ValueResult compute_bio_aromaticity(PyValue seq) {
    PyValue s = TRY(check_sequence(seq, text("seq"), text("PROTEIN")));
    PyValue f = TRY(count_of(s, "F"));
    PyValue w = TRY(count_of(s, "W"));
    PyValue fw = TRY(tal::py::add_values(f, w));
    PyValue y = TRY(count_of(s, "Y"));
    PyValue n = TRY(tal::py::add_values(fw, y));
    PyValue length = TRY(tal::py::builtin_len(s));
    PyValue fraction = TRY(tal::py::truediv_values(n, length));
    return make_dict({{text("aromaticity"), fraction}, {text("aromatic_count"), n}});
}

// [SECTION] hydropathy, instability and secondary-structure fractions

ValueResult compute_bio_gravy(PyValue seq) {
    PyValue s = TRY(check_sequence(seq, text("seq"), text("PROTEIN")));
    PyValue table = TRY(tables::KYTE_DOOLITTLE());
    ValueVector residues = TRY(tal::py::collect_items(s));
    ValueVector scores;
    scores.reserve(residues.size());
    // Scores are gathered in sequence order, one per residue, so repeated residues weigh in each
    // time and the total over the length is the mean.
    for (const PyValue& a : residues) scores.push_back(TRY(tal::py::get_item(table, a)));
    PyValue total = TRY(tal::py::builtin_sum(make_list(std::move(scores))));
    PyValue length = TRY(tal::py::builtin_len(s));
    PyValue gravy = TRY(tal::py::truediv_values(total, length));
    return tidy_outputs(TRY(one_entry("gravy", gravy)));
}

ValueResult compute_bio_instability_index(PyValue seq) {
    PyValue s = TRY(check_sequence(seq, text("seq"), text("PROTEIN")));
    PyValue length = TRY(tal::py::builtin_len(s));
    // The index is a sum over neighbouring pairs, and a single residue has none.
    bool long_enough = TRY(tal::py::less_equal(make_int(2), length));
    TRY(require_that(long_enough, msg::too_few_residues));
    PyValue diwv = TRY(tables::DIWV());
    PyValue total = make_float(0.0);
    // The residues are read once: indexing a text by position walks it from the start each time.
    ValueVector residues = TRY(tal::py::collect_items(s));
    // A sequence of n residues has n - 1 overlapping pairs: MKV gives MK and KV. The loop reads i
    // + 1, so it must stop one short of the last residue.
    int64_t pairs = length.as_int() - 1;
    for (int64_t i = 0; i < pairs; ++i) {
        const PyValue& x = residues[static_cast<size_t>(i)];
        const PyValue& y = residues[static_cast<size_t>(i + 1)];
        // The first residue picks the row and the second the entry within it, so MK and KM are
        // separate lookups.
        PyValue row = TRY(tal::py::get_item(diwv, x));
        PyValue weight = TRY(tal::py::get_item(row, y));
        total = TRY(tal::py::add_values(total, weight));
    }
    // The scale divides by the number of residues, not of pairs, and is formed before it
    // multiplies the total; another order could change the last digits.
    PyValue scale = TRY(tal::py::truediv_values(make_float(10.0), length));
    PyValue index = TRY(tal::py::mul_values(scale, total));
    return tidy_outputs(TRY(one_entry("index", index)));
}

ValueResult compute_bio_secondary_structure_fraction(PyValue seq, PyValue order) {
    PyValue s = TRY(check_sequence(seq, text("seq"), text("PROTEIN")));
    // The group order is fixed as helix, turn, sheet, and the caller's names are attached purely
    // by position. Changing this order would put fractions under the wrong names.
    PyValue groups = make_tuple(
        {TRY(tables::HELIX_RESIDUES()), TRY(tables::TURN_RESIDUES()), TRY(tables::SHEET_RESIDUES())});
    std::vector<ValuePair> pairs;
    PyValue zip_args[] = {order, groups};
    // Zipping stops at the shorter side, so an order holding two names yields only the first two
    // groups.
    PyValue zipped = TRY(tal::py::builtin_zip(zip_args));
    ValueVector named_groups = TRY(tal::py::collect_items(zipped));
    PyValue length = TRY(tal::py::builtin_len(s));
    for (const PyValue& item : named_groups) {
        const ValueVector& ng = item.as<tal::py::PyTuple>().items;
        ValueVector letters = TRY(tal::py::collect_items(ng[1]));
        ValueVector counts;
        // Each group is counted on its own against the full sequence, so nothing forces the
        // fractions to add up to 1.
        for (const PyValue& r : letters) counts.push_back(TRY(count_of(s, r)));
        PyValue n = TRY(tal::py::builtin_sum(make_list(std::move(counts))));
        PyValue fraction = TRY(tal::py::truediv_values(n, length));
        push_value_pair(pairs, ng[0], fraction);
    }
    return make_dict(std::move(pairs));
}

// [SECTION] Hamming and edit distances

ValueResult compute_bio_hamming_distance(PyValue seq1, PyValue seq2) {
    // The ANY kind accepts any letters, and the returned text is upper-cased, so the comparison
    // below ignores case.
    PyValue s1 = TRY(check_sequence(seq1, text("seq1"), text("ANY")));
    PyValue s2 = TRY(check_sequence(seq2, text("seq2"), text("ANY")));
    PyValue n1 = TRY(tal::py::builtin_len(s1));
    PyValue n2 = TRY(tal::py::builtin_len(s2));
    TRY(require_that(tal::py::values_equal(n1, n2), msg::pair_unaligned));
    // Stands after the last input check and before the costly work, so a checking run reports the
    // same input errors as a full run but returns an empty value.
    if (only_checking_inputs()) return PyValue();
    PyValue zip_args[] = {s1, s2};
    PyValue zipped = TRY(tal::py::builtin_zip(zip_args));
    ValueVector sites = TRY(tal::py::collect_items(zipped));
    ValueVector ones;
    for (const PyValue& site : sites) {
        const ValueVector& xy = site.as<tal::py::PyTuple>().items;
        // Only differing sites add a 1: GATTACA against GACTATA differs at the third and sixth
        // letters, giving 2 mismatches, a p_distance of 2/7 and an identity of 5/7.
        if (!tal::py::values_equal(xy[0], xy[1])) ones.push_back(make_int(1));
    }
    PyValue mismatches = TRY(tal::py::builtin_sum(make_list(std::move(ones)), make_int(0)));
    PyValue p_distance = TRY(tal::py::truediv_values(mismatches, n1));
    PyValue same = TRY(tal::py::sub_values(n1, mismatches));
    PyValue identity = TRY(tal::py::truediv_values(same, n1));
    return make_dict(
        {{text("mismatches"), mismatches}, {text("p_distance"), p_distance}, {text("identity"), identity}});
}

// The last row's value of the unit-cost table (D[i][j] the least of D[i-1][j] + 1, D[i][j-1] + 1 and
// D[i-1][j-1] + 1 for unequal letters, + 0 for equal ones; D[i][0] = i, D[0][j] = j) between the
// letter codes `text` and `pattern`, by the columns' differences held as bits, 64 rows of a column
// in a word (Myers' bit-vector method in Hyyrö's form for the edit distance): the same numbers as
// the table cell by cell, a word's worth of cells in a few operations.
int64_t bit_parallel_edit_distance(const std::vector<uint32_t>& text, const std::vector<uint32_t>& pattern,
                                   size_t letters) {
    const size_t m = pattern.size();
    // Against an empty pattern each text letter is one insertion. Returning here also keeps m - 1
    // below from wrapping round.
    if (m == 0) return static_cast<int64_t>(text.size());
    // Rounds up to whole words: 64 rows need one word, 65 need two.
    const size_t blocks = (m + 63) / 64;
    // Where each letter stands in the pattern, a bit a row.
    std::vector<uint64_t> equal(letters * blocks, 0);
    // Each letter owns a run of blocks words, so a code must be below letters. Row 70 lands in the
    // letter's second word, at bit 6.
    for (size_t r = 0; r < m; ++r) equal[pattern[r] * blocks + r / 64] |= uint64_t{1} << (r % 64);
    // The vertical differences of the current column, +1 and -1 as two bit sets: the first column
    // (D[i][0] = i) rises by one at every row.
    std::vector<uint64_t> plus(blocks, ~uint64_t{0}), minus(blocks, 0);
    // Marks row m inside the final word: for m = 70 it is bit 5. Bits above it do not stand for
    // rows, but carries and shifts only move upwards, so they cannot disturb the rows that count.
    const uint64_t last_row = uint64_t{1} << ((m - 1) % 64);
    // Holds the bottom cell of the current column, which starts as D[m][0] = m.
    int64_t score = static_cast<int64_t>(m);
    for (uint32_t letter : text) {
        const uint64_t* const eq_of = equal.data() + static_cast<size_t>(letter) * blocks;
        // The first row (D[0][j] = j) rises by one at every column.
        int carry = 1;
        // Words run from the top rows down, because each needs the horizontal difference leaving
        // the word above it. That difference is the carry: +1, 0 or -1.
        for (size_t k = 0; k < blocks; ++k) {
            uint64_t eq = eq_of[k];
            const uint64_t pv = plus[k], mv = minus[k];
            const uint64_t carry_minus = carry < 0 ? 1 : 0;
            // Taken before the carry is merged into eq, because the vertical update at the end
            // needs the true matches only.
            const uint64_t xv = eq | mv;
            // A horizontal difference of -1 entering from above acts on the lowest row as a match
            // would.
            eq |= carry_minus;
            // The addition carries a match upwards through a run of +1 vertical differences, which
            // settles a whole chain of dependent rows in one step.
            const uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
            uint64_t ph = mv | ~(xh | pv);
            uint64_t mh = pv & xh;
            // The final word hands on the difference at row m; any other word hands on the one at
            // its top bit, the row just above the next word.
            const uint64_t out_row = k + 1 == blocks ? last_row : uint64_t{1} << 63;
            const int out = ((ph & out_row) != 0 ? 1 : 0) - ((mh & out_row) != 0 ? 1 : 0);
            // Shifting by one row lines each horizontal difference up with the row below it, and
            // the incoming carry fills the freed lowest bit. The outgoing difference has to be
            // read before this shift.
            ph = (ph << 1) | (carry > 0 ? 1 : 0);
            mh = (mh << 1) | carry_minus;
            // These become the vertical differences of the column just finished, ready for the
            // next text letter.
            plus[k] = mh | ~(xv | ph);
            minus[k] = ph & xv;
            carry = out;
        }
        // After the final word the carry is D[m][j] - D[m][j-1]. For text A and pattern A the
        // score starts at 1, the match gives a carry of -1, and the result is 0.
        score += carry;
    }
    return score;
}

// The table on machine integers, for letters that are all strs: the same cells as the runtime
// values give (every cell is an int no larger than n + m), one row at a time. The five work units
// a cell costs in the runtime (three additions, two comparisons in min) are charged at once; when
// they would pass the limit it is nullopt and the runtime values run and stop where they must.
std::optional<PyValue> plain_edit_distance(const ValueVector& a_letters, const ValueVector& b_letters) {
    if (!all_strs(a_letters) || !all_strs(b_letters)) return std::nullopt;
    constexpr uint64_t units_per_cell = 5;
    const size_t n = a_letters.size(), m = b_letters.size();
    const uint64_t cells = static_cast<uint64_t>(n) * m;
    tal::py::WorkLimit& work = tal::py::work_limit();
    // Dividing what is left of the limit by the cells avoids overflow in a product, and the zero
    // test avoids dividing by zero. With 20 cells, 100 units left pass (100 / 20 = 5) but 99 do
    // not (4).
    if (work.counter > work.limit || (cells != 0 && (work.limit - work.counter) / cells < units_per_cell))
        return std::nullopt;
    // One code set encodes both texts, so equal letters share a code. Both must be encoded before
    // size() is read, since it sets how many letters the bit table holds.
    LetterCodes codes;
    std::vector<uint32_t> x = codes.encode(a_letters);
    std::vector<uint32_t> y = codes.encode(b_letters);
    // The distance is the same either way round; the shorter text takes the fewer words.
    const int64_t distance = y.size() <= x.size() ? bit_parallel_edit_distance(x, y, codes.size())
                                                  : bit_parallel_edit_distance(y, x, codes.size());
    // Charged only on this path; a nullopt return leaves the counter untouched for the
    // cell-by-cell run.
    work.counter += cells * units_per_cell;
    return make_int(distance);
}

// Tries the machine-integer method first and otherwise fills the table with runtime values,
// keeping just two rows: each cell needs only the row above and the cell to its left.
ValueResult edit_distance_table(const PyValue& a, const PyValue& b) {
    int64_t n = TRY(tal::py::builtin_len(a)).as_int();
    int64_t m = TRY(tal::py::builtin_len(b)).as_int();
    // Letters are read once each; the cell loop then compares the one-character texts.
    ValueVector a_letters = TRY(tal::py::collect_items(a));
    ValueVector b_letters = TRY(tal::py::collect_items(b));
    if (auto plain = plain_edit_distance(a_letters, b_letters)) return std::move(*plain);
    // Row 0 is 0, 1, ..., m: the cost of building each prefix of b from nothing.
    PyValue previous = make_list(range_values(0, m + 1, 1));
    const PyValue one = make_int(1);
    for (int64_t i = 1; i <= n; ++i) {
        ValueVector cells(static_cast<size_t>(m) + 1, make_int(0));
        cells[0] = make_int(i);
        PyValue current = make_list(std::move(cells));
        const PyValue& x = a_letters[static_cast<size_t>(i - 1)];
        // Must run left to right, since the insertion cost reads the cell of the current row
        // written one step earlier.
        for (int64_t j = 1; j <= m; ++j) {
            PyValue up = TRY(tal::py::get_item(previous, make_int(j)));
            PyValue deletion = TRY(tal::py::add_values(up, one));
            PyValue left = TRY(tal::py::get_item(current, make_int(j - 1)));
            PyValue insertion = TRY(tal::py::add_values(left, one));
            PyValue diagonal = TRY(tal::py::get_item(previous, make_int(j - 1)));
            // The bool is added as a number: 1 for unequal letters and 0 for equal ones.
            PyValue differs = make_bool(!tal::py::values_equal(x, b_letters[static_cast<size_t>(j - 1)]));
            PyValue substitution = TRY(tal::py::add_values(diagonal, differs));
            PyValue candidates[] = {deletion, insertion, substitution};
            PyValue best = TRY(tal::py::min_max(candidates, false));
            TRY(tal::py::set_item(current, make_int(j), std::move(best)));
        }
        previous = std::move(current);
    }
    // The last cell is the full distance. With an empty b each row is the single cell i, so the
    // answer is n; with an empty a the loop never runs and row 0 gives m.
    return tal::py::get_item(previous, make_int(-1));
}

ValueResult compute_bio_edit_distance(PyValue seq1, PyValue seq2) {
    PyValue s1 = TRY(check_sequence(seq1, text("seq1"), text("ANY")));
    PyValue s2 = TRY(check_sequence(seq2, text("seq2"), text("ANY")));
    PyValue n1 = TRY(tal::py::builtin_len(s1));
    PyValue n2 = TRY(tal::py::builtin_len(s2));
    PyValue product = TRY(tal::py::mul_values(n1, n2));
    // The limit is on the table's area, not on either length: 2000 by 2000 is exactly 4000000 and
    // passes, as does 100000 by 40.
    bool small_enough = TRY(tal::py::less_equal(product, make_int(4000000)));
    TRY(require_that(small_enough, msg::pair_too_long));
    if (only_checking_inputs()) return PyValue();
    PyValue distance = TRY(edit_distance_table(s1, s2));
    return one_entry("distance", distance);
}

}  // namespace bio
