// A lesson's thumbnail and contact sheet against the 25 bare ffmpeg frame grabs they are made from:
// the pictures should cost at most 1.3 times the grabs alone. Both are measured in the same run,
// alternately, so that the ratio does not depend on the machine's speed of the moment.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "course/lesson_pictures.hpp"
#include "tal/process.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace talvio::course;

// Runs one program to its end with all three standard streams set to Null. The result is true only
// if the program started, could be waited for and reported success, so a missing ffmpeg and a
// failing one both give false.
bool run_quietly(const std::vector<std::string>& argv) {
    auto process = tal::Process::start(argv, {tal::Stdio::Null, tal::Stdio::Null, tal::Stdio::Null});
    if (!process) return false;
    auto status = process->wait();
    return status && status->success();
}

// The grabs the makers make, with nothing read, drawn or written after them.
double bare_grabs(const std::string& video, double seconds, const fs::path& folder) {
    // The clock starts before the first argument list is built and stops after the last process
    // has ended, so the start-up of each ffmpeg process counts as part of its grab.
    auto t0 = Clock::now();
    std::vector<std::string> thumb{"ffmpeg"};
    // For a 20 s video this grabs at 8 s, the same moment the makers pass to make_thumbnail. The
    // two must stay equal for the comparison to hold.
    for (auto& a :
         grab_arguments(seconds * 0.4, video, 1280, 720, FrameFit::Cover, (folder / "thumb-frame.png").string()))
        thumb.push_back(a);
    run_quietly(thumb);
    const auto times = sheet_times(seconds);
    for (size_t k = 0; k < times.size(); ++k) {
        std::vector<std::string> grab{"ffmpeg"};
        // The index in the name gives each grab its own file: sheet0.png, sheet1.png and so on.
        for (auto& a : grab_arguments(times[k], video, 384, 216, FrameFit::Inside,
                                      (folder / ("sheet" + std::to_string(k) + ".png")).string()))
            grab.push_back(a);
        run_quietly(grab);
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_LessonPicturesOverBareGrabs(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "talvio-lesson-pictures-bench";
    fs::create_directories(dir);
    const std::string video = (dir / "lesson.mp4").string();
    // Must equal the duration in the testsrc text below. The grab times are worked out from this
    // number, not read from the video.
    const double seconds = 20;
    if (!run_quietly({"ffmpeg", "-y", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                      "testsrc=size=1280x720:rate=30:duration=20", "-c:v", "libx264", "-preset", "ultrafast",
                      "-pix_fmt", "yuv420p", video})) {
        state.SkipWithError("ffmpeg could not make the lesson video");
        return;
    }
    double bare_total = 0, makers_total = 0;
    bool bare_first = true;
    for (auto _ : state) {
        // Times both pictures as one stretch. The contact sheet is made even when the thumbnail
        // failed, and the thumbnail's error is the one reported if both fail.
        auto makers = [&] {
            auto t0 = Clock::now();
            auto thumb = make_thumbnail("ffmpeg", video, "Counting GC in a sequence", seconds * 0.4, "Lesson 1 of 4",
                                        dir.string(), (dir / "lesson.thumbnail.png").string());
            auto sheet = make_contact_sheet("ffmpeg", video, seconds, dir.string(),
                                            (dir / "lesson.contact.png").string());
            if (!thumb || !sheet) state.SkipWithError((thumb ? sheet.error() : thumb.error()).message.c_str());
            return std::chrono::duration<double>(Clock::now() - t0).count();
        };
        if (bare_first) {
            bare_total += bare_grabs(video, seconds, dir);
            makers_total += makers();
        } else {
            makers_total += makers();
            bare_total += bare_grabs(video, seconds, dir);
        }
        // Swapping the order each round keeps a warm file cache from favouring one side.
        bare_first = !bare_first;
    }
    // Totals over the rounds become mean seconds per round. The ratio is taken from the totals, so
    // 12 s of pictures over 10 s of grabs gives 1.2.
    state.counters["bare_grabs_s"] = bare_total / double(state.iterations());
    state.counters["pictures_s"] = makers_total / double(state.iterations());
    state.counters["ratio"] = bare_total > 0 ? makers_total / bare_total : 0.0;
    fs::remove_all(dir);
}
// An even count lets each side go first twice. The benchmark's own time covers both sides
// together, so read the counters for the comparison.
BENCHMARK(BM_LessonPicturesOverBareGrabs)->Unit(benchmark::kSecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
