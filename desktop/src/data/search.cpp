/*
 * Runs a text query through a ranking function and turns the JSON it returns into sorted search
 * hits. search_model supplies the engine's ranking; search_model_with accepts any other. Each hit
 * takes its title and topic from the index where the key is listed there. The last result is kept
 * in a memo shared by the whole process and guarded by a lock. Two further helpers turn JSON
 * values into form texts and string lists.
 */
#include "data/search.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/identity.hpp"
#include "bio/lib.hpp"
#include "data/index.hpp"
#include "tal/ask.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

using tal::json::Value;

// Holds a single result, so each new query replaces the one before. The lock guards all other
// fields, and `query` is stored with its leading white space removed.
struct SearchMemo {
    std::mutex lock;
    bool filled = false;
    std::string query;
    size_t limit = 0;
    std::vector<SearchHit> hits;
};

SearchMemo& search_memo() {
    static SearchMemo memo;
    return memo;
}

// The length of a leading number: optional sign, digits and "." with at least one digit, then an
// optional exponent with at least one digit; 0 when the text does not start with one.
size_t number_prefix(std::string_view s) {
    // Traced on "-1.5e3 mM": the sign and digits bring i to 4, the exponent takes it to 6, and 6
    // is returned. For "5 mM" it is 1.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && (tal::text::is_digit(s[i]) || s[i] == '.')) {
        if (tal::text::is_digit(s[i])) ++digits;
        ++i;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // j looks ahead so that i moves past the exponent only once a digit has been found in it.
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t exp_digits = 0;
        while (j < s.size() && tal::text::is_digit(s[j])) ++j, ++exp_digits;
        if (exp_digits == 0) return 0;  // "12e kg" is no number followed by a unit
        i = j;
    }
    return i;
}

bool is_scalar(const Value& v) { return v.is_null() || v.is_bool() || v.is_number() || v.is_string(); }

}  // namespace

// Returns JSON text, which search_model_with parses; the signature lets it be passed as a Ranking.
std::string engine_ranking(std::string_view query, size_t limit) {
    return tal::ask::search_capabilities(bio::model_entry(), query, limit);
}

// The index has the last word: `name` and `topic` are used only when it does not list the key
// under this model. If `name` is empty as well, the key itself becomes the name.
SearchHit make_search_hit(std::string_view model, std::string_view key, std::string_view name, std::string_view topic,
                          float score) {
    SearchHit hit;
    hit.key = std::string(key);
    hit.score = score;
    const IndexModel* row = find_index_model(load_model_index(), model);
    auto place = row ? find_capability(*row, key) : std::nullopt;
    if (place) {
        hit.name = place->triple->title;
        hit.topic = place->topic->name;
    } else {
        hit.name = std::string(name.empty() ? key : name);
        hit.topic = std::string(topic);
    }
    // Without a row in the index, the plain model id is shown.
    hit.model_display = row ? row->display : std::string(model);
    // The id must outlive the hit: the built-in model's constant, or the id of the index's row.
    if (model == model_id) hit.model_id = model_id;
    else if (row) hit.model_id = row->id;
    return hit;
}

// The old limit may stay, because it is not looked at while `filled` is false.
void clear_search_memo() {
    SearchMemo& memo = search_memo();
    std::lock_guard guard(memo.lock);
    memo.filled = false;
    memo.query.clear();
    memo.hits.clear();
}

// The memo is keyed by query and limit but not by ranking, so to get fresh hits from another
// ranking for the same query, call clear_search_memo first. A blank query returns early and leaves
// the memo alone.
std::vector<SearchHit> search_model_with(const Ranking& ranking, std::string_view query, size_t limit) {
    if (tal::text::trim(query).empty()) return {};
    // Only leading white space goes: "km" and " km" share a memo entry, while "km " is a different
    // query.
    std::string used(tal::text::trim_start(query));
    SearchMemo& memo = search_memo();
    {
        // The lock is released before the ranking runs, so a long search does not block other
        // callers. Two threads may then compute at the same time, and the later one to finish
        // fills the memo.
        std::lock_guard guard(memo.lock);
        if (memo.filled && memo.query == used && memo.limit == limit) return memo.hits;
    }
    bio::bundled_model();
    std::string text = ranking(used, limit);
    std::vector<SearchHit> hits;
    auto parsed = tal::json::parse(text);
    // Text that does not parse or is not an array leaves the hits empty, and that empty result is
    // remembered too.
    if (parsed.ok() && parsed.value->is_array()) {
        for (const Value& item : parsed.value->items()) {
            const Value* key = item.find("key");
            if (!key || !key->is_string()) continue;
            float score = 0.0f;
            if (const Value* s = item.find("score"); s && s->is_number()) {
                auto x = tal::parse_decimal_literal(s->text());
                // A score that is missing or not finite stays 0. A NaN would break the ordering
                // that the sort below relies on.
                if (x && std::isfinite(*x)) score = float(*x);
            }
            const Value* name = item.find("name");
            const Value* topic = item.find("topic");
            hits.push_back(make_search_hit(model_id, key->text(), name && name->is_string() ? name->text() : "",
                                           topic && topic->is_string() ? topic->text() : "", score));
        }
    }
    // Ties are settled by model id and then key, so the order does not depend on the ranking's
    // output: b and a at 0.9 and c at 0.5 come out as a, b, c.
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.model_id != b.model_id) return a.model_id < b.model_id;
        return a.key < b.key;
    });
    // Cutting after the sort drops the lowest hits, not merely the last ones returned.
    if (hits.size() > limit) hits.resize(limit);
    {
        std::lock_guard guard(memo.lock);
        memo.filled = true;
        memo.query = used;
        memo.limit = limit;
        memo.hits = hits;
    }
    return hits;
}

std::vector<SearchHit> search_model(std::string_view query, size_t limit) {
    return search_model_with(engine_ranking, query, limit);
}

// Returns a value text and a unit text. Only a string can yield a unit: "5 mM" gives "5" and "mM",
// while "5mM" stays whole because no white space follows the number.
std::pair<std::string, std::string> json_value_text(const Value& value) {
    switch (value.type()) {
    case tal::json::Type::Null: return {"", ""};
    case tal::json::Type::Bool: return {value.as_bool() ? "true" : "false", ""};
    case tal::json::Type::Number: return {value.text(), ""};
    case tal::json::Type::String: {
        std::string_view s = tal::text::trim(value.text());
        size_t n = number_prefix(s);
        // The text is trimmed, so white space right after the number leaves a non-empty unit.
        if (n > 0 && n < s.size() && tal::text::is_white_space(tal::text::decode_at(s, n).code_point))
            return {std::string(s.substr(0, n)), std::string(tal::text::trim(s.substr(n)))};
        return {std::string(s), ""};
    }
    case tal::json::Type::Array: {
        const auto& items = value.items();
        // An array of plain values becomes a comma list: [1, "a"] gives "1, a", with strings
        // unquoted. An empty array passes the test too and gives an empty text. One nested array
        // or object makes the whole value come out as JSON.
        if (std::all_of(items.begin(), items.end(), is_scalar)) {
            std::string out;
            for (size_t i = 0; i < items.size(); ++i) {
                if (i) out += ", ";
                out += items[i].is_string() ? items[i].text() : tal::json::write(items[i]);
            }
            return {out, ""};
        }
        return {tal::json::write(value), ""};
    }
    case tal::json::Type::Object: return {tal::json::write(value), ""};
    }
    return {"", ""};
}

// Items of other types are dropped without a fault: ["a", 1, "b"] gives a and b. A value that is
// not an array gives an empty list.
std::vector<std::string> string_items(const Value& value) {
    std::vector<std::string> out;
    if (!value.is_array()) return out;
    for (const Value& item : value.items())
        if (item.is_string()) out.push_back(item.text());
    return out;
}

}  // namespace talvio
