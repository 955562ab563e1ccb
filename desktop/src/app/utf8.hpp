#pragma once
// utf8: the validity test for text that comes from files, the environment and the command line.
#include <string_view>

namespace talvio {

bool is_valid_utf8(std::string_view text);

}  // namespace talvio
