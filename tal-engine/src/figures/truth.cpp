/*
 * Builds a truth table or Karnaugh map by running the model again for each combination of truth
 * values that a text input can take. Inputs are searched first for a list of assignments such as
 * "a=1, b=0", and otherwise for logic formulas whose variables can be replaced. Each row number
 * encodes one combination, with the first variable as the highest bit, and the text rewriting, the
 * table, the map and the ring all depend on that order. Evaluations are drawn from a shared
 * budget, so the cost is checked before the rows are run. A figure that cannot be afforded, or has
 * too few readable values, is given up by returning nullopt.
 */
#include "tal/figures/truth.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "tal/engine/figure_services.hpp"
#include "tal/figures/document.hpp"
#include "tal/figures/labels.hpp"
#include "tal/figures/readings.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

// Formulas beyond the first three found are ignored: they get no column and keep the user's text
// in each run.
constexpr size_t max_formula_inputs = 3;
// Up to four variables, at most 16 rows, are drawn as a table; more are drawn as a Karnaugh map.
constexpr size_t max_table_variables = 4;
constexpr size_t assignment_title_length = 40;
constexpr size_t formula_title_length = 30;

// An input declared as text, copied out of the context so that it can be scanned and rewritten.
struct TextInput {
    std::string name;
    std::string text;
};

// A text input that scanned as a logic formula. The tokens hold positions in text, so text must
// not change while they are in use.
struct FormulaInput {
    std::string name;
    std::string text;
    std::vector<FormulaToken> tokens;
};

using text::is_ascii_upper;

// Reads variable i's value from a row number, with variable 0 in the highest of the n bits. Row 5
// of 3 variables is 101: the first and third are on, the second off. It needs i < n, or the shift
// count would wrap around.
bool row_bit(size_t row, size_t n, size_t i) { return ((row >> (n - 1 - i)) & 1U) != 0; }

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

// Collects the text inputs in the order they were entered, which later decides which one is used
// first. Inputs without a spec, of another type or without a readable text are passed over.
std::vector<TextInput> text_inputs(const EngineFigureContext& context) {
    std::vector<TextInput> list;
    for (const auto& [name, value] : context.inputs) {
        const InputSpec* spec = spec_named(context.input_specs, name);
        if (spec == nullptr || spec->type != "text") continue;
        if (std::optional<std::string> text = input_value_text(value)) list.push_back(TextInput{name, *text});
    }
    return list;
}

// A boolean gives 1 or 0, a finite number itself; anything else an empty cell.
TruthCell read_cell(const std::vector<AnswerOutput>& outputs, std::string_view name) {
    const AnswerOutput* output = first_output_named(outputs, name);
    if (output == nullptr) return {};
    if (output->value.is_bool()) return TruthCell{true, output->value.as_bool() ? 1.0 : 0.0};
    if (std::optional<double> x = finite_number(output->value)) return TruthCell{true, *x};
    return {};
}

// Runs the model once with the given inputs and reads one output by name. A run without an outcome
// gives an empty cell rather than an error, so a single failing row does not stop the figure.
TruthCell evaluated_cell(FigureBudget& budget, const InputList& inputs, std::string_view name) {
    std::optional<SolveOutcome> outcome = evaluate_point(budget, inputs);
    if (!outcome) return {};
    return read_cell(answer_outputs(*budget.model, budget.key, *outcome), name);
}

// Tells whether an output can fill a cell: a boolean always can, a finite number only when
// booleans_only is off.
bool readable(const AnswerOutput& output, bool booleans_only) {
    if (output.value.is_bool()) return true;
    return !booleans_only && finite_number(output.value).has_value();
}

// The primary output when it fits, else the first that does.
const AnswerOutput* value_output(const EngineFigureContext& context, bool booleans_only) {
    const AnswerOutput* primary = first_output_named(context.outputs, context.primary_name);
    if (primary != nullptr && readable(*primary, booleans_only)) return primary;
    for (const AnswerOutput& output : context.outputs)
        if (readable(output, booleans_only)) return &output;
    return nullptr;
}

// Counts filled cells with a nonzero value, so for a numeric output 2.5 or -1 counts just as 1
// does.
size_t true_count(const TruthColumn& column) {
    return static_cast<size_t>(std::count_if(column.cells.begin(), column.cells.end(),
                                             [](const TruthCell& c) { return c.filled && c.value != 0; }));
}

size_t filled_count(const TruthColumn& column) {
    return static_cast<size_t>(
        std::count_if(column.cells.begin(), column.cells.end(), [](const TruthCell& c) { return c.filled; }));
}

// The least a formula figure must show: at least one column with two readable values. With fewer
// there is nothing to compare.
bool any_column_has_two_filled(const std::vector<TruthColumn>& columns) {
    return std::any_of(columns.begin(), columns.end(), [](const TruthColumn& c) { return filled_count(c) >= 2; });
}

// The map has room for one column and takes the last, so columns must not be empty and callers
// must put the column that matters most at the end.
std::string table_body(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                       std::optional<size_t> ring, std::string_view header) {
    if (variables.size() <= max_table_variables) return truth_table_svg(variables, columns, ring, header);
    return karnaugh_map_svg(variables, columns.back(), ring, header);
}

std::string cell_value_text(const TruthCell& cell) {
    return cell.filled ? format_significant(4, cell.value) : std::string();
}

// Varies the 0/1 words of an assignment list over all 2^n combinations, with the other inputs as
// entered, and rings the row the user typed.
std::optional<DrawnFigure> assignment_figure(const EngineFigureContext& context, FigureBudget& budget,
                                             const TextInput& input, const std::vector<Assignment>& assignments,
                                             const AnswerOutput& output) {
    size_t n = assignments.size();
    size_t rows = size_t{1} << n;
    // The user's own row is read from the answer already at hand, so one evaluation fewer than the
    // number of rows is enough: 3 variables make 8 rows and need 7.
    if (evaluations_left(budget) + 1 < rows) return std::nullopt;
    std::vector<std::string> variables;
    size_t user_row = 0;
    for (const Assignment& a : assignments) {
        variables.push_back(a.name);
        std::string_view word = std::string_view(input.text).substr(a.value_start, a.value_end - a.value_start);
        // Shifting left for each assignment puts the first one in the highest bit, matching
        // row_bit: "a=1, b=0, c=1" gives 101, which is row 5.
        user_row = (user_row << 1) | (assignment_word_is_true(word) ? 1U : 0U);
    }
    TruthColumn column{output.name, {}};
    for (size_t r = 0; r < rows; ++r) {
        if (r == user_row) {
            column.cells.push_back(read_cell(context.outputs, output.name));
            continue;
        }
        // Starts from the original text and inputs for each row, so no change carries over from
        // one row to the next.
        InputList inputs = inputs_with_text(context.inputs, input.name, rewrite_assignment(input.text, assignments, r));
        column.cells.push_back(evaluated_cell(budget, inputs, output.name));
    }
    if (filled_count(column) < 2) return std::nullopt;

    std::string label = meaning_or_name(context.outputs, output.name);
    // This must be the same condition as in table_body, since the caption's wording (ringed cell
    // or ringed row, Karnaugh order) depends on which of the two was drawn.
    bool map = n > max_table_variables;
    DrawnFigure figure;
    figure.body = table_body(variables, {column}, user_row, context.answer_summary);
    figure.title = fmt::format("Truth table: {} for every value of {}", output.name,
                               shorten_text(join(variables, ", "), assignment_title_length));
    figure.caption = fmt::format(
        "{0} for each of the {1} assignments of 0 and 1 to {2}{3}, each computed with that assignment as {4} and "
        "your other inputs as entered; {5} of {1} give a nonzero value. {6}: your {4} ({7}) gives {8} = {9}.",
        capitalize_first(drop_parenthesized_tail(label)), rows, join(variables, ", "),
        map ? " (cells ordered as a Karnaugh map)" : "", input.name, true_count(column),
        map ? "Ringed cell" : "Ringed row", shorten_text(input.text, assignment_title_length), output.name,
        cell_value_text(column.cells[user_row]));
    return figure;
}

// Sets all formula inputs to the same word and leaves the others as entered. Working on a clone
// keeps the caller's list unchanged.
InputList inputs_with_formulas(const InputList& inputs, const std::vector<FormulaInput>& formulas,
                               std::string_view word) {
    InputList changed = clone_inputs(inputs);
    for (const FormulaInput& f : formulas) changed = inputs_with_text(changed, f.name, word);
    return changed;
}

// Finds a spelling of true and false that the model accepts as a whole formula. It tries "1" and
// then "true" in all formula inputs at once, and the first that yields a readable output wins.
// That output is returned as the reference: the answer when all formulas are true. This costs one
// or two evaluations.
std::optional<std::pair<TruthWords, TruthCell>> probe_truth_word(const EngineFigureContext& context,
                                                                 FigureBudget& budget,
                                                                 const std::vector<FormulaInput>& formulas,
                                                                 std::string_view name) {
    for (TruthWords words : {TruthWords{"1", "0"}, TruthWords{"true", "false"}}) {
        TruthCell reference = evaluated_cell(budget, inputs_with_formulas(context.inputs, formulas, words.true_word),
                                             name);
        if (reference.filled) return std::make_pair(std::move(words), reference);
    }
    return std::nullopt;
}

// The first output that names some of the variables with truth values: its bits, and its name.
std::optional<std::pair<size_t, std::string>> ringed_output(const std::vector<AnswerOutput>& outputs,
                                                            const std::vector<std::string>& variables) {
    size_t n = variables.size();
    for (const AnswerOutput& output : outputs) {
        if (!output.value.is_object()) continue;
        const auto& members = output.value.members();
        // An object with more members than there are variables must name something else, so it
        // cannot describe a row.
        if (members.empty() || members.size() > n) continue;
        size_t row = 0;
        bool fits = true;
        for (const auto& [key, value] : members) {
            auto found = std::find(variables.begin(), variables.end(), key);
            std::optional<double> number = finite_number(value);
            // One member with an unknown name, or with a value that is neither boolean nor a
            // finite number, rules out the whole output.
            if (found == variables.end() || (!value.is_bool() && !number)) {
                fits = false;
                break;
            }
            bool on = value.is_bool() ? value.as_bool() : *number != 0;
            // Uses the same bit order as row_bit. With variables a, b, c, an output {a: true, c:
            // 1} sets bits 2 and 0 and gives row 5; b is not named and counts as 0.
            if (on) row |= size_t{1} << (n - 1 - static_cast<size_t>(found - variables.begin()));
        }
        if (fits) return std::make_pair(row, output.name);
    }
    return std::nullopt;
}

// Tabulates formulas over their shared variables. Where possible each formula gets its own column,
// worked out from how the answer reacts to it, and the answer for all formulas together follows as
// the last column.
std::optional<DrawnFigure> formula_figure(const EngineFigureContext& context, FigureBudget& budget,
                                          const std::vector<TextInput>& texts) {
    // Asks for a boolean output, because the rows are described as true or false. This may be a
    // different output from the one the caller found.
    const AnswerOutput* output = value_output(context, true);
    if (output == nullptr) return std::nullopt;
    std::string label = meaning_or_name(context.outputs, output->name);
    std::vector<FormulaInput> formulas;
    for (const TextInput& t : texts) {
        if (formulas.size() >= max_formula_inputs) break;
        if (std::optional<LogicFormula> f = scan_logic_formula(t.text))
            formulas.push_back(FormulaInput{t.name, t.text, std::move(f->tokens)});
    }
    if (formulas.empty()) return std::nullopt;
    std::vector<std::string> variables;
    for (const FormulaInput& f : formulas)
        for (const FormulaToken& t : f.tokens) variables.push_back(t.name);
    // Sorting and removing duplicates gives each variable one fixed bit position, even if it
    // occurs several times or in several formulas.
    std::sort(variables.begin(), variables.end());  // names only: a strict total order
    variables.erase(std::unique(variables.begin(), variables.end()), variables.end());
    if (variables.size() > max_logic_variables) return std::nullopt;
    size_t n = variables.size();
    size_t rows = size_t{1} << n;
    // The smallest useful run is one probe for the truth words plus one column of rows.
    if (evaluations_left(budget) < rows + 1) return std::nullopt;

    auto probe = probe_truth_word(context, budget, formulas, output->name);
    if (!probe) return std::nullopt;
    const TruthWords& words = probe->first;
    double reference = probe->second.value;
    // The base for the formula columns: all formulas held true, so that changing one of them shows
    // its effect alone.
    InputList base = inputs_with_formulas(context.inputs, formulas, words.true_word);

    std::vector<const FormulaInput*> accepted;
    for (const FormulaInput& f : formulas) {
        uint64_t left = evaluations_left(budget);
        // Sets aside one evaluation for the test below. The check for 0 is needed because the
        // subtraction is unsigned and would wrap to a huge number.
        uint64_t spare = left == 0 ? 0 : left - 1;
        // Needs room for the columns already accepted, this one and the answer column. For the
        // first formula with 3 variables that is 2 * 8 = 16 evaluations on top of the test itself.
        if (spare < (accepted.size() + 2) * rows) continue;
        TruthCell off = evaluated_cell(budget, inputs_with_text(base, f.name, words.false_word), output->name);
        // A formula gets its own column only if making it false, with the others true, changes the
        // answer. Otherwise the answer says nothing about the formula's value and the column would
        // mislead.
        if (off.filled && off.value != reference) accepted.push_back(&f);
    }
    std::vector<TruthColumn> columns;
    for (const FormulaInput* f : accepted) {
        TruthColumn column{f->name, {}};
        for (size_t r = 0; r < rows; ++r) {
            InputList inputs = inputs_with_text(base, f->name,
                                                substitute_variables(f->text, f->tokens, variables, r, words));
            TruthCell cell = evaluated_cell(budget, inputs, output->name);
            // Equal to the reference means the formula was true in this row. Comparing, rather
            // than taking the answer itself, also works for an output that is false when the
            // formulas hold: with reference 0, an answer of 0 becomes 1.
            if (cell.filled) cell.value = cell.value == reference ? 1.0 : 0.0;
            column.cells.push_back(cell);
        }
        columns.push_back(std::move(column));
    }
    size_t formula_columns = columns.size();
    // With a single formula that has its own column, a separate answer column would add little, so
    // it is left out. In all other cases it is added, including when no formula was accepted.
    bool answer_column = !(formulas.size() == 1 && formula_columns == 1);
    if (answer_column) {
        TruthColumn column{output->name, {}};
        for (size_t r = 0; r < rows; ++r) {
            InputList inputs = clone_inputs(context.inputs);
            for (const FormulaInput& f : formulas)
                inputs = inputs_with_text(inputs, f.name, substitute_variables(f.text, f.tokens, variables, r, words));
            column.cells.push_back(evaluated_cell(budget, inputs, output->name));
        }
        columns.push_back(std::move(column));
    }
    if (!any_column_has_two_filled(columns)) return std::nullopt;

    auto ring = ringed_output(context.outputs, variables);
    // Counts in the last column, which is the answer column if there is one and otherwise the sole
    // formula's column. It is also the column a map shows.
    size_t trues = true_count(columns.back());
    std::vector<std::string> formula_names;
    for (const FormulaInput& f : formulas) formula_names.push_back(f.name);
    DrawnFigure figure;
    figure.body = table_body(variables, columns, ring ? std::optional<size_t>(ring->first) : std::nullopt,
                             context.answer_summary);
    figure.title = fmt::format("Truth table of {} over {}",
                               shorten_text(join(formula_names, " and "), formula_title_length),
                               shorten_text(join(variables, ", "), formula_title_length));
    std::string caption = fmt::format(
        "Every assignment of true (1) and false (0) to {} ({} {}), each computed with the variables of {} replaced by "
        "those values. ",
        join(variables, ", "), rows, n <= max_table_variables ? "rows" : "cells, ordered as a Karnaugh map",
        join(formula_names, " and "));
    if (!answer_column) {
        caption += fmt::format("Column {}: the formula's value in that row; {} of {} rows make it true.",
                               columns.front().heading, trues, rows);
    } else {
        // A map shows the last column alone, so the formula columns are mentioned only when a
        // table was drawn.
        if (n <= max_table_variables && formula_columns > 0) {
            std::vector<std::string> names;
            for (size_t k = 0; k < formula_columns; ++k) names.push_back(columns[k].heading);
            caption += fmt::format("Columns {}: each formula's value in that row; ", join(names, ", "));
        }
        caption += fmt::format("column {} ({}): the answer for that row's values alone; {} of {} rows give true.",
                               output->name, lowercase_first_word(label), trues, rows);
    }
    if (ring) {
        std::vector<std::string> bits;
        for (size_t i = 0; i < n; ++i)
            bits.push_back(fmt::format("{} = {}", variables[i], row_bit(ring->first, n, i) ? 1 : 0));
        caption += fmt::format(" Ringed: {} ({}).", ring->second, join(bits, ", "));
    }
    figure.caption = std::move(caption);
    return figure;
}

// Draws a filled cell as a coloured box with its value centred on top, the class depending on
// whether the value is nonzero. Callers check that the cell is filled first, since an empty one
// would be drawn like a real value.
void cell_pair(std::string& svg, const TruthCell& cell, double x, double y, double width, double height, double text_x,
               double text_y, double font) {
    svg += fmt::format(
        "<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>"
        "<text class=\"talp-bt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" style=\"font-size:{}px\">{}</text>",
        cell.value != 0 ? "talp-b" : "talp-b4", fixed1(x), fixed1(y), fixed1(width), fixed1(height), fixed1(text_x),
        fixed1(text_y), fixed0(font), escape_markup(format_significant(4, cell.value)));
}

}  // namespace

// Orders numbers so that neighbours differ in one bit: 0, 1, 2, 3 become 0, 1, 3, 2. This is what
// puts adjacent combinations side by side in the map.
size_t gray_code(size_t i) { return i ^ (i >> 1); }

// Writes the lowest k bits of v, highest first and with leading zeros: v = 2 and k = 3 give "010".
// With k = 0 the result is empty.
std::string bit_string(size_t v, size_t k) {
    std::string out;
    for (size_t b = k; b > 0; --b) out.push_back(((v >> (b - 1)) & 1U) != 0 ? '1' : '0');
    return out;
}

// Writes the row's values over the old ones and copies the text between them unchanged. The
// assignments must be in text order without overlaps, as the copying only moves forward. For
// "a=TRUE, b=0" and row 1, a is off and b is on, which gives "a=FALSE, b=1".
std::string rewrite_assignment(std::string_view text, const std::vector<Assignment>& assignments, size_t row) {
    size_t n = assignments.size();
    std::string out;
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        const Assignment& a = assignments[i];
        out.append(text.substr(at, a.value_start - at));
        std::string_view written = text.substr(a.value_start, a.value_end - a.value_start);
        bool on = row_bit(row, n, i);
        std::string word;
        // The new word follows the style of the one it replaces, so that the model can read it the
        // same way: digits stay digits, a single letter becomes t or f, and a longer word becomes
        // true or false in matching case.
        if (written == "0" || written == "1") {
            word = on ? "1" : "0";
        } else {
            word = written.size() == 1 ? (on ? "t" : "f") : (on ? "true" : "false");
            if (std::all_of(written.begin(), written.end(), is_ascii_upper)) word = text::to_ascii_upper(word);
            else if (is_ascii_upper(written.front())) word = capitalize_first(word);
        }
        out += word;
        at = a.value_end;
    }
    out.append(text.substr(at));
    return out;
}

// Replaces each variable in a formula by the row's truth word and leaves operators, brackets and
// spacing alone. With variables a, b and words 1 and 0, row 2 turns "a and (b or a)" into "1 and
// (0 or 1)". Tokens must be in text order, as each copy starts where the last token ended.
std::string substitute_variables(std::string_view text, const std::vector<FormulaToken>& tokens,
                                 const std::vector<std::string>& variables, size_t row, const TruthWords& words) {
    size_t n = variables.size();
    std::string out;
    size_t at = 0;
    for (const FormulaToken& t : tokens) {
        out.append(text.substr(at, t.start - at));
        auto found = std::find(variables.begin(), variables.end(), t.name);
        // A name that is not among the variables is written as false.
        bool on = found != variables.end() && row_bit(row, n, static_cast<size_t>(found - variables.begin()));
        out += on ? words.true_word : words.false_word;
        at = t.end;
    }
    out.append(text.substr(at));
    return out;
}

// Lays out one line per row plus a heading line, variables on the left and result columns on the
// right. Cells are looked up by row number, so they must be stored in that order.
std::string truth_table_svg(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                            std::optional<size_t> ringed_row, std::string_view header) {
    size_t n = variables.size();
    size_t rows = size_t{1} << n;
    double lines = static_cast<double>(rows + 1);
    double c = static_cast<double>(n + columns.size());
    // Line height and column width shrink to fit 300 by 440 units but are capped at 24 and 72, and
    // the table is then centred. With 3 variables and one column there are 9 lines of 24, so y0 =
    // (300 - 216) / 2 + 34 = 76 and x0 = (520 - 288) / 2 = 116.
    double u = std::min(300 / lines, 24.0);
    double w = std::min(440 / c, 72.0);
    double y0 = (300 - u * lines) / 2 + 34;
    double x0 = (520 - c * w) / 2;
    double f = std::clamp(0.72 * u, 8.0, 14.0);
    std::string svg;
    header_line(svg, header);
    std::vector<std::string> headings = variables;
    for (const TruthColumn& column : columns) headings.push_back(column.heading);
    // Limits headings to what the column width can hold, at an assumed 6.8 units per character but
    // never below 3 characters: a width of 72 allows 10.
    auto cut = static_cast<size_t>(std::max(3.0, std::floor(w / 6.8)));
    for (size_t k = 0; k < headings.size(); ++k)
        svg += fmt::format(
            "<text class=\"talp-bt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" style=\"font-size:{}px\">{}</text>",
            fixed1((static_cast<double>(k) + 0.5) * w + x0), fixed1(y0 + 0.72 * u), fixed0(f),
            escape_markup(shorten_text(headings[k], cut)));
    double nw = static_cast<double>(n) * w;
    // The vertical line separates the variables from the results, the horizontal one the headings
    // from the rows.
    svg += fmt::format(
        "<line class=\"talp-g\" x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\"/>"
        "<line class=\"talp-g\" x1=\"{3}\" y1=\"{4}\" x2=\"{5}\" y2=\"{6}\"/>",
        fixed1(x0 + nw), fixed1(y0), fixed1(y0 + u * lines), fixed1(x0), fixed1(y0 + u), fixed1(x0 + c * w),
        fixed1(y0 + u));
    for (size_t r = 0; r < rows; ++r) {
        double top = y0 + static_cast<double>(r + 1) * u;
        double baseline = top + 0.72 * u;
        for (size_t i = 0; i < n; ++i)
            svg += fmt::format(
                "<text class=\"talp-t\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" style=\"font-size:{}px\">{}</text>",
                fixed1((static_cast<double>(i) + 0.5) * w + x0), fixed1(baseline), fixed0(f), row_bit(r, n, i) ? 1 : 0);
        for (size_t k = 0; k < columns.size(); ++k) {
            double left = x0 + nw + static_cast<double>(k) * w;
            const std::vector<TruthCell>& cells = columns[k].cells;
            // The size check allows a column with fewer cells than rows. Missing and unfilled
            // cells are both shown as "-", so they cannot be mistaken for 0.
            if (r < cells.size() && cells[r].filled)
                cell_pair(svg, cells[r], left + 3, top + 1, w - 6, u - 2, left + w / 2, baseline, f);
            else
                svg += fmt::format(
                    "<text class=\"talp-t\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" style=\"font-size:{}px\">-</text>",
                    fixed1(left + w / 2), fixed1(baseline), fixed0(f));
        }
        // An empty optional never equals a row number, so without a ringed row no ring is drawn.
        if (ringed_row == r)
            svg += fmt::format("<rect class=\"talp-k\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", fixed1(x0 - 2),
                               fixed1(top), fixed1(c * w + 4), fixed1(u));
    }
    return svg;
}

// Draws one column as a grid, with the first half of the variables down the side and the rest
// across the top. With an odd count the top gets one more: 5 variables make 4 rows of 8 cells.
std::string karnaugh_map_svg(const std::vector<std::string>& variables, const TruthColumn& column,
                             std::optional<size_t> ringed_row, std::string_view header) {
    size_t n = variables.size();
    size_t h = n / 2, v = n - h;
    size_t map_rows = size_t{1} << h, map_columns = size_t{1} << v;
    // Cells are square, so the tighter direction sets the size: 4 by 8 gives min(47.5, 60, 48) =
    // 47.5, and 8 by 8 gives 30. The grid is then centred in the 380 units that start at x = 120.
    double t = std::min({380 / static_cast<double>(map_columns), 240 / static_cast<double>(map_rows), 48.0});
    double g = (380 - static_cast<double>(map_columns) * t) / 2 + 120;
    double f = std::clamp(0.4 * t, 8.0, 14.0);
    std::string svg;
    header_line(svg, header);
    std::vector<std::string> row_names(variables.begin(), variables.begin() + static_cast<std::ptrdiff_t>(h));
    std::vector<std::string> column_names(variables.begin() + static_cast<std::ptrdiff_t>(h), variables.end());
    svg += fmt::format(
        "<text class=\"talp-l\" x=\"{}\" y=\"48\" text-anchor=\"middle\">{}</text>"
        "<text class=\"talp-l\" x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>",
        fixed1(g + static_cast<double>(map_columns) * t / 2), escape_markup(join(column_names, " ")), fixed1(g - 40),
        fixed1(68), escape_markup(join(row_names, " ")));
    for (size_t c = 0; c < map_columns; ++c)
        svg += fmt::format("<text class=\"talp-lt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>",
                           fixed1((static_cast<double>(c) + 0.5) * t + g), fixed1(68), bit_string(gray_code(c), v));
    for (size_t d = 0; d < map_rows; ++d) {
        double e = 74 + static_cast<double>(d) * t;
        svg += fmt::format("<text class=\"talp-lt\" x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>", fixed1(g - 6),
                           fixed1(e + t / 2 + 4), bit_string(gray_code(d), h));
        for (size_t c = 0; c < map_columns; ++c) {
            double x = g + static_cast<double>(c) * t;
            // Turns the grid position back into a row number: the side bits are the high ones
            // because those variables come first. With 5 variables, d = 2 and c = 1 give (3 << 3)
            // | 1 = 25, which is 11001. The labels use the same gray_code calls and must stay in
            // step with this.
            size_t i = (gray_code(d) << v) | gray_code(c);
            if (i < column.cells.size() && column.cells[i].filled)
                cell_pair(svg, column.cells[i], x, e, t - 2, t - 2, x + t / 2 - 1, e + t / 2 + 0.35 * f, f);
            else
                svg += fmt::format("<rect class=\"talp-f\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", fixed1(x),
                                   fixed1(e), fixed1(t - 2), fixed1(t - 2));
            // ringed_row is a row number, not a grid position, so it is compared with i. The ring
            // reaches 2 units beyond the box on each side.
            if (ringed_row == i)
                svg += fmt::format("<rect class=\"talp-k\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
                                   fixed1(x - 2), fixed1(e - 2), fixed1(t + 2), fixed1(t + 2));
        }
    }
    return svg;
}

// Entry point that chooses between the two kinds of figure. It stops early when no output holds a
// boolean or a finite number.
std::optional<DrawnFigure> truth_table_figure(const EngineFigureContext& context, FigureBudget& budget) {
    std::vector<TextInput> texts = text_inputs(context);
    if (context.outputs.empty()) return std::nullopt;
    const AnswerOutput* output = value_output(context, false);
    if (output == nullptr) return std::nullopt;
    for (const TextInput& t : texts)
        if (std::optional<std::vector<Assignment>> assignments = read_assignments(t.text))
            return assignment_figure(context, budget, t, *assignments, *output);
    return formula_figure(context, budget, texts);
}

}  // namespace tal
