#include "procedures/sequences_nucleic.hpp"

#include <optional>
#include <string>
#include <vector>

#include "framework/validators.hpp"
#include "framework/values.hpp"
#include "procedures/sequence_check.hpp"
#include "procedures/window_tally.hpp"
#include "tables/table_slot.hpp"
#include "tables/tables.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/containers.hpp"
#include "tal/py/iter.hpp"
#include "tal/py/methods.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"

namespace bio {

using tal::py::Kind;
using tal::py::make_bool;
using tal::py::make_int;
using tal::py::make_str;
using tal::py::PyValue;
using tal::py::ValuePair;
using tal::py::ValueResult;
using tal::py::ValueVector;

namespace {

ValueResult call1(const PyValue& receiver, std::string_view name, const PyValue& arg) {
    const PyValue args[] = {arg};
    return tal::py::call_method(receiver, name, args);
}

ValueResult call2(const PyValue& receiver, std::string_view name, const PyValue& a, const PyValue& b) {
    const PyValue args[] = {a, b};
    return tal::py::call_method(receiver, name, args);
}

ValueResult require_that(bool cond, std::string_view message) { return require(make_bool(cond), str_value(message)); }

// x in (a, b): element by element with the runtime's ==.
tal::PyResult<bool> in_pair(const PyValue& x, std::string_view a, std::string_view b) {
    return tal::py::contains(tal::py::make_tuple({str_value(a), str_value(b)}), x);
}

// max(iterable) or min(iterable): the first of equal extremes wins.
ValueResult extreme_of(const PyValue& iterable, bool is_max) {
    const PyValue args[] = {iterable};
    return tal::py::min_max(args, is_max);
}

// A validated sequence is made of ASCII letters only, so its characters are its bytes, and a
// window of it is cut from the bytes directly. The runtime's slice finds character positions by
// counting through the whole text at every cut, which would make each scan below quadratic in
// the sequence length; the windows themselves are the same texts.
class AsciiText {
public:
    static tal::PyResult<AsciiText> of(const PyValue& s) {
        TAL_VERIFY(s.is(Kind::Str));
        PyValue n = TRY(tal::py::builtin_len(s));
        const std::string& bytes = s.as<tal::py::PyStr>().text;
        TAL_VERIFY(n.is(Kind::Int) && static_cast<size_t>(n.as_int()) == bytes.size());
        return AsciiText(bytes);
    }
    // s[start:start + length], within the text.
    PyValue window(int64_t start, int64_t length) const {
        return make_str(m_bytes.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
    }
    // s.startswith(prefix, start) for a start within the text.
    bool starts_with_at(const std::string& prefix, int64_t start) const {
        return m_bytes.compare(static_cast<size_t>(start), prefix.size(), prefix) == 0;
    }

private:
    explicit AsciiText(const std::string& bytes) : m_bytes(bytes) {}
    const std::string& m_bytes;  // owned by the caller's str value
};

ValueResult build_stop_codons() { return tal::py::make_tuple({str_value("TAA"), str_value("TAG"), str_value("TGA")}); }

}  // namespace

//-----------------------------------------------------------------------------
// GC content and k-mer counts
//-----------------------------------------------------------------------------

ValueResult compute_bio_gc_content(PyValue seq) {
    PyValue s = TRY(check_sequence(seq, "seq", kind::nuc));
    PyValue g = TRY(call1(s, "count", str_value("G")));
    PyValue c = TRY(call1(s, "count", str_value("C")));
    PyValue gc = TRY(tal::py::add_values(g, c));
    PyValue n = TRY(tal::py::builtin_len(s));
    // The full quotient: the fraction is reported unrounded.
    PyValue fraction = TRY(tal::py::truediv_values(gc, n));
    return tal::py::make_dict({{str_value("gc_fraction"), fraction}, {str_value("gc_count"), gc}});
}

ValueResult compute_bio_kmer_counts(PyValue seq, PyValue k) {
    PyValue s = TRY(check_sequence(seq, "seq", kind::nuc));
    PyValue n = TRY(tal::py::builtin_len(s));
    // An integer means the int kinds, a bool included; 2.0 is refused. The chained comparison
    // tests the upper bound only once the lower one holds.
    bool ok = k.is_int_like();
    if (ok) ok = TRY(tal::py::less_equal(make_int(1), k));
    if (ok) ok = TRY(tal::py::less_equal(k, n));
    TRY(require_that(ok, msg::kmer_length));

    const auto width = static_cast<size_t>(TRY(tal::py::to_i64(k)));
    const std::string& letters = s.as<tal::py::PyStr>().text;
    TAL_VERIFY(s.as<tal::py::PyStr>().is_ascii());
    const WindowTally tally(letters, width);
    // The counts as a dict of windows would hold them: a + 1 for every window, the max of the
    // counts, then the min of the tied windows (the alphabetically first: ASCII texts compare as
    // their bytes), each comparison a work unit, charged at once.
    size_t best = 0;
    for (size_t w = 1; w < tally.distinct(); ++w)
        if (tally.count(w) > tally.count(best)) best = w;
    size_t first = best;
    size_t tied = 0;
    for (size_t w = 0; w < tally.distinct(); ++w) {
        if (tally.count(w) != tally.count(best)) continue;
        ++tied;
        if (tally.text(w) < tally.text(first)) first = w;
    }
    const uint64_t units = tally.windows() + (tally.distinct() - 1) + (tied - 1);
    tal::py::WorkLimit& work = tal::py::work_limit();
    if (work.counter > work.limit || work.limit - work.counter < units) {
        // One of those operations would pass the limit, and the run stops there.
        work.counter = work.limit + 1;
        work.hit = true;
        return tal::py::work_limit_error();
    }
    work.counter += units;
    PyValue best_count = make_int(static_cast<int64_t>(tally.count(best)));
    PyValue most_frequent = make_str(std::string(tally.text(first)));

    PyValue total = TRY(tal::py::sub_values(n, k));
    total = TRY(tal::py::add_values(total, make_int(1)));
    PyValue distinct = make_int(static_cast<int64_t>(tally.distinct()));
    return tal::py::make_dict({{str_value("total"), total},
                               {str_value("distinct"), distinct},
                               {str_value("max_count"), best_count},
                               {str_value("most_frequent"), most_frequent}});
}

//-----------------------------------------------------------------------------
// Restriction sites
//-----------------------------------------------------------------------------

ValueResult compute_bio_restriction_sites(PyValue seq, PyValue enzyme) {
    PyValue s = TRY(check_sequence(seq, "seq", kind::dna));
    PyValue enzymes = TRY(tables::RESTRICTION_ENZYMES());
    bool known = TRY(tal::py::contains(enzymes, enzyme));
    // The message lists the names in the table's order.
    PyValue names = TRY(call1(str_value(", "), "join", enzymes));
    PyValue message = TRY(tal::py::add_values(str_value(msg::enzyme_one_of), names));
    TRY(require(make_bool(known), message));

    PyValue entry = TRY(tal::py::get_item(enzymes, enzyme));
    ValueVector site_and_cut = TRY(tal::py::collect_items(entry));
    TAL_VERIFY(site_and_cut.size() == 2);
    const PyValue& site = site_and_cut[0];
    const PyValue& cut = site_and_cut[1];

    // Every start is tested, so overlapping sites all count; only the given strand is read.
    PyValue n = TRY(tal::py::builtin_len(s));
    PyValue site_length = TRY(tal::py::builtin_len(site));
    int64_t last_start = n.as_int() - site_length.as_int();
    AsciiText letters = TRY(AsciiText::of(s));
    TAL_VERIFY(site.is(Kind::Str));
    const std::string& site_text = site.as<tal::py::PyStr>().text;
    ValueVector positions;
    for (int64_t i = 0; i <= last_start; ++i) {
        if (!letters.starts_with_at(site_text, i)) continue;
        PyValue position = TRY(tal::py::add_values(make_int(i), cut));
        push_value(positions, TRY(tal::py::add_values(position, make_int(1))));
    }
    PyValue position_list = tal::py::make_list(positions);

    PyValue end = TRY(tal::py::add_values(n, make_int(1)));
    PyValue edges = TRY(tal::py::add_values(tal::py::make_list({make_int(1)}), position_list));
    edges = TRY(tal::py::add_values(edges, tal::py::make_list({end})));
    const ValueVector& edge_items = edges.as<tal::py::PyList>().items;
    ValueVector fragments;
    for (size_t j = 0; j + 1 < edge_items.size(); ++j)
        push_value(fragments, TRY(tal::py::sub_values(edge_items[j + 1], edge_items[j])));

    PyValue n_sites = TRY(tal::py::builtin_len(position_list));
    return tal::py::make_dict({{str_value("n_sites"), n_sites},
                               {str_value("positions"), position_list},
                               {str_value("fragments"), tal::py::make_list(std::move(fragments))}});
}

//-----------------------------------------------------------------------------
// Reverse complement, transcription and translation
//-----------------------------------------------------------------------------

ValueResult compute_bio_reverse_complement(PyValue seq) {
    PyValue s = TRY(check_sequence(seq, "seq", kind::dna));
    PyValue revcomp = TRY(tables::complement_dna(s));
    return tal::py::make_dict({{str_value("revcomp"), revcomp}});
}

ValueResult compute_bio_transcription(PyValue seq, PyValue strand) {
    PyValue s = TRY(check_sequence(seq, "seq", kind::dna));
    bool known = TRY(in_pair(strand, "coding", "template"));
    TRY(require_that(known, msg::strand_choice));
    // The coding strand reads like the mRNA; a template strand given 5'->3' is its partner.
    PyValue rna = s;
    if (!tal::py::values_equal(strand, str_value("coding"))) rna = TRY(tables::complement_dna(s));
    PyValue mrna = TRY(call2(rna, "replace", str_value("T"), str_value("U")));
    return tal::py::make_dict({{str_value("mrna"), mrna}});
}

ValueResult compute_bio_translation(PyValue seq, PyValue stops) {
    PyValue s = TRY(check_sequence(seq, "seq", kind::nuc));
    // An mRNA is read through the DNA codons of the table.
    s = TRY(call2(s, "replace", str_value("U"), str_value("T")));
    PyValue n = TRY(tal::py::builtin_len(s));
    PyValue remainder = TRY(tal::py::mod_values(n, make_int(3)));
    TRY(require_that(tal::py::values_equal(remainder, make_int(0)), msg::whole_codons));
    bool known = TRY(in_pair(stops, "show", "truncate"));
    TRY(require_that(known, msg::stops_choice));

    PyValue table = TRY(tables::CODON_TABLE());
    PyValue truncate = make_bool(tal::py::values_equal(stops, str_value("truncate")));
    PyValue protein = TRY(tables::translate_codons(s, table, truncate));
    PyValue length = TRY(tal::py::builtin_len(protein));
    return tal::py::make_dict({{str_value("protein"), protein}, {str_value("length"), length}});
}

//-----------------------------------------------------------------------------
// Longest open reading frame
//-----------------------------------------------------------------------------

ValueResult STOP_CODONS() { return tables::read_table<build_stop_codons>(); }

ValueResult scan_orfs(const PyValue& s) {
    PyValue stop_codons = TRY(STOP_CODONS());
    const PyValue start_codon = str_value("ATG");
    PyValue n = TRY(tal::py::builtin_len(s));
    PyValue last = TRY(tal::py::sub_values(n, make_int(2)));
    AsciiText letters = TRY(AsciiText::of(s));
    ValueVector orfs;
    for (int64_t frame = 0; frame < 3; ++frame) {
        std::optional<PyValue> start;
        for (PyValue i = make_int(frame);; i = TRY(tal::py::add_values(i, make_int(3)))) {
            bool more = TRY(tal::py::less_than(i, last));
            if (!more) break;
            PyValue codon = letters.window(i.as_int(), 3);
            if (!start) {
                if (tal::py::values_equal(codon, start_codon)) start = i;
                continue;
            }
            // Inside an open frame a further ATG starts nothing; the first stop closes it.
            bool is_stop = TRY(tal::py::contains(stop_codons, codon));
            if (!is_stop) continue;
            PyValue end = TRY(tal::py::add_values(i, make_int(3)));
            push_value(orfs, TRY(tal::py::sub_values(end, *start)));
            start.reset();
        }
        // A frame that opened and never reached a stop reports nothing.
    }
    return tal::py::make_list(std::move(orfs));
}

ValueResult compute_bio_longest_orf(PyValue seq) {
    PyValue s = TRY(check_sequence(seq, "seq", kind::dna));
    PyValue forward = TRY(scan_orfs(s));
    PyValue partner = TRY(tables::complement_dna(s));
    PyValue backward = TRY(scan_orfs(partner));
    PyValue orfs = TRY(tal::py::add_values(forward, backward));

    PyValue best = make_int(0);
    if (tal::py::truth_value(orfs)) best = TRY(extreme_of(orfs, true));
    // The stop codon encodes no amino acid.
    PyValue protein_length = make_int(0);
    if (tal::py::truth_value(best)) {
        PyValue codons = TRY(tal::py::floordiv_values(best, make_int(3)));
        protein_length = TRY(tal::py::sub_values(codons, make_int(1)));
    }
    PyValue orf_count = TRY(tal::py::builtin_len(orfs));
    return tal::py::make_dict({{str_value("length_nt"), best},
                               {str_value("protein_length"), protein_length},
                               {str_value("orf_count"), orf_count}});
}

}  // namespace bio
