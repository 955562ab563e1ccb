#pragma once
// A second capability of the synthetic figure model with several text inputs (assignment lists,
// formulas, genotypes) and a number, for the figures that rewrite texts or read complex answers.
// Its answers come from figfix::t_demo.rows like the demo capability's.
#include <cstdint>
#include <string>
#include <utility>

#include "figures_fixtures.hpp"

namespace figfix {

inline tal::Model stub_model() {
    using fixtures::input;
    using fixtures::output;
    tal::Model model = demo_model();
    tal::Procedure p;
    p.key = "bio_stub";
    p.name = "Stub";
    p.primary = "ok";
    p.native = true;
    p.inputs = {input("expr", "text", "number", "expression", false),
                input("expr2", "text", "number", "second expression", false),
                input("expr3", "text", "number", "third expression", false),
                input("expr4", "text", "number", "fourth expression", false),
                input("k", "number", "number", "gain", false),
                input("parent1", "text", "number", "first parent", false),
                input("parent2", "text", "number", "second parent", false),
                input("offspring", "text", "number", "offspring", false)};
    p.inputs[4].min = tal::InputBound{0.0, "0"};
    p.outputs = {output("ok", "number", "Whether the formula holds"),
                 output("p", "number", "probability of the offspring genotype"),
                 output("radius", "number", "spectral radius")};
    model.procedures.push_back(p);
    return model;
}

// The figure context of one solved request of the stub capability.
inline tal::EngineFigureContext stub_context(const tal::Model& model, tal::InputList inputs) {
    tal::EngineFigureContext c;
    tal::SolveOutcome baseline = tal::solve(model, "bio_stub", inputs, std::nullopt);
    c.outputs = tal::answer_outputs(model, "bio_stub", baseline);
    c.primary_name = tal::primary_name(model, "bio_stub", baseline);
    c.tracked = tal::tracked_quantities(c.outputs, c.primary_name);
    c.answer_summary = tal::answer_summary(c.outputs, c.primary_name, c.tracked);
    c.input_specs = tal::input_specs(model, "bio_stub");
    c.inputs = std::move(inputs);
    return c;
}

// A budget of that many evaluations without the clock, one solve costing 2000 steps.
inline tal::FigureBudget stub_budget(const tal::Model& model, uint64_t limit) {
    tal::FigureBudget b = tal::make_figure_budget(model, "bio_stub", std::nullopt, limit, std::nullopt, false);
    tal::use_cached_baseline(b, 2000);
    return b;
}

inline std::string text_of(const tal::TypedInputs& in, const char* name) {
    auto it = in.find(name);
    if (it == in.end() || it->second.kind() != tal::TypedInput::Kind::Text) return {};
    return std::get<std::string>(it->second.value);
}

}  // namespace figfix
