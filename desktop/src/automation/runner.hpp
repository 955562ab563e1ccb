#pragma once
// runner: the step runner. Each frame the window calls run_step once; it takes one step or
// advances one waiting phase (idle, a delay, a window size, a picture) and never sleeps, so the
// window keeps drawing while a script, control lines or a sentence drive it.
#include <optional>

#include "automation/run.hpp"
#include "automation/start_options.hpp"

namespace talvio {

struct App;

// The run that the start options ask for, or none when nothing drives the window. A control run
// gets the receiving end of `control`; the caller starts the reader with its sending end.
std::optional<AutomationRun> make_run(const StartOptions& options, ControlReceiver control = {});

// One unit of work of the run, on the window thread.
void run_step(AutomationRun& run, App& app, WindowSide& window);

// Ends a performed step: the report waits until the window has settled when `wait` is set.
void conclude_step(AutomationRun& run, bool wait, StepResult result, float hold);

// Waits until the window has settled, then carries out the item.
void wait_for_idle(AutomationRun& run, AfterIdle item);

// Whether the window still works on something: a question read, an edit's recompute, queued
// actions or scroll, a computation, figures of an answer that no frame has drawn yet, or a figure
// raster. The state report's "idle" is its negation.
bool window_busy(const App& app);

}  // namespace talvio
