#pragma once
// pedigree_figures: the figure side's reading of a pedigree into parent-child pairs, shared by
// the pedigree drawing and the inbreeding bars.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tal/engine/figure_services.hpp"

namespace bio {

struct PedigreePair {
    std::string parent;
    std::string child;
    bool operator==(const PedigreePair&) const = default;
};

// Pieces between commas, trimmed, each split at its first hyphen into a trimmed parent and child;
// a piece without a hyphen is skipped, empty names are kept.
std::vector<PedigreePair> pedigree_pairs_of_text(std::string_view text);
// The input "pedigree": an edge list (weights ignored) or a text; nothing for any other input.
std::optional<std::vector<PedigreePair>> pedigree_pairs(const tal::FigureContext& context);
// "{parent}-{child}" per pair, in order.
std::vector<std::string> pair_texts(const std::vector<PedigreePair>& pairs);

}  // namespace bio
