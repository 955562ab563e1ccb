// A course file is measured as it is read, as a script is: each shape below must be refused, before
// any lesson runs, in well under 1 s and 50 MB. The course is written to a file first (a stream, never
// held whole here), and each run is a fork of this small process, so that peak_rss_MB is that run's
// own (this process's few megabytes at the fork included) and the time is that of the reading alone.
//
// "as_read_before" reads the same file as courses were read before they were measured: the whole
// file, then the whole document; it is the cost each shape had, kept for comparison.
#include "course/course.hpp"
#include "base/safe_file.hpp"
#include "tal/json.hpp"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A course shape, written piece by piece.
struct CourseShape {
    const char* head;   // before the repeated piece
    std::string (*piece)(size_t i);
    size_t count;
    const char* tail;
};

std::string small_list(size_t i) { return (i ? ",[" : "[") + std::to_string(i % 1000) + ",2,3,4,5,6,7]"; }
std::string lesson(size_t i) { return (i ? "," : "") + std::string(R"({"id":"l)") + std::to_string(i) + R"(","steps":[]})"; }
std::string empty_lesson(size_t i) { return i ? ",{}" : "{}"; }
std::string thousand_letters(size_t) { return std::string(1'000, 'x'); }

// Shapes that once cost seconds and gigabytes: 18 MB whose ignored key holds 1,000,000 small lists,
// 42 MB of 1,500,000 lessons, 100,000 lessons; and shapes inside the file's size: 3 MB of small lists,
// 9,000 lessons, one text of 3 MB.
const CourseShape lists_18_MB{R"({"notes": [)", small_list, 1'000'000, R"(], "lessons": []})"};
const CourseShape lessons_1_5_million{R"({"lessons": [)", lesson, 1'500'000, "]}"};
const CourseShape lessons_100_000{R"({"lessons": [)", empty_lesson, 100'000, "]}"};
const CourseShape lists_3_MB{R"({"notes": [)", small_list, 180'000, R"(], "lessons": []})"};
const CourseShape lessons_9_000{R"({"lessons": [)", lesson, 9'000, "]}"};
const CourseShape text_3_MB{R"({"lessons": [], "notes": ")", thousand_letters, 3'000, R"("})"};

fs::path write_course(const CourseShape& shape) {
    const fs::path file = fs::temp_directory_path() / ("course-limits-" + std::to_string(::getpid()) + ".json");
    std::ofstream out(file, std::ios::binary);
    out << shape.head;
    for (size_t i = 0; i < shape.count; ++i) out << shape.piece(i);
    out << shape.tail;
    return file;
}

struct Reading {
    double seconds = 0;
    double peak_rss_mb = 0;
    double cpu_seconds = 0;  // the reading's processor time: the wall time of a machine that is busy
    int status = 0;
    char message[160] = {};
};

// Reads the course in a child: the course runner as it is (no lesson is named, so none would run
// were the course accepted), or the whole file and document as before.
Reading read_in_child(const fs::path& file, bool as_before) {
    Reading reading;
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return reading;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_ends[0]);
        Reading got;
        const auto start = std::chrono::steady_clock::now();
        if (as_before) {
            talvio::FileRead read = talvio::read_regular_file(file, size_t{64} << 20);
            auto parsed = tal::json::parse(read.text.value_or(""));
            got.status = parsed.ok() ? 0 : 2;
        } else {
            std::string err;
            talvio::course::CourseRun run{[](std::string_view) {}, [&err](std::string_view t) { err += t; }, {}};
            got.status = talvio::course::run_course_with(run, file.string(), (file.string() + ".out"), false,
                                                          {"no such lesson"});
            std::snprintf(got.message, sizeof got.message, "%s", err.c_str());
        }
        got.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        got.peak_rss_mb = double(usage.ru_maxrss) / 1024.0;
        got.cpu_seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        [[maybe_unused]] ssize_t n = ::write(pipe_ends[1], &got, sizeof got);
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    if (pid > 0) {
        [[maybe_unused]] ssize_t n = ::read(pipe_ends[0], &reading, sizeof reading);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(pipe_ends[0]);
    return reading;
}

void BM_Course(benchmark::State& state, const CourseShape* shape, bool as_before) {
    const fs::path file = write_course(*shape);
    Reading reading;
    for (auto _ : state) {
        reading = read_in_child(file, as_before);
        state.SetIterationTime(reading.seconds);
    }
    std::error_code ec;
    state.counters["file_MB"] = double(fs::file_size(file, ec)) / 1e6;
    state.counters["peak_rss_MB"] = reading.peak_rss_mb;
    state.counters["cpu_ms"] = reading.cpu_seconds * 1000;
    fs::remove(file, ec);
    fs::remove_all(file.string() + ".out", ec);
    if (!as_before && reading.status != 2) state.SkipWithError("the course was not refused");
    std::string label = reading.message;
    if (const size_t at = label.find(": "); at != std::string::npos) label = label.substr(0, 8) + "…" + label.substr(at);
    state.SetLabel(as_before ? (reading.status == 0 ? "read whole" : "not JSON") : label.substr(0, 90));
}

#define COURSE_CASE(shape)                                                                                      \
    BENCHMARK_CAPTURE(BM_Course, shape##_as_read_before, &shape, true)                                          \
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);                                        \
    BENCHMARK_CAPTURE(BM_Course, shape, &shape, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)

COURSE_CASE(lists_18_MB);
COURSE_CASE(lessons_1_5_million);
COURSE_CASE(lessons_100_000);
COURSE_CASE(lists_3_MB);
COURSE_CASE(lessons_9_000);
COURSE_CASE(text_3_MB);

}  // namespace

BENCHMARK_MAIN();
