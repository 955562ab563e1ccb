#pragma once
// tree_check: the node syntax of a math tree, checked before the tree is laid out, so the window only
// ever typesets trees whose nodes have the elements their kind needs.
#include <optional>
#include <string>

#include "tal/json.hpp"

namespace talvio::math {

// Nothing when the tree passes; otherwise the text of the first failure found, depth first.
std::optional<std::string> validate_math_tree(const tal::json::Value& tree);

}  // namespace talvio::math
