#include "ui/text_fit.hpp"

#include <algorithm>
#include <cstdint>

#include "tal/figures/label_cut.hpp"
#include "tal/text.hpp"

namespace talvio {

namespace {

size_t next_char_end(std::string_view text, size_t at) { return at + tal::text::decode_at(text, at).length; }

// A unit or a count's noun after a number is short; longer words may go to the next line.
constexpr size_t longest_bound_word = 8;

// "12", "-0.5", "1.5e-3", "3,000", "2×10^5": digits with the signs and marks a number is written with.
bool is_number_word(std::string_view word) {
    bool digit = false;
    for (size_t i = 0; i < word.size();) {
        const char32_t c = tal::text::decode_at(word, i).code_point;
        i = next_char_end(word, i);
        if (tal::text::is_decimal_digit(c)) {
            digit = true;
            continue;
        }
        const bool mark = c == '.' || c == ',' || c == '-' || c == '+' || c == 'e' || c == 'E' || c == U'\u2212' ||
                          c == U'\u00d7' || c == '^';
        if (!mark) return false;
    }
    // A trailing mark is punctuation that ends a clause ("0.30103,"): the next word is free.
    const char last = word.empty() ? '0' : word.back();
    return digit && last >= '0' && last <= '9';
}

// A unit written after a number: starts with a letter or a unit sign and is short.
bool is_bound_word(std::string_view word) {
    if (word.empty() || tal::text::char_count(word) > longest_bound_word) return false;
    const char32_t c = tal::text::decode_at(word, 0).code_point;
    return tal::text::is_alphabetic(c) || c == U'\u00b0' || c == '%' || c == U'\u00b5' || c == U'\u03bc';
}

// The words of one paragraph joined into the runs that must stay on one line.
std::vector<std::string_view> unbreakable_runs(std::string_view paragraph) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < paragraph.size()) {
        size_t space = paragraph.find(' ', at);
        if (space == std::string_view::npos) space = paragraph.size();
        if (space > at) words.push_back(paragraph.substr(at, space - at));
        at = space + 1;
    }
    std::vector<std::string_view> runs;
    for (size_t i = 0; i < words.size(); ++i) {
        if (!runs.empty() && i > 0 && is_number_word(words[i - 1]) && is_bound_word(words[i])) {
            // Both views point into the paragraph, so the run grows to cover the word after it.
            const char* begin = runs.back().data();
            runs.back() = std::string_view(begin, size_t(words[i].data() + words[i].size() - begin));
            continue;
        }
        runs.push_back(words[i]);
    }
    return runs;
}
template <class = void>
std::vector<std::string_view> unbreakable_runs(std::string&&) = delete;

// A run wider than a line, cut into pieces: after the last hyphen that fits, so a compound name
// ("Hardy-Weinberg", "Neighbour-joining") parts where it is written apart, else between characters;
// the last piece stays open.
std::vector<std::string> cut_run(std::string_view run, float limit,
                                 const std::function<float(std::string_view)>& measure) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < run.size()) {
        size_t end = next_char_end(run, start);  // at least one character per piece
        while (end < run.size()) {
            size_t next = next_char_end(run, end);
            if (measure(run.substr(start, next - start)) > limit) break;
            end = next;
        }
        if (end < run.size()) {
            const size_t hyphen = run.substr(start, end - start).rfind('-');
            if (hyphen != std::string_view::npos && hyphen > 0) end = start + hyphen + 1;
        }
        pieces.emplace_back(run.substr(start, end - start));
        start = end;
    }
    return pieces;
}

void wrap_paragraph(std::string_view paragraph, float limit, const std::function<float(std::string_view)>& measure,
                    std::vector<std::string>& lines) {
    std::vector<std::string> packed = pack_words(unbreakable_runs(paragraph), limit, LongWords::Cut, measure);
    if (packed.empty()) packed.emplace_back();  // an empty paragraph is an empty line
    for (std::string& line : packed) lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> pack_words(const std::vector<std::string_view>& words, float limit, LongWords long_words,
                                    const std::function<float(std::string_view)>& measure) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::string_view word : words) {
        if (open) {
            std::string longer = line + " " + std::string(word);
            if (measure(longer) <= limit) {
                line = std::move(longer);
                continue;
            }
            lines.push_back(std::move(line));
            line.clear();
            open = false;
        }
        open = true;
        // A kept word is never measured alone: it takes the line whatever its width.
        if (long_words == LongWords::Keep || measure(word) <= limit) {
            line = std::string(word);
            continue;
        }
        std::vector<std::string> pieces = cut_run(word, limit, measure);
        for (size_t i = 0; i + 1 < pieces.size(); ++i) lines.push_back(std::move(pieces[i]));
        line = std::move(pieces.back());
    }
    if (open) lines.push_back(std::move(line));
    return lines;
}

float widest_run(std::string_view text, const std::function<float(std::string_view)>& measure) {
    float widest = 0;
    size_t at = 0;
    while (at <= text.size()) {
        size_t newline = text.find('\n', at);
        if (newline == std::string_view::npos) newline = text.size();
        for (std::string_view run : unbreakable_runs(text.substr(at, newline - at)))
            widest = std::max(widest, measure(run));
        at = newline + 1;
    }
    return widest;
}

std::string fit_one_line(std::string_view text, float max_width,
                         const std::function<float(std::string_view)>& measure) {
    const float limit = std::max(max_width, min_line_width);
    const size_t newline = text.find('\n');
    const std::string_view row = text.substr(0, newline);
    const auto width = [&](std::string_view t) { return double(measure(t)); };
    // A first line with more after it is marked as going on, even where it fits.
    if (newline != std::string_view::npos) return tal::cut_to_width(std::string(row) + "\u2026", limit, width);
    return tal::cut_to_width(row, limit, width);
}

std::vector<std::string> wrap_lines(std::string_view text, float max_width,
                                    const std::function<float(std::string_view)>& measure) {
    const float limit = std::max(max_width, min_line_width);
    std::vector<std::string> lines;
    size_t at = 0;
    while (true) {
        const size_t newline = text.find('\n', at);
        wrap_paragraph(text.substr(at, newline == std::string_view::npos ? std::string_view::npos : newline - at),
                       limit, measure, lines);
        if (newline == std::string_view::npos) break;
        at = newline + 1;
    }
    return lines;
}

std::string fit_at_word(std::string_view text, float max_width, const std::function<float(std::string_view)>& measure) {
    const float limit = std::max(max_width, min_line_width);
    const auto width = [&](std::string_view t) { return double(measure(t)); };
    const size_t newline = text.find('\n');
    if (newline == std::string_view::npos) return tal::cut_at_word(text, limit, width);
    // A first line with more after it is marked as going on, even where it fits.
    const std::string_view line = text.substr(0, newline);
    if (measure(std::string(line) + "\u2026") <= limit) return std::string(line) + "\u2026";
    return tal::cut_at_word(line, limit, width);
}

std::vector<std::string> wrap_within(std::string_view text, float max_width, size_t max_lines,
                                     const std::function<float(std::string_view)>& measure) {
    std::vector<std::string> lines = wrap_lines(text, max_width, measure);
    const size_t fit = std::max<size_t>(1, max_lines);
    if (lines.size() <= fit) return lines;
    lines.resize(fit);
    // The ellipsis marks what the room leaves out, even where the last line ends a word early.
    // It ends after a whole word; a word alone too wide for it is cut between characters.
    const std::string last = std::move(lines.back());
    lines.back() = tal::words_fitting(last, " \u2026", std::max(max_width, min_line_width),
                                      [&](std::string_view t) { return double(measure(t)); });
    if (lines.back().empty()) lines.back() = fit_one_line(last + " \u2026", max_width, measure);
    return lines;
}

}  // namespace talvio
