#pragma once
// text_fit: cutting a text to one line of a maximum width, ending in "…" where it does not fit, and
// wrapping a text into lines. Widths come from a measuring function, so the rule is the same for
// every font and size.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talvio {

inline constexpr float min_line_width = 10.0f;

// The text up to its first line break when that fits in max_width (raised to 10); otherwise as
// many whole characters as fit together with "…", cutting inside words too.
std::string fit_one_line(std::string_view text, float max_width, const std::function<float(std::string_view)>& measure);

// The text up to its first line break when that fits in max_width (raised to 10); otherwise its
// first words with "…", as many as fit, so that no word is cut (tal::cut_at_word). Where not even the
// first word fits beside "…", that word is cut between characters as fit_one_line does.
std::string fit_at_word(std::string_view text, float max_width, const std::function<float(std::string_view)>& measure);

// The text as lines no wider than max_width (raised to 10), each line break of the text kept. Lines
// break only at spaces, so a number ("0.30103,"), a symbol with its subscript ("K_m") or any other
// word stays whole, and never between a number and the short word after it ("1.5 mM", "25 °C").
// A run that is wider than a whole line parts after its last hyphen that fits, else, as a last
// resort, between characters.
std::vector<std::string> wrap_lines(std::string_view text, float max_width,
                                    const std::function<float(std::string_view)>& measure);

// The width of the widest run of the text that wrap_lines keeps on one line (a word, or a number
// with its unit): a line at least this wide breaks the text only between words.
float widest_run(std::string_view text, const std::function<float(std::string_view)>& measure);

// The text wrapped as wrap_lines does into at most max_lines lines (at least one). When lines are
// left over, the last line shown ends with "…", shortened to make room for it, so a reader sees
// that the text goes on; a line is never cut across the middle of a word without that mark.
std::vector<std::string> wrap_within(std::string_view text, float max_width, size_t max_lines,
                                     const std::function<float(std::string_view)>& measure);

// What becomes of a word wider than a whole line.
enum class LongWords { Cut, Keep };

// The words gathered greedily into lines no wider than `limit`, one blank between two words: a word
// that does not fit after the words of a line begins the next one. A word wider than a whole line
// is cut as wrap_lines cuts it (Cut) or stands alone on its line, unbroken (Keep). No words, no lines.
std::vector<std::string> pack_words(const std::vector<std::string_view>& words, float limit, LongWords long_words,
                                    const std::function<float(std::string_view)>& measure);

}  // namespace talvio
