#pragma once
// Stand-ins for the narration, recording and course modules, which are not built yet. They carry
// the types and entry points that the program entry and the step runner need; each mode reports
// that it is not built yet.
// FIXME: replaced by the narrate, record and course modules.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio {

struct NarrationSettings {
    std::optional<std::string> cache;  // the clip cache folder
};

// A running recording, as far as the step reports read it. No recording can start in this build;
// the summary and the failure stand for what finishing one gives.
struct Recording {
    uint32_t fps = 30;
    uint64_t frames_written = 0;
    tal::json::Value summary = tal::json::Value::object();
    std::optional<std::string> finish_error;
};

// The recording's summary object, or the message of a failed finish.
tal::Result<tal::json::Value> finish_recording(Recording recording);

tal::Result<NarrationSettings> read_narration_settings(const tal::json::Value* narration,
                                                       const std::filesystem::path& base);
int run_course(const std::string& course_file, const std::string& out, bool headless,
               const std::vector<std::string>& only);

}  // namespace talvio
