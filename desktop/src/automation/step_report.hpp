#pragma once
// step_report: one compact JSON line on standard output for every step, and the end of a run: a
// running recording is stopped and reported, a script run writes its final line and sets the exit
// status, and the window closes.
#include <mutex>
#include <string_view>

#include "automation/run.hpp"
#include "base/stop.hpp"
#include "tal/json.hpp"

namespace talvio {

struct App;

// Writes the text and a line feed to standard output and flushes, under the lock; errors are ignored.
void write_stdout_line(std::string_view text);

// Seconds of video so far: frames over frames a second (0 counts as 1), to the nearest thousandth.
double video_seconds(const record::Recording& recording);

// Writes the step's line, then returns the run to its next phase, or ends a script run after a
// failed step. `state` gives the state report of a control run's line.
void report_step(AutomationRun& run, const StepResult& result, const std::function<tal::json::Value()>& state,
                 WindowSide& window);

// A file the user asked for and did not get whole (a recording, a picture, a state report): the run
// ends with a status other than 0, a control run too, though its later lines are still answered.
void note_file_not_written(AutomationRun& run);

// Ends the run: a running recording is finished and reported, a script run's final line and exit
// status, then the window's close.
void finish_run(AutomationRun& run, WindowSide& window);

}  // namespace talvio
