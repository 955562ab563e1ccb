#include "app/state.hpp"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <signal.h>
#include <thread>
#include <fmt/format.h>

#include "base/crash.hpp"
#include "base/fault.hpp"
#include "base/identity.hpp"
#include "base/log.hpp"
#include "app/operations.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

volatile int never_reached = -1;  // a depth no call reaches: the compiler cannot see the recursion is endless

[[gnu::noinline]] int go_deeper(int depth) {
    volatile char room[1024];
    room[0] = char(depth);
    if (depth == never_reached) return 0;
    return go_deeper(depth + 1) + room[0];
}

// A fault in a thread the program did not start, as a system library's thread has it: no alternate
// stack, and every signal held back. The program's handler never sees it.
void fault_in_a_foreign_thread(bool overflow) {
    std::thread foreign([overflow] {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
        if (overflow) (void)go_deeper(0);
        __builtin_trap();
    });
    foreign.join();
}

void run_crash_test() {
    const char* crash = std::getenv("TALVIO_CRASH_TEST");
    if (!crash || !tal::text::is_valid_utf8(crash)) return;
    std::string_view mode(crash);
    if (mode == "panic") panic_here("crash test (TALVIO_CRASH_TEST=panic)");
    // A fault as the system gives one, through the program's own handler.
    if (mode == "native") std::raise(SIGSEGV);
    if (mode == "foreign-illegal") fault_in_a_foreign_thread(false);
    if (mode == "foreign-overflow") fault_in_a_foreign_thread(true);
}

void apply_open_option(App& app, std::string_view open) {
    size_t slash = open.find('/');
    std::string_view model = open.substr(0, slash);
    std::string_view key = slash == std::string_view::npos ? std::string_view() : open.substr(slash + 1);
    if (model != model_id) return;
    if (key.empty()) {
        app.view = ModelView{std::string(model)};
        app.current_capability = ModelKey{std::string(model), std::string()};
        return;
    }
    open_capability(app, model, key, true);
}

}  // namespace

bool start_dark_theme(const std::optional<std::string>& theme, bool toolkit_dark) {
    if (theme == "dark") return true;
    if (theme == "light") return false;
    return toolkit_dark;
}

bool result_is_current(const App& app, const JobResult& result) {
    if (const auto* read = std::get_if<QuestionRead>(&result)) return read->ask_number == app.ask_counter;
    if (const auto* computed = std::get_if<Computed>(&result)) return computed->computation == app.compute_counter;
    return std::get<FigureRendered>(result).computation == app.compute_counter;
}

void start_app(App& app, AppOptions options, Renderer renderer, bool dark, std::shared_ptr<Waker> waker,
               std::optional<JobBodies> jobs, Driver driver) {
    app.options = std::move(options);
    app.renderer = renderer;
    app.dark_theme = dark;
    log_line(fmt::format("window open (renderer {})", renderer_name(renderer)));
    // The renderer's driver is loaded now: a later fault's report places its frames too.
    note_loaded_objects();
    run_crash_test();

    app.waker = waker ? std::move(waker) : std::make_shared<Waker>();
    JobChannel channel = make_job_channel(app.waker);
    app.job_sender = std::move(channel.sender);
    app.job_receiver = std::move(channel.receiver);
    if (jobs) app.jobs = std::move(*jobs);

    // A script run counts as failed until it ends well; the window side builds the run itself.
    app.driven = driver != Driver::Nobody;
    app.focus_ask = !app.driven;
    if (driver == Driver::Script) exit_status.store(exit_failure);
    app.pending_enlarge = app.options.enlarge;

    start_warm_up(app.jobs);

    if (app.options.open) apply_open_option(app, *app.options.open);
    if (app.options.ask) {
        app.ask_text = *app.options.ask;
        if (app.jobs.read_question) submit_question(app);
    }
}

}  // namespace talvio
