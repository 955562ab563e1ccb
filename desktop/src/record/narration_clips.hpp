#pragma once
// narration clips: a narrated text spoken by the run's speech program into a cached WAV clip, read
// back as mono 16-bit samples, trimmed of silence and placed on the recording's timeline with its
// subtitle cue. Without a speech program the text still gets a cue, timed from its words.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/narration_settings.hpp"
#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio::record {

struct Recording;

struct NarrationClip {
    uint64_t start = 0;            // frame
    std::vector<int16_t> samples;  // mono
    uint32_t rate = 0;             // Hz
};

// A speech program is given this long to speak one text.
inline constexpr std::chrono::seconds speech_time_limit{300};

// The 64-bit FNV-1a key of the command (as written, "{wav}" and all) and the spoken text.
uint64_t clip_cache_key(const std::vector<std::string>& command, std::string_view spoken);
// "{:016x}.wav".
std::string clip_file_name(uint64_t key);

// The clip folder: the settings' cache folder (made with its parents), else "talvio-tts-cache" in
// the temporary folder, private to this user (0700): a link or another user's folder there is refused.
tal::Result<std::filesystem::path> clip_cache_folder(const NarrationSettings& settings);

// Runs the command (its "{wav}" replaced by the ".part.wav" path) with the spoken text on its
// standard input and keeps the clip as `clip` when it succeeds.
tal::Result<void> make_clip(const std::vector<std::string>& command, std::string_view spoken,
                            const std::filesystem::path& clip, std::chrono::milliseconds limit = speech_time_limit);

struct WavSound {
    std::vector<int16_t> samples;  // channels averaged, truncated toward zero
    uint32_t rate = 0;
};
// A RIFF WAVE file of 16-bit PCM, any number of channels, 8000 to 192000 Hz, at most 600 s; the
// error is the bare reason ("not a WAV file", "bad chunk", ...).
tal::Result<WavSound> read_wav(std::span<const uint8_t> bytes);
// The same read from a clip file, its header judged before any sample is read; the error names the
// file ("{file}: {reason}", or "could not read {file}: {why}").
tal::Result<WavSound> read_clip(const std::filesystem::path& file);

// Drops quiet samples (|s| <= 180) from both ends, keeping 50 ms around the sound; all quiet: whole.
std::vector<int16_t> trim_silence(std::vector<int16_t> samples, uint32_t rate);

// Speaks `text` into the recording (none: nothing is recorded, the clip is still made) with the
// run's settings, waiting for an earlier narration and a showing caption to end first; shows
// `caption` as long as the narration lasts and, with `block`, holds the picture until it is over.
// A clip that cannot be used is the step's error and leaves the cache, so the next run speaks the
// text anew. A silent narration (no speech program) prints its notice to standard error once per
// run, which `silent_notice_printed` remembers. The result has "seconds", "spoken" and, when
// silent, "note".
tal::Result<tal::json::Value> narrate_step(Recording* rec, const NarrationSettings& settings,
                                           bool& silent_notice_printed, std::string_view text,
                                           std::optional<std::string_view> caption, bool block);

}  // namespace talvio::record
