#pragma once
// compute: the compute driver. The inputs of a capability page become a JSON solve request, the
// engine's JSON solve entry answers it, and the outcome is shaped into rows, a formula line,
// assumptions and the capability's explanation filled with the answer's values.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/capability.hpp"
#include "data/description.hpp"
#include "tal/json.hpp"

namespace talvio {

struct ComputeRequest {
    std::string key;
    std::vector<FormInput> inputs;
    std::optional<std::string> target;
};

struct AnswerRow {
    std::string name;
    std::string label;
    std::string display;
    std::string exact;
    std::string unit;
    bool operator==(const AnswerRow&) const = default;
};

struct Answer {
    std::string outcome;
    std::string message;
    std::vector<AnswerRow> rows;
    std::string formula_line;
    std::vector<std::string> assumptions;
    std::optional<std::string> explanation;
    double elapsed_ms = 0.0;
    bool solved = false;
    std::string request_text;
};

// The request as sent.
struct SolveRequest {
    std::string text;
};
SolveRequest build_solve_request(const ComputeRequest& request);

// Solves through the registration's model and shapes the outcome.
Answer compute_capability(const ModelRegistration& registration, const ComputeRequest& request);

// The log line of a computation that ended as INTERNAL_ERROR, which compute_capability writes: the
// capability and what was typed in each input sent, quoted and clipped as messages quote a user's
// text, so that the user has something to report.
std::string internal_error_log_line(const ComputeRequest& request);

// The answer from an outcome text (the second half of compute_capability).
Answer read_outcome(const ModelRegistration& registration, const ComputeRequest& request, SolveRequest sent,
                    std::string_view outcome_text, double elapsed_ms);

// The headline of an outcome code ("Answer", "A value is missing", ... "Not computed").
std::string_view outcome_headline(std::string_view code);

// The answer a job delivers when its computation aborted.
Answer aborted_answer();

}  // namespace talvio
