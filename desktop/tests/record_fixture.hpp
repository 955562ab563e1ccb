#pragma once
// Synthetic window pictures and a guarded environment for the recording tests, which run without a
// window and choose which ffmpeg (if any) the recording finds.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "automation/targets.hpp"
#include "process_helpers.hpp"
#include "tal/process.hpp"

namespace test {

// A width x height picture of one colour.
inline talvio::RgbaPicture solid_picture(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b,
                                         uint8_t a = 255) {
    talvio::RgbaPicture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(size_t(width) * height * 4);
    for (size_t i = 0; i < p.pixels.size(); i += 4) {
        p.pixels[i] = r;
        p.pixels[i + 1] = g;
        p.pixels[i + 2] = b;
        p.pixels[i + 3] = a;
    }
    return p;
}

// Restores PATH and TALVIO_FFMPEG after each test, and gives it a fresh folder.
class RecordEnv : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"PATH", "TALVIO_FFMPEG"})
            if (const char* v = std::getenv(name)) saved_[name] = v;
        dir_ = make_temp_dir("record");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        for (const char* name : {"PATH", "TALVIO_FFMPEG"}) {
            auto it = saved_.find(name);
            if (it == saved_.end()) ::unsetenv(name);
            else ::setenv(name, it->second.c_str(), 1);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // No ffmpeg anywhere: an empty folder as the PATH.
    void hide_ffmpeg() {
        std::filesystem::create_directories(dir_ / "empty-bin");
        ::setenv("PATH", (dir_ / "empty-bin").c_str(), 1);
        ::unsetenv("TALVIO_FFMPEG");
    }
    // A shell script standing in for ffmpeg, named by TALVIO_FFMPEG.
    std::string stand_in(const std::string& body) {
        const auto path = dir_ / "fake-ffmpeg";
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        ::setenv("TALVIO_FFMPEG", path.c_str(), 1);
        return path.string();
    }
    static bool have_program(const char* name) {
        auto run = tal::run_process({name, "-version"});
        return run && run->status.success();
    }

    std::filesystem::path dir_;
    std::map<std::string, std::string> saved_;
};

}  // namespace test
