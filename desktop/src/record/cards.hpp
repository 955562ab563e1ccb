#pragma once
// cards: the title cards that open a tour's chapters and the captions that explain its steps,
// drawn as SVG over the recording's frames.
#include <cstdint>
#include <optional>
#include <string_view>

#include "record/recording.hpp"

namespace talvio::record {

// Sizes scale with the frame height (1080 lines: 1), rounded to whole pixels where the text says.
struct CaptionSizes {
    float font = 0;  // at least 12
    float inset_x = 0, inset_y = 0;
    float line_height = 0;
    float max_line_width = 0;  // what wrapping allows a line
    float radius = 0, stroke = 0;
};
CaptionSizes caption_sizes(uint32_t width, uint32_t height);
struct CardSizes {
    float title = 0, under = 0;  // font sizes of the title and of the line under it
    float gap = 0;               // between the title and the line under it
};
CardSizes card_sizes(uint32_t height);

// A card with `title` (and `under` beneath it, when not empty) shown for `seconds`, fading in and,
// over the following frames, out; a chapter starts at the card when `chapter` is given. Emits all of
// the card's frames: a video that opens on a card fades in from black, a later card over the picture.
tal::Result<void> draw_title_card(Recording& rec, std::string_view title, std::string_view under, float seconds,
                                  std::optional<std::string_view> chapter);

// A caption bar with `text` for `seconds`, shown by the frames later steps emit; a caption that is
// still showing first gets its remaining frames. A blank text only ends the current caption.
tal::Result<void> set_caption(Recording& rec, std::string_view text, float seconds);

}  // namespace talvio::record
