#include "base/fault.hpp"

#include <execinfo.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "base/crash.hpp"
#include "base/early_fault.hpp"
#include "base/end_at_once.hpp"
#include "base/fault_report.hpp"
#include "base/log.hpp"
#include "base/renderer.hpp"
#include "base/run_end.hpp"
#include "base/run_folder.hpp"
#include "base/stop.hpp"
#include "base/stop_pipe.hpp"
#include "tal/process.hpp"

namespace talvio {

namespace {

using fault_report::FixedText;

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// How long the programs told to stop have to end in order before they are ended by force: as long
// as the restart gives them after a stop.
constexpr std::chrono::milliseconds children_end_limit{10000};
// How long a later fault waits for the end's owner before it ends the process itself: far longer
// than any owner's end takes, so that only an owner that cannot end is cut short.
constexpr int64_t owner_end_limit_ms = 30000;

// Prepared while the run goes on, read by the handler.
char report_folder[PATH_MAX] = {};
char report_first_line[512] = {};
char log_file[PATH_MAX] = {};
std::atomic<bool> crash_message_written{false};

// ---- the loaded objects ----

struct LoadedObject {
    uintptr_t base = 0;   // the load address, which an object's own addresses are offset from
    uintptr_t start = 0;  // where its loaded segments begin and end
    uintptr_t end = 0;
    uint32_t name = 0;  // the offset of its path in the table's names
};

struct ObjectTable {
    static constexpr int most = 512;
    int count = 0;
    LoadedObject objects[most];
    char names[64 * 1024] = {};
    size_t names_used = 0;
};

// Two tables: the handler reads the one published, a new reading fills the other.
ObjectTable object_tables[2];
std::atomic<int> published_table{-1};
std::mutex noting_lock;
char program_path[PATH_MAX] = {};

int note_object(struct dl_phdr_info* info, size_t, void* data) {
    auto& table = *static_cast<ObjectTable*>(data);
    if (table.count >= ObjectTable::most) return 1;
    LoadedObject object;
    object.base = uintptr_t(info->dlpi_addr);
    bool any = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        const uintptr_t start = object.base + segment.p_vaddr, end = start + segment.p_memsz;
        if (!any || start < object.start) object.start = start;
        if (!any || end > object.end) object.end = end;
        any = true;
    }
    if (!any) return 0;
    // The program itself has no name here.
    const char* name = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : program_path;
    const size_t length = std::strlen(name);
    if (table.names_used + length + 1 > sizeof table.names) return 0;
    std::memcpy(table.names + table.names_used, name, length + 1);
    object.name = uint32_t(table.names_used);
    table.names_used += length + 1;
    table.objects[table.count++] = object;
    return 0;
}

const LoadedObject* object_at(const ObjectTable& table, uintptr_t address) {
    for (int i = 0; i < table.count; ++i)
        if (address >= table.objects[i].start && address < table.objects[i].end) return &table.objects[i];
    return nullptr;
}

// The frames' raw addresses, each with its object and offset when it lies in one; the objects'
// bases; and how to name the frames. Nothing is named here: that takes the loader's lock.
void write_backtrace(int fd) {
    void* frames[64];
    // The first backtrace, at start, has loaded what it needs: this one neither loads nor allocates.
    const int count = ::backtrace(frames, 64);
    const int published = published_table.load(std::memory_order_acquire);
    const ObjectTable* table = published >= 0 ? &object_tables[published] : nullptr;
    for (int i = 0; i < count; ++i) {
        FixedText line;
        line << "  ";
        line.digits(i, 2) << ": ";
        const uintptr_t address = reinterpret_cast<uintptr_t>(frames[i]);
        line.hex(address);
        if (const LoadedObject* object = table ? object_at(*table, address) : nullptr) {
            line << " " << table->names + object->name << "+";
            line.hex(address - object->base);
        }
        line << "\n";
        fault_report::write_text(fd, line);
    }
    if (!table) return;
    constexpr char objects[] = "\nloaded objects (base, path):\n";
    fault_report::write_all(fd, objects, sizeof objects - 1);
    for (int i = 0; i < table->count; ++i) {
        FixedText line;
        line << "  ";
        line.hex(table->objects[i].base) << " " << table->names + table->objects[i].name << "\n";
        fault_report::write_text(fd, line);
    }
    constexpr char naming[] =
        "\nto name a frame: addr2line -f -C -i -e <object> <offset>, with the object and offset after its address\n";
    fault_report::write_all(fd, naming, sizeof naming - 1);
}

// The report, and when it was written, its line in the log.
void write_report(int signal, const char* thread, const FixedText& place) {
    const UtcTime t = fault_report::now();
    FixedText path;
    const int fd = fault_report::open_report(report_folder, t, path);
    if (fd < 0) return;
    const std::optional<Renderer> renderer = current_renderer();
    fault_report::write_report_head(fd, report_first_line, renderer ? renderer_name(*renderer).data() : "none yet", t,
                                    thread, signal, place);
    write_backtrace(fd);
    ::close(fd);
    fault_report::write_log_line(log_file, log_size_limit, t, signal, thread, place, path);
}

// Ends the process by the signal, with the one message unless the restart gives it.
[[noreturn]] void end_as_crash(int signal, bool under_restart) {
    if (!under_restart && !crash_message_written.exchange(true)) fault_report::write_crash_message(signal);
    fault_report::end_by_signal(signal, under_restart);
}

extern "C" void on_fault(int signal, siginfo_t* info, void* context) {
    const bool under_restart = ends_under_restart();
    if (!claim_end(EndCause::fault)) {
        const EndCause owner = end_cause();
        // A fault inside the end this thread carries out: nobody else would end the process.
        if (end_is_carried_out_here()) {
            if (owner == EndCause::stop) end_stopped_at_once();
            end_as_crash(signal, under_restart);
        }
        // A stop or the process's own end is under way and ends the process: a fault signal another
        // program sent changes nothing, and this thread may go on with its part of that end.
        const bool sent_from_outside = info && info->si_code <= 0 && info->si_pid != ::getpid();
        if (owner != EndCause::fault && sent_from_outside) return;
        // Otherwise this thread goes no further, and the end under way ends the process. Only an
        // end that cannot finish is cut short, by its own rule.
        if (owner == EndCause::stop) {
            fault_report::pause_for((stop_grace + children_end_limit).count() + owner_end_limit_ms);
            end_stopped_at_once();
        }
        fault_report::pause_for(owner_end_limit_ms);
        end_as_crash(signal, under_restart);
    }
    // Read first, while the thread's state is as the fault left it.
    FixedText place;
    fault_report::describe_place(place, signal, info, context);
    char thread[17] = {};
    fault_report::thread_name(thread);
    // What the run was making goes, even as its own code gives it up.
    hold_kept_files();
    // A program doing part of the run's work is told to stop, and ends in order by itself; any other
    // program the run started is ended now. The run's folders go only after the programs using them
    // (xvfb-run keeps its own folder inside the run's, and removes it as it ends): they are given
    // time to end first, and ended when they take too long.
    if (const int child = stops_passed_to(); child >= 0) {
        pass_stop_on(child, SIGTERM);
        if (!tal::started_children_end_at_once(children_end_limit)) tal::kill_started_children_at_once();
    } else {
        tal::kill_started_children_at_once();
    }
    remove_kept_files_at_once();
    remove_run_folder_at_once();
    write_report(signal, thread, place);
    end_as_crash(signal, under_restart);
}

// The main thread's alternate stack: static, so that it costs no allocation.
alignas(16) char main_fault_stack[256 * 1024];

void prepare_report() {
    std::string folder = data_folder_usable() ? data_folder().string() : std::string();
    if (folder.size() >= sizeof report_folder) folder.clear();
    std::memcpy(report_folder, folder.c_str(), folder.size() + 1);
    std::string log = folder.empty() ? std::string() : folder + "/talvio.log";
    if (log.size() >= sizeof log_file) log.clear();
    std::memcpy(log_file, log.c_str(), log.size() + 1);
    std::string first = crash_report_first_line();
    if (first.size() >= sizeof report_first_line) first.resize(sizeof report_first_line - 1);
    std::memcpy(report_first_line, first.c_str(), first.size() + 1);
}

}  // namespace

void note_loaded_objects() {
    std::lock_guard hold(noting_lock);
    if (program_path[0] == '\0') {
        const ssize_t n = ::readlink("/proc/self/exe", program_path, sizeof program_path - 1);
        program_path[n > 0 ? n : 0] = '\0';
    }
    const int next = published_table.load() == 0 ? 1 : 0;
    ObjectTable& table = object_tables[next];
    table.count = 0;
    table.names_used = 0;
    ::dl_iterate_phdr(note_object, &table);
    published_table.store(next, std::memory_order_release);
}

void catch_faults() {
    prepare_report();
    note_loaded_objects();
    static bool installed = false;
    if (installed) return;
    installed = true;
    // The first backtrace loads what it needs (the unwinder's library); later ones, in the
    // handler, do not.
    void* frame[1];
    (void)::backtrace(frame, 1);
    stack_t stack{};
    stack.ss_sp = main_fault_stack;
    stack.ss_size = sizeof main_fault_stack;
    (void)::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = on_fault;
    // Stops wait until the process has ended; the fault signals stay open, so that a second one
    // reaches the handler, which tells it from the first.
    sigfillset(&action.sa_mask);
    for (int signal : fault_signals) sigdelset(&action.sa_mask, signal);
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    for (int signal : fault_signals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0) continue;
        if (is_early_fault_handler(old) || (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL))
            ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace talvio
