/*
 * Ties each nucleic-acid capability name to the function that computes it and to its argument
 * names, which are listed in the order of that function's parameters because the values are
 * unpacked by position.
 */
#include "procedures/sequences_nucleic.hpp"
#include "procedures/sequences_rows.hpp"

namespace bio {

std::span<const DispatchRow> nucleic_acid_rows() {
    // Built once, on the first call; static storage keeps the returned span valid afterwards.
    static const std::vector<DispatchRow> rows = {
        {"bio_gc_content", unpack_arguments<&compute_bio_gc_content>, {"seq"}},
        {"bio_kmer_counts", unpack_arguments<&compute_bio_kmer_counts>, {"seq", "k"}},
        {"bio_restriction_sites", unpack_arguments<&compute_bio_restriction_sites>, {"seq", "enzyme"}},
        {"bio_reverse_complement", unpack_arguments<&compute_bio_reverse_complement>, {"seq"}},
        {"bio_transcription", unpack_arguments<&compute_bio_transcription>, {"seq", "strand"}},
        {"bio_translation", unpack_arguments<&compute_bio_translation>, {"seq", "stops"}},
        {"bio_longest_orf", unpack_arguments<&compute_bio_longest_orf>, {"seq"}},
    };
    return rows;
}

}  // namespace bio
