#include "tal/figures.hpp"

#include <cmath>

#include "tal/engine/solve_json.hpp"
#include "tal/num.hpp"

namespace tal {

namespace {

const json::Value* member(const json::Value& request, std::string_view key) {
    return request.is_object() ? request.find(key) : nullptr;
}

}  // namespace

FigureRequest read_figure_request(const json::Value& request) {
    FigureRequest read;
    read.inputs = request_inputs(member(request, "inputs"));
    if (read.inputs.size() > max_figure_request_inputs) read.inputs.resize(max_figure_request_inputs);
    if (const json::Value* budget = member(request, "budget"); budget && budget->is_number())
        read.budget = read_unsigned_decimal(budget->text());
    if (const json::Value* ms = member(request, "ms"); ms && ms->is_number()) {
        std::optional<double> x = parse_decimal_literal(ms->text());
        if (x && std::isfinite(*x) && *x > 0) read.ms = x;
    }
    if (const json::Value* clock = member(request, "clock"); clock && clock->is_bool()) read.clock = clock->as_bool();
    if (const json::Value* key = member(request, "key"); key && key->is_string()) read.key = key->text();
    if (const json::Value* target = member(request, "target"); target && target->is_string())
        read.target = target->text();
    return read;
}

json::Value figure_record_json(const FigureRecord& record) {
    return json::Value::object({{"slug", json::Value::string(record.slug)},
                                {"kind", json::Value::string(record.kind)},
                                {"title", json::Value::string(record.title)},
                                {"svg", json::Value::string(record.svg)},
                                {"caption", json::Value::string(record.caption)}});
}

std::optional<std::string> figure_request_refusal(const json::Value& request) {
    return inputs_past_limit(member(request, "inputs"), max_figure_request_inputs);
}

namespace {

FigureAnswer figure_answer(const Model& model, const json::Value& request) {
    // Figures drawn from the first inputs of a longer list could show values that were not asked.
    if (figure_request_refusal(request)) return {"[]", std::nullopt};
    FigureBuildRequest build;
    const AnswerCache& cache = answer_cache();
    if (cache.entry && cache.entry->key == figure_cache_key(request)) {
        build.baseline = cache.entry->outcome;
        build.baseline_steps = cache.entry->steps;
    } else if (check_request(model, request)) {
        // The request is read as solve reads it: a figure never shows what the solve refuses (an
        // input given twice, drawn from one of its values; a number no double holds, drawn as 0).
        // An answer just solved for this very request was read so already. An array of figures has
        // no room for the refusal: the solve of the same request gives it.
        return {"[]", std::nullopt};
    }
    FigureRequest read = read_figure_request(request);

    build.key = std::move(read.key);
    build.inputs = std::move(read.inputs);
    build.ms = read.ms;
    build.target = std::move(read.target);
    build.budget = read.budget;
    build.clock = read.clock;

    FigureList list = build_figure_list(model, build);
    json::Value array = json::Value::array();
    for (const FigureRecord& record : list.records) array.push_back(figure_record_json(record));
    return {json::write(array), std::move(list.cut_at)};
}

}  // namespace

std::string figures_for_request(const Model& model, std::string_view request_text) {
    return figure_answer_for_request(model, request_text).records;
}

std::string figures_for_request(const Model& model, const json::Value& request) {
    return figure_answer(model, request).records;
}

FigureAnswer figure_answer_for_request(const Model& model, std::string_view request_text) {
    json::ParseResult parsed = json::parse(request_text, request_read_limits);
    if (!parsed.ok()) return {"[]", std::nullopt};
    return figure_answer(model, *parsed.value);
}

std::string figure_request_without_clock(std::string_view request_text) {
    json::ParseResult parsed = json::parse(request_text, request_read_limits);
    if (!parsed.ok() || !parsed.value->is_object()) return std::string(request_text);
    json::Value request = json::Value::object();
    for (const auto& [name, value] : parsed.value->members())
        if (name != "budget" && name != "clock") request.add(name, value);
    request.add("budget", json::Value::number(int64_t(max_figure_evaluations)));
    request.add("clock", json::Value::boolean(false));
    return json::write(request);
}

}  // namespace tal
