#pragma once
// search_index: the read-only digest of one loaded model that every reader of questions works from:
// each capability with its display data and weighted sets of content words, the inverse document
// frequency of every word, the sorted vocabulary, the documented forms, the input symbols and the
// capabilities filed by input signature. Built once per model on first use and shared by every
// thread through a reference-counted handle.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tal/ask/documented_form.hpp"
#include "tal/pack.hpp"

namespace tal::ask {

// Hashing that lets the word tables be probed with a string_view, without making a string.
struct WordHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using WordSet = std::unordered_set<std::string, WordHash, std::equal_to<>>;
template <typename T>
using WordMap = std::unordered_map<std::string, T, WordHash, std::equal_to<>>;

struct IndexField {
    float weight = 0.0f;
    WordSet words;  // the content words of the field's texts
};

struct IndexEntry {
    std::string key;
    std::string name;
    std::string topic;               // "_" as blanks; "other" (procedure) or "formulas" (formula) when empty
    std::vector<IndexField> fields;  // seven for a procedure, six for a formula
    std::vector<std::string> texts;  // procedure: templates, questions, method; formula: examples, equation
    std::vector<std::vector<std::string>> text_words;  // the content words of each of texts
    std::string method;                                // procedure: the method text; formula: the equation
    std::string_view kind;                             // "procedure" or "formula"
};

struct NameWords {
    std::vector<std::string> words;  // content words of the name, sorted by bytes, no repeats
    float mass = 0.0f;               // the sum of their idf, in that order
};

// (type, kind) of each input, sorted; a full signature ends with ("*", "all").
using InputSignature = std::vector<std::pair<std::string, std::string>>;

struct InputSignatureHash {
    size_t operator()(const InputSignature& signature) const noexcept;
};

// Where a word occurs: an entry and the largest weight among the entry's fields that hold the word.
// Scoring a word against an entry only ever needs that largest weight.
struct Posting {
    uint32_t entry = 0;
    float weight = 0.0f;
};

struct SearchIndex {
    std::vector<IndexEntry> entries;      // every formula, then every procedure, in pack order
    std::vector<std::string> vocabulary;  // the keys of idf, ascending by bytes
    std::vector<DocumentedForm> forms;    // the accepted documented questions, in pack order
    std::vector<NameWords> name_words;    // parallel to entries
    WordMap<float> idf;
    WordSet input_symbols;  // every input symbol, lower case
    std::unordered_map<InputSignature, std::vector<std::string>, InputSignatureHash> input_signatures;
    WordMap<std::vector<Posting>> postings;  // per word, in entry order
};

using SearchIndexHandle = std::shared_ptr<const SearchIndex>;

// The most indexes kept in the process-wide cache; the oldest leaves first.
inline constexpr size_t search_index_cache_size = 64;

// The model's shared index, built on first use (outside the cache lock) and cached by the model's
// serial number and fingerprint. Never fails.
SearchIndexHandle search_index(const Model& model);

SearchIndex build_search_index(const Model& model);

// A hash over the model id, version, the number of forms, the relation keys and each procedure's
// key, name, template count and input count.
uint64_t model_fingerprint(const Model& model);

// Appends a field made of the content words of `texts`.
void index_field(std::vector<IndexField>& fields, const std::vector<std::string>& texts, float weight);

// The sorted (type, kind) pairs of the inputs ("number" for an empty type), only the required ones
// when `required_only`; without the ("*", "all") pair.
InputSignature input_signature(const std::vector<ProcedureInput>& inputs, bool required_only);

// Inserts every word of `words` into `set`, consuming the list.
void extend_word_set(WordSet& set, std::vector<std::string>&& words);

// Removes consecutive duplicates in place, keeping the first of each run.
void dedup_strings(std::vector<std::string>& texts);

}  // namespace tal::ask
