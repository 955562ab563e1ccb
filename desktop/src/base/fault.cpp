#include "base/fault.hpp"

#include <sys/uio.h>
#include <ucontext.h>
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
#include <filesystem>
#include <string>

#include "base/crash.hpp"
#include "base/data_folder_rule.hpp"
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


// How long the programs told to stop have to end in order before they are ended by force: as long
// as the restart gives them after a stop.
constexpr std::chrono::milliseconds children_end_limit{10000};
// How long a later fault waits for the end's owner before it ends the process itself: far longer
// than any owner's end takes, so that only an owner that cannot end is cut short.
constexpr int64_t owner_end_limit_ms = 30000;

// How long the handler has for its message, log line and report, and then for the end of the
// programs the run started: past either, the process ends without the rest (the first stage, which
// outlives it, completes what it can).
constexpr int64_t report_limit_ms = 3000;
constexpr int64_t removal_limit_ms = children_end_limit.count() + 3000;
// How long a message deferred behind a full standard error waits for room, at the end.
constexpr int64_t message_wait_ms = 1000;

// The texts of a report, prepared while the run goes on and read by the handler: two copies, the
// handler reading the one published while a new preparation fills the other. Once the run's end is
// claimed, nothing is prepared any more.
struct ReportTexts {
    char folder[PATH_MAX] = {};
    char first_line[512] = {};
    char log_file[PATH_MAX] = {};
    // Where the report goes when `folder` cannot take it whole (a full disk): the temporary
    // folder's talvio/, with its own log; empty when that is `folder` itself.
    char fallback[PATH_MAX] = {};
    char fallback_log[PATH_MAX] = {};
};
ReportTexts report_texts[2];
std::atomic<int> published_texts{-1};

// ---- the loaded objects ----

struct LoadedObject {
    uintptr_t base = 0;   // the load address, which an object's own addresses are offset from
    uintptr_t start = 0;  // where its loaded segments begin and end
    uintptr_t end = 0;
    uintptr_t code_start = 0;  // where its executable segments begin and end
    uintptr_t code_end = 0;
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
    bool any = false, any_code = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        const uintptr_t start = object.base + segment.p_vaddr, end = start + segment.p_memsz;
        if (!any || start < object.start) object.start = start;
        if (!any || end > object.end) object.end = end;
        any = true;
        if (!(segment.p_flags & PF_X)) continue;
        if (!any_code || start < object.code_start) object.code_start = start;
        if (!any_code || end > object.code_end) object.code_end = end;
        any_code = true;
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

bool in_code(const ObjectTable& table, uintptr_t address) {
    for (int i = 0; i < table.count; ++i)
        if (address >= table.objects[i].code_start && address < table.objects[i].code_end) return true;
    return false;
}

bool write_frame(int fd, const ObjectTable* table, int number, uintptr_t address) {
    FixedText line;
    line << "  ";
    line.digits(number, 2) << ": ";
    line.hex(address);
    if (const LoadedObject* object = table ? object_at(*table, address) : nullptr) {
        line << " " << table->names + object->name << "+";
        line.hex(address - object->base);
    }
    line << "\n";
    return fault_report::write_text(fd, line);
}

// The instruction the thread was at, then the words on its stack, from where it stood upwards, that
// point into a loaded object's code: the return addresses of its callers are among them, with some
// stale ones. Nothing is unwound (an unwinder takes locks and may allocate) and nothing is named
// (naming takes the loader's lock): the stack is copied by process_vm_readv, which tells of a page
// that is not there instead of faulting on it. Then the objects' bases, and how to name a frame.
// Whether it was all written.
bool write_backtrace(int fd, const void* context) {
    const int published = published_table.load(std::memory_order_acquire);
    const ObjectTable* table = published >= 0 ? &object_tables[published] : nullptr;
    uintptr_t instruction = 0, stack = 0;
#if defined(__x86_64__)
    if (context) instruction = uintptr_t(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
    if (context) stack = uintptr_t(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    if (context) instruction = uintptr_t(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
    if (context) stack = uintptr_t(static_cast<const ucontext_t*>(context)->uc_mcontext.sp);
    // The caller of a leaf function is in the link register.
    const uintptr_t link = context ? uintptr_t(static_cast<const ucontext_t*>(context)->uc_mcontext.regs[30]) : 0;
#endif
    int number = 0;
    bool whole = true;
    if (instruction != 0) whole = write_frame(fd, table, number++, instruction) && whole;
#if defined(__aarch64__)
    if (link != 0 && table && in_code(*table, link)) whole = write_frame(fd, table, number++, link) && whole;
#endif
    constexpr int most_frames = 64;
    constexpr size_t words_per_read = 512;
    constexpr int most_reads = 16;  // 64 KiB of stack at most
    // After a stack overflow the thread stands in the guard below its stack, which cannot be read:
    // the pages above it are passed over until the stack begins, so that the report keeps the callers.
    constexpr uintptr_t page = 4096;
    constexpr int most_skipped_pages = 256;
    uintptr_t words[words_per_read];
    uintptr_t at = stack & ~uintptr_t(sizeof(uintptr_t) - 1);
    int skipped = 0;
    for (int read = 0; at != 0 && table && read < most_reads && number < most_frames;) {
        struct iovec local {words, sizeof words};
        struct iovec remote {reinterpret_cast<void*>(at), sizeof words};
        const ssize_t got = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
        if (got <= 0) {
            if (read > 0 || ++skipped > most_skipped_pages) break;
            at = (at + page) & ~(page - 1);
            continue;
        }
        ++read;
        const size_t count = size_t(got) / sizeof(uintptr_t);
        for (size_t i = 0; i < count && number < most_frames; ++i)
            if (in_code(*table, words[i])) whole = write_frame(fd, table, number++, words[i]) && whole;
        if (count < words_per_read) break;
        at += sizeof words;
    }
    if (!table) return whole;
    constexpr char objects[] = "\nloaded objects (base, path):\n";
    whole = fault_report::write_all(fd, objects, sizeof objects - 1) && whole;
    for (int i = 0; i < table->count; ++i) {
        FixedText line;
        line << "  ";
        line.hex(table->objects[i].base) << " " << table->names + table->objects[i].name << "\n";
        whole = fault_report::write_text(fd, line) && whole;
    }
    constexpr char naming[] =
        "\nthe frames after the first are the words on the thread's stack that point into code: its callers' "
        "return addresses among them\nto name a frame: addr2line -f -C -i -e <object> <offset>, with the object and "
        "offset after its address\n";
    return fault_report::write_all(fd, naming, sizeof naming - 1) && whole;
}

// The report in `folder`: its head, its line in `log_file`, then the backtrace. One the folder could
// not take whole (a full disk) is removed, and false is given.
bool write_report_in(const char* folder, const char* log_file, const char* first_line, const UtcTime& t, int signal,
                     const char* thread, const FixedText& place, const void* context) {
    FixedText path;
    const int fd = fault_report::open_report(folder, t, path, note_report_begun);
    if (fd < 0) return false;
    const std::optional<Renderer> renderer = current_renderer();
    bool whole = fault_report::write_report_head(fd, first_line, renderer ? renderer_name(*renderer).data() : "none yet",
                                                 t, thread, signal, place);
    fault_report::LogMark line;
    if (whole) {
        line = fault_report::write_log_line(log_file, log_size_limit, t, signal, thread, place, path);
        note_report_written();
        whole = write_backtrace(fd, context);
        whole = whole && fault_report::write_all(fd, fault_report::report_closing_line,
                                                 sizeof fault_report::report_closing_line - 1);
    }
    whole = ::close(fd) == 0 && whole;
    if (!whole) {
        ::unlink(path.c_str());
        fault_report::take_back_log_line(log_file, line);
    }
    return whole;
}

// The report where the run keeps its reports, else in the temporary folder's talvio/.
void write_report(const ReportTexts& texts, int signal, const char* thread, const FixedText& place,
                  const void* context) {
    const UtcTime t = fault_report::now();
    if (write_report_in(texts.folder, texts.log_file, texts.first_line, t, signal, thread, place, context)) return;
    if (texts.fallback[0] != '\0' &&
        data_folder_rule::prepare(texts.fallback).problem == data_folder_rule::Problem::none &&
        write_report_in(texts.fallback, texts.fallback_log, texts.first_line, t, signal, thread, place, context))
        return;
    // No report was kept: the process that outlives this one writes what it can.
    forget_report_written();
}

// Ends the process by the signal, with the one message unless the restart gives it.
[[noreturn]] void end_as_crash(int signal, bool under_restart) {
    if (!under_restart) (void)say_crash_message(signal, message_wait_ms);
    fault_report::end_by_signal(signal, under_restart);
}

extern "C" void on_fault(int signal, siginfo_t* info, void* context) {
    // First of all, where the process that outlives this one reads it: a kill that comes before the
    // handler has said anything still ends the run as this fault.
    note_fault_first(signal);
    note_fault_arriving();
    const bool under_restart = ends_under_restart();
    if (!claim_end(EndCause::fault)) {
        const EndCause owner = end_cause();
        // A fault inside the end this thread carries out: nobody else would end the process.
        if (end_is_carried_out_here()) {
            if (owner == EndCause::stop) {
                forget_fault_noted();
                end_stopped_at_once();
            }
            end_as_crash(signal, under_restart);
        }
        // A stop or the process's own end is under way and ends the process: a fault signal another
        // program sent changes nothing, and this thread may go on with its part of that end.
        const bool sent_from_outside = info && info->si_code <= 0 && info->si_pid != ::getpid();
        if (owner != EndCause::fault && sent_from_outside) {
            forget_fault_noted();
            return;
        }
        // Otherwise this thread goes no further, and the end under way ends the process. Only an
        // end that cannot finish is cut short, by its own rule.
        if (owner == EndCause::stop) {
            forget_fault_noted();
            fault_report::pause_for((stop_grace + children_end_limit).count() + owner_end_limit_ms);
            end_stopped_at_once();
        }
        fault_report::pause_for(owner_end_limit_ms);
        end_as_crash(signal, under_restart);
    }
    // From here on the handler is bounded: past its time the process ends by the signal as it stands.
    fault_report::end_if_not_done_within(signal, under_restart, report_limit_ms);
    // Read first, while the thread's state is as the fault left it.
    FixedText place;
    fault_report::describe_place(place, signal, info, context);
    char thread[17] = {};
    fault_report::thread_name(thread);
    // What the run was making goes, even as its own code gives it up.
    hold_kept_files();
    // The message and the log line first, then the report's body: whatever stops the handler later,
    // the run has said how it ended. A standard error that takes no message now (a full pipe) never
    // holds the report and the removals back: the message waits for the end, and a bounded wait.
    // It counts as said only once written, so that when it never is, the first stage says it.
    // A process that runs the run in a program of its own (the restart under xvfb-run) leaves the
    // message to the first stage, which says it once every program of the run has ended, so that
    // none of their lines (xvfb-run's own, on a folder gone) comes after it.
    const bool message_last = stops_passed_to() >= 0 && ledger_made_by_parent();
    const bool said = !under_restart && !message_last && say_crash_message(signal, 0);
    const int chosen = published_texts.load(std::memory_order_acquire);
    if (chosen >= 0) write_report(report_texts[chosen], signal, thread, place, context);
    // A program doing part of the run's work is told to stop, and ends in order by itself; any other
    // program the run started is ended now. The run's folders go only after the programs using them
    // (xvfb-run keeps its own folder inside the run's, and removes it as it ends): they are given
    // time to end first, and ended when they take too long.
    fault_report::end_if_not_done_within(signal, under_restart, removal_limit_ms);
    if (const int child = stops_passed_to(); child >= 0) {
        pass_stop_on(child, SIGTERM);
        if (!tal::started_children_end_at_once(children_end_limit)) tal::kill_started_children_at_once();
    } else {
        tal::kill_started_children_at_once();
    }
    remove_kept_files_at_once();
    remove_run_folder_at_once();
    if (!under_restart && !said && !message_last) {
        fault_report::end_if_not_done_within(signal, under_restart, message_wait_ms + 1000);
        (void)say_crash_message(signal, message_wait_ms);
    }
    fault_report::end_by_signal(signal, under_restart);
}

// The main thread's alternate stack: static, so that it costs no allocation.
alignas(16) char main_fault_stack[256 * 1024];

// Fills the copy the handler does not read, then publishes it. Called with noting_lock held.
void prepare_report() {
    if (end_cause() != EndCause::none) return;
    ReportTexts& texts = report_texts[published_texts.load() == 0 ? 1 : 0];
    const std::optional<std::filesystem::path> reports = report_folder();
    std::string folder = reports ? reports->string() : std::string();
    if (folder.size() >= sizeof texts.folder) folder.clear();
    std::memcpy(texts.folder, folder.c_str(), folder.size() + 1);
    std::string log = folder.empty() ? std::string() : folder + "/talvio.log";
    if (log.size() >= sizeof texts.log_file) log.clear();
    std::memcpy(texts.log_file, log.c_str(), log.size() + 1);
    std::string fallback = temp_talvio_folder().string();
    if (fallback == folder || fallback.size() + data_folder_rule::report_name_room >= sizeof texts.fallback)
        fallback.clear();
    std::memcpy(texts.fallback, fallback.c_str(), fallback.size() + 1);
    std::string fallback_log = fallback.empty() ? std::string() : fallback + "/talvio.log";
    if (fallback_log.size() >= sizeof texts.fallback_log) fallback_log.clear();
    std::memcpy(texts.fallback_log, fallback_log.c_str(), fallback_log.size() + 1);
    std::string first = crash_report_first_line();
    if (first.size() >= sizeof texts.first_line) first.resize(sizeof texts.first_line - 1);
    std::memcpy(texts.first_line, first.c_str(), first.size() + 1);
    published_texts.store(int(&texts - report_texts), std::memory_order_release);
}

}  // namespace

void note_loaded_objects() {
    std::lock_guard hold(noting_lock);
    // Once a fault's end has begun, its handler may be reading the table published.
    if (end_cause() != EndCause::none) return;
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
    {
        std::lock_guard hold(noting_lock);
        prepare_report();
    }
    note_loaded_objects();
    static bool installed = false;
    if (installed) return;
    installed = true;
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
