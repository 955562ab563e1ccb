#pragma once
// explanation: the "What this means" panel of a capability page: the answer's filled explanation,
// the capability's formula typeset and fitted to the panel (or its plain equation), its purpose and
// the conditions under which it holds.
#include <optional>

#include "app/state.hpp"
#include "tal/json.hpp"
#include "ui/frame_notes.hpp"
#include "ui/palette.hpp"

namespace talvio {

// What the explanation drew, in points in the window: the formula card (none without one) and the
// bottom of its last line.
struct ExplanationDrawn {
    std::optional<Rect> formula_card;
    float end = 0;
};

ExplanationDrawn show_explanation(const CapabilityPage& page, const Palette& p);
void show_formula_box(const CapData& cap, const Palette& p);
// The "Formula" card `width` points wide, as high as the fitted formula paints; gives its rectangle
// in points.
Rect show_formula_card(const CapData& cap, const Palette& p, float width);
// `tree` is a condition's math tree that passed the shape check, or null for the text.
void show_condition_row(const tal::json::Value& condition, const tal::json::Value* tree, Rgba text, Rgba bullet);

}  // namespace talvio
