/*
 * Converts counts, rectangles and pixel buffers with guards for zero, NaN and overflow; the
 * functions are independent and share no state.
 */
#include "base/picture.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace talvio {

namespace msg {
constexpr std::string_view no_pixels = "the picture has no pixels";
}  // namespace msg

uint64_t round_count(float value) {
    value = std::round(value);
    // Negated so that NaN, which fails every comparison, gives 0 too.
    if (!(value > 0)) return 0;
    // The literal is 2^64, one past the largest uint64_t; converting it or anything above would be
    // undefined.
    if (value >= 18446744073709551616.0f) return std::numeric_limits<uint64_t>::max();
    return uint64_t(value);
}

FractionRect picture_fractions(const PixelRect& rect, uint32_t picture_width, uint32_t picture_height) {
    const float w = float(picture_width == 0 ? 1 : picture_width);
    const float h = float(picture_height == 0 ? 1 : picture_height);
    return FractionRect{float(rect.x) / w, float(rect.y) / h, float(rect.width) / w, float(rect.height) / h};
}

tal::Result<RgbaPicture> picture_to_rgba(uint64_t width, uint64_t height, const std::vector<uint8_t>& pixels) {
    uint64_t row = 0, needed = 0;
    // The overflow checks come first, so needed is sound when compared: 2 x 3 pixels take 8 bytes
    // a row, 24 in all.
    if (__builtin_mul_overflow(width, uint64_t(4), &row) || __builtin_mul_overflow(row, height, &needed) ||
        needed > pixels.size() || width > std::numeric_limits<uint32_t>::max() ||
        height > std::numeric_limits<uint32_t>::max())
        return tal::other_error(std::string(msg::no_pixels));
    RgbaPicture picture;
    picture.width = uint32_t(width);
    picture.height = uint32_t(height);
    picture.pixels = pixels;
    return picture;
}

}  // namespace talvio
