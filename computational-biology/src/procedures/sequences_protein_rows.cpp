#include "procedures/sequences_rows.hpp"

namespace bio {

std::span<const DispatchRow> protein_rows() {
    static const std::vector<DispatchRow> rows = {};
    return rows;
}

}  // namespace bio
