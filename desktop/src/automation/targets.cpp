#include "automation/targets.hpp"

#include <fmt/format.h>

#include "tal/text.hpp"

namespace talvio {

namespace {

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char32_t c : tal::text::code_points(text)) {
        if (tal::text::is_white_space(c)) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            tal::text::append_utf8(word, c);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace

tal::Result<size_t> pick_target(const Target& target, const std::vector<std::string>& titles) {
    if (const uint64_t* n = std::get_if<uint64_t>(&target)) {
        if (*n >= 1 && *n <= titles.size()) return size_t(*n - 1);
        return tal::PyError{tal::ErrorKind::Other, fmt::format("there is no number {}: {} on screen", *n, titles.size())};
    }
    const std::string& title = std::get<std::string>(target);
    const std::string wanted = tal::text::to_lower(title);
    std::vector<std::string> lowered;
    for (const std::string& t : titles) lowered.push_back(tal::text::to_lower(t));
    for (size_t i = 0; i < lowered.size(); ++i)
        if (lowered[i] == wanted) return i;
    const std::vector<std::string> words = words_of(wanted);
    for (size_t i = 0; i < lowered.size(); ++i) {
        bool all = true;
        for (const std::string& w : words) all = all && lowered[i].find(w) != std::string::npos;
        if (all) return i;
    }
    return tal::PyError{tal::ErrorKind::Other, fmt::format("nothing titled \"{}\" on screen", title)};
}

}  // namespace talvio
