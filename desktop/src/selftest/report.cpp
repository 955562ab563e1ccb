/*
 * Folds the reports of single models into one RunTotals and derives the verdict and the printed
 * text from it. add_report must have taken in the last report before the lists, the verdict or the
 * summary are asked for. The text functions return finished lines with their newlines and print
 * nothing. summary_line does not work out the verdict: the caller gets it from self_test_passed,
 * together with a formula failure count that RunTotals does not hold, and passes it in.
 */
#include "selftest/report.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace talvio {

namespace msg {
// The heading and the rows share these column widths, so a width changed in one must change in the
// other.
constexpr std::string_view table_head = "{:<26} {:>5} {:>7} {:>8} {:>8} {:>9}\n";
constexpr std::string_view table_row = "{:<26} {:>5} {:>7} {:>8} {:>8} {:>9.0f}\n";
constexpr std::string_view not_answered = "  not answered: {}\n";
constexpr std::string_view crashed = "  crashed: {}\n";
constexpr std::string_view not_drawn = "  figure not drawn: {}\n";
constexpr std::string_view summary =
    "SUMMARY models={} capabilities={} solved={} not_answered={} crashed={} figures={} (capabilities with figures {}) "
    "figures_not_drawn={} explained={} slowest={:.0f}ms ({}) total={:.1f}s threads={} => {}\n";
}  // namespace msg

namespace {

constexpr unsigned max_workers = 8;
constexpr unsigned workers_when_unknown = 2;
constexpr size_t listed_at_most = 40;

// The two vectors must be distinct, as inserting a vector's own range into itself is undefined.
void append(std::vector<std::string>& to, const std::vector<std::string>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

unsigned self_test_workers(unsigned parallelism) {
    // Zero is handled before the cap, which would otherwise let it through as no workers: 0 gives
    // 2, 1 gives 1, 16 gives 8.
    if (parallelism == 0) return workers_when_unknown;
    return std::min(parallelism, max_workers);
}

void add_report(RunTotals& totals, const SelfTestReport& report) {
    totals.capabilities += report.capabilities;
    totals.solved += report.solved;
    totals.figures += report.figures;
    totals.capabilities_with_figures += report.capabilities_with_figures;
    totals.explained += report.explained;
    append(totals.not_answered, report.not_answered);
    append(totals.crashed, report.crashed);
    append(totals.figures_not_drawn, report.figures_not_drawn);
    // Time and name move together. On a tie the earlier report keeps its place, and if no time is
    // above 0 the name stays empty.
    if (report.slowest_ms > totals.slowest_ms) {
        totals.slowest_ms = report.slowest_ms;
        totals.slowest = report.slowest;
    }
}

std::string table_head() { return fmt::format(msg::table_head, "model", "caps", "solved", "figures", "explain", "ms"); }

std::string table_row(std::string_view model, const SelfTestReport& report) {
    return fmt::format(msg::table_row, model, report.capabilities, report.solved, report.figures, report.explained,
                       report.total_ms);
}

std::string list_lines(const RunTotals& totals) {
    std::string text;
    // The cap shortens only the listing: 55 unanswered labels print 40 lines, while the summary
    // still says 55.
    for (size_t i = 0; i < totals.not_answered.size() && i < listed_at_most; ++i)
        text += fmt::format(msg::not_answered, totals.not_answered[i]);
    for (const std::string& label : totals.crashed) text += fmt::format(msg::crashed, label);
    for (size_t i = 0; i < totals.figures_not_drawn.size() && i < listed_at_most; ++i)
        text += fmt::format(msg::not_drawn, totals.figures_not_drawn[i]);
    return text;
}

bool self_test_passed(const RunTotals& totals, size_t formula_failures) {
    // The not_answered list is not consulted; 119 solved of 120 fails even with every list empty.
    return totals.capabilities > 0 && totals.solved == totals.capabilities && totals.crashed.empty() &&
           totals.figures_not_drawn.empty() && formula_failures == 0;
}

std::string summary_line(size_t models, const RunTotals& totals, double total_seconds, unsigned threads, bool passed) {
    // Arguments fill the placeholders by position, and two swapped counts would still compile, so
    // keep this order in step with the format text.
    return fmt::format(msg::summary, models, totals.capabilities, totals.solved, totals.not_answered.size(),
                       totals.crashed.size(), totals.figures, totals.capabilities_with_figures,
                       totals.figures_not_drawn.size(), totals.explained, totals.slowest_ms, totals.slowest,
                       total_seconds, threads, passed ? "PASS" : "FAIL");
}

}  // namespace talvio
