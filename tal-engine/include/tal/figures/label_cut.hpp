#pragma once
// figures/label_cut: shortening a text to its room, for the figures and the window alike; only the
// measure differs (a face at a size, the window's fonts, or a count of characters for a cut at a
// fixed length). A cut at a whole word ends before a blank with "…"; labels that stand together are
// cut so that no two read alike.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tal {

using TextMeasure = std::function<double(std::string_view)>;

// The text when `measure` gives it at most max_px; otherwise as many whole characters from its start
// as fit together with "…" after them, blanks before it dropped ("…" alone when none does).
std::string cut_to_width(std::string_view text, double max_px, const TextMeasure& measure);

// The longest run of whole words from the front of the text that fits in max_px with `tail` after it,
// then the tail; a comma, semicolon or colon that would dangle before the tail is dropped. Empty when
// not even the first word fits.
std::string words_fitting(std::string_view text, std::string_view tail, double max_px, const TextMeasure& measure);

// The text when it fits; else its first whole words with "…" as many as fit; else (not even the
// first word fits beside "…") cut between characters as cut_to_width does.
std::string cut_at_word(std::string_view text, double max_px, const TextMeasure& measure);

// How a cut label is written: with "…" close to what it keeps, as a figure's labels are
// ("AC…GA", "…TTCA"), or apart from words, as a title is ("Optimal global … a match varies").
enum class CutAt { characters, words };

// Labels that stand together (a chart's categories, a grid's rows or columns, the titles of one
// answer's figures), each whole when `measure` gives it at most `whole_px`, else cut to `cut_px`. A
// label of several words is cut only at its blanks, a label of one word between its characters. A
// cut label keeps the part that tells it from every other label of the set: its start ("protein…"),
// else its end ("…AA" beside "…Aa"), else its start and its end ("Optimal global … a match
// varies"; a title tries these two before its end alone), else "…" and what follows from where it
// parts from the others ("…a at 5…"). A drawn label never reads as if
// it were another: "…C" beside "AC" would, since "AC" ends in C. `apart` is false when no cut in
// the room tells some label apart; its texts are then the longest starts that fit.
struct ToldApart {
    std::vector<std::string> texts;
    bool apart = true;
};
ToldApart tell_apart(const std::vector<std::string>& labels, double whole_px, double cut_px, const TextMeasure& measure,
                     CutAt at);

}  // namespace tal
