#include "record/narration_settings.hpp"

namespace talvio::record {

// FIXME: reads the script's narration object once narration is built; until then every run has
// the defaults.
tal::Result<NarrationSettings> read_narration_settings(const tal::json::Value*, const std::filesystem::path&) {
    NarrationSettings settings;
    settings.unavailable_reason = "narration is not built yet";
    return settings;
}

NarrationSettings clone_narration_settings(const NarrationSettings& settings) { return settings; }

}  // namespace talvio::record
