#pragma once
// picture: a window picture's pixels and the positions and rectangles that steps and recordings
// talk about, as pixels or as fractions of the picture.
#include <cstdint>
#include <vector>

#include "tal/result.hpp"

namespace talvio {

struct PixelRect {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct Point {
    float x = 0, y = 0;
    bool operator==(const Point&) const = default;
};
struct FractionRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct RgbaPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // four bytes a pixel, row after row
};

// A float rounded half away from zero to a count; below zero and NaN give 0, beyond the range saturates.
uint64_t round_count(float value);

// A pixel rectangle as fractions of a picture; a stored width or height of 0 counts as 1.
FractionRect picture_fractions(const PixelRect& rect, uint32_t picture_width, uint32_t picture_height);

// A copy of a window picture's pixels; "the picture has no pixels" when it carries fewer bytes
// than width x height x 4 (or that size overflows). More bytes than needed are accepted.
tal::Result<RgbaPicture> picture_to_rgba(uint64_t width, uint64_t height, const std::vector<uint8_t>& pixels);

}  // namespace talvio
