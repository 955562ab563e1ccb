// The figure list of a worked answer does not depend on how busy the machine is: the count of
// evaluations and their steps plan the figures, and the clock only bounds them. When the clock does
// stop them, the list names the figure it cut, and the same request without the clock draws the
// whole list again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/figures.hpp"

namespace {

// Moves on by `step` microseconds whenever it is read: a machine as slow as the step makes it, the
// same on every run.
struct SlowClock final : tal::MonotonicClock {
    explicit SlowClock(uint64_t step_us) : step(step_us) {}
    uint64_t now_us() const override { return ++reads, now += step; }
    uint64_t step;
    mutable uint64_t now = 0;
    mutable uint64_t reads = 0;
};

// Stands still until it has been read `reads_before_jump` times, then is a second on.
struct JumpClock final : tal::MonotonicClock {
    explicit JumpClock(uint64_t reads_before_jump) : jump_at(reads_before_jump) {}
    uint64_t now_us() const override { return ++reads > jump_at ? 1'000'000 : 0; }
    uint64_t jump_at;
    mutable uint64_t reads = 0;
};

struct Worked {
    const char* key;
    const char* inputs;  // JSON object
};

const Worked worked[] = {
    {"bio_michaelis_menten_fit", R"({"S": "[1, 2, 4, 8]", "v": "[5, 6.6666666667, 8, 8.8888888889]"})"},
    {"bio_competitive_inhibition_fit",
     R"({"S": "[1, 2, 4, 8, 1, 2, 4, 8]", "I": "[0, 0, 0, 0, 2, 2, 2, 2]",)"
     R"( "v": "[5, 6.66666666667, 8, 8.88888888889, 2.5, 4, 5.71428571429, 7.27272727273]"})"},
};

std::string request_text(const Worked& w) { return std::string(R"({"key": ")") + w.key + R"(", "inputs": )" + w.inputs + "}"; }

const tal::Model& model() {
    bio::register_model();
    return bio::model_entry();
}

// As the request entry builds them, with this clock; without the clock when `clock` is null.
tal::FigureList figures_of(const Worked& w, const tal::MonotonicClock* clock) {
    auto parsed = tal::json::parse(request_text(w));
    tal::FigureRequest read = tal::read_figure_request(*parsed.value);
    tal::FigureBuildRequest build;
    build.key = read.key;
    build.inputs = std::move(read.inputs);
    build.clock = clock != nullptr;
    if (!clock) build.budget = tal::max_figure_evaluations;
    return tal::build_figure_list(model(), build, tal::engine_figure_kinds(),
                                  clock ? *clock : tal::figure_work_clock_source());
}

std::vector<std::string> texts_of(const std::vector<tal::FigureRecord>& records) {
    std::vector<std::string> texts;
    for (const tal::FigureRecord& r : records) texts.push_back(r.slug + "\n" + r.title + "\n" + r.caption + "\n" + r.svg);
    return texts;
}

std::vector<std::string> titles_of(const std::vector<tal::FigureRecord>& records) {
    std::vector<std::string> titles;
    for (const tal::FigureRecord& r : records) titles.push_back(r.title);
    return titles;
}

TEST(FigureListUnderLoad, ASlowClockWithinTheLimitDrawsTheQuietList) {
    for (const Worked& w : worked) {
        SCOPED_TRACE(w.key);
        const tal::FigureList quiet = figures_of(w, nullptr);
        ASSERT_EQ(quiet.records.size(), 4u);  // two of the model's, two sweeps
        // How often a build reads the clock, then a clock that passes nearly all of the 250 ms over
        // as many reads: a machine many times slower than this one.
        SlowClock counting(0);
        (void)figures_of(w, &counting);
        SlowClock slow(tal::figure_clock_limit_us * 9 / 10 / counting.reads);
        const tal::FigureList loaded = figures_of(w, &slow);
        EXPECT_FALSE(loaded.cut_at) << *loaded.cut_at;
        EXPECT_EQ(texts_of(loaded.records), texts_of(quiet.records));
        EXPECT_GT(slow.now, tal::figure_clock_limit_us / 2);  // the clock did move on
    }
}

TEST(FigureListUnderLoad, TheClockNamesTheFigureItCutAndTheRequestWithoutItDrawsTheQuietList) {
    for (const Worked& w : worked) {
        SCOPED_TRACE(w.key);
        const tal::FigureList quiet = figures_of(w, nullptr);
        SlowClock counting(0);
        (void)figures_of(w, &counting);
        bool named_a_quiet_title = false;
        for (uint64_t share : {2, 3, 4}) {
            JumpClock jump(counting.reads * (share - 1) / share);
            const tal::FigureList cut = figures_of(w, &jump);
            ASSERT_TRUE(cut.cut_at) << share;
            EXPECT_TRUE(cut.cut_at->ends_with(" varies")) << *cut.cut_at;
            // What is shown is the quiet list up to the figure the clock cut.
            ASSERT_LT(cut.records.size(), quiet.records.size());
            const std::vector<std::string> quiet_texts = texts_of(quiet.records);
            EXPECT_EQ(texts_of(cut.records),
                      std::vector<std::string>(quiet_texts.begin(), quiet_texts.begin() + cut.records.size()));
            const std::vector<std::string> titles = titles_of(quiet.records);
            if (titles[cut.records.size()] == *cut.cut_at) named_a_quiet_title = true;
        }
        EXPECT_TRUE(named_a_quiet_title);

        // The desktop's second compute: the answer cached by its solve, the figures without the clock.
        ASSERT_TRUE(tal::solve_json(model(), request_text(w)).starts_with(R"({"outcome":"SOLVED")"));
        const tal::FigureAnswer again =
            tal::figure_answer_for_request(model(), tal::figure_request_without_clock(request_text(w)));
        EXPECT_FALSE(again.cut_at);
        auto records = tal::json::parse(again.records);
        ASSERT_TRUE(records.ok() && records.value->is_array());
        std::vector<std::string> again_titles;
        for (const tal::json::Value& r : records.value->items()) again_titles.push_back(r.find("title")->text());
        EXPECT_EQ(again_titles, titles_of(quiet.records));
    }
}

TEST(FigureListUnderLoad, TheRequestWithoutTheClockKeepsWhatTheSolveRead) {
    EXPECT_EQ(tal::figure_request_without_clock(R"({"key": "k", "inputs": {"a": "1.50"}, "clock": true, "budget": 3})"),
              R"({"key":"k","inputs":{"a":"1.50"},"budget":400,"clock":false})");
    EXPECT_EQ(tal::figure_request_without_clock("[1]"), "[1]");
    EXPECT_EQ(tal::figure_request_without_clock("not json"), "not json");
}

}  // namespace
