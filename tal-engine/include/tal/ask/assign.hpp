#pragma once
// assign: which stated value goes to which input. Every (value, input) pair gets a score, and a
// value is placed only where its best input beats every rival by a margin. Also the score of one
// pair from weighted context words, the walk over the inputs of one type group that have no value
// yet, and the capabilities that take the same kinds of input as a given one.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tal/ask/phrase.hpp"
#include "tal/ask/search_index.hpp"
#include "tal/engine/outcome.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

// Rows are stated values, columns inputs; every row holds as many scores as the first.
using ScoreMatrix = std::vector<std::vector<float>>;

struct MarginAssignment {
    std::vector<std::pair<size_t, size_t>> pairs;  // (row, column), in the order placed
    std::vector<size_t> unplaced_rows;             // ascending, rows set aside included
    std::vector<size_t> unplaced_columns;          // ascending
};

// Places the best remaining pair while it beats every rival score in its row and its column
// (placed or set aside ones included) times the margin; a pair that does not sets its row, or
// else its column, aside. Scores of 0 or below and NaN never place anything.
MarginAssignment assign_by_margin(const ScoreMatrix& scores, size_t rows, float margin);

// The weights of the context words in the word set, each distinct word counted once at its first
// occurrence, times its factor (at least 0.5; 1.0 for a word without one).
float context_overlap_score(const std::vector<ContextWord>& context, const WordSet& words,
                            const WordMap<float>& factors);

// The values placed so far, by input symbol (exact text).
using PlacedValues = std::map<std::string, InputValue, std::less<>>;

enum class InputGroup { List, Number, Choice };

// List: "edges", "vector", "matrix". Number: "", "integer", "number". Choice: "choice".
bool in_input_group(InputGroup group, const ProcedureInput& input);

// Walks the inputs of one group in pack order; each call gives the next one without a placed value.
class UnplacedInputs {
public:
    UnplacedInputs(const std::vector<ProcedureInput>& inputs, InputGroup group) : m_inputs(inputs), m_group(group) {}
    const ProcedureInput* next_unplaced_input(const PlacedValues& placed);

private:
    const std::vector<ProcedureInput>& m_inputs;
    InputGroup m_group;
    size_t m_cursor = 0;
};

// Every input of the group without a placed value, in pack order.
std::vector<const ProcedureInput*> unplaced_inputs(const std::vector<ProcedureInput>& inputs, InputGroup group,
                                                   const PlacedValues& placed);

// The keys filed under the required signature of these inputs, then those under their full
// signature, each key once.
std::vector<std::string> same_signature_capabilities(const SearchIndex& index,
                                                     const std::vector<ProcedureInput>& inputs);

}  // namespace tal::ask
