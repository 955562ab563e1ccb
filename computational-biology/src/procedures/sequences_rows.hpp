#pragma once
// The two halves of the sequence topic's dispatch rows.
#include <span>

#include "framework/dispatch.hpp"

namespace bio {

std::span<const DispatchRow> nucleic_acid_rows();  // validation, composition, transforms, ORFs, sites
std::span<const DispatchRow> protein_rows();       // masses, melting, charge, protein scales, distances

}  // namespace bio
