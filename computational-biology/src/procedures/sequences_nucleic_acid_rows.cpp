#include "procedures/sequences_rows.hpp"

namespace bio {

std::span<const DispatchRow> nucleic_acid_rows() {
    static const std::vector<DispatchRow> rows = {};
    return rows;
}

}  // namespace bio
