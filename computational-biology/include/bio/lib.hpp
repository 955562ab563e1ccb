#pragma once
// lib: the biology model's registration with the engine. The model record is the engine's Model
// loaded from the embedded pack, with the compute entry (the procedure dispatcher) and the figure
// entry (the model's figures) in its two slots. It is built once per process, on the first call
// from any thread, and never changes afterwards.
#include <string_view>

#include "tal/pack.hpp"

namespace bio {

// The id under which the biology model registers.
std::string_view model_id();

// Makes sure the model record exists, building it on the first call.
void bundled_model();

// The process-wide model record; builds it first when needed.
const tal::Model& model_entry();

// Installs model_entry as the engine's model getter; programs call it once at start-up.
void register_model();

}  // namespace bio
