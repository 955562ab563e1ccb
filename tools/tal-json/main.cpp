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

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

using tal::json::Value;

std::string error_answer(std::string message) {
    return tal::json::write(Value::object({{"error", Value::string(std::move(message))}}));
}

// A request kind whose part of the engine is not built yet.
std::string not_available(const Value&) { return error_answer("not available"); }

// The request goes to the engine's JSON solve entry as read, with its lists kept only up to the
// request limit, as the engine itself reads a request's text. Without a registered model there is
// nothing to solve against.
std::string solve(const Value& request, bool items_left_out) {
    const tal::Model* model = tal::registered_model();
    if (model == nullptr) return not_available(request);
    return tal::solve_json(*model, request, items_left_out);
}

// A question is read against the registered model; the reading's outcome object is the answer.
std::string ask(const Value& question) {
    const tal::Model* model = tal::registered_model();
    if (model == nullptr) return not_available(question);
    if (!question.is_string()) return error_answer("an ask request is a text");
    return tal::json::write(tal::ask::read_question(*model, question.text()));
}

// As many matches as the desktop's ask job lists.
constexpr size_t search_limit = 20;

std::string search(const Value& request) {
    const tal::Model* model = tal::registered_model();
    if (model == nullptr) return not_available(request);
    if (!request.is_string()) return error_answer("a search request is a text");
    return tal::ask::search_capabilities(*model, request.text(), search_limit);
}

// The figure list of a request, solved again unless the last "solve" on this thread was for the
// same key, inputs and target. A request that is not an object gives "[]", as the engine's entry does.
std::string figures(const Value& request) {
    const tal::Model* model = tal::registered_model();
    if (model == nullptr) return not_available(request);
    return tal::figures_for_request(*model, tal::json::write(request));
}

struct RequestKind {
    std::string_view name;
    std::string (*answer)(const Value& argument);
};

constexpr RequestKind other_kinds[] = {
    {"ask", ask},
    {"search", search},
    {"figures", figures},
};

// A line is read as the engine reads a solve request: its limits are checked while it is read, so a
// list of millions of items is counted, not built, and a line nested too deep stops where it does.
std::string answer_request(std::string_view line) {
    auto parsed = tal::json::parse(line, tal::request_read_limits);
    if (!parsed.ok()) return error_answer(parsed.error.message);
    if (const Value& request = *parsed.value; request.is_object() && request.members().size() == 1) {
        const auto& [kind, argument] = request.members().front();
        if (kind == "solve") return solve(argument, parsed.items_left_out);
    }
    // The other kinds take their requests whole.
    if (parsed.items_left_out) parsed = tal::json::parse(line);
    const Value& request = *parsed.value;
    if (!request.is_object() || request.members().size() != 1)
        return error_answer("a request is an object with one member: solve, ask, search or figures");
    const auto& [kind, argument] = request.members().front();
    for (const RequestKind& known : other_kinds)
        if (known.name == kind) return known.answer(argument);
    return error_answer("unknown request kind: " + kind);
}

// The lines of standard input, read up to a block at a time into one buffer that grows in place where it
// can (realloc), so a line of many megabytes costs one pass over its bytes and no copies of it. As
// std::getline, a last line without a line break counts, an empty one does not.
class LineReader {
public:
    std::optional<std::string_view> next() {
        for (;;) {
            const char* from = m_data.get() + m_scanned;
            if (const void* newline = m_scanned < m_size ? std::memchr(from, '\n', m_size - m_scanned) : nullptr) {
                const size_t end = static_cast<size_t>(static_cast<const char*>(newline) - m_data.get());
                std::string_view line(m_data.get() + m_start, end - m_start);
                m_start = m_scanned = end + 1;
                return line;
            }
            m_scanned = m_size;
            if (m_ended) {
                if (m_start == m_size) return std::nullopt;
                std::string_view line(m_data.get() + m_start, m_size - m_start);
                m_start = m_scanned = m_size;
                return line;
            }
            fill();
        }
    }

private:
    struct Free {
        void operator()(char* data) const { std::free(data); }
    };
    static constexpr size_t block = 1 << 20;
    std::unique_ptr<char, Free> m_data;
    size_t m_capacity = 0;
    size_t m_size = 0;
    size_t m_start = 0;    // where the next line begins
    size_t m_scanned = 0;  // how far the buffer is known to hold no line break after m_start
    bool m_ended = false;

    void fill() {
        // Lines already answered are dropped first, so the buffer holds at most one line and a block.
        if (m_start > 0) {
            std::memmove(m_data.get(), m_data.get() + m_start, m_size - m_start);
            m_size -= m_start;
            m_scanned -= m_start;
            m_start = 0;
        }
        if (m_capacity - m_size < block) {
            const size_t capacity = std::max(2 * m_capacity, m_size + block);
            char* grown = static_cast<char*>(std::realloc(m_data.get(), capacity));
            if (grown == nullptr) throw std::bad_alloc();
            (void)m_data.release();
            m_data.reset(grown);
            m_capacity = capacity;
        }
        // What the pipe holds now, not a whole block: a caller that waits for each answer before it
        // writes the next line must get it.
        ssize_t got = 0;
        do {
            got = ::read(STDIN_FILENO, m_data.get() + m_size, block);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) m_ended = true;
        else m_size += static_cast<size_t>(got);
    }
};

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    tal::keep_freed_memory();
    bio::register_model();
    LineReader lines;
    while (std::optional<std::string_view> line = lines.next()) {
        std::cout << answer_request(*line) << '\n' << std::flush;
    }
    return 0;
}
