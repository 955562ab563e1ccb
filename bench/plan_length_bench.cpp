// Planning time against the length of a sentence: every shape of a long sentence, at 1, 10 and
// 100 KiB, should take time in proportion to its length (the fitted complexity is O(N)), and the
// longest a sentence may be (the planner's limit) stays well within a second.
#include "bio/lib.hpp"
#include "data/search.hpp"
#include "intent/plan.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace {

// The page must carry the symbols that the sentences below name, `counts` and `base`, and its
// light theme and hidden navigation leave something to change for "switch to dark mode" and "show
// the navigation". It must stay valid JSON, as the parse result is dereferenced unchecked.
constexpr const char* shannon_page =
    R"({"view": "capability", "window": {"theme": "light"}, "app": {"version": "1.5.0"},
  "path": [{"name": "Computational Biology"}, {"name": "Shannon diversity index"}],
  "model": {"id": "computational_biology"}, "navigation": {"shown": false},
  "capability": {"open": "computational_biology/bio_shannon_diversity", "name": "Shannon diversity index"},
  "inputs": {"find": null, "fields": [
    {"symbol": "counts", "meaning": "number of individuals of each species", "value": "[10, 10, 10, 10]",
     "unit": "", "unit_default": "", "type": "vector", "choices": []},
    {"symbol": "base", "meaning": "logarithm base: e (nats), 2 (bits) or 10", "value": "e", "unit": "",
     "unit_default": "", "type": "choice", "choices": ["e", "2", "10"]}]},
  "answer": {"state": "solved", "values": [{"symbol": "H", "meaning": "Shannon index", "value": "1.38629", "unit": ""}]},
  "rects": {"navigation": {}, "search_box": {}, "inputs": {}, "answer": {}, "figures": {}, "explanation": {}}})";

// `head`, then `piece` repeated up to `bytes`, then `tail`.
std::string sentence_of(size_t bytes, const std::string& head, const std::string& piece, const std::string& tail) {
    // The tail is counted before each piece goes in, so the text stays within `bytes` unless head
    // and tail alone exceed it. Head "open " with piece "the " at 1024 gives 254 pieces and 1021
    // bytes. `piece` must not be empty: the text would stop growing and the loop would not end.
    std::string text = head;
    while (text.size() + piece.size() + tail.size() <= bytes) text += piece;
    return text + tail;
}

void BM_PlanLong(benchmark::State& state, const char* head, const char* piece, const char* tail) {
    // Registered in each benchmark body, since a filter may run any benchmark alone. The body also
    // runs again for every length, so this call is repeated within one process.
    bio::register_model();
    const tal::json::Value report = *tal::json::parse(shannon_page).value;
    const std::string sentence = sentence_of(size_t(state.range(0)), head, piece, tail);
    benchmark::DoNotOptimize(talvio::plan_sentence("open GC content", report));  // the model and its index load here
    for (auto _ : state) {
        // Cleared inside the timed loop, so that no pass is answered from what the pass before
        // left in the memo; the clearing itself is part of the measured time.
        talvio::clear_search_memo();
        benchmark::DoNotOptimize(talvio::plan_sentence(sentence, report));
    }
    // Complexity() fits its curve to this N. It is the requested size, which the sentence may miss
    // by less than one piece.
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// The three lengths belong to one benchmark family, so the fit is drawn through all of them. A
// name must be unique within its benchmark function to be told apart in the results.
#define TALVIO_LENGTHS(name, head, piece, tail)             \
    BENCHMARK_CAPTURE(BM_PlanLong, name, head, piece, tail) \
        ->Arg(1024)                                         \
        ->Arg(10240)                                        \
        ->Arg(102400)                                       \
        ->Complexity(benchmark::oN)                         \
        ->Unit(benchmark::kMillisecond)

TALVIO_LENGTHS(same_word, "", "x ", "");
TALVIO_LENGTHS(open_the_the, "open ", "the ", "");
// The tail closes the list: at 1024 bytes, 335 pieces and the last 5 make 336 numbers in 1022
// bytes.
TALVIO_LENGTHS(list_in_brackets, "set counts to [", "5, ", "5]");
// Ends in a clause of its own, so that the last "but" has something to join.
TALVIO_LENGTHS(but_chain, "", "switch to dark mode but show the navigation but ", "go home");
TALVIO_LENGTHS(no_chain, "", "no ", "dark mode");
TALVIO_LENGTHS(no_comma_chain, "", "no, ", "dark mode");
TALVIO_LENGTHS(but_not_chain, "go home ", "but not x ", "");
TALVIO_LENGTHS(many_clauses, "", "go home, switch to dark mode and ", "go home");
// The brackets are opened and never closed: 1009 of them before the single 5 at 1024 bytes.
TALVIO_LENGTHS(nested_brackets, "set counts to ", "[", "5");
TALVIO_LENGTHS(please_please, "", "please ", "go home");
// Many short clauses instead of one long one: 67 sets of the same symbol at 1024 bytes, then
// "compute".
TALVIO_LENGTHS(symbols_in_clauses, "", "set base to 2, ", "compute");
TALVIO_LENGTHS(number_words, "set base to ", "one ", "");
TALVIO_LENGTHS(question_articles, "what is ", "the ", "theme");
TALVIO_LENGTHS(search_articles, "search for ", "the ", "genes");

// Questions about the screen whose subject repeats a symbol, on the Michaelis-Menten page: each
// word of the subject is weighed once.
constexpr const char* kinetics_page =
    R"json({"view": "capability", "window": {"theme": "light"}, "app": {"version": "1.5.0"},
  "model": {"id": "computational_biology"},
  "capability": {"open": "computational_biology/bio_michaelis_menten_time", "name": "Michaelis-Menten time"},
  "inputs": {"find": null, "fields": [
    {"symbol": "Km", "meaning": "Michaelis constant (concentration)", "value": "2", "unit": "", "type": "number",
     "choices": []},
    {"symbol": "Vmax", "meaning": "maximum rate (concentration per time)", "value": "1", "unit": "",
     "type": "number", "choices": []}]}})json";

// Unlike BM_PlanLong, this leaves the search memo alone between passes, so anything the untimed
// call or an earlier pass stored there remains for the next.
void BM_PlanQuestion(benchmark::State& state, const char* head, const char* piece, const char* tail) {
    bio::register_model();
    const tal::json::Value report = *tal::json::parse(kinetics_page).value;
    const std::string sentence = sentence_of(size_t(state.range(0)), head, piece, tail);
    benchmark::DoNotOptimize(talvio::plan_sentence("open GC content", report));
    for (auto _ : state) benchmark::DoNotOptimize(talvio::plan_sentence(sentence, report));
    state.SetComplexityN(state.range(0));
}

#define TALVIO_QUESTIONS(name, head, piece, tail)             \
    BENCHMARK_CAPTURE(BM_PlanQuestion, name, head, piece, tail) \
        ->Arg(1024)                                           \
        ->Arg(16384)                                          \
        ->Arg(131072)                                         \
        ->Complexity(benchmark::oN)                           \
        ->Unit(benchmark::kMillisecond)

TALVIO_QUESTIONS(question_symbol_repeated, "what is ", "Km ", "?");
// The tail gives the last "of" its object: 168 pieces and the tail name Km 169 times at 1024
// bytes.
TALVIO_QUESTIONS(question_symbol_of_symbol, "what is ", "Km of ", "Km ?");

// Pages whose text inputs the planner checks by solving while it plans: each set of one is solved
// once, so a sentence of many sets costs that many solves.
constexpr const char* alignment_page =
    R"json({"view": "capability", "window": {"theme": "light"}, "app": {"version": "1.5.0"},
  "model": {"id": "computational_biology"},
  "capability": {"open": "computational_biology/bio_global_alignment_score", "name": "Global alignment score"},
  "inputs": {"find": null, "fields": [
    {"symbol": "seq1", "meaning": "first sequence", "value": "GATTACA", "unit": "", "type": "text", "choices": []},
    {"symbol": "seq2", "meaning": "second sequence", "value": "GCATGCU", "unit": "", "type": "text", "choices": []},
    {"symbol": "match", "meaning": "score of a match", "value": "1", "unit": "", "type": "number", "choices": []},
    {"symbol": "mismatch", "meaning": "score of a mismatch", "value": "-1", "unit": "", "type": "number",
     "choices": []},
    {"symbol": "gap", "meaning": "score of each gap position (<= 0)", "value": "-1", "unit": "", "type": "number",
     "choices": []}]}})json";
// The leaves A to D of the tree match the names in `states`, and the four sequences are equally
// long, so the page starts from inputs that fit each other.
constexpr const char* tree_page =
    R"json({"view": "capability", "window": {"theme": "light"}, "app": {"version": "1.5.0"},
  "model": {"id": "computational_biology"},
  "capability": {"open": "computational_biology/bio_fitch_parsimony", "name": "Fitch parsimony"},
  "inputs": {"find": null, "fields": [
    {"symbol": "tree", "meaning": "rooted bifurcating tree in Newick format", "value": "((A,B),(C,D))", "unit": "",
     "type": "text", "choices": []},
    {"symbol": "states", "meaning": "aligned sequence of each leaf, written name:SEQUENCE separated by spaces",
     "value": "A:AACG B:AATG C:GACT D:GGCT", "unit": "", "type": "text", "choices": []}]}})json";

// The page is a parameter here because the sentences below need the symbols of two different
// capabilities.
void BM_PlanTextSets(benchmark::State& state, const char* page, const char* head, const char* piece,
                     const char* tail) {
    bio::register_model();
    const tal::json::Value report = *tal::json::parse(page).value;
    const std::string sentence = sentence_of(size_t(state.range(0)), head, piece, tail);
    benchmark::DoNotOptimize(talvio::plan_sentence("open GC content", report));
    for (auto _ : state) benchmark::DoNotOptimize(talvio::plan_sentence(sentence, report));
    state.SetComplexityN(state.range(0));
}

#define TALVIO_TEXT_SETS(name, page, head, piece, tail)                \
    BENCHMARK_CAPTURE(BM_PlanTextSets, name, page, head, piece, tail) \
        ->Arg(1024)                                                   \
        ->Arg(10240)                                                  \
        ->Arg(131072)                                                 \
        ->Complexity(benchmark::oN)                                   \
        ->Unit(benchmark::kMillisecond)

// The number of sets grows with the length: 24 pairs at 1024 bytes, 3120 pairs or 6240 sets at
// 131072.
TALVIO_TEXT_SETS(alignment_sets, alignment_page, "", "set seq1 to GATTACA, set seq2 to GCATGCT, ", "compute");
// Here the number of sets stays at two and one value grows instead, to 131040 letters at the
// largest length.
TALVIO_TEXT_SETS(alignment_long_sequences, alignment_page, "set seq1 to ", "ACGT", " and seq2 to GATTACA");
// Commas stand both inside the tree value and between the clauses, and the value of `states`
// contains spaces.
TALVIO_TEXT_SETS(tree_sets, tree_page, "", "set tree to ((A,B),(C,D)), set states to A:AACG B:AATG C:GACT D:GGCT, ",
                 "compute");
// Leaf E has no sequence in the page's `states`, which name A to D, so each set offers a tree that
// does not match them.
TALVIO_TEXT_SETS(tree_bad_sets, tree_page, "", "set tree to ((A,B),(C,E)), ", "compute");

// Sets of a short text beside a long one: each set is judged by the page's input checks, which need
// not compute the alignment with the other sequence, so 6,000 sets beside 100,000 letters should take
// about as long as beside seven. Arguments: the number of sets, the letters of seq2.
void BM_PlanSetsBesideLongSequence(benchmark::State& state) {
    bio::register_model();
    tal::json::Value report = *tal::json::parse(alignment_page).value;
    // Returns a reference into the report, so that an assignment through it changes the report
    // itself. The key must exist, as the index is dereferenced unchecked.
    auto member = [](tal::json::Value& object, std::string_view key) -> tal::json::Value& {
        return object.members()[*tal::json::map_index_of(object, key)].second;
    };
    // Only seq2 is replaced, by a run of A as long as the second argument; seq1 keeps the page's
    // GATTACA. The loop must take each field by reference, or the edit would be lost with the
    // copy.
    for (tal::json::Value& field : member(member(report, "inputs"), "fields").items())
        if (field.find("symbol")->text() == "seq2")
            member(field, "value") = tal::json::Value::string(std::string(size_t(state.range(1)), 'A'));
    std::string sentence;
    // Built by count and not with sentence_of, because the number of sets is the argument: 6000
    // sets of 21 bytes and "go home" make 126007 bytes.
    for (int64_t i = 0; i < state.range(0); ++i) sentence += "set seq1 to GATTACA, ";
    sentence += "go home";
    benchmark::DoNotOptimize(talvio::plan_sentence("open GC content", report));
    for (auto _ : state) benchmark::DoNotOptimize(talvio::plan_sentence(sentence, report));
}
// Six runs, every number of sets with both lengths of seq2; compare the two that share a number of
// sets. Each is timed for a single pass, so the untimed call before the loop matters: without it,
// first-use loading would fall into the one measurement.
BENCHMARK(BM_PlanSetsBesideLongSequence)
    ->ArgsProduct({{375, 1500, 6000}, {7, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
