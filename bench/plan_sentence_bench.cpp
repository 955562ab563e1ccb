// Planning one sentence against a state report, as the step runner calls it for a "do" or "plan"
// step: the longest of the documented sentences, each timed on its own, on the page it is meant for.
// No clause refers to figures after a planned change, so no answer is recomputed for figure titles.
// The goal is under 1 ms a sentence.
#include "bio/lib.hpp"
#include "intent/plan.hpp"
#include "data/search.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr const char* home_page = R"({"view": "model", "window": {"theme": "dark"}, "app": {"version": "1.5.0"},
  "path": [{"name": "Computational Biology"}], "model": {"id": "computational_biology"},
  "search": {"text": "", "results": []}, "rects": {"navigation": {}, "search_box": {}, "home": {}}})";

constexpr const char* gc_content_page =
    R"({"view": "capability", "window": {"theme": "dark"}, "app": {"version": "1.5.0"},
  "path": [{"name": "Computational Biology"}, {"name": "GC content of a nucleic acid"}],
  "model": {"id": "computational_biology"},
  "capability": {"open": "computational_biology/bio_gc_content", "name": "GC content of a nucleic acid"},
  "inputs": {"find": null, "fields": [{"symbol": "seq", "meaning": "DNA or RNA sequence", "value": "ATGCGCGA",
    "unit": "", "unit_default": "", "type": "text", "choices": []}]},
  "answer": {"state": "solved", "values": [{"symbol": "gc_fraction", "meaning": "fraction of G + C", "value": "0.625", "unit": ""}]},
  "figures": {"items": [{"title": "GC content"}, {"title": "GC content along the sequence"}]},
  "rects": {"navigation": {}, "search_box": {}, "inputs": {}, "answer": {}, "figures": {}, "explanation": {}}})";

tal::json::Value report(const char* text) { return *tal::json::parse(text).value; }

void BM_PlanSentence(benchmark::State& state, const char* page, const char* sentence) {
    bio::register_model();
    const tal::json::Value report_value = report(page);
    benchmark::DoNotOptimize(talvio::plan_sentence(sentence, report_value));  // the model and its index load here
    for (auto _ : state) {
        talvio::clear_search_memo();  // every search asks the engine, as a new sentence would
        benchmark::DoNotOptimize(talvio::plan_sentence(sentence, report_value));
    }
}

BENCHMARK_CAPTURE(BM_PlanSentence, open_and_set, home_page, "open GC content and set seq to ATGC")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlanSentence, politeness_and_open, home_page, "please can you open the BJT for me thanks")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlanSentence, three_clauses, gc_content_page,
                  "compute, then take a screenshot; after that go home")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlanSentence, help_and_version, home_page, "what can you do and what version is this")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlanSentence, question_with_quantities, home_page,
                  "A 3 kg object moves at 4 m/s. What is its kinetic energy?")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlanSentence, search_for, home_page, "find me some stuff about GC content")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlanSentence, home_the_long_way, gc_content_page, "go all the way back to the beginning")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlanSentence, screenshot_of_a_figure, gc_content_page,
                  "take a screenshot of the gc content graph as result.png")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlanSentence, state_question, gc_content_page, "what is the fraction of G + C")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlanSentence, not_understood, home_page, "go home and frobnicate the sequence please")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
