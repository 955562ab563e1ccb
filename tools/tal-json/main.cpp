// tal-json: one JSON request per line in, exactly one compact JSON line per request out.
// A line that cannot be answered gets {"error": "..."} and the next line is read as usual.
#include "bio/lib.hpp"
#include "tal/ask.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/engine/model_registry.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/figures.hpp"
#include "tal/json.hpp"
#include "tal/memory.hpp"
#include "tal/num.hpp"
#include "tal/pyfmt.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <iostream>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

using tal::json::Value;

std::string error_answer(std::string message) {
    return tal::json::write(Value::object({{"error", Value::string(std::move(message))}}));
}

// A request kind whose part of the engine is not built yet.
std::string not_available(const Value&) { return error_answer("not available"); }

// A line is read with every text measured (request_line_read_limits): one with a text left out is
// refused by each kind after what it names first (a member it does not read, an unknown target, a
// value of the wrong shape), and before anything reads a text of it.
std::string text_left_out(const tal::Model& model, const Value& request) {
    return error_answer(tal::text_left_out_refusal(request, tal::request_line_read_limits(model).max_text));
}

// The members a solve and a figures request may hold: a request is read whole or refused, never
// answered with a part of it ignored.
constexpr std::string_view solve_members[] = {"key", "inputs", "target"};
constexpr std::string_view figure_members[] = {"key", "inputs", "target", "budget", "ms", "clock"};

std::string names_text(std::span<const std::string_view> names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + std::string(names[i]);
    return text;
}

// What a value is, for a message that says what was given instead.
std::string_view shape_of(const Value& value) {
    if (value.is_object()) return "an object";
    if (value.is_array()) return "a list";
    if (value.is_string()) return "a text";
    if (value.is_number()) return "a number";
    if (value.is_bool()) return "true or false";
    return "null";
}

// Why a solve or figures request is not read as it stands: it is no object, it has a member the kind
// does not read, or a target other than what the capability answers. Nothing of the request is
// copied for the message but a clipped name.
std::optional<std::string> request_refusal(const tal::Model& model, std::string_view kind, const Value& request,
                                           std::span<const std::string_view> members) {
    if (!request.is_object())
        return fmt::format("a {} request is an object with {}, got {}", kind, names_text(members), shape_of(request));
    for (const auto& [name, value] : request.members())
        if (std::find(members.begin(), members.end(), name) == members.end())
            return fmt::format("a {} request has no member {}: it has {}", kind, tal::clip_for_message(name),
                               names_text(members));
    const Value* target = request.find("target");
    if (target == nullptr || target->is_null()) return std::nullopt;
    if (!target->is_string()) return fmt::format("target: a text naming what to compute, got {}", shape_of(*target));
    const Value* key = request.find("key");
    const tal::Procedure* procedure = key && key->is_string() ? tal::ask::find_procedure(model, key->text()) : nullptr;
    // A relation's own solver refuses a quantity it does not have, naming those it has.
    if (procedure == nullptr) return std::nullopt;
    // A procedure computes its one answer: a target is that answer, or names what it does not give.
    if (target->text() == procedure->primary) return std::nullopt;
    return fmt::format("target: {} answers {}, not {}", procedure->key, procedure->primary,
                       tal::clip_for_message(target->text()));
}

// The request goes to the engine's JSON solve entry as read; a list its reader kept only part of is
// refused where it is read, a text left out before any of the request is read. Without a registered
// model there is nothing to solve against.
std::string solve(const Value& request, tal::LeftOut left_out) {
    const tal::Model* model = tal::registered_model();
    if (model == nullptr) return not_available(request);
    if (std::optional<std::string> refused = request_refusal(*model, "solve", request, solve_members))
        return error_answer(*refused);
    return tal::solve_json(*model, request, left_out);
}

// A question is read against the registered model; the reading's outcome object is the answer.
std::string ask(const Value& question, tal::LeftOut left_out) {
    const tal::Model* model = tal::registered_model();
    if (model == nullptr) return not_available(question);
    if (!question.is_string()) return error_answer("an ask request is a text");
    if (left_out.texts) return text_left_out(*model, Value::object({{"ask", question}}));
    return tal::json::write(tal::ask::read_question(*model, question.text()));
}

// As many matches as the desktop's ask job lists.
constexpr size_t search_limit = 20;

std::string search(const Value& request, tal::LeftOut left_out) {
    const tal::Model* model = tal::registered_model();
    if (model == nullptr) return not_available(request);
    if (!request.is_string()) return error_answer("a search request is a text");
    if (left_out.texts) return text_left_out(*model, Value::object({{"search", request}}));
    return tal::ask::search_capabilities(*model, request.text(), search_limit);
}

// The figure list of a request, solved again unless the last "solve" on this thread was for the
// same key, inputs and target. A request that is not an object, has a member a figure request does
// not read or an unknown target, whose inputs pass their limit, or with a text longer than its
// capability takes, or with a text its reader left out, is refused, naming it.
std::string figures(const Value& request, tal::LeftOut left_out) {
    const tal::Model* model = tal::registered_model();
    if (model == nullptr) return not_available(request);
    if (std::optional<std::string> refused = request_refusal(*model, "figures", request, figure_members))
        return error_answer(*refused);
    if (std::optional<std::string> refused = tal::figure_request_refusal(request)) return error_answer(*refused);
    if (std::optional<std::string> refused = tal::request_text_past_limit(*model, request))
        return error_answer(*refused);
    if (left_out.texts) return text_left_out(*model, request);
    return tal::figures_for_request(*model, request);
}

struct RequestKind {
    std::string_view name;
    std::string (*answer)(const Value& argument, tal::LeftOut left_out);
};

constexpr RequestKind other_kinds[] = {
    {"ask", ask},
    {"search", search},
    {"figures", figures},
};

// Every line is read once, as the engine reads a solve request: its limits are checked while it is
// read, so a list of millions of items or a text of millions of characters is counted, not built, an
// object of millions of members or a document of millions of values is refused where it passes its
// limit, and a line nested too deep stops where it does. No kind of request reads its line a second
// time.
std::string answer_request(std::string_view line) {
    const tal::Model* model = tal::registered_model();
    auto parsed = tal::json::parse(line, model ? tal::request_line_read_limits(*model) : tal::request_read_limits);
    if (!parsed.ok()) return error_answer(parsed.error.message);
    const Value& request = *parsed.value;
    if (!request.is_object() || request.members().size() != 1)
        return error_answer("a request is an object with one member: solve, ask, search or figures");
    const auto& [kind, argument] = request.members().front();
    const tal::LeftOut left_out{.items = parsed.items_left_out, .texts = parsed.texts_left_out};
    if (kind == "solve") return solve(argument, left_out);
    for (const RequestKind& known : other_kinds)
        if (known.name == kind) return known.answer(argument, left_out);
    return error_answer("unknown request kind: " + tal::clip_for_message(kind));
}

// A request that needs more memory than the process can get is refused like any other, and the next
// line is read as usual.
std::string answer_within_memory(std::string_view line) {
    try {
        return answer_request(line);
    } catch (const std::bad_alloc&) {
        return error_answer("out of memory: the request needs more memory than there is");
    }
}

// No request a capability can take comes near this (its longest text holds 200,000 characters), yet a
// 50 MB line of any kind is still read, and refused by the request's own limits.
constexpr size_t max_line_bytes = size_t{64} << 20;

// One line of standard input, or why it is refused unread. When there was no memory even for the
// words of the refusal, it is out_of_memory alone.
struct Line {
    std::string_view text;
    std::optional<std::string> refused;
    bool out_of_memory = false;
};

// The answer to a line that found no memory, written without asking for any.
constexpr std::string_view out_of_memory_answer = R"({"error":"out of memory"})";

// The lines of standard input, read up to a block at a time into one buffer that grows in place where it
// can (realloc), so a line of many megabytes costs one pass over its bytes and no copies of it. As
// std::getline, a last line without a line break counts, an empty one does not. A line longer than
// max_line_bytes is not held: what was read of it is dropped, the rest is counted up to its line break,
// and the line comes back refused. So does a line the buffer cannot grow for: the buffer starts as a
// small block of the reader's own and is read into before it grows, so the input is read to its end
// whatever memory the process can get, and a failed allocation never looks like the end of the input.
class LineReader {
public:
    LineReader() : m_data(m_own), m_capacity(sizeof m_own) {}
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader() {
        if (m_data != m_own) std::free(m_data);
    }

    std::optional<Line> next() {
        for (;;) {
            const char* from = m_data + m_scanned;
            if (const void* newline = m_scanned < m_size ? std::memchr(from, '\n', m_size - m_scanned) : nullptr) {
                const size_t end = static_cast<size_t>(static_cast<const char*>(newline) - m_data);
                Line line = held_line(end);
                m_start = m_scanned = end + 1;
                return line;
            }
            m_scanned = m_size;
            if (m_dropped || m_size - m_start > max_line_bytes) drop_held();
            if (m_ended) {
                if (m_start == m_size && !m_dropped) return std::nullopt;
                Line line = held_line(m_size);
                m_start = m_scanned = m_size;
                return line;
            }
            fill();
        }
    }

private:
    static constexpr size_t block = 1 << 20;
    char m_own[64 * 1024];
    char* m_data;
    size_t m_capacity;
    size_t m_size = 0;
    size_t m_start = 0;    // where the next line begins
    size_t m_scanned = 0;  // how far the buffer is known to hold no line break after m_start
    bool m_ended = false;
    bool m_dropped = false;  // the line being read is too long (or found no memory) and is not held
    bool m_out_of_memory = false;
    size_t m_dropped_bytes = 0;  // how much of it was dropped

    // The line from m_start to `end`, or its refusal when it was dropped.
    Line held_line(size_t end) {
        // The last block read may have brought a line past the limit together with its end.
        if (!m_dropped && end - m_start > max_line_bytes) m_dropped = true;
        if (!m_dropped) return Line{std::string_view(m_data + m_start, end - m_start), std::nullopt};
        const size_t length = m_dropped_bytes + (end - m_start);
        const bool out_of_memory = m_out_of_memory;
        m_dropped = m_out_of_memory = false;
        m_dropped_bytes = 0;
        try {
            return Line{{},
                        out_of_memory
                            ? "out of memory: a line of " + tal::pyfmt::group_thousands(std::to_string(length)) +
                                  " bytes could not be held"
                            : "a request line is at most " +
                                  tal::pyfmt::group_thousands(std::to_string(max_line_bytes)) + " bytes, got " +
                                  tal::pyfmt::group_thousands(std::to_string(length))};
        } catch (const std::bad_alloc&) {
            return Line{{}, std::nullopt, true};
        }
    }

    void drop_held() {
        m_dropped = true;
        m_dropped_bytes += m_size - m_start;
        m_start = m_scanned = m_size;
    }

    // Room for at least another block, or the line being read dropped when there is none: the buffer
    // is then free for reading on to the line's end.
    void make_room() {
        if (m_capacity - m_size >= block) return;
        const size_t capacity = std::max(2 * m_capacity, m_size + block);
        char* grown = static_cast<char*>(m_data == m_own ? std::malloc(capacity) : std::realloc(m_data, capacity));
        if (grown != nullptr) {
            if (m_data == m_own) std::memcpy(grown, m_own, m_size);
            m_data = grown;
            m_capacity = capacity;
            return;
        }
        if (m_size < m_capacity) return;
        m_out_of_memory = true;
        drop_held();
        m_size = m_start = m_scanned = 0;
    }

    void fill() {
        // Lines already answered are dropped first, so the buffer holds at most one line and a block.
        if (m_start > 0) {
            std::memmove(m_data, m_data + m_start, m_size - m_start);
            m_size -= m_start;
            m_scanned -= m_start;
            m_start = 0;
        }
        // The reader's own block is read into before it grows, so a process without room for more
        // still reads its short lines.
        if (m_size == m_capacity || m_data != m_own) make_room();
        // What the pipe holds now, not a whole block: a caller that waits for each answer before it
        // writes the next line must get it.
        const size_t room = std::min(block, m_capacity - m_size);
        ssize_t got = 0;
        do {
            got = ::read(STDIN_FILENO, m_data + m_size, room);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) m_ended = true;
        else m_size += static_cast<size_t>(got);
    }
};

// One answer line, whatever memory is left: a line that finds none is answered "out of memory".
void answer_line(const Line& line) {
    try {
        if (!line.out_of_memory) {
            std::cout << (line.refused ? error_answer(*line.refused) : answer_within_memory(line.text)) << '\n'
                      << std::flush;
            return;
        }
    } catch (const std::bad_alloc&) {
    }
    std::cout << out_of_memory_answer << '\n' << std::flush;
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    tal::keep_freed_memory();
    bio::register_model();
    LineReader lines;
    while (std::optional<Line> line = lines.next()) answer_line(*line);
    return 0;
}
