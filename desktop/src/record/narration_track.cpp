#include "record/narration_track.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "base/safe_file.hpp"
#include "record/recording.hpp"
#include "record/side_files.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace talvio::record {

namespace msg {
constexpr std::string_view could_not_write = "could not write {}: {}";
constexpr std::string_view no_measurement = "loudnorm gave no measurement";
constexpr std::string_view no_member = "loudnorm gave no {}";
constexpr std::string_view could_not_replace = "could not replace {}: {}";
constexpr std::string_view not_whole = "the mux is not whole: {}";
}  // namespace msg

namespace {

namespace fs = std::filesystem;
using tal::json::Value;

constexpr float true_peak = -1.5f;
constexpr float loudness_range = 11.0f;
constexpr const char* resample = "aresample=48000";
// loudnorm measures an integrated loudness over 3 s or more only: on a shorter track its measure,
// and the gain it sets from it, are far off (a 2.4 s narration came out near -68 LUFS). Such a track
// is padded with silence to 3 s in every pass, which the loudness gate leaves out of the measure,
// and the mux is cut back to the video's length.
constexpr double shortest_measured_seconds = 3.0;

std::string padded(std::string filter, double seconds) {
    if (!(seconds < shortest_measured_seconds)) return filter;
    return fmt::format("apad=whole_dur={},{}", shortest_measured_seconds, filter);
}

std::string cut_back(std::string filter, double seconds) {
    if (!(seconds < shortest_measured_seconds) || !(seconds > 0)) return filter;
    return fmt::format("{},atrim=end={:.6f}", filter, seconds);
}

// A member that is a number, or a text holding one ("-inf" for silence included).
std::optional<double> measured_number(const Value& object, std::string_view key) {
    const Value* v = object.find(key);
    if (!v) return std::nullopt;
    if (v->is_number()) return v->as_double();
    if (v->is_string()) return tal::parse_float_text(tal::text::trim(v->text()));
    return std::nullopt;
}

void put_u16(std::string& out, uint16_t v) {
    out += char(v & 0xff);
    out += char(v >> 8);
}
void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

std::string plain(float x) { return tal::plain_decimal(x); }

}  // namespace

NarrationTrack mix_clips(std::span<const NarrationClip> clips, uint64_t frames, uint32_t fps) {
    NarrationTrack track;
    if (clips.empty()) return track;
    const double f = double(std::max<uint32_t>(fps, 1));
    const double r = double(clips.front().rate);
    track.rate = clips.front().rate;
    const uint64_t length = tal::saturating_u64(std::ceil(double(frames) / f * r));
    // Wider than the 32 bits the sum needs, so no number of overlapping clips can overflow it.
    std::vector<int64_t> sum(size_t(length), 0);
    for (const NarrationClip& clip : clips) {
        const size_t count = clip.samples.size();
        if (count == 0) continue;
        const double step = double(clip.rate) / r;
        const uint64_t n = tal::saturating_u64(std::floor(double(count) / step));
        const uint64_t p = tal::saturating_u64(std::round(double(clip.start) / f * r));
        if (p >= length) continue;
        const uint64_t last = std::min<uint64_t>(n, length - p);
        int64_t* out = sum.data() + p;
        if (clip.rate == track.rate) {
            for (uint64_t j = 0; j < last; ++j) out[j] += clip.samples[size_t(j)];
            continue;
        }
        for (uint64_t j = 0; j < last; ++j) {
            const double x = double(j) * step;
            const double fl = std::floor(x);
            const size_t i = size_t(std::min(fl, double(count - 1)));
            const double a = clip.samples[i];
            const double b = clip.samples[std::min(i + 1, count - 1)];
            const double v = std::round(a + (b - a) * (x - fl));
            out[j] += int64_t(std::clamp(v, -2147483648.0, 2147483647.0));
        }
    }
    track.samples.resize(sum.size());
    for (size_t i = 0; i < sum.size(); ++i) track.samples[i] = int16_t(std::clamp<int64_t>(sum[i], -32768, 32767));
    return track;
}

std::string wav_bytes(const NarrationTrack& track) {
    const uint64_t data = uint64_t(track.samples.size()) * 2;
    // The header's sizes are 32 bits: a longer track (over 27 hours at 22050 Hz) says the most it can.
    const uint32_t data32 = uint32_t(std::min<uint64_t>(data, 0xffffffffULL - 36));
    std::string out;
    out.reserve(44 + size_t(data));
    out += "RIFF";
    put_u32(out, 36 + data32);
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);
    put_u16(out, 1);
    put_u32(out, track.rate);
    put_u32(out, track.rate * 2);
    put_u16(out, 2);
    put_u16(out, 16);
    out += "data";
    put_u32(out, data32);
    for (int16_t s : track.samples) put_u16(out, uint16_t(s));
    return out;
}

tal::Result<std::optional<std::string>> write_narration_track(const Recording& rec, const std::string& video_path) {
    if (rec.narration_clips.empty()) return std::optional<std::string>();
    const std::string path = side_file_path(video_path, "narration.wav");
    const std::string bytes = wav_bytes(mix_clips(rec.narration_clips, rec.frames, rec.fps));
    std::string reason = replace_file_or_reason(fs::path(path), bytes, FileAccess::Shared);
    if (!reason.empty()) return tal::other_error(fmt::format(msg::could_not_write, path, reason));
    return std::optional<std::string>(path);
}

std::string mux_path(const std::string& video_path) {
    return fs::path(video_path).replace_extension("mux.mp4").string();
}

std::optional<Value> last_json_object(std::string_view text) {
    const size_t open = text.rfind('{');
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = text.find('}', open);
    if (close == std::string_view::npos) return std::nullopt;
    auto parsed = tal::json::parse(text.substr(open, close - open + 1));
    if (!parsed.ok()) return std::nullopt;
    return std::move(*parsed.value);
}

std::string measure_filter(float target) {
    return fmt::format("loudnorm=I={}:TP={}:LRA={}:print_format=json", plain(target), plain(true_peak),
                       plain(loudness_range));
}

std::string normalise_filter(float target, const std::array<double, 5>& m) {
    return fmt::format(
        "loudnorm=I={}:TP={}:LRA={}:measured_I={:.2f}:measured_TP={:.2f}:measured_LRA={:.2f}:measured_thresh={:.2f}:"
        "offset={:.2f}:linear=true,{}",
        plain(target), plain(true_peak), plain(loudness_range), m[0], m[1], m[2], m[3], m[4], resample);
}

tal::Result<std::optional<double>> mix_narration(const std::string& program, const std::string& video_path,
                                                 const std::string& track_path, std::optional<float> target,
                                                 double video_seconds, const FfmpegLimits& limits, bool* muxed) {
    // The mux gets a name nobody can have planted a link under, and is moved over the video only
    // while it still holds the file begun here: the video is never a link.
    const std::string mux_name = mux_path(video_path);
    PendingFile mux(fs::path(video_path), FileAccess::Shared, fs::path(mux_name));
    if (!mux.error().empty()) return tal::other_error(fmt::format(msg::could_not_write, mux_name, mux.error()));
    // A run ended while ffmpeg writes it, by a stop or a fault, leaves no part of it.
    UnfinishedVideo listed(mux.path().string());
    const std::string video_arg = ffmpeg_file_argument(video_path), track_arg = ffmpeg_file_argument(track_path),
                      mux_arg = ffmpeg_file_argument(mux.path().string());
    const std::chrono::milliseconds limit = limits.for_video(video_seconds);
    std::string filter = resample;
    bool measure_after = false;
    if (target) {
        const std::string out = TRY(run_ffmpeg(program,
                                               {"-hide_banner", "-nostats", "-i", track_arg, "-af",
                                                padded(measure_filter(*target), video_seconds), "-f", "null", "-"},
                                               limit));
        auto measurement = last_json_object(out);
        if (!measurement) return tal::other_error(std::string(msg::no_measurement));
        std::array<double, 5> m{};
        static constexpr std::string_view keys[] = {"input_i", "input_tp", "input_lra", "input_thresh",
                                                    "target_offset"};
        bool finite = true;
        for (size_t i = 0; i < 5; ++i) {
            auto value = measured_number(*measurement, keys[i]);
            if (!value) return tal::other_error(fmt::format(msg::no_member, keys[i]));
            m[i] = *value;
            finite = finite && std::isfinite(*value);
        }
        // A silent track measures "-inf", which the second pass refuses: it is only resampled.
        if (finite) {
            filter = cut_back(padded(normalise_filter(*target, m), video_seconds), video_seconds);
            measure_after = true;
        }
    }
    TRY(run_ffmpeg(program, {"-y",        "-hide_banner",  "-loglevel",  "error",   "-i",        video_arg,
                             "-i",        track_arg,       "-map",       "0:v",     "-map",      "1:a",
                             "-c:v",      "copy",          "-af",        filter,    "-c:a",      "aac",
                             "-b:a",      "160k",          "-ar",        "48000",   "-ac",       "2",
                             "-shortest", "-map_metadata", "-1",         "-fflags", "+bitexact", "-flags:a",
                             "+bitexact", "-movflags",     "+faststart", mux_arg},
                   limit));
    // ffmpeg can end with status 0 after failing to write the mux's end: the video keeps its place
    // unless the mux is whole.
    if (auto broken = video_not_whole(mux.fd(), mux.path().string()))
        return tal::other_error(fmt::format(msg::could_not_write, mux_name,
                                            not_whole_cause(mux.path().string(), fmt::format(msg::not_whole, *broken))));
    std::string problem = mux.place();
    listed.release();
    if (!problem.empty()) return tal::other_error(fmt::format(msg::could_not_replace, video_path, problem));
    if (muxed) *muxed = true;
    if (!measure_after) return std::optional<double>();
    const std::string out = TRY(run_ffmpeg(program,
                                           {"-hide_banner", "-nostats", "-i", video_arg, "-vn", "-af",
                                            padded(measure_filter(-16.0f), video_seconds), "-f", "null", "-"},
                                           limit));
    auto measurement = last_json_object(out);
    if (!measurement) return tal::other_error(std::string(msg::no_measurement));
    auto loudness = measured_number(*measurement, "input_i");
    if (!loudness) return tal::other_error(std::string(msg::no_measurement));
    return std::optional<double>(*loudness);
}

}  // namespace talvio::record
