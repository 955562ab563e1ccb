// tal-json: one JSON request per line in, exactly one compact JSON line per request out.
// A line that cannot be answered gets {"error": "..."} and the next line is read as usual.
#include "tal/json.hpp"

#include <iostream>
#include <string>
#include <string_view>

namespace {

using tal::json::Value;

Value error_answer(std::string message) { return Value::object({{"error", Value::string(std::move(message))}}); }

// A request kind whose part of the engine is not built yet.
Value not_available(const Value&) { return error_answer("not available"); }

struct RequestKind {
    std::string_view name;
    Value (*answer)(const Value& argument);
};

constexpr RequestKind request_kinds[] = {
    {"solve", not_available},
    {"ask", not_available},
    {"search", not_available},
    {"figures", not_available},
};

Value answer_request(std::string_view line) {
    auto parsed = tal::json::parse(line);
    if (!parsed.ok()) return error_answer(parsed.error.message);
    const Value& request = *parsed.value;
    if (!request.is_object() || request.members().size() != 1)
        return error_answer("a request is an object with one member: solve, ask, search or figures");
    const auto& [kind, argument] = request.members().front();
    for (const RequestKind& known : request_kinds)
        if (known.name == kind) return known.answer(argument);
    return error_answer("unknown request kind: " + kind);
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::cout << tal::json::write(answer_request(line)) << '\n' << std::flush;
    }
    return 0;
}
