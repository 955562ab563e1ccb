// Reading every template question of the pack, one question at a time, as the desktop's ask job
// does: documented matching, the asked quantity, and the solve of a complete reading. Each
// question is timed on its own; the counter median_us is the median over all of them (goal:
// below 1000 microseconds). The search index is built before timing starts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "tal/ask/question_reader.hpp"

namespace {

std::vector<std::string> template_questions(const tal::Model& model) {
    std::vector<std::string> questions;
    for (const tal::Procedure& procedure : model.procedures)
        questions.insert(questions.end(), procedure.templates.begin(), procedure.templates.end());
    return questions;
}

void read_template_questions(benchmark::State& state) {
    const tal::Model& model = bio::model_entry();
    std::vector<std::string> questions = template_questions(model);
    if (questions.empty()) {
        state.SkipWithError("the pack has no template questions");
        return;
    }
    benchmark::DoNotOptimize(tal::ask::read_question(model, questions.front()));
    std::vector<double> micros;
    for (auto _ : state) {
        for (const std::string& question : questions) {
            auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(tal::ask::read_question(model, question));
            auto stop = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        }
    }
    auto middle = micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2);
    std::nth_element(micros.begin(), middle, micros.end());
    state.counters["median_us"] = *middle;
    state.counters["questions"] = static_cast<double>(questions.size());
}
BENCHMARK(read_template_questions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
