#pragma once
// recording: a run's pictures turned into video frames at a fixed rate, sent to ffmpeg, to a list of
// PNG frames or nowhere, with the frame hash and the run digest that let two runs be compared.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/end_at_once.hpp"
#include "base/picture.hpp"
#include "record/ffmpeg.hpp"
#include "record/narration_clips.hpp"
#include "record/narration_settings.hpp"
#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio::record {

// Video time is counted in frames: seconds x fps in 32-bit floats, halves away from zero; below
// zero and NaN give 0, overflow saturates.
uint64_t frames_for_seconds(float seconds, uint32_t fps);

inline constexpr uint64_t digest_start = 0xcbf29ce484222325ULL;
uint64_t frame_hash(std::span<const uint8_t> bytes);
// The run digest after one more frame of hash `hash`.
uint64_t next_digest(uint64_t digest, uint64_t hash);

struct TimedText {
    uint64_t start = 0, end = 0;  // end exclusive
    std::string text;
};
struct Chapter {
    uint64_t frame = 0;
    std::string title;
};

// Effects, positions and rectangles as fractions of the window picture.
struct Ring {
    FractionRect rect;
    uint64_t start = 0, end = 0;  // end exclusive
};
struct Click {
    Point at;
    uint64_t start = 0;
};
struct CaptionOverlay {
    RgbaPicture picture;  // premultiplied, as the SVG renderer gives it
    uint64_t start = 0, end = 0;
    int32_t x = 0;
    float bottom_y = 0, top_y = 0;
    float lift = 0;  // 0 at bottom_y, 1 at top_y
};
struct FadeOverlay {
    RgbaPicture picture;  // frame-sized, opaque
    uint64_t start = 0;
};

struct FrameList {
    std::string path;
    std::string folder;
    bool folder_made = false;      // the run made the folder: it goes with a list cut short
    NumberedFilesKept unfinished;  // the frame files, removed by a fault until the list is complete
    std::string list = "ffconcat version 1.0\n";
    uint64_t files_written = 0;
    std::optional<std::pair<uint64_t, uint64_t>> pending;  // hash of the last file's frame, frames it covers
    bool ffmpeg_missing = false;
};
struct SinkOff {};
using FrameSink = std::variant<SinkOff, FfmpegEncoder, FrameList>;

using View = std::array<float, 4>;  // left, top, width, height

struct Recording {
    FrameSink sink;
    FfmpegLimits ffmpeg_limits;
    uint32_t fps = 30;
    bool pointer_enabled = true;
    bool dark = false;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> picture;
    uint32_t picture_width = 0, picture_height = 0;
    uint64_t picture_generation = 1;
    View view{0, 0, 1, 1};
    std::optional<Ring> ring;
    std::optional<Click> click;
    std::optional<Point> pointer;
    std::optional<FractionRect> focus;
    std::optional<CaptionOverlay> caption;
    std::optional<FadeOverlay> fade;
    uint64_t frames = 0;
    uint64_t distinct_frames = 0;
    uint64_t digest = digest_start;
    std::optional<std::vector<uint8_t>> last_frame;
    uint64_t last_hash = 0;
    std::string last_key;
    uint64_t narration_end = 0;
    NarrationSettings narration;  // the run's settings, copied when the recording starts
    std::vector<NarrationClip> narration_clips;
    std::vector<TimedText> narration_cues;  // one per narrated text
    std::vector<TimedText> caption_cues;
    std::vector<Chapter> chapters;
    // Why the recording cannot be whole (its narration could not be spoken for want of a thread):
    // its end then keeps nothing and fails with this.
    std::optional<std::string> given_up;
    uint64_t silent_count = 0;     // narrations placed without a clip
    uint64_t composed_frames = 0;  // frames actually composed, not repeated: shows that holds are cheap
};

// The command, run inside the frames folder, that encodes a frame list.
std::string make_video_command(uint32_t fps, const std::string& output_path);
// "f{:06}.png".
inline constexpr const char* frame_file_prefix = "f";
inline constexpr int frame_file_digits = 6;
inline constexpr const char* frame_file_suffix = ".png";
std::string frame_file_name(uint64_t number);
// The folder a frame list goes to: "{stem}_frames" beside the output file ("video" without a name).
std::string frames_folder_for(const std::string& output_path);

// A new recording of `first` (a picture of at least one pixel) into `output_path` (empty: nowhere);
// ffmpeg is waited for within `limits` all through the recording.
tal::Result<Recording> start_recording(const RgbaPicture& first, const std::string& output_path, bool dark,
                                       uint32_t fps, bool pointer, bool keep_frames, const FfmpegLimits& limits = {});

// Sends one frame of width x height RGBA bytes with its composition key to the sink.
tal::Result<void> write_frame(Recording& rec, std::vector<uint8_t> frame, std::string key);
// The last frame once more, under its own key: a hold costs no composing, hashing or copying.
tal::Result<void> write_last_frame_again(Recording& rec);

tal::Result<void> hold_frames(Recording& rec, float seconds);
// A chapter starts where the current narration ends.
tal::Result<void> mark_chapter(Recording& rec, std::string_view title);
void add_chapter(Recording& rec, std::string_view title);

// Drops a recording cut short, leaving no part of it: an encoder is ended and its unfinished video
// removed; a frame list's frame files are removed, and its folder when the run made it and nothing
// else is in it.
void abandon_recording(Recording rec);

// Whether the finished video and its side files may stay, asked once at the last moment before
// they are kept: false when the run's end was taken first (a stop), and then nothing is left.
using KeepRule = bool (*)();
// Completes the video and returns its summary; the recording is gone either way. A narrated video
// whose sound cannot be put in leaves nothing: no silent video, side files or narration track.
tal::Result<tal::json::Value> finish_recording(Recording rec, KeepRule may_keep = nullptr);

// The frame list's command that muxes a narration track into the video, run inside the frames folder.
std::string mux_command(const std::string& output_path, const std::string& track_path);

}  // namespace talvio::record
