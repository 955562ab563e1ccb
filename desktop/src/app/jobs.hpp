#pragma once
// jobs: everything slow runs as a job on a detached thread of its own and hands its result back
// through the application's single job channel, then asks the window for a repaint. Each result
// carries the request number it was started with, so the frame update can drop a late one.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "compute.hpp"
#include "figures.hpp"
#include "question.hpp"
#include "data/search.hpp"
#include "tal/result.hpp"

namespace talvio {

struct QuestionRead {
    std::string question;
    AskedReading reading;
    uint64_t ask_number = 0;
};

struct Computed {
    Answer answer;  // without its request text
    std::vector<FigureEntry> figures;
    uint64_t computation = 0;
    bool dark = true;
    // Where the figure clock cut the list, and the solve request whose figures it cut (empty when it
    // cut nothing): the next compute of that request draws its figures without the clock.
    std::optional<std::string> figures_cut_at;
    std::string figures_cut_request;
};

struct FigureRendered {
    std::shared_ptr<const FigureRaster> raster;  // none when drawing failed
    uint64_t computation = 0;
    size_t figure_index = 0;
    uint32_t width = 0;
    bool enlarged = false;
    bool dark = true;
    uint64_t generation = 0;  // of the figure list the request was made for
};

using JobResult = std::variant<QuestionRead, Computed, FigureRendered>;

// Wakes the window thread. The window installs its wake call and shuts it down before it
// closes; a request after that does nothing, whichever thread makes it.
class Waker {
public:
    explicit Waker(std::function<void()> wake = {}) : m_wake(std::move(wake)) {}
    void request_repaint();
    void shut_down();

private:
    std::mutex m_lock;
    std::function<void()> m_wake;
};

struct JobQueue;  // shared by the ends of one channel
struct JobChannel;
JobChannel make_job_channel(std::shared_ptr<Waker> waker);

// The sending end; copied into every job. A send after the receiver is gone is dropped.
class JobSender {
public:
    JobSender() = default;
    void send(JobResult result) const;
    void request_repaint() const;

private:
    friend JobChannel make_job_channel(std::shared_ptr<Waker> waker);
    std::shared_ptr<JobQueue> m_queue;
    std::shared_ptr<Waker> m_waker;
};

// The receiving end, owned by the App; destroying it closes the channel.
class JobReceiver {
public:
    JobReceiver() = default;
    JobReceiver(JobReceiver&&) noexcept = default;
    JobReceiver& operator=(JobReceiver&& other) noexcept;
    JobReceiver(const JobReceiver&) = delete;
    JobReceiver& operator=(const JobReceiver&) = delete;
    ~JobReceiver();
    std::optional<JobResult> try_receive();

private:
    friend JobChannel make_job_channel(std::shared_ptr<Waker> waker);
    void close();
    std::shared_ptr<JobQueue> m_queue;
};

struct JobChannel {
    JobSender sender;
    JobReceiver receiver;
};
JobChannel make_job_channel(std::shared_ptr<Waker> waker);

// Starts a body on an unnamed detached thread with a 64 MiB stack.
using ThreadStarter = std::function<tal::Result<void>(std::function<void()> body)>;
tal::Result<void> start_detached_job(std::function<void()> body);

// The work each job runs; the App holds the real ones, tests hand in fakes.
struct JobBodies {
    QuestionReader read_question = read_asked_question;
    std::function<Answer(const ModelRegistration&, const ComputeRequest&)> compute = compute_capability;
    std::function<AnswerFigures(const ModelRegistration&, std::string_view request_text, bool dark)> figures =
        [](const ModelRegistration& r, std::string_view text, bool dark) {
            return answer_figures(r, text, dark, 2.0f);
        };
    std::function<std::shared_ptr<const FigureRaster>(std::string_view svg, bool dark, float scale)> rasterize =
        rasterize_figure;
    ThreadStarter start_thread = start_detached_job;
    Ranking ranking = engine_ranking;  // the warm-up's first search
};

// Each job guards its work: an abort becomes the fixed result of its kind, and the message is sent
// all the same. When the thread cannot start, the aborted result is sent from the caller's thread.
void start_ask_job(const JobBodies& bodies, const JobSender& sender, std::string question, uint64_t ask_number);
// When the solve request equals `clock_cut_request` (the request whose figures the clock cut last
// time), its figures are drawn without the clock, so they are the list a quiet machine draws.
void start_compute_job(const JobBodies& bodies, const JobSender& sender, const ModelRegistration& registration,
                       ComputeRequest request, uint64_t computation, bool dark, std::string clock_cut_request = {});
struct FigureJob {
    std::string svg;
    uint64_t computation = 0;
    size_t figure_index = 0;
    float scale = 1.0f;
    uint32_t width = 0;
    bool dark = true;
    bool enlarged = false;
    uint64_t generation = 0;
};
// Unlike the other jobs, a figure job that cannot start sends nothing: its slot stays pending, so
// a figure asks for no more threads until the next answer. False when it did not start.
bool start_figure_job(const JobBodies& bodies, const JobSender& sender, FigureJob job);

// Builds the model entry and the engine's search structures ahead of the first use.
void warm_up(const Ranking& ranking);
void start_warm_up(const JobBodies& bodies);

}  // namespace talvio
