#include "record/ffmpeg.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "base/cpu_limit.hpp"
#include "base/end_at_once.hpp"
#include "base/process_slots.hpp"
#include "base/program_start.hpp"
#include "base/shortage.hpp"
#include "base/stop.hpp"
#include "tal/text.hpp"

namespace talvio::record {

namespace msg {
constexpr std::string_view could_not_start = "could not start ffmpeg: {}";
constexpr std::string_view wait_failed = "ffmpeg: {}";
constexpr std::string_view failed = "ffmpeg failed ({}): {}";
constexpr std::string_view timed_out = "timed out after {} s";
constexpr std::string_view probe_timed_out = "ffmpeg did not answer -version within {} s";
constexpr std::string_view closed = "ffmpeg is closed";
constexpr std::string_view stopped = "ffmpeg stopped taking frames: {}";
constexpr std::string_view stalled = "ffmpeg took no frames for {} s; the recording is stopped";
constexpr std::string_view encoder_failed = "ffmpeg could not write {} ({})";
constexpr std::string_view could_not_write = "could not write {}: {}";
constexpr std::string_view not_whole = "the video is not whole: {}";
constexpr std::string_view empty = "it is empty";
constexpr std::string_view cut_in_box = "it ends inside its {} box";
constexpr std::string_view no_moov = "it has no moov atom";
constexpr auto too_little_memory =
    "a recording of {}x{} needs {} MiB of memory for its encoder, and {} is {} MiB: raise it, or record a "
    "smaller window";
// By the memory limits that are set, as the run's own shortage messages name them.
constexpr const char* out_of_memory[] = {
    "the encoder ran out of memory",
    "the encoder ran out of memory: raise the memory limit (ulimit -v)",
    "the encoder ran out of memory: raise the data segment limit (ulimit -d)",
    "the encoder ran out of memory: raise the memory limits (ulimit -v and ulimit -d)",
};
}  // namespace msg

namespace {

namespace fs = std::filesystem;

std::string seconds_text(std::chrono::milliseconds limit) {
    return fmt::format("{}", std::chrono::duration<double>(limit).count());
}

// The encoder's status as its message has always given it: the signal by number alone.
std::string status_text(const tal::ExitStatus& status) {
    return status.exited ? fmt::format("exit status: {}", status.code) : fmt::format("signal: {}", status.signal);
}

// Each ffmpeg leads a process group, so that a stand-in script's own children die with it.
tal::ProcessOptions ffmpeg_options(tal::Stdio in, tal::Stdio err) {
    tal::ProcessOptions options{in, tal::Stdio::Null, err};
    options.own_group = true;
    return options;
}

struct UnfinishedList {
    std::mutex lock;
    std::vector<std::string> paths;
};

UnfinishedList& unfinished_list() {
    // Never destroyed: the list is read by a thread that ends the process.
    static UnfinishedList* list = new UnfinishedList;
    return *list;
}

// ffmpeg's words for an encoder that would not open, whatever the version ("Error while opening
// encoder for output stream #0:0 - maybe incorrect parameters ...").
constexpr std::string_view encoder_not_opened = "Error while opening encoder";

// The system's reasons a file cannot be written further, as ffmpeg quotes them.
constexpr int write_errors[] = {ENOSPC, EDQUOT, EFBIG, EROFS, EIO};
// ffmpeg's own words when a write of its output failed.
constexpr std::string_view write_failure_marks[] = {"Error writing trailer", "Error closing file",
                                                    "av_interleaved_write_frame()", "Unable to re-open",
                                                    "Error submitting a packet to the muxer"};

std::string lower_first(std::string text) {
    if (!text.empty()) text[0] = tal::text::ascii_lower(text[0]);
    return text;
}

// The ISO media formats ffmpeg picks by these extensions write a moov box that the file needs.
bool iso_media_name(const std::string& path) {
    const std::string extension = tal::text::to_ascii_lower(fs::path(path).extension().string());
    for (std::string_view known : {".mp4", ".m4v", ".mov", ".m4a", ".m4b", ".3gp", ".3g2", ".mj2", ".f4v", ".ismv"})
        if (extension == known) return true;
    return false;
}

bool read_at(int fd, uint64_t at, uint8_t* out, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pread(fd, out + done, size - done, off_t(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

uint64_t big_endian(const uint8_t* bytes, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

std::string box_type(const uint8_t* bytes) {
    std::string type;
    for (int i = 0; i < 4; ++i) type += (bytes[i] >= 0x20 && bytes[i] < 0x7f) ? char(bytes[i]) : '?';
    return type;
}

bool limited(int resource) {
    struct rlimit limit {};
    return ::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

std::string without_line_break(const char* line) {
    std::string text(line);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Waits, up to `limit`, until the encoder has ended, without reaping it: its own CPU time is read
// while it is still there to read. -1 when it did not end or its use could not be read.
double own_seconds_at_end(pid_t pid, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        siginfo_t info{};
        const int waited = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (waited == 0 && info.si_pid == pid) return own_cpu_seconds(pid);
        if (waited != 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= until) return -1;
        ::usleep(5000);
    }
}

}  // namespace

std::optional<std::string> encoder_limit_cause(std::string_view err, double own_seconds) {
    if (reached_cpu_limit(own_seconds)) return without_line_break(cpu_limit_message);
    // x264 says "malloc of size N failed"; ffmpeg's own allocations and the system's words say
    // "Cannot allocate memory".
    if (err.find(std::strerror(ENOMEM)) != std::string_view::npos ||
        (err.find("malloc of size") != std::string_view::npos && err.find("failed") != std::string_view::npos)) {
        const bool space = limited(RLIMIT_AS), data = limited(RLIMIT_DATA);
        return std::string(msg::out_of_memory[space && data ? 3 : data ? 2 : space ? 1 : 0]);
    }
    // Threads that cannot start: the user's processes fill the process limit.
    if (err.find(std::strerror(EAGAIN)) != std::string_view::npos || err.find("pthread_create") != std::string_view::npos)
        return without_line_break(shortage_message(Shortage::thread));
    // x264 that cannot start its threads says nothing of them: ffmpeg only says that it could not
    // open the encoder, and guesses at its parameters. With the user's processes holding the
    // process limit that is why.
    if (err.find(encoder_not_opened) != std::string_view::npos && process_limit_nearly_reached())
        return without_line_break(shortage_message(Shortage::thread));
    return std::nullopt;
}

std::optional<std::string> ffmpeg_write_failure(std::string_view err) {
    for (int code : write_errors)
        if (const char* reason = std::strerror(code); err.find(reason) != std::string_view::npos)
            return lower_first(reason);
    for (std::string_view mark : write_failure_marks) {
        const size_t at = err.find(mark);
        if (at == std::string_view::npos) continue;
        const size_t start = err.rfind('\n', at);
        const size_t end = err.find('\n', at);
        const size_t from = start == std::string_view::npos ? 0 : start + 1;
        return tal::last_output_line(err.substr(from, end == std::string_view::npos ? end : end - from));
    }
    return std::nullopt;
}

std::optional<std::string> video_not_whole(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::string(std::strerror(errno));
    const uint64_t size = uint64_t(st.st_size);
    if (size == 0) return std::string(msg::empty);
    if (!iso_media_name(path)) return std::nullopt;
    bool moov = false;
    for (uint64_t at = 0; at < size;) {
        uint8_t head[16];
        if (size - at < 8 || !read_at(fd, at, head, 8)) return fmt::format(msg::cut_in_box, "last");
        const std::string type = box_type(head + 4);
        uint64_t length = big_endian(head, 4), header = 8;
        if (length == 1) {
            if (size - at < 16 || !read_at(fd, at + 8, head + 8, 8)) return fmt::format(msg::cut_in_box, type);
            length = big_endian(head + 8, 8);
            header = 16;
        } else if (length == 0) {
            length = size - at;  // a box that runs to the end of the file
        }
        if (length < header || length > size - at) return fmt::format(msg::cut_in_box, type);
        moov = moov || type == "moov";
        at += length;
    }
    if (!moov) return std::string(msg::no_moov);
    return std::nullopt;
}

std::string not_whole_cause(const std::string& path, const std::string& fallback) {
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (auto refusal = write_refusal(folder)) return lower_first(*refusal);
    return fallback;
}

EncoderErrors::EncoderErrors(EncoderErrors&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_name(std::exchange(other.m_name, {})),
      m_text(std::exchange(other.m_text, {})) {}

EncoderErrors& EncoderErrors::operator=(EncoderErrors&& other) noexcept {
    if (this != &other) {
        drop_name();
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_name = std::exchange(other.m_name, {});
        m_text = std::exchange(other.m_text, {});
    }
    return *this;
}

EncoderErrors::~EncoderErrors() {
    drop_name();
    if (m_fd >= 0) ::close(m_fd);
}

EncoderErrors EncoderErrors::begin() {
    // In memory, not in a folder: a full temporary folder would take none of ffmpeg's words, and
    // they are what says why it failed. ffmpeg opens it by its name under /proc.
    EncoderErrors errors;
    const int fd = ::memfd_create("ffmpeg-errors", MFD_CLOEXEC);
    if (fd < 0) return errors;
    const std::string name = fmt::format("/proc/{}/fd/{}", ::getpid(), fd);
    struct stat by_name {
    }, own{};
    if (::stat(name.c_str(), &by_name) != 0 || ::fstat(fd, &own) != 0 || by_name.st_ino != own.st_ino ||
        by_name.st_dev != own.st_dev) {
        ::close(fd);
        return errors;
    }
    errors.m_fd = fd;
    errors.m_name = name;
    return errors;
}

void EncoderErrors::drop_name() { m_name.clear(); }

void EncoderErrors::pass_on() {
    if (m_fd < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::fwrite(buffer, 1, size_t(n), stderr);
        m_text.append(buffer, size_t(n));
        if (m_text.size() > tal::kept_output_bytes) m_text.erase(0, m_text.size() - tal::kept_output_bytes);
    }
    std::fflush(stderr);
    // What was passed on takes no more memory, however much ffmpeg writes over a long recording.
    if (const off_t read_to = ::lseek(m_fd, 0, SEEK_CUR); read_to > 0)
        (void)::fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, read_to);
}

UnfinishedVideo::UnfinishedVideo(std::string path) : m_path(std::move(path)) {
    // A process that ends at once removes what is listed here; one that a fault ends, what is kept
    // in fixed room.
    add_end_cleanup(&remove_unfinished_videos);
    m_slot = keep_for_removal(m_path.c_str());
    UnfinishedList& list = unfinished_list();
    std::lock_guard hold(list.lock);
    list.paths.push_back(m_path);
}

UnfinishedVideo::UnfinishedVideo(UnfinishedVideo&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_slot(std::exchange(other.m_slot, -1)) {}

UnfinishedVideo& UnfinishedVideo::operator=(UnfinishedVideo&& other) noexcept {
    if (this != &other) {
        release();
        m_path = std::exchange(other.m_path, {});
        m_slot = std::exchange(other.m_slot, -1);
    }
    return *this;
}

UnfinishedVideo::~UnfinishedVideo() { release(); }

void UnfinishedVideo::release() {
    forget_for_removal(std::exchange(m_slot, -1));
    if (m_path.empty()) return;
    // A run that is ending removes it, whatever became of it here.
    if (kept_files_held()) {
        m_path.clear();
        return;
    }
    UnfinishedList& list = unfinished_list();
    std::lock_guard hold(list.lock);
    if (auto it = std::find(list.paths.begin(), list.paths.end(), m_path); it != list.paths.end()) list.paths.erase(it);
    m_path.clear();
}

void remove_unfinished_videos() {
    UnfinishedList& list = unfinished_list();
    std::lock_guard hold(list.lock);
    for (const std::string& path : list.paths) ::unlink(path.c_str());
    list.paths.clear();
}

std::chrono::milliseconds FfmpegLimits::for_video(double video_seconds) const {
    // The allowance for the video's length is counted in whole seconds.
    const double video = std::isnan(video_seconds) ? 0.0 : std::max(video_seconds, 0.0);
    const double extra = std::ceil(video * std::chrono::duration<double>(per_video_second).count());
    const double seconds = std::min(std::chrono::duration<double>(pass).count() + extra, 1e9);
    return std::chrono::milliseconds(int64_t(std::llround(seconds * 1000.0)));
}

tal::Result<std::optional<std::string>> find_ffmpeg(std::chrono::milliseconds probe) {
    if (const char* named = std::getenv("TALVIO_FFMPEG"); named && tal::text::is_valid_utf8(named)) {
        std::error_code ec;
        (void)fs::status(named, ec);
        if (!ec) return std::optional<std::string>(named);
    }
    // Only a program that is not there is "not found": one the system had no room to start is the
    // process limit, never a reason to record on frames.
    ProgramStart probing = start_program({"ffmpeg", "-version"}, ffmpeg_options(tal::Stdio::Null, tal::Stdio::Null));
    if (!probing.process) {
        if (probing.why == NotStarted::missing) return std::optional<std::string>();
        return tal::other_error(probing.message(fmt::format(msg::could_not_start, probing.reason)));
    }
    tal::Process* started = &*probing.process;
    auto ended = started->wait_for(probe);
    if (ended && *ended) {
        if ((*ended)->success()) return std::optional<std::string>("ffmpeg");
        return std::optional<std::string>();
    }
    (void)started->kill_and_wait();
    if (!ended) return std::optional<std::string>();
    return tal::other_error(fmt::format(msg::probe_timed_out, seconds_text(probe)));
}

std::string ffmpeg_file_argument(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec) absolute = fs::current_path(ec) / path;
    return ec ? path : absolute.string();
}

std::string timed_out_text(std::chrono::milliseconds limit) { return fmt::format(msg::timed_out, seconds_text(limit)); }

tal::Result<FfmpegRun> run_ffmpeg_pass(const std::string& program, const std::vector<std::string>& arguments,
                                       std::chrono::milliseconds limit) {
    std::vector<std::string> argv;
    argv.reserve(arguments.size() + 1);
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProgramStart started = start_program(argv, ffmpeg_options(tal::Stdio::Null, tal::Stdio::Pipe));
    if (!started.process) return tal::other_error(started.message(fmt::format(msg::could_not_start, started.reason)));
    // Its error output is read while it runs: a long one would otherwise fill the pipe.
    auto ran = started.process->communicate_within({}, limit);
    if (!ran)
        return tal::other_error(
            fmt::format(msg::wait_failed, tal::error_reason(ran.error().message, "cannot wait for a program")));
    return FfmpegRun{ran->status, ran->timed_out, tal::text::lossy_utf8(ran->err)};
}

tal::Result<std::string> run_ffmpeg(const std::string& program, const std::vector<std::string>& arguments,
                                    std::chrono::milliseconds limit) {
    FfmpegRun run = TRY(run_ffmpeg_pass(program, arguments, limit));
    // A pass that failed has its own words passed on, as the encoder's are, whatever folder is full.
    // Not one the run's stop ended: it failed by the stop, whose message is the run's last word. The
    // measure passes cannot be quieter (loudnorm gives its measurement at ffmpeg's information
    // level, with the dump of the streams), so their words are held back here rather than by
    // "-loglevel error".
    const auto cause = ffmpeg_write_failure(run.err);
    if ((run.timed_out || !run.status.success() || cause) && stop_signal() == 0) {
        std::fwrite(run.err.data(), 1, run.err.size(), stderr);
        if (!run.err.empty() && run.err.back() != '\n') std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    if (run.timed_out) return tal::other_error(fmt::format(msg::failed, timed_out_text(limit), run.last_line()));
    // The line that names why a write failed is seldom ffmpeg's last ("Error initializing output
    // stream" follows "No space left on device"): the cause is named wherever it stands. A limit it
    // ran into (threads it could not start, memory) is named in place of its last words.
    if (!run.status.success())
        return tal::other_error(fmt::format(
            msg::failed, cause ? tal::describe_exit(run.status) + "; " + *cause : tal::describe_exit(run.status),
            encoder_limit_cause(run.err, -1).value_or(run.last_line())));
    if (cause) return tal::other_error(fmt::format(msg::failed, *cause, run.last_line()));
    return std::move(run.err);
}

// ---- the recording's encoder ----

long encoder_threads() { return std::clamp(usable_processors(), 1L, largest_encoder_threads); }

namespace {

// The processors the calling thread may run on are narrowed to the encoder's for as long as it
// starts the encoder, which takes them as its own: x264 starts its threads by the processors it
// may use, each with frames of its own, so bounded, its memory is counted by the video's size
// alone, whatever the machine.
class EncoderProcessors {
public:
    EncoderProcessors() {
        CPU_ZERO(&m_before);
        if (::sched_getaffinity(0, sizeof m_before, &m_before) != 0) return;
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        long taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < encoder_threads(); ++cpu)
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &narrowed);
                ++taken;
            }
        m_narrowed = ::sched_setaffinity(0, sizeof narrowed, &narrowed) == 0;
    }
    ~EncoderProcessors() {
        if (m_narrowed) (void)::sched_setaffinity(0, sizeof m_before, &m_before);
    }
    EncoderProcessors(const EncoderProcessors&) = delete;
    EncoderProcessors& operator=(const EncoderProcessors&) = delete;

private:
    cpu_set_t m_before;
    bool m_narrowed = false;
};

}  // namespace

long encoder_memory_mib(uint32_t width, uint32_t height) {
    const double megapixels = double(width) * double(height) / 1e6;
    return long(std::ceil(encoder_base_mib + encoder_mib_per_megapixel * megapixels));
}

std::optional<std::string> encoder_memory_refusal(uint32_t width, uint32_t height) {
    const long need = encoder_memory_mib(width, height);
    for (const auto& [resource, words] : {std::pair{RLIMIT_AS, "the memory limit (ulimit -v)"},
                                          std::pair{RLIMIT_DATA, "the data segment limit (ulimit -d)"}}) {
        struct rlimit limit {};
        if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) continue;
        const long mib = long(limit.rlim_cur / (1024 * 1024));
        if (mib < need) return fmt::format(msg::too_little_memory, width, height, need, words, mib);
    }
    return std::nullopt;
}

std::vector<std::string> encoder_arguments(const std::string& program, uint32_t width, uint32_t height, uint32_t fps,
                                           const std::string& output_path) {
    return {program,
            "-y",
            "-hide_banner",
            "-loglevel",
            "error",
            "-f",
            "rawvideo",
            "-pix_fmt",
            "rgba",
            "-s",
            fmt::format("{}x{}", width, height),
            "-framerate",
            fmt::format("{}", fps),
            "-i",
            "-",
            "-vf",
            "pad=ceil(iw/2)*2:ceil(ih/2)*2",
            "-c:v",
            "libx264",
            "-preset",
            "medium",
            "-crf",
            "18",
            "-pix_fmt",
            "yuv420p",
            "-movflags",
            "+faststart",
            "-map_metadata",
            "-1",
            "-fflags",
            "+bitexact",
            "-flags:v",
            "+bitexact",
            ffmpeg_file_argument(output_path)};
}

tal::Result<FfmpegEncoder> start_encoder(const std::string& program, uint32_t width, uint32_t height, uint32_t fps,
                                         const std::string& output_path) {
    // ffmpeg writes under a fresh name and the finish moves the video into place: a link planted
    // under the video's name is replaced, never written through.
    if (auto refusal = encoder_memory_refusal(width, height)) return tal::other_error(*refusal);
    PendingFile video(std::filesystem::path(output_path), FileAccess::Shared);
    if (!video.error().empty()) return tal::other_error(fmt::format(msg::could_not_write, output_path, video.error()));
    UnfinishedVideo unfinished(video.path().string());
    EncoderErrors errors = EncoderErrors::begin();
    tal::ProcessOptions options = ffmpeg_options(tal::Stdio::Pipe, errors.name().empty() ? tal::Stdio::Inherit
                                                                                         : tal::Stdio::File);
    options.err_file = errors.name();
    ProgramStart process = [&] {
        EncoderProcessors narrowed;
        return start_program(encoder_arguments(program, width, height, fps, video.path().string()), options);
    }();
    errors.drop_name();
    if (!process.process) return tal::other_error(process.message(fmt::format(msg::could_not_start, process.reason)));
    // Frames are megabytes each: a larger pipe wakes the encoder less often than the system's 64 KiB.
    constexpr size_t encoder_pipe_bytes = size_t(1) << 20;  // what the system gives without privileges
    process.process->grow_stdin_pipe(encoder_pipe_bytes);
    return FfmpegEncoder{output_path,       std::move(unfinished),       std::move(video),
                         std::move(errors), std::move(*process.process), true,
                         std::nullopt};
}

tal::Result<void> send_frame(FfmpegEncoder& encoder, std::span<const uint8_t> frame, std::chrono::milliseconds stall) {
    if (encoder.stopped) return tal::other_error(*encoder.stopped);
    if (!encoder.open) return tal::other_error(std::string(msg::closed));
    auto written = encoder.process.write_stdin_within(
        std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()), stall);
    if (!written) {
        // An encoder that stopped taking frames has mostly ended by a failure of its own: its words
        // say which (a full disk), once it has written them.
        constexpr std::chrono::milliseconds last_words{2000};
        const double own_seconds = own_seconds_at_end(encoder.process.pid(), last_words);
        (void)encoder.process.wait_for(last_words);
        encoder.errors.pass_on();
        // A limit it ran into comes first: a write that failed after it is its consequence. The
        // encoder is gone then, and every later frame and the finish say why.
        if (auto limit = encoder_limit_cause(encoder.errors.text(), own_seconds)) {
            (void)encoder.process.kill_and_wait();
            encoder.open = false;
            encoder.stopped = fmt::format(msg::stopped, *limit);
            return tal::other_error(*encoder.stopped);
        }
        const auto cause = ffmpeg_write_failure(encoder.errors.text());
        return tal::other_error(fmt::format(
            msg::stopped, cause ? *cause : tal::error_reason(written.error().message, "cannot write to a program")));
    }
    encoder.errors.pass_on();
    if (*written) return {};
    // An encoder that takes nothing more is given up on at once; the run goes on without it.
    (void)encoder.process.kill_and_wait();
    encoder.open = false;
    encoder.stopped = fmt::format(msg::stalled, seconds_text(stall));
    return tal::other_error(*encoder.stopped);
}

tal::Result<void> finish_encoder(FfmpegEncoder& encoder, std::chrono::milliseconds limit) {
    if (encoder.stopped) return tal::other_error(*encoder.stopped);
    encoder.process.close_stdin();
    encoder.open = false;
    const auto started = std::chrono::steady_clock::now();
    const double own_seconds = own_seconds_at_end(encoder.process.pid(), limit);
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    auto status = encoder.process.wait_for(std::max(limit - spent, std::chrono::milliseconds(0)));
    encoder.errors.pass_on();
    if (!status) return tal::other_error(fmt::format(msg::wait_failed, status.error().message));
    if (!*status) {
        (void)encoder.process.kill_and_wait();
        return tal::other_error(fmt::format(msg::encoder_failed, encoder.path, timed_out_text(limit)));
    }
    // From here on a failure leaves no file: the hidden one goes with the encoder.
    if (!(*status)->success())
        if (auto limit_cause = encoder_limit_cause(encoder.errors.text(), own_seconds))
            return tal::other_error(fmt::format(msg::encoder_failed, encoder.path, *limit_cause));
    const auto cause = ffmpeg_write_failure(encoder.errors.text());
    if (!(*status)->success())
        return tal::other_error(fmt::format(msg::encoder_failed, encoder.path,
                                            cause ? status_text(**status) + "; " + *cause : status_text(**status)));
    // ffmpeg ends with status 0 even when it could not write the video's end.
    if (cause) return tal::other_error(fmt::format(msg::encoder_failed, encoder.path, *cause));
    if (auto broken = video_not_whole(encoder.video.fd(), encoder.video.path().string()))
        return tal::other_error(fmt::format(
            msg::encoder_failed, encoder.path,
            not_whole_cause(encoder.video.path().string(), fmt::format(msg::not_whole, *broken))));
    std::string problem = encoder.video.place();
    encoder.unfinished.release();
    if (!problem.empty()) return tal::other_error(fmt::format(msg::could_not_write, encoder.path, problem));
    return {};
}

}  // namespace talvio::record
