#include "procedures/sequence_check.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/validators.hpp"
#include "tables/table_slot.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/compare.hpp"
#include "tal/py/format_value.hpp"
#include "tal/py/methods.hpp"
#include "tal/py/ops.hpp"
#include "tal/py/re_values.hpp"
#include "tal/text.hpp"

namespace bio {

using tal::py::Kind;
using tal::py::make_str;
using tal::py::PyValue;
using tal::py::ValueResult;

namespace {

ValueResult build_amino_acids() { return make_str("ACDEFGHIKLMNPQRSTVWY"); }

// The name's text form followed by the phrase, as a str value for require.
ValueResult message(const PyValue& name, std::string_view phrase) {
    std::string text = TRY(tal::py::format_value(name, ""));
    text += phrase;
    return make_str(std::move(text));
}

struct KindRule {
    std::string_view kind;
    std::string_view pattern;  // empty: built from AMINO_ACIDS at each call
    std::string_view phrase;
};

// Tried in this order; a kind equal to none of them takes the letters-only rule.
constexpr std::array<KindRule, 4> kind_rules = {{
    {kind::dna, "[ACGT]+", msg::dna_sequence},
    {kind::rna, "[ACGU]+", msg::rna_sequence},
    {kind::nuc, "[ACGT]+|[ACGU]+", msg::nucleic_sequence},
    {kind::protein, "", msg::protein_sequence},
}};
constexpr KindRule letters_rule = {kind::any, "[A-Z]+", msg::letters_only};

// Which of the 128 ASCII bytes a class holds.
using Members = std::array<bool, 128>;

// The letters of a class written as the patterns above write theirs: capital letters A to Z and
// ranges of them ("A-Z"). Anything else in it (another character, a range of other kinds) is for
// the regular expression to read, so nothing is read here that it would read otherwise.
std::optional<Members> class_letters(std::string_view members) {
    Members letters{};
    for (size_t i = 0; i < members.size(); ++i) {
        const char c = members[i];
        if (!tal::text::is_ascii_upper(static_cast<unsigned char>(c))) return std::nullopt;
        if (i + 2 < members.size() && members[i + 1] == '-') {
            const char last = members[i + 2];
            if (!tal::text::is_ascii_upper(static_cast<unsigned char>(last)) || last < c) return std::nullopt;
            for (char l = c; l <= last; ++l) letters[static_cast<size_t>(l)] = true;
            i += 2;
        } else {
            letters[static_cast<size_t>(c)] = true;
        }
    }
    return letters;
}

// fullmatch of "[...]+" or "[...]+|[...]+" over an ASCII text, in one pass over its bytes: the
// text is not empty and each of its bytes is a member of one class throughout. Nothing when the
// pattern is not of that form or the text not ASCII: the regular expression then decides.
std::optional<bool> fullmatch_of_classes(std::string_view pattern, std::string_view text) {
    if (!tal::text::is_ascii(text)) return std::nullopt;
    std::vector<Members> classes;
    for (size_t at = 0; at <= pattern.size();) {
        if (pattern.compare(at, 1, "[") != 0) return std::nullopt;
        const size_t close = pattern.find("]+", at);
        if (close == std::string_view::npos) return std::nullopt;
        std::optional<Members> letters = class_letters(pattern.substr(at + 1, close - at - 1));
        if (!letters) return std::nullopt;
        classes.push_back(*letters);
        at = close + 2;
        if (at == pattern.size()) break;
        if (pattern[at] != '|') return std::nullopt;
        ++at;
    }
    if (text.empty()) return false;
    for (const Members& letters : classes) {
        // Every byte is ASCII, so each indexes the table.
        if (std::all_of(text.begin(), text.end(), [&](char c) { return letters[static_cast<unsigned char>(c)]; }))
            return true;
    }
    return false;
}

}  // namespace

ValueResult AMINO_ACIDS() { return tables::read_table<build_amino_acids>(); }

ValueResult check_sequence(const PyValue& seq, const PyValue& name, const PyValue& kind) {
    // Nothing is stripped: white space stays in the text and fails the alphabet.
    bool is_text = seq.is(Kind::Str) && tal::py::truth_value(seq);
    TRY(require(tal::py::make_bool(is_text), TRY(message(name, msg::sequence_of_letters))));
    PyValue upper = TRY(tal::py::call_method(seq, "upper", {}));

    // The length is checked before the letters, so an over-long text reports its length.
    PyValue length = TRY(tal::py::builtin_len(upper));
    bool short_enough = TRY(tal::py::less_equal(length, tal::py::make_int(max_sequence_letters)));
    TRY(require(tal::py::make_bool(short_enough), TRY(message(name, msg::too_many_letters))));

    const KindRule* rule = &letters_rule;
    for (const KindRule& r : kind_rules) {
        if (tal::py::values_equal(kind, make_str(std::string(r.kind)))) {
            rule = &r;
            break;
        }
    }
    PyValue pattern;
    if (rule->pattern.empty()) {
        PyValue amino_acids = TRY(AMINO_ACIDS());
        PyValue open = TRY(tal::py::add_values(make_str("["), amino_acids));
        pattern = TRY(tal::py::add_values(open, make_str("]+")));
    } else {
        pattern = make_str(std::string(rule->pattern));
    }
    const std::string& upper_text = upper.as<tal::py::PyStr>().text;
    std::optional<bool> matched = fullmatch_of_classes(pattern.as<tal::py::PyStr>().text, upper_text);
    if (!matched) {
        const PyValue subject[] = {upper};
        PyValue match = TRY(tal::py::re_module_call("fullmatch", pattern, subject));
        matched = !tal::py::is_same(match, PyValue());
    }
    TRY(require(tal::py::make_bool(*matched), TRY(message(name, rule->phrase))));
    return upper;
}

ValueResult check_sequence(const PyValue& seq, std::string_view name, std::string_view kind) {
    return check_sequence(seq, make_str(std::string(name)), make_str(std::string(kind)));
}

}  // namespace bio
