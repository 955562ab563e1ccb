#pragma once
// report: the self-test's printed report, as pure functions of what the run counted: the worker
// count, the model table, the lists of what failed, the verdict and the SUMMARY line.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "selftest/worker.hpp"

namespace talvio {

// The machine's parallelism (0 when it cannot be determined) to the number of workers: at most 8,
// and 2 when it is unknown.
unsigned self_test_workers(unsigned parallelism);

// The models' reports added up, in report order.
struct RunTotals {
    uint64_t capabilities = 0;
    uint64_t solved = 0;
    uint64_t figures = 0;
    uint64_t capabilities_with_figures = 0;
    uint64_t explained = 0;
    std::vector<std::string> not_answered;
    std::vector<std::string> crashed;
    std::vector<std::string> figures_not_drawn;
    double slowest_ms = 0.0;  // replaced only by a strictly longer time
    std::string slowest;
};
void add_report(RunTotals& totals, const SelfTestReport& report);

std::string table_head();
std::string table_row(std::string_view model, const SelfTestReport& report);

// The list lines: the first 40 not answered, every crashed one, the first 40 figures not drawn.
std::string list_lines(const RunTotals& totals);

// Passed: every capability tried was solved, none crashed, every figure drawn, every formula typeset,
// and at least one capability was tried (a run that tested nothing proves nothing).
bool self_test_passed(const RunTotals& totals, size_t formula_failures);

std::string summary_line(size_t models, const RunTotals& totals, double total_seconds, unsigned threads, bool passed);

}  // namespace talvio
