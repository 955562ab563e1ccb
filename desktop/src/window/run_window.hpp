#pragma once
// run_window: opens the application window with the first renderer that starts and runs it
// until it closes. Every attempt and its outcome go to the log.
#include "automation/start_options.hpp"
#include "tal/result.hpp"

namespace talvio {

tal::Result<void> run_window(StartOptions options);

}  // namespace talvio
