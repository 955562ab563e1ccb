#pragma once
// display_pick: headless runs of this program take turns while their virtual X server picks its
// display. xvfb-run -a takes the first number that has no lock file and only then starts the server:
// two started at once take the same number, every server but one fails and xvfb-run tries the next
// number, ten times at most, after which it runs the program on a display it did not start. A run
// holds this lock from before xvfb-run starts until its server has made its lock file (or xvfb-run
// has ended), so runs of this program never pick the same display; a server of another program
// that takes the number first is still left to xvfb-run's own retries.
#include <chrono>
#include <initializer_list>
#include <string>

namespace talvio {

// The file whose lock the runs take turns with, beside the X servers' own lock files.
std::string display_pick_lock_path();

class DisplayPickTurn {
public:
    // Waits for the turn at most `patience`, and not past a read becoming possible on one of `wake`
    // (the run's signals and stop pipe; -1 stands for none): a stop is never held up. Without the
    // turn (the file cannot be opened, or another process keeps it that long) the run goes on as
    // xvfb-run alone would.
    static DisplayPickTurn wait(std::chrono::milliseconds patience, std::initializer_list<int> wake = {});

    DisplayPickTurn() = default;
    DisplayPickTurn(DisplayPickTurn&& other) noexcept;
    DisplayPickTurn& operator=(DisplayPickTurn&& other) noexcept;
    DisplayPickTurn(const DisplayPickTurn&) = delete;
    DisplayPickTurn& operator=(const DisplayPickTurn&) = delete;
    ~DisplayPickTurn() { end(); }

    bool held() const { return m_fd >= 0; }
    // Gives the turn to the next run; nothing when not held.
    void end();

private:
    int m_fd = -1;
};

// How long a run waits for its turn: far longer than a server takes to start.
inline constexpr std::chrono::milliseconds display_pick_patience{20000};

}  // namespace talvio
