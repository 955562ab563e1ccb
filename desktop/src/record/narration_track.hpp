#pragma once
// narration track: the recording's clips mixed at their video times into one mono WAV beside the
// video, then measured, normalised in loudness and muxed into the video by ffmpeg as AAC.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "record/ffmpeg.hpp"
#include "record/narration_clips.hpp"
#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio::record {

struct Recording;

// The clips summed into a track of ceil(frames / fps x rate) samples at the first clip's rate,
// other rates resampled linearly, clipped to 16 bits; a clip past the end is cut.
struct NarrationTrack {
    std::vector<int16_t> samples;
    uint32_t rate = 0;
};
NarrationTrack mix_clips(std::span<const NarrationClip> clips, uint64_t frames, uint32_t fps);
// A 44-byte mono 16-bit PCM header and the samples.
std::string wav_bytes(const NarrationTrack& track);

// "{stem}.narration.wav" beside the video; none without clips.
tal::Result<std::optional<std::string>> write_narration_track(const Recording& rec, const std::string& video_path);

// "{video without extension}.mux.mp4".
std::string mux_path(const std::string& video_path);

// The text from the last "{" to the first "}" after it, read as JSON.
std::optional<tal::json::Value> last_json_object(std::string_view text);

// The loudnorm filters: the measuring pass's, and the mux's from the five measured values.
std::string measure_filter(float target);
std::string normalise_filter(float target, const std::array<double, 5>& measured);

// Muxes the track into the video (which it replaces), normalised to `target` when given: then the
// result is the finished video's integrated loudness, or none when the track measured silent
// (not finite), which is muxed only resampled. Each ffmpeg pass is held to `limits` for the video.
// `muxed`, when given, tells whether the video was replaced, so that a failure after that (the
// finished video's measure) is known not to have left the silent one.
tal::Result<std::optional<double>> mix_narration(const std::string& program, const std::string& video_path,
                                                 const std::string& track_path, std::optional<float> target,
                                                 double video_seconds, const FfmpegLimits& limits = {},
                                                 bool* muxed = nullptr);

}  // namespace talvio::record
