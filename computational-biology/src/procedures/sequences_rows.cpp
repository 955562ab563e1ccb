// The dispatch rows of the sequence procedures: the nucleic-acid capabilities, then the
// protein and distance capabilities, each list kept in its own file.
#include "framework/dispatch.hpp"
#include "procedures/sequences_rows.hpp"

namespace bio {

std::span<const DispatchRow> sequence_rows() {
    static const std::vector<DispatchRow> rows = [] {
        std::vector<DispatchRow> all;
        for (auto part : {nucleic_acid_rows(), protein_rows()}) all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return rows;
}

}  // namespace bio
