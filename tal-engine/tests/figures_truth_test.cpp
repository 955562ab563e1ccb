// Truth tables and Karnaugh maps of a capability that reads assignment lists or logic formulas:
// every cell is the stub capability's own answer, solved again with the text rewritten.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "figures_stub_model.hpp"
#include "tal/figures/truth.hpp"

namespace {

using figfix::has;
using figfix::text_of;
using tal::InputValue;
using tal::OutputRow;
using tal::json::Value;

// What the stub was asked, per solve.
thread_local std::vector<std::string> t_asked;

// Left-to-right "and", "or" and "not" over the words 1, 0, true and false; anything else is false.
bool evaluate(const std::string& formula) {
    // The stream splits at white space, so brackets written against a word would make it an
    // unknown word, which reads as false. "and" does not bind tighter than "or": "1 or 1 and 0" is
    // taken as (1 or 1) and 0, which is false.
    std::istringstream in(formula);
    std::string word, op = "or";
    bool value = false, negate = false, first = true;
    while (in >> word) {
        if (word == "and" || word == "or") op = word;
        else if (word == "not") negate = !negate;
        else {
            // Comparing with negate flips the word after an odd number of "not"s. The flag is
            // cleared next, so "not" applies to one operand.
            bool v = (word == "1" || word == "true") != negate;
            negate = false;
            // The first operand is taken as it is, and later ones are joined by the last operator
            // read. An empty formula leaves the initial false.
            value = first ? v : (op == "and" ? value && v : value || v);
            first = false;
        }
    }
    return value;
}

// Collects the texts in document order, which lets tests tell headings from the cells that follow.
// The closing quote is part of the search, so "talp-l" does not also find "talp-lt".
std::vector<std::string> texts_of_class(const std::string& svg, const std::string& css_class) {
    std::vector<std::string> texts;
    const std::string open = "<text class=\"" + css_class + "\"";
    for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
        // Skips the remaining attributes of the tag, whatever they are, to reach the text.
        size_t start = svg.find('>', at) + 1;
        texts.push_back(svg.substr(start, svg.find("</text>", start) - start));
    }
    return texts;
}

// Counts plain occurrences. Callers leave the closing quote off to count a family of classes, such
// as talp-b with talp-b4, and add it to count one class.
size_t count_of(const std::string& svg, const std::string& part) {
    size_t n = 0;
    for (size_t at = svg.find(part); at != std::string::npos; at = svg.find(part, at + 1)) ++n;
    return n;
}

// Wraps the body with its title and caption into a document, then checks its text and renders it.
// Both checks are non-fatal, so a caller's loop over cases goes on after a failure.
void expect_renders(const tal::DrawnFigure& figure) {
    std::string svg = tal::svg_document("talr-t-1", figure.title, figure.caption, 340, figure.body);
    EXPECT_FALSE(tal::has_non_finite_text(svg));
    figfix::Rendered r = figfix::render_svg(svg);
    EXPECT_TRUE(r.ok) << r.error;
}

// Tests set the stub's rows and then call draw, which leaves the texts asked in t_asked and the
// evaluations spent in used.
struct Truth : ::testing::Test {
    tal::Model model = figfix::stub_model();
    void SetUp() override {
        figfix::t_demo = {};
        t_asked.clear();
    }
    std::optional<tal::DrawnFigure> draw(tal::InputList inputs, uint64_t limit = 400) {
        tal::EngineFigureContext context = figfix::stub_context(model, std::move(inputs));
        // Cleared after the context is built, so that the list holds what the figure asked and
        // nothing from the preparation.
        t_asked.clear();
        tal::FigureBudget budget = figfix::stub_budget(model, limit);
        auto figure = tal::truth_table_figure(context, budget);
        // The budget is local to draw, so its count is copied out for the test to check.
        used = budget.used;
        return figure;
    }
    // Belongs to the latest draw; a second call overwrites it.
    uint64_t used = 0;
};

// The answer: whether an odd number of the written values are true.
std::vector<OutputRow> parity(const tal::TypedInputs& in) {
    // The list is parsed again from the rewritten text, so a row gets the right answer only if the
    // figure wrote a readable list. A text that cannot be read gives false.
    std::string text = text_of(in, "expr");
    t_asked.push_back(text);
    // Flips once for each true value: "A = 1, B = 0" has one and gives true, "A = 1, B = 1" has
    // two and gives false. Changing one variable therefore changes the answer.
    bool odd = false;
    if (auto list = tal::read_assignments(text))
        for (const tal::Assignment& a : *list)
            odd ^= tal::assignment_word_is_true(text.substr(a.value_start, a.value_end - a.value_start));
    return {{"ok", Value::boolean(odd)}};
}

// Rows count upwards in binary with the first variable as the highest bit. For "A = 1, B = 0" the
// rows are 00, 01, 10 and 11, and 10 is not asked because it is the user's own.
TEST_F(Truth, AssignmentRowsWrittenInTheUsersStyle) {
    struct Case {
        const char* text;
        std::vector<std::string> asked;  // the rows other than the user's, in order
    };
    // Separators and spacing are kept, and a changed value follows the spelling of the one it
    // replaces: T becomes F, f becomes t, and True becomes False while FALSE beside it becomes
    // TRUE.
    const std::vector<Case> cases = {
        {"A = 1, B = 0", {"A = 0, B = 0", "A = 0, B = 1", "A = 1, B = 1"}},
        {"x=T; y=f", {"x=F; y=f", "x=F; y=t", "x=T; y=t"}},
        {"P: True, Q: FALSE", {"P: False, Q: FALSE", "P: False, Q: TRUE", "P: True, Q: TRUE"}},
        {"a=TRUE", {"a=FALSE"}},
    };
    figfix::t_demo.rows = parity;
    for (const Case& c : cases) {
        auto figure = draw({{"expr", InputValue::text(c.text)}});
        ASSERT_TRUE(figure) << c.text;
        EXPECT_EQ(t_asked, c.asked) << c.text;
        EXPECT_EQ(used, c.asked.size()) << c.text;  // the user's own row is the baseline
        expect_renders(*figure);
    }
}

TEST_F(Truth, AssignmentTableTitleCaptionAndRing) {
    figfix::t_demo.rows = parity;
    auto figure = draw({{"expr", InputValue::text("A = 1, B = 0")}});
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->title, "Truth table: ok for every value of A, B");
    EXPECT_EQ(figure->caption,
              "Whether the formula holds for each of the 4 assignments of 0 and 1 to A, B, each computed with that "
              "assignment as expr and your other inputs as entered; 2 of 4 give a nonzero value. Ringed row: your expr "
              "(A = 1, B = 0) gives ok = 1.");
    // The headings come first, then one answer per row. The values of A and B are drawn in another
    // class and so do not appear here.
    EXPECT_EQ(texts_of_class(figure->body, "talp-bt"), (std::vector<std::string>{"A", "B", "ok", "0", "1", "1", "0"}));
    // The ring follows the cells of row 2 (the third row).
    size_t ring = figure->body.find("<rect class=\"talp-k\"");
    ASSERT_NE(ring, std::string::npos);
    // One filled rectangle per row means that three of them precede the ring, for rows 0, 1 and 2.
    // A = 1, B = 0 is binary 10, which is row 2.
    EXPECT_EQ(count_of(figure->body.substr(0, ring), "<rect class=\"talp-b"), 3u);
}

// The five variables split into two for the rows and three for the columns, giving 4 × 8 = 32
// cells.
TEST_F(Truth, FiveAssignmentsMakeAKarnaughMap) {
    figfix::t_demo.rows = parity;
    auto figure = draw({{"expr", InputValue::text("a=1, b=0, c=0, d=1, e=1")}});
    ASSERT_TRUE(figure);
    std::vector<std::string> labels = texts_of_class(figure->body, "talp-lt");
    // Eight column labels and four row labels. The assertion is fatal because the lines below
    // index up to 11.
    ASSERT_EQ(labels.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 8),
              (std::vector<std::string>{"000", "001", "011", "010", "110", "111", "101", "100"}));
    EXPECT_EQ(texts_of_class(figure->body, "talp-l"), (std::vector<std::string>{"c d e", "a b"}));
    // Row labels follow the same order as the columns, in which neighbours differ by one bit, so
    // the last of the four is 10 and not 11.
    EXPECT_EQ(labels[8], "00");
    EXPECT_EQ(labels[11], "10");
    EXPECT_EQ(count_of(figure->body, "<rect class=\"talp-b"), 32u);
    EXPECT_EQ(count_of(figure->body, "<rect class=\"talp-k\""), 1u);
    EXPECT_NE(figure->caption.find("to a, b, c, d, e (cells ordered as a Karnaugh map), each"), std::string::npos);
    EXPECT_NE(figure->caption.find(" Ringed cell: your expr (a=1, b=0, c=0, d=1, e=1) gives ok = 1."),
              std::string::npos);
    // 32 cells less the user's own, which is the baseline.
    EXPECT_EQ(used, 31u);
    expect_renders(*figure);
}

// A table needs one evaluation for each row but the user's: six variables need 64 - 1 = 63, two
// need 3 and one needs 1. One evaluation less gives no figure at all rather than a partial table.
TEST_F(Truth, BudgetAndTooFewCells) {
    figfix::t_demo.rows = parity;
    struct Case {
        const char* text;
        uint64_t limit;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"a=1 b=1 c=1 d=1 e=1 f=1", 62, false},
        {"a=1 b=1 c=1 d=1 e=1 f=1", 63, true},
        {"a=1 b=1", 3, true},
        {"a=1 b=1", 2, false},
        {"a=1", 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(draw({{"expr", InputValue::text(c.text)}}, c.limit).has_value(), c.drawn) << c.text << " " << c.limit;
    // Only the user's row answers: one filled cell.
    figfix::t_demo.rows = [](const tal::TypedInputs& in) {
        if (text_of(in, "expr") == "A = 1, B = 0") return std::vector<OutputRow>{{"ok", Value::boolean(true)}};
        // Other rows still return an output, but not ok, so their cells stay empty.
        return std::vector<OutputRow>{{"note", Value::string("-")}};
    };
    EXPECT_FALSE(draw({{"expr", InputValue::text("A = 1, B = 0")}}));
    // No boolean or number to show.
    figfix::t_demo.rows = [](const tal::TypedInputs&) { return std::vector<OutputRow>{{"ok", Value::string("yes")}}; };
    EXPECT_FALSE(draw({{"expr", InputValue::text("A = 1, B = 0")}}));
}

// The answer: the conjunction of every formula input, each evaluated as written.
std::vector<OutputRow> conjunction(const tal::TypedInputs& in) {
    // Both formulas are joined into one answer, so the figure has to work out the value of a
    // single formula from how the answer responds.
    bool all = true;
    for (const char* name : {"expr", "expr2"}) {
        std::string text = text_of(in, name);
        t_asked.push_back(text);
        // An unused expr2 is empty, and evaluate would call it false and make the whole answer
        // false. It is skipped instead.
        if (!text.empty()) all = all && evaluate(text);
    }
    // The second output names an assignment and is the same for each solve. It is what the figures
    // below use for their ring.
    return {{"ok", Value::boolean(all)}, {"at", tal::json::parse(R"({"A": true, "B": 0})").value.value()}};
}

TEST_F(Truth, OneFormulaGivesItsOwnColumn) {
    figfix::t_demo.rows = conjunction;
    auto figure = draw({{"expr", InputValue::text("A and B")}});
    ASSERT_TRUE(figure);
    // With a single formula its column already is the answer, so there is no separate ok column.
    // Three headings are followed by the values for the rows 00, 01, 10 and 11.
    EXPECT_EQ(texts_of_class(figure->body, "talp-bt"),
              (std::vector<std::string>{"A", "B", "expr", "0", "0", "0", "1"}));
    EXPECT_EQ(figure->title, "Truth table of expr over A, B");
    EXPECT_EQ(figure->caption,
              "Every assignment of true (1) and false (0) to A, B (4 rows), each computed with the variables of expr "
              "replaced by those values. Column expr: the formula's value in that row; 1 of 4 rows make it true. "
              "Ringed: at (A = 1, B = 0).");
    EXPECT_EQ(used, 6u);  // probe, check, four rows
    expect_renders(*figure);
}

TEST_F(Truth, ProbeFallsBackToWords) {
    figfix::t_demo.rows = [](const tal::TypedInputs& in) {
        std::string text = text_of(in, "expr");
        t_asked.push_back(text);
        // Refuses to answer a text with a digit, so 1 and 0 cannot stand for the variables and the
        // figure must find another pair of words.
        if (text.find_first_of("0123456789") != std::string::npos) return std::vector<OutputRow>{};
        return std::vector<OutputRow>{{"ok", Value::boolean(evaluate(text))}};
    };
    auto figure = draw({{"expr", InputValue::text("A and not B")}});
    ASSERT_TRUE(figure);
    ASSERT_GE(t_asked.size(), 4u);
    // The sequence is the failed probe with "1", the probe with "true", the check that "false"
    // changes the answer, and then row 0 with both variables replaced.
    EXPECT_EQ(t_asked[0], "1");
    EXPECT_EQ(t_asked[1], "true");
    EXPECT_EQ(t_asked[2], "false");
    EXPECT_EQ(t_asked[3], "false and not false");
    // The word pair affects what is asked, not what is shown: cells still read 0 and 1. Only A =
    // 1, B = 0 makes "A and not B" true.
    EXPECT_EQ(texts_of_class(figure->body, "talp-bt"),
              (std::vector<std::string>{"A", "B", "expr", "0", "0", "1", "0"}));
}

// With two formulas the table has a column for each and a third for the joint answer. ok is true
// where A and B both are, whatever C is, hence 2 of 8 rows.
TEST_F(Truth, TwoFormulasAndTheAnswerColumnWithARing) {
    figfix::t_demo.rows = conjunction;
    auto figure = draw({{"expr", InputValue::text("A and B")}, {"expr2", InputValue::text("C or A")}});
    ASSERT_TRUE(figure);
    std::vector<std::string> cells = texts_of_class(figure->body, "talp-bt");
    // Six headings, then three cells in each of eight rows.
    ASSERT_EQ(cells.size(), 6u + 3 * 8);
    EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + 6),
              (std::vector<std::string>{"A", "B", "C", "expr", "expr2", "ok"}));
    EXPECT_EQ(figure->title, "Truth table of expr and expr2 over A, B, C");
    EXPECT_EQ(figure->caption,
              "Every assignment of true (1) and false (0) to A, B, C (8 rows), each computed with the variables of "
              "expr and expr2 replaced by those values. Columns expr, expr2: each formula's value in that row; column "
              "ok (whether the formula holds): the answer for that row's values alone; 2 of 8 rows give true. Ringed: "
              "at (A = 1, B = 0, C = 0).");
    // The ring is drawn after the cells of row 4.
    size_t ring = figure->body.find("<rect class=\"talp-k\"");
    ASSERT_NE(ring, std::string::npos);
    // The ringed assignment does not mention C, which is read as 0. That makes it 100, row 4, so
    // five rows of three cells come before the ring.
    EXPECT_EQ(count_of(figure->body.substr(0, ring), "<rect class=\"talp-b"), 15u);
    // One probe, one check for each formula, and three columns of eight rows.
    EXPECT_EQ(used, 1u + 2 + 3 * 8);
    expect_renders(*figure);
}

// The answer column has priority, and formula columns are added as the budget allows. The steps
// are 1 + 8 = 9 for ok alone, 1 + 1 + 16 = 18 with expr, and 1 + 2 + 24 = 27 with expr2 as well;
// one below a step drops a column, or the figure.
TEST_F(Truth, FormulaColumnsNeedTheirBudgetAndAChange) {
    figfix::t_demo.rows = conjunction;
    struct Case {
        uint64_t limit;
        size_t headings;  // variables and columns
    };
    // 8 rows: the first formula wants 16 spare evaluations after the probe, the second 24.
    for (Case c : {Case{8, 0}, Case{9, 4}, Case{17, 4}, Case{18, 5}, Case{26, 5}, Case{27, 6}}) {
        auto figure = draw(tal::InputList{{"expr", InputValue::text("A and B")}, {"expr2", InputValue::text("C or A")}},
                           c.limit);
        // Three variables, then k columns of 8 filled cells each.
        size_t headings = figure ? 3 + (texts_of_class(figure->body, "talp-bt").size() - 3) / 9 : 0;
        EXPECT_EQ(headings, c.headings) << c.limit;
    }
    // A formula whose value the answer ignores gets no column.
    figfix::t_demo.rows = [](const tal::TypedInputs& in) {
        // expr2 has no influence here, so its check finds no change.
        return std::vector<OutputRow>{{"ok", Value::boolean(evaluate(text_of(in, "expr")))}};
    };
    auto figure = draw({{"expr", InputValue::text("A and B")}, {"expr2", InputValue::text("C or D")}});
    ASSERT_TRUE(figure);
    std::vector<std::string> cells = texts_of_class(figure->body, "talp-bt");
    // C and D occur only in expr2, yet they stay as variables of the table although expr2 has no
    // column.
    EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + 6),
              (std::vector<std::string>{"A", "B", "C", "D", "expr", "ok"}));
}

// Formula mode has its own limits. Unlike an assignment list, it has no row that the baseline
// already answers, so four rows cost four evaluations besides the probe.
TEST_F(Truth, FormulasThatGiveNoFigure) {
    figfix::t_demo.rows = conjunction;
    struct Case {
        const char* expr;
        const char* expr2;
        uint64_t limit;
    };
    const std::vector<Case> cases = {
        {"A and B and C and D", "E or F or G", 400},  // seven variables
        {"A and B", "", 4},                           // 4 rows and the probe need 5
        {"A", "B", 400},                              // no formula
    };
    for (const Case& c : cases)
        EXPECT_FALSE(draw({{"expr", InputValue::text(c.expr)}, {"expr2", InputValue::text(c.expr2)}}, c.limit))
            << c.expr << " / " << c.expr2;
    // Only the probe answers: no column with two cells.
    figfix::t_demo.rows = [](const tal::TypedInputs& in) {
        // The probe succeeds, so the figure goes on to its rows, and none of these answers.
        return text_of(in, "expr") == "1" ? std::vector<OutputRow>{{"ok", Value::boolean(true)}}
                                          : std::vector<OutputRow>{};
    };
    EXPECT_FALSE(draw({{"expr", InputValue::text("A and B")}}));
    // The answer must be a boolean in formula mode.
    figfix::t_demo.rows = [](const tal::TypedInputs&) { return std::vector<OutputRow>{{"ok", Value::number(1.0)}}; };
    EXPECT_FALSE(draw({{"expr", InputValue::text("A and B")}}));
}

TEST_F(Truth, RingedOutputIsAnObjectOfTheVariables) {
    struct Case {
        const char* at;
        const char* ending;
    };
    // Numbers count as true when they are not zero, so 2.5 puts B at 1, and a variable left out is
    // 0. A key that is no variable, a text value or an empty object gives no ring, and the caption
    // then ends with the row count.
    const std::vector<Case> cases = {
        {R"({"A": true, "B": 0})", " Ringed: at (A = 1, B = 0)."},
        {R"({"B": 2.5})", " Ringed: at (A = 0, B = 1)."},
        {R"({"A": true, "D": 1})", "rows make it true."},
        {R"({"A": "yes"})", "rows make it true."},
        {R"({})", "rows make it true."},
    };
    for (const Case& c : cases) {
        std::string at = c.at;
        // The text is captured by value, so the callback keeps its own copy for the solves made
        // later by draw.
        figfix::t_demo.rows = [at](const tal::TypedInputs& in) {
            return std::vector<OutputRow>{{"ok", Value::boolean(evaluate(text_of(in, "expr")))},
                                          {"at", tal::json::parse(at).value.value()}};
        };
        auto figure = draw({{"expr", InputValue::text("A or B")}});
        ASSERT_TRUE(figure) << c.at;
        std::string caption = figure->caption;
        std::string ending = c.ending;
        // Guards the subtraction below: the sizes are unsigned, and a caption shorter than the
        // ending would wrap round to a huge start position.
        ASSERT_GE(caption.size(), ending.size());
        EXPECT_EQ(caption.substr(caption.size() - ending.size()), ending) << c.at;
    }
}

// Five variables give 32 rows, drawn as a map of the column that would have come last. The
// conjunction is true in one cell and false in 31, and the closing quote keeps the two classes
// apart in the counts.
TEST_F(Truth, FiveFormulaVariablesMapTheLastColumn) {
    figfix::t_demo.rows = conjunction;
    auto figure = draw({{"expr", InputValue::text("A and B and C and D and E")}});
    ASSERT_TRUE(figure);
    EXPECT_EQ(count_of(figure->body, "<rect class=\"talp-b\""), 1u);
    EXPECT_EQ(count_of(figure->body, "<rect class=\"talp-b4\""), 31u);
    EXPECT_NE(figure->caption.find("(32 cells, ordered as a Karnaugh map)"), std::string::npos);
    expect_renders(*figure);
}

TEST(TruthPieces, GrayCodesAndBitStrings) {
    // The code of i is i xor i/2: 2 xor 1 is 3, and 7 xor 3 is 4. Successive codes differ in one
    // bit, which is what the order of the map's cells rests on.
    EXPECT_EQ(tal::gray_code(0), 0u);
    EXPECT_EQ(tal::gray_code(2), 3u);
    EXPECT_EQ(tal::gray_code(7), 4u);
    EXPECT_EQ(tal::bit_string(5, 3), "101");
    // The second argument is the width, and shorter numbers are filled with zeros on the left.
    EXPECT_EQ(tal::bit_string(1, 4), "0001");
    auto formula = tal::scan_logic_formula("(b | a) & !b");
    ASSERT_TRUE(formula);
    // Row 2 of [a, b]: a true, b false; a name outside the variables gets the false word.
    EXPECT_EQ(tal::substitute_variables("(b | a) & !b", formula->tokens, formula->variables, 2, {"1", "0"}),
              "(0 | 1) & !0");
    // With a as the sole variable, row 1 has one bit and sets a to true. The word pair is passed
    // in, so the same call serves both 1/0 and true/false.
    EXPECT_EQ(tal::substitute_variables("(b | a) & !b", formula->tokens, {"a"}, 1, {"true", "false"}),
              "(false | true) & !false");
}

}  // namespace
