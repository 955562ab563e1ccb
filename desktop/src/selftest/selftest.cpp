#include "selftest/selftest.hpp"
#include "tal/diag.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <thread>

#include "base/crash.hpp"
#include "base/exit_codes.hpp"
#include "base/identity.hpp"
#include "data/index.hpp"
#include "selftest/report.hpp"
#include "window/fonts.hpp"
#include "window/math_view.hpp"

namespace talvio {

namespace msg {
constexpr std::string_view first_line = "{} 1.5.0 self-test: {} models\n";
constexpr std::string_view worker_not_started = "a self-test thread starts: {}\n";
}  // namespace msg

namespace {

using Clock = std::chrono::steady_clock;

void silent_hook(const tal::Defect&) {}

// The crash hook while the workers run: silent, or for a verbose run the usual report (the one in
// place, or the default report when none is). The previous hook comes back when the phase ends, so
// defects in the later checks report as usual.
class WorkerPhaseHook {
public:
    explicit WorkerPhaseHook(bool verbose) : m_previous(tal::set_crash_hook(nullptr)) {
        tal::set_crash_hook(verbose ? (m_previous ? m_previous : &print_default_report) : &silent_hook);
    }
    ~WorkerPhaseHook() { tal::set_crash_hook(m_previous); }
    WorkerPhaseHook(const WorkerPhaseHook&) = delete;
    WorkerPhaseHook& operator=(const WorkerPhaseHook&) = delete;

private:
    tal::CrashHook m_previous;
};

// The system's reason alone, without the thread helper's lead-in.
std::string start_failure_reason(std::string_view message) {
    constexpr std::string_view lead_in = "cannot start a thread: ";
    if (message.starts_with(lead_in)) message.remove_prefix(lead_in.size());
    return std::string(message);
}

// Runs the workers to their end; false when one could not start (reported on standard error, also in
// a silent run, after the ones that did start have ended).
bool run_workers(const SelfTestSetup& setup, unsigned count, SelfTestShared& shared) {
    WorkerPhaseHook hook(setup.verbose);
    std::vector<tal::Thread> workers;
    workers.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        auto started = setup.start_worker([&work = setup.work, &shared] { self_test_model(work, shared); });
        if (!started) {
            const std::string line = fmt::format(msg::worker_not_started,
                                                 start_failure_reason(started.error().message));
            tal::write_error_lines(line);
            return false;
        }
        workers.push_back(std::move(started).value());
    }
    for (tal::Thread& worker : workers) worker.join();
    return true;
}

// A toolkit context of the check's own, without a window: the interface fonts, a display size (the
// toolkit refuses a frame on an empty display) and default input. The context that was current
// before comes back at the end.
class OffscreenToolkit {
public:
    OffscreenToolkit() : m_previous(ImGui::GetCurrentContext()), m_context(ImGui::CreateContext()) {
        ImGui::SetCurrentContext(m_context);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DisplaySize = ImVec2(1280.0f, 800.0f);
        // NOTE: the fonts register themselves as the window's font set; no window follows a self-test.
        install_fonts(m_fonts, 1.0f);
    }
    ~OffscreenToolkit() {
        ImGui::DestroyContext(m_context);
        ImGui::SetCurrentContext(m_previous);
    }
    OffscreenToolkit(const OffscreenToolkit&) = delete;
    OffscreenToolkit& operator=(const OffscreenToolkit&) = delete;

private:
    ImGuiContext* m_previous;
    ImGuiContext* m_context;
    FontSet m_fonts;
};

// The formula check runs inside one frame, measuring with the baked formula fonts.
MathCounts check_formulas(const SelfTestSetup& setup) {
    OffscreenToolkit toolkit;
    ImGui::NewFrame();
    WindowMathFonts fonts;
    MathCounts counts = math_check(setup.work.models, setup.description, fonts);
    ImGui::EndFrame();
    return counts;
}

void print_stdout(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

SelfTestSetup program_self_test_setup() {
    SelfTestSetup setup;
    setup.title = app_title();
    setup.work.models = model_registrations();
    setup.work.index = &load_model_index();
    setup.work.steps = program_capability_steps();
    setup.description = load_model_description;
    setup.read_question = read_asked_question;
    setup.parallelism = std::thread::hardware_concurrency();
    setup.start_worker = [](std::function<void()> body) { return tal::Thread::start(std::move(body)); };
    setup.print = print_stdout;
    return setup;
}

int run_self_test(const SelfTestSetup& setup) {
    const Clock::time_point start = Clock::now();
    const size_t models = setup.work.models.size();
    setup.print(fmt::format(msg::first_line, setup.title, models));

    const unsigned threads = self_test_workers(setup.parallelism);
    SelfTestShared shared;
    shared.verbose = setup.verbose;
    if (!run_workers(setup, threads, shared)) return exit_failure;

    std::vector<SelfTestReport> reports = std::move(shared.reports);
    std::stable_sort(reports.begin(), reports.end(),
                     [](const SelfTestReport& a, const SelfTestReport& b) { return a.model_index < b.model_index; });
    std::string table = table_head();
    RunTotals totals;
    for (const SelfTestReport& report : reports) {
        table += table_row(setup.work.models[report.model_index].name, report);
        add_report(totals, report);
    }
    setup.print(table);
    setup.print(list_lines(totals));

    setup.print(ask_line(ask_check(setup.work.models, setup.description, setup.read_question)));
    const MathCounts math = check_formulas(setup);
    setup.print(math_lines(math));

    const bool passed = self_test_passed(totals, math.failures.size());
    const double seconds = elapsed_ms(start, Clock::now()) / 1000.0;
    setup.print(summary_line(models, totals, seconds, threads, passed));
    return passed ? exit_success : exit_failure;
}

int self_test() {
    SelfTestSetup setup = program_self_test_setup();
    setup.verbose = std::getenv("TALVIO_SELFTEST_VERBOSE") != nullptr;
    return run_self_test(setup);
}

}  // namespace talvio
