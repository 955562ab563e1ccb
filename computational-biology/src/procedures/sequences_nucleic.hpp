#pragma once
// sequences_nucleic: the nucleic-acid capabilities of the sequence topic: GC content, k-mer
// counts, restriction sites, reverse complement, transcription, translation and the longest open
// reading frame. Each compute function takes its pack inputs in pack order as runtime values and
// gives the result dict (keys in pack output order) or the Value error the user reads.
#include <string_view>

#include "tal/py/value.hpp"

namespace bio {

// The procedures' own sentences (the sequence checks have theirs in sequence_check.hpp).
namespace msg {
inline constexpr std::string_view kmer_length = "k must be a whole number between 1 and the sequence length";
inline constexpr std::string_view enzyme_one_of = "enzyme must be one of ";
inline constexpr std::string_view strand_choice = "strand must be coding or template";
inline constexpr std::string_view whole_codons =
    "the sequence length must be a multiple of 3 (whole codons read in frame 1)";
inline constexpr std::string_view stops_choice = "stops must be show or truncate";
}  // namespace msg

tal::py::ValueResult compute_bio_gc_content(tal::py::PyValue seq);
tal::py::ValueResult compute_bio_kmer_counts(tal::py::PyValue seq, tal::py::PyValue k);
tal::py::ValueResult compute_bio_restriction_sites(tal::py::PyValue seq, tal::py::PyValue enzyme);
tal::py::ValueResult compute_bio_reverse_complement(tal::py::PyValue seq);
tal::py::ValueResult compute_bio_transcription(tal::py::PyValue seq, tal::py::PyValue strand);
tal::py::ValueResult compute_bio_translation(tal::py::PyValue seq, tal::py::PyValue stops);
tal::py::ValueResult compute_bio_longest_orf(tal::py::PyValue seq);

// The stop codons TAA, TAG and TGA as a tuple, this thread's copy.
tal::py::ValueResult STOP_CODONS();
// The lengths (stop codon included) of the open reading frames in the three frames of an
// upper-case DNA text, frame 0 first, each frame in the order its stops are reached.
tal::py::ValueResult scan_orfs(const tal::py::PyValue& s);

}  // namespace bio
