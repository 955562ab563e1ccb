// The dispatch rows of this topic's procedures: key, compute function, pack inputs in order.
#include "framework/dispatch.hpp"
#include "procedures/ecology.hpp"

namespace bio {

// The input names match the compute function's leading parameters by position, so their order
// inside the braces matters: bio_petersen_estimate lists M, C, R while bio_schumacher_eschmeyer
// lists C, R, M.
std::span<const DispatchRow> ecology_rows() {
    // The table is built once, on the first call, and lives until the program ends, which is what
    // lets a view of it be handed out.
    static const std::vector<DispatchRow> rows = {
        {"bio_ace", unpack_arguments<&compute_bio_ace>, {"counts", "rare_threshold"}},
        {"bio_shannon_diversity", unpack_arguments<&compute_bio_shannon_diversity>, {"counts", "base"}},
        {"bio_simpson_diversity", unpack_arguments<&compute_bio_simpson_diversity>, {"counts", "estimator"}},
        {"bio_brillouin_diversity", unpack_arguments<&compute_bio_brillouin_diversity>, {"counts"}},
        {"bio_dominance_indices", unpack_arguments<&compute_bio_dominance_indices>, {"counts"}},
        {"bio_richness_indices", unpack_arguments<&compute_bio_richness_indices>, {"counts"}},
        {"bio_goods_coverage", unpack_arguments<&compute_bio_goods_coverage>, {"counts"}},
        {"bio_chao1", unpack_arguments<&compute_bio_chao1>, {"counts", "form"}},
        {"bio_rarefaction", unpack_arguments<&compute_bio_rarefaction>, {"counts", "n"}},
        {"bio_species_area", unpack_arguments<&compute_bio_species_area>, {"A", "S"}},
        {"bio_beta_diversity", unpack_arguments<&compute_bio_beta_diversity>, {"x", "y"}},
        {"bio_petersen_estimate", unpack_arguments<&compute_bio_petersen_estimate>, {"M", "C", "R"}},
        {"bio_schumacher_eschmeyer", unpack_arguments<&compute_bio_schumacher_eschmeyer>, {"C", "R", "M"}},
    };
    // The vector converts to a span here, so callers read the rows without copying them.
    return rows;
}

}  // namespace bio
