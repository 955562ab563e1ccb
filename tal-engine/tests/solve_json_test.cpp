#include "tal/engine/solve_json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <thread>

#include "engine_fixtures.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/model_registry.hpp"
#include "tal/py/value.hpp"

namespace {

using tal::json::Value;

Value json_of(const char* text) { return *tal::json::parse(text).value; }

struct JsonCase {
    const char* name;
    std::string request;
    std::string expected;
};

class SolveJson : public ::testing::TestWithParam<JsonCase> {};

TEST_P(SolveJson, AnswersWithTheOutcomeObject) {
    const auto& c = GetParam();
    tal::Model model = fixtures::procedure_model();
    fixtures::t_stub = {};
    EXPECT_EQ(tal::solve_json(model, c.request), c.expected);
}

auto row_name = [](const auto& info) { return std::string(info.param.name); };

constexpr const char* solved_tail =
    R"J(,"values":[["note","ok",""],["S",5.0,"m"]],"target":"S","phrase":"a note about the answer","assumptions":["counts are independent"],"name":"Stub estimator","equation":"S = sum(counts)"})J";

INSTANTIATE_TEST_SUITE_P(
    Requests, SolveJson,
    ::testing::Values(
        JsonCase{
            "not_json", "{key",
            R"({"outcome":"UNRECOGNIZED_FORMAT","message":"not a JSON request: expected a string key at line 1 column 2"})"},
        JsonCase{"inputs_object",
                 R"({"key":"bio_stub","inputs":{"counts":"1 2","rare_threshold":"3","x":"2 "},"target":null})",
                 std::string(
                     R"({"outcome":"SOLVED","message":"","value":5.0,"unit":"m","solved_for":"S","si":[["x",2.0]])") +
                     solved_tail},
        JsonCase{"inputs_pairs", R"({"key":"bio_stub","inputs":[["counts","1 2"],["rare_threshold",3],["x",2]]})",
                 std::string(
                     R"({"outcome":"SOLVED","message":"","value":5.0,"unit":"m","solved_for":"S","si":[["x",2.0]])") +
                     solved_tail},
        // A request is read whole or refused, naming what it would drop.
        JsonCase{
            "pair_without_value", R"({"key":"bio_stub","inputs":[["counts",[1,2]],["rare_threshold",3],["x"]]})",
            R"({"outcome":"INVALID_INPUT","message":"inputs: each pair is [name, value], a name and one value; got [\"x\"].","value":null,"unit":null})"},
        JsonCase{
            "pair_with_two_values", R"({"key":"bio_stub","inputs":[["label","AAAA","GGGG"]]})",
            R"({"outcome":"INVALID_INPUT","message":"inputs: each pair is [name, value], a name and one value; got [\"label\",\"AAAA\",\"GGGG\"].","value":null,"unit":null})"},
        JsonCase{
            "pair_without_name", R"({"key":"bio_stub","inputs":[7]})",
            R"({"outcome":"INVALID_INPUT","message":"inputs: each pair is [name, value], a name and one value; got 7.","value":null,"unit":null})"},
        JsonCase{
            "pair_named_by_a_number", R"({"key":"bio_stub","inputs":[[1,2]]})",
            R"({"outcome":"INVALID_INPUT","message":"inputs: each pair is [name, value], a name and one value; got [1,2].","value":null,"unit":null})"},
        JsonCase{
            "pair_given_twice", R"({"key":"bio_stub","inputs":[["x",1],["counts","1"],["x",2]]})",
            R"({"outcome":"INVALID_INPUT","message":"inputs: x is given twice: give each input once.","value":null,"unit":null})"},
        JsonCase{
            "input_given_twice", R"({"key":"bio_stub","inputs":{"x":1,"counts":"1","x":2}})",
            R"({"outcome":"INVALID_INPUT","message":"inputs: x is given twice: give each input once.","value":null,"unit":null})"},
        JsonCase{
            "inputs_given_twice", R"({"key":"bio_stub","inputs":{"counts":"1"},"inputs":{"counts":"2"}})",
            R"({"outcome":"INVALID_INPUT","message":"'inputs' is given twice in the request: give it once.","value":null,"unit":null})"},
        JsonCase{
            "key_given_twice", R"({"key":"bio_stub","key":"bio_other","inputs":{}})",
            R"({"outcome":"INVALID_INPUT","message":"'key' is given twice in the request: give it once.","value":null,"unit":null})"},
        JsonCase{"key_not_text", R"({"key":3,"inputs":{}})",
                 R"({"outcome":"INVALID_INPUT","message":"unknown capability ''","value":null,"unit":null})"},
        JsonCase{"not_an_object", "[1]",
                 R"({"outcome":"INVALID_INPUT","message":"unknown capability ''","value":null,"unit":null})"},
        // A number no double holds is refused naming it as written: never no number, never 0.
        JsonCase{
            "number_beyond_double", R"({"key":"bio_stub","inputs":{"counts":"1","rare_threshold":2,"x":1e400}})",
            R"({"outcome":"INVALID_INPUT","message":"x: '1e400' is not a finite number.","value":null,"unit":null})"},
        JsonCase{"digits_beyond_double",
                 R"({"key":"bio_stub","inputs":{"counts":"1","rare_threshold":2,"x":-1)" + std::string(400, '0') +
                     R"(}})",
                 R"({"outcome":"INVALID_INPUT","message":"x: '-1)" + std::string(78, '0') +
                     R"(…' is not a finite number.","value":null,"unit":null})"},
        JsonCase{
            "number_beyond_double_in_a_list",
            R"({"key":"bio_stub","inputs":[["counts",[1,1e400]],["rare_threshold",2]]})",
            R"({"outcome":"INVALID_INPUT","message":"counts: '1e400' is not a finite number.","value":null,"unit":null})"},
        // Whole doubles, but not whole numbers as written: the text decides for an integer input.
        JsonCase{
            "number_not_written_whole",
            R"({"key":"bio_stub","inputs":{"counts":"1","rare_threshold":3.00000000000000001}})",
            R"({"outcome":"INVALID_INPUT","message":"rare_threshold: expected a whole number written exactly, got '3.00000000000000001'.","value":null,"unit":null})"},
        JsonCase{
            "number_below_smallest_double", R"({"key":"bio_stub","inputs":{"counts":"1","rare_threshold":1e-400}})",
            R"({"outcome":"INVALID_INPUT","message":"rare_threshold: '1e-400' is not zero, but nearer zero than the smallest number this program holds (about 1e-308): write it in another unit, or write 0.","value":null,"unit":null})"},
        JsonCase{
            "number_below_smallest_double_for_a_float",
            R"({"key":"bio_stub","inputs":{"counts":"1 2","rare_threshold":3.0,"x":1e-400}})",
            R"({"outcome":"INVALID_INPUT","message":"x: '1e-400' is not zero, but nearer zero than the smallest number this program holds (about 1e-308): write it in another unit, or write 0.","value":null,"unit":null})"},
        JsonCase{"zero_written_small_is_zero",
                 R"({"key":"bio_stub","inputs":{"counts":"1 2","rare_threshold":3.0,"x":0e-400}})",
                 std::string(
                     R"({"outcome":"SOLVED","message":"","value":5.0,"unit":"m","solved_for":"S","si":[["x",0.0]])") +
                     solved_tail},
        // An object where a list is asked is refused, never read as its keys.
        JsonCase{"list_as_object",
                 R"({"key":"bio_stub","inputs":{"counts":{"10":999,"20":999,"30":999},"rare_threshold":3}})",
                 R"({"outcome":"INVALID_INPUT","message":"counts: a list, got an object.","value":null,"unit":null})"}),
    row_name);

// The [name, value] pairs of a request with `count` pairs: counts and rare_threshold, then x given again
// and again, its last value `last`.
std::string pairs_request(size_t count, const char* last) {
    std::string text = R"({"key":"bio_stub","inputs":[["counts","1 2"],["rare_threshold","3"])";
    for (size_t i = 3; i < count; ++i) text += R"(,["x","1"])";
    return text + R"(,["x",")" + last + R"("]]})";
}

// A request is answered from all its inputs or refused: past the limit of pairs it is refused, naming the
// limit, never answered from the pairs its reader kept; at the limit, the last value given is the one read.
TEST(SolveJsonLimits, PairsPastTheLimitAreRefusedNamingIt) {
    tal::Model model = fixtures::procedure_model();
    const std::string refused =
        R"({"outcome":"INVALID_INPUT","message":"inputs: at most 10,000 pairs, got 10,001.","value":null,"unit":null})";
    EXPECT_EQ(tal::solve_json(model, pairs_request(10'001, "2")), refused);
    EXPECT_EQ(
        tal::solve_json(model, pairs_request(1'000'000, "2")),
        R"({"outcome":"INVALID_INPUT","message":"inputs: at most 10,000 pairs, got 1,000,000.","value":null,"unit":null})");
    EXPECT_FALSE(tal::answer_cache().entry);
    auto checked = tal::check_json(model, pairs_request(10'001, "2"));
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->message, "inputs: at most 10,000 pairs, got 10,001.");

    // At the limit the request is read whole: here its x given again and again is refused, naming it.
    EXPECT_EQ(
        tal::solve_json(model, pairs_request(10'000, "2")),
        R"({"outcome":"INVALID_INPUT","message":"inputs: x is given twice: give each input once.","value":null,"unit":null})");
}

// An object of more members than a request's reader takes, or more values in all, is refused where the
// limit passes; nothing of it is built.
TEST(SolveJsonLimits, ObjectsAndValuesPastTheLimitAreRefused) {
    tal::Model model = fixtures::procedure_model();
    std::string members = R"({"key":"bio_stub","inputs":{"counts":"1 2")";
    for (int i = 0; i < 10'000; ++i) members += ",\"k" + std::to_string(i) + "\":1";
    const std::string answer = tal::solve_json(model, members + "}}");
    EXPECT_NE(answer.find("not a JSON request: more than 10,000 members in an object at line 1 column"),
              std::string::npos)
        << answer.substr(0, 300);

    std::string row = "[1";
    for (int i = 1; i < 400; ++i) row += ",1";
    std::string rows = R"({"key":"bio_stub","inputs":{"counts":[)";
    for (int i = 0; i < 1'000; ++i) rows += (i ? "," : "") + row + "]";
    EXPECT_NE(
        tal::solve_json(model, rows + "]}}").find("not a JSON request: more than 200,000 values at line 1 column"),
        std::string::npos);
}

// A text longer than any input of its capability takes is refused, naming the input, before the
// request's inputs are read; in either form of the inputs and from the check entry alike.
TEST(SolveJsonLimits, TextLongerThanItsCapabilityTakesIsRefusedFirst) {
    tal::Model model = fixtures::procedure_model();
    const std::string most(size_t{1} << 20, 'a');
    const std::string past = most + "a";
    const std::string refused =
        R"({"outcome":"INVALID_INPUT","message":"label: its text is at most 1,048,576 characters, got 1,048,577.","value":null,"unit":null})";
    const std::string as_object = R"({"key":"bio_stub","inputs":{"counts":"1 2","label":")" + past + R"("}})";
    EXPECT_EQ(tal::solve_json(model, as_object), refused);
    EXPECT_EQ(tal::solve_json(model, R"({"key":"bio_stub","inputs":[["counts","x"],["label",")" + past + R"("]]})"),
              refused);
    auto checked = tal::check_json(model, as_object);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->message, "label: its text is at most 1,048,576 characters, got 1,048,577.");
    EXPECT_EQ(tal::request_text_past_limit(model, json_of(as_object.c_str())),
              "label: its text is at most 1,048,576 characters, got 1,048,577");
    // The texts of a list are its text: together they are measured, a matrix's cells too.
    const std::string half(600'000, '1');
    EXPECT_EQ(tal::request_text_past_limit(
                  model,
                  json_of((R"({"key":"bio_stub","inputs":{"counts":[")" + half + R"(",")" + half + R"("]}})").c_str())),
              "counts: its text is at most 1,048,576 characters, got 1,200,000");
    EXPECT_EQ(tal::request_text_past_limit(
                  model,
                  json_of((R"({"key":"bio_stub","inputs":{"d":[[")" + half + R"("], [")" + half + R"("]]}})").c_str())),
              "d: its text is at most 1,048,576 characters, got 1,200,000");
    EXPECT_EQ(tal::request_text_past_limit(
                  model, json_of((R"({"key":"bio_stub","inputs":{"counts":[")" + half + R"(", 1]}})").c_str())),
              std::nullopt);
    // At the limit the text is read as any other.
    EXPECT_EQ(tal::solve_json(model, R"({"key":"bio_stub","inputs":{"label":")" + most + R"("}})").find("its text is"),
              std::string::npos);
    // A capability the model lacks is named as such, whatever its texts.
    EXPECT_NE(tal::solve_json(model, R"({"key":"nope","inputs":{"label":")" + past + R"("}})")
                  .find("unknown capability 'nope'"),
              std::string::npos);
}

// Read as tal-json reads a line, a text past the text limit is counted, not built: a request is
// answered as the whole text would have it, naming the input past its capability's limit, and a text
// left out anywhere else is refused, naming its member, where the whole text would have been read.
TEST(SolveJsonLimits, TextLeftOutByTheReaderIsRefused) {
    tal::Model model = fixtures::procedure_model();
    const tal::json::ReadLimits limits = tal::request_line_read_limits(model);
    auto answer = [&](const std::string& request, const tal::json::ReadLimits& read_with) {
        auto parsed = tal::json::parse(request, read_with);
        return tal::solve_json(model, *parsed.value,
                               tal::LeftOut{.items = parsed.items_left_out, .texts = parsed.texts_left_out});
    };
    const std::string past(limits.max_text + 1, 'a');
    const std::string limit = "4,194,304";
    for (const auto& [request, message] : std::initializer_list<std::pair<std::string, std::string>>{
             {R"({"key":"bio_stub","inputs":{"label":")" + past + R"("}})",
              "label: its text is at most 1,048,576 characters, got 4,194,305."},
             {R"({"key":"bio_stub","inputs":[["counts","1"],["label",")" + past + R"("]]})",
              "label: its text is at most 1,048,576 characters, got 4,194,305."},
             {R"({"key":")" + past + R"(","inputs":{}})", "key: its text is longer than " + limit + " bytes."},
             {R"({"key":"nope","inputs":{"label":")" + past + R"("}})", "label: its text is longer than " + limit + " bytes."},
             {R"({"key":"bio_stub","inputs":{"label":"x"},"target":")" + past + R"("})",
              "target: its text is longer than " + limit + " bytes."},
             {R"({"key":"bio_stub","inputs":{")" + past + R"(":"x"}})", "inputs: an input's name is longer than " + limit + " bytes."},
             {R"({"key":"bio_stub","inputs":[[")" + past + R"(","x"]]})", "inputs: an input's name is longer than " + limit + " bytes."},
             {R"({"key":"bio_stub","inputs":{"counts":)" + std::string(limits.max_text + 1, '7') + "}}",
              "counts: its text is longer than " + limit + " bytes."},
             {R"({"key":"bio_stub","inputs":[["counts",-)" + std::string(limits.max_text, '7') + "]]}",
              "counts: its text is longer than " + limit + " bytes."},
             {R"({"key":"bio_stub",")" + past + R"(":1})", "a text of the request is longer than " + limit + " bytes."}}) {
        const std::string got = answer(request, limits);
        EXPECT_EQ(got.substr(0, got.find(R"(","value")")), R"({"outcome":"INVALID_INPUT","message":")" + message)
            << request.substr(0, 60);
    }
    // Within the limit a text is read whole, in characters of four bytes too, up to the longest text any
    // capability takes.
    uint64_t most = 0;
    for (const tal::Procedure& procedure : model.procedures)
        most = std::max(most, tal::longest_capability_text(procedure));
    std::string longest = "\"";
    for (uint64_t i = 0; i < most; ++i) longest += "\U0001F600";
    auto whole = tal::json::parse(longest + "\"", limits);
    ASSERT_TRUE(whole.ok());
    EXPECT_FALSE(whole.texts_left_out);
    EXPECT_EQ(whole.value->text().size(), 4 * most);
}

TEST(FigureCacheKey, CopiesTheThreeMembers) {
    EXPECT_EQ(tal::figure_cache_key(json_of(R"({"key": "k", "inputs": {"a": 1}})")), R"(["k",{"a":1},null])");
    EXPECT_EQ(tal::figure_cache_key(json_of(R"({"target": "t", "inputs": [["a", 1.50]], "key": 2})")),
              R"([2,[["a",1.50]],"t"])");
    EXPECT_NE(tal::figure_cache_key(json_of(R"({"key":"k","inputs":{"a":1,"b":2}})")),
              tal::figure_cache_key(json_of(R"({"key":"k","inputs":{"b":2,"a":1}})")));
}

tal::ProcedureOutcome counting_answer(std::string_view, const tal::TypedInputs&) {
    for (int i = 0; i < 7; ++i) (void)tal::py::charge_unit();
    return fixtures::stub_rows(0.0);
}

TEST(AnswerCache, KeepsTheLastSolvedAnswerOfTheThread) {
    tal::Model model = fixtures::procedure_model();
    fixtures::t_stub = {};
    fixtures::t_stub.answer = counting_answer;
    tal::answer_cache().entry.reset();
    const char* request = R"({"key":"bio_stub","inputs":{"counts":"1 2","rare_threshold":"3"},"target":null})";
    (void)tal::solve_json(model, request);
    ASSERT_TRUE(tal::answer_cache().entry);
    EXPECT_EQ(tal::answer_cache().entry->key, R"(["bio_stub",{"counts":"1 2","rare_threshold":"3"},null])");
    EXPECT_EQ(tal::answer_cache().entry->steps, 7u);
    EXPECT_EQ(tal::answer_cache().entry->outcome.value, 5.0);

    // Another thread has its own, empty cache.
    bool other_empty = false;
    std::thread([&] { other_empty = !tal::answer_cache().entry.has_value(); }).join();
    EXPECT_TRUE(other_empty);

    // Text that is not JSON changes nothing; any outcome but "SOLVED" empties the cache.
    (void)tal::solve_json(model, "not json");
    EXPECT_TRUE(tal::answer_cache().entry);
    (void)tal::solve_json(model, R"({"key":"bio_stub","inputs":{}})");
    EXPECT_FALSE(tal::answer_cache().entry);
}

const tal::Model* no_model() { return nullptr; }
const tal::Model* fixture_model() {
    static const tal::Model model = fixtures::procedure_model();
    return &model;
}

TEST(ModelRegistry, GivesTheInstalledModel) {
    tal::install_model_getter(nullptr);
    EXPECT_EQ(tal::registered_model(), nullptr);
    tal::install_model_getter(no_model);
    EXPECT_EQ(tal::registered_model(), nullptr);
    tal::install_model_getter(fixture_model);
    EXPECT_EQ(tal::registered_model(), fixture_model());
    tal::install_model_getter(nullptr);
}

}  // namespace
