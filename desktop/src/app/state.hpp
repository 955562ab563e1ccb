#pragma once
// state: the desktop application's whole state. The window owns one App and changes it only on
// its own thread, through the frame update and the App operations; worker jobs talk to it only
// through the job channel. Nothing here needs a display.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "action/action.hpp"
#include "app/jobs.hpp"
#include "app/app_options.hpp"
#include "base/renderer.hpp"
#include "compute.hpp"
#include "data/capability.hpp"
#include "data/description.hpp"
#include "figures.hpp"
#include "question.hpp"
#include "tal/memory.hpp"
#include "ui/frame_notes.hpp"
#include "ui/panel_memory.hpp"

namespace talvio {

// A toolkit texture; the window defines it and releases it with the last handle.
struct Texture;
// The window's toolkit side (styles, fonts); the window defines it.
struct ToolkitState;
// The run of a script, control lines or a sentence; the automation defines it.
struct AutomationRun;

struct RasterSlot {
    std::shared_ptr<Texture> texture;
    uint32_t pending_width = 0;
    std::optional<bool> pending_dark;  // the theme of a render in flight; none when none is
    uint32_t width = 0;
    bool dark = false;
};

struct FigureView {
    RasterSlot inline_slot;
    RasterSlot enlarged_slot;
    FigureEntry entry;
    float natural_width = 520.0f;
    float natural_height = 340.0f;
    // Which figure list this view belongs to: a raster asked for an earlier list never lands here,
    // even when it carries the current computation number and a valid index.
    uint64_t generation = 0;
};

enum class PageTab { Inputs, Figures, Explanation };
enum class WideTab { Figures, Explanation };

struct CapabilityPage {
    std::string key;
    std::string name;
    std::string topic;
    CapabilityData data;
    std::vector<FigureView> figures;
    // Where the figure clock cut the figures, and the solve request they were cut for: computing the
    // same request again draws them without the clock.
    std::optional<std::string> figures_cut_at;
    std::string figures_cut_request;
    std::optional<Answer> answer;  // without its request text
    std::optional<std::string> input_to_reveal;
    // The panel of the tab chosen last is brought into the view of a page that scrolls.
    bool reveal_tab_panel = false;
    const ModelRegistration* model = nullptr;
    const CapData* description = nullptr;
    uint64_t opened = 0;  // which opening of a page this is (App::pages_opened): a page opened again is another
    size_t selected_figure = 0;
    bool computing = false;
    bool edited = false;
    PageTab tab = PageTab::Inputs;
    WideTab wide_tab = WideTab::Figures;
};

struct StartView {};
struct ModelView {
    std::string model;
};
using View = std::variant<StartView, ModelView, CapabilityPage>;

enum class NavigationMode { Hidden, Shown, Automatic };

using ModelKey = std::pair<std::string, std::string>;  // (model id, capability key)

inline constexpr size_t question_history_limit = 100;

struct App {
    std::optional<size_t> history_cursor;
    std::optional<size_t> enlarged_index;
    std::optional<uint64_t> pending_enlarge;
    View view;
    JobSender job_sender;
    JobReceiver job_receiver;
    std::string search_text;
    std::string ask_text;
    std::vector<std::string> question_history;
    std::string last_question;
    bool driven = false;
    // The script, control or sentence run that drives the window; none when nothing does.
    std::shared_ptr<AutomationRun> automation;
    std::optional<QuestionReading> question_reading;
    std::optional<NotReadNotice> not_read_notice;
    std::optional<std::string> focus_input;
    std::optional<ModelKey> reading_choice;
    std::optional<ModelKey> current_capability;
    std::optional<std::chrono::steady_clock::time_point> edited_at;
    size_t selected_search_result = 0;
    uint64_t ask_counter = 0;
    uint64_t compute_counter = 0;
    uint64_t figure_generation = 0;  // raised whenever an answer replaces the page's figures
    bool dark_theme = true;
    bool focus_search = false;
    bool focus_ask = true;
    bool reading_in_progress = false;
    bool about_open = false;
    NavigationMode navigation_mode = NavigationMode::Automatic;
    Renderer renderer = Renderer::Glow;

    // The work of the jobs (tests hand in fakes) and the window's wake call.
    JobBodies jobs;
    std::shared_ptr<Waker> waker;
    AppOptions options;
    std::shared_ptr<ToolkitState> toolkit;                  // none without a window
    std::function<void(const std::string&)> set_clipboard;  // the window's clipboard; none without one
    // Pages opened so far; the page the last frame ended on (none for another view); how the memory
    // freed with a page that was left goes back to the system (tests count the calls).
    uint64_t pages_opened = 0;
    std::optional<uint64_t> page_shown;
    std::function<void()> release_freed_memory = tal::release_freed_memory;
    bool close_requested = false;

    // The open capability page, if the view is one.
    CapabilityPage* page() { return std::get_if<CapabilityPage>(&view); }
    const CapabilityPage* page() const { return std::get_if<CapabilityPage>(&view); }

    // The frame: actions queued by widgets and keys, this frame's and the previous frame's layout
    // record, the pending scroll request, and what the panels keep beyond the toolkit's memory.
    std::vector<Action> pending_actions;
    FrameNotes frame_notes, last_frame_notes;
    std::optional<ScrollRequest> scroll_request;
    PanelMemory panels;
};

// The theme at start: exactly "dark" or "light" chooses; no theme or any other text (such as
// "Dark") keeps the toolkit's current one.
bool start_dark_theme(const std::optional<std::string>& theme, bool toolkit_dark);

// Whether a job's result still counts: its ask or computation number is the latest one.
bool result_is_current(const App& app, const JobResult& result);

// The start of the App after the window opened with `renderer` (the toolkit's fonts, zoom and
// theme are the window's part): the log line, the crash-test switch, the job channel, the warm-up,
// and the command line's --open and --ask. `jobs` replaces the real job bodies (tests); `driver`
// says what drives the window (the window side starts that run itself).
void start_app(App& app, AppOptions options, Renderer renderer, bool dark, std::shared_ptr<Waker> waker,
               std::optional<JobBodies> jobs = std::nullopt, Driver driver = Driver::Nobody);

}  // namespace talvio
