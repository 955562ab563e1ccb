#pragma once
// model_registry: where the engine finds the one model of the process. The model's library
// installs a getter once at start-up; the getter builds the model on first use and returns it
// with its entries set. Until a getter is installed there is no model.
#include "tal/pack.hpp"

namespace tal {

using ModelGetter = const Model* (*)();

// Installs (or replaces) the process-wide getter; safe to call from any thread.
void install_model_getter(ModelGetter getter);

// The registered model, or nullptr when no getter is installed or it gives none.
const Model* registered_model();

}  // namespace tal
