#include "stubs/automation_stub.hpp"

#include <cstdio>

namespace talvio {

tal::Result<Script> load_script(std::string_view) {
    return tal::PyError{tal::ErrorKind::Other, "scripts are not built yet"};
}

tal::Result<NarrationSettings> read_narration_settings(const tal::json::Value*, const std::filesystem::path&) {
    return NarrationSettings{};
}

int run_course(const std::string&, const std::string&, bool, const std::vector<std::string>&) {
    std::fputs("courses are not built yet\n", stderr);
    return 2;
}

}  // namespace talvio
