#pragma once
// The window dumps that xwd writes, read into 0xRRGGBB pixels.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB per pixel
    size_t count(uint32_t colour) const {
        size_t n = 0;
        for (uint32_t p : rgb) n += p == colour;
        return n;
    }
};

inline uint32_t be32(const std::string& d, size_t at) {
    return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
           uint32_t(uint8_t(d[at + 3]));
}

// Reads a 24- or 32-bit ZPixmap window dump as written by xwd.
inline std::optional<Picture> read_xwd(const std::string& d) {
    if (d.size() < 100) return std::nullopt;
    uint32_t header = be32(d, 0), format = be32(d, 8), width = be32(d, 16), height = be32(d, 20),
             byte_order = be32(d, 28), bpp = be32(d, 44), line = be32(d, 48), red_mask = be32(d, 56),
             green_mask = be32(d, 60), blue_mask = be32(d, 64), ncolors = be32(d, 76);
    // Pixels are bits_per_pixel apart; lines are bytes_per_line apart, which may hold padding.
    if (format != 2 || (bpp != 32 && bpp != 24)) return std::nullopt;
    const size_t bytes = bpp / 8;
    size_t at = header + size_t(ncolors) * 12;
    if (d.size() < at + size_t(line) * height) return std::nullopt;
    auto channel = [](uint32_t v, uint32_t mask) {
        int shift = __builtin_ctz(mask);
        return (v & mask) >> shift;
    };
    Picture p;
    p.width = int(width);
    p.height = int(height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            size_t o = at + size_t(y) * line + size_t(x) * bytes;
            uint32_t v = 0;
            for (size_t k = 0; k < bytes; ++k) {
                uint32_t byte = uint8_t(d[o + k]);
                v |= byte_order == 0 ? byte << (8 * k) : byte << (8 * (bytes - 1 - k));
            }
            p.rgb.push_back(channel(v, red_mask) << 16 | channel(v, green_mask) << 8 | channel(v, blue_mask));
        }
    }
    return p;
}

}  // namespace test
