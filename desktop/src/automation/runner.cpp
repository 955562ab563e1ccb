#include "automation/runner.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "app/reading_rules.hpp"
#include "app/state.hpp"
#include "automation/perform.hpp"
#include "automation/pictures.hpp"
#include "automation/reading_room.hpp"
#include "automation/recorded.hpp"
#include "automation/state_report.hpp"
#include "automation/step_report.hpp"
#include "automation/stop_signals.hpp"
#include "automation/targets.hpp"
#include "action/command.hpp"
#include "base/renderer.hpp"
#include "base/run_end.hpp"
#include "base/safe_file.hpp"
#include "intent/plan.hpp"
#include "record/compose.hpp"
#include "tal/json_keys.hpp"
#include "tal/overload.hpp"
#include "tal/text.hpp"
#include "ui/answer_rules.hpp"

namespace talvio {

namespace {

namespace msg {
constexpr auto not_json = "not valid JSON: {}";
constexpr auto key_twice = "the key \"{}\" is given twice in one object: give each key once";
constexpr auto not_idle = "the window did not become idle within 120 s";
constexpr auto no_picture = "the renderer gave no picture of the window";
constexpr auto missed_size = "the window could not take that size here (the screen may be smaller)";
constexpr auto recording_already = "a recording is running already (record stop first)";
constexpr auto nothing_recorded = "nothing is being recorded";
constexpr auto line_too_long = "the control line is longer than {} bytes: it is skipped up to its line break";
constexpr auto line_not_utf8 = "line {} is not UTF-8";
constexpr auto no_row_room = "the window ({}x{} pixels) is too small at scale {} to show an input row whole: {}";
constexpr auto no_region_room = "the window ({}x{} pixels) is too small at scale {} to show the {} region: {}";
constexpr auto scales_fit = "a --scale or script \"scale\" of at most {} fits it";
constexpr auto no_scale_fits = "no scale fits it";
}  // namespace msg

using namespace std::chrono_literals;
using tal::json::Value;

using tal::Overload;

constexpr uint32_t settle_frames = 6;
constexpr auto quiet_time = 120ms;
constexpr auto idle_limit = 120s;
constexpr auto picture_limit = 20s;
constexpr auto resize_limit = 10s;
constexpr uint32_t resize_frames = 600;
constexpr auto control_poll = 50ms;
constexpr float typing_seconds = 1.6f;  // of video for a whole typed text
constexpr float scroll_seconds = 0.4f;  // of video while an input is brought into view

// One frame's call: the run, the App and the window, with the picture this frame delivered.
struct Call {
    AutomationRun& run;
    App& app;
    WindowSide& window;

    // The executor's view of the window; a size it asks for goes to the window side.
    ActionContext context() const {
        WindowSide* side = &window;
        return ActionContext{window.inner_width, window.inner_height, window.pixels_per_point,
                             [side](float width, float height) {
                                 side->inner_size_request = std::pair{width, height};
                             }};
    }

    Value state() const { return state_report(app, context()); }

    void report(const StepResult& result) {
        report_step(run, result, [this] { return state(); }, window);
    }

    void fail(std::string message) { report(StepResult::failure(std::move(message))); }

    void save_screenshot(const after::SaveScreenshot& item, const WindowPicture& picture) {
        auto rgba = drawn_window_picture(picture);
        if (!rgba) return fail(rgba.error().message);
        RgbaPicture image = std::move(rgba).value();
        if (item.region) {
            auto rect = region_in_picture(*item.region, app, image.width, image.height, window.pixels_per_point);
            if (!rect) return fail(rect.error().message);
            image = cut_picture(image, rect.value());
        }
        auto saved = save_picture(image, item.path);
        if (!saved) {
            note_file_not_written(run);
            return fail(saved.error().message);
        }
        Value result = file_result(item.path);
        result.add("width", Value::number(int64_t(image.width)));
        result.add("height", Value::number(int64_t(image.height)));
        result.add("renderer", Value::string(std::string(renderer_name(app.renderer))));
        report(StepResult::ok(std::move(result)));
    }

    void report_state(const after::ReportState& item) {
        Value report = state();
        if (!item.path) {
            Value result = Value::object();
            result.add("state", std::move(report));
            return this->report(StepResult::ok(std::move(result)));
        }
        auto written = write_json_file(report, *item.path);
        if (!written) {
            note_file_not_written(run);
            return fail(written.error().message);
        }
        this->report(StepResult::ok(file_result(*item.path)));
    }

    void make_plan(const after::MakePlan& item) {
        PlanResult planned = plan_sentence(item.sentence, state());
        if (auto* refusal = std::get_if<std::string>(&planned)) return fail(*refusal);
        Plan& plan = std::get<Plan>(planned);
        Value texts = Value::array();
        for (std::string& text : describe_plan(plan.actions)) texts.push_back(Value::string(std::move(text)));
        Value result = Value::object();
        result.add("plan", std::move(texts));
        result.add("runs", Value::boolean(item.run));
        if (plan.say) result.add("say", Value::string(*plan.say));
        if (item.run) {
            // In plan order, before whatever was queued: the plan runs as the very next steps.
            for (auto it = plan.actions.rbegin(); it != plan.actions.rend(); ++it)
                run.queued.push_front(Step{std::move(*it), std::nullopt, true});
        }
        report(StepResult::ok(std::move(result)));
    }

    // What a wait carries out when it ends; a timed-out wait counts as passed for all but a report.
    void carry_out(AfterIdle item, bool timed_out) {
        std::visit(Overload{
                       [&](after::Report& r) {
                           if (timed_out) return fail(msg::not_idle);
                           report(r.result);
                       },
                       [&](after::ReadingReport& r) {
                           if (timed_out) return fail(msg::not_idle);
                           if (auto cut = reading_cut_message(app, window, app.options.scale.value_or(1.0f),
                                                              r.beside_navigation)) {
                               if (r.undo) r.undo();
                               return fail(*cut);
                           }
                           report(r.result);
                       },
                       [&](after::DialogReport& r) {
                           if (timed_out) return fail(msg::not_idle);
                           if (auto cut = enlarged_cut()) {
                               r.undo();
                               return fail(*cut);
                           }
                           report(r.result);
                       },
                       [&](after::SaveScreenshot& s) {
                           run.phase = phase::Picture{std::move(s), run.now(), false};
                       },
                       [&](after::Hold& h) {
                           run.phase = phase::Picture{std::move(h), run.now(), false};
                       },
                       [&](after::BeginRecording& b) {
                           run.phase = phase::Picture{std::move(b), run.now(), false};
                       },
                       [&](after::ReportState& s) { report_state(s); },
                       [&](after::MakePlan& p) { make_plan(p); },
                   },
                   item);
    }

    void idle_rule(phase::WaitIdle wait) {
        wait.frames += 1;
        SteadyClock::time_point now = run.now();
        bool busy = window_busy(app);
        bool carry;
        if (busy) {
            wait.quiet_since = now;
            carry = !wait.settle;
        } else {
            carry = !wait.settle || (wait.frames >= settle_frames && now - wait.quiet_since >= quiet_time);
        }
        if (carry) return carry_out(std::move(wait.item), false);
        if (now - wait.started > idle_limit) return carry_out(std::move(wait.item), true);
        run.phase = std::move(wait);
    }

    void delay(phase::Delay d) {
        SteadyClock::time_point now = run.now();
        if (now < d.due) {
            window.request_repaint(d.due - now);
            run.phase = std::move(d);
            return;
        }
        run.phase = phase::WaitIdle{std::move(d.item), now, now, 0, false};
    }

    void resize(phase::Resize r) {
        bool reached = std::fabs(window.inner_width - r.width) <= 1.0f &&
                       std::fabs(window.inner_height - r.height) <= 1.0f;
        if (!reached && r.frames <= resize_frames && run.now() - r.started <= resize_limit) {
            r.frames += 1;
            run.phase = r;
            return;
        }
        Value result = Value::object();
        result.add("width", Value::number(double(std::round(window.inner_width))));
        result.add("height", Value::number(double(std::round(window.inner_height))));
        if (!reached) result.add("note", Value::string(msg::missed_size));
        conclude_step(run, true, StepResult::ok(std::move(result)), r.hold);
    }

    void picture(phase::Picture p) {
        if (!p.requested) {
            window.picture_requested = true;
            p.requested = true;
            run.phase = std::move(p);
            return;
        }
        if (window.picture) {
            std::shared_ptr<const WindowPicture> picture = window.picture;
            if (auto* save = std::get_if<after::SaveScreenshot>(&p.item)) return save_screenshot(*save, *picture);
            if (auto* hold = std::get_if<after::Hold>(&p.item)) return hold_picture(*hold, *picture);
            if (auto* begin = std::get_if<after::BeginRecording>(&p.item)) return begin_recording(*begin, *picture);
            return;
        }
        if (run.now() - p.started > picture_limit) {
            if (auto* begin = std::get_if<after::BeginRecording>(&p.item); begin && !begin->path.empty())
                note_file_not_written(run);
            return fail(msg::no_picture);
        }
        run.phase = std::move(p);
    }

    // The recording starts with the settled window's picture and the run's narration settings.
    // A video asked for that cannot be begun is a file not written, whatever stopped it (no
    // descriptor left, the encoder's memory): the run fails.
    void begin_recording(const after::BeginRecording& item, const WindowPicture& picture) {
        auto not_begun = [&](std::string message) {
            if (!item.path.empty()) note_file_not_written(run);
            fail(std::move(message));
        };
        auto rgba = drawn_window_picture(picture);
        if (!rgba) return not_begun(rgba.error().message);
        auto started = record::start_recording(rgba.value(), item.path, app.dark_theme, item.fps, item.pointer,
                                               item.keep_frames, run.ffmpeg_limits);
        if (!started) return not_begun(started.error().message);
        record::Recording recording = std::move(started).value();
        recording.narration = record::clone_narration_settings(run.narration);
        Value result = Value::object();
        result.add("recording", Value::string(item.path));
        result.add("width", Value::number(int64_t(recording.width)));
        result.add("height", Value::number(int64_t(recording.height)));
        result.add("fps", Value::number(int64_t(recording.fps)));
        run.recording = std::move(recording);
        report(StepResult::ok(std::move(result)));
    }

    // The settled picture spends the step's hold in the video; then the step is reported, or the
    // phase put aside goes on.
    void hold_picture(after::Hold& item, const WindowPicture& picture) {
        auto rgba = drawn_window_picture(picture);
        if (!rgba) return fail(rgba.error().message);
        if (run.recording) {
            record::Recording& recording = *run.recording;
            record::set_window_picture(recording, rgba.value());
            recording.dark = app.dark_theme;
            auto held = record::hold_frames(recording, item.seconds);
            if (!held) return fail(held.error().message);
        }
        if (item.resume) {
            run.phase = std::move(item.resume->phase);
            return;
        }
        report(item.result);
    }

    // One group of words typed and held, or, with none left, the search or question itself.
    void typing(phase::Typing t) {
        if (t.prefixes.empty()) {
            auto outcome = perform_action(app, context(), t.action);
            if (!outcome) return fail(outcome.error().message);
            if (run.recording) run.recording->dark = app.dark_theme;
            return conclude_step(run, t.wait, StepResult::ok(std::move(outcome).value()), t.hold);
        }
        std::string prefix = std::move(t.prefixes.front());
        t.prefixes.pop_front();
        if (t.ask) {
            app.ask_text = std::move(prefix);
        } else {
            app.search_text = std::move(prefix);
            app.selected_search_result = 0;
        }
        const float seconds = t.seconds_per_prefix;
        wait_for_idle(run,
                      after::Hold{StepResult::ok(), std::make_shared<ResumePhase>(ResumePhase{std::move(t)}), seconds});
    }

    // A search or a question while recording: the pointer goes to its box and the text is typed.
    void start_typing(const Step& step, std::string_view text, bool ask, float hold) {
        if (run.recording) {
            auto pointed = point_at_target(*run.recording, app, context(), step.action);
            if (!pointed) return fail(pointed.error().message);
        }
        std::vector<std::string> prefixes = typing_prefixes(text);
        const float per_prefix = typing_seconds / float(std::max<size_t>(prefixes.size(), 1));
        run.phase = phase::Typing{
            std::deque<std::string>(std::make_move_iterator(prefixes.begin()), std::make_move_iterator(prefixes.end())),
            step.action,
            hold,
            step.wait,
            per_prefix,
            ask};
    }

    // The message of a set in a window that cannot show one input row whole at its scale, with the
    // largest scale that would. Everything but the window's size is laid out in points, so what
    // the rows cannot have (the heading, a reading's banner, the panels and margins beside the
    // cells) stays the same in points at any scale: a row needs its height below them, and its
    // cell the width whose value field shows a value beside them. A narrow cell stands its label
    // above the field and is two rows high.
    std::optional<std::string> no_room_for_rows() const {
        const FrameNotes& notes = app.last_frame_notes;
        if (!app.page() || !notes.input_room) return std::nullopt;
        const std::optional<float> cell = notes.input_cell_width;
        const bool unit = notes.input_unit_field;
        auto fits = [&](float room, float cell_width) {
            if (!cell) return room >= input_row_height;
            return room >= input_cell_height(cell_width, unit) && cell_width >= least_input_cell_width(unit);
        };
        if (fits(*notes.input_room, cell.value_or(0))) return std::nullopt;
        const float scale = app.options.scale.value_or(1.0f);
        const float width = window.inner_width * scale, height = window.inner_height * scale;
        // A heading that gave way to a banner may come back at a smaller scale: it is counted.
        const float other_height = window.inner_height - *notes.input_room + app.panels.heading_given_way;
        const float other_width = window.inner_width - cell.value_or(0);
        std::optional<float> largest;
        for (int tenths = int(std::lround(most_window_scale * 10)); tenths >= int(std::lround(least_window_scale * 10)) && !largest;
             --tenths) {
            // A hair of slack, so that a scale that fits to the point is not lost to rounding.
            const float s = float(tenths) / 10, slack = 1e-3f;
            if (fits(height / s - other_height + slack, width / s - other_width + slack)) largest = s;
        }
        const std::string scales = largest ? fmt::format(msg::scales_fit, *largest) : std::string(msg::no_scale_fits);
        return fmt::format(msg::no_row_room, std::lround(width), std::lround(height), scale, scales);
    }

    // The message of a scroll to a region that the window's view cannot show at its scale, with the
    // largest scale that would: what stands outside the view keeps its points at any scale.
    std::optional<std::string> no_room_for_region(const std::string& region) const {
        if (region == "enlarged_figure") return no_room_for_enlarged();
        const auto& rooms = app.last_frame_notes.scroll_rooms;
        const auto it = rooms.find(region);
        if (it == rooms.end()) return std::nullopt;
        return no_room_to_show(region, it->second);
    }

    // The enlarged figure's dialog lays itself out at the smaller scales to find the largest at which
    // its view shows something of what it scrolls; a caption's box, which keeps two lines in view,
    // always does.
    std::optional<std::string> no_room_for_enlarged() const {
        const std::optional<FrameNotes::EnlargedScroll>& note = app.last_frame_notes.enlarged_scroll;
        if (!note || note->shows) return std::nullopt;
        const float scale = app.options.scale.value_or(1.0f);
        const float width = window.inner_width * scale, height = window.inner_height * scale;
        const std::string scales = note->scale_that_shows ? fmt::format(msg::scales_fit, *note->scale_that_shows)
                                                          : std::string(msg::no_scale_fits);
        return fmt::format(msg::no_region_room, std::lround(width), std::lround(height), scale, "enlarged_figure",
                           scales);
    }

    // The message of a figure enlarged in a window that cannot show its dialog whole at its scale,
    // with the largest scale that does, found by the dialog laid out at it.
    std::optional<std::string> enlarged_cut() const {
        const std::optional<FrameNotes::EnlargedCut>& cut = app.last_frame_notes.enlarged_cut;
        if (!cut) return std::nullopt;
        const float scale = app.options.scale.value_or(1.0f);
        const float width = window.inner_width * scale, height = window.inner_height * scale;
        const std::string scales = cut->scale_that_holds ? fmt::format(msg::scales_fit, *cut->scale_that_holds)
                                                         : std::string(msg::no_scale_fits);
        return fmt::format(msg::no_region_room, std::lround(width), std::lround(height), scale, "enlarged", scales);
    }

    // A step that shows the enlarged figure's dialog is reported once the window shows it whole.
    void show_dialog_step(const Step& step, float hold) {
        const std::optional<size_t> before = app.enlarged_index;
        perform_step(step, hold);
        if (auto* wait = std::get_if<phase::WaitIdle>(&run.phase))
            if (auto* settled = std::get_if<after::Report>(&wait->item))
                wait->item = after::DialogReport{std::move(settled->result),
                                                 [app = &app, before] { app->enlarged_index = before; }};
    }

    // The same for the figures, which a "tab figures" brings into the page's view.
    std::optional<std::string> no_room_for_figures(Tab tab) const {
        const std::optional<float>& room = app.last_frame_notes.figures_room;
        if (tab != Tab::Figures || !room) return std::nullopt;
        return no_room_to_show("figures", *room);
    }

    // A region that the window's view shows `room` points of, its page scrolled as far as it needs.
    std::optional<std::string> no_room_to_show(std::string_view region, float room) const {
        if (room >= least_scroll_room) return std::nullopt;
        const float scale = app.options.scale.value_or(1.0f);
        const float width = window.inner_width * scale, height = window.inner_height * scale;
        const float other_height = window.inner_height - room;
        std::optional<float> largest;
        for (int tenths = int(std::lround(scale * 10)) - 1; tenths >= int(std::lround(least_window_scale * 10)) && !largest;
             --tenths) {
            const float s = float(tenths) / 10, slack = 1e-3f;
            if (height / s - other_height + slack >= least_scroll_room) largest = s;
        }
        const std::string scales = largest ? fmt::format(msg::scales_fit, *largest) : std::string(msg::no_scale_fits);
        return fmt::format(msg::no_region_room, std::lround(width), std::lround(height), scale, region, scales);
    }

    // While recording, an input that the page does not show yet is scrolled into view first; the
    // step is taken again, with the same number, after a short stretch of video.
    bool scroll_to_input(const Step& step, const act::Set& set) {
        CapabilityPage* page = app.page();
        if (!run.recording || !page) return false;
        const FormInput* input = find_input_by_name(page->data.inputs, set.input, page->data.target);
        if (!input) return false;
        std::optional<std::string> symbol = offscreen_input(input->symbol, run, app, step.action);
        if (!symbol) return false;
        page->input_to_reveal = *symbol;
        run.scrolled_for = run.step_number;
        run.step_number -= 1;
        run.queued.push_front(step);
        wait_for_idle(run, after::Hold{StepResult::ok(), std::make_shared<ResumePhase>(ResumePhase{phase::Next{}}),
                                       scroll_seconds});
        return true;
    }

    // The default row: the pointer glides to the target, the action is performed, and the step
    // settles (and is held in the video while recording).
    void perform_step(const Step& step, float hold) {
        if (run.recording) {
            auto pointed = point_at_target(*run.recording, app, context(), step.action);
            if (!pointed) return fail(pointed.error().message);
        }
        auto outcome = perform_action(app, context(), step.action);
        if (!outcome) return fail(outcome.error().message);
        if (run.recording) run.recording->dark = app.dark_theme;
        conclude_step(run, step.wait, StepResult::ok(std::move(outcome).value()), hold);
    }

    void record_start(const act::RecordStart& a) {
        if (run.recording) return fail(msg::recording_already);
        const uint32_t fps = a.fps.value_or(run.fps);
        run.fps = fps;
        // An empty name records nowhere; placed in the out folder it would make the folder the video.
        std::string path = a.file.empty() ? std::string() : output_path(run.out_folder, a.file).string();
        wait_for_idle(run, after::BeginRecording{std::move(path), fps, run.pointer, run.keep_frames});
    }

    void record_stop() {
        if (!run.recording) return fail(msg::nothing_recorded);
        record::Recording recording = std::move(*run.recording);
        run.recording.reset();
        // The video is kept or not at one moment. As a script's last step, that moment is the run's
        // end: a stop before it leaves nothing, one after finds the run finished. Earlier, a video
        // kept before a stop is a finished step, reported, and the stop ends the run after it.
        const bool last_step = run.script_mode && run.queued.empty() && steps_left() == 0;
        const record::KeepRule before_a_stop = [] { return stop_signal() == 0; };
        auto summary = record::finish_recording(std::move(recording), last_step ? &claim_finished_end : before_a_stop);
        // A stop that came while the video was being finished ends the run as stopped: what the
        // stop ended (the encoder, a mux) failed by it, not by a fault of its own, and the stop's
        // message is the run's last word.
        if (int cause = stop_signal(); cause && !summary) return stop_run(run, window, cause);
        if (!summary) {
            note_file_not_written(run);
            return fail(summary.error().message);
        }
        report(StepResult::ok(recording_result(std::move(summary).value())));
    }

    // The script's steps not yet taken; none in a control run, whose next line may come.
    size_t steps_left() const {
        const auto* steps = std::get_if<std::deque<Step>>(&run.source);
        return steps ? steps->size() : 1;
    }

    // The next step of the queue or the source, or nothing this frame.
    void take_step() {
        std::optional<Step> step;
        if (!run.queued.empty()) {
            step = std::move(run.queued.front());
            run.queued.pop_front();
        } else if (auto* steps = std::get_if<std::deque<Step>>(&run.source)) {
            if (steps->empty()) return finish_run(run, window);
            step = std::move(steps->front());
            steps->pop_front();
        } else {
            auto message = std::get<ControlReceiver>(run.source).try_receive();
            if (!message) return;
            if (auto* too_long = std::get_if<ControlTooLong>(&*message)) {
                run.step_number += 1;
                run.description = too_long->start + "...";
                return fail(fmt::format(msg::line_too_long, largest_control_line));
            }
            if (auto* not_utf8 = std::get_if<ControlNotUtf8>(&*message)) {
                run.step_number += 1;
                run.description = std::string(tal::text::trim(not_utf8->text));
                return fail(fmt::format(msg::line_not_utf8, not_utf8->number));
            }
            auto* line = std::get_if<ControlLine>(&*message);
            if (!line) return finish_run(run, window);
            std::string text(tal::text::trim(line->text));
            if (text.empty()) return;
            tal::Result<Step> parsed = parse_control_line(text);
            if (!parsed) {
                run.step_number += 1;
                run.description = text;
                return fail(parsed.error().message);
            }
            step = std::move(parsed).value();
        }
        run.step_number += 1;
        run.description = describe_action(step->action);
        start_step(std::move(*step));
    }

    static tal::Result<Step> parse_control_line(const std::string& text) {
        if (text.front() == '{' || text.front() == '"') {
            tal::json::ParseResult json = tal::json::parse(text, step_read_limits);
            if (!json.ok()) return tal::other_error(fmt::format(msg::not_json, json.error.message));
            if (const std::string* key = tal::json::key_given_twice(*json.value))
                return tal::other_error(fmt::format(msg::key_twice, *key));
            return parse_step(*json.value);
        }
        Action action = TRY(parse_action_text(text));
        return Step{std::move(action), std::nullopt, true};
    }

    void start_step(Step step) {
        float hold = step.hold.value_or(run.hold);
        SteadyClock::time_point now = run.now();
        auto presentation = [&](const auto&) { report(present(run, app, context(), step.action)); };
        std::visit(
            Overload{
                [&](const act::Search& a) {
                    if (run.recording && !tal::text::trim(a.query).empty())
                        return start_typing(step, a.query, false, hold);
                    perform_step(step, hold);
                },
                [&](const act::Ask& a) {
                    if (run.recording && !tal::text::trim(a.question).empty())
                        return start_typing(step, a.question, true, hold);
                    perform_step(step, hold);
                    // The question is reported once its reading settles, and only when it shows whole.
                    if (auto* wait = std::get_if<phase::WaitIdle>(&run.phase))
                        if (auto* settled = std::get_if<after::Report>(&wait->item))
                            wait->item = after::ReadingReport{std::move(settled->result)};
                },
                [&](const act::Nav&) {
                    // The panel narrows the page beside a question's banner, which may then wrap
                    // onto more lines than the page holds: the step fails, naming a scale that holds
                    // both, and the panel goes back as it was, so that the banner is whole again.
                    const bool banner = reading_on_screen(app) != nullptr;
                    const NavigationMode before = app.navigation_mode;
                    perform_step(step, hold);
                    if (!banner) return;
                    if (auto* wait = std::get_if<phase::WaitIdle>(&run.phase))
                        if (auto* settled = std::get_if<after::Report>(&wait->item))
                            wait->item = after::ReadingReport{std::move(settled->result),
                                                              [app = &app, before] { app->navigation_mode = before; },
                                                              true};
                },
                [&](const act::Enlarge&) { show_dialog_step(step, hold); },
                [&](const act::NextFigure&) {
                    if (app.enlarged_index) return show_dialog_step(step, hold);
                    perform_step(step, hold);
                },
                [&](const act::PreviousFigure&) {
                    if (app.enlarged_index) return show_dialog_step(step, hold);
                    perform_step(step, hold);
                },
                [&](const act::Scroll& a) {
                    if (auto too_small = no_room_for_region(a.region)) return fail(*too_small);
                    perform_step(step, hold);
                },
                [&](const act::SelectTab& a) {
                    if (auto too_small = no_room_for_figures(a.tab)) return fail(*too_small);
                    perform_step(step, hold);
                },
                [&](const act::Set& a) {
                    if (auto too_small = no_room_for_rows()) return fail(*too_small);
                    if (scroll_to_input(step, a)) return;
                    perform_step(step, hold);
                },
                [&](const act::Resize& r) {
                    // A size the renderer cannot draw is refused before the window changes. The
                    // executor's own answer to a resize is not the step's: the window's size is.
                    if (auto refused = window_not_drawn(r.width, r.height, window.pixels_per_point, window.drawn_limit))
                        return fail(*refused);
                    (void)perform_action(app, context(), step.action);
                    run.phase = phase::Resize{now, r.width, r.height, 0, hold};
                },
                [&](const act::Wait& w) {
                    if (run.recording) return presentation(w);
                    run.phase = phase::Delay{after::Report{StepResult::ok()}, now + std::chrono::milliseconds(w.ms)};
                },
                [&](const act::WaitIdle&) {
                    // While recording, the settled window is held in the video like any step's.
                    if (run.recording) return conclude_step(run, true, StepResult::ok(), hold);
                    wait_for_idle(run, after::Report{StepResult::ok()});
                },
                [&](const act::Screenshot& s) {
                    wait_for_idle(run, after::SaveScreenshot{output_path(run.out_folder, s.file), s.region});
                },
                [&](const act::State& s) {
                    std::optional<std::filesystem::path> path;
                    if (s.file) path = output_path(run.out_folder, *s.file);
                    run.phase = phase::WaitIdle{after::ReportState{path}, now, now, 0, step.wait};
                },
                [&](const act::Quit&) {
                    report(StepResult::ok());
                    if (!std::holds_alternative<phase::Finished>(run.phase)) finish_run(run, window);
                },
                [&](const act::Do& d) {
                    wait_for_idle(run, after::MakePlan{d.sentence, d.run});
                },
                [&](const act::RecordStart& a) { record_start(a); },
                [&](const act::RecordStop&) { record_stop(); },
                [&](const act::Caption& a) { presentation(a); },
                [&](const act::Title& a) { presentation(a); },
                [&](const act::Narrate& a) { presentation(a); },
                [&](const act::Chapter& a) { presentation(a); },
                [&](const act::Zoom& a) { presentation(a); },
                [&](const act::Highlight& a) { presentation(a); },
                [&](const auto&) { perform_step(step, hold); },
            },
            step.action);
    }
};

}  // namespace

std::optional<AutomationRun> make_run(const StartOptions& options, ControlReceiver control) {
    AutomationRun run;
    if (auto* script = std::get_if<ScriptSource>(&options.automation)) {
        std::deque<Step> steps(script->script.steps.begin(), script->script.steps.end());
        if (const auto& record = script->script.record) {
            steps.push_front(Step{act::RecordStart{record->file, record->fps}, std::nullopt, true});
            steps.push_back(Step{act::RecordStop{}, std::nullopt, true});
            run.fps = record->fps;
            run.hold = record->hold;
            run.pointer = record->pointer;
            run.keep_frames = record->frames;
        }
        run.source = std::move(steps);
        run.out_folder = script->out;
        run.narration = script->narration;
        run.script_mode = true;
        return run;
    }
    if (auto* c = std::get_if<ControlSource>(&options.automation)) {
        run.source = std::move(control);
        run.out_folder = c->out;
        // Control lines carry no narration object: the program's defaults, cached in the out folder.
        run.narration = record::default_narration_settings(c->out);
        run.script_mode = false;
        return run;
    }
    return std::nullopt;
}

bool window_busy(const App& app) {
    if (app.reading_in_progress || app.edited_at || !app.pending_actions.empty() || app.scroll_request) return true;
    const CapabilityPage* page = app.page();
    if (!page) return false;
    if (page->computing) return true;
    // An answer taken in this frame has figures that no frame has laid out yet: they are listed,
    // but not drawn and not given their rasters, and the screen record is the frame's before.
    if (app.last_frame_notes.figure_generation != app.figure_generation) return true;
    for (const FigureView& figure : page->figures)
        if (figure.inline_slot.pending_dark || figure.enlarged_slot.pending_dark) return true;
    return false;
}

void conclude_step(AutomationRun& run, bool wait, StepResult result, float hold) {
    SteadyClock::time_point now = run.now();
    if (run.recording) {
        run.phase = phase::WaitIdle{after::Hold{std::move(result), nullptr, hold}, now, now, 0, true};
        return;
    }
    run.phase = phase::WaitIdle{after::Report{std::move(result)}, now, now, 0, wait};
}

void wait_for_idle(AutomationRun& run, AfterIdle item) {
    SteadyClock::time_point now = run.now();
    run.phase = phase::WaitIdle{std::move(item), now, now, 0, true};
}

void run_step(AutomationRun& run, App& app, WindowSide& window) {
    // A stop wakes this window, so that the run ends at once rather than at its next planned frame.
    static std::weak_ptr<Waker> stop_waker;
    if (app.waker && stop_waker.lock() != app.waker) {
        stop_waker = app.waker;
        wake_window_on_stop([waker = std::weak_ptr<Waker>(app.waker)] {
            if (auto w = waker.lock()) w->request_repaint();
        });
    }
    if (int cause = stop_signal()) return stop_run(run, window, cause);
    Call call{run, app, window};
    RunPhase current = std::exchange(run.phase, phase::Next{});
    bool finished = false;
    std::visit(Overload{
                   [&](phase::Next) { call.take_step(); },
                   [&](phase::WaitIdle& w) { call.idle_rule(std::move(w)); },
                   [&](phase::Delay& d) { call.delay(std::move(d)); },
                   [&](phase::Resize& r) { call.resize(r); },
                   [&](phase::Picture& p) { call.picture(std::move(p)); },
                   [&](phase::Typing& t) { call.typing(std::move(t)); },
                   [&](phase::Finished f) {
                       run.phase = f;
                       finished = true;
                   },
               },
               current);
    if (finished || std::holds_alternative<phase::Finished>(run.phase)) return;
    // The control channel is looked at again soon; every other phase moves on the next frame.
    if (std::holds_alternative<phase::Next>(run.phase) && !run.script_mode) {
        window.request_repaint(control_poll);
    } else {
        window.request_repaint(SteadyClock::duration::zero());
    }
}

}  // namespace talvio
