#pragma once
// exit_codes: the statuses the program ends with, the same in every mode (a defect ends it with
// tal::defect_exit_status instead).
namespace talvio {

// Everything asked for was done: the script ran, every lesson was made, the self-test passed.
inline constexpr int exit_success = 0;
// Something asked for failed: a script step, a lesson, a self-test check, the window, or a child
// program that a signal ended.
inline constexpr int exit_failure = 1;
// What was given cannot be used: an argument that is not UTF-8, a script or course file that cannot
// be read, or a program the mode needs that cannot be found.
inline constexpr int exit_unusable = 2;

}  // namespace talvio
