/*
 * Turns short literals into the parts of a model, so that a test spells out just what it reads.
 * The input and output helpers feed procedure, model_of wraps the procedures with the kinds their
 * values need, and tokens cuts a question the way the reader does.
 */
#pragma once
// Small synthetic procedures and models for the placement tests: each case builds only the
// inputs and outputs it is about.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine_fixtures.hpp"
#include "tal/ask/search_index.hpp"
#include "tal/ask/words.hpp"
#include "tal/pack.hpp"

namespace ask_fixtures {

// The primary is stored unchecked; it should be the symbol of one of the outputs.
inline tal::Procedure procedure(const char* key, const char* name, const char* primary,
                                std::vector<tal::ProcedureInput> inputs, std::vector<tal::ProcedureOutput> outputs) {
    tal::Procedure p;
    p.key = key;
    p.name = name;
    p.primary = primary;
    p.inputs = std::move(inputs);
    p.outputs = std::move(outputs);
    return p;
}

inline tal::ProcedureOutput out(const char* symbol, const char* meaning) {
    return fixtures::output(symbol, "number", meaning);
}

// The defaults give a required pure number, so a value with a unit needs its kind named.
inline tal::ProcedureInput in(const char* symbol, const char* type, const char* meaning, bool required = true,
                              const char* kind = "number") {
    return fixtures::input(symbol, type, kind, meaning, required);
}

inline tal::ProcedureInput choice(const char* symbol, std::vector<std::string> choices, bool required = true) {
    // The meaning is left empty, so only the symbol and the choices can match a question.
    tal::ProcedureInput input = fixtures::input(symbol, "choice", "number", "", required);
    input.choices = std::move(choices);
    return input;
}

// A model of the given procedures with the kinds number, length and concentration.
inline tal::Model model_of(std::vector<tal::Procedure> procedures) {
    tal::Model model;
    fixtures::add_kinds(model);
    tal::Dimension concentration;
    // Amount to the power 1 and length to the power -3 match the unit mol/m^3 given below.
    concentration[tal::BaseDim::Amount] = {1, 1};
    concentration[tal::BaseDim::Length] = {-3, 1};
    fixtures::add_kind(model, "concentration", concentration, "mol/m^3");
    model.procedures = std::move(procedures);
    return model;
}

inline std::vector<tal::ask::QuestionToken> tokens(std::string_view text) { return tal::ask::tokenize_question(text); }

}  // namespace ask_fixtures
