#pragma once
// figures/graph: a network from an edge-list input or from edge lists in the answer. Nodes on a
// circle or at coordinates a matrix input gives, edges as lines with their weights, nodes the
// answer names filled, nodes the other inputs name ringed, and per-node values under the nodes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tal/figures/builder.hpp"

namespace tal {

// Pieces between commas, semicolons and blanks, trimmed, empty ones dropped.
std::vector<std::string> split_tokens(std::string_view text);

std::optional<DrawnFigure> graph_figure(const EngineFigureContext& context);

}  // namespace tal
