// Every input is measured before it is held: tal-json is given one 50 MB line of each shape an input
// can take (a long text, a list, a matrix, a pedigree, a long text inside a JSON list, matrix or
// pedigree), written as text and as JSON, as a solve, a
// figures and an ask request, and must refuse it in well under 2 s and 200 MB. Each run is a tal-json
// process of its own (tal_json_run.hpp), so peak_rss_MB is that run's peak resident memory, its one held
// line included, and the time is that of the whole process, start-up included.
//
// Beside them, a request's parts that its kind does not read (a 50 MB target or unknown member, a
// figures request that is a 50 MB text) are refused the same way, and so are a 50 MB capability key
// and a 50 MB search: each text is counted as the line is read, not built.
//
// The action steps of the control input are read in this process: a set step whose value is a 50 MB list,
// as JSON and as text, is read as a control line is and must be refused by its list's count, or read
// for the set step to hand to the engine's reader; peak_rss_MB is this process's, which holds the line.
#include "action/step.hpp"
#include "tal/json.hpp"
#include "tal_json_run.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace {

constexpr size_t value_bytes = 50'000'000;

std::string repeated(std::string_view piece, std::string_view between) {
    std::string out(piece);
    out.reserve(value_bytes + piece.size() + between.size());
    while (out.size() + piece.size() + between.size() < value_bytes) out.append(between).append(piece);
    return out;
}

// The shapes: a capability, one of its inputs, and the value as it stands in the request's JSON.
struct Shape {
    std::string_view key;
    std::string_view input;
    std::string (*value)();
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string letters() { return quoted(std::string(value_bytes, 'A')); }
std::string list_text() { return quoted("[" + repeated("1", ", ") + "]"); }
std::string list_json() { return "[" + repeated("1", ",") + "]"; }
std::string matrix_text() {
    std::string row = "1";
    for (int column = 1; column < 1'000; ++column) row += " 1";
    return quoted(repeated(row, "; "));
}
std::string matrix_rows_text() { return quoted("[" + repeated("[1, 1, 1, 1, 1, 1, 1, 1, 1, 1]", ", ") + "]"); }
std::string matrix_json() { return "[" + repeated("[1,1,1,1,1,1,1,1,1,1]", ",") + "]"; }
std::string pedigree_text() { return quoted(repeated("P-S", ", ")); }
std::string letters_in_list() { return "[" + letters() + "]"; }
std::string pedigree_json() { return "[" + repeated("[\"P\",\"S\"]", ",") + "]"; }

constexpr Shape text_for_counts{"bio_ace", "counts", letters};
constexpr Shape text_for_D{"bio_upgma", "D", letters};
constexpr Shape text_for_pedigree{"bio_pedigree_inbreeding", "pedigree", letters};
constexpr Shape text_for_sequence{"bio_gc_content", "seq", letters};
constexpr Shape list_as_text{"bio_ace", "counts", list_text};
constexpr Shape list_as_json{"bio_ace", "counts", list_json};
constexpr Shape matrix_as_text{"bio_upgma", "D", matrix_text};
constexpr Shape matrix_rows_as_text{"bio_upgma", "D", matrix_rows_text};
constexpr Shape matrix_as_json{"bio_upgma", "D", matrix_json};
constexpr Shape pedigree_as_text{"bio_pedigree_inbreeding", "pedigree", pedigree_text};
constexpr Shape pedigree_as_json{"bio_pedigree_inbreeding", "pedigree", pedigree_json};
constexpr Shape text_in_list{"bio_ace", "counts", letters_in_list};
constexpr Shape text_in_matrix{"bio_upgma", "D", [] { return "[" + letters_in_list() + "]"; }};
constexpr Shape text_in_pedigree{"bio_pedigree_inbreeding", "pedigree", letters_in_list};

// A solve or figures request with the value for its input; an ask request writes the value's text (a
// JSON value as its JSON text) after "input =" in its question.
std::string request_of(std::string_view kind, const Shape& shape) {
    const std::string value = shape.value();
    if (kind == "ask") {
        const std::string written = value.front() == '"' ? value.substr(1, value.size() - 2) : value;
        const std::string question = std::string(shape.key) + ": " + std::string(shape.input) + " = " + written;
        return "{\"ask\": " + tal::json::write(tal::json::Value::string(question)) + "}";
    }
    return "{\"" + std::string(kind) + "\": {\"key\": \"" + std::string(shape.key) + "\", \"inputs\": {\"" +
           std::string(shape.input) + "\": " + value + "}}}";
}

void BM_TalJson(benchmark::State& state, std::string_view kind, const Shape& shape) {
    bench::measure_refusal(state, request_of(kind, shape), 100);
}

#define TAL_JSON_CASE(kind, shape)                              \
    BENCHMARK_CAPTURE(BM_TalJson, kind##_##shape, #kind, shape) \
        ->UseManualTime()                                       \
        ->Unit(benchmark::kMillisecond)                         \
        ->Iterations(1)

#define TAL_JSON_CASES(kind)                  \
    TAL_JSON_CASE(kind, text_for_counts);     \
    TAL_JSON_CASE(kind, text_for_D);          \
    TAL_JSON_CASE(kind, text_for_pedigree);   \
    TAL_JSON_CASE(kind, text_for_sequence);   \
    TAL_JSON_CASE(kind, list_as_text);        \
    TAL_JSON_CASE(kind, list_as_json);        \
    TAL_JSON_CASE(kind, matrix_as_text);      \
    TAL_JSON_CASE(kind, matrix_rows_as_text); \
    TAL_JSON_CASE(kind, matrix_as_json);      \
    TAL_JSON_CASE(kind, pedigree_as_text);    \
    TAL_JSON_CASE(kind, pedigree_as_json);    \
    TAL_JSON_CASE(kind, text_in_list);        \
    TAL_JSON_CASE(kind, text_in_matrix);      \
    TAL_JSON_CASE(kind, text_in_pedigree)

TAL_JSON_CASES(solve);
TAL_JSON_CASES(figures);
TAL_JSON_CASES(ask);

// What a request kind does not read is refused, not held and ignored: a 50 MB target, a 50 MB member
// the kind has no place for, and a kind's value of the wrong shape.
std::string gc_request_with(std::string_view member_text) {
    return R"({"solve": {"key": "bio_gc_content", "inputs": {"seq": "ATGC"}, )" + std::string(member_text) + "}}";
}
std::string long_target() { return gc_request_with(R"("target": )" + letters()); }
std::string long_unknown_member() { return gc_request_with(letters() + ": 1"); }
std::string long_unknown_member_value() { return gc_request_with(R"("zz": )" + letters()); }
std::string long_target_list() { return gc_request_with(R"("target": )" + list_json()); }
std::string figures_of_a_text() { return R"({"figures": )" + letters() + "}"; }
std::string long_capability_key() { return R"({"solve": {"key": )" + letters() + R"(, "inputs": {}}})"; }
std::string search_of_a_text() { return R"({"search": )" + letters() + "}"; }

void BM_TalJsonUnread(benchmark::State& state, std::string (*line)()) { bench::measure_refusal(state, line(), 100); }

#define TAL_JSON_UNREAD(name)                                 \
    BENCHMARK_CAPTURE(BM_TalJsonUnread, name, name)           \
        ->UseManualTime()                                     \
        ->Unit(benchmark::kMillisecond)                       \
        ->Iterations(1)

TAL_JSON_UNREAD(long_target);
TAL_JSON_UNREAD(long_unknown_member);
TAL_JSON_UNREAD(long_unknown_member_value);
TAL_JSON_UNREAD(long_target_list);
TAL_JSON_UNREAD(figures_of_a_text);
TAL_JSON_UNREAD(long_capability_key);
TAL_JSON_UNREAD(search_of_a_text);

// A set step as a control line brings it, read as the control input reads its lines.
void BM_SetStep(benchmark::State& state, std::string (*value)()) {
    const std::string line = R"({"action": "set", "input": "counts", "value": )" + value() + "}";
    std::string answer;
    for (auto _ : state) {
        tal::json::ParseResult parsed = tal::json::parse(line, talvio::step_read_limits);
        tal::Result<talvio::Step> step = parsed.ok()
                                             ? talvio::parse_step(*parsed.value)
                                             : tal::Result<talvio::Step>(tal::other_error(parsed.error.message));
        answer = step ? talvio::describe_action(step->action).substr(0, 60) : step.error().message;
        benchmark::DoNotOptimize(answer);
    }
    state.counters["line_MB"] = double(line.size()) / 1e6;
    state.counters["peak_rss_MB"] = bench::own_peak_rss_mb();
    state.SetLabel(answer);
}

BENCHMARK_CAPTURE(BM_SetStep, list_as_json, list_json)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_SetStep, list_as_text, list_text)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks(argc, argv); }
