#pragma once
// cards: the title cards that open a tour's chapters and the captions that explain its steps,
// drawn as SVG over the recording's frames.
#include <optional>
#include <string_view>

#include "record/recording.hpp"

namespace talvio::record {

// A card with `title` (and `under` beneath it, when not empty) shown for `seconds`, fading in and,
// over the following frames, out; a chapter starts at the card when `chapter` is given.
tal::Result<void> draw_title_card(Recording& rec, std::string_view title, std::string_view under, float seconds,
                                  std::optional<std::string_view> chapter);

// A caption bar with `text` for `seconds`; a blank text ends the current caption.
tal::Result<void> set_caption(Recording& rec, std::string_view text, float seconds);

}  // namespace talvio::record
