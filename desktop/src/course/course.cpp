#include "course/course.hpp"

#include <cstdio>

namespace talvio::course {

// FIXME: replaced by the course runner.
int run_course(const std::string&, const std::string&, bool, const std::vector<std::string>&) {
    std::fputs("courses are not built yet\n", stderr);
    return 2;
}

}  // namespace talvio::course
