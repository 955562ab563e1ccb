#pragma once
// identity: the program's name and version.
#include <string_view>

namespace talvio {

std::string_view app_title();
std::string_view app_version();

}  // namespace talvio
