#include "record/recording.hpp"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>
#include <png.h>

#include "base/safe_file.hpp"
#include "record/compose.hpp"
#include "record/narration_track.hpp"
#include "record/side_files.hpp"
#include "tal/text.hpp"

namespace talvio::record {

namespace msg {
constexpr std::string_view could_not_make = "could not make {}: {}";
constexpr std::string_view frame_size = "frame size";
constexpr std::string_view could_not_write = "could not write {}: {}";
constexpr std::string_view list_failed = "could not write frames.txt: {}";
constexpr std::string_view not_found =
    "ffmpeg was not found: the frames and frames.txt are written; run make_video in that folder";
constexpr std::string_view no_pixels = "the picture has no pixels";
constexpr std::string_view ffmpeg_gone = "ffmpeg went away";
constexpr std::string_view not_kept = "the run ended before the video was finished";
}  // namespace msg

namespace {

namespace fs = std::filesystem;

constexpr uint64_t prime = 0x100000001b3ULL;

std::string single_quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    out += '\'';
    return out;
}

// Writes an 8-bit RGBA PNG through an 8 KiB buffer, as a new file in place of anything planted under
// its name; the error is the reason alone.
std::optional<std::string> write_png(const fs::path& file, const uint8_t* pixels, uint32_t width, uint32_t height) {
    const int fd = open_new_in_place(file, FileAccess::Shared);
    if (fd < 0) return std::string(std::strerror(errno));
    FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        const int code = errno;
        ::close(fd);
        return std::string(std::strerror(code));
    }
    static thread_local char buffer[8192];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    std::optional<std::string> error;
    if (!png_image_write_to_stdio(&image, out, 0, pixels, 0, nullptr)) error = std::string(image.message);
    png_image_free(&image);
    const bool flushed = std::fflush(out) == 0;
    const int flush_errno = errno;
    const bool closed = std::fclose(out) == 0;
    if (!error && !(flushed && closed)) error = std::string(std::strerror(flushed ? errno : flush_errno));
    return error;
}

// The files of a narrated video until its narration is in: listed as unfinished, so that a run
// ended meanwhile removes them, and removed here when the finish fails. A video without the
// narration asked for is no finished video, whatever name it has.
class SilentVideo {
public:
    SilentVideo() = default;
    SilentVideo(const SilentVideo&) = delete;
    SilentVideo& operator=(const SilentVideo&) = delete;
    ~SilentVideo() {
        if (m_kept) return;
        std::error_code ec;
        for (const std::string& path : m_paths) fs::remove(path, ec);
    }
    void add(const std::string& path) {
        m_paths.push_back(path);
        m_listed.emplace_back(path);
    }
    bool empty() const { return m_paths.empty(); }
    // The video is finished: its files stay.
    void keep() {
        m_kept = true;
        for (UnfinishedVideo& listed : m_listed) listed.release();
    }

private:
    std::vector<std::string> m_paths;
    std::vector<UnfinishedVideo> m_listed;
    bool m_kept = false;
};

tal::Result<void> write_to_list(Recording& rec, FrameList& list, const std::vector<uint8_t>& frame, uint64_t hash) {
    if (list.pending && list.pending->first == hash) {
        ++list.pending->second;
        return {};
    }
    if (list.pending) {
        list.list += fmt::format("duration {:.6f}\n", double(list.pending->second) / double(rec.fps));
        list.pending.reset();
    }
    ++list.files_written;
    list.unfinished.count(list.files_written);
    const std::string name = frame_file_name(list.files_written);
    if (frame.size() / 4 / rec.width < rec.height) return tal::other_error(std::string(msg::frame_size));
    if (auto error = write_png(fs::path(list.folder) / name, frame.data(), rec.width, rec.height))
        return tal::other_error(fmt::format(msg::could_not_write, name, *error));
    list.list += fmt::format("file '{}'\n", name);
    list.pending = std::make_pair(hash, uint64_t(1));
    return {};
}

}  // namespace

void abandon_recording(Recording rec) {
    if (auto* list = std::get_if<FrameList>(&rec.sink)) {
        std::error_code ec;
        for (uint64_t number = 1; number <= list->files_written; ++number)
            fs::remove(fs::path(list->folder) / frame_file_name(number), ec);
        // Only a folder of the run's own that is empty now goes: one that was there before stays.
        if (list->folder_made) fs::remove(list->folder, ec);
    }
    // An encoder's process and its unfinished video go with `rec`.
}

uint64_t frames_for_seconds(float seconds, uint32_t fps) { return round_count(seconds * float(fps)); }

uint64_t frame_hash(std::span<const uint8_t> bytes) {
    uint64_t h = uint64_t(bytes.size()) ^ 0x9e3779b97f4a7c15ULL;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t w = 0;
        for (int k = 7; k >= 0; --k) w = (w << 8) | bytes[i + size_t(k)];
        h = std::rotl((h ^ w) * prime, 23);
    }
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * prime;
    return h;
}

uint64_t next_digest(uint64_t digest, uint64_t hash) { return (digest ^ hash) * prime; }

std::string make_video_command(uint32_t fps, const std::string& output_path) {
    std::string name = fs::path(output_path).filename().string();
    if (name.empty()) name = "video.mp4";
    return fmt::format(
        "ffmpeg -f concat -safe 0 -i frames.txt -vf \"fps={},pad=ceil(iw/2)*2:ceil(ih/2)*2\" -c:v libx264 -crf 18 "
        "-pix_fmt yuv420p -movflags +faststart {}",
        fps, single_quoted(name));
}

std::string frame_file_name(uint64_t number) {
    return fmt::format("{}{:0{}}{}", frame_file_prefix, number, frame_file_digits, frame_file_suffix);
}

std::string frames_folder_for(const std::string& output_path) {
    fs::path path(output_path);
    std::string stem = path.has_filename() ? path.stem().string() : std::string("video");
    if (stem.empty()) stem = "video";
    return path.replace_filename(stem + "_frames").string();
}

tal::Result<Recording> start_recording(const RgbaPicture& first, const std::string& output_path, bool dark,
                                       uint32_t fps, bool pointer, bool keep_frames, const FfmpegLimits& limits) {
    if (first.width == 0 || first.height == 0 || first.pixels.size() / 4 / first.width < first.height)
        return tal::other_error(std::string(msg::no_pixels));
    Recording rec;
    rec.fps = fps == 0 ? 1 : fps;
    rec.pointer_enabled = pointer;
    rec.dark = dark;
    rec.width = first.width;
    rec.height = first.height;
    rec.ffmpeg_limits = limits;
    if (!output_path.empty()) {
        std::optional<std::string> program = TRY(find_ffmpeg(limits.probe));
        if (program && !keep_frames) {
            std::error_code ec;
            const fs::path parent = fs::path(output_path).parent_path();
            if (!parent.empty()) fs::create_directories(parent, ec);  // best effort: ffmpeg names the fault
            rec.sink = TRY(start_encoder(*program, rec.width, rec.height, rec.fps, output_path));
        } else {
            FrameList list;
            list.path = output_path;
            list.folder = frames_folder_for(output_path);
            list.ffmpeg_missing = !program;
            std::error_code ec;
            list.folder_made = !fs::exists(fs::symlink_status(list.folder, ec));
            if (auto problem = make_own_folder(list.folder, FileAccess::Shared))
                return tal::other_error(fmt::format(msg::could_not_make, list.folder, *problem));
            // Until the list is complete, a fault removes its frames (and the folder, when it is the
            // run's own and holds nothing else).
            const fs::path absolute = fs::absolute(list.folder, ec);
            list.unfinished = NumberedFilesKept((ec ? fs::path(list.folder) : absolute).c_str(), frame_file_prefix,
                                                frame_file_digits, frame_file_suffix, list.folder_made);
            rec.sink = std::move(list);
        }
    }
    set_window_picture(rec, first);
    rec.picture_generation = 1;
    return rec;
}

namespace {

// The frame's bytes to the sink.
tal::Result<void> send(Recording& rec, const std::vector<uint8_t>& frame, uint64_t hash) {
    if (auto* encoder = std::get_if<FfmpegEncoder>(&rec.sink)) {
        return send_frame(*encoder, frame, rec.ffmpeg_limits.frame_write);
    } else if (auto* list = std::get_if<FrameList>(&rec.sink)) {
        return write_to_list(rec, *list, frame, hash);
    }
    return {};
}

}  // namespace

tal::Result<void> write_frame(Recording& rec, std::vector<uint8_t> frame, std::string key) {
    const bool repeated = rec.last_frame && key == rec.last_key;
    const uint64_t h = repeated ? rec.last_hash : frame_hash(frame);
    rec.digest = next_digest(rec.digest, h);
    TRY(send(rec, frame, h));
    if (!(rec.last_frame && h == rec.last_hash)) ++rec.distinct_frames;
    rec.last_frame = std::move(frame);
    rec.last_hash = h;
    rec.last_key = std::move(key);
    ++rec.frames;
    return {};
}

tal::Result<void> write_last_frame_again(Recording& rec) {
    if (!rec.last_frame) return tal::other_error(std::string(msg::frame_size));
    rec.digest = next_digest(rec.digest, rec.last_hash);
    TRY(send(rec, *rec.last_frame, rec.last_hash));
    ++rec.frames;
    return {};
}

tal::Result<void> hold_frames(Recording& rec, float seconds) {
    const uint64_t n = frames_for_seconds(seconds, rec.fps);
    for (uint64_t i = 0; i < n; ++i) {
        auto emitted = emit_frame(rec);
        if (!emitted) return emitted;
    }
    return {};
}

tal::Result<void> mark_chapter(Recording& rec, std::string_view title) {
    while (rec.frames < rec.narration_end) {
        auto emitted = emit_frame(rec);
        if (!emitted) return emitted;
    }
    add_chapter(rec, title);
    return {};
}

void add_chapter(Recording& rec, std::string_view title) {
    std::string_view trimmed = tal::text::trim(title);
    if (trimmed.empty()) return;
    rec.chapters.push_back(Chapter{rec.frames, std::string(trimmed)});
}

tal::Result<tal::json::Value> finish_recording(Recording rec, KeepRule may_keep) {
    using tal::json::Value;
    if (rec.given_up) {
        const std::string why = *rec.given_up;
        abandon_recording(std::move(rec));
        return tal::other_error(why);
    }
    uint64_t until = rec.narration_end;
    if (rec.caption) until = std::max(until, rec.caption->end);
    while (rec.frames < until) {
        auto emitted = emit_frame(rec);
        if (!emitted) return emitted.error();
    }
    Value summary = Value::object();
    summary.add("frames", Value::number_text(std::to_string(rec.frames)));
    summary.add("fps", Value::number(int64_t(rec.fps)));
    summary.add("seconds", Value::number(std::round(double(rec.frames) / double(rec.fps) * 1000.0) / 1000.0));
    summary.add("width", Value::number(int64_t(rec.width)));
    summary.add("height", Value::number(int64_t(rec.height)));
    summary.add("distinct_frames", Value::number_text(std::to_string(rec.distinct_frames)));
    summary.add("digest", Value::string(fmt::format("{:016x}", rec.digest)));
    FrameSink sink = std::exchange(rec.sink, SinkOff{});
    if (auto* pipe = std::get_if<FfmpegEncoder>(&sink)) {
        const double seconds = double(rec.frames) / double(rec.fps);
        // The video is complete before anything else reads it.
        TRY(finish_encoder(*pipe, rec.ffmpeg_limits.for_video(seconds)));
        // A narrated video is silent until its narration is mixed in: until then, a run stopped or
        // ended by a fault removes it and its side files, so that no silent video is left looking
        // like the finished one, and a finish that fails removes them, with the track.
        SilentVideo silent;
        if (!rec.narration_clips.empty()) silent.add(pipe->path);
        summary.add("file", Value::string(pipe->path));
        auto sides = write_side_files(rec, pipe->path, summary);
        // A video without narration is whole now, its side files too: they stay when a later file
        // fails, but not when the run ends first (may_keep, below).
        if (sides && silent.empty()) silent.add(pipe->path);
        if (!silent.empty()) {
            std::error_code ec;
            for (std::string_view extension : {"srt", "vtt", "chapters.txt", "narration.txt"})
                if (const std::string side = side_file_path(pipe->path, extension); fs::exists(side, ec))
                    silent.add(side);
        }
        if (!sides) return sides.error();
        auto track = TRY(write_narration_track(rec, pipe->path));
        if (track) {
            // The track only feeds the mux: it goes after it, whether the mux worked or not.
            silent.add(*track);
            std::optional<std::string> program = TRY(find_ffmpeg(rec.ffmpeg_limits.probe));
            if (!program) return tal::other_error(std::string(msg::ffmpeg_gone));
            bool muxed = false;
            auto mixed = mix_narration(*program, pipe->path, *track, rec.narration.loudness_target, seconds,
                                       rec.ffmpeg_limits, &muxed);
            std::error_code ec;
            fs::remove(*track, ec);
            // Once the mux has replaced it, the video is the narrated one, whatever became of the
            // measure after it.
            if (!mixed) {
                if (muxed && (may_keep == nullptr || may_keep())) silent.keep();
                return mixed.error();
            }
            auto loudness = std::move(mixed).value();
            Value audio = Value::object();
            audio.add("codec", Value::string("aac"));
            audio.add("rate", Value::number(int64_t(48000)));
            audio.add("loudness_target_lufs", rec.narration.loudness_target
                                                  ? Value::number(double(*rec.narration.loudness_target))
                                                  : Value::null());
            audio.add("loudness_lufs", loudness ? Value::number(std::round(*loudness * 10.0) / 10.0) : Value::null());
            summary.add("audio", std::move(audio));
        }
        // The one moment that decides: a run that ended first (a stop) leaves nothing; once the
        // files are kept, the run ends as finished.
        if (may_keep != nullptr && !may_keep()) return tal::other_error(std::string(msg::not_kept));
        silent.keep();
    } else if (auto* list = std::get_if<FrameList>(&sink)) {
        TRY(write_side_files(rec, list->path, summary));
        if (auto track = TRY(write_narration_track(rec, list->path))) {
            Value audio = Value::object();
            audio.add("track", Value::string(*track));
            audio.add("mux_command", Value::string(mux_command(list->path, *track)));
            summary.add("audio", std::move(audio));
        }
        if (list->pending) {
            list->list += fmt::format("duration {:.6f}\n", double(list->pending->second) / double(rec.fps));
            list->list += fmt::format("file '{}'\n", frame_file_name(list->files_written));
        }
        if (std::string error = replace_file_or_reason(fs::path(list->folder) / "frames.txt", list->list,
                                                       FileAccess::Shared);
            !error.empty())
            return tal::other_error(fmt::format(msg::list_failed, error));
        list->unfinished.forget();
        summary.add("frames_folder", Value::string(list->folder));
        summary.add("frames_written", Value::number_text(std::to_string(list->files_written)));
        summary.add("make_video", Value::string(make_video_command(rec.fps, list->path)));
        if (list->ffmpeg_missing) summary.add("note", Value::string(std::string(msg::not_found)));
    }
    return summary;
}

std::string mux_command(const std::string& output_path, const std::string& track_path) {
    // The loudness values are fixed: the command is for a person to run later, whatever the settings.
    return fmt::format(
        "ffmpeg -i {} -i {} -map 0:v -map 1:a -c:v copy -af loudnorm=I=-16:TP=-1.5:LRA=11,aresample=48000 "
        "-c:a aac -b:a 160k -ac 2 -shortest narrated.mp4",
        single_quoted(output_path), single_quoted(track_path));
}

}  // namespace talvio::record
