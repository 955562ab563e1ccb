#include "stubs/automation_stub.hpp"

#include <cstdio>

namespace talvio {

tal::Result<tal::json::Value> finish_recording(Recording recording) {
    if (recording.finish_error) return tal::PyError{tal::ErrorKind::Other, *recording.finish_error};
    return std::move(recording.summary);
}

tal::Result<NarrationSettings> read_narration_settings(const tal::json::Value*, const std::filesystem::path&) {
    return NarrationSettings{};
}

int run_course(const std::string&, const std::string&, bool, const std::vector<std::string>&) {
    std::fputs("courses are not built yet\n", stderr);
    return 2;
}

}  // namespace talvio
