// The self-test: its report lines and verdict as pure functions, the worker on fixture capabilities,
// the ASK and MATH checks on fixture descriptions, whole runs on fixtures (silent and verbose crash
// hooks, a worker that cannot start), and the program's own `--selftest` end to end.
#include <gtest/gtest.h>

#include "case_names.hpp"
#include "tal/num.hpp"

#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <map>
#include <regex>
#include <stdexcept>
#include <thread>

#include "base/identity.hpp"
#include "data/index.hpp"
#include "process_helpers.hpp"
#include "tal/text.hpp"
#include "selftest/report.hpp"
#include "selftest/selftest.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;
namespace fs = std::filesystem;

const std::string model_name{model_id};

// A text that does not parse marks the running test as failed but still yields a default value, so
// callers get a tree either way. EXPECT is needed here because ASSERT can only be used in
// functions returning void.
tal::json::Value tree(std::string_view json) {
    auto parsed = tal::json::parse(json);
    EXPECT_TRUE(parsed.ok()) << json;
    return parsed.ok() ? *parsed.value : tal::json::Value();
}

// Every character is half an em wide, with its baseline 0.8 em below the top.
class HalfEmFonts : public math::MathFonts {
public:
    math::RunMetrics measure(std::string_view, float size, std::string_view text) const override {
        math::RunMetrics m;
        // Characters are counted, not bytes, so a Greek letter is as wide as a Latin one. Two
        // characters at size 20 give a width of 20 and a baseline of 16.
        m.width = float(tal::text::char_count(text)) * 0.5f * size;
        if (!text.empty()) m.baseline = 0.8f * size;
        return m;
    }
};

// Measures every run as `width` wide.
class FixedWidthFonts : public math::MathFonts {
public:
    // The width is taken unchecked, so a case can pass 0 or NaN and bring check_formula to a size
    // it has to refuse.
    explicit FixedWidthFonts(float width) : m_width(width) {}
    math::RunMetrics measure(std::string_view, float size, std::string_view text) const override {
        math::RunMetrics m;
        m.width = m_width;
        if (!text.empty()) m.baseline = 0.8f * size;
        return m;
    }

private:
    float m_width;
};

// --- worker count ---------------------------------------------------------------------------------

struct WorkerCase {
    const char* name;
    unsigned parallelism;
    unsigned workers;
};

class WorkerCount : public ::testing::TestWithParam<WorkerCase> {};

// An input of 0 stands for an unknown count, which is what `std::thread::hardware_concurrency`
// returns when it cannot tell; two workers are used then. From 16 the cap leaves 8.
TEST_P(WorkerCount, CappedAtEightTwoWhenUnknown) {
    EXPECT_EQ(self_test_workers(GetParam().parallelism), GetParam().workers);
}

INSTANTIATE_TEST_SUITE_P(SelfTest, WorkerCount,
                         ::testing::Values(WorkerCase{"one", 1, 1}, WorkerCase{"three", 3, 3},
                                           WorkerCase{"eight", 8, 8}, WorkerCase{"sixteen", 16, 8},
                                           WorkerCase{"unknown", 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- float text and check_formula ----------------------------------------------------------------

struct FloatCase {
    const char* name;
    float value;
    const char* text;
};

class Float32Text : public ::testing::TestWithParam<FloatCase> {};

// The digits are the shortest that identify the value as a float. 16.8f widened to double is about
// 16.7999992, so formatting through double would show digits the float does not warrant. No
// exponent is used either: 1e10 is written out as 10000000000.
TEST_P(Float32Text, ShortestFixedText) { EXPECT_EQ(tal::plain_decimal(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(SelfTest, Float32Text,
                         ::testing::Values(FloatCase{"zero", 0.0f, "0"}, FloatCase{"half", 1.5f, "1.5"},
                                           FloatCase{"tenth", 0.1f, "0.1"}, FloatCase{"negative", -2.25f, "-2.25"},
                                           FloatCase{"large", 1e10f, "10000000000"},
                                           FloatCase{"single_precision", 16.8f, "16.8"},
                                           FloatCase{"tiny", 1e-7f, "0.0000001"},
                                           FloatCase{"nan", std::numeric_limits<float>::quiet_NaN(), "NaN"},
                                           FloatCase{"inf", std::numeric_limits<float>::infinity(), "inf"},
                                           FloatCase{"minus_inf", -std::numeric_limits<float>::infinity(), "-inf"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FormulaCase {
    const char* name;
    const char* json;
    float run_width;
    const char* failure;  // empty: the formula is typeset
};

class CheckFormula : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(CheckFormula, SizeOrFailureText) {
    const FixedWidthFonts fonts(GetParam().run_width);
    auto checked = check_formula(tree(GetParam().json), fonts, 21.0f);
    // The first character is tested because comparing the `const char*` with "" would compare
    // addresses, not texts.
    if (*GetParam().failure == '\0') {
        // The streamed `std::get` runs only if the assertion fails, when the variant does hold the
        // text; on success it would throw.
        ASSERT_TRUE(std::holds_alternative<FormulaSize>(checked)) << std::get<std::string>(checked);
        const FormulaSize size = std::get<FormulaSize>(checked);
        EXPECT_GT(size.width, 0);
        EXPECT_GT(size.ascent, 0);
    } else {
        ASSERT_TRUE(std::holds_alternative<std::string>(checked));
        EXPECT_EQ(std::get<std::string>(checked), GetParam().failure);
    }
}

// Two kinds of failure are told apart. A malformed tree is refused with the validator's text,
// where the node's name is not counted among its arguments: `["x", 1]` has 1. A well-formed tree
// can still come out with an unusable size: with a run width of 0 or NaN the formula is refused
// although its height, 11.34+0.42, is positive.
INSTANTIATE_TEST_SUITE_P(
    SelfTest, CheckFormula,
    ::testing::Values(FormulaCase{"typeset", R"J(["g", [["i", "x"], ["o", "="], ["n", "1"]]])J", 10.0f, ""},
                      // The validator's text comes back unchanged.
                      FormulaCase{"group_of_a_number", R"J(["g", 5])J", 10.0f, "g: row"},
                      FormulaCase{"unknown_node", R"J(["x", 1])J", 10.0f, "unknown node x with 1 arguments"},
                      FormulaCase{"empty_group", R"J(["g", []])J", 10.0f, "empty or not finite: 0 x 0+0"},
                      FormulaCase{"not_finite", R"J(["g", [["i", "x"]]])J", std::numeric_limits<float>::quiet_NaN(),
                                  "empty or not finite: NaN x 11.34+0.42"},
                      FormulaCase{"zero_width_runs", R"J(["g", [["i", "x"]]])J", 0.0f,
                                  "empty or not finite: 0 x 11.34+0.42"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- report lines and verdict --------------------------------------------------------------------

TEST(SelfTestReport, TableHeadAndRowWidths) {
    EXPECT_EQ(table_head(), "model                       caps  solved  figures  explain        ms\n");
    SelfTestReport report;
    report.capabilities = 83;
    report.solved = 83;
    report.figures = 202;
    report.explained = 80;
    // The milliseconds are rounded to whole numbers with ties going to the even one, so 1490.5
    // prints as 1490 and 1491.5 as 1492.
    report.total_ms = 1490.5;
    EXPECT_EQ(table_row(model_name, report), "computational_biology         83      83      202       80      1490\n");
    report.total_ms = 1491.5;
    EXPECT_EQ(table_row("m", report), "m                             83      83      202       80      1492\n");
}

// Numbering starts at 0, so with a limit of 40 the last listed entry is the one ending in 39, and
// the one ending in 40 is the first left out.
std::vector<std::string> numbered(const char* prefix, size_t count) {
    std::vector<std::string> out;
    for (size_t i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

size_t count_lines_starting(const std::string& text, std::string_view start) {
    size_t n = 0;
    for (const std::string& line : test::lines_of(text))
        if (line.starts_with(start)) ++n;
    return n;
}

TEST(SelfTestReport, ListsStopAtFortyButCrashesAreAllListed) {
    RunTotals totals;
    totals.not_answered = numbered("na", 45);
    totals.crashed = numbered("cr", 43);
    totals.figures_not_drawn = numbered("fig", 41);
    const std::string text = list_lines(totals);
    EXPECT_EQ(count_lines_starting(text, "  not answered: "), 40u);
    EXPECT_EQ(count_lines_starting(text, "  crashed: "), 43u);
    EXPECT_EQ(count_lines_starting(text, "  figure not drawn: "), 40u);
    EXPECT_EQ(text.find("  not answered: na40\n"), std::string::npos);
    // Finding two lines as one piece of text proves the order of the lists, and that nothing, such
    // as a note on the left-out entries, stands between them.
    EXPECT_NE(text.find("  not answered: na39\n  crashed: cr0\n"), std::string::npos);
    EXPECT_NE(text.find("  crashed: cr42\n  figure not drawn: fig0\n"), std::string::npos);
    totals.solved = 0;
    totals.capabilities = 45;
    // The summary counts the full lists, 45 and 41 entries, not the 40 lines printed for each.
    // Cutting the lists themselves instead of their output would make these numbers wrong.
    const std::string summary = summary_line(1, totals, 0.04, 8, false);
    EXPECT_NE(summary.find(" not_answered=45 crashed=43 "), std::string::npos) << summary;
    EXPECT_NE(summary.find(" figures_not_drawn=41 "), std::string::npos) << summary;
}

TEST(SelfTestReport, SlowestIsReplacedOnlyByAStrictlyLongerTime) {
    RunTotals totals;
    SelfTestReport none;
    // A report without a timed capability has a slowest time of 0, which is not longer than the
    // initial 0, so the name stays empty.
    add_report(totals, none);
    EXPECT_EQ(totals.slowest, "");
    SelfTestReport a, b, c;
    a.slowest_ms = 12.0;
    a.slowest = "m/a";
    b.slowest_ms = 12.0;
    b.slowest = "m/b";
    c.slowest_ms = 30.0;
    c.slowest = "m/c";
    add_report(totals, a);
    // A tie at 12 ms keeps the name that was added first, so the result depends on the order in
    // which reports are added.
    add_report(totals, b);
    EXPECT_EQ(totals.slowest, "m/a");
    add_report(totals, c);
    EXPECT_EQ(totals.slowest, "m/c");
    EXPECT_DOUBLE_EQ(totals.slowest_ms, 30.0);
}

TEST(SelfTestReport, SummaryLine) {
    RunTotals totals;
    EXPECT_EQ(summary_line(1, totals, 0.0, 2, false),
              "SUMMARY models=1 capabilities=0 solved=0 not_answered=0 crashed=0 figures=0 (capabilities with figures "
              "0) figures_not_drawn=0 explained=0 slowest=0ms () total=0.0s threads=2 => FAIL\n");
    totals.capabilities = totals.solved = 83;
    totals.figures = 202;
    totals.capabilities_with_figures = 83;
    totals.explained = 80;
    totals.slowest_ms = 196.6;
    totals.slowest = "computational_biology/bio_global_alignment_score";
    // Times are rounded for display: 196.6 ms becomes 197ms and 1.94 s becomes 1.9s. The word at
    // the end follows the last argument, which the caller has to work out beforehand.
    EXPECT_EQ(summary_line(1, totals, 1.94, 8, true),
              "SUMMARY models=1 capabilities=83 solved=83 not_answered=0 crashed=0 figures=202 (capabilities with "
              "figures 83) figures_not_drawn=0 explained=80 slowest=197ms "
              "(computational_biology/bio_global_alignment_score) total=1.9s threads=8 => PASS\n");
}

struct VerdictCase {
    const char* name;
    uint64_t capabilities, solved;
    // Numbers of entries, not the entries themselves; the test fills each list with that many
    // made-up names. Formula failures are not part of the totals and go to the verdict as a
    // separate argument.
    size_t not_answered, crashed, not_drawn, formula_failures;
    uint64_t explained;
    bool passed;
};

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdict, PassesOnlyWhenEverythingWorked) {
    const VerdictCase& c = GetParam();
    RunTotals totals;
    totals.capabilities = c.capabilities;
    totals.solved = c.solved;
    totals.not_answered = numbered("na", c.not_answered);
    totals.crashed = numbered("cr", c.crashed);
    totals.figures_not_drawn = numbered("fig", c.not_drawn);
    totals.explained = c.explained;
    EXPECT_EQ(self_test_passed(totals, c.formula_failures), c.passed);
}

// Most rows change one thing against the first, so a wrong verdict points to its cause.
// Explanations are reported but not required: three solved capabilities with none explained still
// pass.
INSTANTIATE_TEST_SUITE_P(
    SelfTest, Verdict,
    ::testing::Values(VerdictCase{"all_worked", 83, 83, 0, 0, 0, 0, 80, true},
                      VerdictCase{"nothing_explained", 3, 3, 0, 0, 0, 0, 0, true},
                      VerdictCase{"one_unsolved", 83, 82, 1, 0, 0, 0, 80, false},
                      VerdictCase{"one_crashed", 83, 82, 0, 1, 0, 0, 80, false},
                      VerdictCase{"figure_not_drawn", 83, 83, 0, 0, 1, 0, 80, false},
                      VerdictCase{"formula_failed", 83, 83, 0, 0, 0, 1, 80, false},
                      // A model whose index row is missing or empty tested nothing: that is no pass.
                      VerdictCase{"nothing_tested", 0, 0, 0, 0, 0, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- fixtures: a model, its index row, its description and its capabilities ------------------------

const ModelRegistration fixture_models[] = {{model_id, "", nullptr}};

// All keys go into one topic in the given order, and the worker's result lists are later expected
// in that same order. The row's id has to be the model's id, as the row is found by it.
IndexModel index_row(std::vector<std::string> keys) {
    IndexModel row;
    row.id = model_name;
    row.display = "Computational Biology";
    IndexTopic topic;
    topic.name = "Fixture";
    for (auto& key : keys) topic.caps.push_back(CapabilityTriple{key, key, "procedure"});
    row.topics.push_back(std::move(topic));
    return row;
}

Answer solved_answer(bool explained) {
    Answer a;
    a.outcome = "SOLVED";
    a.solved = true;
    a.request_text = "{}";
    // An answer counts as explained when it carries an explanation. Solved answers without one are
    // valid, so the two counts can differ.
    if (explained) a.explanation = "because";
    return a;
}

FigureEntry figure(const char* slug, bool drawn) {
    FigureEntry f;
    f.slug = slug;
    f.svg = "<svg/>";
    // Both kinds of figure have SVG text; what makes one count as drawn is its first raster.
    if (drawn) f.first_raster = std::make_shared<FigureRaster>();
    return f;
}

// The fixture capabilities, each showing one outcome; the key decides what happens.
CapabilitySteps fixture_steps() {
    CapabilitySteps steps;
    steps.load = [](const ModelRegistration&, std::string_view key) -> std::optional<CapabilityData> {
        // A key that the index lists but the model's data lacks. The worker reports it as not
        // answered, not as a crash.
        if (key == "bio_nope") return std::nullopt;
        CapabilityData data;
        data.key = std::string(key);
        return data;
    };
    steps.compute = [](const ModelRegistration&, const CapabilityData& data) {
        if (data.key == "bio_unsolved") {
            Answer a;
            a.outcome = "NEEDS_INPUT";
            a.message = "a value is missing";
            return a;
        }
        // The two failures here differ in kind: a defect raised through the program's own panic,
        // and a thrown int, which does not derive from `std::exception` and is caught only by a
        // catch-all handler.
        if (data.key == "bio_panic") tal::panic_at("fixture panic", __FILE__, __LINE__);
        if (data.key == "bio_unknown_throw") throw 7;
        Answer a = solved_answer(data.key == "bio_drawn");
        // The figures step receives the answer's request text, not the capability's key. Putting
        // the key there lets that step choose its outcome by key as well.
        a.request_text = data.key;
        return a;
    };
    steps.figures = [](const ModelRegistration&, std::string_view request) -> std::vector<FigureEntry> {
        if (request == "bio_figure_throw") throw std::runtime_error("fixture figure failure");
        // One figure drawn and one not, from a single capability: both count as figures, and the
        // second is also listed by its slug.
        if (request == "bio_drawn") return {figure("bars", true), figure("curve", false)};
        return {};
    };
    return steps;
}

TEST(SelfTestWorker, EveryOutcomeLandsInItsList) {
    const std::vector<IndexModel> index{index_row(
        {"bio_nope", "bio_unsolved", "bio_panic", "bio_plain", "bio_figure_throw", "bio_unknown_throw", "bio_drawn"})};
    // The work holds a pointer to the index, so the vector has to live until the worker is done.
    SelfTestModels work{fixture_models, &index, fixture_steps()};
    SelfTestShared shared;
    self_test_model(work, shared);
    ASSERT_EQ(shared.reports.size(), 1u);
    // The worker took number 0, then number 1, which is past the single model, and stopped there.
    // The counter is shared, so several workers can draw from it without testing a model twice.
    EXPECT_EQ(shared.next_model.load(), 2u);
    const SelfTestReport& r = shared.reports[0];
    EXPECT_EQ(r.model_index, 0u);
    EXPECT_EQ(r.capabilities, 7u);
    // Of the seven keys, two are not answered and three crash, which leaves bio_plain and
    // bio_drawn. bio_figure_throw does get a solved answer, but the failure in its figures step
    // makes it a crash and it is not counted as solved.
    EXPECT_EQ(r.solved, 2u);
    EXPECT_EQ(r.explained, 1u);
    EXPECT_EQ(r.figures, 2u);
    EXPECT_EQ(r.capabilities_with_figures, 1u);
    EXPECT_EQ(r.not_answered,
              (std::vector<std::string>{"computational_biology/bio_nope: not in the model's data",
                                        "computational_biology/bio_unsolved: NEEDS_INPUT a value is missing"}));
    EXPECT_EQ(r.crashed,
              (std::vector<std::string>{"computational_biology/bio_panic", "computational_biology/bio_figure_throw",
                                        "computational_biology/bio_unknown_throw"}));
    EXPECT_EQ(r.figures_not_drawn, (std::vector<std::string>{"computational_biology/bio_drawn#curve"}));
    EXPECT_GE(r.total_ms, r.slowest_ms);
    // On a coarse clock every capability may measure 0 ms. No time is then longer than the initial
    // 0 and the name stays empty, so both outcomes have to be accepted.
    if (r.slowest_ms > 0) EXPECT_TRUE(r.slowest.starts_with("computational_biology/bio_")) << r.slowest;
    else EXPECT_EQ(r.slowest, "");
}

TEST(SelfTestWorker, AModelWithoutIndexRowTestsNothing) {
    const std::vector<IndexModel> index{};
    SelfTestModels work{fixture_models, &index, fixture_steps()};
    SelfTestShared shared;
    self_test_model(work, shared);
    // A report is still filed, holding zeros, so the model keeps its row in the table and the
    // verdict can see that nothing was tested.
    ASSERT_EQ(shared.reports.size(), 1u);
    EXPECT_EQ(shared.reports[0].capabilities, 0u);
    EXPECT_EQ(shared.reports[0].slowest, "");
}

TEST(SelfTestWorker, ElapsedTimeIsNeverNegative) {
    const auto now = std::chrono::steady_clock::now();
    // An end one second before the start gives 0, not -1000, so a sum of times cannot shrink.
    EXPECT_EQ(elapsed_ms(now, now - std::chrono::seconds(1)), 0.0);
    EXPECT_DOUBLE_EQ(elapsed_ms(now, now + std::chrono::milliseconds(1500)), 1500.0);
}

// --- ASK and MATH checks -------------------------------------------------------------------------

CapData cap_with(std::string question, std::optional<std::string> math, std::vector<std::string> conditions = {},
                 std::vector<std::optional<std::string>> cond_math = {}) {
    CapData cap;
    cap.question = std::move(question);
    // The equation text and its tree are set together. Without `math` the capability has neither
    // and does not count as a formula; a test that wants an equation without a tree adds the text
    // itself.
    if (math) {
        cap.eq.push_back(EqRun{"x = 1", 0});
        cap.math = tree(*math);
    }
    for (auto& c : conditions) cap.conditions.push_back(tal::json::Value::string(c));
    // Entries pair with the conditions by position, so a condition without a tree needs an
    // explicit empty entry to keep the later ones aligned.
    for (auto& m : cond_math) cap.cond_math.push_back(m ? std::optional(tree(*m)) : std::nullopt);
    return cap;
}

DescriptionOf description_of(const ModelDescription& description) {
    // The written return type matters: without it the lambda would return a copy of the
    // description. The reference also means that the description has to outlive the function. The
    // model number is ignored, so one description serves whichever model is asked for.
    return [&description](size_t) -> const ModelDescription& { return description; };
}

SearchHit hit(std::string_view key) { return make_search_hit(model_id, key, key, "Fixture", 1.0f); }

// Reads "own:k" as k, "alt:k" as another capability with k among the alternatives, and nothing else.
AskedReading fixture_reading(std::string_view question) {
    if (question.starts_with("own:")) {
        QuestionReading r;
        r.capability = hit(question.substr(4));
        return r;
    }
    if (question.starts_with("alt:")) {
        QuestionReading r;
        r.capability = hit("bio_other");
        // The wanted key stands second among the alternatives, so a check that looked at the first
        // one alone would miss it.
        r.alternatives = {hit("bio_third"), hit(question.substr(4))};
        return r;
    }
    return NotReadNotice{};
}

TEST(SelfTestAsk, CountsOwnReadingsAndAlternatives) {
    ModelDescription d;
    d.caps["bio_a"] = cap_with("own:bio_a", std::nullopt);
    d.caps["bio_b"] = cap_with("alt:bio_b", std::nullopt);
    d.caps["bio_c"] = cap_with("unread", std::nullopt);
    d.caps["bio_d"] = cap_with("own:bio_a", std::nullopt);  // read as another capability
    d.caps["bio_e"] = cap_with("", std::nullopt);           // no question
    // Four of the five capabilities have a question. bio_a is read as itself, bio_b appears among
    // the alternatives, bio_c is not read, and bio_d is read as bio_a and counts for neither. A
    // direct reading also counts for the top six, which gives 1 of 4 and 2 of 4.
    const AskCounts counts = ask_check(fixture_models, description_of(d), fixture_reading);
    EXPECT_EQ(counts.example_questions, 4u);
    EXPECT_EQ(counts.read_as_own_capability, 1u);
    EXPECT_EQ(counts.own_in_top6, 2u);
    EXPECT_EQ(ask_line(counts), "ASK example_questions=4 read_as_own_capability=1 (25.0%) own_in_top6=2 (50.0%)\n");
}

TEST(SelfTestAsk, NoQuestionGivesZeroPercent) {
    ModelDescription d;
    d.caps["bio_a"] = cap_with("", std::nullopt);
    // With no questions the shares are printed as 0.0, where a plain division of 0 by 0 would give
    // NaN.
    EXPECT_EQ(ask_line(ask_check(fixture_models, description_of(d), fixture_reading)),
              "ASK example_questions=0 read_as_own_capability=0 (0.0%) own_in_top6=0 (0.0%)\n");
}

// This tree and the next are the two outcomes the MATH tests build on: the first can be typeset,
// the second is refused with the text "g: row".
const char* const good_tree = R"J(["g", [["i", "x"], ["o", "="], ["n", "1"]]])J";
const char* const bad_tree = R"J(["g", 5])J";

TEST(SelfTestMath, FormulasConditionsAndFailures) {
    ModelDescription d;
    // One condition of each kind: with a usable tree, with none, and with a refused one. The
    // formula itself is good, so the failure reported for bio_a comes from its third condition and
    // is marked as such.
    d.caps["bio_a"] = cap_with("q", good_tree, {"x > 0", "y > 0", "z"}, {good_tree, std::nullopt, bad_tree});
    d.caps["bio_b"] = cap_with("q", bad_tree);
    // No equation and no tree: not a formula, but its conditions count and are tested.
    d.caps["bio_c"] = cap_with("q", std::nullopt, {"n > 1"}, {good_tree});
    // An equation without a tree is a formula shown as text.
    CapData text_only = cap_with("q", std::nullopt);
    text_only.eq.push_back(EqRun{"y = 2", 0});
    d.caps["bio_d"] = text_only;
    const HalfEmFonts fonts;
    const MathCounts counts = math_check(fixture_models, description_of(d), fonts);
    // bio_a, bio_b and bio_d are formulas, and only the first is typeset. The remaining two make
    // up shown_as_text=2, whether their tree was refused or absent. Conditions are 3 from bio_a
    // and 1 from bio_c; typeset are the first of bio_a and that of bio_c.
    EXPECT_EQ(counts.formulas, 3u);
    EXPECT_EQ(counts.typeset, 1u);
    EXPECT_EQ(counts.conditions, 4u);
    EXPECT_EQ(counts.conditions_with_typeset_math, 2u);
    EXPECT_EQ(counts.failures, (std::vector<std::string>{"computational_biology/bio_a (condition): g: row",
                                                         "computational_biology/bio_b: g: row"}));
    EXPECT_EQ(math_lines(counts),
              "  formula not typeset: computational_biology/bio_a (condition): g: row\n"
              "  formula not typeset: computational_biology/bio_b: g: row\n"
              "MATH formulas=3 typeset=1 (33.33%) shown_as_text=2 conditions=4 conditions_with_typeset_math=2 "
              "failed=2\n");
}

TEST(SelfTestMath, TwentyFailuresListedAllCounted) {
    ModelDescription d;
    // The padding to two digits makes text order equal number order, so the twentieth failure
    // listed is bio_19. Unpadded, bio_10 would sort before bio_2.
    for (int i = 0; i < 25; ++i) d.caps[fmt::format("bio_{:02}", i)] = cap_with("q", bad_tree);
    const HalfEmFonts fonts;
    const MathCounts counts = math_check(fixture_models, description_of(d), fonts);
    const std::string text = math_lines(counts);
    EXPECT_EQ(count_lines_starting(text, "  formula not typeset: "), 20u);
    EXPECT_NE(text.find("  formula not typeset: computational_biology/bio_19: g: row\nMATH "), std::string::npos);
    EXPECT_NE(text.find(" failed=25\n"), std::string::npos) << text;
}

TEST(SelfTestMath, NoFormula) {
    ModelDescription d;
    d.caps["bio_a"] = cap_with("q", std::nullopt);
    const HalfEmFonts fonts;
    EXPECT_EQ(math_lines(math_check(fixture_models, description_of(d), fonts)),
              "MATH formulas=0 typeset=0 (0.00%) shown_as_text=0 conditions=0 conditions_with_typeset_math=0 "
              "failed=0\n");
}

// --- whole runs on fixtures ------------------------------------------------------------------------

struct FixtureRun {
    std::vector<IndexModel> index;
    ModelDescription description;
    std::string out;
    SelfTestSetup setup;

    // The setup made here points into this object: to `index`, to `description`, and through
    // `this` to `out`. A copied or moved FixtureRun would still refer to the old one, so tests
    // build it in place and change it there. `keys` is copied into the index row because the body
    // reads it again.
    explicit FixtureRun(std::vector<std::string> keys) : index{index_row(keys)} {
        for (const auto& key : keys) description.caps[key] = cap_with("own:" + key, good_tree);
        setup.title = "TALVIO Computational Biology";
        setup.work = SelfTestModels{fixture_models, &index, fixture_steps()};
        setup.description = description_of(description);
        setup.read_question = fixture_reading;
        // More than the cap of 8, so the number of threads in the summary is the same on any
        // machine.
        setup.parallelism = 16;
        setup.start_worker = [](std::function<void()> body) { return tal::Thread::start(std::move(body)); };
        // Output is collected in `out` instead of being printed, so a test can compare the whole
        // text and its order.
        setup.print = [this](std::string_view text) { out += text; };
    }
    std::vector<std::string> lines() const { return test::lines_of(out); }
};

int counted_defects = 0;
// The hook is handed over as a plain function and gets only the defect, so its count has to be a
// global; a test sets it back to 0 before using it.
void counting_hook(const tal::Defect&) { ++counted_defects; }

// Puts the crash hook of the test process back whatever a test leaves.
class CrashHookGuard {
public:
    // Setting a hook returns the one before it, so this one call both saves the old hook and
    // leaves none installed. Tests with a guard therefore start from an empty hook, and the
    // destructor restores the old one even after a failed ASSERT.
    CrashHookGuard() : m_previous(tal::set_crash_hook(nullptr)) {}
    ~CrashHookGuard() { tal::set_crash_hook(m_previous); }

private:
    tal::CrashHook m_previous;
};

TEST(SelfTestRun, AllSolvedPasses) {
    // Steps match whole keys, so bio_drawn_ok is not treated as bio_drawn: it gets a plain solved
    // answer without an explanation. The replaced figures step then gives both capabilities one
    // drawn figure, which makes 2 figures and 0 explained.
    FixtureRun run({"bio_plain", "bio_drawn_ok"});
    run.setup.work.steps.figures = [](const ModelRegistration&, std::string_view) {
        return std::vector<FigureEntry>{figure("bars", true)};
    };
    EXPECT_EQ(run_self_test(run.setup), 0);
    auto lines = run.lines();
    ASSERT_EQ(lines.size(), 6u) << run.out;
    EXPECT_EQ(lines[0], "TALVIO Computational Biology 1.5.0 self-test: 1 models");
    EXPECT_EQ(lines[1], "model                       caps  solved  figures  explain        ms");
    // The blanks follow from the column widths. The name takes 21 of 26 places, leaving 5, then
    // come 1 separator and 4 blanks before the digit in a column of 5, together 10. The time
    // column is 9 wide, so one to three digits leave 9 to 7 blanks.
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("computational_biology {10}2 {7}2 {8}2 {8}0 {7,9}\\d{1,3}")))
        << lines[2];
    EXPECT_EQ(lines[3], "ASK example_questions=2 read_as_own_capability=2 (100.0%) own_in_top6=2 (100.0%)");
    EXPECT_EQ(lines[4],
              "MATH formulas=2 typeset=2 (100.00%) shown_as_text=0 conditions=0 "
              "conditions_with_typeset_math=0 failed=0");
    // The name in brackets may be empty, for a run in which every capability measured 0 ms.
    EXPECT_TRUE(std::regex_match(lines[5], std::regex("SUMMARY models=1 capabilities=2 solved=2 not_answered=0 "
                                                      "crashed=0 figures=2 \\(capabilities with figures 2\\) "
                                                      "figures_not_drawn=0 explained=0 slowest=\\d+ms \\((|"
                                                      "computational_biology/bio_\\w+)\\) total=\\d+\\.\\ds "
                                                      "threads=8 => PASS")))
        << lines[5];
}

TEST(SelfTestRun, AKeyTheModelLacksFails) {
    FixtureRun run({"bio_plain", "bio_nope"});
    EXPECT_EQ(run_self_test(run.setup), 1);
    auto lines = run.lines();
    ASSERT_GE(lines.size(), 4u);
    // The failure lists follow the table row directly, before the ASK line, and one unanswered
    // capability is enough for exit status 1 although the other was solved.
    EXPECT_EQ(lines[3], "  not answered: computational_biology/bio_nope: not in the model's data");
    EXPECT_NE(run.out.find(" capabilities=2 solved=1 not_answered=1 crashed=0 "), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with(" => FAIL\n")) << run.out;
}

TEST(SelfTestRun, NoCapabilityTestedFails) {
    FixtureRun run({});
    // The setup keeps a pointer to the vector itself, which stays valid when it is emptied. This
    // removes the whole row, whereas an empty key list would leave a row with a topic holding
    // nothing.
    run.index.clear();
    EXPECT_EQ(run_self_test(run.setup), 1);
    EXPECT_NE(run.out.find("computational_biology          0       0        0        0 "), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(" slowest=0ms () "), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with(" => FAIL\n")) << run.out;
}

TEST(SelfTestRun, SilentRunPrintsNoDefectAndPutsTheHookBack) {
    CrashHookGuard guard;
    // The test installs a hook of its own before the run. A count that stays 0 shows that it was
    // out of place while the capabilities crashed, and the last check shows that the run put it
    // back.
    tal::set_crash_hook(&counting_hook);
    counted_defects = 0;
    FixtureRun run({"bio_panic", "bio_figure_throw", "bio_plain"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_self_test(run.setup), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(counted_defects, 0);
    EXPECT_NE(run.out.find("  crashed: computational_biology/bio_panic\n  crashed: "
                           "computational_biology/bio_figure_throw\n"),
              std::string::npos)
        << run.out;
    // Setting a hook returns the current one, so this reads which hook the run left behind.
    EXPECT_EQ(tal::set_crash_hook(nullptr), &counting_hook);
}

TEST(SelfTestRun, VerboseRunNamesTheModelAndReportsDefects) {
    CrashHookGuard guard;
    FixtureRun run({"bio_panic", "bio_plain"});
    run.setup.verbose = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_self_test(run.setup), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    // The model's name comes before the first defect report, so a reader of the output knows which
    // model a defect belongs to.
    EXPECT_TRUE(err.starts_with("start computational_biology\nthread '")) << err;
    EXPECT_NE(err.find("panicked at "), std::string::npos) << err;
    EXPECT_NE(err.find("\nfixture panic\n"), std::string::npos) << err;
    // The guard had removed the hook before the run, so putting it back means leaving none.
    EXPECT_EQ(tal::set_crash_hook(nullptr), nullptr);
}

TEST(SelfTestRun, AWorkerThatCannotStartEndsTheRun) {
    CrashHookGuard guard;
    FixtureRun run({"bio_plain"});
    int starts = 0;
    run.setup.start_worker = [&starts](std::function<void()> body) -> tal::Result<tal::Thread> {
        // With the second start failing, one worker is already running when the run has to give
        // up, the case in which a started thread must still be dealt with.
        if (++starts == 2)
            return tal::PyError{tal::ErrorKind::Other, "cannot start a thread: Resource temporarily unavailable"};
        return tal::Thread::start(std::move(body));
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_self_test(run.setup), 1);
    // The error's own beginning, "cannot start a thread: ", is replaced by the self-test's wording
    // and only the system's reason is kept. The title was printed before the workers started; no
    // table or summary follows it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "a self-test thread starts: Resource temporarily unavailable\n");
    EXPECT_EQ(run.out, "TALVIO Computational Biology 1.5.0 self-test: 1 models\n");
    EXPECT_EQ(tal::set_crash_hook(nullptr), nullptr);
}

// --- the program's own self-test ---------------------------------------------------------------------

class ProgramSelfTest : public ::testing::Test {
protected:
    // Home and data directory both lie inside the temporary directory, so the program works apart
    // from the user's own files and a test can look for what it left behind.
    void SetUp() override {
        work = test::make_temp_dir("selftest");
        env = test::base_env(work / "home");
        env["XDG_DATA_HOME"] = (work / "data").string();
    }
    void TearDown() override { fs::remove_all(work); }

    fs::path work;
    std::map<std::string, std::string> env;  // no DISPLAY, no WAYLAND_DISPLAY
};

size_t index_capabilities() {
    size_t n = 0;
    // A model without an index row gives 0, which the caller's comparison with 83 then reports.
    if (const IndexModel* row = find_index_model(load_model_index(), model_id))
        for (const auto& topic : row->topics) n += topic.caps.size();
    return n;
}

TEST_F(ProgramSelfTest, EveryCapabilityPassesWithoutADisplay) {
    auto r = test::run_program({"--selftest"}, env, work);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    auto lines = test::lines_of(r.out);
    ASSERT_EQ(lines.size(), 6u) << r.out;
    EXPECT_EQ(lines[0], "TALVIO Computational Biology 1.5.0 self-test: 1 models");
    EXPECT_EQ(lines[1], "model                       caps  solved  figures  explain        ms");

    const size_t caps = index_capabilities();
    // The count is taken from the index and also compared with a fixed number, so a changed index
    // fails here rather than in the patterns below, which contain 83 as text.
    EXPECT_EQ(caps, 83u);
    std::smatch m;
    ASSERT_TRUE(
        std::regex_match(lines[2], m, std::regex("computational_biology +(\\d+) +(\\d+) +(\\d+) +(\\d+) +(\\d+)")))
        << lines[2];
    // The pattern above accepts any number of blanks, so the column widths are checked through the
    // total length of 68: six columns of 26, 5, 7, 8, 8 and 9 with five separators.
    EXPECT_EQ(lines[2].size(), 26u + 1 + 5 + 1 + 7 + 1 + 8 + 1 + 8 + 1 + 9) << lines[2];
    EXPECT_EQ(m[1].str(), std::to_string(caps));
    EXPECT_EQ(m[2].str(), std::to_string(caps));

    // The match results refer into the matched string, so they are read while `lines` is alive;
    // each new match replaces the groups of the one before.
    ASSERT_TRUE(std::regex_match(lines[3], m,
                                 std::regex("ASK example_questions=(\\d+) read_as_own_capability=(\\d+) "
                                            "\\(\\d+\\.\\d%\\) own_in_top6=(\\d+) \\(\\d+\\.\\d%\\)")))
        << lines[3];
    EXPECT_EQ(m[1].str(), "83");
    // How many questions are read as their own capability is not fixed; the test asks just for
    // more than none.
    EXPECT_GT(std::stoul(m[2].str()), 0u);

    // The conditions are those the description holds; at most 52 of them carry a formula.
    const ModelDescription& description = load_model_description(0);
    size_t conditions = 0;
    for (const auto& [id, cap] : description.caps) conditions += cap.conditions.size();
    ASSERT_TRUE(std::regex_match(lines[4], m,
                                 std::regex("MATH formulas=83 typeset=83 \\(100\\.00%\\) shown_as_text=0 "
                                            "conditions=(\\d+) conditions_with_typeset_math=(\\d+) "
                                            "failed=0")))
        << lines[4];
    EXPECT_EQ(m[1].str(), std::to_string(conditions));
    EXPECT_LE(std::stoul(m[2].str()), 52u);

    const unsigned hardware = std::thread::hardware_concurrency();
    // The same rule as for the workers: 2 when the hardware count is unknown, otherwise at most 8.
    // It is worked out here because the program runs with the real count of the machine.
    const unsigned threads = hardware == 0 ? 2 : std::min(hardware, 8u);
    ASSERT_TRUE(std::regex_match(
        lines[5], m,
        std::regex("SUMMARY models=1 capabilities=83 solved=83 not_answered=0 crashed=0 figures=(\\d+) \\(capabilities "
                   "with figures (\\d+)\\) figures_not_drawn=0 explained=(\\d+) slowest=\\d+ms "
                   "\\(computational_biology/bio_\\w+\\) total=\\d+\\.\\ds threads=(\\d+) => PASS")))
        << lines[5];
    EXPECT_GT(std::stoul(m[1].str()), 0u);
    EXPECT_GT(std::stoul(m[2].str()), 0u);
    EXPECT_GT(std::stoul(m[3].str()), 0u);
    EXPECT_EQ(m[4].str(), std::to_string(threads));
    // The data directory is the one set for this test, so a log written by the self-test would
    // show up here.
    EXPECT_FALSE(fs::exists(work / "data" / "talvio" / "talvio.log"));
}

TEST_F(ProgramSelfTest, AnEmptyVerboseValueCountsAsSet) {
    // Being set is what counts, not the value. Since no capability crashes, the start line is all
    // that the verbose run adds to the error output.
    env["TALVIO_SELFTEST_VERBOSE"] = "";
    auto r = test::run_program({"--selftest"}, env, work);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.err, "start computational_biology\n");
}

}  // namespace
