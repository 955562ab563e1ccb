/*
 * Pairs the rows and columns of a score matrix greedily, and holds the smaller helpers that decide
 * which capability input a value could belong to. The pairing refuses a match whose competitor in
 * the same row or column scores too near it, and reports what stayed unpaired. Beside it stand a
 * word-overlap score for the context of a value, a walk over inputs that still lack a value, and a
 * lookup of capabilities whose inputs have the same signature. The walk keeps a cursor between
 * calls; the rest depends on its arguments alone.
 */
#include "tal/ask/assign.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tal::ask {

namespace {

// The greatest of 0 and the scores given, NaN ignored.
float rival(float current, float score) { return score > current ? score : current; }

}  // namespace

// Every row must be at least as wide as row 0, which sets the column count. Pairs come out in
// falling order of score; zero and negative scores are never paired.
MarginAssignment assign_by_margin(const ScoreMatrix& scores, size_t rows, float margin) {
    MarginAssignment result;
    const size_t columns = rows == 0 || scores.empty() ? 0 : scores[0].size();
    rows = std::min(rows, scores.size());
    std::vector<bool> row_placed(rows, false), row_aside(rows, false);
    std::vector<bool> column_placed(columns, false), column_aside(columns, false);
    // A pass that finds a score retires one row, one column or both, so rows + columns passes are
    // enough.
    for (size_t pass = 0; rows > 0 && columns > 0 && pass < rows + columns; ++pass) {
        bool found = false;
        size_t r = 0, c = 0;
        float best = 0.0f;
        for (size_t i = 0; i < rows; ++i) {
            if (row_placed[i] || row_aside[i]) continue;
            for (size_t k = 0; k < columns; ++k) {
                if (column_placed[k] || column_aside[k]) continue;
                float s = scores[i][k];
                if (s > best) {  // false for NaN, so NaN is never chosen
                    best = s;
                    r = i;
                    c = k;
                    found = true;
                }
            }
        }
        if (!found) break;
        float row_rival = 0.0f;
        // Rivals are sought in the whole row and column, including those already placed or set
        // aside, so a taken column still casts doubt on a row that also fits it.
        for (size_t k = 0; k < columns; ++k)
            if (k != c) row_rival = rival(row_rival, scores[r][k]);
        float column_rival = 0.0f;
        for (size_t i = 0; i < rows; ++i)
            if (i != r) column_rival = rival(column_rival, scores[i][c]);
        row_rival *= margin;
        column_rival *= margin;
        // With margin 1.2 and a best of 1.0, a rival of 0.9 becomes 1.08 and sets the row aside,
        // while 0.8 becomes 0.96 and lets the pair stand. The row is tested first, so when both
        // are contested the column stays free for another row.
        if (row_rival > best) {
            row_aside[r] = true;
        } else if (column_rival > best) {
            column_aside[c] = true;
        } else {
            row_placed[r] = true;
            column_placed[c] = true;
            result.pairs.emplace_back(r, c);
        }
    }
    for (size_t i = 0; i < rows; ++i)
        if (!row_placed[i]) result.unplaced_rows.push_back(i);
    for (size_t k = 0; k < columns; ++k)
        if (!column_placed[k]) result.unplaced_columns.push_back(k);
    return result;
}

float context_overlap_score(const std::vector<ContextWord>& context, const WordSet& words,
                            const WordMap<float>& factors) {
    if (context.empty() || words.empty()) return 0.0f;
    float total = 0.0f;
    std::unordered_set<std::string> seen;
    for (const ContextWord& cw : context) {
        // A repeated word counts once, with the weight of its first occurrence.
        if (!seen.insert(cw.word).second) continue;
        if (!words.contains(cw.word)) continue;
        float factor = 1.0f;
        // A factor below 0.5 is raised to it: weight 2 with factor 0.1 adds 1.0, not 0.2. A word
        // without a factor counts in full.
        if (auto f = factors.find(cw.word); f != factors.end()) factor = std::max(f->second, 0.5f);
        total += cw.weight * factor;
    }
    return total;
}

bool in_input_group(InputGroup group, const ProcedureInput& input) {
    const std::string& t = input.type;
    switch (group) {
    case InputGroup::List: return t == "edges" || t == "vector" || t == "matrix";
    // An input with no type is taken as a number.
    case InputGroup::Number: return t.empty() || t == "integer" || t == "number";
    case InputGroup::Choice: return t == "choice";
    }
    return false;
}

// The cursor passes each input it examines, so none is offered twice. The placed values are looked
// up afresh on each call, so a value placed between two calls is respected. Null means the walk is
// finished.
const ProcedureInput* UnplacedInputs::next_unplaced_input(const PlacedValues& placed) {
    while (m_cursor < m_inputs.size()) {
        const ProcedureInput& input = m_inputs[m_cursor++];
        if (in_input_group(m_group, input) && !placed.contains(input.symbol)) return &input;
    }
    return nullptr;
}

std::vector<const ProcedureInput*> unplaced_inputs(const std::vector<ProcedureInput>& inputs, InputGroup group,
                                                   const PlacedValues& placed) {
    std::vector<const ProcedureInput*> found;
    UnplacedInputs walk(inputs, group);
    while (const ProcedureInput* input = walk.next_unplaced_input(placed)) found.push_back(input);
    return found;
}

std::vector<std::string> same_signature_capabilities(const SearchIndex& index,
                                                     const std::vector<ProcedureInput>& inputs) {
    InputSignature required = input_signature(inputs, true);
    InputSignature all = input_signature(inputs, false);
    // The extra pair keeps this signature distinct from the first one even when both calls return
    // the same inputs. It must match the way the index stores its keys, or the lookup finds
    // nothing.
    all.emplace_back("*", "all");
    std::vector<std::string> keys;
    for (const InputSignature* signature : {&required, &all}) {
        auto hit = index.input_signatures.find(*signature);
        if (hit == index.input_signatures.end()) continue;
        for (const std::string& key : hit->second)
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    return keys;
}

}  // namespace tal::ask
