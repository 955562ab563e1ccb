#include "automation/stop_signals.hpp"

#include "app/app_options.hpp"
#include "base/exit_codes.hpp"
#include "record/recording.hpp"

namespace talvio {

void stop_run(AutomationRun& run, WindowSide& window, int cause) {
    if (std::holds_alternative<phase::Finished>(run.phase)) return;
    // Making the video could take long; the run was asked to stop now, and no part of it stays.
    if (run.recording) {
        record::Recording recording = std::move(*run.recording);
        run.recording.reset();
        record::abandon_recording(std::move(recording));
    }
    report_stop_cause(cause);
    run.failed = true;
    (void)exit_status.exchange(exit_failure);
    run.phase = phase::Finished{};
    window.close_requested = true;
}

}  // namespace talvio
