#pragma once
// answer_view: the answer card's header row (status, headline, worked-example mark, time or
// spinner) and body (the values large, exact digits on hover, Copy, formula line, assumptions).
#include <optional>
#include <string>
#include <vector>

#include "action/action.hpp"
#include "ui/frame_notes.hpp"
#include "ui/palette.hpp"

namespace talvio {

struct CapabilityPage;

void show_answer_head(const CapabilityPage& page, const Palette& p, bool driven);
// Where the body drew its Copy button and its first value (points), when it drew them.
struct AnswerBodyRects {
    std::optional<Rect> copy, value;
};

// `card_height` in points picks the full or compact first row; the first value's text as drawn (cut
// or whole) goes to `value_shown`.
void show_answer_body(const CapabilityPage& page, const Palette& p, float card_height, AnswerBodyRects& rects,
                      std::vector<Action>& actions, std::string& value_shown);

}  // namespace talvio
