// What a recording costs beyond ffmpeg's own encoding, at 1280 × 720 and 30 frames a second. A 10 s
// zoom (300 distinct frames, each composed, hashed and piped to the encoder) against ffmpeg encoding
// the same raw frames from a file with the same arguments: at most 1.5 times. A 60 s hold (1800
// identical frames, composed and hashed once, then copied) against ffmpeg encoding 1800 identical
// frames from a file: at most 1.2 times. The identical frames are one frame in a file read 1800
// times (-stream_loop), which spares 6.6 GB of disk and gives ffmpeg the same input.
// Every case is timed by the wall clock: the encoder runs in a process of its own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "record/compose.hpp"
#include "record/recording.hpp"
#include "tal/process.hpp"

namespace {

using namespace talvio;
namespace fs = std::filesystem;

constexpr uint32_t width = 1280, height = 720, fps = 30;
constexpr float zoom_seconds = 10.0f, hold_seconds = 60.0f;
const FractionRect zoom_rect{0.55f, 0.5f, 0.2f, 0.15f};

// A window-like picture: bands of colour, a grid of panels and fine detail for the encoder to keep.
RgbaPicture window_picture() {
    RgbaPicture p{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* px = &p.pixels[(size_t(y) * width + x) * 4];
            const bool panel = (x / 160 + y / 120) % 2 == 0;
            const bool text = (y % 24) < 12 && ((x * 7 + y * 3) % 11) < 5;
            px[0] = uint8_t(panel ? 246 : 230 - (y * 40 / height));
            px[1] = uint8_t(panel ? 244 : 236);
            px[2] = uint8_t(panel ? 239 : 250 - (x * 60 / width));
            if (text) px[0] = px[1] = px[2] = uint8_t(30 + (x % 5) * 8);
            px[3] = 255;
        }
    return p;
}

fs::path bench_folder() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("talvio-recording-bench-" + std::to_string(::getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

bool have_ffmpeg() {
    static const bool found = record::find_ffmpeg().has_value();
    return found;
}

// The raw frames of the zoom, made once by a recording that keeps its frames nowhere.
const fs::path& zoom_frames_file() {
    static const fs::path file = [] {
        fs::path f = bench_folder() / "zoom.rgba";
        std::ofstream out(f, std::ios::binary);
        record::Recording rec = record::start_recording(window_picture(), "", false, fps, false, false).value();
        const record::View start{0, 0, 1, 1}, target = record::zoom_target(zoom_rect);
        const uint64_t n = record::frames_for_seconds(zoom_seconds, fps);
        for (uint64_t k = 1; k <= n; ++k) {
            // The zoom's own steps, one frame at a time, so that each frame can be kept.
            const float t = std::min(1.0f, float(k) / float(n));
            const float e = t * t * (3 - 2 * t);
            for (size_t c = 0; c < 4; ++c) rec.view[c] = start[c] + (target[c] - start[c]) * e;
            if (!record::emit_frame(rec)) return fs::path();
            out.write(reinterpret_cast<const char*>(rec.last_frame->data()), std::streamsize(rec.last_frame->size()));
        }
        return f;
    }();
    return file;
}

const fs::path& one_frame_file() {
    static const fs::path file = [] {
        fs::path f = bench_folder() / "still.rgba";
        RgbaPicture picture = window_picture();
        std::ofstream(f, std::ios::binary)
            .write(reinterpret_cast<const char*>(picture.pixels.data()), std::streamsize(picture.pixels.size()));
        return f;
    }();
    return file;
}

// ffmpeg with the recording's own arguments, reading the raw frames from a file (read `loops` + 1
// times over) instead of from its standard input.
bool encode_file(const fs::path& input, int loops, const fs::path& output) {
    std::vector<std::string> args = record::encoder_arguments("ffmpeg", width, height, fps, output.string());
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "-i" && args[i + 1] == "-") {
            args[i + 1] = input.string();
            if (loops > 0) args.insert(args.begin() + long(i), {"-stream_loop", std::to_string(loops)});
            break;
        }
    auto process = tal::Process::start(args, {tal::Stdio::Null, tal::Stdio::Null, tal::Stdio::Inherit});
    if (!process) return false;
    auto status = process->wait();
    return status && status->success();
}

void record_run(benchmark::State& state, bool zoom) {
    if (!have_ffmpeg()) return state.SkipWithError("ffmpeg is not installed");
    const RgbaPicture picture = window_picture();
    const fs::path output = bench_folder() / (zoom ? "zoom.mp4" : "hold.mp4");
    uint64_t frames = 0;
    for (auto _ : state) {
        auto started = record::start_recording(picture, output.string(), false, fps, false, false);
        if (!started) return state.SkipWithError(started.error().message.c_str());
        record::Recording rec = std::move(started).value();
        auto made = zoom ? record::zoom_to(rec, zoom_rect, zoom_seconds) : record::hold_frames(rec, hold_seconds);
        if (!made) return state.SkipWithError(made.error().message.c_str());
        auto summary = record::finish_recording(std::move(rec));
        if (!summary) return state.SkipWithError(summary.error().message.c_str());
        frames = std::stoull(summary.value().find("frames")->text());
    }
    state.counters["frames"] = double(frames);
}

void BM_RecordZoom(benchmark::State& state) { record_run(state, true); }
void BM_RecordHold(benchmark::State& state) { record_run(state, false); }

void BM_FfmpegZoomFromFile(benchmark::State& state) {
    if (!have_ffmpeg()) return state.SkipWithError("ffmpeg is not installed");
    const fs::path& input = zoom_frames_file();
    if (input.empty()) return state.SkipWithError("the zoom's frames could not be made");
    for (auto _ : state)
        if (!encode_file(input, 0, bench_folder() / "zoom-anchor.mp4")) return state.SkipWithError("ffmpeg failed");
    state.counters["frames"] = double(record::frames_for_seconds(zoom_seconds, fps));
}

void BM_FfmpegStillFromFile(benchmark::State& state) {
    if (!have_ffmpeg()) return state.SkipWithError("ffmpeg is not installed");
    const int frames = int(record::frames_for_seconds(hold_seconds, fps));
    for (auto _ : state)
        if (!encode_file(one_frame_file(), frames - 1, bench_folder() / "hold-anchor.mp4"))
            return state.SkipWithError("ffmpeg failed");
    state.counters["frames"] = double(frames);
}

// Anchor and measured case side by side, each timed a few times over.
BENCHMARK(BM_FfmpegZoomFromFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RecordZoom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_FfmpegStillFromFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_RecordHold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(bench_folder(), ec);
    return 0;
}
