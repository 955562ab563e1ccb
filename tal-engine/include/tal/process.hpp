#pragma once
// process: starts an outside program from an argument vector (never through a shell), with its
// standard streams inherited, sent to /dev/null or a file, or connected to pipes, and with its own
// environment and working folder when asked. Of what a child writes into a pipe only the tail is
// kept, so a child that floods its output cannot exhaust this program's memory; what is kept says
// whether it was cut, so that a caller that parses it never reads a silently shortened text.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "tal/result.hpp"

namespace tal {

enum class Stdio : uint8_t { Inherit, Null, Pipe, File };

// What is kept of a piped output or error stream that is collected whole: its last 64 KiB. Messages
// quote only the last line, and a flood of output stays a bounded amount of memory.
inline constexpr size_t kept_output_bytes = size_t{64} << 10;
// For the rare caller that needs every byte (and trusts the child).
inline constexpr size_t keep_all_output = SIZE_MAX;

struct ProcessOptions {
    ProcessOptions(Stdio in_mode = Stdio::Inherit, Stdio out_mode = Stdio::Inherit, Stdio err_mode = Stdio::Inherit)
        : in(in_mode), out(out_mode), err(err_mode) {}

    Stdio in;
    Stdio out;
    Stdio err;
    // With Stdio::File: the file read as the standard input, and the files created (or emptied) for
    // the output and the error output. Relative names are taken in this program's working folder.
    std::string in_file, out_file, err_file;
    // The child's whole environment as "NAME=value" entries; none: this program's own.
    std::optional<std::vector<std::string>> environment;
    // The folder the child starts in; empty: this program's working folder.
    std::string folder;
    // The child leads a process group of its own, and a kill (a time limit, the destructor) reaches
    // the whole group, so a wrapper script's own children go with it.
    bool own_group = false;
    // The child starts a session of its own (and leads its process group): signals a terminal sends
    // to this program's foreground group, Ctrl-C among them, never reach it.
    bool new_session = false;
    // How much of each piped stream the collecting calls keep (the last bytes).
    size_t keep = kept_output_bytes;
    // The child takes the children's temporary folder (set_children_temp_folder) as its TMPDIR and
    // XDG_RUNTIME_DIR. Off only for a program that makes and removes a folder of its own and needs
    // the user's runtime folder (this program run again for a part of its work).
    bool temp_folder = true;
};

struct ExitStatus {
    bool exited = false;  // ended by exit(); otherwise by a signal
    int code = 0;         // the exit code when exited
    int signal = 0;       // the signal number otherwise
    bool success() const { return exited && code == 0; }
};

// "exit status: 1", or "signal: 9 (SIGKILL)" for a child ended by a signal.
std::string describe_exit(const ExitStatus& status);

// What a collecting read kept of one piped stream: its last `keep` bytes, and whether bytes before
// them were dropped.
struct KeptOutput {
    std::string text;
    bool cut = false;
};

struct ProcessOutput {
    ExitStatus status;
    std::string out;  // the last `keep` bytes of each piped stream
    std::string err;
    bool out_cut = false;  // more than `keep` bytes came, and only the last are in `out`
    bool err_cut = false;
    bool timed_out = false;   // the time limit ran out and the child was killed
    std::string input_error;  // why not all of the input was given (empty when it was)
};

// A started child. Destroying one that was not waited for closes its pipes, kills it and reaps it.
class Process {
public:
    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // argv[0] is looked up on PATH. Fails with ErrorKind::Other "cannot start {program}: {reason}"
    // (a missing program included) or "cannot start a program: empty argument vector". When it
    // fails, `failure`, if given, takes the system's error number (ENOENT for a program not on the
    // PATH, EAGAIN for a full process table; 0 for an empty vector), so that callers tell the
    // reasons apart by the number rather than by its words.
    static Result<Process> start(const std::vector<std::string>& argv, const ProcessOptions& options = {},
                                 int* failure = nullptr);

    pid_t pid() const { return m_pid; }

    // Writes all of data to the child's piped stdin; a child that closed it gives an error.
    Result<void> write_stdin(std::string_view data);
    // The same, giving up when no byte goes through for `stall`: false then, with the rest unwritten.
    Result<bool> write_stdin_within(std::string_view data, std::chrono::milliseconds stall);
    void close_stdin();
    // Asks for a piped stdin that holds `bytes` at once (the system may give less, or keep its
    // own size): a child fed large blocks is woken less often. Best effort, no error.
    void grow_stdin_pipe(size_t bytes);
    // Reads the piped stream until the child closes it (its last `keep` bytes). With both out and err piped, prefer
    // communicate(), which reads them together so that a full pipe cannot stall the child.
    Result<KeptOutput> read_stdout();
    Result<KeptOutput> read_stderr();
    // Reads what the piped stdout holds, at most `size` bytes, waiting until there is some; 0 once
    // the child has closed it.
    Result<size_t> read_stdout_some(char* buffer, size_t size);
    // Sends input (closing stdin afterwards), collects everything the piped streams give and waits.
    Result<ProcessOutput> communicate(std::string_view input = {});
    // The same within a time limit: when it runs out the child is killed and reaped, and the output
    // says timed_out with what had been collected.
    Result<ProcessOutput> communicate_within(std::string_view input, std::chrono::milliseconds limit);
    // Waits for the child to end; later calls give the same status.
    Result<ExitStatus> wait();
    // Waits at most `limit`; none while the child still runs.
    Result<std::optional<ExitStatus>> wait_for(std::chrono::milliseconds limit);
    // Kills the child (SIGKILL; its whole group when it leads one) and reaps it.
    Result<ExitStatus> kill_and_wait();

private:
    Result<ExitStatus> reap();
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1, m_err = -1;
    bool m_waited = false;
    bool m_own_group = false;
    size_t m_keep = kept_output_bytes;
    ExitStatus m_status;
    void close_all();
    void kill_child();
};

// The same for a signal handler: kills them (up to the first 64 that still run) without a lock or
// an allocation, and reaps nothing.
void kill_started_children_at_once();

// For a signal handler that lets the children end in order first (told by a pipe): waits, without a
// lock or an allocation, until every child started here and not yet reaped has ended, for at most
// `limit`; whether they all did. Reaps nothing.
bool started_children_end_at_once(std::chrono::milliseconds limit);

// A folder that every child started from now on takes as its TMPDIR and XDG_RUNTIME_DIR, whatever
// its environment says, so that what the programs leave there (a sound server's socket folder, a
// script's temporary files) goes when the folder is removed. Empty: children keep the environment
// they are given. Set before children start; a child already started keeps what it had.
void set_children_temp_folder(std::string folder);
std::string children_temp_folder();

// Kills every child started here that has not been reaped yet (SIGKILL; the whole group of one that
// leads a group) and reaps it: what a program that must end at once does before it ends, so that no
// program it started outlives it.
void kill_started_children();

// Starts argv with every stream piped, sends input and returns what the program wrote (the last
// `keep` bytes of each stream) and its status.
Result<ProcessOutput> run_process(const std::vector<std::string>& argv, std::string_view input = {},
                                  size_t keep = kept_output_bytes);

// The system's reason in an error of this helper worded "{what}: {reason}" ("cannot start ffmpeg:
// No such file or directory" with what = "cannot start ffmpeg"); the whole message otherwise.
std::string error_reason(const std::string& message, std::string_view what);

// The last line of a child's output, white space trimmed at both ends and ill-formed UTF-8
// replaced: what a message about the child quotes. "" when there is none.
std::string last_output_line(std::string_view output);

}  // namespace tal
