// Capability search over the embedded biology pack, as the desktop's search box and ask job call it:
// 1,000 varied queries (names, names still being typed, misspelt names, template questions, keywords,
// methods and nonsense), each timed on its own. The counter median_us is the median time of one
// query; the goal is under 200 microseconds. The index is built before timing starts, as the
// desktop's warm-up does.
#include "bio/lib.hpp"
#include "tal/ask.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// A name with two neighbouring letters swapped in its middle, as a hurried typist writes it.
std::string misspelt(std::string text) {
    size_t middle = text.size() / 2;
    if (middle + 1 < text.size()) std::swap(text[middle], text[middle + 1]);
    return text;
}

std::vector<std::string> varied_queries(const tal::Model& model) {
    std::vector<std::string> kinds_of_query[7];
    for (const tal::Procedure& p : model.procedures) {
        kinds_of_query[0].push_back(p.name);
        kinds_of_query[1].push_back(p.name.substr(0, p.name.size() * 2 / 3));
        kinds_of_query[2].push_back(misspelt(p.name));
        for (const std::string& t : p.templates) kinds_of_query[3].push_back(t);
        for (const std::string& q : p.questions) kinds_of_query[3].push_back(q);
        for (const std::string& k : p.keywords) kinds_of_query[4].push_back(k + " ");
        kinds_of_query[5].push_back(p.method);
    }
    kinds_of_query[6] = {"xyzzy plugh", "the ", "what is the", "", "energy", "rate of", "12 3.5"};
    std::vector<std::string> queries;
    for (size_t i = 0; queries.size() < 1000; ++i) {
        const auto& kind = kinds_of_query[i % 7];
        if (!kind.empty()) queries.push_back(kind[(i / 7) % kind.size()]);
    }
    return queries;
}

void BM_CapabilitySearch(benchmark::State& state) {
    bio::register_model();
    const tal::Model& model = bio::model_entry();
    const std::vector<std::string> queries = varied_queries(model);
    benchmark::DoNotOptimize(tal::ask::search_capabilities(model, "energy", 1));
    std::vector<double> micros;
    micros.reserve(queries.size());
    for (auto _ : state) {
        micros.clear();
        for (const std::string& query : queries) {
            auto start = std::chrono::steady_clock::now();
            std::string ranking = tal::ask::search_capabilities(model, query, 20);
            auto stop = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(ranking);
            micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        }
    }
    std::nth_element(micros.begin(), micros.begin() + static_cast<ptrdiff_t>(micros.size() / 2), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["queries"] = static_cast<double>(queries.size());
}
BENCHMARK(BM_CapabilitySearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
