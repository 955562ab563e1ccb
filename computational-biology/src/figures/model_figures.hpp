#pragma once
// model_figures: the model's figure entry, the figures the biology model adds to an answer. The
// capability key alone chooses zero, one or two builders; a key without figures, or one the model
// does not know, gives an empty list before anything is read.
#include <span>
#include <string_view>
#include <vector>

#include "tal/engine/figure_services.hpp"
#include "tal/entry.hpp"

namespace bio {

std::vector<tal::FigureRecord> model_figures(tal::FigureContext& context);

// The keys that have figures and how many builders each runs, in key order.
struct FigureKeyInfo {
    std::string_view key;
    unsigned builders;
};
std::span<const FigureKeyInfo> figure_key_table();

}  // namespace bio
