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
// `card_height` in points picks the full or compact first row; the Copy button's rectangle (points)
// goes to `copy_rect` when drawn, and the first value's text as drawn (cut or whole) to `value_shown`.
void show_answer_body(const CapabilityPage& page, const Palette& p, float card_height, std::optional<Rect>& copy_rect,
                      std::vector<Action>& actions, std::string& value_shown);

}  // namespace talvio
