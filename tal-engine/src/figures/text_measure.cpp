/*
 * Estimates how wide text will be drawn from a built-in table of glyph advances, and uses that to
 * cut, wrap or shrink the text until it fits a given width in pixels. Widths come from summing
 * per-character advances in em and scaling by the font size, so a measurement needs no font file
 * or renderer. The size and face are bound into a small callable that the shared cutting helpers
 * use to measure candidates. On top of that sit fitting policies for titles, axis titles, value
 * annotations and side labels, which differ in what they give up first. Widths equal to the limit
 * count as fitting.
 */
#include "tal/figures/text_measure.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "tal/text.hpp"

namespace tal {

namespace {

// One row of the width table: a code point and its advance in the regular and the bold face, as
// fractions of the font size. At 10 px a book-weight "H" of 0.7520 em takes 7.52 px.
struct GlyphWidth {
    char32_t code_point;
    float book, bold;
};

// Made by scripts/font_widths.py from DejaVu Sans Book and Bold (fonts-dejavu-core): advance
// widths in em, per code point.
constexpr GlyphWidth sans_widths[] = {
    {0x20, 0.3179, 0.3481},   {0x21, 0.4009, 0.4561},   {0x22, 0.4600, 0.5210},   {0x23, 0.8379, 0.8379},
    {0x24, 0.6362, 0.6958},   {0x25, 0.9502, 1.0020},   {0x26, 0.7798, 0.8721},   {0x27, 0.2749, 0.3062},
    {0x28, 0.3901, 0.4570},   {0x29, 0.3901, 0.4570},   {0x2a, 0.5000, 0.5229},   {0x2b, 0.8379, 0.8379},
    {0x2c, 0.3179, 0.3799},   {0x2d, 0.3608, 0.4150},   {0x2e, 0.3179, 0.3799},   {0x2f, 0.3369, 0.3652},
    {0x30, 0.6362, 0.6958},   {0x31, 0.6362, 0.6958},   {0x32, 0.6362, 0.6958},   {0x33, 0.6362, 0.6958},
    {0x34, 0.6362, 0.6958},   {0x35, 0.6362, 0.6958},   {0x36, 0.6362, 0.6958},   {0x37, 0.6362, 0.6958},
    {0x38, 0.6362, 0.6958},   {0x39, 0.6362, 0.6958},   {0x3a, 0.3369, 0.3999},   {0x3b, 0.3369, 0.3999},
    {0x3c, 0.8379, 0.8379},   {0x3d, 0.8379, 0.8379},   {0x3e, 0.8379, 0.8379},   {0x3f, 0.5308, 0.5801},
    {0x40, 1.0000, 1.0000},   {0x41, 0.6841, 0.7739},   {0x42, 0.6860, 0.7622},   {0x43, 0.6982, 0.7339},
    {0x44, 0.7700, 0.8301},   {0x45, 0.6318, 0.6831},   {0x46, 0.5752, 0.6831},   {0x47, 0.7749, 0.8208},
    {0x48, 0.7520, 0.8369},   {0x49, 0.2949, 0.3721},   {0x4a, 0.2949, 0.3721},   {0x4b, 0.6558, 0.7749},
    {0x4c, 0.5571, 0.6372},   {0x4d, 0.8628, 0.9951},   {0x4e, 0.7480, 0.8369},   {0x4f, 0.7871, 0.8501},
    {0x50, 0.6030, 0.7329},   {0x51, 0.7871, 0.8501},   {0x52, 0.6948, 0.7700},   {0x53, 0.6348, 0.7202},
    {0x54, 0.6108, 0.6821},   {0x55, 0.7319, 0.8120},   {0x56, 0.6841, 0.7739},   {0x57, 0.9888, 1.1030},
    {0x58, 0.6851, 0.7710},   {0x59, 0.6108, 0.7241},   {0x5a, 0.6851, 0.7251},   {0x5b, 0.3901, 0.4570},
    {0x5c, 0.3369, 0.3652},   {0x5d, 0.3901, 0.4570},   {0x5e, 0.8379, 0.8379},   {0x5f, 0.5000, 0.5000},
    {0x60, 0.5000, 0.5000},   {0x61, 0.6128, 0.6748},   {0x62, 0.6348, 0.7158},   {0x63, 0.5498, 0.5928},
    {0x64, 0.6348, 0.7158},   {0x65, 0.6152, 0.6782},   {0x66, 0.3521, 0.4351},   {0x67, 0.6348, 0.7158},
    {0x68, 0.6338, 0.7119},   {0x69, 0.2778, 0.3428},   {0x6a, 0.2778, 0.3428},   {0x6b, 0.5791, 0.6650},
    {0x6c, 0.2778, 0.3428},   {0x6d, 0.9741, 1.0420},   {0x6e, 0.6338, 0.7119},   {0x6f, 0.6118, 0.6870},
    {0x70, 0.6348, 0.7158},   {0x71, 0.6348, 0.7158},   {0x72, 0.4111, 0.4932},   {0x73, 0.5210, 0.5952},
    {0x74, 0.3921, 0.4780},   {0x75, 0.6338, 0.7119},   {0x76, 0.5918, 0.6519},   {0x77, 0.8179, 0.9238},
    {0x78, 0.5918, 0.6450},   {0x79, 0.5918, 0.6519},   {0x7a, 0.5249, 0.5820},   {0x7b, 0.6362, 0.7119},
    {0x7c, 0.3369, 0.3652},   {0x7d, 0.6362, 0.7119},   {0x7e, 0.8379, 0.8379},   {0xa0, 0.3179, 0.3481},
    {0xa1, 0.4009, 0.4561},   {0xa2, 0.6362, 0.6958},   {0xa3, 0.6362, 0.6958},   {0xa4, 0.6362, 0.6362},
    {0xa5, 0.6362, 0.6958},   {0xa6, 0.3369, 0.3652},   {0xa7, 0.5000, 0.5000},   {0xa8, 0.5000, 0.5000},
    {0xa9, 1.0000, 1.0000},   {0xaa, 0.4712, 0.5640},   {0xab, 0.6118, 0.6460},   {0xac, 0.8379, 0.8379},
    {0xad, 0.3608, 0.4150},   {0xae, 1.0000, 1.0000},   {0xaf, 0.5000, 0.5000},   {0xb0, 0.5000, 0.5000},
    {0xb1, 0.8379, 0.8379},   {0xb2, 0.4009, 0.4380},   {0xb3, 0.4009, 0.4380},   {0xb4, 0.5000, 0.5000},
    {0xb5, 0.6362, 0.7358},   {0xb6, 0.6362, 0.6362},   {0xb7, 0.3179, 0.3799},   {0xb8, 0.5000, 0.5000},
    {0xb9, 0.4009, 0.4380},   {0xba, 0.4712, 0.5640},   {0xbb, 0.6118, 0.6460},   {0xbc, 0.9692, 1.0352},
    {0xbd, 0.9692, 1.0352},   {0xbe, 0.9692, 1.0352},   {0xbf, 0.5308, 0.5801},   {0xc0, 0.6841, 0.7739},
    {0xc1, 0.6841, 0.7739},   {0xc2, 0.6841, 0.7739},   {0xc3, 0.6841, 0.7739},   {0xc4, 0.6841, 0.7739},
    {0xc5, 0.6841, 0.7739},   {0xc6, 0.9741, 1.0850},   {0xc7, 0.6982, 0.7339},   {0xc8, 0.6318, 0.6831},
    {0xc9, 0.6318, 0.6831},   {0xca, 0.6318, 0.6831},   {0xcb, 0.6318, 0.6831},   {0xcc, 0.2949, 0.3721},
    {0xcd, 0.2949, 0.3721},   {0xce, 0.2949, 0.3721},   {0xcf, 0.2949, 0.3721},   {0xd0, 0.7749, 0.8379},
    {0xd1, 0.7480, 0.8369},   {0xd2, 0.7871, 0.8501},   {0xd3, 0.7871, 0.8501},   {0xd4, 0.7871, 0.8501},
    {0xd5, 0.7871, 0.8501},   {0xd6, 0.7871, 0.8501},   {0xd7, 0.8379, 0.8379},   {0xd8, 0.7871, 0.8501},
    {0xd9, 0.7319, 0.8120},   {0xda, 0.7319, 0.8120},   {0xdb, 0.7319, 0.8120},   {0xdc, 0.7319, 0.8120},
    {0xdd, 0.6108, 0.7241},   {0xde, 0.6050, 0.7378},   {0xdf, 0.6299, 0.7192},   {0xe0, 0.6128, 0.6748},
    {0xe1, 0.6128, 0.6748},   {0xe2, 0.6128, 0.6748},   {0xe3, 0.6128, 0.6748},   {0xe4, 0.6128, 0.6748},
    {0xe5, 0.6128, 0.6748},   {0xe6, 0.9819, 1.0479},   {0xe7, 0.5498, 0.5928},   {0xe8, 0.6152, 0.6782},
    {0xe9, 0.6152, 0.6782},   {0xea, 0.6152, 0.6782},   {0xeb, 0.6152, 0.6782},   {0xec, 0.2778, 0.3428},
    {0xed, 0.2778, 0.3428},   {0xee, 0.2778, 0.3428},   {0xef, 0.2778, 0.3428},   {0xf0, 0.6118, 0.6870},
    {0xf1, 0.6338, 0.7119},   {0xf2, 0.6118, 0.6870},   {0xf3, 0.6118, 0.6870},   {0xf4, 0.6118, 0.6870},
    {0xf5, 0.6118, 0.6870},   {0xf6, 0.6118, 0.6870},   {0xf7, 0.8379, 0.8379},   {0xf8, 0.6118, 0.6870},
    {0xf9, 0.6338, 0.7119},   {0xfa, 0.6338, 0.7119},   {0xfb, 0.6338, 0.7119},   {0xfc, 0.6338, 0.7119},
    {0xfd, 0.5918, 0.6519},   {0xfe, 0.6348, 0.7158},   {0xff, 0.5918, 0.6519},   {0x391, 0.6841, 0.7739},
    {0x392, 0.6860, 0.7622},  {0x393, 0.5571, 0.6372},  {0x394, 0.6841, 0.7739},  {0x395, 0.6318, 0.6831},
    {0x396, 0.6851, 0.7251},  {0x397, 0.7520, 0.8369},  {0x398, 0.7871, 0.8501},  {0x399, 0.2949, 0.3721},
    {0x39a, 0.6558, 0.7749},  {0x39b, 0.6841, 0.7739},  {0x39c, 0.8628, 0.9951},  {0x39d, 0.7480, 0.8369},
    {0x39e, 0.6318, 0.6318},  {0x39f, 0.7871, 0.8501},  {0x3a0, 0.7520, 0.8369},  {0x3a1, 0.6030, 0.7329},
    {0x3a3, 0.6318, 0.6831},  {0x3a4, 0.6108, 0.6821},  {0x3a5, 0.6108, 0.7241},  {0x3a6, 0.7871, 0.8501},
    {0x3a7, 0.6851, 0.7710},  {0x3a8, 0.7871, 0.8496},  {0x3a9, 0.7642, 0.8501},  {0x3aa, 0.2949, 0.3721},
    {0x3ab, 0.6108, 0.7241},  {0x3ac, 0.6592, 0.6870},  {0x3ad, 0.5405, 0.5566},  {0x3ae, 0.6338, 0.7119},
    {0x3af, 0.3384, 0.3896},  {0x3b0, 0.5786, 0.6753},  {0x3b1, 0.6592, 0.6870},  {0x3b2, 0.6382, 0.7158},
    {0x3b3, 0.5918, 0.6812},  {0x3b4, 0.6118, 0.6870},  {0x3b5, 0.5405, 0.5566},  {0x3b6, 0.5439, 0.5908},
    {0x3b7, 0.6338, 0.7119},  {0x3b8, 0.6118, 0.6870},  {0x3b9, 0.3384, 0.3896},  {0x3ba, 0.5894, 0.7104},
    {0x3bb, 0.5918, 0.6328},  {0x3bc, 0.6362, 0.7358},  {0x3bd, 0.5586, 0.6812},  {0x3be, 0.5576, 0.5908},
    {0x3bf, 0.6118, 0.6870},  {0x3c0, 0.6021, 0.7910},  {0x3c1, 0.6348, 0.7158},  {0x3c2, 0.5869, 0.5928},
    {0x3c3, 0.6338, 0.7788},  {0x3c4, 0.6021, 0.6382},  {0x3c5, 0.5786, 0.6753},  {0x3c6, 0.6597, 0.7822},
    {0x3c7, 0.5776, 0.6450},  {0x3c8, 0.6597, 0.7939},  {0x3c9, 0.8374, 0.8691},  {0x2013, 0.5000, 0.5000},
    {0x2014, 1.0000, 1.0000}, {0x2018, 0.3179, 0.3799}, {0x2019, 0.3179, 0.3799}, {0x201c, 0.5181, 0.6572},
    {0x201d, 0.5181, 0.6572}, {0x2022, 0.5898, 0.6392}, {0x2026, 1.0000, 1.0000}, {0x2032, 0.2271, 0.2637},
    {0x2033, 0.3735, 0.4468}, {0x2070, 0.4009, 0.4380}, {0x2074, 0.4009, 0.4380}, {0x2075, 0.4009, 0.4380},
    {0x2076, 0.4009, 0.4380}, {0x2077, 0.4009, 0.4380}, {0x2078, 0.4009, 0.4380}, {0x2079, 0.4009, 0.4380},
    {0x2080, 0.4009, 0.4380}, {0x2081, 0.4009, 0.4380}, {0x2082, 0.4009, 0.4380}, {0x2083, 0.4009, 0.4380},
    {0x2084, 0.4009, 0.4380}, {0x2085, 0.4009, 0.4380}, {0x2086, 0.4009, 0.4380}, {0x2087, 0.4009, 0.4380},
    {0x2088, 0.4009, 0.4380}, {0x2089, 0.4009, 0.4380}, {0x2190, 0.8379, 0.8379}, {0x2192, 0.8379, 0.8379},
    {0x2194, 0.8379, 0.8379}, {0x2202, 0.5171, 0.5439}, {0x2206, 0.6689, 0.6968}, {0x2207, 0.6689, 0.6968},
    {0x2211, 0.6738, 0.7178}, {0x2212, 0.8379, 0.8379}, {0x221a, 0.6372, 0.6670}, {0x221e, 0.8330, 0.8330},
    {0x222b, 0.5210, 0.6099}, {0x2248, 0.8379, 0.8379}, {0x2260, 0.8379, 0.8379}, {0x2264, 0.8379, 0.8379},
    {0x2265, 0.8379, 0.8379},
};

// DejaVu Sans Mono sets every character 1233 of 2048 units wide.
constexpr double mono_width = 1233.0 / 2048.0;
// A character outside the table takes the width of a wide capital, so that a fit is never too tight.
constexpr double unknown_width = 0.78;

// Gives one character's advance in em. The sans lookup is a binary search, so sans_widths must
// stay in ascending code point order with one row per code point; a row added out of order could
// make characters that are in the table come back as unknown.
double em_width(char32_t c, FigureFace face) {
    // The mono face never consults the table, so a character the table lacks still gets the fixed
    // width rather than the fallback.
    if (face == FigureFace::mono) return mono_width;
    const auto* end = std::end(sans_widths);
    const auto* found = std::lower_bound(std::begin(sans_widths), end, c,
                                         [](const GlyphWidth& g, char32_t cp) { return g.code_point < cp; });
    // lower_bound gives the first row not below c, which may be the next larger code point, so
    // equality has to be checked too. For 0x7f it lands on 0xa0 and the fallback is returned.
    if (found == end || found->code_point != c) return unknown_width;
    // Apart from mono, handled above, a face other than sans_bold is measured with the book
    // widths.
    return face == FigureFace::sans_bold ? found->bold : found->book;
}

}  // namespace

// Adds up the advances of the decoded characters and scales once at the end, so the width grows in
// proportion to font_px. "Hi" in the book face is 0.7520 + 0.2778 = 1.0298 em, about 10.3 px at 10
// px. Kerning and ligatures are not considered, and empty text measures 0.
double figure_text_width(std::string_view text, double font_px, FigureFace face) {
    double em = 0;
    for (size_t i = 0; i < text.size();) {
        const text::Decoded d = text::decode_at(text, i);
        em += em_width(d.code_point, face);
        // Steps by the character's length in bytes, not by one, so a multi-byte character is
        // counted once. The loop ends because decode_at is relied on to report a length above
        // zero.
        i += d.length;
    }
    return em * font_px;
}

namespace {

// Binds a size and face into the one-argument measure that cut_to_width, words_fitting and
// tell_apart take. Both are captured by value, so the callable can outlive this call.
TextMeasure face_measure(double font_px, FigureFace face) {
    return [font_px, face](std::string_view t) { return figure_text_width(t, font_px, face); };
}

// Splits at the space character alone: runs of spaces give no empty words, while tabs and line
// breaks stay inside a word. The results are views into the caller's text, which must outlive
// them.
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ') ++end;
        // Trailing spaces leave end equal to at, and this test keeps them from adding an empty
        // word.
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}
// Rejects a temporary std::string at compile time, because the returned views would dangle once it
// is destroyed. Being a template, it loses to the plain overload when conversions tie, so a string
// literal still goes to the string_view version.
template <class = void>
std::vector<std::string_view> words_of(std::string&&) = delete;

}  // namespace

// Cuts by characters through cut_to_width. The word-wise fits below fall back on it when not even
// one whole word can be kept.
std::string shorten_to_width(std::string_view text, double max_px, double font_px, FigureFace face) {
    return cut_to_width(text, max_px, face_measure(font_px, face));
}

// Fills lines greedily with whole words joined by single spaces, so the original spacing is not
// preserved. It returns at most max_lines lines, and none when the text holds no word or max_lines
// is 0.
std::vector<std::string> wrap_to_width(std::string_view text, double max_px, double font_px, FigureFace face,
                                       size_t max_lines) {
    std::vector<std::string> lines;
    const std::vector<std::string_view> words = words_of(text);
    size_t next = 0;
    while (next < words.size() && lines.size() < max_lines) {
        const bool last = lines.size() + 1 == max_lines;
        // The first word goes on the line unmeasured. This guarantees progress on each pass, even
        // if the word is wider than max_px; such a word is cut further down.
        std::string line(words[next++]);
        while (next < words.size()) {
            std::string longer = line + " " + std::string(words[next]);
            // The longer line is measured as a whole and dropped when too wide, so next still
            // points at the word that did not fit and the following line starts with it.
            if (figure_text_width(longer, font_px, face) > max_px) break;
            line = std::move(longer);
            ++next;
        }
        if (last && next < words.size()) {
            // The rest does not fit: the last line ends after a whole word with "…".
            std::string rest = line;
            // Rebuilds the full remaining text, including the words already on this line, because
            // making room for the ellipsis may push some of them off again.
            for (size_t k = next; k < words.size(); ++k) rest += " " + std::string(words[k]);
            line = words_fitting(rest, "\u2026", max_px, face_measure(font_px, face));
            // An empty result means no whole word fits beside the ellipsis, so the line is cut
            // inside a word instead of being left blank.
            if (line.empty()) line = shorten_to_width(rest, max_px, font_px, face);
            // Marks the leftover words as used, since the cut last line already stands for them.
            next = words.size();
        } else if (figure_text_width(line, font_px, face) > max_px) {
            // Only a line made of a single overlong word gets here, as further words were added
            // only while the line still fitted. The words after it carry on to the next line.
            line = shorten_to_width(line, max_px, font_px, face);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// A title that fits is returned exactly as written, spacing included. Otherwise it is wrapped over
// at most two lines, the second ending in an ellipsis if words are left over.
std::vector<std::string> fit_title_lines(std::string_view title, double max_px, double font_px, FigureFace face) {
    if (title.empty()) return {};
    if (figure_text_width(title, font_px, face) <= max_px) return {std::string(title)};
    return wrap_to_width(title, max_px, font_px, face, 2);
}

namespace {

// The ", entry k" that ends a list entry's label (before its unit): which entry varies.
size_t entry_part_start(std::string_view meaning) {
    // Searches from the end, so an earlier ", entry " in the text does not count. A match at 0 is
    // refused because no meaning would remain in front of it.
    const size_t at = meaning.rfind(", entry ");
    if (at == std::string_view::npos || at == 0) return std::string_view::npos;
    // The marker is 8 characters long, and what follows must be digits up to the end: "Rate, entry
    // 4" gives 4, while "Rate, entry 4b" gives npos.
    const std::string_view number = meaning.substr(at + 8);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos)
        return std::string_view::npos;
    return at;
}

}  // namespace

// Gives up parts of an axis title in stages: the whole title, then the title without its aside,
// then two lines, then the bare term before a colon. For "Uptake rate (net), entry 4 (mM/s)" the
// second stage tries "Uptake rate, entry 4 (mM/s)".
std::vector<std::string> fit_axis_title_lines(std::string_view title, double max_px, double font_px, FigureFace face) {
    if (title.empty()) return {};
    if (figure_text_width(title, font_px, face) <= max_px) return {std::string(title)};
    // A closing bracketed word is the title's unit ("(mM/s)"): it stays, and only the meaning before
    // it loses its aside. A closing group of several words ("(no interference)") is an aside. The
    // entry part of a list's entry (", entry 4") stays with the unit: it says which entry varies.
    std::string_view meaning = title, unit;
    if (title.ends_with(')'))
        if (const size_t open = title.rfind(" (");
            open != std::string_view::npos && open > 0 && title.find(' ', open + 1) == std::string_view::npos) {
            meaning = title.substr(0, open);
            // The unit keeps its leading space, so it can be appended to the shortened meaning
            // without adding a separator.
            unit = title.substr(open);
        }
    // From here on kept is the tail to hold on to: the unit, with the entry part put in front of
    // it if there is one. In the example it becomes ", entry 4 (mM/s)" and meaning shrinks to
    // "Uptake rate (net)".
    std::string kept(unit);
    const size_t entry = entry_part_start(meaning);
    if (entry != std::string_view::npos) {
        kept = std::string(meaning.substr(entry)) + kept;
        meaning = meaning.substr(0, entry);
    }
    std::string plain = std::string(meaning) + kept;
    // The aside starts at the first bracket, comma or semicolon, and everything from there to the
    // end of the meaning goes. The entry part has to be split off before this, or its own comma
    // would be taken for the start of an aside. A match at 0 is ignored, since it would leave no
    // meaning.
    if (const size_t aside = meaning.find_first_of("(,;"); aside != std::string_view::npos && aside > 0)
        plain = std::string(text::trim(meaning.substr(0, aside))) + kept;
    if (figure_text_width(plain, font_px, face) <= max_px) return {plain};
    std::vector<std::string> lines;
    if (entry == std::string_view::npos) {
        lines = wrap_to_width(plain, max_px, font_px, face, 2);
    } else {
        // The kept part ends the second line whole: the meaning fills the first line with whole
        // words, and what is left of it gives way on the second, ending after a word.
        const std::string before_kept = plain.substr(0, plain.size() - kept.size());
        const std::vector<std::string_view> words = words_of(before_kept);
        std::string first;
        size_t next = 0;
        for (; next < words.size(); ++next) {
            std::string longer = first.empty() ? std::string(words[next]) : first + " " + std::string(words[next]);
            // The first word is accepted whatever its width, so the first line is not left empty
            // when there are words; it is cut below if it is too wide.
            if (!first.empty() && figure_text_width(longer, font_px, face) > max_px) break;
            first = std::move(longer);
        }
        // The entry part never stands alone on its line: the meaning's last word goes with it.
        if (next == words.size() && next > 1) {
            // All words fitted on the first line, so the last one is taken back. Words hold no
            // spaces, which makes the last space in first the joint before that word: "Uptake
            // rate" becomes "Uptake", and the second line "rate, entry 4 (mM/s)".
            const std::string shorter = first.substr(0, first.rfind(' '));
            const std::string moved = std::string(words[next - 1]) + kept;
            if (figure_text_width(moved, font_px, face) <= max_px) {
                first = shorter;
                --next;
            }
        }
        std::string rest;
        for (size_t k = next; k < words.size(); ++k) rest += (rest.empty() ? "" : " ") + std::string(words[k]);
        // With no words left for the second line, because there was just one or the moved word did
        // not fit, the kept part makes up the line itself and its leading comma is dropped: "entry
        // 4 (mM/s)".
        std::string last = rest.empty() ? std::string(text::trim(std::string_view(kept).substr(kept.starts_with(",") ? 1 : 0))) : rest + kept;
        // The ellipsis goes in front of the kept part, so words of the meaning are given up before
        // the entry and unit. The result can be empty, in which case no second line is added.
        if (figure_text_width(last, font_px, face) > max_px)
            last = words_fitting(rest, "\u2026" + kept, max_px, face_measure(font_px, face));
        if (figure_text_width(first, font_px, face) > max_px) first = shorten_to_width(first, max_px, font_px, face);
        lines.push_back(std::move(first));
        if (!last.empty()) lines.push_back(std::move(last));
    }
    // Two lines that still end cut: a term explained after a colon ("Phylogenetic diversity: the
    // branch length spanned …") is the term whole rather than its explanation cut.
    if (!lines.empty() && lines.back().ends_with("\u2026"))
        if (const size_t colon = meaning.find(": "); colon != std::string_view::npos && colon > 0) {
            // The term comes from the meaning, which no longer holds the entry part and unit, so
            // kept is added back. If even this is too wide for one line, the cut lines stand.
            std::string term = std::string(meaning.substr(0, colon)) + kept;
            if (figure_text_width(term, font_px, face) <= max_px) return {term};
        }
    return lines;
}

// Shortens text of the form "words = value" by giving up words on the left and keeping the value.
// The last " = " is the split, so an equals sign earlier in the text belongs to the words.
std::string fit_value_annotation(std::string_view text, double max_px, double font_px, FigureFace face) {
    if (figure_text_width(text, font_px, face) <= max_px) return std::string(text);
    const size_t equals = text.rfind(" = ");
    if (equals == std::string_view::npos || equals == 0) {
        std::string kept = words_fitting(text, "\u2026", max_px, face_measure(font_px, face));
        return kept.empty() ? shorten_to_width(text, max_px, font_px, face) : kept;
    }
    // The shortest form that still shows the value, such as "… = 4.2". If this alone is too wide,
    // the value cannot be kept whole and the text is simply cut from its start onwards.
    const std::string value = "\u2026" + std::string(text.substr(equals));
    if (figure_text_width(value, font_px, face) > max_px) return shorten_to_width(text, max_px, font_px, face);
    std::string kept = words_fitting(text.substr(0, equals), value, max_px, face_measure(font_px, face));
    // When no leading word fits beside the value, the ellipsis and value are returned without
    // words.
    return kept.empty() ? value : kept;
}

// Picks one font size for all labels, so that they look alike: the full size first, then smaller
// whole sizes, then cut labels, and last the marks. An empty list fits at once and comes back at
// font_px.
SideLabels fit_side_labels(const std::vector<std::string>& labels, double room_px, double font_px, double least_px,
                           FigureFace face, const std::vector<std::string>& marks) {
    auto all_fit = [&](double size) {
        for (const std::string& label : labels)
            if (figure_text_width(label, size, face) > room_px) return false;
        return true;
    };
    if (all_fit(font_px)) return {labels, font_px};
    // ceil minus 1 is the largest whole size strictly below font_px, so the size already tried is
    // not repeated: 12.5 continues with 12, and 12 with 11.
    for (double size = std::ceil(font_px) - 1; size >= least_px; size -= 1)
        if (all_fit(size)) return {labels, size};
    // Cut at the least size, which keeps the most of each.
    const double cut_px = std::min(font_px, least_px);
    ToldApart told = tell_apart(labels, room_px, room_px, face_measure(cut_px, face), CutAt::characters);
    // Cut labels are used if they can still be told apart. They are also used when marks does not
    // pair one to one with labels, since the marks could not then stand in for them.
    if (told.apart || marks.size() != labels.size()) return {std::move(told.texts), cut_px};
    // Marks replace the labels in the same order and return to the full font size, each cut on its
    // own if it is still too wide.
    SideLabels fitted{{}, font_px};
    for (const std::string& mark : marks)
        fitted.texts.push_back(cut_to_width(mark, room_px, face_measure(font_px, face)));
    return fitted;
}

// Tries whole sizes from floor(font_px) down to just above least_px: 14.6 with a least of 9 tries
// 14 to 10. Even text that fits at 14.6 therefore gets 14.
double fitting_font_size(std::string_view text, double max_px, double font_px, double least_px, FigureFace face) {
    for (double size = std::floor(font_px); size > least_px; size -= 1)
        if (figure_text_width(text, size, face) <= max_px) return size;
    // Returned without measuring, so the text may still be wider than max_px here. It is also the
    // result when font_px is at or below least_px.
    return least_px;
}

}  // namespace tal
