#pragma once
// course: a whole course recorded lesson by lesson, each lesson a run of this program on a script
// made from the lesson and the course's defaults, summed up in one line per lesson and a course file.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "course/lesson_run.hpp"

namespace talvio::course {

// Runs the course file's lessons (only those in `only`, when not empty) into `out`; the exit
// status: exit_success when all went well, exit_failure when a lesson failed, exit_unusable when
// the course could not be read.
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
