/*
 * Returns the fixed title and the version text TALVIO_VERSION holds.
 */
#include "identity.hpp"

namespace talvio {

std::string_view app_title() { return "TALVIO Computational Biology"; }
std::string_view app_version() { return TALVIO_VERSION; }

}  // namespace talvio
