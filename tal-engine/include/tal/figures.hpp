#pragma once
// figures: the engine's one entry for figures. A figure request (JSON text: key, inputs, target and
// the optional budget, ms and clock) in, a compact JSON array of figure records out. The answer the
// calling thread has just solved for exactly this request is taken from its answer cache.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tal/figures/builder.hpp"
#include "tal/figures/document.hpp"
#include "tal/figures/records.hpp"
#include "tal/json.hpp"
#include "tal/pack.hpp"

namespace tal {

inline constexpr size_t max_figure_request_inputs = 64;

// A figure request as read; a member of the wrong JSON kind counts as absent.
struct FigureRequest {
    std::string key;
    InputList inputs;  // at most 64
    std::optional<std::string> target;
    std::optional<uint64_t> budget;  // an unsigned decimal integer within 64 bits
    std::optional<double> ms;        // finite and above 0
    bool clock = true;
};

FigureRequest read_figure_request(const json::Value& request);

// The figure records as one compact JSON array; "[]" for text that is not JSON and whenever
// nothing can be drawn. The text is read with the limits of a solve request (request_read_limits).
std::string figures_for_request(const Model& model, std::string_view request_text);
// The same for a request already read with those limits.
std::string figures_for_request(const Model& model, const json::Value& request);

// The records of figures_for_request with where the clock cut the list (build_figure_list); a list
// the clock did not cut has no cut_at.
struct FigureAnswer {
    std::string records;
    std::optional<std::string> cut_at;
};
FigureAnswer figure_answer_for_request(const Model& model, std::string_view request_text);

// The same request with the clock switched off and the evaluation limit the clock gives (400): the
// figure list the count and the steps alone decide, which is the list a quiet machine draws. The text
// unchanged when it is not a JSON object.
std::string figure_request_without_clock(std::string_view request_text);

// Why a figure request is refused whole: its inputs pass their limit of 64 (a request is never drawn
// from part of them). Nothing when it is not.
std::optional<std::string> figure_request_refusal(const json::Value& request);

// One record as {"slug","kind","title","svg","caption"}.
json::Value figure_record_json(const FigureRecord& record);

}  // namespace tal
