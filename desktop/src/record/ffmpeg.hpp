#pragma once
// ffmpeg: finding the program and running it, always within a time limit, for the recording's
// encoder, the narration track's passes and the course pictures' frame grabs; one way to quote its
// failures and one guard for the file names it is handed.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/safe_file.hpp"
#include "tal/process.hpp"
#include "tal/result.hpp"

namespace talvio::record {

// How long ffmpeg is waited for. The program uses the defaults; tests shorten them.
struct FfmpegLimits {
    std::chrono::milliseconds probe{10'000};             // "ffmpeg -version" while ffmpeg is looked for
    std::chrono::milliseconds frame_write{60'000};       // a write of frames to the encoder that makes no progress
    std::chrono::milliseconds pass{120'000};             // a pass over a whole video (the encoder's end, a mux) ...
    std::chrono::milliseconds per_video_second{10'000};  // ... and this much more per second of the video

    std::chrono::milliseconds for_video(double video_seconds) const;
};

// ffmpeg: TALVIO_FFMPEG when it names an existing entry, else "ffmpeg" when "ffmpeg -version" runs
// and succeeds from the PATH within `probe`; none when neither. A lookup that runs out of time is
// an error naming ffmpeg (the program is killed). Nothing is remembered between calls.
tal::Result<std::optional<std::string>> find_ffmpeg(std::chrono::milliseconds probe = FfmpegLimits{}.probe);

// A file name as ffmpeg is handed it: absolute, so that a name beginning with "-" or holding "tcp:"
// is never read as an option or a protocol.
std::string ffmpeg_file_argument(const std::string& path);

// "timed out after {} s", the seconds without needless decimals.
std::string timed_out_text(std::chrono::milliseconds limit);

// What ffmpeg's error output says when it could not write its output file whole ("Error writing
// trailer", "Error closing file", a failed frame write, or the system's reason for one): the cause,
// the system's reason in lower case ("no space left on device") when it names one, else its line.
// ffmpeg may end with status 0 after such a failure, so its status alone never says the file is whole.
std::optional<std::string> ffmpeg_write_failure(std::string_view err);
// Why the video file ffmpeg wrote (open at `fd`, named `path`) is not whole: empty, or, for the
// ISO media formats (mp4, mov, m4v, 3gp ...), boxes that do not fill the file exactly or no moov
// box (ffmpeg writes it last). Nothing when it is whole as far as can be told.
std::optional<std::string> video_not_whole(int fd, const std::string& path);
// The cause of a file left not whole in `folder` when nothing else names it: the folder's refusal
// of more bytes (write_refusal), else `fallback`.
std::string not_whole_cause(const std::string& path, const std::string& fallback);

// One finished run of ffmpeg: its status, or that it ran out of time (it was then killed with its
// whole process group and reaped), and the tail of its error output, ill-formed UTF-8 replaced.
struct FfmpegRun {
    tal::ExitStatus status;
    bool timed_out = false;
    std::string err;

    // Ended well: in time, with status 0, and without a failure to write its output.
    bool ok() const { return !timed_out && status.success() && !ffmpeg_write_failure(err); }
    std::string last_line() const { return tal::last_output_line(err); }
};
// Runs the program with nothing on its standard input and output and its error output collected.
// Fails only when it cannot be started ("could not start ffmpeg: {reason}") or waited for.
tal::Result<FfmpegRun> run_ffmpeg_pass(const std::string& program, const std::vector<std::string>& arguments,
                                       std::chrono::milliseconds limit);
// The same as one step of a larger job: the error output when it ended well, else the failure
// "ffmpeg failed ({status, timed out after N s, or the cause of a failed write}): {its last line}".
tal::Result<std::string> run_ffmpeg(const std::string& program, const std::vector<std::string>& arguments,
                                    std::chrono::milliseconds limit);

// ---- the recording's encoder ----

// The encoder's argument vector, program first; the output path goes through ffmpeg_file_argument.
std::vector<std::string> encoder_arguments(const std::string& program, uint32_t width, uint32_t height, uint32_t fps,
                                           const std::string& output_path);

// The name of a file that ffmpeg is writing (an encoder's video, a narration mux, a grabbed frame),
// or that only feeds it (a narration track until its mux), listed while it is unfinished, so that a
// program ended in the middle of it can remove it (remove_unfinished_videos, or a fault's removal).
class UnfinishedVideo {
public:
    UnfinishedVideo() = default;
    explicit UnfinishedVideo(std::string path);
    UnfinishedVideo(UnfinishedVideo&& other) noexcept;
    UnfinishedVideo& operator=(UnfinishedVideo&& other) noexcept;
    UnfinishedVideo(const UnfinishedVideo&) = delete;
    UnfinishedVideo& operator=(const UnfinishedVideo&) = delete;
    ~UnfinishedVideo();
    // Takes the name off the list: the video is complete (or gone).
    void release();

private:
    std::string m_path;
    int m_slot = -1;  // its place among the files a fault removes (base/end_at_once), or -1
};

// Removes every video file still listed as unfinished. For a program that must end at once, after
// it has ended its encoders (tal::kill_started_children): no part of a video is left behind.
void remove_unfinished_videos();

// An encoder's error output: kept in a file in memory (never in a folder a full disk could refuse
// it) and passed on to this program's standard error as it comes, so that its words can be read
// once the encoder has ended. Where no such file can be had, the encoder writes to standard error
// itself.
class EncoderErrors {
public:
    EncoderErrors() = default;
    EncoderErrors(EncoderErrors&& other) noexcept;
    EncoderErrors& operator=(EncoderErrors&& other) noexcept;
    EncoderErrors(const EncoderErrors&) = delete;
    EncoderErrors& operator=(const EncoderErrors&) = delete;
    ~EncoderErrors();
    static EncoderErrors begin();
    // The name ffmpeg opens; empty when there is no file. Forgotten once ffmpeg has it.
    const std::string& name() const { return m_name; }
    void drop_name();
    // Passes what ffmpeg wrote since the last call on to standard error, keeping its tail.
    void pass_on();
    const std::string& text() const { return m_text; }

private:
    int m_fd = -1;
    std::string m_name;
    std::string m_text;
};

// The processors the encoder may use, which set its threads: as many as the run may use, at most
// four. Measured with x264 at 1920x1080, 80 frames: 752 MiB of address space on one processor,
// 1,093 MiB on four, and 1,961 MiB on fifteen without the bound.
inline constexpr long largest_encoder_threads = 4;
long encoder_threads();
// The address space the encoder takes for a video of `width` x `height` on those threads, with
// room to spare: measured on four processors, 80 frames, as 876 MiB at 1320x860, 1,093 MiB at
// 1920x1080 and 2,519 MiB at 3840x2160 (it grows with the pixels), some 15% above, so that a
// recording of 1920x1080 fits the least memory floor of 1,280 MiB.
inline constexpr double encoder_base_mib = 706;
inline constexpr double encoder_mib_per_megapixel = 266;
long encoder_memory_mib(uint32_t width, uint32_t height);
// None when the memory limits (ulimit -v, ulimit -d) leave the encoder that room; else the line
// that refuses the recording at its start, naming what it needs.
std::optional<std::string> encoder_memory_refusal(uint32_t width, uint32_t height);

// Why an encoder ended that ran into a limit of the run, in the words of the run's own limit
// messages: its CPU time at the soft limit (`own_seconds`, its own use, negative when unknown), or
// its words for memory it could not get or threads it could not start. None for any other end.
std::optional<std::string> encoder_limit_cause(std::string_view err, double own_seconds);

// An encoder taking raw RGBA frames on its standard input.
struct FfmpegEncoder {
    std::string path;
    UnfinishedVideo unfinished;  // the fresh name below, listed until the video is placed
    PendingFile video;           // what ffmpeg writes, moved to `path` when it is complete
    EncoderErrors errors;
    tal::Process process;
    bool open = true;
    // Once the encoder has been given up on: the message every later use of it gives.
    std::optional<std::string> stopped;
};
tal::Result<FfmpegEncoder> start_encoder(const std::string& program, uint32_t width, uint32_t height, uint32_t fps,
                                         const std::string& output_path);
// Sends one frame. An encoder that takes nothing for `stall` is killed and the recording fails
// with a message naming ffmpeg; so do later frames.
tal::Result<void> send_frame(FfmpegEncoder& encoder, std::span<const uint8_t> frame, std::chrono::milliseconds stall);
// Closes the input and waits at most `limit` for the video to be complete; an encoder that does
// not finish in time is killed and the recording fails. The video takes its name only when ffmpeg
// ended well and the file is whole; otherwise the hidden file is removed and the error names why.
tal::Result<void> finish_encoder(FfmpegEncoder& encoder, std::chrono::milliseconds limit);

}  // namespace talvio::record
