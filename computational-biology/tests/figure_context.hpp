#pragma once
// Figure contexts for builder tests: the bundled model solves the request as the engine would, and
// tests may then change the answer or the runs already made.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <functional>

#include "bio/lib.hpp"
#include "figures/kit_builder.hpp"
#include "tal/engine.hpp"
#include "tal/engine/figure_services.hpp"

namespace bio::test {

inline tal::InputList typed(std::vector<std::pair<std::string, std::string>> texts) {
    tal::InputList inputs;
    for (auto& [name, text] : texts) inputs.emplace_back(name, tal::InputValue::text(std::move(text)));
    return inputs;
}

inline tal::FigureContext solved_context(std::string key, tal::InputList inputs, uint32_t runs_made = 0) {
    const tal::Model& model = bio::model_entry();
    tal::FigureContext context;
    context.model = &model;
    context.key = std::move(key);
    context.inputs = std::move(inputs);
    context.answer = tal::solve(model, context.key, context.inputs, std::nullopt);
    context.runs = runs_made;
    return context;
}

// Replaces the number of a value of the answer.
inline void set_answer_number(tal::FigureContext& context, const std::string& name, double x) {
    for (tal::ValueRow& row : context.answer.values)
        if (row.name == name) row.value = tal::json::Value::number(x);
}

inline void set_answer_text(tal::FigureContext& context, const std::string& name, std::string text) {
    for (tal::ValueRow& row : context.answer.values)
        if (row.name == name) row.value = tal::json::Value::string(std::move(text));
}

}  // namespace bio::test

namespace bio::test {

// A context whose answer is given rather than solved, for answers the model would not give.
inline tal::FigureContext answered_context(std::string key, tal::InputList inputs,
                                           std::vector<std::pair<std::string, tal::json::Value>> values) {
    tal::FigureContext context;
    context.model = &bio::model_entry();
    context.key = std::move(key);
    context.inputs = std::move(inputs);
    context.answer.outcome = tal::OutcomeCode::Solved;
    for (auto& [name, value] : values) context.answer.values.push_back({name, std::move(value), ""});
    return context;
}

}  // namespace bio::test

namespace bio::test {

// One builder run on one context: whether it draws, the runs it spends and texts it must show.
using Builder = std::function<bio::Figure(tal::FigureContext&)>;

struct BuilderCase {
    const char* name;
    Builder builder;
    std::function<tal::FigureContext()> context;
    bool drawn;
    uint32_t runs_spent;
    std::vector<std::string> caption_has;
    std::vector<std::string> svg_has;
};
inline void check_builder_case(const BuilderCase& c) {
    tal::FigureContext context = c.context();
    uint32_t before = context.runs;
    bio::Figure figure = c.builder(context);
    EXPECT_EQ(context.runs - before, c.runs_spent);
    ASSERT_EQ(figure.has_value(), c.drawn);
    if (!figure) return;
    for (const std::string& text : c.caption_has) EXPECT_NE(figure->caption.find(text), std::string::npos) << text;
    for (const std::string& text : c.svg_has) EXPECT_NE(figure->svg.find(text), std::string::npos) << text;
}

inline std::function<tal::FigureContext()> solved(std::string key,
                                                  std::vector<std::pair<std::string, std::string>> inputs,
                                                  uint32_t runs_made = 0) {
    return [=] { return solved_context(key, typed(inputs), runs_made); };
}

inline std::function<tal::FigureContext()> answered(std::string key,
                                                    std::vector<std::pair<std::string, std::string>> inputs,
                                                    std::vector<std::pair<std::string, tal::json::Value>> values) {
    return [=] { return answered_context(key, typed(inputs), values); };
}

}  // namespace bio::test
