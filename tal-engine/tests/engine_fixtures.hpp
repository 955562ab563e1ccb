/*
 * Builds in-memory models for tests and supplies the native compute entry they call. A model is
 * filled in order: unit kinds first, then procedures that refer to those kinds by name, then the
 * entry callback. The callback and the test meet in one per-thread stub: the test sets its answer
 * before solving and reads the recorded inputs and call count afterwards. That stub outlives any
 * single model and nothing here resets it, so a test that relies on the count or the default
 * answer must clear it first.
 */
#pragma once
// Small synthetic models for the solving tests: a native procedure answered by a stub compute
// entry, a procedure computed from its pack expressions, and a relation v = d/t.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tal/engine.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/pack.hpp"

namespace fixtures {

using tal::ExprNode;

inline ExprNode n(double x) { return ExprNode::number(x); }
inline ExprNode sym(const char* name) { return ExprNode::symbol(name); }
inline ExprNode pow(ExprNode b, ExprNode e) { return ExprNode::power(std::move(b), std::move(e)); }
inline ExprNode sum(std::vector<ExprNode> terms) { return ExprNode::sum(std::move(terms)); }
inline ExprNode product(std::vector<ExprNode> factors) { return ExprNode::product(std::move(factors)); }

// Exponents are stored as fractions with denominator 1, so speed, passed as (0, 1, -1), becomes
// length 1/1 and time -1/1. Temperature has no parameter here, which is why add_kinds fills that
// dimension by hand.
inline tal::Dimension dimension(int mass, int length, int time) {
    tal::Dimension d;
    d[tal::BaseDim::Mass] = {mass, 1};
    d[tal::BaseDim::Length] = {length, 1};
    d[tal::BaseDim::Time] = {time, 1};
    return d;
}

inline void add_kind(tal::Model& model, const char* name, tal::Dimension dim, const char* unit,
                     bool difference = false) {
    // Assigning through the name replaces an earlier kind of the same name.
    model.kinds[name] = tal::UnitKind{name, dim, unit, difference};
}

inline tal::ProcedureInput input(const char* symbol, const char* type, const char* kind, const char* meaning,
                                 bool required = true) {
    tal::ProcedureInput in;
    in.symbol = symbol;
    in.type = type;
    in.kind = kind;
    in.meaning = meaning;
    in.required = required;
    return in;
}

inline tal::ProcedureOutput output(const char* symbol, const char* kind, const char* meaning) {
    tal::ProcedureOutput out;
    out.symbol = symbol;
    out.kind = kind;
    out.meaning = meaning;
    return out;
}

// What the stub compute entry answers and what it was given, per thread.
struct Stub {
    // May be left empty; the compute entry then falls back to stub_rows(0.0).
    std::function<tal::ProcedureOutcome(std::string_view, const tal::TypedInputs&)> answer;
    // Overwritten on each call, so it holds the latest inputs only.
    tal::TypedInputs received;
    int calls = 0;
};
// A compute entry run on another thread updates that thread's copy, and the test's own count stays
// unchanged.
inline thread_local Stub t_stub;

// The row names must match the outputs declared for bio_stub. The residual is passed through so a
// test can choose how well the answer appears to fit.
inline tal::ProcedureOutcome stub_rows(double residual) {
    return tal::ProcedureRows{{{"note", tal::json::Value::string("ok")}, {"S", tal::json::Value::number(5.0)}},
                              residual};
}

inline void add_kinds(tal::Model& model) {
    add_kind(model, "number", dimension(0, 0, 0), "1");
    add_kind(model, "length", dimension(0, 1, 0), "m");
    add_kind(model, "time", dimension(0, 0, 1), "s");
    add_kind(model, "speed", dimension(0, 1, -1), "m/s");
    add_kind(model, "area", dimension(0, 2, 0), "m^2");
    tal::Dimension temperature;
    temperature[tal::BaseDim::Temperature] = {1, 1};
    add_kind(model, "temperature", temperature, "K");
    // Shares dimension and unit with temperature; only the difference flag tells a change of 5 K
    // from a reading of 5 K.
    add_kind(model, "temperature_difference", temperature, "K", true);
}

// bio_stub: native, answered by the stub. pack_area: computed from its expressions.
inline tal::Model procedure_model() {
    tal::Model model;
    add_kinds(model);

    tal::Procedure stub;
    stub.key = "bio_stub";
    stub.name = "Stub estimator";
    stub.method = "S = sum(counts)";
    stub.primary = "S";
    stub.native = true;
    stub.assumptions = {"counts are independent"};
    stub.structured_example = "solve('bio_stub', counts=[1, 2], rare_threshold=10)";
    stub.inputs = {input("counts", "vector", "number", "abundance counts"),
                   input("rare_threshold", "integer", "number", "rare threshold"),
                   input("x", "number", "number", "a plain number", false),
                   input("d", "number", "length", "distance", false),
                   input("method", "choice", "number", "model", false),
                   input("label", "text", "number", "label", false),
                   input("T", "", "temperature", "temperature", false),
                   input("dT", "number", "temperature_difference", "warming", false)};
    // Bounds and choices are attached by position: 1 is rare_threshold and 4 is method. Inserting
    // an input earlier in the list shifts both.
    stub.inputs[1].min = tal::InputBound{1.0, "1"};
    stub.inputs[4].choices = {"JC69", "K80"};
    // The primary output S is listed second, so code that simply took the first output would pick
    // note.
    stub.outputs = {output("note", "number", "a note about the answer"), output("S", "length", "estimated richness")};
    model.procedures.push_back(stub);

    tal::Procedure area;
    area.key = "pack_area";
    area.name = "Rectangle area";
    area.method = "A = L W";
    area.primary = "A";
    area.structured_example = "solve('pack_area', L='2 m', W='3 m')";
    area.inputs = {input("L", "number", "length", "length"), input("W", "number", "length", "width"),
                   input("n", "number", "integer", "count", false), input("shape", "choice", "number", "shape", false),
                   input("tags", "vector", "number", "tags", false)};
    area.inputs[3].choices = {"square", "rectangle"};
    area.outputs = {output("A", "area", "the area")};
    // The same product appears in the equation below, so change both together. L = 2 m and W = 3 m
    // give 6 m^2.
    area.outputs[0].expr = product({sym("L"), sym("W")});
    area.equations = {tal::ProcedureEquation{sym("A"), product({sym("L"), sym("W")})}};
    // The comparison is strict, so L = 0 does not satisfy it.
    area.conditions = {tal::ProcedureCondition{"L > 0", sym("L"), ">"}};
    model.procedures.push_back(area);

    // Outputs that are not usable numbers.
    tal::Procedure odd;
    odd.key = "pack_odd";
    odd.name = "Odd outputs";
    odd.primary = "r";
    odd.inputs = {input("L", "number", "number", "a number")};
    odd.outputs = {output("r", "number", "root")};
    // Evaluates (-L)^0.5: L = 4 asks for the square root of -4, which has no real value, while L =
    // -4 gives 2.
    odd.outputs[0].expr = pow(product({n(-1), sym("L")}), n(0.5));
    model.procedures.push_back(odd);

    // Copying keeps the single input L; replacing the whole outputs list drops the root
    // expression.
    tal::Procedure tiny = odd;
    tiny.key = "pack_tiny";
    tiny.name = "Tiny output";
    tiny.primary = "t";
    tiny.outputs = {output("t", "number", "tiny")};
    // 10^-400 lies below the smallest positive double, about 4.9e-324, so it underflows to zero in
    // double arithmetic although the exact product is nonzero for L = 1.
    tiny.outputs[0].expr = product({sym("L"), pow(n(10), n(-400))});
    model.procedures.push_back(tiny);

    // Captures nothing and looks up the stub when called, so a test may set the answer after
    // building the model. The count and inputs are stored before the answer runs, so they survive
    // even if it throws.
    model.compute_entry = [](std::string_view key, const tal::TypedInputs& inputs) -> tal::ProcedureOutcome {
        ++t_stub.calls;
        t_stub.received = inputs;
        if (t_stub.answer) return t_stub.answer(key, inputs);
        return stub_rows(0.0);
    };
    return model;
}

inline std::string outcome_text(const tal::SolveOutcome& outcome) {
    return tal::json::write(tal::outcome_to_json(outcome));
}

}  // namespace fixtures
