#include "course/lesson_run.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "action/script.hpp"
#include "base/early_fault.hpp"
#include "base/end_at_once.hpp"
#include "base/exit_codes.hpp"
#include "base/process_slots.hpp"
#include "base/program_start.hpp"
#include "base/stop_pipe.hpp"
#include "base/stop.hpp"
#include "base/safe_file.hpp"
#include "base/shortage.hpp"
#include "course/lesson_outputs.hpp"
#include "tal/json_keys.hpp"
#include "tal/process.hpp"
#include "tal/text.hpp"

namespace talvio::course {

namespace msg {
constexpr std::string_view no_id = "a lesson has no \"id\"";
constexpr std::string_view no_source = "lesson {}: give \"script\" (a file) or \"steps\" (a list)";
constexpr std::string_view could_not_read = "lesson {}: could not read {}: {}";
constexpr std::string_view bad_json = "lesson {}: {}: {}";
constexpr std::string_view key_twice = "lesson {}: {}: the key \"{}\" is given twice in one object; give each key once";
constexpr std::string_view no_steps = "lesson {}: the script has no \"steps\"";
constexpr std::string_view could_not_make = "could not make {}: {}";
constexpr std::string_view could_not_write = "could not write {}: {}";
constexpr std::string_view where_is_program = "where is this program? {}";
constexpr std::string_view could_not_run = "could not run the lesson's script: {}";
constexpr std::string_view no_output = "no output";
constexpr std::string_view wait_failed = "the lesson's script: {}";
constexpr std::string_view step_failed = "step {}: {} ({})";
constexpr std::string_view lesson_failed = "lesson {}: {}; the log is {}";
constexpr std::string_view did_not_finish = "lesson {}: the script did not finish ({}); the log is {}";
constexpr std::string_view stopped = "lesson {}: stopped";
}  // namespace msg

namespace {

namespace fs = std::filesystem;
using tal::json::Value;

constexpr size_t read_buffer_size = 8192;

std::string string_or_empty(const Value* value) { return value && value->is_string() ? value->text() : std::string(); }

// Follows the child's lines: each goes to the step log; those that read as step reports are judged.
class StepFollower {
public:
    explicit StepFollower(int log) : m_log(log) {}

    void take(std::string_view line) {
        any_line = true;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        write_log(line);
        // A line that is not UTF-8 text is kept in the log and otherwise passed over.
        if (!tal::text::is_valid_utf8(line)) return;
        tal::json::ParseResult parsed = tal::json::parse(line);
        if (!parsed.ok() || !parsed.value->is_object()) return;
        const Value& report = *parsed.value;
        if (const Value* recording = report.find("recording"); recording && recording->find("frames"))
            summary = *recording;
        const Value* ok = report.find("ok");
        if (ok && ok->is_bool() && !ok->as_bool() && !failure_text) {
            const Value* step = report.find("step");
            failure_text = fmt::format(msg::step_failed, tal::json::write(step ? *step : Value::null()),
                                       string_or_empty(report.find("action")), string_or_empty(report.find("error")));
        }
    }

    std::optional<Value> summary;
    std::optional<std::string> failure_text;
    bool any_line = false;

private:
    int m_log;

    void write_log(std::string_view line) {
        std::string text(line);
        text += '\n';
        std::string_view rest = text;
        while (!rest.empty()) {
            ssize_t n = ::write(m_log, rest.data(), rest.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // the log is best effort; the run goes on
            rest.remove_prefix(size_t(n));
        }
    }
};

// A lesson that failed with no step of its own failing while the user's processes leave too few
// free was refused by its start check, or ended as a stop for want of a thread later on; either
// names the process limit (on standard error, as it ends): that is the lesson's end, not a script
// that did not finish.
bool ended_for_want_of_processes(const tal::ExitStatus& status) {
    return status.exited && status.code == exit_failure && (too_few_processes_free() || process_limit_nearly_reached());
}

// How long what a killed lesson's restart had started (xvfb-run, its server, the program under it)
// has to end in order before it is killed.
constexpr int64_t lesson_end_limit_ms = 10000;

// A lesson's program shares this program's ledger of what it makes (base/end_at_once): one that
// ended by a signal where it could not report itself (SIGKILL, a fault in a thread it did not
// start) is reported here, which outlives it. What it started (its encoder, a restart's virtual
// server) is ended first and what it was making (its hidden unfinished video, its temporary folder)
// removed, so that nothing of the lesson writes after the message, which comes last.
void outlive_lesson(pid_t lesson, int signal) {
    const bool stop = std::find(stop_signal_numbers.begin(), stop_signal_numbers.end(), signal) !=
                      stop_signal_numbers.end();
    // Asked before anything the lesson started can write more on standard error.
    const bool said = crash_message_said_by() == lesson;
    if (!stop) report_end_seen_from_outside(signal, false, report_written_by() != lesson);
    end_groups_of_ended_processes(lesson_end_limit_ms);
    end_processes_sharing_the_ledger(lesson_end_limit_ms);
    remove_what_ended_processes_kept();
    if (!stop && !said) report_end_seen_from_outside(signal, true, false);
    forget_end_reported_by(lesson);
}

struct ScriptSource {
    Value script;
    std::string folder;
};

tal::Result<ScriptSource> script_source(const Value& lesson, const std::string& slug,
                                        const std::string& course_folder) {
    if (const Value* file = lesson.find("script"); file && file->is_string()) {
        const std::string path = resolve_course_path(course_folder, file->text());
        FileRead read = read_regular_file(path, largest_script_bytes);
        if (!read.text) return tal::other_error(fmt::format(msg::could_not_read, slug, path, read.error));
        tal::json::ParseResult parsed = tal::json::parse(*read.text);
        if (!parsed.ok()) return tal::other_error(fmt::format(msg::bad_json, slug, path, parsed.error.message));
        if (const std::string* key = tal::json::key_given_twice(*parsed.value))
            return tal::other_error(fmt::format(msg::key_twice, slug, path, *key));
        Value script = std::move(*parsed.value);
        if (script.is_array()) script = Value::object({{"steps", std::move(script)}});
        return ScriptSource{std::move(script), fs::path(path).parent_path().string()};
    }
    if (const Value* steps = lesson.find("steps"); steps && steps->is_array())
        return ScriptSource{Value::object({{"steps", *steps}}), course_folder};
    return tal::other_error(fmt::format(msg::no_source, slug));
}

const Value& member_or(const Value& object, std::string_view key, const Value& fallback) {
    const Value* found = object.is_object() ? object.find(key) : nullptr;
    return found ? *found : fallback;
}

}  // namespace

std::string lesson_slug(std::string_view text) {
    std::string mapped;
    for (char32_t c : tal::text::code_points(tal::text::trim(text))) {
        if (tal::text::is_ascii_upper(c)) mapped += char(tal::text::ascii_lower(c));
        else if (tal::text::is_ascii_lower(c) || tal::text::is_digit(c) || c == U'_') mapped += char(c);
        else mapped += '-';
    }
    std::string slug;
    size_t start = 0;
    while (start <= mapped.size()) {
        size_t end = mapped.find('-', start);
        if (end == std::string::npos) end = mapped.size();
        if (end > start) {
            if (!slug.empty()) slug += '-';
            slug.append(mapped, start, end - start);
        }
        start = end + 1;
    }
    return slug.empty() ? "lesson" : slug;
}

std::string resolve_course_path(const std::string& folder, const std::string& name) {
    if (name.starts_with('/')) return name;
    return (fs::path(folder) / name).string();
}

Value resolve_narration_paths(const Value& value, const std::string& folder) {
    Value copy = value;
    if (!copy.is_object()) return copy;
    for (auto& [key, member] : copy.members())
        if ((key == "piper" || key == "voice" || key == "pronunciations" || key == "cache") && member.is_string())
            member = Value::string(resolve_course_path(folder, member.text()));
    return copy;
}

Value merge_objects(const Value& base, const Value& overrides) {
    Value merged = base.is_object() ? base : Value::object();
    if (!overrides.is_object()) return merged;
    for (const auto& [key, value] : overrides.members()) {
        bool replaced = false;
        for (auto& [have, old] : merged.members()) {
            if (have == key) {
                old = value;
                replaced = true;
                break;
            }
        }
        if (!replaced) merged.add(key, value);
    }
    return merged;
}

tal::Result<ComposedScript> compose_lesson_script(const Value& course, const Value& lesson,
                                                  const std::string& course_folder, const std::string& output_folder) {
    const Value* id = lesson.find("id");
    if (!id || !id->is_string()) return tal::other_error(std::string(msg::no_id));
    const std::string slug = lesson_slug(id->text());
    const Value no_members = Value::object();
    const Value& defaults = member_or(course, "defaults", no_members);
    auto source = script_source(lesson, slug, course_folder);
    if (!source) return source.error();
    const Value& script = source->script;

    Value composed = Value::object();
    for (const char* key : {"size", "theme", "renderer", "scale"}) {
        const Value* own = script.is_object() ? script.find(key) : nullptr;
        const Value* fallback = defaults.is_object() ? defaults.find(key) : nullptr;
        if (own) composed.add(key, *own);
        else if (fallback) composed.add(key, *fallback);
    }
    // The video of a lesson is always "{slug}.mp4" in its folder, whatever the script names.
    Value record = merge_objects(member_or(defaults, "record", no_members), member_or(script, "record", no_members));
    Value video = Value::string(slug + ".mp4");
    bool has_file = false;
    for (auto& [key, value] : record.members())
        if (key == "file") {
            value = video;
            has_file = true;
        }
    if (!has_file) record.add("file", video);
    composed.add("record", std::move(record));

    Value narration = merge_objects(
        resolve_narration_paths(member_or(defaults, "narration", no_members), course_folder),
        resolve_narration_paths(member_or(script, "narration", no_members), source->folder));
    // One clip cache for the whole course unless the settings name their own.
    if (!narration.find("cache"))
        narration.add("cache", Value::string((fs::path(output_folder) / "tts-cache").string()));
    composed.add("narration", std::move(narration));

    const Value* steps = script.is_object() ? script.find("steps") : nullptr;
    if (!steps) return tal::other_error(fmt::format(msg::no_steps, slug));
    composed.add("steps", *steps);
    return ComposedScript{slug, std::move(composed)};
}

tal::Result<std::string> own_program() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return tal::other_error(fmt::format(msg::where_is_program, ec.message()));
    return exe.string();
}

tal::Result<Value> run_lesson(const Value& course, const Value& lesson, uint64_t number, uint64_t count,
                              const std::string& course_folder, const std::string& output_folder, bool headless) {
    return run_lesson_with({}, course, lesson, number, count, course_folder, output_folder, headless);
}

tal::Result<Value> run_lesson_with(const LessonPrograms& programs, const Value& course, const Value& lesson,
                                   uint64_t number, uint64_t count, const std::string& course_folder,
                                   const std::string& output_folder, bool headless) {
    auto composed = compose_lesson_script(course, lesson, course_folder, output_folder);
    if (!composed) return composed.error();
    const std::string& slug = composed->slug;

    const fs::path folder = fs::path(output_folder) / slug;
    // Everything of the lesson is written in this folder: a link in its place would lead it elsewhere.
    if (auto problem = make_own_folder(folder, FileAccess::Shared))
        return tal::other_error(fmt::format(msg::could_not_make, folder.string(), *problem));
    UnfinishedLesson unfinished(folder.string(), slug);
    const fs::path script_path = folder / (slug + ".script.json");
    if (auto written = write_json_file(composed->script, script_path.string()); !written) return written.error();

    std::string program;
    if (programs.child) {
        program = *programs.child;
    } else {
        auto own = own_program();
        if (!own) return own.error();
        program = std::move(*own);
    }
    std::vector<std::string> argv{program, "--script", script_path.string(), "--out", folder.string()};
    if (headless) argv.push_back("--headless");

    // The child runs in a session of its own, so that a terminal's Ctrl-C or Ctrl-\ (and its
    // hang-up when this program ends) reaches this program alone; a stop reaches the child through
    // its stop pipe, and it ends in order, leaving the word to this program.
    tal::ProcessOptions options{tal::Stdio::Null, tal::Stdio::Pipe, tal::Stdio::Inherit};
    options.new_session = true;
    // The lesson's run is this program: it makes and removes a temporary folder of its own.
    options.temp_folder = false;
    std::optional<StopPipe> stop_pipe = StopPipe::make();
    if (stop_pipe) options.environment = stop_pipe->child_environment();
    struct PassingStops {
        explicit PassingStops(int write_end) { pass_stops_to(write_end); }
        ~PassingStops() { pass_stops_to(-1); }
        PassingStops(const PassingStops&) = delete;
        PassingStops& operator=(const PassingStops&) = delete;
    } passing(stop_pipe ? stop_pipe->write_end() : -1);
    if (stop_signal()) return tal::other_error(fmt::format(msg::stopped, slug));

    const auto start = std::chrono::steady_clock::now();
    // A process the system would not make is the process limit, and stops the course.
    ProgramStart started = start_program(argv, options);
    if (!started.process) return tal::other_error(started.message(fmt::format(msg::could_not_run, started.reason)));
    tal::Process* child = &*started.process;

    const fs::path log_path = folder / (slug + ".log.jsonl");
    // The child is stopped (by the Process) when its log cannot be kept.
    int log = open_new_in_place(log_path, FileAccess::Shared);
    if (log < 0) return tal::other_error(fmt::format(msg::could_not_write, log_path.string(), std::strerror(errno)));

    StepFollower follower(log);
    std::string pending;
    char buffer[read_buffer_size];
    for (;;) {
        auto n = child->read_stdout_some(buffer, sizeof buffer);
        if (!n) {
            ::close(log);
            return tal::other_error(std::string(msg::no_output));
        }
        if (*n == 0) break;
        // Only the bytes just read are searched for a line break, so a long line costs its length once.
        size_t search_from = pending.size();
        pending.append(buffer, *n);
        size_t begin = 0;
        for (size_t end; (end = pending.find('\n', search_from)) != std::string::npos; begin = search_from = end + 1)
            follower.take(std::string_view(pending).substr(begin, end - begin));
        pending.erase(0, begin);
    }
    if (!pending.empty()) follower.take(pending);
    ::close(log);

    const pid_t lesson_pid = child->pid();
    auto status = child->wait();
    if (status && !status->exited && status->signal > 0)
        outlive_lesson(lesson_pid, signal_naming_the_end(status->signal));
    else forget_end_reported_by(lesson_pid);
    if (!status)
        return tal::other_error(
            fmt::format(msg::wait_failed, tal::error_reason(status.error().message, "cannot wait for a program")));
    // A stopped lesson makes no pictures: the course ends at once.
    if (stop_signal()) return tal::other_error(fmt::format(msg::stopped, slug));
    if (follower.failure_text)
        return tal::other_error(fmt::format(msg::lesson_failed, slug, *follower.failure_text, log_path.string()));
    if (ended_for_want_of_processes(*status))
        return tal::other_error(
            fmt::format(msg::lesson_failed, slug, tal::text::trim_end(process_limit_message), log_path.string()));
    if (!status->success() || !follower.summary)
        return tal::other_error(fmt::format(msg::did_not_finish, slug, tal::describe_exit(*status), log_path.string()));
    const auto render_time = std::chrono::steady_clock::now() - start;
    auto finished = programs.ffmpeg ? finish_lesson_with(*programs.ffmpeg, course, lesson, number, count, slug,
                                                         folder.string(), *follower.summary, render_time)
                                    : finish_lesson(course, lesson, number, count, slug, folder.string(),
                                                    *follower.summary, render_time);
    if (finished) unfinished.finished();
    return finished;
}

}  // namespace talvio::course
