#include "entry/entry.hpp"

#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>

#include "base/stop.hpp"
#include "base/cpu_limit.hpp"
#include "base/crash.hpp"
#include "base/fault.hpp"
#include "base/library_threads.hpp"
#include "base/exit_codes.hpp"
#include "base/run_end.hpp"
#include "base/run_folder.hpp"
#include "base/shortage.hpp"
#include "course/course.hpp"
#include "entry/headless.hpp"
#include "entry/x_server.hpp"
#include "base/identity.hpp"
#include "base/log.hpp"
#include "data/index.hpp"
#include "tal/diag.hpp"
#include "tal/process.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

namespace msg {
constexpr auto argument_not_utf8 = "{}: an argument is not valid UTF-8 text\n";
constexpr auto window_not_open_log = "the window could not open: {}";
constexpr auto window_not_open = "TALVIO could not open its window: {}\n";
}  // namespace msg

void print_to(FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// Whether the arguments start a driven run: no mode before it (version, usage, self-test, course)
// ends the process first.
bool ends_first(const std::vector<std::string>& args) {
    return has_flag(args, "-V") || has_flag(args, "--version") || has_flag(args, "-h") || has_flag(args, "--help") ||
           has_flag(args, "--selftest");
}

bool driven_run(const std::vector<std::string>& args) {
    return wants_automation(args) && !ends_first(args) && !option_value(args, "--course");
}

// Whether the arguments run a course: no mode before it ends the process first.
bool course_run(const std::vector<std::string>& args) { return !ends_first(args) && option_value(args, "--course"); }

// From the CPU time limit's signal handler: a driven run or a course ends at once by a stop's rule,
// its message naming the limit. A fault that owns the end already ends the process itself.
void end_at_the_cpu_limit() noexcept {
    if (!stops_caught()) return;
    request_stop(no_cpu_time);
    if (end_cause() == EndCause::stop) end_stopped_at_once();
    if (end_cause() != EndCause::none) wait_for_the_end();
}

// Limits too low for a run are said before it makes anything: past them it would fail at a random
// place (a window that "cannot open", a thread that never starts), or leave things behind. The
// window starts threads and programs as a driven run does. The exit status when they are.
std::optional<int> refused_for_its_limits() {
    if (std::optional<std::string> too_low = limits_too_low_for_a_run()) {
        tal::write_error_lines(*too_low);
        return exit_unusable;
    }
    // The user's other processes may hold what the limit allows: a run then could not start the
    // threads it needs, and its window would stay black. It ends as a run that could not start one
    // does, before it makes anything.
    if (too_few_processes_free()) {
        tal::write_error_lines(process_limit_message);
        return exit_failure;
    }
    return std::nullopt;
}

// A course runs its lessons as driven runs, each under the stop and fault handling taken here.
int run_course_of(const std::vector<std::string>& args, const std::string& course) {
    // A course stops as a driven run does; its lesson's run is told, and given time to end.
    catch_stop_signals(course::course_stop_grace);
    catch_faults();
    (void)make_run_folder();
    std::string out = option_value(args, "--out").value_or("course");
    // Every lesson would refuse a temporary folder that takes nothing, each alone: the course says it
    // once, before any lesson, with a script's status.
    const bool lessons_restart =
        has_flag(args, "--headless") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    if (std::optional<std::string> refusal = lessons_restart ? temporary_folder_unusable() : std::nullopt) {
        tal::write_error_lines(*refusal);
        return exit_unusable;
    }
    return course::run_course(course, out, has_flag(args, "--headless"), collect_only_ids(args));
}

}  // namespace

int run_program(const std::vector<std::string>& args, WindowRunner run_window, SelfTestRunner run_self_test) {
    take_outer_folders();
    // A run that uses up its CPU time ends at once, as a stop, naming the limit; anything else that
    // does ends by the limit's signal, and the process that outlives it names the limit.
    take_the_cpu_limit(end_at_the_cpu_limit);
    // A library that aborts for want of a thread (the text layout of figures and pictures) reached a
    // limit: in every mode, so it is taken before any mode is chosen.
    catch_library_thread_failures();
    if (!ends_first(args))
        if (std::optional<int> status = refused_for_its_limits()) return *status;
    // A stop signal to a driven run, from its first moment on, ends the whole run with status 1 and
    // a message: the restart under a virtual display holds the signals back to take them itself;
    // a run here catches them before anything else starts.
    if (driven_run(args)) {
        if (restarts_under_xvfb(args)) {
            hold_stop_signals();
        } else {
            catch_stop_signals();
        }
        // From here on a fault ends the run as a crash, and the folder made next goes with it.
        catch_faults();
        // What the programs a run starts leave in their temporary folders goes with it.
        (void)make_run_folder();
    }
    // No run and no course: a stop held back since the start ends the program as the signal does.
    if (!driven_run(args) && !course_run(args)) release_stop_signals();
    for (const auto& a : args) {
        if (!tal::text::is_valid_utf8(a)) {
            tal::write_error_lines(fmt::format(msg::argument_not_utf8, program_name()));
            return exit_unusable;
        }
    }
    if (has_flag(args, "-V") || has_flag(args, "--version")) {
        print_to(stdout, version_line() + "\n");
        return exit_success;
    }
    if (has_flag(args, "-h") || has_flag(args, "--help")) {
        print_to(stdout, usage_text());
        return exit_success;
    }
    if (has_flag(args, "--selftest")) return run_self_test();
    if (auto course = option_value(args, "--course")) return run_course_of(args, *course);
    if (wants_automation(args) && has_flag(args, "--headless"))
        if (auto status = rerun_under_xvfb(args)) return *status;
    // Whether the X server is there is known from the run's first moment on.
    catch_lost_x_server();

    install_panic_hook();
    set_report_title(app_title());
    // A window mode's fault is a crash with its report, under the title just set.
    catch_faults();

    auto read = read_start_options(args);
    if (auto* early = std::get_if<EarlyExit>(&read)) {
        tal::write_error_lines(early->message + "\n");
        return early->status;
    }
    // Stopped while it started: no window opens.
    if (stop_signal()) {
        report_stop();
        return exit_failure;
    }
    // A server gone before the window starts, or that made it fail, is a stop, not a fault of the
    // window.
    if (x_server_lost()) {
        request_stop(server_lost);
        report_stop();
        return exit_failure;
    }
    auto result = run_window(std::get<StartOptions>(std::move(read)));
    if (!result && x_server_lost()) {
        request_stop(server_lost);
        report_stop();
        return exit_failure;
    }
    if (!result) {
        log_line(fmt::format(msg::window_not_open_log, result.error().message));
        tal::write_error_lines(fmt::format(msg::window_not_open, result.error().message));
        return exit_failure;
    }
    // A stop that came as the run was ending still ends it as stopped.
    if (stop_signal()) {
        report_stop();
        return exit_failure;
    }
    return exit_status.load();
}

int run_main(const std::vector<std::string>& args, WindowRunner run_window, SelfTestRunner run_self_test) {
    try {
        const int status = run_program(args, run_window, run_self_test);
        leave_end_note();
        remove_run_folder();
        return status;
    } catch (...) {
        tal::Defect defect = tal::defect_from_current_exception(__FILE__, __LINE__);
        if (!panic_hook_installed()) print_default_report(defect);
        tal::kill_started_children();
        leave_end_note();
        remove_run_folder();
        end_process(tal::defect_exit_status);
    }
}

}  // namespace talvio
