#pragma once
// control: control lines read from standard input on a thread of their own ("control-input") and
// handed to the window thread over a bounded channel, each followed by a wake-up of the window.
// While the channel is full the reader waits and reads nothing more, so what waits to be carried
// out stays small whatever arrives; the window never waits on the reader. A blank line is no step:
// it is counted and costs nothing more.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "tal/result.hpp"

namespace talvio {

struct ControlLine {
    std::string text;  // without its "\n" or "\r\n"; may be empty
};
struct ControlEnd {};  // no more lines will come
// A line longer than largest_control_line: refused once, its bytes skipped up to its line break.
struct ControlTooLong {
    std::string start;  // its first characters, to name it by (ill-formed UTF-8 replaced)
};
// A line holding bytes that are not UTF-8: that line's error; the lines after it still come.
struct ControlNotUtf8 {
    uint64_t number = 0;  // the line's number in the input, 1 for the first line
    std::string text;     // the line, ill-formed UTF-8 replaced, to name it by
};
using ControlMessage = std::variant<ControlLine, ControlEnd, ControlTooLong, ControlNotUtf8>;

// The longest control line taken, without its line break: far beyond any step, and what the reader
// holds at most, however long a line without a break goes on.
inline constexpr size_t largest_control_line = size_t{1} << 20;

// What may wait in the channel to be carried out: a line is taken while fewer lines than this, and
// fewer bytes, wait (always when none waits, so the longest line still passes).
inline constexpr size_t waiting_control_lines = 64;
inline constexpr size_t waiting_control_bytes = size_t{4} << 20;

struct ControlQueue;
struct ControlChannel;
ControlChannel make_control_channel();

// The reader's end; one per channel.
class ControlSender {
public:
    // Waits while the channel is full; false when the receiving end is gone (the message is dropped).
    bool send(ControlMessage message) const;

private:
    friend ControlChannel make_control_channel();
    std::shared_ptr<ControlQueue> m_queue;
};

// The run's end; destroying it closes the channel for the sender.
class ControlReceiver {
public:
    ControlReceiver() = default;
    ControlReceiver(ControlReceiver&&) noexcept = default;
    ControlReceiver& operator=(ControlReceiver&&) noexcept;
    ControlReceiver(const ControlReceiver&) = delete;
    ControlReceiver& operator=(const ControlReceiver&) = delete;
    ~ControlReceiver();

    // Never waits: nothing when no message waits; ControlEnd also once the sender is gone.
    std::optional<ControlMessage> try_receive();

private:
    friend ControlChannel make_control_channel();
    std::shared_ptr<ControlQueue> m_queue;
};

struct ControlChannel {
    ControlSender sender;
    ControlReceiver receiver;
};

ControlChannel make_control_channel();

// The thread's body: reads `fd` line by line until its end or a reading error, sending each line
// that is not blank (or the refusal of a line that is too long or not UTF-8) and calling `repaint`
// after it; then the end message and a last repaint. A gone receiver ends it at once, silently.
// Each byte is searched for the line break once.
void read_control_input(ControlSender sender, int fd, const std::function<void()>& repaint);

// Starts the "control-input" thread on standard input; it is never joined (it may block in a read
// until the process ends).
tal::Result<void> start_control_thread(ControlSender sender, std::function<void()> repaint);

}  // namespace talvio
