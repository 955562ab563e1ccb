#pragma once
// Stand-in for the recording as the step runner sees it, until the runner drives the record module.
// FIXME: replaced by record::Recording.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio {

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


}  // namespace talvio
