#pragma once
// selftest: `--selftest`, the program's own proof without a window that the whole model works. Every
// capability the index lists computes its worked example and draws its figures (on worker threads),
// every documented question is read back and every formula is laid out; one report goes to standard
// output and the status is 0 for PASS, 1 for FAIL.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "selftest/checks.hpp"
#include "selftest/worker.hpp"
#include "tal/result.hpp"
#include "tal/thread.hpp"

namespace talvio {

// Starts one worker: unnamed, with the compute stack of 64 MiB.
using WorkerStart = std::function<tal::Result<tal::Thread>(std::function<void()> body)>;

// Everything a run reads; the program's own come from `program_self_test_setup`, tests hand in
// fixtures.
struct SelfTestSetup {
    std::string title;          // the display title of the first line
    SelfTestModels work;        // the registered models, the index and the capability steps
    DescriptionOf description;  // the ASK and MATH checks read each model's description
    QuestionReader read_question;
    unsigned parallelism = 0;  // the machine's, 0 when unknown
    WorkerStart start_worker;
    bool verbose = false;
    std::function<void(std::string_view)> print;  // standard output
};

SelfTestSetup program_self_test_setup();

// The run: first line, workers, table, lists, ASK, MATH, SUMMARY; gives the exit status. Without the
// verbose flag the workers' defects print nothing: the crash hook is silent while they run and put
// back afterwards. A worker that cannot start ends the run with status 1 and a line on standard error.
int run_self_test(const SelfTestSetup& setup);

// The program's self-test; verbose when TALVIO_SELFTEST_VERBOSE is set, even to an empty value.
int self_test();

}  // namespace talvio
