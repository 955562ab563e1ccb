// The desktop tests' entry. Jobs run on detached threads, as in the program, and may still be
// releasing their thread's caches when the last test returns: the process ends as the program's
// does, without destroying the process-wide data (model, description, engine tables) under them.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(status);
}
