#pragma once
// identity: the names under which the program presents itself, and the small readers of the
// command line that the entry, the headless restart and the course runner share. The title, which
// the index of models gives, is data/index.hpp's `app_title`.
#include <string>
#include <string_view>
#include <vector>

namespace talvio {

inline constexpr std::string_view program_version = "1.5.0";
inline constexpr std::string_view model_id = "computational_biology";

// "talvio-computational-biology": the usage text and the window's application id.
std::string program_name();
// The usage text of --help, ending with a line break.
std::string usage_text();

// Every argument that directly follows an argument "--only", in order.
std::vector<std::string> collect_only_ids(const std::vector<std::string>& args);
// The arguments without those exactly equal to "--headless".
std::vector<std::string> args_without_headless(const std::vector<std::string>& args);

}  // namespace talvio
