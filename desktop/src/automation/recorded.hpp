#pragma once
// recorded: what a run does differently while it records: the pointer glides to each target, a
// search or a question is typed a few words at a time, an input out of view is scrolled to first,
// and the presentation steps (captions, title cards, chapters, zooms, highlights, waits) spend
// video time instead of wall time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "action/action.hpp"
#include "app/state.hpp"
#include "automation/perform.hpp"
#include "automation/run.hpp"
#include "record/recording.hpp"
#include "tal/json.hpp"
#include "tal/result.hpp"

namespace talvio {

// The texts shown one after another while a text is typed: at most 14 prefixes, each ending at a
// space or at the end, spread evenly over the words; the last is the whole text.
std::vector<std::string> typing_prefixes(std::string_view text);

// Seconds a caption shows when its step gives none: a reading pace of 2.6 words a second plus one
// second, never under 2.5.
float caption_seconds(std::string_view text);

// Frames of a wait in video time: fps x ms / 1000, halves away from zero.
uint64_t wait_frames(uint64_t ms, uint32_t fps);
tal::Result<void> wait_in_video(record::Recording& rec, uint64_t ms);

// The input a set step names, as the set itself finds it (`resolve_input`); none when no input, or
// several only ignoring case, fit the name. `skip` is the input solved for.
const FormInput* find_input_by_name(const std::vector<FormInput>& inputs, std::string_view name,
                                    const std::optional<std::string>& skip = std::nullopt);

// The symbol of the input a set step names, when its row is not shown whole yet (or has no target
// on screen) and the run has not already scrolled for this very step (the step of this number, not
// an earlier one with the same command); else none.
std::optional<std::string> offscreen_input(const std::string& symbol, const AutomationRun& run, const App& app,
                                           const Action& action);

// {"recording": summary}
tal::json::Value recording_result(tal::json::Value summary);

// The step's result when it shows only in a video and nothing is recorded.
tal::json::Value not_recording_note();

// The region's rectangle as fractions of the recording's latest window picture.
tal::Result<FractionRect> region_in_recording(const record::Recording& rec, const App& app, const ActionContext& ctx,
                                              std::string_view region);

// Glides the drawn pointer to the action's target and clicks it, when the recording shows the
// pointer and the target is on screen; the frames of the glide and the click go into the video.
tal::Result<void> point_at_target(record::Recording& rec, const App& app, const ActionContext& ctx,
                                  const Action& action);

// A presentation step (caption, title, narrate, chapter, zoom, highlight, or a wait while
// recording) done at once: its result, or the message that fails it.
StepResult present(AutomationRun& run, const App& app, const ActionContext& ctx, const Action& action);

}  // namespace talvio
