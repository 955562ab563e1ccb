#pragma once
// narration settings: how a run's spoken narration is made (speech program or command, voice,
// pronunciations, clip cache, pad after each text, loudness of the final track), read from a
// script's "narration" object. A missing program or voice is not an error: it is recorded as the
// reason every narration of the run is silent.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio::record {

struct NarrationSettings {
    std::string voice_name;
    std::vector<std::pair<std::string, std::string>> pronunciations;  // written, spoken
    std::optional<std::vector<std::string>> tts_command;  // "{wav}" stands for the clip's path
    std::optional<std::string> unavailable_reason;
    std::optional<std::filesystem::path> cache_dir;
    std::optional<float> loudness_target = -16.0f;  // LUFS; none: no normalisation
    float pad = 0.45f;                               // seconds of silence after each text
};

// `narration` is the script's "narration" member (none: the defaults); relative file names are
// read against `base`, the script's folder.
tal::Result<NarrationSettings> read_narration_settings(const tal::json::Value* narration,
                                                       const std::filesystem::path& base);
NarrationSettings clone_narration_settings(const NarrationSettings& settings);

}  // namespace talvio::record
