/*
 * Runs an Xvfb process for as long as its owning object lives, and decodes screen dumps into plain
 * pixels whose colours can be counted. A test calls start first, passes the resulting display name
 * to the programs it runs, and keeps the object until they are done with the screen. The dump
 * reader shares no state with the server: it takes a dump's bytes and gives a picture, or nothing
 * when the format is another one or the data is too short.
 */
#pragma once
// A private virtual X server for the window tests, and the reader of the window dumps that xwd
// writes.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "process_helpers.hpp"

extern char** environ;

namespace test {

namespace fs = std::filesystem;

// A private X server; its display number comes back through -displayfd.
class VirtualDisplay {
public:
    // Blocks until the server has written its display number and a line feed, so after true the
    // display can be used at once.
    bool start(const fs::path& work, const std::string& screen = "1600x1000x24") {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 3 in the child is the one that "-displayfd" "3" names below.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, (work / "xvfb.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (work / "xvfb.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
        std::vector<char*> args;
        // These pointers borrow the strings of argv, which must stay unchanged until the spawn
        // call returns.
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        int rc = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            // Keeps the destructor from signalling a process that was never started.
            m_pid = -1;
            return false;
        }
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        // A server that exits early closes the last write end, so the read loop ends with no
        // digits.
        if (number.empty()) return false;
        display = ":" + number;
        return true;
    }
    ~VirtualDisplay() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            wait_status(m_pid);
        }
    }
    std::string display;

private:
    pid_t m_pid = -1;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB per pixel
    size_t count(uint32_t colour) const {
        size_t n = 0;
        for (uint32_t p : rgb) n += p == colour;
        return n;
    }
};

// The uint8_t casts stop a byte of 0x80 or above from being sign-extended over its neighbours.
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
    // The pixels follow the header and a colour table of 12 bytes per entry.
    size_t at = header + size_t(ncolors) * 12;
    if (d.size() < at + size_t(line) * height) return std::nullopt;
    // Moves a channel down to bit 0: mask 0x00ff00 has 8 trailing zeros, so 0x12ab34 gives 0xab.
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
                // Order 0 puts the lowest byte first: 34 ab 12 00 becomes 0x0012ab34.
                v |= byte_order == 0 ? byte << (8 * k) : byte << (8 * (bytes - 1 - k));
            }
            p.rgb.push_back(channel(v, red_mask) << 16 | channel(v, green_mask) << 8 | channel(v, blue_mask));
        }
    }
    return p;
}

}  // namespace test
