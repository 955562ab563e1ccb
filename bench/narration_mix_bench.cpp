// The narration track of a 30-minute tour at 30 frames per second: 300 clips of 2 s to 4 s, every
// other one recorded at 16000 Hz and resampled to the first clip's 22050 Hz. Goal: the mix takes
// at most 5 times a plain pass that sums the same samples at their places without resampling,
// measured in the same run (compare NarrationMix to PlainSum).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "record/narration_track.hpp"

namespace {

using talvio::record::NarrationClip;

constexpr uint32_t fps = 30;
constexpr uint64_t frames = 30ull * 60 * fps;

std::vector<NarrationClip> tour_clips() {
    std::vector<NarrationClip> clips;
    uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
        NarrationClip clip;
        clip.rate = i % 2 == 0 ? 22050 : 16000;
        clip.start = uint64_t(i) * (frames / 300);
        const size_t count = size_t(clip.rate) * (2 + size_t(i % 3));
        clip.samples.resize(count);
        for (int16_t& s : clip.samples) {
            seed = seed * 1664525u + 1013904223u;
            s = int16_t(seed >> 16);
        }
        clips.push_back(std::move(clip));
    }
    return clips;
}

const std::vector<NarrationClip>& clips() {
    static const std::vector<NarrationClip> made = tour_clips();
    return made;
}

void NarrationMix(benchmark::State& state) {
    (void)clips();  // made once, outside the measure
    for (auto _ : state) {
        auto track = talvio::record::mix_clips(clips(), frames, fps);
        benchmark::DoNotOptimize(track.samples.data());
    }
}
BENCHMARK(NarrationMix)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The anchor: every clip's samples added at their start into a 32-bit track of the same length,
// then clipped to 16 bits.
void PlainSum(benchmark::State& state) {
    const uint64_t length = (frames * 22050 + fps - 1) / fps;
    (void)clips();
    for (auto _ : state) {
        std::vector<int32_t> sum(length, 0);
        for (const NarrationClip& clip : clips()) {
            const uint64_t p = clip.start * 22050 / fps;
            const uint64_t n = std::min<uint64_t>(clip.samples.size(), length - std::min(p, length));
            for (uint64_t j = 0; j < n; ++j) sum[p + j] += clip.samples[j];
        }
        std::vector<int16_t> out(length);
        for (size_t i = 0; i < length; ++i) out[i] = int16_t(std::clamp<int32_t>(sum[i], -32768, 32767));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(PlainSum)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
