// The variants of a documented question decide which of its slots are real; documented values are
// compared as the pack writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tal/ask/documented_form.hpp"
#include "tal/ask/form_checks.hpp"
#include "tal/ask/words.hpp"
#include "ask_test_util.hpp"

namespace {

using ask_test::parse;
using tal::json::Value;
using namespace tal::ask;

// The inputs of the form that kept a slot, in binding order.
std::vector<std::string> slotted_inputs(const std::string& item) {
    // The model stays empty, so the result depends on the item's own text, inputs and checks
    // alone.
    tal::Model model;
    auto form = read_documented_form(parse(item), model);
    // A failed read is recorded without ending the helper, so the test below must guard the empty
    // optional; the caller then gets an empty list, but the test has already failed.
    EXPECT_TRUE(form.has_value()) << item;
    std::vector<std::string> names;
    if (form)
        for (const FormBinding& binding : form->bindings)
            if (binding.slot()) names.push_back(binding.input);
    return names;
}

// The question is pasted between quotes unescaped, so it must hold no quote or backslash; the
// inputs must already be JSON text.
std::string variant(const std::string& q, const std::string& inputs) {
    return R"({"q": ")" + q + R"(", "inputs": )" + inputs + "}";
}

// Every variant is judged against this base question, whose two inputs are both candidates for a
// slot. The checks are pasted in raw, so "5" becomes a bare number in the array, and an empty
// vector gives an empty array.
std::string item_with_checks(const std::vector<std::string>& checks) {
    std::string list;
    for (const std::string& check : checks) list += (list.empty() ? "" : ", ") + check;
    return R"({"q": "Rich: counts = [1, 1, 2], t = 10", "outcome": "SOLVED", "key": "k",
               "inputs": {"counts": [1, 1, 2], "t": 10}, "checks": [)" +
           list + "]}";
}

TEST(AskFormChecks, VariantsConfirmOrRefuteSlots) {
    // Differs from the base only in the first count, 1 to 2, in text and inputs alike, which is
    // what confirms the slot of counts.
    const std::string counts_changed = variant("Rich: counts = [2, 1, 2], t = 10", R"({"counts": [2, 1, 2], "t": 10})");
    const std::string t_changed = variant("Rich: counts = [1, 1, 2], t = 11", R"({"counts": [1, 1, 2], "t": 11})");
    struct Case {
        std::vector<std::string> checks;
        // Compared in order: slotted_inputs follows the form's bindings, not the order of the
        // checks.
        std::vector<std::string> slotted;
    };
    const Case cases[] = {
        {{counts_changed, t_changed}, {"counts", "t"}},
        {{t_changed}, {"t"}},
        // No variant at all keeps no slot.
        {{}, {}},
        // Two changed numbers: ignored.
        {{variant("Rich: counts = [2, 1, 2], t = 11", R"({"counts": [2, 1, 2], "t": 11})")}, {}},
        // A change at a position without a slot: ignored.
        {{variant("Poor: counts = [1, 1, 2], t = 10", R"({"counts": [1, 1, 2], "t": 10})"), t_changed}, {"t"}},
        // The slot's number changed but the variant states no change: refuted.
        {{variant("Rich: counts = [1, 1, 2], t = 10.5", R"({"counts": [1, 1, 2], "t": 10})"), t_changed}, {}},
        // The slot's position changed but another input did: the slot is refuted for good.
        {{t_changed, variant("Rich: counts = [1, 1, 2], t = 12", R"({"counts": [1, 1, 3], "t": 10})")}, {}},
        // The variant states a value the slot does not read.
        {{variant("Rich: counts = [1, 1, 2], t = 12", R"({"counts": [1, 1, 2], "t": 13})")}, {}},
        // A variant of another length, or that is not an object with a text and inputs, is skipped.
        {{variant("Rich: counts = [1, 1, 2], t = 12 now", R"({"counts": [1, 1, 2], "t": 12})"), "5", t_changed}, {"t"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slotted_inputs(item_with_checks(c.checks)), c.slotted) << item_with_checks(c.checks);
}

TEST(AskFormChecks, OnlyTheFirst32VariantsCount) {
    // The extra word "now" gives the variant another length, so it confirms nothing, yet it still
    // uses up one of the 32 places.
    const std::string skipped = variant("Rich: counts = [1, 1, 2], t = 10 now", R"({"t": 10})");
    const std::string t_changed = variant("Rich: counts = [1, 1, 2], t = 11", R"({"counts": [1, 1, 2], "t": 11})");
    std::vector<std::string> checks(31, skipped);
    // After 31 fillers this is the 32nd variant, the last one that counts.
    checks.push_back(t_changed);
    EXPECT_EQ(slotted_inputs(item_with_checks(checks)), std::vector<std::string>{"t"});
    // One more filler in front moves t_changed to place 33; the resize then adds seven fillers
    // behind it, so its slot is no longer confirmed.
    checks.insert(checks.begin(), skipped);
    checks.resize(40, skipped);
    EXPECT_EQ(slotted_inputs(item_with_checks(checks)), std::vector<std::string>{});
}

TEST(AskFormChecks, DocumentedValuesEqual) {
    struct Case {
        const char* a;
        const char* b;
        // With this set, the number under "si" is compared: a bare 2.0 does not equal the object,
        // and a text under "si" does not even equal itself.
        bool is_formula;
        bool equal;
    };
    // Numbers agree within a small tolerance: 0.1 against 0.1000001 is off by one part in a
    // million and passes, while 0.10001 is off by one in ten thousand and does not. 1e400
    // overflows a double, so it does not equal even itself.
    const Case cases[] = {
        {"0.1", "0.1000001", false, true},
        {"0.1", "0.10001", false, false},
        {"1e400", "1e400", false, false},
        {"10", "10.0", false, true},
        {R"("1, 2, 3")", R"("[1, 2, 3]")", false, true},
        {R"("1, 2, 3")", "[1, 2, 3]", false, true},
        {"[1, 2, 3]", R"("1, 2, 3.0000001")", false, true},
        {R"("1, 2")", "[1, 2, 3]", false, false},
        {R"("AaBb")", R"("aabb")", false, false},
        {R"("5 mmol/L")", R"("5.0 mmol/L")", false, true},
        {R"("ACGT")", "[1]", false, false},
        {"[[1, 2], [3]]", "[[1, 2], [3]]", false, true},
        {"1", R"("1")", false, false},
        {"null", "null", false, true},
        {R"({"si": 2.0})", R"({"si": 2.0000001})", true, true},
        {R"({"si": 2.0})", "2.0", true, false},
        {R"({"si": "2"})", R"({"si": "2"})", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(documented_values_equal(parse(c.a), parse(c.b), c.is_formula), c.equal) << c.a << " vs " << c.b;
}

TEST(AskFormChecks, JsonValuesEqual) {
    EXPECT_TRUE(json_values_equal(parse(R"({"a": 1, "b": [true, null]})"), parse(R"({"b": [true, null], "a": 1})")));
    // Stricter than documented_values_equal, which takes 10 and 10.0 as equal.
    EXPECT_FALSE(json_values_equal(parse("1"), parse("1.0")));
    EXPECT_FALSE(json_values_equal(parse(R"({"a": 1})"), parse(R"({"a": 1, "b": 2})")));
    EXPECT_FALSE(json_values_equal(parse("[1, 2]"), parse("[2, 1]")));
    EXPECT_FALSE(json_values_equal(parse("true"), parse("false")));
}

TEST(AskFormChecks, TokenPositions) {
    std::vector<QuestionToken> a = tokenize_question("x = 1.0 and y = 2");
    std::vector<QuestionToken> b = tokenize_question("x = 1 and Y = 2");
    // Counting from 0, position 2 is 1.0 against 1 and position 4 is y against Y: this comparison
    // goes by the text as written.
    EXPECT_EQ(differing_positions(a, b), (std::vector<size_t>{2, 4}));
    // The case of y makes the difference here, since 1.0 against 1 alone does not, as the run c
    // shows.
    EXPECT_TRUE(token_runs_differ(a, b));
    std::vector<QuestionToken> c = tokenize_question("x = 1 and y = 2.0000000000001");
    EXPECT_FALSE(token_runs_differ(a, c));
    std::vector<QuestionToken> d = tokenize_question("x = 1e400 and y = 2");
    // A number that is not finite equals nothing, so a run holding one differs even from itself.
    EXPECT_TRUE(token_runs_differ(d, d));
}

TEST(AskFormChecks, ChangedInputs) {
    Value form = parse(R"({"a": 1, "b": "1, 2", "c": "x"})");
    // Values are compared as documented values, so neither the tiny change in a nor the list
    // written in place of the text "1, 2" counts.
    EXPECT_EQ(changed_inputs(form, parse(R"({"a": 1.0000001, "b": [1, 2], "c": "x"})"), false),
              std::vector<std::string>{});
    // An input counts as changed when its value differs (a), when it is missing (b) or when it is
    // new (d), so both sides must be looked through.
    EXPECT_EQ(changed_inputs(form, parse(R"({"a": 2, "c": "x", "d": 4})"), false),
              (std::vector<std::string>{"a", "b", "d"}));
}

}  // namespace
