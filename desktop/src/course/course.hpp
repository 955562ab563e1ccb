#pragma once
// course: a whole course recorded lesson by lesson, each lesson a run of this program on a script
// made from the lesson and the course's defaults, summed up in one line per lesson and a course file.
#include <string>
#include <vector>

namespace talvio::course {

// Runs the course file's lessons (only those in `only`, when not empty) into `out`; the exit
// status: 0 all went well, 1 a lesson failed, 2 the course could not be read.
int run_course(const std::string& course_file, const std::string& out, bool headless,
               const std::vector<std::string>& only);

}  // namespace talvio::course
