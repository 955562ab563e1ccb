#pragma once
// alignment: optimal pairwise alignment scores. One dynamic-programming engine, align_score,
// serves all seven capabilities: global, local and semiglobal alignment with a score function of
// two letters and gap scores for opening and extending a gap (linear gaps pass one score twice).
// Every addition and comparison of the tables is a runtime operation, so the numbers follow the
// runtime's rules and the work limit counts them; the first runtime error ends a computation and
// is handed on unchanged.
#include <cstdint>
#include <string_view>

#include "tal/py/value.hpp"

namespace bio {

namespace msg {
inline constexpr std::string_view sequences_too_long = "sequences too long (length product at most 1 000 000)";
inline constexpr std::string_view gap_score_not_negative = "the gap score must be zero or negative";
inline constexpr std::string_view gap_scores_not_negative = "gap scores must be zero or negative";
inline constexpr std::string_view local_match_not_positive = "the match score must be positive for a local alignment";
inline constexpr std::string_view score_too_large = "{} too large: the alignment score would overflow";
}  // namespace msg

// The largest product of the two sequence lengths the alignment scores accept.
inline constexpr int64_t max_alignment_cells = 1000000;

// The largest magnitude of a BLOSUM62 score (W against W).
inline constexpr double blosum62_largest_score = 11.0;

// The float negative infinity, the start value of the gap tables.
tal::py::PyValue NEG_INF();

// None, or the Value error for a length product above max_alignment_cells, or for the first
// parameter of the dict params (name to value, in the caller's order) that is not a finite number.
tal::py::ValueResult check_alignment_size(const tal::py::PyValue& seq1, const tal::py::PyValue& seq2,
                                          const tal::py::PyValue& params);

// A function value of two letters: match when they are equal by the runtime's ==, else mismatch.
tal::py::PyValue make_match_scorer(tal::py::PyValue match, tal::py::PyValue mismatch);

// The optimal alignment score of two texts. score is called once per cell, with a letter of seq1
// and a letter of seq2; mode is the text "global", "local" or "semiglobal".
tal::py::ValueResult align_score(const tal::py::PyValue& seq1, const tal::py::PyValue& seq2,
                                 const tal::py::PyValue& score, const tal::py::PyValue& open,
                                 const tal::py::PyValue& extend, const tal::py::PyValue& mode);

// The seven capabilities, each giving the dict {"score": float} or the first error.
tal::py::ValueResult compute_bio_global_alignment_score(tal::py::PyValue seq1, tal::py::PyValue seq2,
                                                        tal::py::PyValue match, tal::py::PyValue mismatch,
                                                        tal::py::PyValue gap);
tal::py::ValueResult compute_bio_local_alignment_score(tal::py::PyValue seq1, tal::py::PyValue seq2,
                                                       tal::py::PyValue match, tal::py::PyValue mismatch,
                                                       tal::py::PyValue gap);
tal::py::ValueResult compute_bio_semiglobal_alignment_score(tal::py::PyValue seq1, tal::py::PyValue seq2,
                                                            tal::py::PyValue match, tal::py::PyValue mismatch,
                                                            tal::py::PyValue gap);
tal::py::ValueResult compute_bio_global_alignment_affine(tal::py::PyValue seq1, tal::py::PyValue seq2,
                                                         tal::py::PyValue match, tal::py::PyValue mismatch,
                                                         tal::py::PyValue open, tal::py::PyValue extend);
tal::py::ValueResult compute_bio_local_alignment_affine(tal::py::PyValue seq1, tal::py::PyValue seq2,
                                                        tal::py::PyValue match, tal::py::PyValue mismatch,
                                                        tal::py::PyValue open, tal::py::PyValue extend);
tal::py::ValueResult compute_bio_protein_global_blosum62(tal::py::PyValue seq1, tal::py::PyValue seq2,
                                                         tal::py::PyValue open, tal::py::PyValue extend);
tal::py::ValueResult compute_bio_protein_local_blosum62(tal::py::PyValue seq1, tal::py::PyValue seq2,
                                                        tal::py::PyValue open, tal::py::PyValue extend);

}  // namespace bio
