#pragma once
// Small synthetic models for the question reader's tests: procedures and formulas made in code, so
// that each test shows exactly the texts its index is built from.
#include <string>
#include <utility>
#include <vector>

#include "tal/pack.hpp"

namespace ask_test {

struct ProcedureText {
    std::string key;
    std::string name;
    std::string method;
    std::string topic;
    std::vector<std::string> keywords = {};
    std::vector<std::string> templates = {};
};

inline tal::Procedure procedure(const ProcedureText& t) {
    tal::Procedure p;
    p.key = t.key;
    p.name = t.name;
    p.method = t.method;
    p.topic = t.topic;
    p.keywords = t.keywords;
    p.templates = t.templates;
    return p;
}

inline tal::ProcedureInput input(std::string symbol, std::string type, std::string kind, bool required = true) {
    tal::ProcedureInput in;
    in.symbol = std::move(symbol);
    in.type = std::move(type);
    in.kind = std::move(kind);
    in.required = required;
    return in;
}

inline tal::Model model_of(const std::vector<ProcedureText>& texts) {
    tal::Model model;
    model.model = "test";
    model.version = "1";
    for (const ProcedureText& t : texts) model.procedures.push_back(procedure(t));
    return model;
}

}  // namespace ask_test
