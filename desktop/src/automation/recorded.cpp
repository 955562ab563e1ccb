/*
 * Carries out the steps of a run in video time: instead of sleeping, code here changes the
 * recording's state and emits frames into it. Presentation steps are dispatched by their action
 * type, and each ends as a step result holding a value or a failure message. For steps with a
 * target, the pointer is moved frame by frame and then clicked. The recording is shared by all of
 * this, so state must be set before the frames that should show it are emitted. Regions are
 * resolved in the window first and then turned into fractions of the recorded picture.
 */
#include "automation/recorded.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "automation/targets.hpp"
#include "record/cards.hpp"
#include "record/compose.hpp"
#include "record/narration_clips.hpp"
#include "tal/overload.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

namespace msg {
constexpr std::string_view not_recording = "not recording: this shows only in a video";
}  // namespace msg

using tal::json::Value;

using tal::Overload;

// Caps the number of prefixes, so a long text does not take more typing steps than a medium one.
constexpr size_t most_prefixes = 14;
constexpr float typing_seconds = 1.6f;
// These lengths apply only when the step gives no seconds of its own.
constexpr float title_seconds = 3.0f;
constexpr float zoom_seconds = 0.9f;
constexpr float highlight_seconds = 1.5f;

StepResult outcome(tal::Result<void> done) {
    if (!done) return StepResult::failure(done.error().message);
    return StepResult::ok();
}

}  // namespace

// Collects the offset of every space plus the end of the text, then picks n of these cuts evenly.
// An empty text has the single cut 0 and gives one empty prefix.
std::vector<std::string> typing_prefixes(std::string_view text) {
    std::vector<size_t> cuts;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ') cuts.push_back(i);
    cuts.push_back(text.size());
    const size_t c = cuts.size();
    const size_t n = std::min(std::max<size_t>(c, 1), most_prefixes);
    std::vector<std::string> prefixes;
    prefixes.reserve(n);
    for (size_t j = 1; j <= n; ++j) {
        // With 20 cuts and n = 14, j = 1 gives (20 + 13) / 14 = 2, so the first prefix holds two
        // words, and j = 14 gives 293 / 14 = 20, the whole text. As n is never above c, k grows
        // with every j and no cut is used twice.
        const size_t k = (j * c + n - 1) / n;  // ceil(j c / n), counted from 1
        prefixes.emplace_back(text.substr(0, cuts[k - 1]));
    }
    return prefixes;
}

// Words are counted at each change from blank to non-blank, so repeated spaces add nothing.
// Thirteen words give 13 / 2.6 + 1 = 6 seconds; three would give about 2.15 and are raised to 2.5.
float caption_seconds(std::string_view text) {
    size_t words = 0;
    bool in_word = false;
    for (char32_t c : tal::text::code_points(text)) {
        const bool blank = tal::text::is_white_space(c);
        if (!blank && !in_word) ++words;
        in_word = !blank;
    }
    return std::max(float(words) / 2.6f + 1.0f, 2.5f);
}

// Adding 500 before dividing by 1000 rounds to the nearest frame: 50 ms at 30 fps is 1500 + 500,
// giving 2 frames, while 10 ms gives 800 / 1000 = 0 frames.
uint64_t wait_frames(uint64_t ms, uint32_t fps) {
    // fps x ms cannot overflow 128 bits; the count saturates like every other.
    const unsigned __int128 scaled = (unsigned __int128)fps * ms + 500;
    const unsigned __int128 frames = scaled / 1000;
    return frames > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max() : uint64_t(frames);
}

tal::Result<void> wait_in_video(record::Recording& rec, uint64_t ms) {
    const uint64_t n = wait_frames(ms, rec.fps);
    // The first frame that fails ends the wait and its error is returned; frames already emitted
    // stay in the video.
    for (uint64_t i = 0; i < n; ++i) TRY(record::emit_frame(rec));
    return {};
}

const FormInput* find_input_by_name(const std::vector<FormInput>& inputs, std::string_view name,
                                    const std::optional<std::string>& skip) {
    auto index = resolve_input(inputs, name, skip);
    // A failed lookup and a lookup without a match both end as null, so the reason is lost here.
    // The returned pointer points into the caller's vector and lasts only while that vector is
    // unchanged.
    if (!index || !*index) return nullptr;
    return &inputs[**index];
}

std::optional<std::string> offscreen_input(const std::string& symbol, const AutomationRun& run, const App& app,
                                           const Action& action) {
    // A row cut by its card or by the window is brought whole into view before the pointer moves:
    // scrolled only by the set itself, it would move away from under the pointer.
    const std::vector<std::string>& whole = app.last_frame_notes.inputs_in_full;
    // Both must hold: the row was shown whole in the last frame, and the action resolves to a
    // target the pointer can go to.
    if (std::find(whole.begin(), whole.end(), symbol) != whole.end() && target_id(app, action)) return std::nullopt;
    // A step taken again after its scroll is not scrolled for again, so a page that cannot show the
    // input does not hold the run in a loop.
    if (run.scrolled_for == run.step_number) return std::nullopt;
    // The run is const here, so the caller that scrolls must itself set scrolled_for to this
    // step's number, or the next try asks for the scroll again.
    return symbol;
}

Value recording_result(Value summary) {
    Value result = Value::object();
    result.add("recording", std::move(summary));
    return result;
}

Value not_recording_note() {
    Value result = Value::object();
    result.add("note", Value::string(std::string(msg::not_recording)));
    return result;
}

tal::Result<FractionRect> region_in_recording(const record::Recording& rec, const App& app, const ActionContext& ctx,
                                              std::string_view region) {
    // Fractions of the latest picture, as the effects read them: after a resize while recording the
    // frame keeps its first size, and dividing by it would ring the wrong place.
    PixelRect rect = TRY(region_in_window(app, ctx, region));
    return picture_fractions(rect, rec.picture_width, rec.picture_height);
}

tal::Result<void> point_at_target(record::Recording& rec, const App& app, const ActionContext& ctx,
                                  const Action& action) {
    // A recording without a pointer, or an action without a target on screen, succeeds at once and
    // adds no frames.
    if (!rec.pointer_enabled) return {};
    std::optional<std::string> name = target_id(app, action);
    if (!name) return {};
    const FractionRect rect = TRY(region_in_recording(rec, app, ctx, *name));
    // The glide is planned from the pointer's present place and the current frame count. Since the
    // loop below stores each point back, the next glide starts where this one ended.
    const Glide glide = plan_glide(float(rec.fps), rec.frames, rec.pointer, rect, aims_at_text(action));
    // Ring and focus are set before the first glide frame, so they are in place for the whole
    // movement.
    rec.ring = record::Ring{rect, glide.highlight_first, glide.highlight_end};
    rec.focus = rect;
    for (const Point& at : glide.pointer) {
        rec.pointer = at;
        TRY(record::emit_frame(rec));
    }
    // Stamped with the frame count read after the glide, so the click belongs to the pointer's
    // arrival; the hold frames then give it time on screen.
    rec.click = record::Click{glide.aim, rec.frames};
    for (uint64_t i = 0; i < glide.hold_frames; ++i) TRY(record::emit_frame(rec));
    return {};
}

StepResult present(AutomationRun& run, const App& app, const ActionContext& ctx, const Action& action) {
    // Without a recording the step still succeeds and carries a note, so a script with
    // presentation steps also runs when no video is made. No time passes in that case, not even
    // for a wait.
    if (!run.recording) return StepResult::ok(not_recording_note());
    record::Recording& rec = *run.recording;
    // The generic handler at the end is chosen only for action types with no handler of their own;
    // it succeeds without touching the recording.
    return std::visit(
        Overload{
            [&](const act::Caption& a) {
                return outcome(record::set_caption(rec, a.text, a.seconds.value_or(caption_seconds(a.text))));
            },
            [&](const act::Title& a) {
                // A narrated card is spoken first and stays up for the longer of its time and the speech.
                float seconds = a.seconds.value_or(title_seconds);
                Value spoken;
                if (a.narrate) {
                    auto narrated = record::narrate_step(&rec, run.narration, run.silent_notice_printed, *a.narrate,
                                                         std::nullopt, false);
                    if (!narrated) return StepResult::failure(narrated.error().message);
                    spoken = std::move(narrated).value();
                    // Speech of 4.2 seconds keeps a default 3 second card up for 4.2, while a card
                    // set to 6 seconds stays at 6. If the narration reports no length, the card's
                    // own time stands.
                    if (const Value* length = spoken.find("seconds"))
                        seconds = std::max(seconds, float(length->as_double()));
                }
                // Takes over the app's current theme just before the card is drawn, since it may
                // have changed during the run.
                rec.dark = app.dark_theme;
                std::optional<std::string_view> chapter;
                if (a.chapter) chapter = *a.chapter;
                auto drawn = record::draw_title_card(rec, a.title, a.subtitle, seconds, chapter);
                if (!drawn) return StepResult::failure(drawn.error().message);
                return StepResult::ok(std::move(spoken));
            },
            [&](const act::Narrate& a) {
                std::optional<std::string_view> caption;
                if (a.caption) caption = *a.caption;
                auto narrated = record::narrate_step(&rec, run.narration, run.silent_notice_printed, a.text, caption,
                                                     a.block);
                if (!narrated) return StepResult::failure(narrated.error().message);
                return StepResult::ok(std::move(narrated).value());
            },
            [&](const act::Chapter& a) { return outcome(record::mark_chapter(rec, a.title)); },
            [&](const act::Zoom& a) {
                // Stays empty when the step names no region, and is passed on that way; a region
                // that cannot be placed fails the step before any zoom begins.
                std::optional<FractionRect> rect;
                if (a.region) {
                    auto placed = region_in_recording(rec, app, ctx, *a.region);
                    if (!placed) return StepResult::failure(placed.error().message);
                    rect = placed.value();
                }
                return outcome(record::zoom_to(rec, rect, a.seconds.value_or(zoom_seconds)));
            },
            [&](const act::Highlight& a) {
                auto placed = region_in_recording(rec, app, ctx, a.region);
                if (!placed) return StepResult::failure(placed.error().message);
                return outcome(record::highlight_region(rec, placed.value(), a.seconds.value_or(highlight_seconds)));
            },
            [&](const act::Wait& w) { return outcome(wait_in_video(rec, w.ms)); },
            [&](const auto&) { return StepResult::ok(); },
        },
        action);
}

}  // namespace talvio
