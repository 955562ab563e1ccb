#pragma once
// course: a whole course recorded lesson by lesson, each lesson a run of this program on a script
// made from the lesson and the course's defaults, summed up in one line per lesson and a course file.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "course/lesson_run.hpp"

namespace talvio::course {

// How long a stopped course waits for its lesson's run to end in order (that run gives its own
// programs ten seconds, then ends them) before it ends that run and itself by force.
inline constexpr std::chrono::milliseconds course_stop_grace{30000};

// What a course file may hold, checked as it is read: its size, its lessons, the items of any list
// and members of any object, its values in all and the bytes of any text.
inline constexpr size_t largest_course_bytes = size_t{4} << 20;
inline constexpr size_t largest_course_lessons = 1'000;
inline constexpr size_t largest_course_items = 10'000;
inline constexpr size_t largest_course_values = 200'000;
inline constexpr size_t largest_course_text = 100'000;

// Runs the course file's lessons (only those in `only`, when not empty) into `out`; the exit
// status: exit_success when all went well, exit_failure when a lesson failed or the course was
// stopped (by a stop signal: "stopped by ...", no further line), exit_unusable when the course
// could not be read.
int run_course(const std::string& course_file, const std::string& out, bool headless,
               const std::vector<std::string>& only);

// Where a course run's lines and messages go and which programs its lessons run.
struct CourseRun {
    std::function<void(std::string_view)> out;  // the lesson lines and the final line
    std::function<void(std::string_view)> err;  // why the course cannot run
    LessonPrograms programs;
};
int run_course_with(const CourseRun& run, const std::string& course_file, const std::string& out, bool headless,
                    const std::vector<std::string>& only);

// The course's folder: that of the file (the working folder when it names none), made absolute.
std::string course_folder_of(const std::string& course_file);

}  // namespace talvio::course
