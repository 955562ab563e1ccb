// The dispatch rows of this topic's procedures: key, compute function, pack inputs in order.
#include "framework/dispatch.hpp"

namespace bio {

std::span<const DispatchRow> genetics_rows() {
    static const std::vector<DispatchRow> rows = {};
    return rows;
}

}  // namespace bio
