/*
 * Turns a model's relations and procedures into one searchable index and keeps recently built
 * indexes for reuse. Each relation or procedure becomes an entry whose texts are split into
 * weighted word fields, and from those fields come the postings, the word rarities and the sorted
 * vocabulary that scoring works with. An entry's position ties the parts together: postings store
 * it, and the name words are kept in the same order. Look-ups go through a mutex-guarded cache
 * matched on the model's serial and fingerprint, and a miss builds the whole index anew.
 */
#include "tal/ask/search_index.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "tal/ask/words.hpp"
#include "tal/text.hpp"

namespace tal::ask {

namespace {

// Field weights of a capability's texts: its name counts most, its method text least.
constexpr float name_weight = 4.0f;
constexpr float key_weight = 3.5f;
constexpr float keyword_weight = 3.0f;
constexpr float topic_weight = 2.0f;
constexpr float meaning_weight = 1.5f;
constexpr float example_weight = 1.0f;
constexpr float method_weight = 0.7f;

std::string underscores_as_blanks(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

std::vector<std::string> concat(std::initializer_list<const std::vector<std::string>*> lists) {
    std::vector<std::string> out;
    for (const auto* list : lists) out.insert(out.end(), list->begin(), list->end());
    return out;
}

IndexEntry formula_entry(const Relation& relation) {
    IndexEntry entry;
    entry.key = relation.key;
    entry.name = relation.name;
    // The fallback is only the entry's topic; the topic field below is indexed from the raw
    // family, so "formulas" does not become a searchable word through it.
    entry.topic = relation.family.empty() ? "formulas" : underscores_as_blanks(relation.family);
    entry.kind = "formula";
    std::vector<std::string> phrases;
    for (const RelationSymbol& symbol : relation.symbols)
        phrases.push_back(underscores_as_blanks(symbol.kind) + " " + symbol.desc);
    index_field(entry.fields, {relation.name}, name_weight);
    index_field(entry.fields, {underscores_as_blanks(relation.key)}, key_weight);
    index_field(entry.fields, {underscores_as_blanks(relation.family)}, topic_weight);
    index_field(entry.fields, phrases, meaning_weight);
    index_field(entry.fields, relation.examples, example_weight);
    index_field(entry.fields, relation.assumptions, method_weight);
    entry.texts = relation.examples;
    entry.texts.push_back(relation.equation);
    entry.method = relation.equation;
    return entry;
}

IndexEntry procedure_entry(const Procedure& procedure) {
    IndexEntry entry;
    entry.key = procedure.key;
    entry.name = procedure.name;
    entry.topic = procedure.topic.empty() ? "other" : underscores_as_blanks(procedure.topic);
    entry.kind = "procedure";
    std::vector<std::string> meanings;
    for (const ProcedureInput& input : procedure.inputs) meanings.push_back(input.meaning);
    for (const ProcedureOutput& output : procedure.outputs) meanings.push_back(output.meaning);
    std::vector<std::string> examples = concat({&procedure.templates, &procedure.questions});
    index_field(entry.fields, {procedure.name}, name_weight);
    index_field(entry.fields, {underscores_as_blanks(procedure.key)}, key_weight);
    index_field(entry.fields, procedure.keywords, keyword_weight);
    index_field(entry.fields, {underscores_as_blanks(procedure.topic)}, topic_weight);
    index_field(entry.fields, meanings, meaning_weight);
    index_field(entry.fields, examples, example_weight);
    index_field(entry.fields, {procedure.method}, method_weight);
    // The examples may be moved out only here, after index_field has read them.
    entry.texts = std::move(examples);
    entry.texts.push_back(procedure.method);
    entry.method = procedure.method;
    return entry;
}

// The largest field weight of each word of one entry, in the entry's postings.
void add_postings(const IndexEntry& entry, uint32_t position, WordMap<std::vector<Posting>>& postings) {
    // Weights are not summed across fields: a word in both the key and the method text gets 3.5,
    // not 4.2. Each word so yields one posting per entry.
    WordMap<float> best;
    for (const IndexField& field : entry.fields)
        for (const std::string& word : field.words) {
            auto [it, inserted] = best.try_emplace(word, field.weight);
            if (!inserted) it->second = std::max(it->second, field.weight);
        }
    for (const auto& [word, weight] : best) postings[word].push_back({position, weight});
}

// FNV-1a over 64 bits: fixed keys, so the same model always gives the same fingerprint.
class Fingerprint {
public:
    void text(std::string_view s) {
        for (char c : s) byte(static_cast<uint8_t>(c));
        // The end byte separates neighbouring texts, so "ab","c" and "a","bc" feed different
        // bytes; 0xFF cannot occur in valid UTF-8.
        byte(0xFF);
    }
    void count(uint64_t n) {
        // Shifting takes the low byte first whatever the machine's byte order.
        for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(n >> (8 * i)));
    }
    uint64_t value() const { return m_hash; }

private:
    void byte(uint8_t b) {
        m_hash ^= b;
        m_hash *= 0x100000001b3ULL;
    }
    uint64_t m_hash = 0xcbf29ce484222325ULL;
};

struct CachedIndex {
    uint64_t serial = 0;
    uint64_t fingerprint = 0;
    SearchIndexHandle index;
};

std::mutex cache_lock;
// Records stand oldest first, and callers must hold cache_lock while they use the returned
// reference.
std::vector<CachedIndex>& cache() {
    static std::vector<CachedIndex> records;
    return records;
}

}  // namespace

// The hash depends on the order of the pairs, so signatures meant to match must be sorted alike,
// as input_signature does.
size_t InputSignatureHash::operator()(const InputSignature& signature) const noexcept {
    size_t h = signature.size();
    for (const auto& [type, kind] : signature) {
        h = h * 1000003u ^ std::hash<std::string>{}(type);
        h = h * 1000003u ^ std::hash<std::string>{}(kind);
    }
    return h;
}

void extend_word_set(WordSet& set, std::vector<std::string>&& words) {
    for (std::string& word : words) set.insert(std::move(word));
    words.clear();
}

// Only adjacent repeats go, so the list must be sorted first: "a","b","a" would stay as it is.
void dedup_strings(std::vector<std::string>& texts) {
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
}

// All the texts share one field and one word set, so a word repeated across them counts once.
void index_field(std::vector<IndexField>& fields, const std::vector<std::string>& texts, float weight) {
    IndexField field;
    field.weight = weight;
    for (const std::string& text : texts) extend_word_set(field.words, content_words(text));
    fields.push_back(std::move(field));
}

// Sorting makes the signature independent of the order in which inputs are declared, while
// repeated pairs stay, so two numbers differ from one. An input without a type counts as a
// "number".
InputSignature input_signature(const std::vector<ProcedureInput>& inputs, bool required_only) {
    InputSignature signature;
    for (const ProcedureInput& input : inputs) {
        if (required_only && !input.required) continue;
        signature.emplace_back(input.type.empty() ? "number" : input.type, input.kind);
    }
    std::stable_sort(signature.begin(), signature.end());
    return signature;
}

// Forms, templates and inputs enter only by their number, so rewording one of them leaves the
// fingerprint unchanged; the cache compares the model's serial as well.
uint64_t model_fingerprint(const Model& model) {
    Fingerprint h;
    h.text(model.model);
    h.text(model.version);
    h.count(model.forms.size());
    for (const Relation& relation : model.relations) h.text(relation.key);
    for (const Procedure& procedure : model.procedures) {
        h.text(procedure.key);
        h.text(procedure.name);
        h.count(procedure.templates.size());
        h.count(procedure.inputs.size());
    }
    return h.value();
}

SearchIndex build_search_index(const Model& model) {
    SearchIndex index;
    for (const Relation& relation : model.relations) index.entries.push_back(formula_entry(relation));
    for (const Procedure& procedure : model.procedures) index.entries.push_back(procedure_entry(procedure));
    for (IndexEntry& entry : index.entries)
        for (const std::string& text : entry.texts) entry.text_words.push_back(content_words(text));

    // A word counts once per entry, however many of the entry's fields hold it.
    WordMap<uint32_t> document_frequency;
    // Entries are visited in order, so each word's postings come out in ascending position.
    for (uint32_t p = 0; p < index.entries.size(); ++p) {
        add_postings(index.entries[p], p, index.postings);
        WordSet distinct;
        for (const IndexField& field : index.entries[p].fields) distinct.insert(field.words.begin(), field.words.end());
        for (const std::string& word : distinct) ++document_frequency[word];
    }
    const float n = index.entries.empty() ? 1.0f : static_cast<float>(index.entries.size());
    for (const auto& [word, df] : document_frequency) {
        // Adding 1 keeps the logarithm above zero even for a word found in every entry: with 100
        // entries, a word in all of them gets ln 2, about 0.69, and a word in one gets ln 101,
        // about 4.62.
        float quotient = n / static_cast<float>(df);
        index.idf.emplace(word, ::logf(quotient + 1.0f));
        index.vocabulary.push_back(word);
    }
    std::sort(index.vocabulary.begin(), index.vocabulary.end());

    // Items that give no form are skipped; the rest keep the model's order, which decides the
    // first match when a question is read.
    for (const json::Value& item : model.forms)
        if (std::optional<DocumentedForm> form = read_documented_form(item, model))
            index.forms.push_back(std::move(*form));

    for (const Relation& relation : model.relations)
        for (const RelationSymbol& symbol : relation.symbols) index.input_symbols.insert(text::to_lower(symbol.name));
    for (const Procedure& procedure : model.procedures)
        for (const ProcedureInput& input : procedure.inputs) index.input_symbols.insert(text::to_lower(input.symbol));

    // The mass is the summed rarity of the name's distinct words, and ranking divides the matched
    // part by it. With rarities 2 and 3, matching only the first word gives 2 * 4 / 5 = 1.6, and
    // matching both gives the full 4.
    for (const IndexEntry& entry : index.entries) {
        NameWords name;
        name.words = content_words(entry.name);
        std::sort(name.words.begin(), name.words.end());
        dedup_strings(name.words);
        for (const std::string& word : name.words) {
            auto idf = index.idf.find(word);
            name.mass = name.mass + (idf == index.idf.end() ? 0.0f : idf->second);
        }
        index.name_words.push_back(std::move(name));
    }

    for (const Procedure& procedure : model.procedures) {
        index.input_signatures[input_signature(procedure.inputs, true)].push_back(procedure.key);
        InputSignature full = input_signature(procedure.inputs, false);
        // Appended after the sort, this closing pair marks a signature of all inputs, keeping it
        // apart from one of required inputs only, even when every input is required.
        full.emplace_back("*", "all");
        index.input_signatures[full].push_back(procedure.key);
    }
    return index;
}

// The handle shares ownership, so an index a caller still holds outlives its removal from the
// cache.
SearchIndexHandle search_index(const Model& model) {
    const uint64_t serial = model.serial.value();
    const uint64_t fingerprint = model_fingerprint(model);
    {
        std::lock_guard lock(cache_lock);
        for (const CachedIndex& record : cache())
            if (record.serial == serial && record.fingerprint == fingerprint) return record.index;
    }
    // Built outside the lock: two threads that miss at once both build, and later look-ups find the
    // older record.
    auto index = std::make_shared<const SearchIndex>(build_search_index(model));
    std::lock_guard lock(cache_lock);
    std::vector<CachedIndex>& records = cache();
    // Room is made before the new record is added, and the record added first goes, however
    // recently it was used, since a hit does not reorder the records.
    if (records.size() >= search_index_cache_size) records.erase(records.begin());
    records.push_back({serial, fingerprint, index});
    return index;
}

}  // namespace tal::ask
