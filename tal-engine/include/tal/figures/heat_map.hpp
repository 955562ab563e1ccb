#pragma once
// figures/heat_map: a grid of numbers as square cells, coloured by sign and shaded by size, with
// the numbers in the cells when the grid is small; and the titles of figures of a computed output.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tal {

// A grid's labels with, optionally, a short mark per label (such as a prefix's length) that tells it
// apart where cut labels would still read alike.
struct GridLabels {
    std::vector<std::string> texts;
    std::vector<std::string> marks;
};

// The body of an engine figure document; without rows only the header line. Each row and column
// label is drawn whole where its room allows, else cut to the part that tells it from its
// neighbours, else (rows or columns alike) given by the marks.
std::string heat_map_svg(const std::vector<std::vector<double>>& grid, const std::vector<std::string>& row_labels,
                         const std::vector<std::string>& column_labels, std::string_view header,
                         const std::vector<std::string>& row_marks = {},
                         const std::vector<std::string>& column_marks = {});

// "The computed reaction velocity", or "The reaction velocity, as computed" for a label that
// begins with "the ".
std::string computed_title(std::string_view label);

}  // namespace tal
