#include "automation/control.hpp"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "tal/text.hpp"
#include "tal/thread.hpp"

namespace talvio {

struct ControlQueue {
    std::mutex lock;
    std::condition_variable room;  // the reader waits on it while the channel is full
    std::deque<ControlMessage> messages;
    size_t bytes = 0;  // of the texts waiting
    bool receiver_gone = false;
    bool sender_gone = false;
};

namespace {

constexpr size_t read_size = 4096;
// How much of a refused line names it in the report.
constexpr size_t refused_start_bytes = 40;

// Marks the sender gone when the last copy of its state is released, so a receiver sees the end
// even when the reader thread died without sending it.
struct SenderLife {
    std::shared_ptr<ControlQueue> queue;
    ~SenderLife() {
        std::lock_guard hold(queue->lock);
        queue->sender_gone = true;
    }
};

// A refused line is named by its first characters, whole ones only.
ControlTooLong refusal(std::string_view line) {
    size_t cut = std::min(refused_start_bytes, line.size());
    while (cut > 0 && cut < line.size() && (uint8_t(line[cut]) & 0xc0) == 0x80) --cut;
    return ControlTooLong{tal::text::lossy_utf8(line.substr(0, cut))};
}

size_t text_bytes(const ControlMessage& message) {
    if (auto* line = std::get_if<ControlLine>(&message)) return line->text.size();
    if (auto* refused = std::get_if<ControlTooLong>(&message)) return refused->start.size();
    if (auto* not_utf8 = std::get_if<ControlNotUtf8>(&message)) return not_utf8->text.size();
    return 0;
}

void mark_receiver_gone(ControlQueue& queue) {
    {
        std::lock_guard hold(queue.lock);
        queue.receiver_gone = true;
    }
    queue.room.notify_all();
}

}  // namespace

bool ControlSender::send(ControlMessage message) const {
    if (!m_queue) return false;
    const size_t bytes = text_bytes(message);
    std::unique_lock hold(m_queue->lock);
    m_queue->room.wait(hold, [&] {
        const ControlQueue& q = *m_queue;
        return q.receiver_gone || q.messages.empty() ||
               (q.messages.size() < waiting_control_lines && q.bytes + bytes <= waiting_control_bytes);
    });
    if (m_queue->receiver_gone) return false;
    m_queue->messages.push_back(std::move(message));
    m_queue->bytes += bytes;
    return true;
}

ControlReceiver& ControlReceiver::operator=(ControlReceiver&& other) noexcept {
    if (this != &other) {
        if (m_queue) mark_receiver_gone(*m_queue);
        m_queue = std::move(other.m_queue);
    }
    return *this;
}

ControlReceiver::~ControlReceiver() {
    if (m_queue) mark_receiver_gone(*m_queue);
}

std::optional<ControlMessage> ControlReceiver::try_receive() {
    if (!m_queue) return ControlMessage{ControlEnd{}};
    std::unique_lock hold(m_queue->lock);
    if (!m_queue->messages.empty()) {
        ControlMessage message = std::move(m_queue->messages.front());
        m_queue->messages.pop_front();
        m_queue->bytes -= text_bytes(message);
        hold.unlock();
        m_queue->room.notify_one();
        return message;
    }
    if (m_queue->sender_gone) return ControlMessage{ControlEnd{}};
    return std::nullopt;
}

ControlChannel make_control_channel() {
    ControlChannel channel;
    auto queue = std::make_shared<ControlQueue>();
    // The sender's copies share one life token; the queue outlives both ends.
    // Built in place: a temporary token would mark the sender gone as it is destroyed.
    auto life = std::make_shared<SenderLife>();
    life->queue = queue;
    channel.sender.m_queue = std::shared_ptr<ControlQueue>(life, life->queue.get());
    channel.receiver.m_queue = queue;
    return channel;
}

void read_control_input(ControlSender sender, int fd, const std::function<void()>& repaint) {
    // `pending` holds the start of a line not yet ended, never more than the longest line taken;
    // `searched` of its bytes are known to hold no line break.
    std::string pending;
    pending.reserve(largest_control_line + read_size);
    size_t searched = 0;
    bool skipping = false;     // inside a refused line, up to its break
    uint64_t line_number = 0;  // of the last line delivered or refused
    bool open = true;
    char buffer[read_size];
    auto deliver = [&](ControlMessage message) {
        if (!sender.send(std::move(message))) return false;
        if (repaint) repaint();
        return true;
    };
    while (open) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        std::string_view got;
        if (n <= 0) {
            // The end of the input, or an error that ends it alike; a last line without "\n" still counts.
            open = false;
            if (pending.empty()) break;
        } else {
            got = std::string_view(buffer, size_t(n));
        }
        if (skipping) {
            const size_t newline = got.find('\n');
            if (newline == std::string_view::npos) continue;
            got.remove_prefix(newline + 1);
            skipping = false;
        }
        pending.append(got);
        size_t start = 0;
        for (;;) {
            size_t newline = pending.find('\n', std::max(start, searched));
            bool last = newline == std::string::npos && !open && start < pending.size();
            if (newline == std::string::npos && !last) break;
            size_t end = last ? pending.size() : newline;
            std::string_view line(pending.data() + start, end - start);
            start = last ? pending.size() : newline + 1;
            line_number += 1;
            if (!last && line.ends_with('\r')) line.remove_suffix(1);
            // A line whose break came in the same read as its excess is refused all the same.
            if (line.size() > largest_control_line) {
                if (!deliver(refusal(line))) return;
                continue;
            }
            // Bytes that are not UTF-8 are that line's error, like any other line that is no step.
            if (!tal::text::is_valid_utf8(line)) {
                if (!deliver(ControlNotUtf8{line_number, tal::text::lossy_utf8(line)})) return;
                continue;
            }
            // A blank line is no step: nothing to carry out, nothing to wake the window for.
            if (tal::text::trim(line).empty()) continue;
            if (!deliver(ControlLine{std::string(line)})) return;
        }
        pending.erase(0, start);
        searched = pending.size();
        // A "\r" that may yet turn out to end the line with its "\n" is not counted.
        if (pending.size() - (pending.ends_with('\r') ? 1 : 0) > largest_control_line) {
            ControlTooLong refused = refusal(pending);
            line_number += 1;
            pending.clear();
            searched = 0;
            skipping = true;
            if (!deliver(std::move(refused))) return;
        }
        if (!open) break;
    }
    (void)sender.send(ControlEnd{});
    if (repaint) repaint();
}

tal::Result<void> start_control_thread(ControlSender sender, std::function<void()> repaint) {
    // A thread of the program's own kind: named for crash reports, with the alternate stack that
    // lets a fault on it end the run in order.
    return tal::start_detached(
        [sender = std::move(sender), repaint = std::move(repaint)] { read_control_input(sender, 0, repaint); },
        {.name = "control-input"});
}

}  // namespace talvio
