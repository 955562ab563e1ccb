#pragma once
// pack_document: the model pack as one document, assembled from the embedded fragments.
#include <string>
#include <string_view>

#include "tal/result.hpp"

namespace bio {

// `joined` is a JSON list: the base document first (every top-level key of the pack), then one
// object per topic holding only "procedures" and "forms", whose items are appended to the base's
// lists in order. Gives the pack text, or a Value error naming what is wrong.
tal::Result<std::string> assemble_pack(std::string_view joined);

// The embedded fragments, assembled.
tal::Result<std::string> bundled_pack_text();

// How many times this process has read the pack (tests of the run-once guard).
int pack_load_count();

}  // namespace bio
