#pragma once
// process: starts an outside program from an argument vector (never through a shell), with its
// standard streams inherited, sent to /dev/null, or connected to pipes.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "tal/result.hpp"

namespace tal {

enum class Stdio : uint8_t { Inherit, Null, Pipe };

struct ProcessOptions {
    Stdio in = Stdio::Inherit;
    Stdio out = Stdio::Inherit;
    Stdio err = Stdio::Inherit;
};

struct ExitStatus {
    bool exited = false;  // ended by exit(); otherwise by a signal
    int code = 0;         // the exit code when exited
    int signal = 0;       // the signal number otherwise
    bool success() const { return exited && code == 0; }
};

// "exit status: 1", or "signal: 9 (SIGKILL)" for a child ended by a signal.
std::string describe_exit(const ExitStatus& status);

struct ProcessOutput {
    ExitStatus status;
    std::string out;
    std::string err;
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
    // (a missing program included) or "cannot start a program: empty argument vector".
    static Result<Process> start(const std::vector<std::string>& argv, const ProcessOptions& options = {});

    pid_t pid() const { return m_pid; }

    // Writes all of data to the child's piped stdin; a child that closed it gives an error.
    Result<void> write_stdin(std::string_view data);
    void close_stdin();
    // Asks for a piped stdin that holds `bytes` at once (the system may give less, or keep its
    // own size): a child fed large blocks is woken less often. Best effort, no error.
    void grow_stdin_pipe(size_t bytes);
    // Reads the piped stream until the child closes it. With both out and err piped, prefer
    // communicate(), which reads them together so that a full pipe cannot stall the child.
    Result<std::string> read_stdout();
    Result<std::string> read_stderr();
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
    // Kills the child (SIGKILL) and reaps it.
    Result<ExitStatus> kill_and_wait();

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1, m_err = -1;
    bool m_waited = false;
    ExitStatus m_status;
    void close_all();
};

// Starts argv with every stream piped, sends input and returns what the program wrote and its status.
Result<ProcessOutput> run_process(const std::vector<std::string>& argv, std::string_view input = {});

}  // namespace tal
