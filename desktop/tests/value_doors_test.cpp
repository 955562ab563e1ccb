// One table of value texts through every door that reads what a person wrote for an input: a
// question, a solve request, the window's set step and form, and the planner's check of a set
// value. Each row has one outcome, a value or a refusal, and every door must give it.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "app/state.hpp"
#include "automation/perform.hpp"
#include "base/identity.hpp"
#include "case_names.hpp"
#include "compute.hpp"
#include "data/capability.hpp"
#include "intent/set.hpp"
#include "planner_fixture.hpp"
#include "planner_reports.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/json.hpp"
#include "tal/lines.hpp"
#include "tal/num.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using tal::json::Value;

struct DoorCase {
    const char* name;
    const char* key;
    const char* symbol;
    const char* text;
    // The value read, as JSON ("0.9", "[1, 2, 3]"), or the refusal after the input's name.
    const char* value;
    const char* refusal;
};

DoorCase value(const char* name, const char* key, const char* symbol, const char* text, const char* read) {
    return {name, key, symbol, text, read, nullptr};
}
DoorCase refused(const char* name, const char* key, const char* symbol, const char* text, const char* why) {
    return {name, key, symbol, text, nullptr, why};
}

constexpr const char* mm = "bio_michaelis_menten_time";
constexpr const char* tm = "bio_tm_nearest_neighbor";
constexpr const char* shannon = "bio_shannon_diversity";
constexpr const char* recombination = "bio_recombination_fraction";

const tal::Model& model() { return talvio::model_registrations().front().entry(); }

const talvio::CapabilityData& worked_example(std::string_view key) {
    static std::map<std::string, talvio::CapabilityData, std::less<>> loaded;
    auto it = loaded.find(key);
    if (it == loaded.end()) it = loaded.emplace(std::string(key), *talvio::load_capability(key)).first;
    return it->second;
}

// The worked example's inputs with one of them written as `text`.
Value solve_request(const DoorCase& c, const Value& written) {
    Value inputs = Value::object();
    for (const talvio::FormInput& in : worked_example(c.key).inputs)
        inputs.add(in.symbol, in.symbol == c.symbol ? written : Value::string(in.example_value));
    Value request = Value::object();
    request.add("key", Value::string(c.key));
    request.add("inputs", std::move(inputs));
    return request;
}

Value solved(const Value& request) {
    return *tal::json::parse(tal::solve_json(model(), tal::json::write(request))).value;
}

std::string text_of(const Value& outcome, std::string_view member) {
    const Value* found = outcome.find(member);
    return found && found->is_string() ? found->text() : std::string();
}

// The capability's name, then its worked example as "symbol = value" pairs, the row's input last.
std::string question(const DoorCase& c) {
    const tal::Procedure* procedure = tal::ask::find_procedure(model(), c.key);
    std::string text = procedure->name + ":";
    const char* separator = " ";
    for (const talvio::FormInput& in : worked_example(c.key).inputs) {
        if (in.symbol == c.symbol) continue;
        text += fmt::format("{}{} = {}", separator, in.symbol, in.example_value);
        separator = ", ";
    }
    return text + fmt::format("{}{} = {}", separator, c.symbol, c.text);
}

class ValueDoors : public ::testing::TestWithParam<DoorCase> {};

TEST_P(ValueDoors, Question) {
    const DoorCase& c = GetParam();
    const Value reading = tal::ask::read_question(model(), question(c));
    const std::string written = tal::json::write(reading);
    if (c.refusal) {
        EXPECT_NE(text_of(reading, "outcome"), "SOLVED") << written;
        // The reason stands in the reading's message, as the JSON writes it.
        const std::string quoted = tal::json::write(Value::string(c.refusal));
        EXPECT_NE(written.find(quoted.substr(1, quoted.size() - 2)), std::string::npos) << written;
        return;
    }
    EXPECT_EQ(text_of(reading, "outcome"), "SOLVED") << written;
    const Value* inputs = reading.find("inputs");
    ASSERT_NE(inputs, nullptr) << written;
    const Value* read = inputs->find(c.symbol);
    ASSERT_NE(read, nullptr) << written;
    EXPECT_EQ(tal::json::write(*read), tal::json::write(*tal::json::parse(c.value).value)) << written;
}

TEST_P(ValueDoors, Solve) {
    const DoorCase& c = GetParam();
    const Value outcome = solved(solve_request(c, Value::string(c.text)));
    if (c.refusal) {
        EXPECT_EQ(text_of(outcome, "outcome"), "INVALID_INPUT");
        EXPECT_EQ(text_of(outcome, "message"), fmt::format("{}: {}.", c.symbol, c.refusal));
        return;
    }
    EXPECT_EQ(text_of(outcome, "outcome"), "SOLVED") << tal::json::write(outcome);
    EXPECT_EQ(tal::json::write(outcome), tal::json::write(solved(solve_request(c, *tal::json::parse(c.value).value))));
}

// The set step puts the text in the form as it is; the form's computation reads it.
TEST_P(ValueDoors, SetStepAndForm) {
    const DoorCase& c = GetParam();
    talvio::App app;
    app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    talvio::CapabilityPage page;
    page.key = c.key;
    page.data = worked_example(c.key);
    app.view = std::move(page);
    talvio::ActionContext ctx{1200, 800, 1.0f, [](float, float) {}};
    ASSERT_TRUE(talvio::perform_action(app, ctx, talvio::act::Set{c.symbol, c.text, std::nullopt}).has_value());
    const talvio::CapabilityData& data = app.page()->data;
    const talvio::Answer answer = talvio::compute_capability(talvio::model_registrations().front(),
                                                             {data.key, data.inputs, data.target});
    if (c.refusal) {
        EXPECT_EQ(answer.outcome, "INVALID_INPUT");
        EXPECT_EQ(answer.message, fmt::format("{}: {}.", c.symbol, c.refusal));
        return;
    }
    EXPECT_EQ(answer.outcome, "SOLVED") << answer.message;
}

// The planner plans a sentence that sets the input to the text on its page: the value it sets is the
// value the other doors read, and its refusal names the input as solving does. A sentence is one
// line, so a line break in the text reaches the planner as the blank it is in a sentence.
TEST_P(ValueDoors, PlannerCheck) {
    const DoorCase& c = GetParam();
    std::string text = c.text;
    // A sentence is one line: a column's empty line cannot be written in one.
    if (tal::text::lines_of(text).size() > 2) GTEST_SKIP() << "a column of lines is no sentence";
    std::replace(text.begin(), text.end(), '\n', ' ');
    const std::string sentence = fmt::format("set {} to {}", c.symbol, text);
    const std::string planned = talvio::planner_test::outcome(sentence, c.key);
    if (c.refusal) {
        std::string refusal = c.refusal;
        for (size_t at = refusal.find("\\n"); at != std::string::npos; at = refusal.find("\\n", at))
            refusal.replace(at, 2, " ");
        EXPECT_EQ(planned, fmt::format("error: {}: {}", c.symbol, refusal)) << sentence;
        return;
    }
    const std::string set = fmt::format("set {} ", c.symbol);
    ASSERT_TRUE(planned.starts_with(set)) << sentence << ": " << planned;
    const std::string value = planned.substr(set.size());
    EXPECT_EQ(tal::json::write(solved(solve_request(c, Value::string(value)))),
              tal::json::write(solved(solve_request(c, *tal::json::parse(c.value).value))))
        << sentence << ": " << planned;
}

// Where a list is asked, blanks still part its items.
TEST(ValueText, BlanksPartTheItemsOfAList) {
    const DoorCase c = value("counts", shannon, "counts", "1 2 3", "[1, 2, 3]");
    EXPECT_EQ(tal::json::write(solved(solve_request(c, Value::string(c.text)))),
              tal::json::write(solved(solve_request(c, *tal::json::parse(c.value).value))));
}

// The limits are checked before the text is read: a text longer than any input of the capability takes
// (a list of a million items, a million brackets) is refused by its length, and within that length a
// list past its items or nested too deep is refused by the count, before any item is made.
TEST(ValueText, LimitsBeforeTheItemsAreMade) {
    const DoorCase c = refused("counts", shannon, "counts", "", "");
    auto message = [&](const std::string& text) {
        return text_of(solved(solve_request(c, Value::string(text))), "message");
    };
    auto ones = [](int n) {
        std::string items;
        for (int i = 0; i < n; ++i) items += "1,";
        items.pop_back();
        return "[" + items + "]";
    };
    EXPECT_EQ(message(ones(1'000'000)), "counts: its text is at most 32,000 characters, got 2,000,001.");
    EXPECT_EQ(message(std::string(1'000'000, '[') + std::string(1'000'000, ']')),
              "counts: its text is at most 32,000 characters, got 2,000,000.");
    EXPECT_EQ(message(ones(600)), "counts: allows at most 500 entries, got 600.");
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    EXPECT_EQ(message(deep),
              fmt::format("counts: {} nests its brackets deeper than 128 levels.", tal::quote_for_message(deep)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValueDoors,
    ::testing::Values(
        value("plain_number", mm, "Km", "5", "5.0"),
        refused("blank_inside_number", mm, "Km", "5 6",
                "'5 6' has a blank inside one number: write 56, or give one value"),
        refused("three_groups", mm, "Km", "1 2 3",
                "'1 2 3' has a blank inside one number: write 123, or give one value"),
        refused("grouped_thousands", mm, "Km", "10 000",
                "'10 000' has a blank inside one number: write 10000, or give one value"),
        refused("blank_after_point", mm, "Km", "0. 5",
                "'0. 5' has a blank inside one number: write 0.5, or give one value"),
        refused("tab_inside_number", mm, "Km", "5\t6",
                "'5 6' has a blank inside one number: write 56, or give one value"),
        refused("line_break_inside_number", mm, "Km", "5\n6",
                "'5 6' has a blank inside one number: write 56, or give one value"),
        refused("no_break_space_inside_number", mm, "Km", "5\u00a06",
                "'5 6' has a blank inside one number: write 56, or give one value"),
        refused("thin_space_inside_number", mm, "Km", "10\u2009000",
                "'10 000' has a blank inside one number: write 10000, or give one value"),
        refused("comma_between_digits", mm, "Km", "1,5",
                "'1,5' has a comma between digits, which may be a thousands separator or a decimal comma: write 1.5"),
        // An empty line inside a pasted column is an empty cell at every door, as two tabs are.
        refused("empty_line_in_a_column", shannon, "counts", "45\n\n30\n25",
                "'45 30 25' has an empty line inside its column: a missing value cannot be left out; write the value "
                "that stands there, or remove the empty line"),
        refused("empty_crlf_line_in_a_column", shannon, "counts", "45\r\n\r\n30\r\n25",
                "'45 30 25' has an empty line inside its column: a missing value cannot be left out; write the value "
                "that stands there, or remove the empty line"),
        refused("empty_line_made_by_cr", shannon, "counts", "45\r\r30\r25",
                "'45 30 25' has an empty line inside its column: a missing value cannot be left out; write the value "
                "that stands there, or remove the empty line"),
        refused("empty_line_made_by_vt", shannon, "counts", "45\v\v30\v25",
                "'45 30 25' has an empty line inside its column: a missing value cannot be left out; write the value "
                "that stands there, or remove the empty line"),
        refused("empty_line_made_by_ff", shannon, "counts", "45\f\f30\f25",
                "'45 30 25' has an empty line inside its column: a missing value cannot be left out; write the value "
                "that stands there, or remove the empty line"),
        refused("empty_line_made_by_nel", shannon, "counts", "45\u0085\u008530\u008525",
                "'45 30 25' has an empty line inside its column: a missing value cannot be left out; write the value "
                "that stands there, or remove the empty line"),
        refused("empty_line_made_by_line_separator", shannon, "counts", "45\u2028\u202830\u202825",
                "'45 30 25' has an empty line inside its column: a missing value cannot be left out; write the value "
                "that stands there, or remove the empty line"),
        refused("empty_line_made_by_paragraph_separator", shannon, "counts", "45\u2029\u202930\u202925",
                "'45 30 25' has an empty line inside its column: a missing value cannot be left out; write the value "
                "that stands there, or remove the empty line"),
        // A mark glued inside a value of several parts is refused naming it, at every door.
        refused("mark_before_a_name_of_a_pair", "bio_pedigree_inbreeding", "pedigree",
                "[P-S, Q-S, ~P-D, Q-D, S-X, D-X]",
                "'~' inside '~P' is not read: write the value of pedigree itself, without a mark inside it"),
        refused("mark_after_a_name_of_a_pair", "bio_pedigree_inbreeding", "pedigree", "[P-S, Q-S, P~-D, Q-D, S-X, D-X]",
                "'~' inside 'P~' is not read: write the value of pedigree itself, without a mark inside it"),
        refused("estimate_before_a_name_of_a_pair", "bio_pedigree_inbreeding", "pedigree",
                "[P-S, Q-S, \u2248P-D, Q-D, S-X, D-X]",
                "'\u2248' inside '\u2248P' is not read: write the value of pedigree itself, without a mark inside it"),
        refused("mark_before_a_taxon", "bio_faith_pd", "taxa", "A ~C",
                "'~' inside '~C' is not read: write the value of taxa itself, without a mark inside it"),
        refused("mark_before_a_list_item", shannon, "counts", "[45, ~30, 25]",
                "'~' inside '~30' is not read: write the value of counts itself, without a mark inside it"),
        // Every mark the lexicon knows is named where it is glued to a name, "≲" and "×" as "~".
        refused("less_or_equivalent_before_a_taxon", "bio_faith_pd", "taxa", "A \u2272C",
                "'\u2272' inside '\u2272C' is not read: write the value of taxa itself, without a mark inside it"),
        refused("times_sign_before_a_taxon", "bio_faith_pd", "taxa", "A \u00d7C",
                "'\u00d7' inside '\u00d7C' is not read: write the value of taxa itself, without a mark inside it"),
        refused("estimate_before_a_leaf_state", "bio_fitch_parsimony", "states", "A:AACG B:AACG C:ATCG D:\u2248ATCG",
                "'\u2248' inside 'D:\u2248ATCG' is not read: write the value of states itself, without a mark inside "
                "it"),
        // Words that close a sentence after a tree, or a slip of one, are its root's label to the tree's
        // reader: both readings are named at every door.
        refused("thanks_after_a_tree", "bio_robinson_foulds", "tree1", "((A,B),(C,D),(E,F)) ta",
                "'ta' after ((A,B),(C,D),(E,F)) may be read two ways, as the label of the tree's root or as a word "
                "without meaning: write the value of tree1 so that it says which"),
        refused(
            "slip_of_please_after_a_tree", "bio_robinson_foulds", "tree1", "((A,B),(C,D),(E,F)) plss",
            "'plss' after ((A,B),(C,D),(E,F)) may be read two ways, as the label of the tree's root or as a slip of "
            "a word without meaning: write the value of tree1 so that it says which"),
        refused(
            "thank_you_without_its_blank_after_a_tree", "bio_robinson_foulds", "tree2", "((A,C),(B,D),(E,F)) thankyou",
            "'thankyou' after ((A,C),(B,D),(E,F)) may be read two ways, as the label of the tree's root or as a slip "
            "of a word without meaning: write the value of tree2 so that it says which"),
        refused(
            "cheers_after_a_tree_with_lengths", "bio_faith_pd", "tree", "((A:1,B:2):3,(C:4,D:5):6) cheers",
            "'cheers' after ((A:1,B:2):3,(C:4,D:5):6) may be read two ways, as the label of the tree's root or as a "
            "word without meaning: write the value of tree so that it says which"),
        value("root_label_of_another_word", "bio_robinson_foulds", "tree1", "((A,B),(C,D),(E,F)) root",
              "\"((A,B),(C,D),(E,F)) root\""),
        // An article before letters of the value reads two ways.
        refused("article_before_a_sequence", "bio_gc_content", "seq", "A GATTACA",
                "'A' before GATTACA may be read two ways, as letters of GATTACA or as an article: write the value of "
                "seq so that it says which"),
        // An advice writes the user's number whole, with the whole power.
        refused("power_of_ten_apart", mm, "Km", "2 10^3",
                "'10^3' after 2 is not read; write the number whole, as 2000 or 2e3"),
        // A number of a matrix written as text is read as it is alone.
        refused("matrix_number_nearer_zero_than_the_smallest", "bio_upgma", "D", "0 1e-400; 1e-400 0",
                "'1e-400' is not zero, but nearer zero than the smallest number this program holds (about 1e-308): "
                "write it in another unit, or write 0"),
        value("percent_of_a_fraction", mm, "X", "90 %", "0.9"), value("own_unit", tm, "Na", "50 mM", "50.0"),
        refused("percent_of_an_input_in_mm", tm, "Na", "50 %", "'%' is not mM: write the value in mM, the unit of Na"),
        refused("unit_of_another_input", tm, "Na", "50 nM",
                "'nM' after 50 is not read; write the value in mM, the unit of Na"),
        value("own_unit_of_symbol", recombination, "d_cM", "50 cM", "50.0"),
        value("list_by_commas", shannon, "counts", "[799, 10]", "[799, 10]"),
        // A comma without a blank after it, before exactly three digits, may part two numbers or group
        // thousands: the list is refused naming both readings, in the numbers the user wrote.
        refused("comma_list_of_hundreds", shannon, "counts", "[100,200,300]",
                "'[100,200,300]' may be read two ways: a comma before three digits may part two numbers or group "
                "thousands; write [100, 200, 300], or 100200300 without commas"),
        refused("comma_list_with_thousands", shannon, "counts", "[1,000,2,500]",
                "'[1,000,2,500]' may be read two ways: a comma before three digits may part two numbers or group "
                "thousands; write [1, 000, 2, 500], or [1000, 2500] without the thousands commas"),
        refused("comma_list_of_sizes", "bio_ne_fluctuating_size", "sizes", "[1,200,850,400]",
                "'[1,200,850,400]' may be read two ways: a comma before three digits may part two numbers or group "
                "thousands; write [1, 200, 850, 400], or 1200850400 without commas"),
        refused("comma_list_without_brackets", "bio_ne_fluctuating_size", "sizes", "1,200,300",
                "'1,200,300' may be read two ways: a comma before three digits may part two numbers or group "
                "thousands; write [1, 200, 300], or 1200300 without commas"),
        refused("comma_matrix", "bio_upgma", "D", "[[0,1,000],[1,000,0]]",
                "'[[0,1,000],[1,000,0]]' may be read two ways: a comma before three digits may part two numbers or "
                "group thousands; write [[0, 1, 000], [1, 000, 0]], or [[0, 1000], [1000, 0]] without the thousands "
                "commas"),
        refused("comma_list_with_one_group_of_thousands", "bio_ne_fluctuating_size", "sizes", "[1200,850,400]",
                "'[1200,850,400]' may be read two ways: a comma before three digits may part two numbers or group "
                "thousands; write [1200, 850, 400], or [1200, 850400] without the thousands commas"),
        refused("comma_list_of_decimal_commas", "bio_fst", "p", "[0,250,0,500]",
                "'[0,250,0,500]' may be read two ways: a comma before three digits may part two numbers or be a "
                "decimal comma; write [0, 250, 0, 500], or [0.250, 0.500] with decimal points"),
        // No thousands separator stands after four digits: each comma parts two numbers.
        value("comma_list_of_four_digit_sizes", "bio_ne_fluctuating_size", "sizes", "[2400,1100,650,3000]",
              "[2400, 1100, 650, 3000]"),
        value("comma_list_after_four_digits", "bio_ne_fluctuating_size", "sizes", "[1100,650]", "[1100, 650]"),
        value("comma_list_of_small_numbers", shannon, "counts", "[1,2,3]", "[1, 2, 3]"),
        value("comma_list_with_four_digits", shannon, "counts", "[10,20,3000]", "[10, 20, 3000]"),
        value("list_in_round_brackets", shannon, "counts", "(799, 10)", "[799, 10]"),
        refused("empty_item", shannon, "counts", "[5,,10]",
                "'[5,,10]' has an empty item: a missing value cannot be left out, as every later value would "
                "move; write the number that stands there, or remove the extra separator"),
        refused("empty_last_item", shannon, "counts", "[5,10,]",
                "'[5,10,]' has an empty item: a missing value cannot be left out, as every later value would "
                "move; write the number that stands there, or remove the extra separator"),
        refused("blank_item", shannon, "counts", "[5, , 10]",
                "'[5, , 10]' has an empty item: a missing value cannot be left out, as every later value would "
                "move; write the number that stands there, or remove the extra separator"),
        refused("empty_item_between_semicolons", shannon, "counts", "[5;;10]",
                "'[5;;10]' has an empty item: a missing value cannot be left out, as every later value would "
                "move; write the number that stands there, or remove the extra separator"),
        refused("blank_between_numbers_of_a_comma_list", shannon, "counts", "[5, 7 10, 20]",
                "'[5, 7 10, 20]' separates its numbers by commas and by blanks: '7 10' may be one number or two; "
                "put ', ' between every two numbers"),
        refused("line_break_between_numbers_of_a_comma_list", shannon, "counts", "[5, 7\n10, 20]",
                "'[5, 7\\n10, 20]' separates its numbers by commas and by blanks: '7\\n10' may be one number or "
                "two; put ', ' between every two numbers"),
        refused("no_break_space_between_numbers_of_a_comma_list", shannon, "counts", "[5, 7\u00a010, 20]",
                "'[5, 7 10, 20]' separates its numbers by commas and by blanks: '7 10' may be one number or two; "
                "put ', ' between every two numbers")),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
