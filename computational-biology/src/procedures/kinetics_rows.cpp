// The dispatch rows of this topic's procedures: key, compute function, pack inputs in order.
#include "framework/dispatch.hpp"
#include "procedures/kinetics.hpp"

namespace bio {

// Hands out a view of the table, not a copy. The rows are built on the first call and then shared
// by later ones, so nothing is constructed until a caller asks for them.
std::span<const DispatchRow> kinetics_rows() {
    // The vector must stay static, because the returned span does not own its elements and would
    // dangle over a local one. Each row's names follow the parameter order of its compute
    // function. A last parameter such as `option`, `model` or `box_only` has no name here:
    // bio_hill_fit lists two names for three parameters.
    static const std::vector<DispatchRow> rows = {
        {"bio_michaelis_menten_fit", unpack_arguments<&compute_bio_michaelis_menten_fit>, {"S", "v"}},
        {"bio_lineweaver_burk", unpack_arguments<&compute_bio_lineweaver_burk>, {"S", "v"}},
        {"bio_hanes_woolf", unpack_arguments<&compute_bio_hanes_woolf>, {"S", "v"}},
        {"bio_eadie_hofstee", unpack_arguments<&compute_bio_eadie_hofstee>, {"S", "v"}},
        {"bio_michaelis_menten_time", unpack_arguments<&compute_bio_michaelis_menten_time>, {"S0", "Vmax", "Km", "X"}},
        {"bio_michaelis_menten_progress",
         unpack_arguments<&compute_bio_michaelis_menten_progress>,
         {"S0", "Vmax", "Km", "t"}},
        {"bio_chemostat_steady_state",
         unpack_arguments<&compute_bio_chemostat_steady_state>,
         {"mu_max", "Ks", "Y", "D", "S0"}},
        {"bio_leslie_projection", unpack_arguments<&compute_bio_leslie_projection>, {"F", "S", "n0", "t"}},
        {"bio_leslie_growth_rate", unpack_arguments<&compute_bio_leslie_growth_rate>, {"F", "S"}},
        {"bio_flux_balance_analysis", unpack_arguments<&compute_bio_flux_balance_analysis>, {"S", "lb", "ub", "c"}},
        {"bio_hill_fit", unpack_arguments<&compute_bio_hill_fit>, {"S", "v"}},
        {"bio_competitive_inhibition_fit", unpack_arguments<&compute_bio_competitive_inhibition_fit>, {"S", "I", "v"}},
        {"bio_hill_plot", unpack_arguments<&compute_bio_hill_plot>, {"S", "Y"}},
    };
    return rows;
}

}  // namespace bio
