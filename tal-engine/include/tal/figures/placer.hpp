#pragma once
// figures/placer: the one placer of the labels a figure writes beside a point or a line, for every
// figure kind. It reads what the body already draws (figures/drawing) and puts the label where its
// box meets no stroke, frame, mark or other text: first at the positions around its point in turn,
// then the same at smaller sizes, then standing away with a short leader line to the point, at its
// size and then smaller.
#include <string>
#include <string_view>
#include <vector>

#include "tal/figures/drawing.hpp"

namespace tal {

struct LabelRequest {
    std::string text;       // plain text; the placer escapes it
    std::string css_class;  // "talp-mt", "talp-lt", ...
    DrawnPoint at;          // the point (or the end of the line) it names
    double clearance = 0;   // the radius of the mark drawn at the point
    DrawnBox room;          // where the label may stand: its plot
    // The label stands above or below its point only, never beside it: a line's label sits along it.
    bool along_line = false;
    // The label stands centred above its point first, then centred below: a bar's value or a tick's number.
    bool centred = false;
    std::vector<DrawnBox> keep_clear;  // more boxes to keep clear of, not yet drawn
    double font_px = 0;                // its size; 0 takes its class's
};

struct PlacedLabel {
    std::string svg;     // the text element, after its leader line when it stands away
    DrawnBox box;        // the label's ink box
    bool clear = false;  // false: no position was clear, and the least crowded one was taken
};

// The label placed against everything `body` draws.
PlacedLabel place_label(std::string_view body, const LabelRequest& request);
PlacedLabel place_label(const FigureDrawing& drawn, const LabelRequest& request);

}  // namespace tal
