#pragma once
// narration settings: how a run's spoken narration is made (speech program or command, voice,
// pronunciations, clip cache, pad after each text, loudness of the final track), read from a
// script's "narration" object. A missing program or voice is not an error: it is recorded as the
// reason every narration of the run is silent.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record/pronunciations.hpp"
#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio::record {

struct NarrationSettings {
    std::string voice_name;
    std::vector<std::pair<std::string, std::string>> pronunciations;  // written, spoken
    std::optional<std::vector<std::string>> tts_command;              // "{wav}" stands for the clip's path
    std::optional<std::string> unavailable_reason;
    std::optional<std::filesystem::path> cache_dir;
    std::optional<float> loudness_target = -16.0f;  // LUFS; none: no normalisation
    float pad = 0.45f;                              // seconds of silence after each text
};

// `narration` is the script's "narration" member (none: the defaults); relative file names are
// read against `base`, the script's folder. Without a program named anywhere, "piper --help" is
// tried on the PATH (killed after 10 s, which still counts as found).
tal::Result<NarrationSettings> read_narration_settings(const tal::json::Value* narration,
                                                       const std::filesystem::path& base);
NarrationSettings clone_narration_settings(const NarrationSettings& settings);

// The settings of a run without a script's narration: the defaults, with the clip cache in
// "tts-cache" inside the output folder.
NarrationSettings default_narration_settings(const std::filesystem::path& out_folder);

// A text starting with "/" as it is; anything else joined to `base` (an empty base leaves it).
std::filesystem::path resolve_script_path(const std::filesystem::path& base, std::string_view text);
// The voice file's stem without every trailing ".onnx" ("voices/en_US-amy-medium.onnx" gives
// "en_US-amy-medium"); "" for a path that ends in no name.
std::string voice_name_from_path(const std::filesystem::path& path);

}  // namespace talvio::record
