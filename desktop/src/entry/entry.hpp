#pragma once
// entry: the program's start-up order: version, usage, self-test and course modes, the headless
// restart, the crash hook, the start options and the window.
#include <string>
#include <vector>

#include "entry/options.hpp"
#include "tal/result.hpp"

namespace talvio {

// Opens the window and runs it until it closes; an error when no renderer could open it.
using WindowRunner = tal::Result<void> (*)(StartOptions options);
// Runs `--selftest` and gives its exit status. Handed in by the program: the self-test lays formulas
// out with the interface toolkit, which this library does not link.
using SelfTestRunner = int (*)();

// Runs the program on the arguments (program name excluded) and gives the process exit status.
int run_program(const std::vector<std::string>& args, WindowRunner run_window, SelfTestRunner run_self_test);

// `run_program` as the process's entry: an exception of any type that escapes it is a defect, reported
// (through the crash hook once installed, else on standard error) before the process ends with
// `tal::defect_exit_status`.
int run_main(const std::vector<std::string>& args, WindowRunner run_window, SelfTestRunner run_self_test);

}  // namespace talvio
