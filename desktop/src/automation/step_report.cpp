#include "automation/step_report.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "app/app_options.hpp"
#include "automation/stop_signals.hpp"
#include "base/run_end.hpp"

namespace talvio {

namespace {

using tal::json::Value;

void emit(AutomationRun& run, const Value& object) {
    std::string text = tal::json::write(object);
    if (run.write_line) {
        run.write_line(text);
    } else {
        write_stdout_line(text);
    }
}

}  // namespace

void write_stdout_line(std::string_view text) {
    std::lock_guard hold(stdout_lock());
    errno = 0;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    // Other errors of writing are ignored and the run goes on; a reader that has gone will read no
    // report again, and the run stops as a stop signal would stop it.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        if (errno == EPIPE) request_stop(closed_output);
        std::clearerr(stdout);
    }
}

double video_seconds(const record::Recording& recording) {
    double fps = recording.fps == 0 ? 1.0 : double(recording.fps);
    return std::round(double(recording.frames) / fps * 1000.0) / 1000.0;
}

void report_step(AutomationRun& run, const StepResult& result, const std::function<Value()>& state,
                 WindowSide& window) {
    Value line = Value::object();
    line.add("step", Value::number_text(std::to_string(run.step_number)));
    line.add("action", Value::string(run.description));
    line.add("ok", Value::boolean(!result.error));
    if (result.error) {
        run.failed = true;
        line.add("error", Value::string(*result.error));
    } else if (result.value.is_object()) {
        for (const auto& [key, value] : result.value.members()) line.add(key, value);
    }
    if (run.recording) line.add("video_seconds", Value::number(video_seconds(*run.recording)));
    if (!run.script_mode && state) line.add("state", state());

    std::lock_guard hold(stdout_lock());
    emit(run, line);
    if (run.script_mode && result.error) {
        finish_run(run, window);
    } else {
        run.phase = phase::Next{};
    }
}

void note_file_not_written(AutomationRun& run) {
    run.failed = true;
    // A script run sets its status when it ends, from `failed`.
    if (!run.script_mode) (void)exit_status.exchange(exit_failure);
}

void finish_run(AutomationRun& run, WindowSide& window) {
    std::lock_guard hold(stdout_lock());
    if (run.recording) {
        record::Recording recording = std::move(*run.recording);
        run.recording.reset();
        // The finish decides the run's end as it keeps the video: a stop before leaves nothing, one
        // after finds the run finished.
        auto summary = record::finish_recording(std::move(recording), &claim_finished_end);
        // A stop that came while the video was being finished ends the run as stopped: the finish,
        // cut short by it, is no step of the run and gets no line.
        if (int cause = stop_signal()) return stop_run(run, window, cause);
        Value line = Value::object();
        line.add("action", Value::string("record stop"));
        if (summary) {
            line.add("ok", Value::boolean(true));
            line.add("recording", std::move(summary).value());
        } else {
            note_file_not_written(run);
            line.add("ok", Value::boolean(false));
            line.add("error", Value::string(summary.error().message));
        }
        emit(run, line);
    }
    if (int cause = stop_signal()) return stop_run(run, window, cause);
    if (run.script_mode) {
        Value line = Value::object();
        line.add("done", Value::boolean(true));
        line.add("steps", Value::number_text(std::to_string(run.step_number)));
        line.add("ok", Value::boolean(!run.failed));
        emit(run, line);
        (void)exit_status.exchange(run.failed ? exit_failure : exit_success);
    }
    run.phase = phase::Finished{};
    window.close_requested = true;
}

}  // namespace talvio
