// The dispatch rows of this topic's procedures: key, compute function, pack inputs in order.
#include "framework/dispatch.hpp"
#include "procedures/alignment.hpp"

namespace bio {

// Returns a view that owns nothing, over one table shared by every caller, so adding a procedure
// here takes only a new row.
std::span<const DispatchRow> alignment_rows() {
    // Built once, on the first call. The input names follow the parameter order of the compute
    // function in the same row; since those parameters all have type PyValue, swapping "open" and
    // "extend" would still compile.
    static const std::vector<DispatchRow> rows = {
        {"bio_global_alignment_score",
         unpack_arguments<&compute_bio_global_alignment_score>,
         {"seq1", "seq2", "match", "mismatch", "gap"}},
        {"bio_local_alignment_score",
         unpack_arguments<&compute_bio_local_alignment_score>,
         {"seq1", "seq2", "match", "mismatch", "gap"}},
        {"bio_semiglobal_alignment_score",
         unpack_arguments<&compute_bio_semiglobal_alignment_score>,
         {"seq1", "seq2", "match", "mismatch", "gap"}},
        {"bio_global_alignment_affine",
         unpack_arguments<&compute_bio_global_alignment_affine>,
         {"seq1", "seq2", "match", "mismatch", "open", "extend"}},
        {"bio_local_alignment_affine",
         unpack_arguments<&compute_bio_local_alignment_affine>,
         {"seq1", "seq2", "match", "mismatch", "open", "extend"}},
        {"bio_protein_global_blosum62",
         unpack_arguments<&compute_bio_protein_global_blosum62>,
         {"seq1", "seq2", "open", "extend"}},
        {"bio_protein_local_blosum62",
         unpack_arguments<&compute_bio_protein_local_blosum62>,
         {"seq1", "seq2", "open", "extend"}},
    };
    // The vector converts to a span over its own storage, which stays valid after the return only
    // because rows is static.
    return rows;
}

}  // namespace bio
