// The model pack against the dispatcher: every procedure the pack offers has a compute row, every
// row answers a pack record, and every record's structured example, typed as a user would, solves.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bio/lib.hpp"
#include "framework/dispatch.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/figures.hpp"
#include "tal/json.hpp"
#include "tal/pack.hpp"

namespace {

std::set<std::string> dispatch_keys() {
    std::set<std::string> keys;
    for (auto rows : {bio::sequence_rows(), bio::alignment_rows(), bio::ecology_rows(), bio::kinetics_rows(),
                      bio::genetics_rows(), bio::phylogenetics_rows()})
        for (const bio::DispatchRow& row : rows) keys.insert(std::string(row.key));
    return keys;
}

std::vector<std::string> pack_keys() {
    std::vector<std::string> keys;
    for (const tal::Procedure& p : bio::model_entry().procedures) keys.push_back(p.key);
    return keys;
}

TEST(PackAgainstDispatch, EveryRowHasAPackRecord) {
    std::vector<std::string> keys = pack_keys();
    std::set<std::string> in_pack(keys.begin(), keys.end());
    for (const auto& key : dispatch_keys()) EXPECT_TRUE(in_pack.count(key)) << key << " has a row but no pack record";
}

// A Python literal of the structured example as the text typed into the form: a list as numbers
// separated by ", ", a matrix as rows separated by "; " with numbers separated by blanks, a quoted
// word without its quotes.
std::string typed_text(std::string_view literal) {
    if (literal.size() >= 2 && (literal.front() == '\'' || literal.front() == '"'))
        return std::string(literal.substr(1, literal.size() - 2));
    if (literal.starts_with("[[")) {
        std::string out;
        std::string_view rest = literal.substr(1, literal.size() - 2);
        while (!rest.empty()) {
            size_t open = rest.find('['), close = rest.find(']');
            if (open == std::string_view::npos || close == std::string_view::npos) break;
            std::string row(rest.substr(open + 1, close - open - 1));
            std::string cells;
            for (char c : row) {
                if (c == ',') continue;
                if (c == ' ' && (cells.empty() || cells.back() == ' ')) continue;
                cells.push_back(c);
            }
            if (!out.empty()) out += "; ";
            out += cells;
            rest = rest.substr(close + 1);
        }
        return out;
    }
    if (literal.starts_with("[")) return std::string(literal.substr(1, literal.size() - 2));
    return std::string(literal);
}

// solve('key', a=1, b='x', c=[1, 2]) as the inputs object of a request, every value a text.
tal::json::Value example_inputs(const std::string& example) {
    tal::json::Value inputs = tal::json::Value::object();
    size_t start = example.find(',', example.find('\''));
    if (start == std::string::npos) return inputs;
    std::string_view args = std::string_view(example).substr(start + 1, example.size() - start - 2);
    int depth = 0;
    char quote = 0;
    size_t from = 0;
    for (size_t i = 0; i <= args.size(); ++i) {
        char c = i < args.size() ? args[i] : ',';
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') quote = c;
        else if (c == '[') ++depth;
        else if (c == ']') --depth;
        else if (c == ',' && depth == 0) {
            std::string_view arg = args.substr(from, i - from);
            while (!arg.empty() && arg.front() == ' ') arg.remove_prefix(1);
            size_t eq = arg.find('=');
            if (eq != std::string_view::npos)
                inputs.add(std::string(arg.substr(0, eq)), tal::json::Value::string(typed_text(arg.substr(eq + 1))));
            from = i + 1;
        }
    }
    return inputs;
}

TEST(PackAgainstDispatch, ExampleTypedAsTheFormWrites) {
    EXPECT_EQ(tal::json::write(example_inputs("solve('k', seq='AC GT', n=2, c=[1, 2, 3], m=[[0, 2], [2, 0]])")),
              R"({"seq":"AC GT","n":"2","c":"1, 2, 3","m":"0 2; 2 0"})");
    EXPECT_EQ(tal::json::write(example_inputs("solve('k')")), "{}");
}

class PackRecord : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { bio::register_model(); }
    const tal::Procedure& record() const {
        for (const tal::Procedure& p : bio::model_entry().procedures)
            if (p.key == GetParam()) return p;
        TAL_PANIC("no pack record");
    }
};

TEST_P(PackRecord, HasADispatchRow) { EXPECT_TRUE(dispatch_keys().count(GetParam())) << "no dispatch row"; }

TEST_P(PackRecord, StructuredExampleSolves) {
    const tal::Procedure& p = record();
    ASSERT_TRUE(p.structured_example.starts_with("solve('" + p.key + "'")) << p.structured_example;
    tal::json::Value request = tal::json::Value::object();
    request.add("key", tal::json::Value::string(p.key));
    request.add("inputs", example_inputs(p.structured_example));
    std::string answer = tal::solve_json(bio::model_entry(), tal::json::write(request));
    EXPECT_TRUE(answer.starts_with(R"({"outcome":"SOLVED")")) << p.structured_example << "\n" << answer;
}

// The figures of every worked example: one array of five-member records with or without a solve of
// the same request first (without one the baseline solve counts against the budget, so the sweeps
// may differ), and a solve afterwards answers as before.
TEST_P(PackRecord, ExampleFiguresAreAnArrayOfRecords) {
    const tal::Procedure& p = record();
    tal::json::Value request = tal::json::Value::object();
    request.add("key", tal::json::Value::string(p.key));
    request.add("inputs", example_inputs(p.structured_example));
    std::string solve_text = tal::json::write(request);
    request.add("clock", tal::json::Value::boolean(false));
    std::string figure_text = tal::json::write(request);

    tal::answer_cache().entry.reset();
    std::string unsolved = tal::figures_for_request(bio::model_entry(), figure_text);
    std::string answer = tal::solve_json(bio::model_entry(), solve_text);
    std::string solved = tal::figures_for_request(bio::model_entry(), figure_text);
    EXPECT_EQ(tal::solve_json(bio::model_entry(), solve_text), answer);
    EXPECT_EQ(tal::figures_for_request(bio::model_entry(), figure_text), solved);
    for (const std::string& text : {unsolved, solved}) {
        auto parsed = tal::json::parse(text);
        ASSERT_TRUE(parsed.ok() && parsed.value->is_array()) << text;
        for (const tal::json::Value& figure : parsed.value->items()) {
            ASSERT_EQ(figure.members().size(), 5u);
            EXPECT_EQ(figure.members()[0].first, "slug");
            EXPECT_EQ(figure.members()[4].first, "caption");
            EXPECT_EQ(figure.members()[3].second.text().find("NaN"), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPackProcedure, PackRecord, ::testing::ValuesIn(pack_keys()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
