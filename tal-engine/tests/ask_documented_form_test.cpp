/*
 * Checks how a documented question and its stored inputs become a form that can be filled with
 * other values. Each input is bound either to a slot, which is a token position with a way of
 * reading it, or to a fixed value when no single place in the question accounts for it. The tables
 * pass JSON items through read() and compare the bindings as the short texts that describe()
 * makes. The same kinds of item run against an empty model, a procedure with typed inputs and a
 * formula in SI units, because the model decides which readings are open.
 */
#include "tal/ask/documented_form.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tal/json.hpp"

namespace {

using tal::ask::BindingSlot;
using tal::ask::ConvertedNumber;
using tal::ask::DocumentedForm;
using tal::ask::ListElement;
using tal::ask::ListText;
using tal::ask::NumberAndUnit;
using tal::ask::Percent;
using tal::ask::PlainNumber;
using tal::ask::question_span;
using tal::ask::read_documented_form;
using tal::ask::SequenceText;
using tal::ask::SlotReading;
using tal::ask::tokenize_question;
using tal::ask::WholeList;
using tal::ask::WrittenText;

tal::json::Value parse(const std::string& text) {
    auto parsed = tal::json::parse(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.ok() ? *parsed.value : tal::json::Value();
}

// A model with one formula, "fall", whose quantity t is a time and h a plain number.
tal::Model formula_model() {
    tal::Model model;
    tal::Dimension time;
    time[tal::BaseDim::Time] = {1, 1};
    // Only t has a dimension, so the tests can tell a unit that fits it, one that does not, and a
    // bare number for h.
    model.kinds["time"] = tal::UnitKind{"time", time, "s", false};
    model.kinds["number"] = tal::UnitKind{"number", tal::Dimension{}, "1", false};
    tal::Relation fall;
    fall.key = "fall";
    for (auto [name, kind] : {std::pair{"t", "time"}, std::pair{"h", "number"}}) {
        tal::RelationSymbol symbol;
        symbol.name = name;
        symbol.kind = kind;
        fall.symbols.push_back(symbol);
    }
    model.relations.push_back(fall);
    return model;
}

// The default model is empty: a key such as "c" is then unknown, no input has a declared type, and
// the readings follow from the written text and the stored value alone.
std::optional<DocumentedForm> read(const std::string& item, const tal::Model& model = tal::Model()) {
    return read_documented_form(parse(item), model);
}

std::string span_text(const std::string& question) {
    auto tokens = tokenize_question(question);
    // The span is half open: end is the index after the last token kept. A question with nothing
    // left in it gives an empty text.
    auto [start, end] = question_span(tokens);
    std::string out;
    for (size_t i = start; i < end; ++i) out += (out.empty() ? "" : " ") + tokens[i].text;
    return out;
}

TEST(QuestionSpan, LeavesOutLeadInWordsAndClosingMarks) {
    EXPECT_EQ(span_text("Please compute the ACE richness estimator: counts = [1, 2], rare_threshold = 10?"),
              span_text("ACE richness estimator: counts = [1, 2], rare_threshold = 10"));
    EXPECT_EQ(span_text("Can you tell me the x?!."), "x");
    // Lead-in words go only while something remains: "compute" and "what is" stay whole, and "the
    // the" keeps one word. The comma after "Please" ends the lead-in, so the "compute" behind it
    // is kept.
    EXPECT_EQ(span_text("compute"), "compute");
    EXPECT_EQ(span_text("the the"), "the");
    EXPECT_EQ(span_text("Please, compute x"), ", compute x");
    EXPECT_EQ(span_text("what is"), "what is");
    EXPECT_EQ(span_text("?"), "");
    EXPECT_EQ(span_text(""), "");
}

// The readings of a form's bindings, "-" for a fixed value.
std::vector<std::string> describe(const DocumentedForm& form) {
    // One text per binding: "k @2 converted min" is input k, read from token 2 as a number
    // converted from minutes. Tokens count from 0, and so do list elements, so "element 1" is the
    // second one.
    std::vector<std::string> out;
    for (const auto& binding : form.bindings) {
        // A binding is either a slot or a fixed value, so fixed() is dereferenced only when slot()
        // is null.
        const BindingSlot* slot = binding.slot();
        if (slot == nullptr) {
            out.push_back(binding.input + " fixed " + tal::json::write(*binding.fixed()));
            continue;
        }
        std::string reading = std::visit(
            [](const auto& r) -> std::string {
                using R = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<R, PlainNumber>) return r.integer ? "int" : "float";
                if constexpr (std::is_same_v<R, Percent>) return "percent";
                if constexpr (std::is_same_v<R, NumberAndUnit>) return (r.negate ? "-unit " : "unit ") + r.unit;
                if constexpr (std::is_same_v<R, ConvertedNumber>) return "converted " + r.unit;
                if constexpr (std::is_same_v<R, ListElement>)
                    return "element " + std::to_string(r.index) + (r.integer ? " int" : "");
                if constexpr (std::is_same_v<R, WholeList>) return "list";
                if constexpr (std::is_same_v<R, ListText>) return r.bracketed ? "text []" : "text";
                if constexpr (std::is_same_v<R, SequenceText>)
                    return "sequence " + r.alphabet + (r.words > 1 ? " x" + std::to_string(r.words) : "");
                if constexpr (std::is_same_v<R, WrittenText>)
                    return "written " + std::to_string(r.tokens) + (r.inner ? " inner" : "");
                // Reached by a reading type without a branch above, which then shows up as a
                // mismatch in the tables.
                return "?";
            },
            slot->reading);
        out.push_back(binding.input + " @" + std::to_string(slot->token) + " " + reading);
    }
    return out;
}

struct FormCase {
    // JSON text of one documented example: the question, its outcome, the key of the capability
    // and the input values the question stands for.
    std::string item;
    // Expected describe() texts, in the order in which the item lists its inputs.
    std::vector<std::string> bindings;
};

// A slot needs one place that holds the value and one input that claims it: 10 written twice, [7,
// 7], or k and j both equal to 2 leave fixed values. An exponent is no such place, so in "x =
// 10^3, n = 3" the 3 is found once, at token 8. An empty checks list has no variant to confirm the
// slot and fixes k, while an item without checks can keep its slots.
TEST(ReadDocumentedForm, FindsSlotsWhereValuesAreWrittenOnce) {
    using V = std::vector<std::string>;
    // The stored value picks the reading: "50 %" with 50 is a plain integer and with 0.5 a
    // percent, and "2 min" with 120 is a conversion to seconds. "37 °C" against a stored "37 K"
    // fits no reading and stays fixed.
    const FormCase cases[] = {
        {R"({"q": "k = 2 min", "outcome": "SOLVED", "key": "c", "inputs": {"k": 120}})", V{"k @2 converted min"}},
        {R"({"q": "p = 50 %", "outcome": "SOLVED", "key": "c", "inputs": {"p": 0.5}})", V{"p @2 percent"}},
        {R"({"q": "p = 50 %", "outcome": "SOLVED", "key": "c", "inputs": {"p": 50}})", V{"p @2 int"}},
        {R"({"q": "x = 10, y = 10", "outcome": "SOLVED", "key": "c", "inputs": {"x": 10, "y": 10}})",
         V{"x fixed 10", "y fixed 10"}},
        {R"({"q": "x = 10.0", "outcome": "SOLVED", "key": "c", "inputs": {"x": 10}})", V{"x @2 int"}},
        {R"({"q": "x = 2.5", "outcome": "SOLVED", "key": "c", "inputs": {"x": 2.5}})", V{"x @2 float"}},
        {R"({"q": "x = 10^3, n = 3", "outcome": "SOLVED", "key": "c", "inputs": {"n": 3}})", V{"n @8 int"}},
        {R"({"q": "x = 10^3", "outcome": "SOLVED", "key": "c", "inputs": {"x": 3}})", V{"x fixed 3"}},
        {R"({"q": "counts = [1, 2, 3]", "outcome": "SOLVED", "key": "c", "inputs": {"counts": "1, 2, 3"}})",
         V{"counts @2 text"}},
        {R"({"q": "counts = [1, 2, 3]", "outcome": "SOLVED", "key": "c", "inputs": {"counts": "[1, 2, 3]"}})",
         V{"counts @2 text []"}},
        {R"({"q": "m = [[1, 0], [0, 1]]", "outcome": "SOLVED", "key": "c", "inputs": {"m": [[1, 0], [0, 1]]}})",
         V{"m @2 list"}},
        {R"({"q": "v = [4, 7, 9]", "outcome": "SOLVED", "key": "c", "inputs": {"x": 7}})", V{"x @2 element 1 int"}},
        {R"({"q": "v = [7, 7]", "outcome": "SOLVED", "key": "c", "inputs": {"x": 7}})", V{"x fixed 7"}},
        {R"({"q": "T = 37 °C", "outcome": "SOLVED", "key": "c", "inputs": {"T": "37 °C"}})", V{"T @2 unit °C"}},
        {R"({"q": "T = 37 °C", "outcome": "SOLVED", "key": "c", "inputs": {"T": "37 K"}})", V{"T fixed \"37 K\""}},
        {R"({"q": "s = ACGT, k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"s": "ACGT", "k": 2}})",
         V{"s fixed \"ACGT\"", "k @6 int"}},
        {R"({"q": "k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"k": 2}, "checks": []})", V{"k fixed 2"}},
        {R"({"q": "k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"k": 2, "j": 2}})", V{"k fixed 2", "j fixed 2"}},
    };
    for (const FormCase& c : cases) {
        auto form = read(c.item);
        // Has to stop the test when an item gives no form, because the next line dereferences it.
        ASSERT_TRUE(form) << c.item;
        EXPECT_EQ(describe(*form), c.bindings) << c.item;
        EXPECT_EQ(form->key, "c");
    }
}

// A procedure's own inputs decide the slots: a number slot takes any number unless the input is an
// integer, and a sequence written once for a text input becomes a slot of its alphabet.
TEST(ReadDocumentedForm, SlotsFollowTheInputsOfTheProcedure) {
    using V = std::vector<std::string>;
    tal::Model model;
    tal::Procedure c;
    c.key = "c";
    // Only the first entry names std::pair; the braces after it take its type. Input e has an
    // empty type and is read as a float like the number r, while k takes integers.
    for (auto [symbol, type] : {std::pair{"s", "text"},
                                {"t", "text"},
                                {"g", "text"},
                                {"k", "integer"},
                                {"r", "number"},
                                {"e", ""},
                                {"m", "choice"},
                                {"M", "matrix"},
                                {"p", "edges"}}) {
        tal::ProcedureInput input;
        input.symbol = symbol;
        input.type = type;
        c.inputs.push_back(input);
    }
    model.procedures.push_back(c);
    // Token counts show where a text ends: "((A,B),(C:1,D))" starts at token 2 and has 15 tokens,
    // so the comma after it is 17, k is 18 and its value 20. Commas inside the parentheses do not
    // end it. A bracketed list is one token, and "inner" means that the brackets are not part of
    // the stored text. A sequence slot takes an alphabet that fits its letters: GGAUCU gives ACGU,
    // but GCAUGCT holds both T and U and gives ACGTU.
    const FormCase cases[] = {
        {R"({"q": "s = ACGT, k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"s": "ACGT", "k": 2}})",
         V{"s @2 written 1", "k @6 int"}},
        {R"({"q": "r = 1, e = 3", "outcome": "SOLVED", "key": "c", "inputs": {"r": 1, "e": 3}})",
         V{"r @2 float", "e @6 float"}},
        {R"({"q": "v = [4, 7, 9]", "outcome": "SOLVED", "key": "c", "inputs": {"r": 7}})", V{"r @2 element 1"}},
        // A sequence written without its symbol: one of the same alphabet stands in its place.
        {R"({"q": "GC of GCAUGCT", "outcome": "SOLVED", "key": "c", "inputs": {"s": "GCAUGCT"}})",
         V{"s @2 sequence ACGTU"}},
        {R"({"q": "GC of GGAUCU", "outcome": "SOLVED", "key": "c", "inputs": {"s": "GGAUCU"}})", V{"s @2 sequence ACGU"}},
        {R"({"q": "Mass of MKWV", "outcome": "SOLVED", "key": "c", "inputs": {"s": "MKWV"}})",
         V{"s @2 sequence ACDEFGHIKLMNPQRSTVWY"}},
        {R"({"q": "Theta of AAAA AAAT AATT with k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"s": "AAAA AAAT AATT", "k": 2}})",
         V{"s @2 sequence ACGT x3", "k @8 int"}},
        {R"({"q": "GC of A C", "outcome": "SOLVED", "key": "c", "inputs": {"t": "A C"}})", V{"t fixed \"A C\""}},
        // After the symbol of a text or choice input, the documented text of any shape, up to the
        // "," before the next input or the end: the user's own text stands in its place.
        {R"({"q": "s = AAAA AAAT AATT, k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"s": "AAAA AAAT AATT", "k": 2}})",
         V{"s @2 written 3", "k @8 int"}},
        {R"({"q": "t = A C", "outcome": "SOLVED", "key": "c", "inputs": {"t": "A C"}})", V{"t @2 written 2"}},
        {R"j({"q": "t = ((A,B),(C:1,D)), k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"t": "((A,B),(C:1,D))", "k": 2}})j",
         V{"t @2 written 15", "k @20 int"}},
        {R"({"q": "t = A:AC B:AG, s = GC", "outcome": "SOLVED", "key": "c", "inputs": {"t": "A:AC B:AG", "s": "GC"}})",
         V{"t @2 written 6", "s @11 written 1"}},
        {R"({"q": "p = [P-S, Q-S], s = X", "outcome": "SOLVED", "key": "c", "inputs": {"p": "P-S, Q-S", "s": "X"}})",
         V{"p @2 written 1 inner", "s @6 written 1"}},
        {R"({"q": "m = 2", "outcome": "SOLVED", "key": "c", "inputs": {"m": "2"}})", V{"m @2 written 1"}},
        // Followed by a word, the text has no end to run to: a sequence keeps its own reading.
        {R"({"q": "s = ACGT today", "outcome": "SOLVED", "key": "c", "inputs": {"s": "ACGT"}})",
         V{"s @2 sequence ACGT"}},
        // A word without meaning is no part of a value: the text ends before it.
        {R"({"q": "s = ACGT now", "outcome": "SOLVED", "key": "c", "inputs": {"s": "ACGT"}})",
         V{"s @2 written 1"}},
        // After its own symbol a value is that input's, even when another input has the same value
        // or the value stands elsewhere too.
        {R"({"q": "s = ACGT, t = ACGT", "outcome": "SOLVED", "key": "c", "inputs": {"s": "ACGT", "t": "ACGT"}})",
         V{"s @2 written 1", "t @6 written 1"}},
        {R"({"q": "k = 2, r = 2", "outcome": "SOLVED", "key": "c", "inputs": {"k": 2, "r": 2}})",
         V{"k @2 int", "r @6 float"}},
        {R"({"q": "v = [2, 5], k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"k": 2}})", V{"k @6 int"}},
        {R"({"q": "x = 2, y = 2", "outcome": "SOLVED", "key": "c", "inputs": {"x": 2, "y": 2}})",
         V{"x fixed 2", "y fixed 2"}},
        // Written twice without its symbol, not in a sequence alphabet, or not for a text input: a
        // fixed value.
        {R"({"q": "Same: ACGT, ACGT", "outcome": "SOLVED", "key": "c", "inputs": {"s": "ACGT"}})",
         V{"s fixed \"ACGT\""}},
        {R"({"q": "Cross of AaBb", "outcome": "SOLVED", "key": "c", "inputs": {"g": "AaBb"}})", V{"g fixed \"AaBb\""}},
        {R"({"q": "Cut with ACGT", "outcome": "SOLVED", "key": "c", "inputs": {"m": "ACGT"}})", V{"m fixed \"ACGT\""}},
        {R"({"q": "r = ACGT", "outcome": "SOLVED", "key": "c", "inputs": {"r": "ACGT"}})", V{"r fixed \"ACGT\""}},
        // Slots found by their place need no variant to confirm them; a variant that changes the
        // place but another input refutes the slot. A value found by its text alone still needs one.
        {R"({"q": "s = ACGT, k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"s": "ACGT", "k": 2}, "checks": []})",
         V{"s @2 written 1", "k @6 int"}},
        {R"({"q": "s = ACGT, k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"s": "ACGT", "k": 2},
             "checks": [{"q": "s = ACGA, k = 2", "inputs": {"s": "ACGT", "k": 3}}]})",
         V{"s fixed \"ACGT\"", "k @6 int"}},
        {R"({"q": "v = [2, 5]", "outcome": "SOLVED", "key": "c", "inputs": {"k": 2}, "checks": []})", V{"k fixed 2"}},
        // A matrix documented in rows, written as a list of lists.
        {R"({"q": "M = [[1, -1], [0, 2]]", "outcome": "SOLVED", "key": "c", "inputs": {"M": "1 -1; 0 2"}})",
         V{"M @2 list"}},
    };
    for (const FormCase& fc : cases) {
        // Passing the model is what changes the result: for "s = ACGT, k = 2" the test above
        // leaves s fixed, and here s becomes a slot.
        auto form = read(fc.item, model);
        ASSERT_TRUE(form) << fc.item;
        EXPECT_EQ(describe(*form), fc.bindings) << fc.item;
    }
}

TEST(ReadDocumentedForm, FlagsTheUnitTokensOfASlot) {
    auto form = read(R"({"q": "k = 2 mmol/L now", "outcome": "SOLVED", "key": "c", "inputs": {"k": 2}})");
    ASSERT_TRUE(form);
    EXPECT_EQ(describe(*form), std::vector<std::string>{"k @2 int"});  // the plain number is tried first
    // There is one flag per token, seven here since "mmol/L" splits into three. The value was read
    // as a bare number, so its unit stays ordinary text and no flag is set.
    EXPECT_EQ(form->unit_tokens, std::vector<bool>(7, false));

    form = read(R"({"q": "k = 2 mmol/L now?", "outcome": "SOLVED", "key": "c", "inputs": {"k": 2}, "target": "r"})");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->target, "r");

    form = read(R"({"q": "k = 2 min", "outcome": "SOLVED", "key": "c", "inputs": {"k": 120}})");
    ASSERT_TRUE(form);
    // Reading 2 min as 120 uses token 3 as the unit, so that token alone is flagged.
    EXPECT_EQ(form->unit_tokens, (std::vector<bool>{false, false, false, true}));
    form = read(R"({"q": "c = 5 mmol/L now", "outcome": "SOLVED", "key": "c", "inputs": {"c": "5 mmol/L"}})");
    ASSERT_TRUE(form);
    // The stored text includes the unit, so all three of its tokens are flagged, but neither the
    // number at 2 nor the word at 6.
    EXPECT_EQ(form->unit_tokens, (std::vector<bool>{false, false, false, true, true, true, false}));
}

TEST(ReadDocumentedForm, KeepsUnansweredQuestionsAsWholeTexts) {
    auto form = read(
        R"({"q": "Please compute x = 3?", "outcome": "NEEDS_INPUT", "key": "c", "inputs": {"x": 3}, "target": "y"})");
    ASSERT_TRUE(form);
    // The lead-in and the closing mark are cut here too, which leaves x, = and 3. Key, bindings
    // and target come out empty although the item supplies them, because its outcome is not
    // SOLVED.
    EXPECT_EQ(form->tokens.size(), 3u);
    EXPECT_EQ(form->outcome, "NEEDS_INPUT");
    EXPECT_EQ(form->key, "");
    EXPECT_TRUE(form->bindings.empty());
    EXPECT_FALSE(form->target);

    // A question alone is enough for a form; the missing outcome becomes an empty string.
    form = read(R"({"q": "x"})");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->outcome, "");
}

TEST(ReadDocumentedForm, RejectsItemsThatCannotServe) {
    // Refused are a q that is missing or not a string and, for a SOLVED item, a key that is
    // missing or empty or inputs that are not an object. The last item is not an object at all.
    for (const char* item : {
             R"({"outcome": "SOLVED", "key": "c", "inputs": {}})",
             R"({"q": 5, "outcome": "NEEDS_INPUT"})",
             R"({"q": "x = 1", "outcome": "SOLVED", "inputs": {"x": 1}})",
             R"({"q": "x = 1", "outcome": "SOLVED", "key": "", "inputs": {"x": 1}})",
             R"({"q": "x = 1", "outcome": "SOLVED", "key": "c", "inputs": [1]})",
             R"([1])",
         })
        EXPECT_FALSE(read(item)) << item;
}

TEST(ReadDocumentedForm, ReadsFormulaQuantitiesInSi) {
    tal::Model model = formula_model();
    using V = std::vector<std::string>;
    // Formula inputs are stored in SI units under "si". 2 min fits 120 s, and a stored -120 gives
    // a slot that also negates. Metres do not fit a time, so t stays fixed at 2. The dimensionless
    // h has an empty unit, hence the blank at the end of "h @7 unit ". A list element is no slot
    // here, unlike for the number input of a procedure.
    const FormCase cases[] = {
        {R"({"q": "t = 2 min, h = 3", "outcome": "SOLVED", "key": "fall", "inputs": {"t": {"si": 120}, "h": {"si": 3}}})",
         V{"t @2 unit min", "h @7 unit "}},
        {R"({"q": "t = 2 min", "outcome": "SOLVED", "key": "fall", "inputs": {"t": {"si": -120}}})",
         V{"t @2 -unit min"}},
        {R"({"q": "t = 2 m", "outcome": "SOLVED", "key": "fall", "inputs": {"t": {"si": 2}}})", V{"t fixed 2"}},
        {R"({"q": "h = [2, 3]", "outcome": "SOLVED", "key": "fall", "inputs": {"h": {"si": 2}}})", V{"h fixed 2"}},
    };
    for (const FormCase& c : cases) {
        auto form = read(c.item, model);
        ASSERT_TRUE(form) << c.item;
        EXPECT_EQ(describe(*form), c.bindings) << c.item;
    }
    // A formula input given as a bare 2, without the "si" object, rejects the whole item instead
    // of leaving a fixed value.
    EXPECT_FALSE(read(R"({"q": "t = 2 m", "outcome": "SOLVED", "key": "fall", "inputs": {"t": 2}})", model));
}

}  // namespace
