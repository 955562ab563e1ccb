// Compiling Python patterns into their four PCRE2 programs, and the per-thread pattern cache.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <fmt/format.h>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pyre/engine.hpp"
#include "tal/pyre.hpp"

namespace tal::pyre {

namespace detail {

PyError engine_error(int code) {
    PCRE2_UCHAR buffer[256];
    int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    std::string text = length > 0 ? std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length))
                                  : fmt::format("error {}", code);
    return PyError{ErrorKind::Other, fmt::format(msg::error_template, text)};
}

}  // namespace detail

namespace {

// UTF and UCP make \d \w \s \b Unicode-aware as in Python. Line feed is the only newline, so `.`
// and `(?m)^` see lines as Python does, and ALT_CIRCUMFLEX lets `(?m)^` match after a final line
// feed, as Python's does. \C could split a character, which would break every character position.
constexpr uint32_t compile_options = PCRE2_UTF | PCRE2_UCP | PCRE2_ALT_CIRCUMFLEX | PCRE2_NEVER_BACKSLASH_C;

struct ContextDeleter {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};

pcre2_compile_context* compile_context() {
    thread_local std::unique_ptr<pcre2_compile_context, ContextDeleter> context = [] {
        std::unique_ptr<pcre2_compile_context, ContextDeleter> made(pcre2_compile_context_create(nullptr));
        if (made) pcre2_set_newline(made.get(), PCRE2_NEWLINE_LF);
        return made;
    }();
    return context.get();
}

Result<pcre2_code*> compile_program(const std::string& text) {
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), compile_options,
                                     &error_code, &error_offset, compile_context());
    if (code == nullptr) return detail::engine_error(error_code);
    return code;
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using PatternCache = std::unordered_map<std::string, PatternRef, TextHash, std::equal_to<>>;

PatternCache& pattern_cache() {
    thread_local PatternCache cache;
    return cache;
}

}  // namespace

CompiledPattern::~CompiledPattern() {
    for (pcre2_code* code : m_programs) pcre2_code_free(code);
}

std::optional<std::size_t> CompiledPattern::group_index(std::string_view name) const {
    for (const NamedGroup& group : m_named_groups)
        if (group.name == name) return group.index;
    return std::nullopt;
}

Result<PatternRef> CompiledPattern::compile(std::string_view text) {
    std::string translated = TRY(translate_pattern(text));
    // Built through a plain pointer: the constructor is private to make_shared.
    std::shared_ptr<CompiledPattern> pattern(new CompiledPattern());
    const std::string sources[4] = {
        translated,
        "\\A(?:" + translated + ")",
        "\\A(?:" + translated + ")\\z",
        "(?:" + translated + ")\\z",
    };
    for (int i = 0; i < 4; ++i) pattern->m_programs[i] = TRY(compile_program(sources[i]));

    const pcre2_code* search = pattern->m_programs[0];
    uint32_t capture_count = 0;
    pcre2_pattern_info(search, PCRE2_INFO_CAPTURECOUNT, &capture_count);
    pattern->m_group_count = capture_count;

    uint32_t name_count = 0;
    uint32_t entry_size = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(search, PCRE2_INFO_NAMECOUNT, &name_count);
    pcre2_pattern_info(search, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
    pcre2_pattern_info(search, PCRE2_INFO_NAMETABLE, &table);
    for (uint32_t i = 0; i < name_count; ++i) {
        // Each entry: the group number in two bytes, most significant first, then the name and a NUL.
        PCRE2_SPTR entry = table + static_cast<std::size_t>(i) * entry_size;
        std::size_t index = (static_cast<std::size_t>(entry[0]) << 8) | entry[1];
        pattern->m_named_groups.push_back(NamedGroup{std::string(reinterpret_cast<const char*>(entry + 2)), index});
    }
    // PCRE2 sorts its table by name; Python lists groups by index.
    std::sort(pattern->m_named_groups.begin(), pattern->m_named_groups.end(),
              [](const NamedGroup& a, const NamedGroup& b) { return a.index < b.index; });
    pattern->m_text.assign(text);
    return PatternRef(std::move(pattern));
}

Result<PatternRef> compile_pattern(std::string_view text) {
    PatternCache& cache = pattern_cache();
    if (auto found = cache.find(text); found != cache.end()) return found->second;
    PatternRef pattern = TRY(CompiledPattern::compile(text));
    cache.insert_or_assign(std::string(text), pattern);
    return pattern;
}

}  // namespace tal::pyre
