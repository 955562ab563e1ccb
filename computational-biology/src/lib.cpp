#include "bio/lib.hpp"

namespace bio {

std::string_view model_id() { return "computational_biology"; }

}  // namespace bio
