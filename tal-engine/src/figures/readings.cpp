/*
 * Turns a solver's outcome into a list of named outputs, and picks from that list what the figures
 * follow, report and print as a summary. answer_outputs builds the list; tracked_quantities then
 * chooses the numbers to plot, and probe_quantities and reported_outputs pair outputs with the
 * user's own values for comparison. Lookups go by name and take the first match. Numbers are read
 * through finite_number, so a value that is not finite is treated as absent.
 */
#include "tal/figures/readings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tal/engine/figure_services.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"

namespace tal {

namespace {

constexpr size_t max_tracked = 3;         // outputs of one unit followed together
constexpr double max_tracked_ratio = 30;  // their sizes differ at most this much
constexpr size_t max_list_length = 400;   // a list output read as numbers
constexpr size_t max_tracked_list = 6;    // a list output whose elements are tracked
constexpr size_t tracked_elements = 4;
constexpr size_t max_point_rows = 40;
constexpr size_t short_text_length = 48;
constexpr size_t summary_length = 64;
constexpr size_t max_probe_quantities = 12;
constexpr size_t max_reported = 4;

// Carries its own leading space, so callers can append it directly; an empty unit and "1" both
// print nothing.
std::string unit_part(const std::string& unit_text) {
    return unit_text.empty() || unit_text == "1" ? std::string() : " " + unit_text;
}

bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string joined(std::string_view a, std::string_view b) { return fmt::format("{};  {}", a, b); }

}  // namespace

// The pointer refers into the given vector and is valid only while that vector is unchanged; null
// if no output has the name.
const AnswerOutput* first_output_named(const std::vector<AnswerOutput>& outputs, std::string_view name) {
    for (const AnswerOutput& output : outputs)
        if (output.name == name) return &output;
    return nullptr;
}

// Indices count from 0 inside the program and from 1 for the reader: index 0 of x is written x[1].
std::string quantity_ref_text(const QuantityRef& ref) {
    return ref.index ? fmt::format("{}[{}]", ref.name, *ref.index + 1) : ref.name;
}

// Handles two shapes of outcome. A procedure with this key gives one output for each row of
// values; otherwise the single solved value becomes one output, described by the relation with
// this key. An outcome with neither gives an empty list.
std::vector<AnswerOutput> answer_outputs(const Model& model, std::string_view key, const SolveOutcome& outcome) {
    std::vector<AnswerOutput> outputs;
    for (const Procedure& procedure : model.procedures) {
        if (procedure.key != key) continue;
        outputs.reserve(outcome.values.size());
        for (const ValueRow& row : outcome.values) {
            std::string meaning;
            for (const ProcedureOutput& out : procedure.outputs)
                if (out.symbol == row.name) {
                    meaning = out.meaning;
                    break;
                }
            // A row whose symbol the procedure does not describe is still kept, with an empty
            // meaning.
            outputs.push_back(AnswerOutput{row.name, row.unit, std::move(meaning), row.value});
        }
        // The first procedure with the key settles the result, even if it has no rows; relations
        // are then not consulted.
        return outputs;
    }
    if (!outcome.value) return outputs;
    std::string name = outcome.solved_for.value_or("");
    std::string meaning;
    for (const Relation& relation : model.relations) {
        if (relation.key != key) continue;
        for (const RelationSymbol& symbol : relation.symbols)
            if (symbol.name == name) {
                meaning = symbol.desc;
                break;
            }
        break;
    }
    outputs.push_back(
        AnswerOutput{name, outcome.unit.value_or(""), std::move(meaning), json::Value::number(*outcome.value)});
    return outputs;
}

// The number is parsed from its text, so a literal that does not fit a double is turned away here
// and does not go on as infinity.
std::optional<double> finite_number(const json::Value& value) {
    if (!value.is_number()) return std::nullopt;
    std::optional<double> x = parse_decimal_literal(value.text());
    if (!x || !std::isfinite(*x)) return std::nullopt;
    return x;
}

// Without an index the output itself must be a number, so a list gives nothing. With one, it must
// be a list long enough to hold that element.
std::optional<double> quantity_number(const std::vector<AnswerOutput>& outputs, const QuantityRef& ref) {
    const AnswerOutput* output = first_output_named(outputs, ref.name);
    if (output == nullptr) return std::nullopt;
    if (!ref.index) return finite_number(output->value);
    if (!output->value.is_array() || *ref.index >= output->value.items().size()) return std::nullopt;
    return finite_number(output->value.items()[*ref.index]);
}

// One item that is not a finite number rejects the whole list, since dropping it would shift the
// elements after it. An empty list gives an empty vector, not a failure, so callers that need
// elements must check.
std::optional<std::vector<double>> json_number_list(const std::vector<json::Value>& items) {
    std::vector<double> numbers;
    numbers.reserve(items.size());
    for (const json::Value& item : items) {
        std::optional<double> x = finite_number(item);
        if (!x) return std::nullopt;
        numbers.push_back(*x);
    }
    return numbers;
}

// Accepts only a full rectangle of 1 to 40 rows and 1 to 40 columns: [[1,2],[3,4]] passes,
// [[1,2],[3]] does not.
std::optional<std::vector<std::vector<double>>> json_point_rows(const json::Value& value) {
    if (!value.is_array() || value.items().empty() || value.items().size() > max_point_rows) return std::nullopt;
    std::vector<std::vector<double>> rows;
    for (const json::Value& row : value.items()) {
        if (!row.is_array()) return std::nullopt;
        std::optional<std::vector<double>> numbers = json_number_list(row.items());
        if (!numbers || numbers->empty() || numbers->size() > max_point_rows) return std::nullopt;
        if (!rows.empty() && numbers->size() != rows.front().size()) return std::nullopt;
        rows.push_back(std::move(*numbers));
    }
    return rows;
}

// A plain number is read as a complex value with no imaginary part. An object must have both "re"
// and "im" as finite numbers.
std::optional<Complex> read_complex_value(const json::Value& value) {
    if (value.is_number()) {
        std::optional<double> x = finite_number(value);
        if (!x) return std::nullopt;
        return Complex{*x, 0.0};
    }
    if (!value.is_object()) return std::nullopt;
    const json::Value* re = value.find("re");
    const json::Value* im = value.find("im");
    if (re == nullptr || im == nullptr) return std::nullopt;
    std::optional<double> a = finite_number(*re);
    std::optional<double> b = finite_number(*im);
    if (!a || !b) return std::nullopt;
    return Complex{*a, *b};
}

std::string complex_text(Complex z) {
    if (z.im == 0) return format_significant(4, z.re);
    // The sign is written apart from the size, so a negative imaginary part does not read as "+
    // -".
    return fmt::format("{} {} {}i", format_significant(4, z.re), z.im < 0 ? "-" : "+",
                       format_significant(4, std::fabs(z.im)));
}

// Booleans become "yes" or "no"; strings pass only up to 48 characters, counted as characters and
// not bytes. Numbers, lists and objects give nothing, which is how callers tell text outputs from
// the rest.
std::optional<std::string> short_value_text(const json::Value& value) {
    if (value.is_bool()) return std::string(value.as_bool() ? "yes" : "no");
    if (value.is_string() && text::char_count(value.text()) <= short_text_length) return value.text();
    return std::nullopt;
}

// Writes one output as "name = value", or gives nothing if its value has no short form. Plain
// numbers must be tested before complex ones, because read_complex_value accepts them as well and
// that branch prints no unit.
std::optional<std::string> output_summary(const AnswerOutput& output) {
    if (std::optional<double> x = finite_number(output.value))
        return fmt::format("{} = {}{}", output.name, format_significant(4, *x), unit_part(output.unit_text));
    if (std::optional<Complex> z = read_complex_value(output.value))
        return fmt::format("{} = {}", output.name, complex_text(*z));
    if (output.value.is_array() && !output.value.items().empty() && output.value.items().size() <= max_list_length) {
        if (std::optional<std::vector<double>> numbers = json_number_list(output.value.items())) {
            // Four values and "...", except that a fifth and last value takes no more room than the
            // "..." that would stand for it, and is shown.
            const size_t listed = numbers->size() <= 5 ? numbers->size() : 4;
            std::string shown;
            for (size_t i = 0; i < listed; ++i) {
                if (i > 0) shown += ", ";
                shown += format_significant(4, (*numbers)[i]);
            }
            return fmt::format("{} = [{}{}]{}", output.name, shown, listed < numbers->size() ? ", ..." : "",
                               unit_part(output.unit_text));
        }
    }
    if (std::optional<std::string> t = short_value_text(output.value)) return fmt::format("{} = {}", output.name, *t);
    return std::nullopt;
}

// The procedure's declared primary output, otherwise the symbol that was solved for; the result
// may be empty.
std::string primary_name(const Model& model, std::string_view key, const SolveOutcome& outcome) {
    for (const Procedure& procedure : model.procedures)
        if (procedure.key == key) return procedure.primary;
    return outcome.solved_for.value_or("");
}

// Chooses what the figures plot. If any output is a finite number, the result is a main output
// plus up to two more of the same unit and similar size. Otherwise it is the first elements of one
// short list, and with no such list it is empty. Callers can tell the cases apart by whether the
// first entry has an index.
std::vector<QuantityRef> tracked_quantities(const std::vector<AnswerOutput>& outputs, std::string_view primary) {
    std::vector<QuantityRef> tracked;
    std::vector<std::pair<const AnswerOutput*, double>> finite;
    for (const AnswerOutput& output : outputs)
        if (std::optional<double> x = finite_number(output.value)) finite.emplace_back(&output, *x);
    if (!finite.empty()) {
        // The first finite output serves as main only if the primary one is missing or not a
        // number.
        auto main = finite.front();
        for (const auto& entry : finite)
            if (entry.first->name == primary) {
                main = entry;
                break;
            }
        tracked.push_back(QuantityRef{main.first->name, std::nullopt});
        const std::string& unit = main.first->unit_text;
        // Without a real unit nothing shows that two outputs belong on a common axis, so the main
        // one stands alone.
        if (unit.empty() || unit == "1") return tracked;
        double a = std::fabs(main.second);
        for (const auto& [output, x] : finite) {
            double b = std::fabs(x);
            // Zeros are left out because the size ratio below would divide by them.
            if (output->name == main.first->name || output->unit_text != unit || !(a > 0) || !(b > 0)) continue;
            // With a main value of 60, an output of 3 is followed (ratio 20), while one of 1 is
            // not (ratio 60). The ratio is taken both ways, so it does not matter which of the two
            // is larger.
            if (std::max(a / b, b / a) > max_tracked_ratio || tracked.size() > 2) continue;
            tracked.push_back(QuantityRef{output->name, std::nullopt});
            if (tracked.size() >= max_tracked) break;
        }
        return tracked;
    }
    // The primary output goes first, so its list is preferred over an earlier one; the others keep
    // their order.
    std::vector<const AnswerOutput*> ordered;
    for (const AnswerOutput& output : outputs)
        if (output.name == primary) ordered.push_back(&output);
    for (const AnswerOutput& output : outputs)
        if (output.name != primary) ordered.push_back(&output);
    for (const AnswerOutput* output : ordered) {
        const json::Value& v = output->value;
        if (!v.is_array() || v.items().empty() || v.items().size() > max_list_length) continue;
        std::optional<std::vector<double>> numbers = json_number_list(v.items());
        if (!numbers || numbers->empty() || numbers->size() > max_tracked_list) continue;
        // A list of 5 or 6 elements is accepted, but only its first 4 are followed.
        for (size_t i = 0; i < std::min(numbers->size(), tracked_elements); ++i)
            tracked.push_back(QuantityRef{output->name, i});
        // One list is enough; elements of different lists are not mixed.
        break;
    }
    return tracked;
}

// The first output with a short text or yes/no value, passing over "form" and names ending in
// "_exact". The figures use it for shading.
std::optional<std::string> text_output_name(const std::vector<AnswerOutput>& outputs) {
    for (const AnswerOutput& output : outputs)
        if (short_value_text(output.value) && !ends_with(output.name, "_exact") && output.name != "form")
            return output.name;
    return std::nullopt;
}

// Builds the summary of at most 64 characters from a main output and, where there is room, one
// companion. The main output is the primary one if it can be summarised, then the first tracked
// quantity, then simply the first output.
std::string answer_summary(const std::vector<AnswerOutput>& outputs, std::string_view primary,
                           const std::vector<QuantityRef>& tracked) {
    if (outputs.empty()) return {};
    const AnswerOutput* main = nullptr;
    for (const AnswerOutput& output : outputs)
        if (output.name == primary && output_summary(output)) {
            main = &output;
            break;
        }
    // An indexed entry is passed over here, as it names an element and not a whole output.
    if (main == nullptr && !tracked.empty() && !tracked.front().index)
        main = first_output_named(outputs, tracked.front().name);
    if (main == nullptr) main = &outputs.front();
    std::string s = output_summary(*main).value_or("");

    bool done = false;
    if (!finite_number(main->value)) {
        for (const AnswerOutput& output : outputs) {
            // The main output is not a number, so the first finite one is brought in to give the
            // summary a figure.
            if (output.name == main->name || !finite_number(output.value)) continue;
            // Up to 60 characters together, plus 3 for the joiner, make 63 and fit the limit of
            // 64. Longer pairs put the number first, so that it leads the line.
            if (std::optional<std::string> t = output_summary(output)) {
                // An empty s would leave the joiner in front of t.
                if (s.empty()) s = *t;
                else s = text::char_count(s) + text::char_count(*t) < 61 ? joined(s, *t) : joined(*t, s);
                done = true;
            }
            break;
        }
    }
    // A short summary that has not been paired yet gets the first other output that can be
    // summarised.
    if (!done && text::char_count(s) < 35) {
        for (const AnswerOutput& output : outputs) {
            if (output.name == main->name) continue;
            std::optional<std::string> t = output_summary(output);
            if (!t) continue;
            // The companion says what it is where that fits: beside a test statistic, "p = 0.5425"
            // reads as its p-value, where it is the frequency of allele A.
            if (!s.empty() && !output.meaning.empty() && output.meaning != output.name) {
                // After the value, its words held together by no-break spaces: a header wrapped in two
                // keeps the value beside its name and moves the meaning whole to the second line.
                std::string meaning;
                // Replacing single bytes is sound here, because in UTF-8 a space byte never occurs
                // inside a longer character.
                for (char c : output.meaning) meaning += c == ' ' ? std::string("\u00a0") : std::string(1, c);
                std::string named = fmt::format("{} ({})", *t, meaning);
                // If the meaning does not fit, t keeps its plain form and may still fit below.
                if (text::char_count(s) + text::char_count(named) < 56) t = std::move(named);
            }
            // At most 55 characters and the joiner make 58. A companion that is too long is left
            // out, and no later output is tried in its place.
            if (text::char_count(s) + text::char_count(*t) < 56) s = s.empty() ? *t : joined(s, *t);
            break;
        }
    }
    return shorten_text(s, summary_length);
}

// Pairs each quantity to watch with its value in the user's own answer. Tracked list elements are
// watched alone. Otherwise up to 12 finite outputs are taken, not just the tracked ones, so that a
// probe can switch to another output when the tracked one does not respond.
std::vector<std::pair<QuantityRef, std::optional<double>>> probe_quantities(const std::vector<AnswerOutput>& outputs,
                                                                            const std::vector<QuantityRef>& tracked) {
    std::vector<std::pair<QuantityRef, std::optional<double>>> quantities;
    if (!tracked.empty() && tracked.front().index) {
        for (const QuantityRef& ref : tracked) quantities.emplace_back(ref, quantity_number(outputs, ref));
        return quantities;
    }
    for (const AnswerOutput& output : outputs) {
        if (quantities.size() >= max_probe_quantities) break;
        if (!finite_number(output.value)) continue;
        QuantityRef ref{output.name, std::nullopt};
        quantities.emplace_back(ref, quantity_number(outputs, ref));
    }
    return quantities;
}

// Names and baseline texts of the outputs whose change in wording is worth noticing, at most 4.
// The given text output comes first, which gives it precedence when the probe picks what to shade
// by. Unlike text_output_name, this also admits "form".
std::vector<std::pair<std::string, std::string>> reported_outputs(const std::vector<AnswerOutput>& outputs,
                                                                  const std::optional<std::string>& text_output) {
    std::vector<std::pair<std::string, std::string>> reported;
    // Adds a name once, and only if its first output has a short text. The text output is met
    // again in the loop below and would otherwise be listed twice.
    auto add = [&](const std::string& name) {
        for (const auto& entry : reported)
            if (entry.first == name) return;
        const AnswerOutput* first = first_output_named(outputs, name);
        std::optional<std::string> t = first ? short_value_text(first->value) : std::nullopt;
        if (t) reported.emplace_back(name, *t);
    };
    if (text_output) add(*text_output);
    for (const AnswerOutput& output : outputs) {
        if (reported.size() >= max_reported) break;
        if (short_value_text(output.value) && !ends_with(output.name, "_exact")) add(output.name);
    }
    return reported;
}

}  // namespace tal
