#pragma once
// compose: one video frame from the latest window picture, the zoom view and the effects that explain
// a tour (highlight ring, click ripple, pointer, fading card, caption). Every call advances every
// animation by one frame; a frame that would repeat the last one is recognised by its key alone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record/recording.hpp"

namespace talvio::record {

// The ring's opacity at frame f, when it is visible then.
std::optional<float> ring_opacity(const Ring& ring, uint64_t f, uint32_t fps);

// The picture's part `view` sampled bilinearly into a width x height RGBA frame, alpha 255.
std::vector<uint8_t> crop_picture(const std::vector<uint8_t>& picture, uint32_t picture_width, uint32_t picture_height,
                                  const View& view, uint32_t width, uint32_t height);

// Where a picture_width x picture_height picture lies in a width x height frame: the whole frame
// when their shapes agree to the pixel, else the largest rectangle of the picture's shape, centred.
// A window resized while it is recorded keeps its shape in the video: fitted and padded, never
// stretched.
PixelRect picture_box(uint32_t picture_width, uint32_t picture_height, uint32_t width, uint32_t height);

// The recording's window picture under its view, fitted into its frame and padded black around.
std::vector<uint8_t> window_frame(const Recording& rec);

// The view a zoom to `rect` ends at (none: the whole picture).
View zoom_target(const std::optional<FractionRect>& rect);

// Whether the focus rectangle, under the current view, comes near the caption at its bottom place.
bool caption_over_focus(const Recording& rec, const CaptionOverlay& cap);
// A premultiplied picture drawn at (0, 0) with `opacity` onto a width x height RGBA frame.
void draw_over(std::vector<uint8_t>& frame, uint32_t width, uint32_t height, const RgbaPicture& picture,
               double opacity);

tal::Result<void> emit_frame(Recording& rec);
// The source of the following frames; an unfinished ring ends with it. A picture without pixels
// is ignored.
void set_window_picture(Recording& rec, const RgbaPicture& picture);
tal::Result<void> zoom_to(Recording& rec, const std::optional<FractionRect>& rect, float seconds);
tal::Result<void> highlight_region(Recording& rec, const FractionRect& rect, float seconds);

}  // namespace talvio::record
