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
#include "tal/engine/request_limits.hpp"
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

// The refusal of a request's inputs that pass a limit, naming it ("inputs: at most 10,000 pairs, got
// 10,001"): a request is never answered from part of its inputs.
std::optional<std::string> inputs_past_limit(const json::Value* inputs, size_t limit);

// The refusal of an input whose text (a list's or matrix's texts together) is longer than any input of
// the request's capability takes ("counts: its text is at most 32,000 characters, got 50,000,000"),
// found before the inputs are taken out of the request for reading. Nothing for a request that names no
// capability of the model.
std::optional<std::string> request_text_past_limit(const Model& model, const json::Value& request);

// How a request line is read with every text measured as it is read: request_read_limits, and no text
// of more bytes than four (UTF-8's longest character) for each character of the longest text any
// capability of the model takes, so the limit never refuses a text a capability would take. A text
// past it is counted, not built (json::ReadLimits::max_text).
json::ReadLimits request_line_read_limits(const Model& model);

// What the reader of a request left out of it, as json::ParseResult says.
struct LeftOut {
    bool items = false;
    bool texts = false;
};

// The refusal of a request with a text its reader left out, naming the member (an input, for a text
// of the inputs) that holds it and the limit: "key: its text is longer than 10,240,000 bytes". An input's
// name cut by the limit is named as `inputs`'s; a key left out elsewhere by the member that holds it, or
// by the limit alone when it is a member's name of the request itself.
std::string text_left_out_refusal(const json::Value& request, size_t max_text);

// The outcome object: outcome, message, value, unit, solved_for, si, values, target, phrase,
// assumptions, name, equation (the optional ones only when present or not empty).
json::Value outcome_to_json(const SolveOutcome& outcome);

std::string solve_json(const Model& model, std::string_view request_text);

// The same for a request already read (with request_read_limits, or request_line_read_limits); a
// request whose lists were not read whole is refused where one of them is read, and never kept in the
// answer cache; one with a text left out is refused before anything of it is read, naming the input
// past its capability's limit as request_text_past_limit does, or else the text_left_out_refusal.
std::string solve_json(const Model& model, const json::Value& request, LeftOut left_out);

// The refusal solve_json would answer for the request, found by check_inputs (the capability's input
// checks, without computing where the model can stop after them); nothing when it would be solved.
// The answer cache is left as it is.
std::optional<SolveOutcome> check_json(const Model& model, std::string_view request_text);

// The same for a request already read (with request_read_limits): the one reading of a request that
// solve_json makes, so whatever the solve refuses (an input given twice, a number no double holds,
// a value its check refuses) is refused here alike.
std::optional<SolveOutcome> check_request(const Model& model, const json::Value& request);

}  // namespace tal
