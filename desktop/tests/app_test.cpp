// The App without a window: its start from the command line, the operations, and the jobs with
// fake bodies: request numbers that drop late results, aborts that become fixed results, a closed
// channel, and a thread that cannot start.
#include "app/operations.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <thread>

#include "base/crash.hpp"
#include "base/log.hpp"
#include "app/state.hpp"
#include "process_helpers.hpp"
#include "tal/thread.hpp"

namespace {

namespace fs = std::filesystem;
using namespace talvio;

// Job bodies run when the test says so, on the test's thread.
struct HeldJobs {
    // Oldest body first. Keeping bodies here instead of running them lets a test choose the order
    // in which jobs finish.
    std::deque<std::function<void()>> bodies;
    // The queue is checked again after each body, so a body that starts a further job gets that
    // one run as well.
    void run_all() {
        while (!bodies.empty()) run_front();
    }
    // The body is taken off the queue before it is called, so it may itself add to the queue. The
    // queue must not be empty.
    void run_front() {
        auto body = std::move(bodies.front());
        bodies.pop_front();
        body();
    }
    // Runs the newest body first, to let a later request finish before an earlier one. The queue
    // must not be empty here either.
    void run_back() {
        auto body = std::move(bodies.back());
        bodies.pop_back();
        body();
    }
};

// Builds a notice with an empty list of closest matches.
NotReadNotice notice(std::string message) { return NotReadNotice{std::move(message), {}}; }

// Gives each test its own App, a fresh temporary folder and fake job bodies. A test changes a body
// before it calls start(), since start() hands the bodies to the App.
class AppTest : public ::testing::Test {
protected:
    // Thread start, question reading and figures are replaced; compute is left as JobBodies sets
    // it, which is why tests can expect a real "SOLVED" answer. The environment has to be set
    // before anything logs.
    void SetUp() override {
        work = test::make_temp_dir("app");
        // The log goes to a folder of the test's own; the folder is fixed on the first log line.
        ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
        ::unsetenv("TALVIO_CRASH_TEST");
        // The data folder is fixed once per process: with every test in one process it may be an
        // earlier test's, so it is made again.
        fs::create_directories(data_folder());
        // The fake reports success without running anything. The count belongs to the fixture and
        // not to an App, so only the first body ever passed is dropped; a test that starts several
        // Apps finds the later warm-ups in the held queue.
        bodies.start_thread = [this](std::function<void()> body) -> tal::Result<void> {
            if (body_count++ == 0) return {};  // the warm-up is not run
            held.bodies.push_back(std::move(body));
            return {};
        };
        // The notice repeats the question, so no model is needed to read it.
        bodies.read_question = [](std::string_view q) -> AskedReading { return notice("read " + std::string(q)); };
        bodies.figures = [](const ModelRegistration&, std::string_view, bool) { return std::vector<FigureEntry>{}; };
        // Counts wake-ups instead of repainting a window.
        waker = std::make_shared<Waker>([this] { ++repaints; });
    }
    // The data folder is removed separately because it may not lie under this test's work folder
    // when an earlier test in the same process fixed its place.
    void TearDown() override {
        fs::remove_all(work);
        fs::remove_all(data_folder());
        // An earlier test's folders, left empty (fs::remove takes only an empty folder).
        std::error_code ignored;
        // The overload with an error code keeps a folder that is not empty, or is already gone,
        // from throwing out of the teardown.
        fs::remove(data_folder().parent_path(), ignored);
        fs::remove(data_folder().parent_path().parent_path(), ignored);
    }
    std::vector<std::string> log() const { return test::log_messages(data_folder() / "talvio.log"); }

    void start(AppOptions options = {}) { start_app(app, std::move(options), Renderer::Glow, true, waker, bodies); }

    // Takes what has already arrived, in order of arrival, and does not wait. With held jobs it
    // therefore belongs after the bodies have run.
    std::vector<JobResult> drain() {
        std::vector<JobResult> out;
        while (auto r = app.job_receiver.try_receive()) out.push_back(std::move(*r));
        return out;
    }

    fs::path work;
    JobBodies bodies;
    HeldJobs held;
    int body_count = 0;
    std::atomic<int> repaints{0};
    std::shared_ptr<Waker> waker;
    // Declared last and so destroyed first, while the waker, the held bodies and the fakes still
    // exist.
    App app;
};

// Only the exact lower-case names decide. "Dark" and "LIGHT" count as unknown and, like a missing
// name, fall back to the second argument.
TEST(AppStart, ThemeNamesAreExact) {
    EXPECT_TRUE(start_dark_theme("dark", false));
    EXPECT_FALSE(start_dark_theme("light", true));
    EXPECT_TRUE(start_dark_theme("Dark", true));
    EXPECT_FALSE(start_dark_theme("Dark", false));
    EXPECT_TRUE(start_dark_theme(std::nullopt, true));
    EXPECT_FALSE(start_dark_theme("LIGHT", false));
}

// A capability is opened only when both parts are known. An unknown capability of a known model
// falls back to the start view, not to that model's view, and a trailing slash with nothing after
// it means the model alone.
TEST_F(AppTest, OpenOptionChoosesTheView) {
    struct Case {
        const char* open;
        size_t view_index;  // 0 start, 1 model, 2 capability
        std::optional<ModelKey> current;
    };
    const Case cases[] = {
        {"computational_biology", 1, ModelKey{"computational_biology", ""}},
        {"computational_biology/", 1, ModelKey{"computational_biology", ""}},
        {"other_model/bio_ace", 0, std::nullopt},
        {"other_model", 0, std::nullopt},
        {"computational_biology/bio_nothing", 0, std::nullopt},
        {"computational_biology/bio_ace", 2, ModelKey{"computational_biology", "bio_ace"}},
    };
    for (const auto& c : cases) {
        // A new App for each row, so that no view or counter carries over from the row before.
        App fresh;
        AppOptions options;
        options.open = c.open;
        start_app(fresh, options, Renderer::Glow, true, waker, bodies);
        EXPECT_EQ(fresh.view.index(), c.view_index) << c.open;
        EXPECT_EQ(fresh.current_capability, c.current) << c.open;
        // Only opening a capability starts a computation; the start and model views leave the
        // counter at zero.
        EXPECT_EQ(fresh.compute_counter, c.view_index == 2 ? 1u : 0u) << c.open;
    }
    auto lines = log();
    ASSERT_FALSE(lines.empty());
    // The window line is the last one start_app writes, after the open option has been handled.
    EXPECT_EQ(lines.back(), "window open (renderer glow)");
}

// Both options act in one start: the capability's computation is queued before the question, and
// the results below rely on that order.
TEST_F(AppTest, OpenAndAskComputesThenSubmits) {
    AppOptions options;
    options.open = "computational_biology/bio_ace";
    options.ask = "  what is ace?  ";
    options.enlarge = 2;
    start(options);
    ASSERT_NE(app.page(), nullptr);
    EXPECT_TRUE(app.page()->computing);
    EXPECT_EQ(app.page()->name, "ACE species richness estimator");
    EXPECT_EQ(app.page()->topic, "Ecology");
    EXPECT_EQ(app.compute_counter, 1u);
    EXPECT_EQ(app.ask_counter, 1u);
    // The history stores the question without its outer blanks, the same text the job receives.
    EXPECT_EQ(app.question_history, (std::vector<std::string>{"what is ace?"}));
    // The figure number is only remembered at this point, as no answer has arrived yet.
    EXPECT_EQ(app.pending_enlarge, 2u);
    EXPECT_TRUE(app.focus_ask);
    EXPECT_FALSE(app.driven);
    // Until here nothing has been computed or read; the checks above describe the App while its
    // jobs are still pending.
    held.run_all();
    auto results = drain();
    ASSERT_EQ(results.size(), 2u);
    const auto& computed = std::get<Computed>(results[0]);
    EXPECT_EQ(computed.answer.outcome, "SOLVED");
    EXPECT_EQ(computed.answer.request_text, "");  // released by the job
    EXPECT_EQ(computed.computation, 1u);
    const auto& read = std::get<QuestionRead>(results[1]);
    EXPECT_EQ(read.question, "what is ace?");
    EXPECT_EQ(read.ask_number, 1u);
    // One wake-up for each delivered result.
    EXPECT_EQ(repaints.load(), 2);
}

// With a null reader the text goes into the ask box and is not submitted, so neither the counter
// nor the history moves.
TEST_F(AppTest, WithoutAReaderTheQuestionWaitsInTheAskBox) {
    bodies.read_question = nullptr;
    AppOptions options;
    options.ask = "a question";
    start(options);
    EXPECT_EQ(app.ask_text, "a question");
    EXPECT_EQ(app.ask_counter, 0u);
    EXPECT_TRUE(app.question_history.empty());
}

// " q " and "q" with a tab trim to the same text. The history keeps it once, but each submission
// still gets its own number and its own job, so the second reading replaces the first.
TEST_F(AppTest, SubmittingTheSameQuestionTwice) {
    start();
    app.ask_text = " q ";
    submit_question(app);
    EXPECT_EQ(app.ask_text, "");
    EXPECT_TRUE(app.reading_in_progress);
    app.ask_text = "q\t";
    // Stands for a user who had stepped back through the history; submitting must end that.
    app.history_cursor = 0;
    submit_question(app);
    EXPECT_FALSE(app.history_cursor.has_value());
    EXPECT_EQ(app.question_history, (std::vector<std::string>{"q"}));
    held.run_all();
    auto results = drain();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(std::get<QuestionRead>(results[0]).ask_number, 1u);
    EXPECT_EQ(std::get<QuestionRead>(results[1]).ask_number, 2u);
    EXPECT_EQ(std::get<QuestionRead>(results[1]).question, "q");
}

// With 101 different questions the oldest is dropped, leaving 2 to 101. None of the held readings
// is run, so a pending reading does not block the next submission.
TEST_F(AppTest, HistoryKeepsTheLatestHundred) {
    start();
    for (int i = 1; i <= 101; ++i) {
        app.ask_text = "question " + std::to_string(i);
        submit_question(app);
    }
    ASSERT_EQ(app.question_history.size(), 100u);
    EXPECT_EQ(app.question_history.front(), "question 2");
    EXPECT_EQ(app.question_history.back(), "question 101");
}

// The no-break space counts as blank too. The text stays in the box as typed, no number is used up
// and no job is started.
TEST_F(AppTest, BlanksChangeNothing) {
    start();
    app.ask_text = " \t\u00a0";
    submit_question(app);
    EXPECT_EQ(app.ask_text, " \t\u00a0");
    EXPECT_EQ(app.ask_counter, 0u);
    EXPECT_FALSE(app.reading_in_progress);
    EXPECT_TRUE(app.question_history.empty());
    EXPECT_TRUE(held.bodies.empty());
}

// Whether a reading counts depends on its ask number, not on when it arrives. The counter stands
// at 2, so the second reading is accepted although it came first, and the first, with number 1, is
// refused although it came last.
TEST_F(AppTest, OnlyTheLatestReadingCounts) {
    start();
    app.ask_text = "first";
    submit_question(app);
    app.ask_text = "second";
    submit_question(app);
    held.run_back();  // the second finishes first
    held.run_front();
    auto results = drain();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(result_is_current(app, results[0]));
    EXPECT_EQ(std::get<QuestionRead>(results[0]).question, "second");
    EXPECT_FALSE(result_is_current(app, results[1]));
}

TEST_F(AppTest, LateComputationAndFigureAreStale) {
    start();
    // This computation gets number 1; the opening on the next line raises the counter to 2 and
    // makes it stale before it has even run.
    open_capability(app, "computational_biology", "bio_ace", true);
    open_capability(app, "computational_biology", "bio_chao1", true);
    // The job carries 1 as its second value, matching the first opening, so its picture belongs to
    // a page that has been replaced.
    start_figure_job(bodies, app.job_sender, FigureJob{"<svg/>", 1, 0, 2.0f, 100, true, false});
    held.run_all();
    auto results = drain();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_FALSE(result_is_current(app, results[0]));  // bio_ace's answer
    EXPECT_TRUE(result_is_current(app, results[1]));
    EXPECT_EQ(std::get<Computed>(results[1]).answer.outcome, "SOLVED");
    const auto& figure = std::get<FigureRendered>(results[2]);
    EXPECT_FALSE(result_is_current(app, results[2]));
    // A result without a picture still reports the width it was asked for.
    EXPECT_EQ(figure.raster, nullptr);
    EXPECT_EQ(figure.width, 100u);
}

// Jobs cannot be cancelled, so they may outlive the App. Their sends must then be dropped quietly,
// without a failure and without a repaint.
TEST_F(AppTest, ClosingWhileJobsRunDropsTheirMessages) {
    start();
    open_capability(app, "computational_biology", "bio_ace", true);
    app.ask_text = "q";
    submit_question(app);
    // This copy of the sender outlives the App and later sends into a channel that has no
    // receiver.
    JobSender kept = app.job_sender;
    app = App{};  // the window closed: the receiver is gone
    // Shut down before the bodies run, so that no late job can ask a closed window to repaint.
    waker->shut_down();
    held.run_all();  // the jobs end normally
    kept.send(FigureRendered{});
    EXPECT_EQ(repaints.load(), 0);
}

// When a thread is refused, the result is delivered by the starting call itself, so drain() finds
// both results though no body ever ran. Without them the page would go on showing a computation in
// progress.
TEST_F(AppTest, ThreadThatCannotStartDeliversTheAbortedResult) {
    bodies.start_thread = [](std::function<void()>) -> tal::Result<void> {
        return tal::PyError{tal::ErrorKind::Other, "cannot start a thread: Resource temporarily unavailable"};
    };
    start();
    open_capability(app, "computational_biology", "bio_ace", true);
    app.ask_text = "q";
    submit_question(app);
    auto results = drain();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(std::get<Computed>(results[0]).answer.message,
              "This computation stopped unexpectedly. Try other inputs.");
    // The fixed result carries the current computation number; otherwise it would be dropped as
    // stale.
    EXPECT_TRUE(result_is_current(app, results[0]));
    // A question without a thread to read it is no defect of the reading: the notice names the limit.
    const NotReadNotice& notice = std::get<NotReadNotice>(std::get<QuestionRead>(results[1]).reading);
    EXPECT_TRUE(
        notice.message.starts_with("This question could not be read because the run could not start a "
                                   "thread: raise the "))
        << notice.message;
    // Only the start of the hint is checked, so the test does not depend on which limit the
    // message names.
    EXPECT_NE(notice.message.find("(ulimit -"), std::string::npos) << notice.message;
    EXPECT_TRUE(notice.message.ends_with(").")) << notice.message;
    EXPECT_TRUE(notice.closest.empty());
    auto lines = log();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "a worker thread did not start: cannot start a thread: Resource temporarily unavailable");
}

// Runs the whole path on a real thread: the body throws, the hook writes the report and the log
// line, and the App still gets a fixed result.
TEST_F(AppTest, AJobAbortLeavesACrashReportOfAnUnnamedThread) {
    install_panic_hook();
    // This replaces the counting fake, so the warm-up is no longer dropped and runs on a thread
    // too.
    bodies.start_thread = start_detached_job;
    bodies.compute = [](const ModelRegistration&, const ComputeRequest&) -> Answer {
        throw std::runtime_error("the fixture procedure broke");
    };
    start();
    open_capability(app, "computational_biology", "bio_ace", true);
    std::optional<JobResult> result;
    // Waits at most 2000 times 5 ms, about ten seconds, and stops at the first result. Report and
    // log are read straight afterwards, so the abort has to be recorded before its result is sent.
    for (int i = 0; i < 2000 && !(result = app.job_receiver.try_receive()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The hook is shared by the whole process. It is removed before the first ASSERT, which could
    // leave the test early and keep the hook set for later tests.
    tal::set_crash_hook(nullptr);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(std::get<Computed>(*result).answer.outcome, "INTERNAL_ERROR");
    const std::vector<fs::path> reports = test::crash_reports_in(data_folder());
    ASSERT_EQ(reports.size(), 1u);
    std::string report = test::read_file(reports[0]);
    EXPECT_NE(report.find("\nthread: unnamed\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nmessage: the fixture procedure broke\n"), std::string::npos) << report;
    auto lines = log();
    ASSERT_FALSE(lines.empty());
    // An rfind from position 0 that returns 0 is a test for the prefix; what follows the bracket
    // is left open.
    EXPECT_EQ(lines.back().rfind("panic in thread unnamed: the fixture procedure broke (", 0), 0u) << lines.back();
}

// ---- jobs on real threads ----

std::atomic<int> g_hook_calls{0};
// Runs on the thread of the aborting job, hence the atomic counter.
void counting_hook(const tal::Defect&) { ++g_hook_calls; }

// Waits up to about ten seconds for one result. On a timeout it records a failure and returns an
// empty figure result, so a caller that expects another kind gets a std::bad_variant_access from
// std::get.
JobResult receive_one(JobReceiver& receiver) {
    for (int i = 0; i < 2000; ++i) {
        if (auto r = receiver.try_receive()) return std::move(*r);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "no result";
    return FigureRendered{};
}

struct AbortCase {
    const char* name;
    std::function<void()> fault;
};

// Whatever a body throws, the job has to deliver a result that still carries the request's own
// numbers, so that the App can match it and stop waiting.
TEST(Jobs, AbortsBecomeFixedResultsWithAReport) {
    tal::set_crash_hook(&counting_hook);
    // The three ways to abort: a panic, a standard exception, and a thrown int that no handler for
    // std::exception would catch.
    const AbortCase cases[] = {
        {"defect", [] { TAL_PANIC("fixture procedure panicked"); }},
        {"exception", [] { throw std::runtime_error("bad"); }},
        {"unknown", [] { throw 7; }},
    };
    for (const auto& c : cases) {
        // Reset for each case, so the count of 3 at the end stands for the three jobs of this case
        // alone.
        g_hook_calls = 0;
        JobBodies bodies;
        // The bodies refer to the loop variable. Each job's result is received before the next job
        // starts, so the variable still exists when a body uses it.
        bodies.compute = [&](const ModelRegistration&, const ComputeRequest&) -> Answer {
            c.fault();
            return {};
        };
        bodies.read_question = [&](std::string_view) -> AskedReading {
            c.fault();
            return NotReadNotice{};
        };
        bodies.rasterize = [&](std::string_view, bool, float) -> std::shared_ptr<const FigureRaster> {
            c.fault();
            return nullptr;
        };
        auto channel = make_job_channel(std::make_shared<Waker>());
        // The 4 must come back as the computation number and the false as the dark flag, although
        // the body never returned an answer.
        start_compute_job(bodies, channel.sender, model_registrations().front(), ComputeRequest{"bio_ace", {}, {}}, 4,
                          false);
        auto computed = std::get<Computed>(receive_one(channel.receiver));
        EXPECT_EQ(computed.answer.outcome, "INTERNAL_ERROR") << c.name;
        EXPECT_EQ(computed.answer.message, "This computation stopped unexpectedly. Try other inputs.");
        EXPECT_FALSE(computed.answer.solved);
        EXPECT_TRUE(computed.answer.rows.empty());
        EXPECT_FALSE(computed.answer.explanation.has_value());
        EXPECT_EQ(computed.answer.elapsed_ms, 0.0);
        EXPECT_TRUE(computed.figures.empty());
        EXPECT_EQ(computed.computation, 4u);
        EXPECT_FALSE(computed.dark);

        start_ask_job(bodies, channel.sender, "q", 9);
        auto read = std::get<QuestionRead>(receive_one(channel.receiver));
        const auto& reading = std::get<NotReadNotice>(read.reading);
        EXPECT_EQ(reading.message, "Reading this question stopped unexpectedly. Try other words.");
        EXPECT_TRUE(reading.closest.empty());
        EXPECT_EQ(read.ask_number, 9u);

        // The figure index 1 and the enlarged flag have to survive the abort; only the picture is
        // missing.
        start_figure_job(bodies, channel.sender, FigureJob{"<svg/>", 3, 1, 2.0f, 640, true, true});
        auto figure = std::get<FigureRendered>(receive_one(channel.receiver));
        EXPECT_EQ(figure.raster, nullptr);
        EXPECT_EQ(figure.figure_index, 1u);
        EXPECT_TRUE(figure.enlarged);
        // Every abort went through the crash hook once.
        EXPECT_EQ(g_hook_calls.load(), 3) << c.name;
    }
    tal::set_crash_hook(nullptr);
}

// 64 times 1024 times 1024 is 67108864. The size is read inside the running thread, so the test
// covers what the thread really got and not just the constant.
TEST(Jobs, RunOnA64MiBStack) {
    EXPECT_EQ(tal::compute_stack_size, 67108864u);
    std::atomic<size_t> stack{0};
    std::atomic<bool> done{false};
    ASSERT_TRUE(start_detached_job([&] {
        pthread_attr_t attr;
        size_t size = 0;
        // If the attributes cannot be read, the size stays 0 and the last check fails.
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstacksize(&attr, &size);
            pthread_attr_destroy(&attr);
        }
        stack = size;
        // Set after the size, so once the loop below sees it the size is final.
        done = true;
    }));
    for (int i = 0; i < 2000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(stack.load(), 67108864u);
}

TEST(Jobs, WarmUpSearchesForEnergyOnce) {
    std::vector<std::pair<std::string, size_t>> calls;
    JobBodies bodies;
    // Runs the body at once on the calling thread, so the calls are complete when start_warm_up
    // returns.
    bodies.start_thread = [](std::function<void()> body) -> tal::Result<void> {
        body();
        return {};
    };
    bodies.ranking = [&](std::string_view q, size_t limit) {
        calls.emplace_back(std::string(q), limit);
        return std::string("[]");
    };
    start_warm_up(bodies);
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, size_t>>{{"energy", 1}}));
}

// ---- choosing a capability from a reading ----

QuestionReading ace_reading(std::vector<ReadValue> values, bool has_answer = false) {
    // Every reading built here names bio_ace. Tests that choose another capability use this to
    // check what carries over from it.
    QuestionReading r;
    r.capability = make_search_hit("computational_biology", "bio_ace", "", "", 1.0f);
    r.values = std::move(values);
    r.has_answer = has_answer;
    return r;
}

// Needs an open capability page. The reference points into that page's data, so use it before
// another capability is opened. An unknown symbol throws, which turns a misspelt name into a
// failed test.
const FormInput& input_of(const App& app, std::string_view symbol) {
    for (const auto& in : app.page()->data.inputs)
        if (in.symbol == symbol) return in;
    throw std::logic_error("no such input");
}

// The reading names the chosen capability, so its values replace the worked example and the
// computation starts at once.
TEST_F(AppTest, ChoosingTheReadCapabilityFillsItsInputs) {
    start();
    app.question_reading = ace_reading({{"counts", "1, 2, 3", ""}, {"rare_threshold", "3.0", ""}});
    choose_capability(app, "computational_biology", "bio_ace");
    ASSERT_NE(app.page(), nullptr);
    EXPECT_EQ(input_of(app, "counts").value_text, "1, 2, 3");
    // The text read was "3.0"; a whole number is written without its decimals for this input.
    EXPECT_EQ(input_of(app, "rare_threshold").value_text, "3");
    EXPECT_TRUE(app.page()->edited);
    EXPECT_TRUE(app.page()->computing);
    EXPECT_EQ(app.reading_choice, (ModelKey{"computational_biology", "bio_ace"}));
    EXPECT_FALSE(app.focus_input.has_value());
    EXPECT_EQ(app.compute_counter, 1u);
}

// Values carry over by symbol when the chosen capability is not the one that was read. Here counts
// matches, while inputs without a read value are emptied rather than left at their example, which
// would mix the user's data with the example's.
TEST_F(AppTest, ChoosingAnotherCapabilityFillsMatchingSymbols) {
    start();
    app.question_reading = ace_reading({{"counts", "4, 5", ""}, {"rare_threshold", "3.5", ""}});
    choose_capability(app, "computational_biology", "bio_shannon_diversity");
    EXPECT_EQ(input_of(app, "counts").value_text, "4, 5");
    EXPECT_EQ(input_of(app, "base").value_text, "");  // emptied
    EXPECT_EQ(app.focus_input, "base");               // the first required blank input
    EXPECT_TRUE(app.page()->edited);
    // Nothing matches: the worked example is computed unchanged.
    choose_capability(app, "computational_biology", "bio_gc_content");
    EXPECT_FALSE(app.page()->edited);
    EXPECT_EQ(input_of(app, "seq").value_text, input_of(app, "seq").example_value);
    // Both choices started a computation, the first one even with its base input still blank.
    EXPECT_EQ(app.compute_counter, 2u);
    // A value that is not a whole number stays as read.
    app.question_reading = ace_reading({{"rare_threshold", "3.5", ""}});
    choose_capability(app, "computational_biology", "bio_ace");
    EXPECT_EQ(input_of(app, "rare_threshold").value_text, "3.5");
    EXPECT_EQ(input_of(app, "counts").value_text, "");
    EXPECT_EQ(app.focus_input, "counts");
}

TEST_F(AppTest, ReadingsNeedsGiveTheFocus) {
    start();
    QuestionReading r = ace_reading({{"counts", "1, 2", ""}});
    // The first need takes the focus, and the second one in the list does not.
    r.needs = {"rare_threshold", "x"};
    app.question_reading = r;
    choose_capability(app, "computational_biology", "bio_ace");
    EXPECT_EQ(app.focus_input, "rare_threshold");
    // An answer without values still takes the reading's (empty) inputs for the read capability.
    app.question_reading = ace_reading({}, true);
    choose_capability(app, "computational_biology", "bio_ace");
    EXPECT_TRUE(app.page()->edited);
    EXPECT_EQ(input_of(app, "counts").value_text, "");
}

// A value written for an input and refused ("Ne = 10,000") leaves it empty: the worked example's
// value never stands in its place, even when the question read nothing else.
TEST_F(AppTest, ARefusedWrittenValueLeavesItsInputEmpty) {
    start();
    // Three written forms that give no value: a grouped number, a unit in brackets after the name,
    // and a scale word after the number. In each case the reading itself holds no values, so only
    // the question's text shows that one was written.
    for (const char* question : {"ACE: rare_threshold = 10,000", "ACE: rare_threshold (days) = 10",
                                 "ACE richness with rare_threshold: 10 in thousands"}) {
        app.last_question = question;
        QuestionReading r = ace_reading({});
        r.needs = {"counts", "rare_threshold"};
        r.outcome = "NEEDS_INPUT";
        app.question_reading = r;
        choose_capability(app, "computational_biology", "bio_ace");
        EXPECT_EQ(input_of(app, "rare_threshold").value_text, "") << question;
        EXPECT_EQ(input_of(app, "counts").value_text, "") << question;
        EXPECT_TRUE(app.page()->edited) << question;
    }
    // Needs without a written value: the worked example stays, as for a question of words alone.
    app.last_question = "ACE richness estimate";
    QuestionReading r = ace_reading({});
    // The same needs as in the loop, but the question's text now holds no value for an input, so
    // the example may stay.
    r.needs = {"counts", "rare_threshold"};
    app.question_reading = r;
    choose_capability(app, "computational_biology", "bio_ace");
    EXPECT_EQ(input_of(app, "counts").value_text, input_of(app, "counts").example_value);
    EXPECT_FALSE(app.page()->edited);
}

// Without a reading nothing is filled in: the example is computed unchanged and no choice is
// remembered. Choosing and opening directly both clear an old notice.
TEST_F(AppTest, ChoosingWithoutAReadingRemovesTheNotice) {
    start();
    app.not_read_notice = notice("No model reads this question.");
    choose_capability(app, "computational_biology", "bio_ace");
    EXPECT_FALSE(app.not_read_notice.has_value());
    EXPECT_FALSE(app.reading_choice.has_value());
    EXPECT_FALSE(app.page()->edited);
    EXPECT_EQ(input_of(app, "counts").value_text, "1, 1, 2, 3, 5, 8, 20, 50");
    EXPECT_EQ(app.compute_counter, 1u);
    app.not_read_notice = notice("again");
    open_capability_now(app, "computational_biology", "bio_chao1");
    EXPECT_FALSE(app.not_read_notice.has_value());
    EXPECT_EQ(app.compute_counter, 2u);
}

// Whatever belongs to the old page, such as the enlarged figure, the reading choice and the time
// of the last edit, must not act on the new one.
TEST_F(AppTest, OpeningClearsThePageState) {
    start();
    open_capability(app, "computational_biology", "bio_ace", false);
    app.enlarged_index = 1;
    app.reading_choice = ModelKey{"computational_biology", "bio_ace"};
    app.edited_at = std::chrono::steady_clock::now();
    open_capability(app, "computational_biology", "bio_chao1", false);
    EXPECT_EQ(app.page()->key, "bio_chao1");
    EXPECT_FALSE(app.enlarged_index || app.reading_choice || app.edited_at);
    // The last argument was false in both openings, so no computation was started.
    EXPECT_EQ(app.compute_counter, 0u);
    EXPECT_FALSE(app.page()->computing);
    // Unknown keys and other models leave the view.
    open_capability(app, "computational_biology", "bio_nothing", true);
    open_capability(app, "other_model", "bio_ace", true);
    EXPECT_EQ(app.page()->key, "bio_chao1");
    EXPECT_EQ(app.compute_counter, 0u);
    // Without a capability view there is nothing to compute.
    app.view = StartView{};
    start_computation(app);
    EXPECT_EQ(app.compute_counter, 0u);
}

// The start view, a known model and an unknown model each get a fixed example question, while a
// capability page builds one from its own name and example inputs.
TEST_F(AppTest, AskBoxHint) {
    start();
    const std::string first =
        "Global alignment score: seq1 = GATTACA, seq2 = GCATGCU, match = 1, mismatch = -1, gap = -1";
    EXPECT_EQ(ask_box_hint(app), first);
    app.view = ModelView{"computational_biology"};
    EXPECT_EQ(ask_box_hint(app), first);
    app.view = ModelView{"other_model"};
    EXPECT_EQ(ask_box_hint(app), "A 3 kg object moves at 4 m/s. What is its kinetic energy?");
    open_capability(app, "computational_biology", "bio_ace", false);
    // The list input is shown in brackets, although its example text holds only the numbers with
    // commas.
    EXPECT_EQ(ask_box_hint(app), "ACE richness estimator: counts = [1, 1, 2, 3, 5, 8, 20, 50], rare_threshold = 10");
    // With no description to build from, the hint falls back to the one of the start view.
    app.page()->description = nullptr;
    EXPECT_EQ(ask_box_hint(app), first);
}

}  // namespace
