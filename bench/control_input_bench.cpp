// The control input's reader given 50 MB of blank lines of every kind, then a step, through a pipe, as a
// driven run reads its standard input. Goal: reader_peak_MB, what the process's peak resident memory
// grew by while the reader ran (the input is built beforehand), under 2 MB, twice the longest line the
// reader may hold: blank lines are counted and dropped, never held nor sent.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "automation/control.hpp"

namespace {

using namespace talvio;

constexpr size_t input_bytes = size_t{50} << 20;

// A size in KiB from /proc/self/status: "VmRSS", or "VmHWM", the peak that writing "5" to
// /proc/self/clear_refs resets.
long memory_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
    return -1;
}

std::string repeated(std::string_view lines) {
    std::string input;
    input.reserve(input_bytes + lines.size() + 5);
    while (input.size() < input_bytes) input += lines;
    return input + "quit\n";
}

// Reads `input` as the control input, the run taking every message as it comes; the peak memory's
// growth over the run, in MB, and the lines that came.
struct Read {
    double peak_mb = 0;
    long lines = 0;
};

Read read_through(const std::string& input) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak
    const long before = memory_kib("VmRSS");
    std::thread writer([&] {
        for (size_t at = 0; at < input.size();) {
            ssize_t n = ::write(fds[1], input.data() + at, input.size() - at);
            if (n <= 0) break;
            at += size_t(n);
        }
        ::close(fds[1]);
    });
    ControlChannel channel = make_control_channel();
    std::thread reader(
        [&, sender = std::move(channel.sender)] { read_control_input(sender, fds[0], nullptr); });
    Read read;
    for (;;) {
        auto message = channel.receiver.try_receive();
        if (!message) {
            std::this_thread::yield();
            continue;
        }
        if (std::holds_alternative<ControlEnd>(*message)) break;
        read.lines += 1;
    }
    reader.join();
    writer.join();
    ::close(fds[0]);
    read.peak_mb = double(memory_kib("VmHWM") - before) / 1024.0;
    return read;
}

void BM_ControlInput(benchmark::State& state, std::string_view lines) {
    const std::string input = repeated(lines);
    Read read;
    for (auto _ : state) read = read_through(input);
    state.counters["input_MB"] = double(input.size()) / double(1 << 20);
    state.counters["reader_peak_MB"] = read.peak_mb;
    state.counters["lines_sent"] = double(read.lines);
}

BENCHMARK_CAPTURE(BM_ControlInput, blank_lines, std::string_view(" \n\n\t\r\n\r\n \t \n\u00a0\n"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
