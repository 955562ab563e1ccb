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

#include <iostream>
#include <string>
#include <string_view>

namespace {

using tal::json::Value;

std::string error_answer(std::string message) {
    return tal::json::write(Value::object({{"error", Value::string(std::move(message))}}));
}

// A request kind whose part of the engine is not built yet.
std::string not_available(const Value&) { return error_answer("not available"); }

// The request goes to the engine as text, as the desktop sends it. Without a registered model
// there is nothing to solve against.
std::string solve(const Value& request) {
    const tal::Model* model = tal::registered_model();
    if (model == nullptr) return not_available(request);
    return tal::solve_json(*model, tal::json::write(request));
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

constexpr RequestKind request_kinds[] = {
    {"solve", solve},
    {"ask", ask},
    {"search", search},
    {"figures", figures},
};

std::string answer_request(std::string_view line) {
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
    tal::keep_freed_memory();
    bio::register_model();
    std::string line;
    while (std::getline(std::cin, line)) {
        std::cout << answer_request(line) << '\n' << std::flush;
    }
    return 0;
}
