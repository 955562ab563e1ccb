#pragma once
// py/re_values: the Pattern and Match values over the regular-expression layer (tal/pyre.hpp), the
// methods of both, findall and the module-level re.<name>(pattern, ...) calls. Patterns come only
// from the model's own code; one that fails to compile is an Other "re.error: ..." value.
#include "tal/py/objects.hpp"
#include "tal/pyre.hpp"

#include <optional>
#include <span>
#include <string_view>

namespace tal::py {

// The object of the Pattern kind.
struct PyPattern final : CompiledPattern {
    explicit PyPattern(pyre::PatternRef p) : CompiledPattern(p->text()), pattern(std::move(p)) {
        group_count = pattern->group_count();
    }
    pyre::PatternRef pattern;
};

// The object of the Match kind: the spans of one match and the str it was found in.
struct PyMatch final : MatchObject {
    PyMatch(pyre::MatchData d, PyValue searched);
    std::string_view searched_text() const override;
    pyre::MatchData data;
    PyValue subject;  // the searched Str, shared; the base's own copy stays empty
};

// The per-thread cached compile: the same text on one thread gives the same Pattern value.
ValueResult compile_pattern_value(std::string_view text);
// A new Match value sharing the searched Str.
PyValue make_match_value(pyre::MatchData data, const PyValue& searched);

// m[k] and m.group(k): a Str key names a group, an Int key numbers it (a Bool is refused);
// Index for anything else; None for a group that did not take part.
ValueResult match_group_value(const PyValue& match, const PyValue& key);
ValueResult match_method(const PyValue& match, std::string_view name, std::span<const PyValue> args);

// The methods of a compiled pattern: sub, split, findall, match, search, fullmatch.
ValueResult re_method(const PyValue& pattern, std::string_view name, std::span<const PyValue> args);
// findall over [pos, endpos) in characters: Strs for fewer than two groups, Tuples otherwise.
ValueResult re_findall(const pyre::PatternRef& pattern, const PyValue& text, int64_t pos,
                       std::optional<int64_t> endpos);
// re.<name>(pattern, args...): pattern a Str (compiled) or a Pattern (used as it is).
ValueResult re_module_call(std::string_view name, const PyValue& pattern, std::span<const PyValue> args);

// The third argument as an optional end position: absent or None gives none, a Bool 0 or 1, an Int
// itself; Unsupported for a big integer, Type "an integer is required" for anything else.
PyResult<std::optional<int64_t>> int_argument(std::span<const PyValue> args);

}  // namespace tal::py
