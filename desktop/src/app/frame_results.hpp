#pragma once
// frame_results: how a frame takes what the worker jobs sent. A result counts only while it is
// the latest of its kind (its ask or computation number is the current one); a late or misplaced
// one is dropped without a trace. Also the edit debounce: an edit computes once 350 ms have
// passed without another.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/state.hpp"

namespace talvio {

// Turns a raster into a toolkit texture under a name ("fig-{}-{}-first", "fig-{}-{}-{}").
using TextureLoader = std::function<std::shared_ptr<Texture>(const std::string& name, const FigureRaster& raster)>;

void apply_job_result(App& app, JobResult result, const TextureLoader& load);

// Handles every waiting result, in arrival order, without blocking.
void drain_job_results(App& app, const TextureLoader& load);

inline constexpr std::chrono::milliseconds edit_debounce_delay{350};

// With an edit younger than 350 ms (a clock reading before the edit counts as no time passed):
// the time left, after which the frame should run again. Otherwise, with an edit pending, the
// computation starts and nothing is left to wait for.
std::optional<std::chrono::steady_clock::duration> fire_edit_debounce(App& app,
                                                                      std::chrono::steady_clock::time_point now);

}  // namespace talvio
