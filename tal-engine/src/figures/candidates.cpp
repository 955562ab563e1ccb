/*
 * Finds the numbers in a request's inputs that a figure could sweep and returns them as an
 * ordered, capped list of SweepCandidate. input_specs describes the inputs of the chosen procedure
 * or relation, and collect_candidates matches the inputs to those specs by name and hands each to
 * the reader for its type. Plain numbers come first, vector entries and numbers inside text fill
 * up the rest, and matrix cells are used only when there is nothing else. Numbers that may be node
 * names are then dropped, and the list is cut to what the remaining evaluations can pay for.
 */
#include "tal/figures/candidates.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tal/engine.hpp"
#include "tal/engine/coerce.hpp"
#include "tal/engine/figure_services.hpp"
#include "tal/figures/labels.hpp"
#include "tal/figures/logic.hpp"
#include "tal/num.hpp"
#include "tal/text.hpp"
#include "tal/units.hpp"

namespace tal {

namespace {

constexpr size_t max_candidates = 10;
constexpr size_t max_second_list_added = 8;
constexpr size_t max_vector_length = 64;
constexpr size_t vector_entries = 6;
constexpr size_t max_matrix_cells = 400;
constexpr size_t matrix_cells = 4;
constexpr size_t max_scanned_text = 400;
constexpr size_t max_digit_run = 6;
constexpr size_t text_numbers = 2;
constexpr size_t text_in_label = 24;
constexpr size_t max_edges_read = 200;
constexpr double max_integer_candidate = 1e15;

using tal::text::is_digit;

// Carries over the declared range. Vector entries and matrix cells start from a bare candidate
// instead and so have no bounds.
SweepCandidate with_bounds(const InputSpec& spec) {
    SweepCandidate c;
    c.has_minimum = spec.has_minimum;
    c.minimum = spec.minimum;
    c.has_maximum = spec.has_maximum;
    c.maximum = spec.maximum;
    return c;
}

// The decimal text of a whole number, as a node name would spell it.
std::optional<std::string> whole_number_text(double x) {
    if (!std::isfinite(x) || x != std::floor(x)) return std::nullopt;
    // The test for zero turns -0.0 into 0.0, which would otherwise print as "-0" and match no node
    // called "0".
    return fmt::format("{:.0f}", x == 0 ? 0.0 : x);
}

void number_candidate(const std::string& name, const InputValue& value, const InputSpec& spec,
                      std::vector<SweepCandidate>& first) {
    std::optional<std::string> text = input_value_text(value);
    if (!text) return;
    std::optional<std::pair<double, std::string>> read = split_number_unit(*text);
    if (!read) return;
    SweepCandidate c = with_bounds(spec);
    c.name = name;
    c.value = read->first;
    // unit_text keeps what was typed, and may be empty, while display_unit falls back to the
    // declared unit. "5 km" gives km for both; a bare "5" leaves unit_text empty and shows the
    // unit of the spec.
    c.unit_text = read->second;
    c.display_unit = read->second.empty() ? spec.unit : read->second;
    c.label = input_label(spec);
    first.push_back(std::move(c));
}

void integer_candidate(const std::string& name, const InputValue& value, const InputSpec& spec,
                       std::vector<SweepCandidate>& first) {
    std::optional<std::string> text = input_value_text(value);
    if (!text) return;
    std::optional<std::pair<double, std::string>> read = split_number_unit(*text);
    // An integer input with a unit behind it is not swept.
    if (!read || !read->second.empty()) return;
    double x = read->first;
    // "3.0" passes as 3 and "2.5" does not. Up to 1e15 a double holds whole numbers exactly, and
    // the negated comparison would turn away NaN as well.
    if (!(std::fabs(x) <= max_integer_candidate) || x != std::floor(x)) return;
    SweepCandidate c = with_bounds(spec);
    c.name = name;
    c.value = x;
    c.label = input_label(spec);
    c.integer = true;
    first.push_back(std::move(c));
}

void vector_candidates(const std::string& name, const InputValue& value, const InputSpec& spec,
                       std::vector<SweepCandidate>& second) {
    std::optional<TypedInput> typed = typed_input_of(spec, value);
    if (!typed || typed->kind() != TypedInput::Kind::Vector) return;
    const auto& numbers = std::get<std::vector<double>>(typed->value);
    // A vector of more than 64 numbers is left out altogether; a shorter one offers only its first
    // 6 entries.
    if (numbers.empty() || numbers.size() > max_vector_length) return;
    for (size_t i = 0; i < std::min(numbers.size(), vector_entries); ++i) {
        SweepCandidate c;
        c.location = CandidateLocation::Element;
        c.index = i;
        c.name = name;
        c.value = numbers[i];
        c.label = fmt::format("{}, entry {}", input_label(spec), i + 1);
        c.display_unit = spec.unit;
        // Each entry carries the whole vector along with its index, so a point can be built
        // without reading the input again.
        c.values = numbers;
        second.push_back(std::move(c));
    }
}

void matrix_candidates(const std::string& name, const InputValue& value, const InputSpec& spec,
                       std::vector<SweepCandidate>& third) {
    std::optional<TypedInput> typed = typed_input_of(spec, value);
    if (!typed || typed->kind() != TypedInput::Kind::Matrix) return;
    const Matrix& matrix = std::get<Matrix>(typed->value);
    if (matrix.empty()) return;
    size_t columns = matrix.front().size();
    // Dividing keeps rows times columns from overflowing. With 7 columns the quotient is 57, so 57
    // rows (399 cells) pass and 58 do not.
    if (columns == 0 || matrix.size() > max_matrix_cells / columns) return;
    std::vector<double> cells;
    // Cells are laid out row by row, and the label turns the index back: with 3 columns, cell 3 is
    // row 2, column 1. This relies on rows of equal length.
    for (const auto& row : matrix) cells.insert(cells.end(), row.begin(), row.end());
    for (size_t k = 0; k < std::min(cells.size(), matrix_cells); ++k) {
        SweepCandidate c;
        c.location = CandidateLocation::Element;
        c.index = k;
        c.matrix = true;
        c.columns = columns;
        c.name = name;
        c.value = cells[k];
        c.label = fmt::format("{}, row {} column {}", input_label(spec), k / columns + 1, k % columns + 1);
        c.display_unit = spec.unit;
        c.values = cells;
        third.push_back(std::move(c));
    }
}

// Offers up to two whole numbers found inside a text. "roll 2d6" yields 2 at bytes 5 to 6 and 6 at
// bytes 7 to 8, the end not included. A minus sign is not read as part of the number, and the
// minimum is 0.
void text_candidates(const std::string& name, const InputValue& value, std::vector<SweepCandidate>& second) {
    std::optional<std::string> text = input_value_text(value);
    if (!text || text->size() > max_scanned_text || reads_as_assignments_or_formula(*text)) return;
    const std::string& s = *text;
    size_t taken = 0;
    size_t i = 0;
    while (i < s.size() && taken < text_numbers) {
        if (!is_digit(s[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < s.size() && is_digit(s[i])) ++i;
        size_t end = i;
        // No part of a decimal number counts.
        bool after_point = start > 0 && s[start - 1] == '.';
        bool before_fraction = end + 1 < s.size() && s[end] == '.' && is_digit(s[end + 1]);
        // "3.14" gives nothing: 3 has a fraction after it and 14 follows a point. In "take 5." the
        // 5 counts, as no digit follows the point. Runs of more than 6 digits are passed over,
        // which keeps the value exact in a double.
        if (end - start > max_digit_run || after_point || before_fraction) continue;
        double x = 0;
        for (size_t k = start; k < end; ++k) x = x * 10 + (s[k] - '0');
        SweepCandidate c;
        c.has_minimum = true;
        c.minimum = 0;
        c.name = name;
        c.value = x;
        c.text_number = TextNumber{s, start, end};
        // The value beside the number when its shortened text still reads as written: a tree cut
        // inside its brackets would leave them open in every title that names the number.
        const std::string shown = shorten_text(s, text_in_label);
        c.label = brackets_close(shown) ? fmt::format("the number {} in {} ({})", static_cast<int64_t>(x), name, shown)
                                        : fmt::format("the number {} in {}", static_cast<int64_t>(x), name);
        c.integer = true;
        second.push_back(std::move(c));
        ++taken;
    }
}

}  // namespace

// Specs made from a relation have no pack_input and give nothing here; neither does a value that
// cannot be coerced to the declared type.
std::optional<TypedInput> typed_input_of(const InputSpec& spec, const InputValue& value) {
    if (!spec.pack_input) return std::nullopt;
    Coerced read = coerce_input(*spec.pack_input, value);
    if (auto* typed = std::get_if<TypedInput>(&read)) return std::move(*typed);
    return std::nullopt;
}

// The pointer leads into the caller's vector and is valid only while that vector is unchanged.
// Null means that no spec has this symbol.
const InputSpec* spec_named(const std::vector<InputSpec>& specs, std::string_view name) {
    for (const InputSpec& spec : specs)
        if (spec.symbol == name) return &spec;
    return nullptr;
}

std::string input_label(const InputSpec& spec) { return spec.meaning.empty() ? spec.symbol : spec.meaning; }

// The first procedure with the key decides, even if it has no inputs; relations are looked at only
// when no procedure matches. An unknown key gives an empty list, and then no input becomes a
// candidate.
std::vector<InputSpec> input_specs(const Model& model, std::string_view key) {
    std::vector<InputSpec> specs;
    for (const Procedure& procedure : model.procedures) {
        if (procedure.key != key) continue;
        for (const ProcedureInput& input : procedure.inputs) {
            InputSpec spec;
            if (input.min) {
                spec.has_minimum = true;
                spec.minimum = input.min->value;
            }
            if (input.max) {
                spec.has_maximum = true;
                spec.maximum = input.max->value;
            }
            spec.pack_input = input;
            spec.symbol = input.symbol;
            spec.meaning = input.meaning;
            spec.type = input.type.empty() ? "number" : input.type;
            spec.unit = unit_of_kind(model, input.kind);
            spec.choices = spec.type == "boolean" ? std::vector<std::string>{"true", "false"} : input.choices;
            specs.push_back(std::move(spec));
        }
        return specs;
    }
    for (const Relation& relation : model.relations) {
        if (relation.key != key) continue;
        for (const RelationSymbol& symbol : relation.symbols) {
            InputSpec spec;
            // Only the flag is set; the minimum itself stays at the default of InputSpec, and both
            // signs are treated alike.
            if (symbol.sign == "nonnegative" || symbol.sign == "positive") spec.has_minimum = true;
            spec.symbol = symbol.name;
            spec.meaning = symbol.desc;
            spec.type = "number";
            spec.unit = unit_of_kind(model, symbol.kind);
            specs.push_back(std::move(spec));
        }
        break;
    }
    return specs;
}

// Splits text such as "3.5e2 m" into 350 and "m". Gives nothing when the text does not start with
// a number, when the value is not finite, or when what follows looks like arithmetic.
std::optional<std::pair<double, std::string>> split_number_unit(std::string_view raw) {
    // The typographic minus sign is turned into the ASCII hyphen first, because the scan below
    // knows only that one.
    std::string s = replace_all(text::trim(raw), "\u2212", "-");
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissa = i;
    bool digit = false;
    while (i < s.size() && (is_digit(s[i]) || s[i] == '.')) digit |= is_digit(s[i++]);
    if (i == mantissa || !digit) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t digits = j;
        while (j < s.size() && is_digit(s[j])) ++j;
        // An e belongs to the number only if digits follow it. In "5e3" it is the exponent; in
        // "5eV" the scan stays behind the 5 and "eV" is left as the unit.
        if (j > digits) i = j;
    }
    std::optional<double> x = parse_decimal_literal(std::string_view(s).substr(0, i));
    if (!x) return std::nullopt;
    std::string rest(text::trim(std::string_view(s).substr(i)));
    if (rest.empty()) {
        if (!std::isfinite(*x)) return std::nullopt;
        return std::pair{*x, std::string()};
    }
    // An operator or bracket after the number means an expression, not a unit: "10-4", "2^10" and
    // "3*x" are all turned down.
    if (!std::isfinite(*x) || std::string_view("(*+-/^").find(rest.front()) != std::string_view::npos)
        return std::nullopt;
    return std::pair{*x, std::move(rest)};
}

bool reads_as_assignments_or_formula(std::string_view text) {
    return read_assignments(text).has_value() || scan_logic_formula(text).has_value();
}

// A whole number that is also the name of a node probably picks that node, so sweeping it would
// make no sense: with an edge touching node "3", a number input of 3 is dropped. Candidates from
// integer, matrix and text inputs are kept whatever their value.
bool keeps_candidate_with_nodes(const std::vector<std::string>& node_names, const std::vector<InputSpec>& specs,
                                const SweepCandidate& candidate) {
    const InputSpec* spec = spec_named(specs, candidate.name);
    if (spec == nullptr || (spec->type != "number" && spec->type != "vector")) return true;
    std::optional<std::string> text = whole_number_text(candidate.value);
    if (!text) return true;
    return std::find(node_names.begin(), node_names.end(), *text) == node_names.end();
}

// Names come out once each, in the order they are first met. Only the first 200 edges of an input
// are read, which also bounds the linear search for duplicates.
std::vector<std::string> edge_node_names(const InputList& inputs, const std::vector<InputSpec>& specs) {
    std::vector<std::string> names;
    auto add = [&names](const std::string& name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    for (const auto& [name, value] : inputs) {
        const InputSpec* spec = spec_named(specs, name);
        if (spec == nullptr || spec->type != "edges") continue;
        std::optional<TypedInput> typed = typed_input_of(*spec, value);
        if (!typed || typed->kind() != TypedInput::Kind::Edges) continue;
        const auto& edges = std::get<std::vector<Edge>>(typed->value);
        for (size_t i = 0; i < std::min(edges.size(), max_edges_read); ++i) {
            add(edges[i].from);
            add(edges[i].to);
        }
    }
    return names;
}

std::vector<SweepCandidate> collect_candidates(const InputList& inputs, const std::vector<InputSpec>& specs,
                                               uint64_t evaluations_left) {
    std::vector<SweepCandidate> first, second, third;
    // Inputs without a spec and types not named here, such as boolean or edges, give no
    // candidates. Within a group the order of the request is kept.
    for (const auto& [name, value] : inputs) {
        const InputSpec* spec = spec_named(specs, name);
        if (spec == nullptr) continue;
        if (spec->type == "number") number_candidate(name, value, *spec, first);
        else if (spec->type == "integer") integer_candidate(name, value, *spec, first);
        else if (spec->type == "vector") vector_candidates(name, value, *spec, second);
        else if (spec->type == "matrix") matrix_candidates(name, value, *spec, third);
        else if (spec->type == "text") text_candidates(name, value, second);
    }
    std::vector<SweepCandidate> list = std::move(first);
    if (list.size() < max_candidates) {
        // Five plain numbers leave room for 5 more from the second group, nine leave room for 1,
        // and with none at all the limit of 8 applies.
        size_t added = std::min({max_candidates - list.size(), max_second_list_added, second.size()});
        list.insert(list.end(), std::make_move_iterator(second.begin()),
                    std::make_move_iterator(second.begin() + added));
    }
    if (list.empty()) list = std::move(third);
    // Still needed, because a request with more than ten plain numbers skips the block above.
    if (list.size() > max_candidates) list.resize(max_candidates);

    // Comes after the matrix fallback on purpose of order: if this filter empties the list, matrix
    // cells do not step in.
    std::vector<std::string> nodes = edge_node_names(inputs, specs);
    if (!nodes.empty())
        std::erase_if(list, [&](const SweepCandidate& c) { return !keeps_candidate_with_nodes(nodes, specs, c); });
    // One candidate for every ten evaluations left, and at least one: 35 left keep 3, while 119
    // left keep the full ten. The cut comes last, so dropped node numbers do not use up places.
    size_t keep = std::max<uint64_t>(1, evaluations_left / 10);
    if (list.size() > keep) list.resize(keep);
    return list;
}

}  // namespace tal
