#pragma once
// A fresh folder and a guarded environment for the narration tests, with small shell programs that
// stand in for a speech program or for ffmpeg, and WAV bytes made in memory.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process_helpers.hpp"

namespace test {

class NarrationEnv : public ::testing::Test {
protected:
    static constexpr const char* guarded[] = {
        "PATH", "TALVIO_FFMPEG", "TALVIO_PIPER", "TALVIO_PIPER_VOICE", "TALVIO_TTS_CACHE", "TMPDIR"};
    void SetUp() override {
        for (const char* name : guarded)
            if (const char* v = std::getenv(name)) saved_[name] = v;
        for (const char* name : {"TALVIO_PIPER", "TALVIO_PIPER_VOICE", "TALVIO_TTS_CACHE"}) ::unsetenv(name);
        dir_ = make_temp_dir("narration");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        for (const char* name : guarded) {
            auto it = saved_.find(name);
            if (it == saved_.end()) ::unsetenv(name);
            else ::setenv(name, it->second.c_str(), 1);
        }
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    // A PATH with nothing on it: no piper, no ffmpeg.
    void empty_path() {
        std::filesystem::create_directories(dir_ / "empty-bin");
        ::setenv("PATH", (dir_ / "empty-bin").c_str(), 1);
    }
    // An executable shell script at dir_/name.
    std::string script(const std::string& name, const std::string& body) {
        const auto path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path.string();
    }
    std::string touch(const std::string& name, const std::string& text = "") {
        const auto path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path dir_;
    std::map<std::string, std::string> saved_;
};

inline void put16(std::string& out, uint16_t v) {
    out += char(v & 0xff);
    out += char(v >> 8);
}
inline void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

// A RIFF WAVE file: a fmt chunk (format tag, channels, rate, bits) and a data chunk of raw bytes.
inline std::string wav_file(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data) {
    std::string out = "RIFF";
    put32(out, uint32_t(36 + data.size()));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * bits / 8);
    put16(out, uint16_t(channels * bits / 8));
    put16(out, bits);
    out += "data";
    put32(out, uint32_t(data.size()));
    out += data;
    return out;
}

inline std::string pcm16(const std::vector<int16_t>& samples) {
    std::string out;
    for (int16_t s : samples) put16(out, uint16_t(s));
    return out;
}

}  // namespace test
