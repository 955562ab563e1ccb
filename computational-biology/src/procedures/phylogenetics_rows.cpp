// The dispatch rows of this topic's procedures: key, compute function, pack inputs in order.
#include "framework/dispatch.hpp"
#include "procedures/phylogenetics.hpp"

namespace bio {

// Binds each key to its compute function through unpack_arguments, listing the pack input names in
// the order in which the function takes them as parameters.
std::span<const DispatchRow> phylogenetics_rows() {
    // Built on the first call and kept as a static, so the returned span stays valid after the
    // function returns.
    static const std::vector<DispatchRow> rows = {
        {"bio_upgma", unpack_arguments<&compute_bio_upgma>, {"D"}},
        {"bio_tree_count", unpack_arguments<&compute_bio_tree_count>, {"n", "rooted"}},
        {"bio_robinson_foulds", unpack_arguments<&compute_bio_robinson_foulds>, {"tree1", "tree2"}},
        {"bio_neighbor_joining", unpack_arguments<&compute_bio_neighbor_joining>, {"D"}},
        {"bio_kimura_distance", unpack_arguments<&compute_bio_kimura_distance>, {"seq1", "seq2"}},
        {"bio_jukes_cantor_distance", unpack_arguments<&compute_bio_jukes_cantor_distance>, {"seq1", "seq2"}},
        {"bio_fitch_parsimony", unpack_arguments<&compute_bio_fitch_parsimony>, {"tree", "states"}},
        {"bio_faith_pd", unpack_arguments<&compute_bio_faith_pd>, {"tree", "taxa"}},
    };
    return rows;
}

}  // namespace bio
