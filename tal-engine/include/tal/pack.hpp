#pragma once
// pack: a model pack (one JSON document) read into the Model that solving, input coercion, question
// reading, the figures and the desktop consult. The reader is strict about kinds, relations and
// expression trees and lenient about everything else: a missing or mistyped text is "", a missing
// or mistyped list is empty. The Model is read-only once its entries are set.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tal/entry.hpp"
#include "tal/expr.hpp"
#include "tal/json.hpp"
#include "tal/result.hpp"
#include "tal/units.hpp"

namespace tal {

// A kind of quantity: its dimension, its unit, and whether it is a difference (no offset).
struct UnitKind {
    std::string name;
    Dimension dim;
    std::string unit;
    bool difference = false;
};

struct RelationDefault {
    double value = 0.0;
    std::string unit;
    std::optional<std::string> assumption;
    std::vector<std::string> unless;
};

struct RelationSymbol {
    std::string name;
    std::optional<RelationDefault> default_value;  // the pack's "default"
    std::string role = "plain";
    std::string sign = "any";
    std::string kind;
    std::string desc;
};

// One way of solving a relation for one symbol.
struct RelationForm {
    std::optional<ExprNode> alt;
    std::vector<ExprNode> variants;
    ExprNode form;
    std::vector<ExprNode> terms;
    std::vector<ExprNode> bounded_terms;
};

// A formula capability.
struct Relation {
    std::vector<RelationSymbol> symbols;  // in the order of the pack's "order" list
    std::unordered_map<std::string, std::vector<RelationForm>> forms;
    std::string key;
    std::string name;
    std::string equation;
    std::string lhs;
    std::vector<std::string> assumptions;
    std::vector<std::string> requires_;  // the pack's "requires"
    std::vector<std::string> excludes;
    bool dimensions_consistent = false;
    std::vector<ExprNode> residual_terms;
    std::vector<ExprNode> residual_bounded;
    std::string family;
    std::vector<std::string> examples;
};

// A bound of an input, kept as the double used for comparisons and as the text messages quote.
struct InputBound {
    double value = 0.0;
    std::string text;
    bool operator==(const InputBound&) const = default;
};

struct ProcedureInput {
    std::string symbol;
    std::string kind;
    std::string meaning;
    bool required = true;
    std::string type;  // number, integer, vector, matrix, text, choice, edges (or boolean)
    std::vector<std::string> choices;
    std::optional<InputBound> min;
    std::optional<InputBound> max;
    std::optional<uint64_t> min_length;
    std::optional<uint64_t> max_length;
    // The letters a text input is written in ("letters", "protein", "DNA", "RNA", "nucleic acid");
    // empty for one that takes no letters of its own (names, trees). tal/engine/alphabet.hpp reads it.
    std::string alphabet;
};

struct ProcedureOutput {
    std::string symbol;
    std::string kind;
    std::string meaning;
    std::optional<ExprNode> expr;
};

struct ProcedureCondition {
    std::string text;
    ExprNode diff;
    std::string op;
};

struct ProcedureEquation {
    ExprNode lhs;
    ExprNode rhs;
};

// A procedure capability.
struct Procedure {
    std::vector<ProcedureInput> inputs;
    std::vector<ProcedureOutput> outputs;
    std::vector<ProcedureCondition> conditions;
    std::vector<ProcedureEquation> equations;
    std::string key;
    std::string name;
    std::string method;
    std::string primary;  // the symbol of the main output
    std::vector<std::string> assumptions;
    std::string structured_example;
    bool native = false;  // computed by the model's compute entry
    std::string topic;    // "area/subarea"
    std::vector<std::string> keywords;
    std::vector<std::string> templates;
    std::vector<std::string> questions;
};

// A number no other Model object of the process holds, copies included. Data derived from a model
// and kept beyond one call (the question reader's search index) is keyed by it, never by the
// model's address: a freed model's address may be taken by another one.
class ModelSerial {
public:
    ModelSerial() : m_value(next()) {}
    ModelSerial(const ModelSerial&) : m_value(next()) {}
    ModelSerial& operator=(const ModelSerial&) {
        m_value = next();
        return *this;
    }
    uint64_t value() const { return m_value; }

private:
    static uint64_t next();
    uint64_t m_value;
};

struct Model {
    std::unordered_map<std::string, UnitKind> kinds;
    std::vector<Relation> relations;
    std::vector<Procedure> procedures;
    std::unordered_map<std::string, std::pair<std::string, std::string>> labels;
    std::string model;
    std::string distribution;
    std::string version;
    json::Value terms;               // as read; null when missing
    std::vector<json::Value> forms;  // the documented questions, as read
    // Empty after loading; the model's registration fills them before the Model is shared.
    ComputeEntry compute_entry;
    CheckEntry check_entry;  // may stay empty: the checks are then those of a whole computation
    FigureEntry figure_entry;
    ModelSerial serial;
};

// Reads a whole pack document. The first failing check gives the one error (kind Value); no
// partial Model is ever returned.
Result<Model> load_pack(std::string_view text);

}  // namespace tal
