#include "record/narration_clips.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <system_error>

#include <fmt/format.h>

#include "base/cpu_limit.hpp"
#include "base/process_slots.hpp"
#include "base/program_start.hpp"
#include "base/safe_file.hpp"
#include "base/shortage.hpp"
#include "record/cards.hpp"
#include "record/compose.hpp"
#include "record/pronunciations.hpp"
#include "record/recording.hpp"
#include "tal/process.hpp"
#include "tal/text.hpp"

namespace talvio::record {

namespace msg {
constexpr std::string_view not_recording = "nothing is being recorded";
constexpr std::string_view could_not_make = "could not make {}: {}";
constexpr std::string_view could_not_start = "could not start the text-to-speech program {}: {}";
constexpr std::string_view did_not_take = "the text-to-speech program did not take the text: {}";
constexpr std::string_view wait_failed = "text-to-speech: {}";
constexpr std::string_view failed = "the text-to-speech program failed ({}): {}";
constexpr std::string_view timed_out = "timed out after {} s";
constexpr std::string_view could_not_keep = "could not keep {}: {}";
constexpr std::string_view could_not_read = "could not read {}: {}";
constexpr std::string_view clip_error = "{}: {}";
constexpr std::string_view not_wav = "not a WAV file";
constexpr std::string_view no_fmt = "no fmt chunk";
constexpr std::string_view bad_chunk = "bad chunk";
constexpr std::string_view bad_fmt = "bad fmt";
constexpr std::string_view no_data = "no data chunk";
constexpr std::string_view not_pcm16 = "only 16-bit PCM is read (format {}, {} bits)";
constexpr std::string_view rate = "only rates of {} to {} Hz are read ({} Hz)";
constexpr std::string_view too_long = "only clips of at most {} s are read ({} s)";
constexpr std::string_view not_regular = "not a regular file";
constexpr std::string_view cut_short = "it was cut short while it was read";
constexpr std::string_view no_program = "no text-to-speech program";
constexpr std::string_view silent_note =
    "{}: the video stays silent here; the text goes into the subtitles and the narration script";
constexpr std::string_view silent_notice =
    "narration: {}; the video is made silent, with subtitles and a narration script\n";
}  // namespace msg

namespace {

namespace fs = std::filesystem;
using tal::json::Value;

constexpr uint64_t fnv_offset = 0xcbf29ce484222325ULL;
constexpr uint64_t fnv_prime = 0x100000001b3ULL;
// A clip is used only when its header describes plausible speech; anything else (a rate of 1 Hz
// would make a video of days, one of 4 GHz a track of terabytes) fails its narration.
constexpr uint32_t lowest_rate = 8000, highest_rate = 192000;
constexpr uint64_t longest_clip_seconds = 600;
// Samples are read this many bytes at a time (at least one whole frame).
constexpr size_t read_block = 65536;

std::string system_text(int code) { return std::error_code(code, std::generic_category()).message(); }

uint16_t u16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t u32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

size_t word_count(std::string_view text) {
    size_t words = 0;
    bool in_word = false;
    for (char32_t c : tal::text::code_points(text)) {
        const bool space = tal::text::is_white_space(c);
        if (!space && !in_word) ++words;
        in_word = !space;
    }
    return words;
}

tal::Result<void> emit_until(Recording& rec, uint64_t target) {
    while (rec.frames < target) TRY(emit_frame(rec));
    return {};
}

// Closes the descriptor when the scope ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// A clip's bytes, read where they are needed, so that the header is judged before any sample is
// read: a clip whose header refuses it costs a few small reads whatever its size.
struct ClipBytes {
    uint64_t size = 0;
    // Fills `out` from offset `at`, inside the clip; false when the bytes could not be read.
    std::function<bool(uint64_t at, std::span<uint8_t> out)> read;
};

tal::Result<WavSound> read_sound(const ClipBytes& bytes) {
    auto refuse = [](std::string_view reason) { return tal::other_error(std::string(reason)); };
    const uint64_t size = bytes.size;
    uint8_t riff[12];
    if (size < 12 || !bytes.read(0, riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return refuse(msg::not_wav);
    if (size < 20) return refuse(msg::no_fmt);
    struct Format {
        uint16_t tag, channels, bits;
        uint32_t rate;
    };
    std::optional<Format> format;
    std::optional<std::pair<uint64_t, uint64_t>> data;  // begin, end
    uint64_t at = 12;
    while (at + 8 <= size) {
        uint8_t header[8];
        if (!bytes.read(at, header)) return refuse(msg::cut_short);
        const uint64_t body = at + 8;
        const uint64_t length = u32(header, 4);
        const uint64_t body_end = body + length;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            uint8_t f[16];
            if (body + 16 > size) return refuse(msg::bad_fmt);
            if (!bytes.read(body, f)) return refuse(msg::cut_short);
            format = Format{u16(f, 0), u16(f, 2), u16(f, 14), u32(f, 4)};
        } else if (std::memcmp(header, "data", 4) == 0) {
            // Streamed output cannot know its length when it begins: it writes a size of 0 or one past
            // any real end (0xffffffff, or 0x7ffff000 as espeak-ng does into a pipe). Its sound, like
            // that of any data chunk cut short, runs to the end of the file, which ends the walk.
            if (length == 0 || body_end >= size) {
                data = std::make_pair(body, size);
                break;
            }
            data = std::make_pair(body, body_end);
        }
        // A chunk whose body runs past the end of the file leaves no place for the next header.
        if (body_end > size) return refuse(msg::bad_chunk);
        at = body_end + (length & 1);
    }
    if (!format) return refuse(msg::no_fmt);
    if (!data) return refuse(msg::no_data);
    if ((format->tag != 1 && format->tag != 65534) || format->channels < 1 || format->bits != 16)
        return tal::other_error(fmt::format(msg::not_pcm16, format->tag, format->bits));
    if (format->rate < lowest_rate || format->rate > highest_rate)
        return tal::other_error(fmt::format(msg::rate, lowest_rate, highest_rate, format->rate));
    const uint32_t channels = format->channels;
    const uint64_t frame_bytes = uint64_t(channels) * 2;
    const uint64_t count = (data->second - data->first) / frame_bytes;
    if (count > longest_clip_seconds * format->rate)
        return tal::other_error(
            fmt::format(msg::too_long, longest_clip_seconds, (count + format->rate - 1) / format->rate));

    WavSound sound;
    sound.rate = format->rate;
    sound.samples.reserve(size_t(count));
    const uint64_t block_frames = std::max<uint64_t>(1, read_block / frame_bytes);
    std::vector<uint8_t> block(size_t(block_frames * frame_bytes));
    for (uint64_t first = 0; first < count; first += block_frames) {
        const uint64_t n = std::min(block_frames, count - first);
        const std::span<uint8_t> piece(block.data(), size_t(n * frame_bytes));
        if (!bytes.read(data->first + first * frame_bytes, piece)) return refuse(msg::cut_short);
        for (uint64_t f = 0; f < n; ++f) {
            // Any number of channels is averaged; 65535 full-scale samples still fit 32 bits.
            int32_t sum = 0;
            for (uint32_t ch = 0; ch < channels; ++ch) sum += int16_t(u16(piece, size_t(f * frame_bytes + ch * 2)));
            sound.samples.push_back(int16_t(sum / int32_t(channels)));
        }
    }
    return sound;
}

}  // namespace

uint64_t clip_cache_key(const std::vector<std::string>& command, std::string_view spoken) {
    uint64_t h = fnv_offset;
    auto feed = [&](std::string_view bytes) {
        for (unsigned char c : bytes) h = (h ^ c) * fnv_prime;
    };
    for (size_t i = 0; i < command.size(); ++i) {
        if (i > 0) feed("\x01");
        feed(command[i]);
    }
    feed("\x01");
    feed(spoken);
    return h;
}

std::string clip_file_name(uint64_t key) { return fmt::format("{:016x}.wav", key); }

tal::Result<fs::path> clip_cache_folder(const NarrationSettings& settings) {
    // A cache named in the settings (a course's lies in its output folder) is used only as a folder
    // of this user, so a link planted in its place cannot send the clips elsewhere. The shared
    // temporary folder's is for this user alone: another user could plant a link or a folder of
    // their own there to read or replace our clips.
    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder = settings.cache_dir ? *settings.cache_dir
                                               : fs::path(tmp && *tmp ? tmp : "/tmp") / "talvio-tts-cache";
    if (auto problem = make_own_folder(folder, settings.cache_dir ? FileAccess::Shared : FileAccess::Private))
        return tal::other_error(fmt::format(msg::could_not_make, folder.string(), *problem));
    return folder;
}

tal::Result<void> make_clip(const std::vector<std::string>& command, std::string_view spoken, const fs::path& clip,
                            std::chrono::milliseconds limit) {
    const fs::path part = clip.parent_path() / (clip.stem().string() + ".part.wav");
    std::error_code ec;
    // A part left by an interrupted run must not pass for this run's output.
    fs::remove(part, ec);
    std::vector<std::string> argv;
    argv.reserve(command.size());
    for (size_t i = 0; i < command.size(); ++i) {
        if (i == 0) {
            argv.push_back(command[i]);
            continue;
        }
        std::string arg = command[i];
        for (size_t at = arg.find("{wav}"); at != std::string::npos; at = arg.find("{wav}", at + part.native().size()))
            arg.replace(at, 5, part.native());
        argv.push_back(std::move(arg));
    }
    // A group of its own: a wrapper script's children (the voice itself) go with it on the time limit.
    tal::ProcessOptions options{tal::Stdio::Pipe, tal::Stdio::Null, tal::Stdio::Pipe};
    options.own_group = true;
    ProgramStart started = start_program(argv, options);
    if (!started.process)
        return tal::other_error(started.message(fmt::format(msg::could_not_start, command.front(), started.reason)));
    std::string input(spoken);
    input += '\n';
    auto ran = started.process->communicate_within(input, limit);
    if (!ran)
        return tal::other_error(
            fmt::format(msg::wait_failed, tal::error_reason(ran.error().message, "cannot wait for a program")));
    if (ran->timed_out)
        return tal::other_error(fmt::format(msg::failed, fmt::format(msg::timed_out, limit.count() / 1000),
                                            tal::last_output_line(ran->err)));
    // A program that left its input unread is judged by what it made; any other write failure is ours.
    if (!ran->input_error.empty() && ran->input_error != std::strerror(EPIPE))
        return tal::other_error(fmt::format(msg::did_not_take, ran->input_error));
    if (!ran->status.success() || !fs::exists(part, ec)) {
        // A program that could not write its clip because the folder takes nothing more: that is the cause.
        if (auto refusal = write_refusal(clip.parent_path())) {
            fs::remove(part, ec);
            return tal::other_error(fmt::format(msg::could_not_keep, clip.string(), *refusal));
        }
        // A program its CPU time limit ended says nothing of it: the limit is the cause. One that could
        // not start its threads ends by its own assertion or a signal, or says the system's words,
        // with the user's processes all but filling the process limit: that limit is the cause, as
        // it is the encoder's.
        const bool out_of_time = !ran->status.exited && ended_by_cpu_limit(ran->status.signal, -1);
        const bool no_thread = !out_of_time && !ran->status.success() &&
                               (!ran->status.exited || ran->err.find(std::strerror(EAGAIN)) != std::string::npos) &&
                               process_limit_nearly_reached();
        const std::string cause = out_of_time ? std::string(tal::text::trim_end(cpu_limit_message))
                                  : no_thread ? std::string(tal::text::trim_end(shortage_message(Shortage::thread)))
                                              : tal::last_output_line(ran->err);
        return tal::other_error(fmt::format(msg::failed, tal::describe_exit(ran->status), cause));
    }
    // A speech program may end well after its output was cut short by a full disk, and a WAV whose
    // end is missing still reads as a shorter sound: a folder that takes no more bytes now keeps no clip.
    if (auto refusal = write_refusal(clip.parent_path())) {
        fs::remove(part, ec);
        return tal::other_error(fmt::format(msg::could_not_keep, clip.string(), *refusal));
    }
    fs::rename(part, clip, ec);
    if (ec) return tal::other_error(fmt::format(msg::could_not_keep, clip.string(), ec.message()));
    return {};
}

tal::Result<WavSound> read_wav(std::span<const uint8_t> bytes) {
    return read_sound(ClipBytes{bytes.size(), [bytes](uint64_t at, std::span<uint8_t> out) {
                                    std::memcpy(out.data(), bytes.data() + at, out.size());
                                    return true;
                                }});
}

tal::Result<WavSound> read_clip(const fs::path& file) {
    auto unreadable = [&](const std::string& why) {
        return tal::other_error(fmt::format(msg::could_not_read, file.string(), why));
    };
    // Opened without waiting: a FIFO in the clip's place is refused at once instead of stalling the tour.
    Descriptor d{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (d.fd < 0) return unreadable(system_text(errno));
    struct stat st {};
    if (::fstat(d.fd, &st) != 0) return unreadable(system_text(errno));
    if (S_ISDIR(st.st_mode)) return unreadable(system_text(EISDIR));
    if (!S_ISREG(st.st_mode)) return unreadable(std::string(msg::not_regular));
    std::string error;
    const ClipBytes bytes{uint64_t(st.st_size), [&](uint64_t at, std::span<uint8_t> out) {
                              for (size_t done = 0; done < out.size();) {
                                  const ssize_t n = ::pread(d.fd, out.data() + done, out.size() - done,
                                                            off_t(at + done));
                                  if (n < 0 && errno == EINTR) continue;
                                  if (n <= 0) {
                                      error = n < 0 ? system_text(errno) : std::string(msg::cut_short);
                                      return false;
                                  }
                                  done += size_t(n);
                              }
                              return true;
                          }};
    auto sound = read_sound(bytes);
    if (!error.empty()) return unreadable(error);
    if (!sound) return tal::other_error(fmt::format(msg::clip_error, file.string(), sound.error().message));
    return sound;
}

std::vector<int16_t> trim_silence(std::vector<int16_t> samples, uint32_t rate) {
    auto loud = [](int16_t s) { return std::abs(int32_t(s)) > 180; };
    auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end()) return samples;
    const size_t last = size_t(std::find_if(samples.rbegin(), samples.rend(), loud).base() - samples.begin()) - 1;
    const size_t margin = rate / 20;
    const size_t from = size_t(first - samples.begin()) > margin ? size_t(first - samples.begin()) - margin : 0;
    const size_t to = std::min(last + margin, samples.size() - 1);
    return std::vector<int16_t>(samples.begin() + std::ptrdiff_t(from), samples.begin() + std::ptrdiff_t(to) + 1);
}

tal::Result<Value> narrate_step(Recording* rec, const NarrationSettings& settings, bool& silent_notice_printed,
                                std::string_view text, std::optional<std::string_view> caption, bool block) {
    std::optional<NarrationClip> clip;
    std::optional<std::string> reason;
    if (settings.tts_command) {
        const std::vector<std::string>& command = *settings.tts_command;
        const std::string spoken = apply_pronunciations(settings.pronunciations, text);
        const fs::path folder = TRY(clip_cache_folder(settings));
        const fs::path file = folder / clip_file_name(clip_cache_key(command, spoken));
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            auto made = make_clip(command, spoken, file);
            // A narration that could not be spoken for want of a thread leaves the recording it
            // belongs to unable to be whole: like an encoder's, it is kept under no name.
            if (!made && rec &&
                made.error().message.find(tal::text::trim_end(shortage_message(Shortage::thread))) != std::string::npos)
                rec->given_up = made.error().message;
            TRY(std::move(made));
        }
        auto sound = read_clip(file);
        if (!sound) {
            // A clip cut short because its folder takes nothing more (a full disk) says so, not
            // that the cut piece is no sound; asked before the piece goes and frees its room.
            const auto refusal = write_refusal(folder);
            // Kept, it would fail every later run of the same text without the program being asked again.
            fs::remove(file, ec);
            if (refusal) return tal::other_error(fmt::format(msg::could_not_keep, file.string(), *refusal));
            return sound.error();
        }
        clip = NarrationClip{0, trim_silence(std::move(sound->samples), sound->rate), sound->rate};
    }
    if (!rec) return tal::other_error(std::string(msg::not_recording));

    uint64_t target = rec->narration_end;
    if (rec->caption) target = std::max(target, rec->caption->end);
    TRY(emit_until(*rec, target));

    float d = 0;
    if (clip) {
        d = float(clip->samples.size()) / float(std::max<uint32_t>(clip->rate, 1));
    } else {
        reason = settings.unavailable_reason.value_or(std::string(msg::no_program));
        ++rec->silent_count;
        d = std::max(float(word_count(text)) / 2.5f, 0.8f);
    }
    const uint64_t s = rec->frames;
    const float pad = rec->narration.pad;
    const float t = d + pad;
    rec->narration_end = s + std::max<uint64_t>(1, frames_for_seconds(t, rec->fps));
    const uint64_t cue_end = s + std::max<uint64_t>(1, frames_for_seconds(d + std::min(pad, 0.3f), rec->fps));
    rec->narration_cues.push_back(TimedText{s, cue_end, std::string(tal::text::trim(text))});
    if (clip) {
        clip->start = s;
        rec->narration_clips.push_back(std::move(*clip));
    }
    if (caption && !tal::text::trim(*caption).empty()) TRY(set_caption(*rec, *caption, t));
    if (block) TRY(emit_until(*rec, rec->narration_end));

    Value result = Value::object();
    result.add("seconds", Value::number(std::round(double(t) * 1000.0) / 1000.0));
    result.add("spoken", Value::boolean(!reason));
    if (reason) {
        result.add("note", Value::string(fmt::format(msg::silent_note, *reason)));
        if (!silent_notice_printed) {
            const std::string line = fmt::format(msg::silent_notice, *reason);
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fflush(stderr);
            silent_notice_printed = true;
        }
    }
    return result;
}

}  // namespace talvio::record
