#pragma once
// stop_pipe: how a run tells a program it started for part of its work (the program under xvfb-run,
// a lesson's run) of a stop. A named pipe in a private folder: the child finds its path in
// TALVIO_STOP_PIPE and opens it itself, so that no program between the two (xvfb-run, xauth, the
// X server) ever holds it. A byte on it is the stop's cause, which the parent reports; its end,
// that the parent has gone.
#include <optional>
#include <string>
#include <vector>

namespace talvio {

// The environment variable that names the pipe to the child.
inline constexpr const char* stop_pipe_variable = "TALVIO_STOP_PIPE";

// The byte that carries a cause that is not a signal: the X server of the run has ended.
inline constexpr unsigned char server_lost_byte = 255;

// The parent's end. The pipe and its folder are removed when it is destroyed, or by a fault that
// ends the process.
class StopPipe {
public:
    // A new pipe in a private folder of the temporary folder; none when it cannot be made (the child
    // then runs without one, and a stop reaches it only as a signal).
    static std::optional<StopPipe> make();

    StopPipe(StopPipe&& other) noexcept;
    StopPipe& operator=(StopPipe&& other) noexcept;
    StopPipe(const StopPipe&) = delete;
    StopPipe& operator=(const StopPipe&) = delete;
    ~StopPipe();

    const std::string& path() const { return m_path; }
    // Open for writing (never handed to a child); -1 once closed.
    int write_end() const { return m_fd; }
    // The environment of the child: this process's own, with TALVIO_STOP_PIPE naming the pipe.
    std::vector<std::string> child_environment() const;
    // Whether the child has taken the pipe (it removes the path as it opens it).
    bool taken() const;

private:
    StopPipe() = default;
    void remove() noexcept;

    std::string m_folder, m_path;
    int m_fd = -1;
    // Their places among what a fault removes (base/end_at_once), or -1.
    int m_folder_slot = -1, m_path_slot = -1;
};

// Writes a stop's cause (a signal number, or server_lost_byte) on a pipe's writing end. Safe in a
// signal handler; a full or closed pipe is ignored (the child has its byte already, or is gone).
void pass_stop_on(int write_end, unsigned char cause);

// The child's side: opens the pipe TALVIO_STOP_PIPE names, for reading, never inherited by the
// programs this one starts, and removes its path and the variable. -1 when there is none, or when
// it is not a pipe of this user.
int take_stop_pipe();

}  // namespace talvio
