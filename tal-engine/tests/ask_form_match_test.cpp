// Matching typed questions against documented ones: which questions fit a form and the values they
// state. Forms are read from small documented items, as the search index reads the pack's.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tal/ask/documented_form.hpp"
#include "tal/ask/form_match.hpp"
#include "tal/ask/question_outcome.hpp"
#include "tal/ask/words.hpp"
#include "ask_test_util.hpp"

namespace {

using ask_test::parse;
using tal::json::Value;
using namespace tal::ask;

// The values a question states for the form, written as a JSON object, with each refusal after it
// (" | symbol = text: reason"), or "no match".
std::string match_text(const tal::Model& model, const DocumentedForm& form, const std::string& question) {
    std::vector<QuestionToken> tokens = tokenize_question(question);
    auto [start, end] = question_span(tokens);
    std::vector<QuestionToken> span(tokens.begin() + static_cast<std::ptrdiff_t>(start),
                                    tokens.begin() + static_cast<std::ptrdiff_t>(end));
    auto values = match_documented_form(model, form, span);
    if (!values) return "no match";
    Value object = Value::object();
    for (const auto& [name, value] : values->values) object.add(name, input_value_to_json(value));
    std::string text = tal::json::write(object);
    for (const std::string& doubt : values->doubts) text += " | " + doubt;
    return text;
}

TEST(AskFormMatch, QuestionsAgainstForms) {
    struct Case {
        const char* item;  // the documented question, without checks: every located slot stays
        const char* question;
        const char* expected;
    };
    const Case cases[] = {
        // A slot's text is read by the one reader of a value's text as its input's; the capability
        // "k" lists none, so each is read as the kind of value documented there. A whole number is
        // the integer input's own, and a text it would refuse is handed on as written, for the solve
        // to refuse as it refuses that text; a number no double holds is the reader's to refuse.
        {R"({"q": "Count: n = 3", "outcome": "SOLVED", "key": "k", "inputs": {"n": 3}})", "Count: n = 7", R"({"n":7})"},
        {R"({"q": "Count: n = 3", "outcome": "SOLVED", "key": "k", "inputs": {"n": 3}})", "Count: n = 2.5",
         R"({"n":"2.5"})"},
        {R"({"q": "Count: n = 3", "outcome": "SOLVED", "key": "k", "inputs": {"n": 3}})", "Count: n = 3.0",
         R"({"n":3})"},
        {R"({"q": "Count: n = 3", "outcome": "SOLVED", "key": "k", "inputs": {"n": 3}})", "Count: n = 1e16",
         R"({"n":"1e16"})"},
        {R"({"q": "Count: n = 3", "outcome": "SOLVED", "key": "k", "inputs": {"n": 3}})", "Count: n = 9e15",
         R"({"n":9000000000000000})"},
        {R"({"q": "Count: n = 3", "outcome": "SOLVED", "key": "k", "inputs": {"n": 3}})", "Count: n = 1e30",
         R"({"n":"1e30"})"},
        {R"({"q": "Count: n = 3", "outcome": "SOLVED", "key": "k", "inputs": {"n": 3}})", "Count: n = -4",
         R"({"n":-4})"},
        // Closing punctuation and lead-in words are not compared; an extra word is.
        {R"({"q": "Count: n = 3", "outcome": "SOLVED", "key": "k", "inputs": {"n": 3}})",
         "Please compute Count: n = 8?", R"({"n":8})"},
        {R"({"q": "Count: n = 3", "outcome": "SOLVED", "key": "k", "inputs": {"n": 3}})", "Count: n = 8 now",
         "no match"},
        // A real slot never takes a number that is not finite.
        {R"({"q": "Rate: r = 0.5", "outcome": "SOLVED", "key": "k", "inputs": {"r": 0.5}})", "Rate: r = 2",
         R"({"r":2.0})"},
        {R"({"q": "Rate: r = 0.5", "outcome": "SOLVED", "key": "k", "inputs": {"r": 0.5}})", "Rate: r = 1e400",
         "{} | r = 1e400: '1e400' is not a finite number"},
        {R"({"q": "Growth: p = 50 %", "outcome": "SOLVED", "key": "k", "inputs": {"p": 0.5}})", "Growth: p = 20 %",
         R"({"p":0.2})"},
        // The unit after a slot's number is compared exactly.
        {R"({"q": "Decay: k = 2 min", "outcome": "SOLVED", "key": "k", "inputs": {"k": 120}})", "Decay: k = 3 h",
         "no match"},
        {R"({"q": "Conc: S = 5 mmol/L", "outcome": "SOLVED", "key": "k", "inputs": {"S": "5 mmol/L"}})",
         "Conc: S = 7.5 mmol/L", R"({"S":"7.5 mmol/L"})"},
        // Lists: as text (with or without brackets), whole, or one item of them.
        {R"({"q": "Counts: c = [1, 2, 3]", "outcome": "SOLVED", "key": "k", "inputs": {"c": "1, 2, 3"}})",
         "Counts: c = [4,5]", R"({"c":"4,5"})"},
        {R"({"q": "Counts: c = [1, 2, 3]", "outcome": "SOLVED", "key": "k", "inputs": {"c": "[1, 2, 3]"}})",
         "Counts: c = [4, 5]", R"({"c":"[4, 5]"})"},
        {R"({"q": "Counts: c = [1, 2, 3]", "outcome": "SOLVED", "key": "k", "inputs": {"c": "1, 2, 3"}})",
         "Counts: c = [[4, 5]]", "no match"},
        {R"({"q": "Counts: c = [1, 2, 3]", "outcome": "SOLVED", "key": "k", "inputs": {"c": [1, 2, 3]}})",
         "Counts: c = [4, 5.5]", R"({"c":[4,5.5]})"},
        {R"({"q": "Counts: c = [1, 2, 3]", "outcome": "SOLVED", "key": "k", "inputs": {"c": [1, 2, 3]}})",
         "Counts: c = [4, 1e400]", "{} | c = [4, 1e400]: '1e400' is not a finite number"},
        {R"({"q": "Point: x = [1, 7, 3]", "outcome": "SOLVED", "key": "k", "inputs": {"y": 7}})",
         "Point: x = [1, 9, 3]", R"({"y":9})"},
        {R"({"q": "Point: x = [1, 7, 3]", "outcome": "SOLVED", "key": "k", "inputs": {"y": 7}})",
         "Point: x = [2, 9, 3]", "no match"},
        {R"({"q": "Point: x = [1, 7, 3]", "outcome": "SOLVED", "key": "k", "inputs": {"y": 7}})", "Point: x = [1, 9]",
         "no match"},
        {R"({"q": "Point: x = [1, 7, 3]", "outcome": "SOLVED", "key": "k", "inputs": {"y": 7}})",
         "Point: x = [1, 9.5, 3]", R"({"y":"9.5"})"},
        // Symbols keep their case; other words do not.
        {R"({"q": "Michaelis: Km = 2", "outcome": "SOLVED", "key": "k", "inputs": {"Km": 2}})", "michaelis: Km = 3",
         R"({"Km":3})"},
        {R"({"q": "Michaelis: Km = 2", "outcome": "SOLVED", "key": "k", "inputs": {"Km": 2}})", "Michaelis: km = 3",
         "no match"},
        {R"({"q": "Michaelis: Km = 2", "outcome": "SOLVED", "key": "k", "inputs": {"Km": 2}})", "MICHAELIS: Km = 3",
         "no match"},
        {R"({"q": "Two-locus: n_Aa = 50", "outcome": "SOLVED", "key": "k", "inputs": {"n_Aa": 50}})",
         "Two-locus: n_AA = 60", "no match"},
        {R"({"q": "Alpha value: a = 2", "outcome": "SOLVED", "key": "k", "inputs": {"a": 2}})", "alpha value: a = 4",
         R"({"a":4})"},
        // A list at a position without a slot agrees whatever its blanks.
        {R"({"q": "Sum of [1, 2, 3] with k = 4", "outcome": "SOLVED", "key": "k", "inputs": {"k": 4}})",
         "Sum of [1,2,3] with k = 5", R"({"k":5})"},
        {R"({"q": "Sum of [1, 2, 3] with k = 4", "outcome": "SOLVED", "key": "k", "inputs": {"k": 4}})",
         "Sum of [1,2,4] with k = 5", "no match"},
        // Text values are fixed: the question must state them as documented.
        {R"({"q": "GC content: seq = ACGT", "outcome": "SOLVED", "key": "k", "inputs": {"seq": "ACGT"}})",
         "GC content: seq = ACGT", R"({"seq":"ACGT"})"},
        {R"({"q": "GC content: seq = ACGT", "outcome": "SOLVED", "key": "k", "inputs": {"seq": "ACGT"}})",
         "GC content: seq = AAAA", "no match"},
        // A form without a capability matches word for word and reads nothing.
        {R"({"q": "Count: n = 3", "outcome": "NEEDS_INPUT"})", "count: n = 3", "{}"},
        {R"({"q": "Count: n = 3", "outcome": "NEEDS_INPUT"})", "Count: n = 4", "no match"},
    };
    tal::Model model;
    for (const Case& c : cases) {
        auto form = read_documented_form(parse(c.item), model);
        ASSERT_TRUE(form.has_value()) << c.item;
        EXPECT_EQ(match_text(model, *form, c.question), c.expected) << c.item << " / " << c.question;
    }
}

// A model with one capability "c" whose inputs are a sequence, a second text, a choice of three
// enzymes, a list of parent-child pairs and a whole number.
tal::Model text_inputs_model() {
    tal::Model model;
    tal::Procedure c;
    c.key = "c";
    for (auto [symbol, type] :
         {std::pair{"seq", "text"}, {"tree", "text"}, {"enzyme", "choice"}, {"pedigree", "edges"}, {"k", "integer"}}) {
        tal::ProcedureInput input;
        input.symbol = symbol;
        input.type = type;
        if (input.type == "choice") input.choices = {"EcoRI", "BamHI", "HindIII"};
        c.inputs.push_back(input);
    }
    model.procedures.push_back(c);
    return model;
}

// After the symbol of a text or choice input, whatever the user writes is the value, up to where the
// reader ends it too: another sequence of any alphabet, case and count, a tree of another shape,
// another choice. Whether it is a valid value is the capability's question.
TEST(AskFormMatch, TheUsersOwnTextAfterItsSymbol) {
    const tal::Model model = text_inputs_model();
    struct Case {
        const char* item;
        const char* question;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"q": "GC content: seq = ATGCGCGA", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "ATGCGCGA"}})",
         "GC content: seq = ATGCGCGATTAACCGG", R"({"seq":"ATGCGCGATTAACCGG"})"},
        {R"({"q": "GC content: seq = ATGCGCGA", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "ATGCGCGA"}})",
         "GC content: seq = augcgcga?", R"({"seq":"augcgcga"})"},
        {R"({"q": "GC content: seq = ATGCGCGA", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "ATGCGCGA"}})",
         "GC content: seq = 12", R"({"seq":"12"})"},
        {R"({"q": "GC content: seq = ATGCGCGA", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "ATGCGCGA"}})",
         "AT content: seq = ATGC", "no match"},
        {R"({"q": "GC content: seq = ATGCGCGA", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "ATGCGCGA"}})",
         "GC content: seq =", "no match"},
        // Several sequences: any count, each of any length.
        {R"({"q": "Diversity: seq = AAAA AAAT AATT, k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "AAAA AAAT AATT", "k": 2}})",
         "Diversity: seq = ACGTA ACGTT ACCTA acgaa TTTTT, k = 3", R"({"seq":"ACGTA ACGTT ACCTA acgaa TTTTT","k":3})"},
        {R"({"q": "Diversity: seq = AAAA AAAT AATT, k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "AAAA AAAT AATT", "k": 2}})",
         "Diversity: seq = AC, k = 3", R"({"seq":"AC","k":3})"},
        // The form's next words must stand where the text ends: without them there is no match.
        {R"({"q": "Diversity: seq = AAAA AAAT AATT, k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "AAAA AAAT AATT", "k": 2}})",
         "Diversity: seq = ACGTA ACGTT k = 3", "no match"},
        {R"({"q": "Diversity: seq = AAAA AAAT AATT, k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "AAAA AAAT AATT", "k": 2}})",
         "Diversity: seq = , k = 3", "no match"},
        // Trees of another shape, names of another kind, a choice the form does not document.
        {R"j({"q": "RF: tree = ((A,B),(C,D)), seq = A:AC B:AG", "outcome": "SOLVED", "key": "c", "inputs": {"tree": "((A,B),(C,D))", "seq": "A:AC B:AG"}})j",
         "RF: tree = (((human:1,chimp:2):3, mouse:4),rat:0.5), seq = human:ACGT chimp:ACGA mouse:ACTT rat:GCTT",
         R"j({"tree":"(((human:1,chimp:2):3, mouse:4),rat:0.5)","seq":"human:ACGT chimp:ACGA mouse:ACTT rat:GCTT"})j"},
        {R"({"q": "Sites: seq = GAATTC, enzyme = EcoRI", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "GAATTC", "enzyme": "EcoRI"}})",
         "Sites: seq = GGATCC, enzyme = BamHI", R"({"seq":"GGATCC","enzyme":"BamHI"})"},
        {R"({"q": "Sites: seq = GAATTC, enzyme = EcoRI", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "GAATTC", "enzyme": "EcoRI"}})",
         "Sites: seq = GGATCC, enzyme = 10",
         R"({"seq":"GGATCC"} | enzyme = 10: one of EcoRI, BamHI, HindIII; got '10')"},
        // The text ends where the reader ends it: never at its first comma, never past the next
        // "word =" of an input or not, never over words after a tree; the form's next words must
        // stand right there.
        {R"({"q": "Diversity: seq = AAAA AAAT AATT, k = 2", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "AAAA AAAT AATT", "k": 2}})",
         "Diversity: seq = ACGT, ACGA, ACTA, k = 3", R"({"seq":"ACGT, ACGA, ACTA","k":3})"},
        {R"({"q": "Sites: seq = GAATTC, enzyme = EcoRI", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "GAATTC", "enzyme": "EcoRI"}})",
         "Sites: seq = GGATCC, enzyme = BamHI, zz = 3", "no match"},
        {R"({"q": "Sites: seq = GAATTC, enzyme = EcoRI", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "GAATTC", "enzyme": "EcoRI"}})",
         "Sites: seq = GGATCC, zz = 3, enzyme = BamHI", "no match"},
        {R"({"q": "Sites: seq = GAATTC, enzyme = EcoRI", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "GAATTC", "enzyme": "EcoRI"}})",
         "Sites: seq = GGATCC, enzyme = BamHI please", "no match"},
        {R"j({"q": "Tree: seq = AC, tree = ((A,B),(C,D))", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "AC", "tree": "((A,B),(C,D))"}})j",
         "Tree: seq = AG, tree = ((A,C),(B,D))", R"j({"seq":"AG","tree":"((A,C),(B,D))"})j"},
        {R"j({"q": "Tree: seq = AC, tree = ((A,B),(C,D))", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "AC", "tree": "((A,B),(C,D))"}})j",
         "Tree: seq = AG, tree = ((A,C),(B,D)) as a percentage", "no match"},
        {R"j({"q": "Tree: seq = AC, tree = ((A,B),(C,D))", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "AC", "tree": "((A,B),(C,D))"}})j",
         "Tree: seq = AG, tree = ((A,C),(B,D)) and 8 more", "no match"},
        // A text ends at the end of its sentence: a second sentence is no part of the form.
        {R"({"q": "GC content: seq = ATGCGCGA", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "ATGCGCGA"}})",
         "GC content: seq = ATGCGCGA. What is the GC content?", "no match"},
        {R"({"q": "GC content: seq = ATGCGCGA", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "ATGCGCGA"}})",
         "GC content: seq = ATGCGCGA?!", R"({"seq":"ATGCGCGA"})"},
        // A documented text followed by words ends where the one rule ends it, as in the reader:
        // the user's own text stands in its place.
        {R"({"q": "Sites of enzyme = HindIII in seq = AAGCTT", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "AAGCTT", "enzyme": "HindIII"}})",
         "Sites of enzyme = EcoRI in seq = GAATTC", R"({"seq":"GAATTC","enzyme":"EcoRI"})"},
        {R"({"q": "Sites of enzyme = HindIII in seq = AAGCTT", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "AAGCTT", "enzyme": "HindIII"}})",
         "Sites of enzyme = EcoRI BamHI in seq = GAATTC",
         R"({"seq":"GAATTC"} | enzyme = EcoRI BamHI: one of EcoRI, BamHI, HindIII; got 'EcoRI BamHI')"},
        // A bracketed list of names stands for its inner text, as documented.
        {R"({"q": "F: pedigree = [P-S, Q-S, S-X], k = 1", "outcome": "SOLVED", "key": "c", "inputs": {"pedigree": "P-S, Q-S, S-X", "k": 1}})",
         "F: pedigree = [A-C, B-C, A-D, E-D, C-X, D-X], k = 2", R"({"pedigree":"A-C, B-C, A-D, E-D, C-X, D-X","k":2})"},
        {R"({"q": "F: pedigree = [P-S, Q-S, S-X], k = 1", "outcome": "SOLVED", "key": "c", "inputs": {"pedigree": "P-S, Q-S, S-X", "k": 1}})",
         "F: pedigree = A-C, B-C, k = 2", R"({"pedigree":"A-C, B-C","k":2})"},
        // Written without its symbol, a sequence keeps the documented alphabet and count.
        {R"({"q": "GC content of ATGCGCGA", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "ATGCGCGA"}})",
         "GC content of ATTA", R"({"seq":"ATTA"})"},
        {R"({"q": "GC content of ATGCGCGA", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "ATGCGCGA"}})",
         "GC content of atta", "no match"},
        {R"({"q": "GC content of ATGCGCGA", "outcome": "SOLVED", "key": "c", "inputs": {"seq": "ATGCGCGA"}})",
         "GC content of ATTA ATTA", "no match"},
    };
    for (const Case& c : cases) {
        auto form = read_documented_form(parse(c.item), model);
        ASSERT_TRUE(form.has_value()) << c.item;
        EXPECT_EQ(match_text(model, *form, c.question), c.expected) << c.item << " / " << c.question;
    }
}

// Where the form names an input, the question names the same one by the one lookup of symbols: the
// symbol as written, or another case only when one symbol fits that way.
TEST(AskFormMatch, SymbolsNameTheFormsInputsByTheOneLookup) {
    tal::Model model;
    tal::Procedure hw;
    hw.key = "hw";
    for (const char* symbol : {"n_AA", "n_Aa", "n_aa", "rare_threshold"}) {
        tal::ProcedureInput input;
        input.symbol = symbol;
        hw.inputs.push_back(input);
    }
    model.procedures.push_back(hw);
    auto form = read_documented_form(
        parse(R"({"q": "HW: n_AA = 1, n_Aa = 2, n_aa = 3, rare_threshold = 4", "outcome": "SOLVED", "key": "hw",)"
              R"( "inputs": {"n_AA": 1, "n_Aa": 2, "n_aa": 3, "rare_threshold": 4}})"),
        model);
    ASSERT_TRUE(form.has_value());
    struct Case {
        const char* question;
        const char* expected;
    };
    const Case cases[] = {
        {"HW: n_AA = 5, n_Aa = 6, n_aa = 7, rare_threshold = 8",
         R"({"n_AA":5.0,"n_Aa":6.0,"n_aa":7.0,"rare_threshold":8.0})"},
        // N_aa fits n_AA, n_Aa and n_aa only ignoring case: it names none of them.
        {"HW: n_AA = 5, n_Aa = 6, N_aa = 7, rare_threshold = 8", "no match"},
        {"HW: n_AA = 5, n_Aa = 6, N_AA = 7, rare_threshold = 8", "no match"},
        {"HW: n_AA = 5, n_Aa = 6, n_aa = 7, RARE_THRESHOLD = 8",
         R"({"n_AA":5.0,"n_Aa":6.0,"n_aa":7.0,"rare_threshold":8.0})"},
        {"HW: n_AA = 5, n_Aa = 6, n_aa = 7, rare_thresholds = 8", "no match"},
    };
    for (const Case& c : cases) EXPECT_EQ(match_text(model, *form, c.question), c.expected) << c.question;
}

// A number with a unit in a slot is handed to the reader with its unit as typed: a quantity of a
// kind with a unit keeps it for the solve to convert, a pure number refuses it, and "%" is read only
// for a fraction.
TEST(AskFormMatch, UnitsAndPercentagesInSlotsAreTheReaders) {
    tal::Model model;
    tal::Dimension time;
    time[tal::BaseDim::Time] = {1, 1};
    model.kinds["time"] = tal::UnitKind{"time", time, "s", false};
    tal::Procedure decay;
    decay.key = "decay";
    for (auto [symbol, kind, meaning] :
         {std::tuple{"k", "time", "the waiting time"}, std::tuple{"f", "", "fraction of cells left"},
          std::tuple{"Km", "", "Michaelis constant"}}) {
        tal::ProcedureInput input;
        input.symbol = symbol;
        input.type = "number";
        input.kind = kind;
        input.meaning = meaning;
        decay.inputs.push_back(input);
    }
    model.procedures.push_back(decay);
    const auto form = read_documented_form(
        parse(R"({"q": "Decay after 2 min with 50 % left and a constant of 4", "outcome": "SOLVED", "key": "decay",)"
              R"( "inputs": {"k": 120, "f": 0.5, "Km": 4}})"),
        model);
    ASSERT_TRUE(form.has_value());
    struct Case {
        const char* question;
        const char* expected;
    };
    const Case cases[] = {
        {"Decay after 3 min with 20 % left and a constant of 5", R"({"k":"3 min","f":0.2,"Km":5.0})"},
        {"Decay after 3 min with 20.5 % left and a constant of -5", R"({"k":"3 min","f":0.205,"Km":-5.0})"},
        // The sign as typed is the reader's: a minus sign or an en dash is a minus.
        {"Decay after 3 min with 20 % left and a constant of \u22125", R"({"k":"3 min","f":0.2,"Km":-5.0})"},
        {"Decay after 3 h with 20 % left and a constant of 5", "no match"},
        // A quantity with its unit is the solve's to convert, or to refuse.
        {"Decay after 1e400 min with 20 % left and a constant of 5", R"({"k":"1e400 min","f":0.2,"Km":5.0})"},
        {"Decay after 3 min with 20 % left and a constant of 1e400",
         R"({"k":"3 min","f":0.2} | 1e400: '1e400' is not a finite number)"},
    };
    for (const Case& c : cases) {
        const std::string question = parse(std::string("\"") + c.question + "\"").text();
        EXPECT_EQ(match_text(model, *form, question), c.expected) << c.question;
    }
}

TEST(AskFormMatch, NegatedNumberWithUnit) {
    DocumentedForm form;
    form.tokens = tokenize_question("drop = 3 mM");
    form.unit_tokens = {false, false, false, true};
    form.outcome = "SOLVED";
    form.key = "k";
    form.bindings.push_back(FormBinding{"S", BindingSlot{2, NumberAndUnit{"mM", true}}});
    EXPECT_EQ(match_text(tal::Model{}, form, "drop = -5 mM"), R"({"S":"5 mM"})");
    EXPECT_EQ(match_text(tal::Model{}, form, "drop = +5 mM"), R"({"S":"-5 mM"})");
    EXPECT_EQ(match_text(tal::Model{}, form, "drop = 5 mm"), "no match");
}

TEST(AskFormMatch, CaseSignificantWords) {
    struct Case {
        const char* text;
        bool significant;
    };
    const Case cases[] = {{"pH", true},  {"Km", true},    {"N", true},     {"DNA", true}, {"x", true},    {"a", false},
                          {"of", false}, {"Mass", false}, {"mass", false}, {"5", false},  {"[1]", false}, {"=", false}};
    for (const Case& c : cases) {
        std::vector<QuestionToken> tokens = tokenize_question(c.text);
        ASSERT_EQ(tokens.size(), 1u) << c.text;
        EXPECT_EQ(is_case_significant_word(tokens.front()), c.significant) << c.text;
    }
}

TEST(AskFormMatch, WithoutWhiteSpace) {
    EXPECT_EQ(without_white_space("[1, 2,\t3]"), "[1,2,3]");
    EXPECT_EQ(without_white_space("a\u00a0b\u3000c\u2029"), "abc");
    EXPECT_EQ(without_white_space(""), "");
}

}  // namespace
