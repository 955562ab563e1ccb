// Pattern and Match values over tal::pyre: the per-thread cache of Pattern values, match objects
// and their methods, the pattern methods, findall and the module-level re calls.
#include "tal/py/re_values.hpp"

#include "tal/py/builtin_messages.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/repr.hpp"

#include <string>
#include <unordered_map>

namespace tal::py {

namespace {

const std::string& str_text(const PyValue& v) { return v.as<PyStr>().text; }
// The downcast holds because compile_pattern_value wraps a PyPattern under Kind::Pattern. A
// Pattern value holding another class derived from CompiledPattern would break it.
const pyre::PatternRef& pattern_ref(const PyValue& v) {
    return static_cast<PyPattern&>(v.as<CompiledPattern>()).pattern;
}
// Rests on the same rule as pattern_ref: a Match value must hold the PyMatch that make_match_value
// creates.
PyMatch& match_of(const PyValue& v) { return static_cast<PyMatch&>(v.as<MatchObject>()); }

// Only a group that took no part in the match yields `absent`; a group that matched the empty
// string still yields an empty str.
PyValue optional_str(std::optional<std::string> text, const PyValue& absent) {
    return text ? make_str(std::move(*text)) : absent;
}

// A group key as the regular-expression layer reads it; nothing for a key of another kind.
std::optional<pyre::GroupKey> group_key(const PyValue& key) {
    if (key.is(Kind::Str)) return pyre::GroupKey(str_text(key));
    // Bool and BigInt are kinds of their own, so neither is accepted as a group number.
    if (key.is(Kind::Int)) return pyre::GroupKey(key.as_int());
    return std::nullopt;
}

// The byte offset of character position `pos` of a str, clamped into the text as the regular
// expression layer clamps it; the str's kept index makes this O(1) for ASCII.
size_t byte_position(const PyStr& str, int64_t pos) {
    // Handled before the cast, which would turn a position of -1 into a huge offset.
    if (pos <= 0) return 0;
    return str.byte_offset(static_cast<size_t>(pos));
}

// Without arguments the span is that of group 0, the whole match. The match data holds byte
// offsets, and they become character positions only here.
PyResult<pyre::CharSpan> span_of(const PyMatch& m, std::span<const PyValue> args) {
    pyre::GroupKey key(int64_t{0});
    if (!args.empty()) {
        std::optional<pyre::GroupKey> k = group_key(args[0]);
        if (!k) return pyre::group_index_error(-1);
        key = std::move(*k);
    }
    std::size_t index = TRY(pyre::match_group_index(m.data, key));
    const auto& span = m.data.groups[index];
    // A group that took no part has no offsets, and its start and end are both reported as -1.
    if (!span) return pyre::CharSpan{-1, -1};
    const PyStr& subject = m.subject.as<PyStr>();
    // In the subject "éa", where é takes two bytes, a match of "a" covers bytes 2 to 3 but is
    // reported as characters 1 to 2.
    return pyre::CharSpan{static_cast<int64_t>(subject.char_index(span->start)),
                          static_cast<int64_t>(subject.char_index(span->end))};
}

PyError missing_text(std::string_view name) { return type_error(fill(msg::pattern_call_arguments, name)); }

// The pointer leads into the str object behind v and is good only while that value lives.
PyResult<const std::string*> text_argument(const PyValue& v) {
    if (!v.is(Kind::Str)) return type_error(std::string(msg::str_required));
    return &str_text(v);
}

// Arguments are the replacement, the text and an optional count. The text is checked first and the
// count next, so with several bad arguments the text's error is the one reported.
ValueResult pattern_sub(const pyre::PatternRef& pattern, std::span<const PyValue> args) {
    if (args.size() < 2) return missing_text("sub");
    const std::string* text = TRY(text_argument(args[1]));
    int64_t count = 0;
    if (args.size() > 2) count = TRY(to_i64(args[2]));
    const PyValue& repl = args[0];
    // Stays InvalidRepl when the replacement is neither a str nor a function, which leaves the
    // refusal to re_sub.
    pyre::SubRepl how = pyre::InvalidRepl{};
    if (repl.is(Kind::Str)) {
        how = std::string_view(str_text(repl));
    } else if (repl.is(Kind::Function)) {
        const PyValue& subject = args[1];
        // The callback holds references into args, and the string form above is a view of the
        // replacement's text, so both rely on args outliving the re_sub call.
        how = pyre::ReplaceFunction([&repl, &subject](const pyre::MatchData& m) -> Result<std::string> {
            // The function receives a full Match value over the same subject, so it can call
            // group() or span() on it.
            PyValue match = make_match_value(m, subject);
            // An error raised by the function is returned through re_sub and ends the
            // substitution.
            PyValue result = TRY(repl.as<PyFunction>().call(std::span<const PyValue>(&match, 1)));
            // The function need not return a str: an Int 5 is inserted as "5".
            return value_str(result);
        });
    }
    std::string out = TRY(pyre::re_sub(pattern, how, *text, count));
    return make_str(std::move(out));
}

ValueResult pattern_split(const pyre::PatternRef& pattern, std::span<const PyValue> args) {
    if (args.empty()) return missing_text("split");
    const std::string* text = TRY(text_argument(args[0]));
    int64_t maxsplit = 0;
    if (args.size() > 1) maxsplit = TRY(to_i64(args[1]));
    std::vector<std::optional<std::string>> pieces = TRY(pyre::re_split(pattern, *text, maxsplit));
    ValueVector out;
    out.reserve(pieces.size());
    // A piece can be missing when it stands for a group that took no part; it becomes None, so the
    // list keeps its positions.
    for (auto& piece : pieces) out.push_back(optional_str(std::move(piece), PyValue()));
    return make_list(std::move(out));
}

ValueResult pattern_findall(const pyre::PatternRef& pattern, std::span<const PyValue> args) {
    if (args.empty()) return missing_text("findall");
    // Only the check matters here. re_findall verifies the kind with TAL_VERIFY, so a wrong
    // argument has to be turned into a type error before that call.
    TRY(text_argument(args[0]));
    int64_t pos = 0;
    if (args.size() > 1) pos = TRY(to_i64(args[1]));
    std::optional<int64_t> endpos = TRY(int_argument(args));
    return re_findall(pattern, args[0], pos, endpos);
}

// Serves match, search and fullmatch, which differ in the mode and in the name used for the
// missing-argument error.
ValueResult pattern_match(const pyre::PatternRef& pattern, std::string_view name, pyre::MatchMode mode,
                          std::span<const PyValue> args) {
    if (args.empty()) return missing_text(name);
    const std::string* text = TRY(text_argument(args[0]));
    int64_t pos = 0;
    if (args.size() > 1) pos = TRY(to_i64(args[1]));
    std::optional<int64_t> endpos;
    // A None end is the same as no end given, and the range then runs to the end of the text.
    if (args.size() > 2 && !args[2].is(Kind::None)) endpos = TRY(to_i64(args[2]));
    const PyStr& str = args[0].as<PyStr>();
    // Callers count in characters and the matcher in bytes: position 1 in "éa" is byte 2.
    pyre::ByteSpan range{byte_position(str, pos), endpos ? byte_position(str, *endpos) : text->size()};
    // A str that reports valid UTF-8 spares the matcher its own check of the text.
    pyre::TextCheck check = str.is_valid_utf8() ? pyre::TextCheck::KnownValid : pyre::TextCheck::Check;
    std::optional<pyre::MatchData> m = TRY(pyre::regex_match_bytes(pattern, mode, *text, range, check));
    // Finding no match is an ordinary result, None, and not an error.
    if (!m) return PyValue();
    return make_match_value(std::move(*m), args[0]);
}

}  // namespace

// The match keeps the searched value, because its offsets mean nothing without that text. The body
// must read the member `data`, as the parameter has already been moved from.
PyMatch::PyMatch(pyre::MatchData d, PyValue searched) : data(std::move(d)), subject(std::move(searched)) {
    groups.reserve(data.groups.size());
    for (const auto& g : data.groups) {
        if (g) groups.emplace_back(std::pair{g->start, g->end});
        else groups.emplace_back();
    }
    // Group 0 is dereferenced without a test; make_match_value has verified that it is present.
    start = data.groups[0]->start;
    end = data.groups[0]->end;
}

// The view points into the subject's text, so it must not outlive the match.
std::string_view PyMatch::searched_text() const { return str_text(subject); }

// The pattern text alone is the key, so one thread gets the same Pattern value back for equal
// texts.
ValueResult compile_pattern_value(std::string_view text) {
    // Values are per thread, so is this cache; the compiled programs are shared with the
    // regular-expression layer's own cache.
    thread_local std::unordered_map<std::string, PyValue> t_patterns;
    if (auto found = t_patterns.find(std::string(text)); found != t_patterns.end()) return found->second;
    // A text that fails to compile returns here, before anything is stored, so errors are not
    // cached.
    pyre::PatternRef pattern = TRY(pyre::compile_pattern(text));
    PyValue value = PyValue::adopt(Kind::Pattern, new PyPattern(std::move(pattern)));
    t_patterns.insert_or_assign(std::string(text), value);
    return value;
}

// The searched value must be the very str the data was matched against, since its byte offsets are
// used on that text without further checks.
PyValue make_match_value(pyre::MatchData data, const PyValue& searched) {
    TAL_VERIFY(searched.is(Kind::Str) && !data.groups.empty() && data.groups[0].has_value());
    return PyValue::adopt(Kind::Match, new PyMatch(std::move(data), searched));
}

// A key that is neither a str nor an Int gives the same kind of error as a group that does not
// exist. A group that took no part gives None.
ValueResult match_group_value(const PyValue& match, const PyValue& key) {
    const PyMatch& m = match_of(match);
    std::optional<pyre::GroupKey> k = group_key(key);
    if (!k) return pyre::group_index_error(-1);
    std::optional<std::string> text = TRY(pyre::match_group_value(m.data, str_text(m.subject), *k));
    return optional_str(std::move(text), PyValue());
}

ValueResult match_method(const PyValue& match, std::string_view name, std::span<const PyValue> args) {
    const PyMatch& m = match_of(match);
    const std::string& s = str_text(m.subject);
    if (name == "group") {
        if (args.empty()) return match_group_value(match, make_int(0));
        // One key gives the bare value, while two or more give a tuple.
        if (args.size() == 1) return match_group_value(match, args[0]);
        ValueVector values;
        values.reserve(args.size());
        // The first key that names no group ends the whole call with its error.
        for (const PyValue& key : args) values.push_back(TRY(match_group_value(match, key)));
        return make_tuple(std::move(values));
    }
    if (name == "groups" || name == "groupdict") {
        // The optional argument replaces None for groups that took no part.
        PyValue absent = args.empty() ? PyValue() : args[0];
        if (name == "groups") {
            ValueVector values;
            for (auto& text : pyre::match_groups(m.data, s)) values.push_back(optional_str(std::move(text), absent));
            return make_tuple(std::move(values));
        }
        std::vector<ValuePair> entries;
        for (auto& [group, text] : pyre::match_groupdict(m.data, s))
            entries.emplace_back(make_str(group), optional_str(std::move(text), absent));
        return make_dict(std::move(entries));
    }
    if (name == "start" || name == "end" || name == "span") {
        // All three names go through the same lookup, so start and end report the same character
        // positions as span.
        pyre::CharSpan span = TRY(span_of(m, args));
        if (name == "start") return make_int(span.start);
        if (name == "end") return make_int(span.end);
        return make_tuple({make_int(span.start), make_int(span.end)});
    }
    return unsupported(fill(pyre::msg::match_method, name));
}

// "compile" is not known here: re_module_call answers it before coming to this function.
ValueResult re_method(const PyValue& pattern, std::string_view name, std::span<const PyValue> args) {
    const pyre::PatternRef& p = pattern_ref(pattern);
    if (name == "sub") return pattern_sub(p, args);
    if (name == "split") return pattern_split(p, args);
    if (name == "findall") return pattern_findall(p, args);
    if (name == "match") return pattern_match(p, name, pyre::MatchMode::Match, args);
    if (name == "search") return pattern_match(p, name, pyre::MatchMode::Search, args);
    if (name == "fullmatch") return pattern_match(p, name, pyre::MatchMode::Fullmatch, args);
    return unsupported(fill(msg::unknown_pattern_method, name));
}

// Each row of `found` belongs to one match. The caller must already have checked that text is a
// str.
ValueResult re_findall(const pyre::PatternRef& pattern, const PyValue& text, int64_t pos,
                       std::optional<int64_t> endpos) {
    TAL_VERIFY(text.is(Kind::Str));
    std::vector<std::vector<std::string>> found = TRY(pyre::re_findall(pattern, str_text(text), pos, endpos));
    ValueVector out;
    out.reserve(found.size());
    // The shape depends on the pattern, not on the matches: two or more groups give a tuple per
    // match, fewer give a plain str. So (a)(b) on "abab" gives [('a', 'b'), ('a', 'b')].
    bool tuples = pattern->group_count() >= 2;
    for (auto& texts : found) {
        if (!tuples) {
            out.push_back(make_str(std::move(texts.at(0))));
            continue;
        }
        ValueVector items;
        items.reserve(texts.size());
        for (auto& t : texts) items.push_back(make_str(std::move(t)));
        out.push_back(make_tuple(std::move(items)));
    }
    return make_list(std::move(out));
}

// The pattern may be given as text or as an already compiled value, and args holds what follows it
// in the call. Text goes through the per-thread cache, so repeated module-level calls do not build
// a new value each time.
ValueResult re_module_call(std::string_view name, const PyValue& pattern, std::span<const PyValue> args) {
    PyValue compiled;
    if (pattern.is(Kind::Pattern)) compiled = pattern;
    else if (pattern.is(Kind::Str)) compiled = TRY(compile_pattern_value(str_text(pattern)));
    else return type_error(std::string(msg::str_required));
    // Returned before any look at args, so further arguments to compile have no effect here.
    if (name == "compile") return compiled;
    return re_method(compiled, name, args);
}

// Looks only at the third argument, the end position. Absent and None both give an empty optional,
// which is a success and distinct from an error. An integer too big for 64 bits gets its own
// message, apart from a value that is no integer.
PyResult<std::optional<int64_t>> int_argument(std::span<const PyValue> args) {
    if (args.size() <= 2 || args[2].is(Kind::None)) return std::optional<int64_t>();
    const PyValue& v = args[2];
    if (v.is_small_int()) return std::optional<int64_t>(v.as_int());
    if (v.is(Kind::BigInt)) return unsupported(std::string(msg::integer_beyond_64_bits));
    return type_error(std::string(msg::integer_required));
}

}  // namespace tal::py
