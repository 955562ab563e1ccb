#pragma once
// lossy text: bytes from outside (file names, a child's error output) made into text, every
// ill-formed UTF-8 sequence replaced by U+FFFD.
#include <string>
#include <string_view>

namespace talvio {

std::string lossy_utf8(std::string_view bytes);

}  // namespace talvio
