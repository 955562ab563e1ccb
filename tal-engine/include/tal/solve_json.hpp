#pragma once
// solve_json: the engine's JSON solve entry. A request {"key", "inputs", "target"} in, the outcome
// object out, compact and with its members in a fixed order. A solved answer is kept in the calling
// thread's AnswerCache, so the figures of that answer, built next on the same thread, need not
// solve it again.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tal/engine/outcome.hpp"
#include "tal/json.hpp"
#include "tal/pack.hpp"

namespace tal {

// The last solved answer of one thread, with the runtime steps its solve took.
struct CachedAnswer {
    std::string key;  // figure_cache_key of the request
    SolveOutcome outcome;
    uint64_t steps = 0;
};

struct AnswerCache {
    std::optional<CachedAnswer> entry;
};

// The calling thread's cache; empty when the thread starts.
AnswerCache& answer_cache();

// The compact text of [request "key", request "inputs", request "target"], null for a missing one.
std::string figure_cache_key(const json::Value& request);

// The inputs of a request: an object's members in order, or an array of [name, value] pairs.
InputList request_inputs(const json::Value* inputs);

// The outcome object: outcome, message, value, unit, solved_for, si, values, target, phrase,
// assumptions, name, equation (the optional ones only when present or not empty).
json::Value outcome_to_json(const SolveOutcome& outcome);

std::string solve_json(const Model& model, std::string_view request_text);

}  // namespace tal
