#include "intent/page_moves.hpp"

#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <optional>

#include "action/arguments.hpp"
#include "action/state_keys.hpp"
#include "intent/numbers.hpp"
#include "intent/phrases.hpp"
#include "intent/reading.hpp"
#include "tal/num.hpp"
#include "tal/pystr.hpp"

namespace talvio::intent {

namespace {

namespace msg {
constexpr std::string_view no_capability = "no capability is open (open one first)";
constexpr std::string_view wait_too_long = "a wait is at most 10 minutes";
constexpr std::string_view wait_negative = "a wait is at least 0 seconds";
}  // namespace msg

constexpr std::string_view explanation_phrases[] = {"why",
                                                    "explain",
                                                    "explain it",
                                                    "explanation",
                                                    "explain this",
                                                    "what this means",
                                                    "what does it mean",
                                                    "explain the answer",
                                                    "what does this mean",
                                                    "show the explanation",
                                                    "show what this means",
                                                    "show me the explanation",
                                                    "what does the answer mean"};
constexpr std::string_view inputs_phrases[] = {"inputs",      "the inputs",      "inputs tab",
                                               "show inputs", "show the inputs", "show me the inputs"};
constexpr std::string_view figures_phrases[] = {"figures",          "the figures",        "figures tab",
                                                "show figures",     "show the plots",     "show the graphs",
                                                "show the figures", "show me the figures"};

// The tabs by other names: "show the form", "show the input tab", "open the explanation card". The
// figures' plurals name a tab only with "tab": without it they are the figures themselves.
constexpr std::string_view inputs_nouns[] = {"form", "input", "inputs", "parameters"};
constexpr std::string_view explanation_nouns[] = {"explanation"};
constexpr std::string_view figures_nouns[] = {"figures", "graphs", "plots"};
constexpr std::string_view tab_nouns[] = {"tab", "card"};

// [show | open | display] [me] [the] NOUN [tab | card], or [go | switch] to [the] NOUN [tab | card].
std::optional<Tab> tab_named(std::string_view text) {
    const std::vector<std::string> words = tal::pystr::str_split(text);
    size_t at = 0;
    if (at < words.size() && is_in(words[at], {"show", "open", "display"})) {
        ++at;
        if (at < words.size() && words[at] == "me") ++at;
    } else if (at + 1 < words.size() && is_in(words[at], {"go", "switch"}) && words[at + 1] == "to") {
        at += 2;
    }
    if (at < words.size() && words[at] == "the") ++at;
    if (at >= words.size()) return std::nullopt;
    const std::string& noun = words[at++];
    const bool tab_word = at < words.size() && is_in(words[at], tab_nouns);
    if (tab_word) ++at;
    if (at != words.size()) return std::nullopt;
    if (is_in(noun, inputs_nouns)) return Tab::Inputs;
    if (is_in(noun, explanation_nouns)) return Tab::Explanation;
    if (tab_word && is_in(noun, figures_nouns)) return Tab::Figures;
    return std::nullopt;
}

struct ScrollRow {
    std::vector<std::string_view> words;
    std::string_view region;
};
const std::vector<ScrollRow>& scroll_rows() {
    static const std::vector<ScrollRow> rows = {
        {{"navigation", "sidebar", "menu", "list"}, "navigation"},
        {{"inputs", "form"}, "inputs"},
        {{"answer", "result"}, "answer"},
        {{"explanation", "meaning"}, "explanation"},
        {{"home", "models", "cards"}, "home"},
        {{"model", "capabilities", "topics"}, "model"},
    };
    return rows;
}

// How far one "page" of scrolling moves, in points.
constexpr float scroll_step = 300.0f;
constexpr double longest_wait_ms = 600000.0;

// A whole number written in figures that fits 32 bits.
std::optional<uint32_t> unsigned_32(std::string_view text) {
    auto n = digits_value(text);
    if (!n || *n > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(*n);
}

}  // namespace

ClauseOutcome plan_tab_request(const std::vector<Word>& words, const PlannerView& view) {
    // The phrases match the whole clause ("show the graphs now" is left to the figures); another name
    // of a tab is read past words without meaning ("show the inputs now").
    const std::string text = clause_text(words);
    std::optional<Tab> tab;
    if (is_in(text, explanation_phrases)) tab = Tab::Explanation;
    else if (is_in(text, inputs_phrases)) tab = Tab::Inputs;
    else if (is_in(text, figures_phrases)) tab = Tab::Figures;
    else tab = tab_named(phrase_text(words));
    if (!tab) return NotRead{};
    if (view.view != state_keys::capability_view) return std::string(msg::no_capability);
    // The whole clause is one of the phrases.
    PlanPiece result = read_piece({act::SelectTab{*tab}}, all_read(words));
    if (*tab == Tab::Explanation) result.say = view.explanation_text;
    return result;
}

ClauseOutcome plan_scroll(const std::vector<Word>& words, std::string_view view) {
    auto page_down = find_phrase(words, "page down");
    auto page_up = find_phrase(words, "page up");
    if (!has_word(words, "scroll") && !(page_down && *page_down == 0) && !(page_up && *page_up == 0)) return NotRead{};
    constexpr std::string_view top_words[] = {"beginning", "start", "top"};
    constexpr std::string_view bottom_words[] = {"end", "bottom"};
    // One way only: "scroll down instead of up" says two.
    if ((has_any(words, top_words) && has_any(words, bottom_words)) ||
        (has_word(words, "up") && has_word(words, "down")))
        return NotRead{};
    WordsRead read = none_read(words);
    for (WordList list : {WordList(top_words), WordList(bottom_words)}) mark_listed(read, words, list);
    // "a bit" asks for no more than the one step the reader scrolls by ("all the way down" does).
    mark_listed(read, words, {"scroll", "page", "up", "down", "bit", "little"});
    ScrollAmount amount = scroll_step;
    if (has_any(words, top_words)) amount = ScrollTop{};
    else if (has_any(words, bottom_words)) amount = ScrollBottom{};
    else if (has_word(words, "up")) amount = -scroll_step;
    std::string region;
    // A region is named by its words in any ending ("the results"); "model cards" are the home page's.
    auto in_row = [](const ScrollRow& row, const Word& word) {
        for (std::string_view listed : row.words)
            if (word_stem(listed) == word_stem(word.lower)) return true;
        return false;
    };
    for (const ScrollRow& row : scroll_rows()) {
        for (size_t i = 0; i < words.size(); ++i)
            if (in_row(row, words[i])) {
                region = row.region;
                mark_read(read, i);
                if (i > 0 && words[i].lower == "cards" && words[i - 1].lower == "model") mark_read(read, i - 1);
            }
        if (!region.empty()) break;
    }
    // "scroll the inputs to the bottom", "scroll up to the top".
    auto is_end = [&](size_t at) {
        return at < words.size() && (is_in(words[at].lower, top_words) || is_in(words[at].lower, bottom_words));
    };
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i].lower == "to" && (is_end(i + 1) || (is_meaningless(words[i + 1]) && is_end(i + 2))))
            mark_read(read, i);
    if (region.empty()) region = view == state_keys::model_view ? "model" : view == "home" ? "home" : "inputs";
    return read_piece({act::Scroll{std::move(region), amount}}, std::move(read));
}

ClauseOutcome plan_resize(const std::vector<Word>& words) {
    if (!has_any(words, {"size", "resize", "window"})) return NotRead{};
    std::vector<uint32_t> numbers;
    for (const Word& word : words) {
        // "1,600": a comma between digits may group thousands or mark decimals, so the size meant is
        // not known; it is refused as a set's number is.
        if (auto with_comma = tal::number_with_comma(word.text); with_comma && has_any(words, {"by", "x"}))
            return fmt::format("window size: {}", tal::comma_in_number_text(*with_comma));
        if (auto n = unsigned_32(word.lower)) numbers.push_back(*n);
    }
    if (numbers.size() != 2) return NotRead{};
    if (!has_any(words, {"by", "x"})) return NotRead{};
    auto size = parse_window_size(std::to_string(numbers[0]) + "x" + std::to_string(numbers[1]));
    if (!size) return size.error().message;
    WordsRead read = none_read(words);
    mark_listed(read, words, {"size", "resize", "window", "x", "set", "make", "change"});
    // "1600 by 1000": "by" stands between the two sides.
    for (size_t i = 1; i + 1 < words.size(); ++i)
        if (words[i].lower == "by" && unsigned_32(words[i - 1].lower) && unsigned_32(words[i + 1].lower))
            mark_read(read, i);
    // "resize the window to 1600x1000": the size it is set to.
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i].lower == "to" && unsigned_32(words[i + 1].lower)) mark_read(read, i);
    for (size_t i = 0; i < words.size(); ++i)
        if (unsigned_32(words[i].lower)) mark_read(read, i);
    return read_piece({act::Resize{size->width, size->height}}, std::move(read));
}

ClauseOutcome plan_wait(const std::vector<Word>& words) {
    if (!has_any(words, {"pause", "wait", "hold"})) return NotRead{};
    WordsRead read = none_read(words);
    mark_listed(read, words, {"pause", "wait", "hold"});
    // "wait for 2 seconds", "hold on until it is done".
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if ((is_in(words[i].lower, {"pause", "wait", "hold"}) && words[i + 1].lower == "for") ||
            (words[i].lower == "hold" && words[i + 1].lower == "on"))
            mark_read(read, i + 1);
    const auto done = find_phrase(words, "until done");
    const auto it_is_done = find_phrase(words, "until it is done");
    if (words.size() == 1 || done || it_is_done) {
        if (done) mark_read(read, *done, 2);
        if (it_is_done) mark_read(read, *it_is_done, 4);
        return read_piece({act::WaitIdle{}}, std::move(read));
    }
    for (size_t i = 0; i < words.size(); ++i) {
        auto value = read_sentence_value(words, i);
        if (!value) continue;
        double ms = 0;
        if (!value->unit || *value->unit == "s") ms = value->value * 1000.0;
        else if (*value->unit == "ms") ms = value->value;
        else if (*value->unit == "min") ms = value->value * 60000.0;
        else return NotRead{};
        if (ms < 0.0) return std::string(msg::wait_negative);
        if (!(ms <= longest_wait_ms)) return std::string(msg::wait_too_long);
        mark_read(read, i, value->words);
        return read_piece({act::Wait{static_cast<uint64_t>(std::round(ms))}}, std::move(read));
    }
    return NotRead{};
}

}  // namespace talvio::intent
