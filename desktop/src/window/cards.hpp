#pragma once
// cards: the framed cards of the capability page (answer, inputs, explanation): the card painted
// under its contents, the header rows, a scroll area whose position scroll requests drive and the
// record remembers under the section name, and the regions that the contents report.
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/frame_notes.hpp"
#include "ui/palette.hpp"

namespace talvio {

// Points between a card's edge and its contents, above and below.
inline constexpr float card_margin = 14;

struct CardNames {
    std::string_view region;   // the whole card
    std::string_view salt;     // the scroll area's toolkit id
    std::string_view section;  // scroll requests and remembered offsets
};

struct CardRecord {
    FrameNotes* record = nullptr;
    FrameNotes* last_record = nullptr;
    std::optional<ScrollRequest>* scroll_request = nullptr;
};

// Region pairs the contents report; recorded inside the card shrunk by 1 point.
using ReportedRegions = std::vector<std::pair<std::string, Rect>>;

// Draws a card at `rect` (points). `header` fills the rows above the scroll area (may be empty),
// and `second_row`, when given, a row 4 points below it with 2 points after; `body` fills the
// scroll area and reports regions. A rectangle without area draws nothing. Gives the scroll area's
// height in points (0 when there is none).
float draw_card(const Palette& p, const Rect& rect, const CardNames& names, CardRecord store,
               const std::function<void()>& header, const std::function<void(ReportedRegions&)>& body,
               const std::function<void()>& second_row = {});

}  // namespace talvio
