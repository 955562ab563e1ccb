#include "tal/thread.hpp"

#include <cxxabi.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <memory>
#include <type_traits>

namespace tal {

static_assert(std::is_same_v<pthread_t, unsigned long>, "pthread_t is stored as unsigned long");

namespace {

struct StartData {
    std::function<void()> body;
    std::string name;
};

// An alternate signal stack for the thread's life: a program's fault handler that asks for one
// (SA_ONSTACK) still runs when the thread's own stack has overflowed.
class FaultStack {
public:
    FaultStack() {
        m_memory = std::make_unique<char[]>(size);
        stack_t stack{};
        stack.ss_sp = m_memory.get();
        stack.ss_size = size;
        if (sigaltstack(&stack, nullptr) != 0) m_memory.reset();
    }
    FaultStack(const FaultStack&) = delete;
    FaultStack& operator=(const FaultStack&) = delete;
    ~FaultStack() {
        if (!m_memory) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        (void)sigaltstack(&off, nullptr);
    }

private:
    static constexpr size_t size = 128 * 1024;
    std::unique_ptr<char[]> m_memory;
};

extern "C" void* thread_entry(void* raw) {
    const FaultStack fault_stack;
    std::unique_ptr<StartData> data(static_cast<StartData*>(raw));
    if (!data->name.empty()) {
        // The kernel keeps 15 bytes of a thread's name.
        std::string name = data->name.substr(0, 15);
        pthread_setname_np(pthread_self(), name.c_str());
    }
    std::function<void()> body = std::move(data->body);
    data.reset();
    // Nothing above this frame could report an escaping exception: report it here, on the thread that
    // threw it, so the crash report carries this thread's name.
    try {
        body();
    } catch (abi::__forced_unwind&) {
        throw;  // a cancelled thread unwinds through here
    } catch (...) {
        exit_on_defect(defect_from_current_exception(__FILE__, __LINE__));
    }
    return nullptr;
}

size_t usable_stack_size(size_t requested) {
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t minimum = static_cast<size_t>(PTHREAD_STACK_MIN);
    size_t size = requested < minimum ? minimum : requested;
    return (size + page - 1) / page * page;
}

PyError start_error(int code) {
    return PyError{ErrorKind::Other, std::string("cannot start a thread: ") + std::strerror(code)};
}

}  // namespace

Thread::Thread(Thread&& other) noexcept : m_handle(other.m_handle), m_running(other.m_running) {
    other.m_running = false;
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        join();
        m_handle = other.m_handle;
        m_running = other.m_running;
        other.m_running = false;
    }
    return *this;
}

Thread::~Thread() { join(); }

void Thread::join() {
    if (!m_running) return;
    pthread_join(static_cast<pthread_t>(m_handle), nullptr);
    m_running = false;
}

namespace {

// Creates the thread; with `detached` it is never joined and releases itself when it ends.
Result<unsigned long> create_thread(std::function<void()> body, ThreadOptions options, bool detached) {
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr)) return start_error(rc);
    if (detached) {
        if (int rc = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED)) {
            pthread_attr_destroy(&attr);
            return start_error(rc);
        }
    }
    if (int rc = pthread_attr_setstacksize(&attr, usable_stack_size(options.stack_size))) {
        pthread_attr_destroy(&attr);
        return start_error(rc);
    }
    auto data = std::make_unique<StartData>(StartData{std::move(body), std::move(options.name)});
    pthread_t handle;
    int rc = pthread_create(&handle, &attr, thread_entry, data.get());
    pthread_attr_destroy(&attr);
    if (rc) return start_error(rc);
    data.release();  // the thread owns it now
    return static_cast<unsigned long>(handle);
}

}  // namespace

Result<Thread> Thread::start(std::function<void()> body, ThreadOptions options) {
    unsigned long handle = TRY(create_thread(std::move(body), std::move(options), false));
    Thread thread;
    thread.m_handle = handle;
    thread.m_running = true;
    return thread;
}

Result<void> start_detached(std::function<void()> body, ThreadOptions options) {
    TRY(create_thread(std::move(body), std::move(options), true));
    return {};
}

}  // namespace tal
