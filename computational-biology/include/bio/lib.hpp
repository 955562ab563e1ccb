#pragma once
// lib: the biology model's registration with the engine.
#include <string_view>

namespace bio {

// The id under which the biology model registers.
std::string_view model_id();

}  // namespace bio
