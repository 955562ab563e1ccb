#include "app/jobs.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/shortage.hpp"
#include "base/stop.hpp"
#include "bio/lib.hpp"
#include "data/search.hpp"
#include "tal/figures.hpp"
#include "tal/text.hpp"
#include "tal/thread.hpp"

namespace talvio {

namespace {
namespace msg {
constexpr auto question_without_thread = "This question could not be read because {}.";
}  // namespace msg
}  // namespace

struct JobQueue {
    std::mutex lock;
    std::deque<JobResult> results;
    bool open = true;
};

void Waker::request_repaint() {
    std::lock_guard guard(m_lock);
    if (m_wake) m_wake();
}

void Waker::shut_down() {
    std::lock_guard guard(m_lock);
    m_wake = nullptr;
}

void JobSender::send(JobResult result) const {
    if (!m_queue) return;
    std::lock_guard guard(m_queue->lock);
    if (m_queue->open) m_queue->results.push_back(std::move(result));
}

void JobSender::request_repaint() const {
    if (m_waker) m_waker->request_repaint();
}

JobReceiver& JobReceiver::operator=(JobReceiver&& other) noexcept {
    if (this != &other) {
        close();
        m_queue = std::move(other.m_queue);
    }
    return *this;
}

JobReceiver::~JobReceiver() { close(); }

void JobReceiver::close() {
    if (!m_queue) return;
    std::deque<JobResult> dropped;
    {
        std::lock_guard guard(m_queue->lock);
        m_queue->open = false;
        dropped.swap(m_queue->results);
    }
    m_queue.reset();
}

std::optional<JobResult> JobReceiver::try_receive() {
    if (!m_queue) return std::nullopt;
    std::lock_guard guard(m_queue->lock);
    if (m_queue->results.empty()) return std::nullopt;
    JobResult result = std::move(m_queue->results.front());
    m_queue->results.pop_front();
    return result;
}

JobChannel make_job_channel(std::shared_ptr<Waker> waker) {
    JobChannel channel;
    auto queue = std::make_shared<JobQueue>();
    channel.sender.m_queue = queue;
    channel.sender.m_waker = std::move(waker);
    channel.receiver.m_queue = std::move(queue);
    return channel;
}

tal::Result<void> start_detached_job(std::function<void()> body) {
    return tal::start_detached(std::move(body), tal::ThreadOptions{});
}

namespace {

// Runs a job's work; an abort of any kind gives `fallback`. A defect has already been reported by
// the crash hook on its way here; any other exception is reported now, so every abort leaves a
// crash report.
template <typename T, typename Work>
T guarded(Work&& work, T (*fallback)()) {
    std::string message;
    try {
        return work();
    } catch (const tal::Defect&) {
        return fallback();
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "unknown exception";
    }
    try {
        tal::panic_at(message, __FILE__, __LINE__);
    } catch (...) {
    }
    return fallback();
}

// Sends, wakes the window, and lets the copies go.
void deliver(const JobSender& sender, JobResult result) {
    sender.send(std::move(result));
    sender.request_repaint();
}

// A worker thread the system would not start is logged. A driven run cannot go on as asked without
// its work: it ends at once, saying what it could not get; in a person's window the page shows the
// job's aborted result.
void thread_not_started(const tal::PyError& error) {
    log_line(fmt::format("a worker thread did not start: {}", error.message));
    if (stops_caught()) request_stop(no_thread);
}

// Starts a job; a thread that cannot start delivers the aborted result right away, so nothing
// waits for ever.
void start_or_deliver(const JobBodies& bodies, std::function<void()> body, const JobSender& sender,
                      const std::function<JobResult()>& aborted) {
    auto started = bodies.start_thread ? bodies.start_thread(std::move(body))
                                       : tal::Result<void>(tal::other_error("no thread starter"));
    if (started) return;
    thread_not_started(started.error());
    deliver(sender, aborted());
}

AskedReading no_reading() { return aborted_reading(); }
std::shared_ptr<const FigureRaster> no_raster() { return nullptr; }

}  // namespace

void start_ask_job(const JobBodies& bodies, const JobSender& sender, std::string question, uint64_t ask_number) {
    auto body = [reader = bodies.read_question, sender, question, ask_number] {
        AskedReading reading = guarded<AskedReading>([&] { return reader(question); }, &no_reading);
        deliver(sender, QuestionRead{question, std::move(reading), ask_number});
    };
    // A question the program had no thread to read is no defect of the reading: the notice names the
    // limit to raise.
    start_or_deliver(bodies, std::move(body), sender, [&] {
        const std::string why(tal::text::trim(shortage_message(Shortage::thread)));
        return JobResult(
            QuestionRead{question, NotReadNotice{fmt::format(msg::question_without_thread, why), {}}, ask_number});
    });
}

void start_compute_job(const JobBodies& bodies, const JobSender& sender, const ModelRegistration& registration,
                       ComputeRequest request, uint64_t computation, bool dark, std::string clock_cut_request) {
    struct Work {
        Answer answer;
        AnswerFigures figures;
    };
    static Work (*const aborted_work)() = [] { return Work{aborted_answer(), {}}; };
    auto body = [compute = bodies.compute, figures = bodies.figures, sender, registration, request = std::move(request),
                 computation, dark, clock_cut_request = std::move(clock_cut_request)] {
        Work work = guarded<Work>(
            [&] {
                Work w{compute(registration, request), {}};
                if (!w.answer.solved) return w;
                const std::string& text = w.answer.request_text;
                // The clock cut this very request's figures last time: on a busy machine it would
                // likely cut them again, and the user asked again to see them all.
                w.figures = !clock_cut_request.empty() && text == clock_cut_request
                                ? figures(registration, tal::figure_request_without_clock(text), dark)
                                : figures(registration, text, dark);
                return w;
            },
            aborted_work);
        Computed computed{std::move(work.answer), std::move(work.figures.entries), computation, dark, {}, {}};
        if (work.figures.cut_at) {
            computed.figures_cut_at = std::move(work.figures.cut_at);
            computed.figures_cut_request = std::move(computed.answer.request_text);
        }
        computed.answer.request_text.clear();
        computed.answer.request_text.shrink_to_fit();
        deliver(sender, std::move(computed));
    };
    start_or_deliver(bodies, std::move(body), sender, [&] {
        return JobResult(Computed{aborted_answer(), {}, computation, dark, {}, {}});
    });
}

bool start_figure_job(const JobBodies& bodies, const JobSender& sender, FigureJob job) {
    auto body = [rasterize = bodies.rasterize, sender, job = std::move(job)] {
        auto raster = guarded<std::shared_ptr<const FigureRaster>>(
            [&] { return rasterize(job.svg, job.dark, job.scale); }, &no_raster);
        deliver(sender, FigureRendered{std::move(raster), job.computation, job.figure_index, job.width, job.enlarged,
                                       job.dark, job.generation});
    };
    auto started = bodies.start_thread ? bodies.start_thread(std::move(body))
                                       : tal::Result<void>(tal::other_error("no thread starter"));
    if (started) return true;
    thread_not_started(started.error());
    return false;
}

void warm_up(const Ranking& ranking) {
    bio::bundled_model();
    if (ranking) (void)ranking("energy", 1);
}

void start_warm_up(const JobBodies& bodies) {
    // Not guarded: a fault in the model's start is a fault of the build and reports as such.
    if (!bodies.start_thread) return;
    auto started = bodies.start_thread([ranking = bodies.ranking] { warm_up(ranking); });
    if (!started) thread_not_started(started.error());
}

}  // namespace talvio
