#include "tal/figures/label_cut.hpp"

#include <algorithm>
#include <optional>

#include "tal/text.hpp"

namespace tal {

namespace {

constexpr std::string_view ellipsis = "\u2026";

// The longest of `ends` (increasing offsets into text) whose start text.substr(0, end), dressed by
// `shown`, measures at most room: its index, or none. A longer start is never narrower, so halving
// finds it in few measures.
std::optional<size_t> longest_fitting(const std::vector<size_t>& ends, double room,
                                      const std::function<double(size_t)>& shown_width) {
    size_t fitting = 0, beyond = ends.size() + 1;  // counts of ends: fits, does not
    while (beyond - fitting > 1) {
        const size_t middle = fitting + (beyond - fitting) / 2;
        if (shown_width(ends[middle - 1]) <= room) fitting = middle;
        else beyond = middle;
    }
    if (fitting == 0) return std::nullopt;
    return fitting - 1;
}

std::string_view without_dangling(std::string_view kept) {
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == ',' || kept.back() == ';' || kept.back() == ':'))
        kept.remove_suffix(1);
    return kept;
}
template <class = void>
std::string_view without_dangling(std::string&&) = delete;

// Where a start may end (offsets of its end) and where an end may begin, inside the text: between
// any two characters, or at the blanks between words.
struct CutPoints {
    std::vector<size_t> head_ends, tail_starts;
};

bool has_blank(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    return first != std::string_view::npos && text.find(' ', first) != std::string_view::npos &&
           text.find_first_not_of(' ', text.find(' ', first)) != std::string_view::npos;
}

// A label of several words is cut only at its blanks; a label of one word (a sequence, a genotype,
// a name) between any two of its characters.
CutPoints cut_points(std::string_view text) {
    CutPoints points;
    const bool words = has_blank(text);
    for (size_t i = 0; i < text.size();) {
        const size_t next = i + text::decode_at(text, i).length;
        if (next >= text.size()) break;
        const bool before_blank = text[next] == ' ' && text[next - 1] != ' ';
        const bool after_blank = text[next - 1] == ' ' && text[next] != ' ';
        if (!words && text[next - 1] != ' ' && text[next] != ' ') {
            points.head_ends.push_back(next);
            points.tail_starts.push_back(next);
        }
        if (before_blank) points.head_ends.push_back(next);
        if (after_blank) points.tail_starts.push_back(next);
        i = next;
    }
    return points;
}

// What a cut label shows of its text: a start, an end, both, or a part from its inside.
struct Kept {
    std::string_view head, tail, inside;
    std::string shown;
};

bool word_edge(std::string_view text, size_t at) {
    if (at == 0 || at >= text.size()) return true;
    const char before = text[at - 1], after = text[at];
    return before == ' ' || after == ' ' || after == ',' || after == ';' || after == ':';
}

// Whether another label reads as the cut one: it holds every part the cut shows, where the cut
// shows it, and something in the place of "…". Between words, a part must stand as whole words in
// it too ("… match varies" is not read in "… mismatch varies").
bool reads_as(const Kept& kept, std::string_view other, CutAt at) {
    const bool words = at == CutAt::words;
    if (!kept.inside.empty()) {
        for (size_t found = other.find(kept.inside); found != std::string_view::npos;
             found = other.find(kept.inside, found + 1))
            if (!words || (word_edge(other, found) && word_edge(other, found + kept.inside.size()))) return true;
        return false;
    }
    if (!(other.size() > kept.head.size() + kept.tail.size() && other.starts_with(kept.head) &&
          other.ends_with(kept.tail)))
        return false;
    return !words || ((kept.head.empty() || word_edge(other, kept.head.size())) &&
                      (kept.tail.empty() || word_edge(other, other.size() - kept.tail.size())));
}

size_t shared_start(std::string_view a, std::string_view b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    while (n > 0 && n < a.size() && (static_cast<unsigned char>(a[n]) & 0xC0) == 0x80) --n;
    return n;
}

class LabelCutter {
public:
    LabelCutter(const std::vector<std::string>& labels, size_t i, double room, const TextMeasure& measure, CutAt at)
        : labels_(labels), i_(i), me_(labels[i]), room_(room), measure_(measure), at_(at), points_(cut_points(me_)) {}

    // The cut that tells the label apart, or the longest start that fits when none does.
    std::pair<std::string, bool> cut() const {
        const std::optional<Kept> head = longest_head();
        if (head && apart(*head)) return {head->shown, true};
        // A title's start says what it is: between words its start stays with its end before the
        // end alone does.
        if (at_ == CutAt::words)
            if (std::optional<Kept> both = head_and_tail()) return {both->shown, true};
        if (std::optional<Kept> tail = longest_tail(); tail && apart(*tail)) return {tail->shown, true};
        if (at_ == CutAt::characters)
            if (std::optional<Kept> both = head_and_tail()) return {both->shown, true};
        if (std::optional<Kept> inside = from_parting(); inside && apart(*inside)) return {inside->shown, true};
        if (head) return {head->shown, false};
        return {cut_at_word(me_, room_, measure_), false};
    }

private:
    bool apart(const Kept& kept) const {
        for (size_t j = 0; j < labels_.size(); ++j)
            if (j != i_ && labels_[j] != me_ && reads_as(kept, labels_[j], at_)) return false;
        return true;
    }

    std::string_view joiner() const { return at_ == CutAt::words ? " \u2026 " : ellipsis; }

    std::optional<Kept> longest_head() const {
        auto width = [&](size_t end) { return measure_(std::string(without_dangling(me_.substr(0, end))) + "\u2026"); };
        const std::optional<size_t> k = longest_fitting(points_.head_ends, room_, width);
        if (!k) return std::nullopt;
        Kept kept;
        kept.head = without_dangling(me_.substr(0, points_.head_ends[*k]));
        if (kept.head.empty()) return std::nullopt;
        kept.shown = std::string(kept.head) + std::string(ellipsis);
        return kept;
    }

    Kept tail_at(size_t start) const {
        Kept kept;
        kept.tail = me_.substr(start);
        kept.shown = std::string(at_ == CutAt::words ? "\u2026 " : "\u2026") + std::string(kept.tail);
        return kept;
    }

    std::optional<Kept> longest_tail() const {
        std::optional<Kept> best;
        for (auto start = points_.tail_starts.rbegin(); start != points_.tail_starts.rend(); ++start) {
            Kept kept = tail_at(*start);
            if (measure_(kept.shown) > room_) break;
            best = std::move(kept);
        }
        return best;
    }

    // The label's longest start that fits before `tail`, if one does.
    std::optional<Kept> head_before(size_t tail_start) const {
        const std::string_view tail = me_.substr(tail_start);
        std::vector<size_t> ends;
        for (size_t end : points_.head_ends)
            if (end < tail_start && !without_dangling(me_.substr(0, end)).empty()) ends.push_back(end);
        const std::string after = std::string(joiner()) + std::string(tail);
        auto width = [&](size_t end) { return measure_(std::string(without_dangling(me_.substr(0, end))) + after); };
        const std::optional<size_t> k = longest_fitting(ends, room_, width);
        if (!k) return std::nullopt;
        Kept kept;
        kept.head = without_dangling(me_.substr(0, ends[*k]));
        kept.tail = tail;
        kept.shown = std::string(kept.head) + after;
        return kept;
    }

    // The shortest end that tells the label apart with the longest start that fits before it; between
    // words, the word before that end too where a start still fits ("Michaelis … entry 4 varies").
    std::optional<Kept> head_and_tail() const {
        const std::vector<size_t>& starts = points_.tail_starts;
        for (size_t k = starts.size(); k-- > 0;) {
            std::optional<Kept> kept = head_before(starts[k]);
            if (!kept) return std::nullopt;  // a longer end leaves a start less room still
            if (!apart(*kept)) continue;
            if (at_ == CutAt::words && k > 0)
                if (std::optional<Kept> wider = head_before(starts[k - 1]); wider && apart(*wider)) return wider;
            return kept;
        }
        return std::nullopt;
    }

    // "…" and as much as fits from where the label parts from the labels that share its start.
    std::optional<Kept> from_parting() const {
        size_t parts = 0;
        for (size_t j = 0; j < labels_.size(); ++j)
            if (j != i_ && labels_[j] != me_) parts = std::max(parts, shared_start(me_, labels_[j]));
        size_t from = parts;
        while (from > 0 && me_[from - 1] != ' ') --from;
        if (from == 0 && !has_blank(me_)) from = parts;
        if (from == 0 || from >= me_.size()) return std::nullopt;
        const std::string_view rest = me_.substr(from);
        const double room = room_ - measure_(ellipsis);
        std::string kept_rest = has_blank(me_) ? words_fitting(rest, ellipsis, room, measure_)
                                               : cut_to_width(rest, room, measure_);
        if (kept_rest.empty() || kept_rest == ellipsis) return std::nullopt;
        Kept kept;
        kept.shown = std::string(ellipsis) + kept_rest;
        const std::string_view inside = std::string_view(kept.shown).substr(ellipsis.size());
        // The inside part as it stands in the label (its own bytes, without the closing "…").
        const size_t length = inside.ends_with(ellipsis) ? inside.size() - ellipsis.size() : inside.size();
        kept.inside = rest.substr(0, std::min(length, rest.size()));
        if (kept.inside.empty()) return std::nullopt;
        return kept;
    }

    const std::vector<std::string>& labels_;
    size_t i_;
    std::string_view me_;
    double room_;
    const TextMeasure& measure_;
    CutAt at_;
    CutPoints points_;
};

}  // namespace

std::string cut_to_width(std::string_view text, double max_px, const TextMeasure& measure) {
    if (measure(text) <= max_px) return std::string(text);
    const double room = max_px - measure(ellipsis);
    std::vector<size_t> ends;
    for (size_t at = 0; at < text.size();) ends.push_back(at += text::decode_at(text, at).length);
    const std::optional<size_t> k = longest_fitting(ends, room,
                                                    [&](size_t end) { return measure(text.substr(0, end)); });
    std::string_view kept = text.substr(0, k ? ends[*k] : 0);
    while (kept.ends_with(' ')) kept.remove_suffix(1);
    return std::string(kept) + std::string(ellipsis);
}

std::string words_fitting(std::string_view text, std::string_view tail, double max_px, const TextMeasure& measure) {
    std::vector<size_t> ends;  // after each word
    for (size_t at = 0; at < text.size();) {
        while (at < text.size() && text[at] == ' ') ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ') ++end;
        if (end > at) ends.push_back(end);
        at = end;
    }
    const std::optional<size_t> k = longest_fitting(ends, max_px, [&](size_t end) {
        return measure(std::string(without_dangling(text.substr(0, end))) + std::string(tail));
    });
    if (!k) return {};
    const std::string_view kept = without_dangling(text.substr(0, ends[*k]));
    if (kept.empty()) return {};
    return std::string(kept) + std::string(tail);
}

std::string cut_at_word(std::string_view text, double max_px, const TextMeasure& measure) {
    if (measure(text) <= max_px) return std::string(text);
    std::string kept = words_fitting(text, ellipsis, max_px, measure);
    return kept.empty() ? cut_to_width(text, max_px, measure) : kept;
}

ToldApart tell_apart(const std::vector<std::string>& labels, double whole_px, double cut_px, const TextMeasure& measure,
                     CutAt at) {
    ToldApart told;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (measure(labels[i]) <= whole_px) {
            told.texts.push_back(labels[i]);
            continue;
        }
        auto [text, apart] = LabelCutter(labels, i, cut_px, measure, at).cut();
        told.texts.push_back(std::move(text));
        told.apart = told.apart && apart;
    }
    return told;
}

}  // namespace tal
