// A library whose constructor takes long: the loader holds its lock all the while. It tells the
// test (through the pipe TALVIO_TEST_LOADING_FD names) that the loading thread is inside, then
// waits far longer than the test gives a fault's handler to end the process.
#include <unistd.h>

#include <cstdlib>

namespace {

[[gnu::constructor]] void load_slowly() {
    if (const char* fd = std::getenv("TALVIO_TEST_LOADING_FD")) {
        const char inside = 'x';
        (void)::write(std::atoi(fd), &inside, 1);
    }
    ::sleep(30);
}

}  // namespace
