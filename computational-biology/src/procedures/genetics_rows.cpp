// The dispatch rows of this topic's procedures: key, compute function, pack inputs in order.
#include "framework/dispatch.hpp"
#include "procedures/genetics.hpp"

namespace bio {

std::span<const DispatchRow> genetics_rows() {
    static const std::vector<DispatchRow> rows = {
        {"bio_map_distance", unpack_arguments<&compute_bio_map_distance>, {"r", "map"}},
        {"bio_recombination_fraction", unpack_arguments<&compute_bio_recombination_fraction>, {"d_cM", "map"}},
        {"bio_ne_sex_ratio", unpack_arguments<&compute_bio_ne_sex_ratio>, {"N_m", "N_f"}},
        {"bio_ne_fluctuating_size", unpack_arguments<&compute_bio_ne_fluctuating_size>, {"sizes"}},
        {"bio_coalescent_times", unpack_arguments<&compute_bio_coalescent_times>, {"n", "Ne"}},
        {"bio_fst", unpack_arguments<&compute_bio_fst>, {"p"}},
        {"bio_drift_heterozygosity", unpack_arguments<&compute_bio_drift_heterozygosity>, {"N", "i", "t"}},
        {"bio_moran_fixation", unpack_arguments<&compute_bio_moran_fixation>, {"N", "i", "r"}},
    };
    return rows;
}

}  // namespace bio
