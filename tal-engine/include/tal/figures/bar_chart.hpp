#pragma once
// figures/bar_chart: labelled categories, each with one bar per group, over a linear or logarithmic
// value axis. The body of an engine figure document; the model's figure builders call it too, so
// its arguments and output are a contract shared with them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tal {

struct BarGroup {
    std::string name;                           // shown in the legend only
    std::vector<std::optional<double>> values;  // one per category; absent draws no bar
};

// Empty when there is no category or no present value.
std::string bar_chart_svg(const std::vector<std::string>& categories, const std::vector<BarGroup>& groups,
                          const std::vector<size_t>& highlight, std::string_view x_title, std::string_view y_title,
                          std::string_view header);

std::string single_group_bar_chart(const std::vector<std::string>& categories, const BarGroup& group,
                                   std::optional<size_t> highlight, std::string_view x_title, std::string_view y_title,
                                   std::string_view header);

}  // namespace tal
