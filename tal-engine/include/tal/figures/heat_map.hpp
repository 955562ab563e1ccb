#pragma once
// figures/heat_map: a grid of numbers as square cells, coloured by sign and shaded by size, with
// the numbers in the cells when the grid is small; and the titles of figures of a computed output.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tal {

// The body of an engine figure document; without rows only the header line.
std::string heat_map_svg(const std::vector<std::vector<double>>& grid, const std::vector<std::string>& row_labels,
                         const std::vector<std::string>& column_labels, std::string_view header);

// "The computed reaction velocity", or "The reaction velocity, as computed" for a label that
// begins with "the ".
std::string computed_title(std::string_view label);

// The text itself, or ".." and its last n − 2 characters (n ≥ 2).
std::string shorten_tail(std::string_view text, size_t n);

}  // namespace tal
