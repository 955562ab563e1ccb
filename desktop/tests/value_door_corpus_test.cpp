// Every door that reads what a person wrote for an input must read it alike: a question, a solve
// request, the window's set step with its form, and the planner's set sentence. A corpus of value
// texts, made here from every input of every capability (its worked example written the ways people
// write values, and stray), goes through the four doors; a text that gives a value at one door and a
// refusal at another, two different values, or two different reasons fails the test. The texts that
// differ are printed grouped by the two doors that disagree.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/state.hpp"
#include "automation/perform.hpp"
#include "base/identity.hpp"
#include "compute.hpp"
#include "data/capability.hpp"
#include "intent/plan.hpp"
#include "planner_reports.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/json.hpp"
#include "tal/text.hpp"

namespace {

using tal::json::Value;

const tal::Model& model() { return talvio::model_registrations().front().entry(); }

const talvio::CapabilityData& worked_example(std::string_view key) {
    static std::map<std::string, talvio::CapabilityData, std::less<>> loaded;
    auto it = loaded.find(key);
    if (it == loaded.end()) it = loaded.emplace(std::string(key), *talvio::load_capability(key)).first;
    return it->second;
}

struct ValueText {
    std::string key;
    std::string symbol;
    std::string text;
};

// ---- the corpus ----

std::vector<std::string> list_items(std::string_view list) {
    std::vector<std::string> items;
    std::string current;
    for (char c : list) {
        if (c == '[' || c == ']' || c == '(' || c == ')' || c == ',' || c == ';' || c == ' ') {
            if (!current.empty()) items.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) items.push_back(std::move(current));
    return items;
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? std::string(separator) : std::string()) + items[i];
    return out;
}

std::string unsigned_number(std::string_view v) {
    return std::string(v.starts_with("-") || v.starts_with("+") ? v.substr(1) : v);
}

// The pieces of a symbol after each "_": "f" of N_f, "max" of mu_max.
std::vector<std::string> symbol_pieces(std::string_view symbol) {
    std::vector<std::string> pieces;
    size_t at = symbol.find('_');
    while (at != std::string_view::npos) {
        const size_t next = symbol.find('_', at + 1);
        pieces.emplace_back(
            symbol.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
        at = next;
    }
    return pieces;
}

// A number written plainly and the ways people stray from it.
std::vector<std::string> number_texts(const tal::ProcedureInput& input, const std::string& v) {
    const std::string u = unsigned_number(v);
    std::vector<std::string> t = {
        v, " " + v + " ", v + "\n", "\t" + v, "+" + u, "-" + u, "\u2212" + u, "\u2013" + u, "\uff0d" + u, "- " + u,
        // "%", units and brackets
        v + " %", v + "%", v + " percent", v + " mM", v + "mM", v + " (mM)", v + " [mM]", v + " nM", v + " M",
        v + " cM", v + " centimorgans", v + " (about)", v + " s", v + " kg",
        // exponents, grouping, fractions, magnitudes
        "1e 5", "1 e5", "1e- 5", "5e 1", "1e5", "2.5E-1", v + "e1", v + "_000", v + " 000", v + "\u2009000", v + ",5",
        v + ".5.5", "0. 5", v + "/2", "7/20", "3/0", v + "k", v + " thousand", v + "^2", v + "**2", v + "x10^3",
        v + "\u2074", v + " 4",
        // trailing words, marks and brackets
        v + " banana", v + " apples", "'" + v + "'", "\"" + v + "\"", "(" + v + ")", "[" + v + "]", "about " + v,
        "~" + v, v + " \u00b1 1", v + " to 20", v + " or less",
        // not numbers
        "abc", "inf", "nan", "-inf", "1e400", "1e-400", "0x10", "NaNe5", "!+percent-",
        // whole numbers written otherwise
        v + ".0", v + ".5", "3.00000000000000001", "1e3", "1,000", "1_000", "10_000"};
    // Marks of any kind before the value.
    for (std::string_view mark : {"\u2272 ", "\u2252 ", "\u2270 ", "\u226e ", ":= ", "-> ", "=> ", "== ", "\u27f6 ",
                                  "\u2014", "\u2014 ", "\u2a7d "})
        t.push_back(std::string(mark) + u);
    for (const std::string& piece : symbol_pieces(input.symbol)) {
        t.push_back(v + piece);
        t.push_back(v + " " + piece);
    }
    if (input.meaning.find(" in ") != std::string::npos) {
        // The unit the meaning names, glued on, after a blank and in brackets.
        const size_t at = input.meaning.rfind(" in ") + 4;
        const std::string unit = input.meaning.substr(at, input.meaning.find(' ', at) - at);
        t.insert(t.end(), {v + " " + unit, v + unit, v + " (" + unit + ")", v + " [" + unit + "]"});
    }
    return t;
}

std::vector<std::string> list_texts(const std::string& example) {
    std::vector<std::string> items = list_items(example);
    if (items.empty()) items = {"1", "2", "3"};
    const std::string a = items.front();
    std::vector<std::string> rest(items.begin() + 1, items.end());
    const std::string commas = joined(items, ", ");
    const std::string canonical = "[" + commas + "]";
    std::vector<std::string> t = {
        canonical, example, joined(items, " "), commas, joined(items, ","), joined(items, ";"), joined(items, "; "),
        joined(items, "\t"), joined(items, "\n"), joined(items, " \n "), "(" + commas + ")", " " + canonical + " ",
        canonical + "\n", "\n" + joined(items, " ") + "\n",
        // empty items and mixed separators
        "[" + a + ",," + joined(rest, ",") + "]", "[" + commas + ",]", "[" + a + ", , " + joined(rest, ", ") + "]",
        "[" + a + ";;" + joined(rest, ";") + "]", "[," + commas + "]", "[" + a + " " + joined(rest, ", ") + "]",
        "[" + a + "\n" + joined(rest, ", ") + "]", "[" + commas + "; " + a + "]",
        // items written otherwise
        "[" + a + "/1, " + joined(rest, ", ") + "]", "[3/20, 3/5, 7/20]", "[" + a + "%, " + joined(rest, ", ") + "]",
        "[" + a + "_0, " + joined(rest, ", ") + "]", "[1e 5, " + joined(rest, ", ") + "]",
        "[\u2212" + a + ", " + joined(rest, ", ") + "]", "[\u2013" + a + ", " + joined(rest, ", ") + "]",
        "[" + a + ", x, " + joined(rest, ", ") + "]", "[" + a + ", inf, " + joined(rest, ", ") + "]",
        "[" + a + ", 1e400, " + joined(rest, ", ") + "]", "[" + a + ", 1,5, " + joined(rest, ", ") + "]",
        // around the list
        canonical + " thousand", canonical + " mM", "\uff0d" + canonical + "M NaNe5", "[" + commas, commas + "]",
        "[" + canonical + "]", canonical + " [1]", "{" + commas + "}", "<" + commas + ">",
        // pasted: an empty cell between two tabs; a mark before the list
        joined(items, "\t\t"), a + "\t\t" + joined(rest, "\t"), "\u2248 " + canonical, ":= " + canonical};
    return t;
}

std::vector<std::string> matrix_texts(const std::string& example) {
    // The rows of the example ("1 2; 3 4" or "[[1, 2], [3, 4]]"), each its numbers.
    std::vector<std::vector<std::string>> rows;
    std::string row;
    size_t depth = 0;
    for (char c : example) {
        depth += c == '[' ? 1 : 0;
        const bool ends = (c == ']' && depth == 2) || (c == ';' && depth <= 1);
        if (ends) {
            if (!list_items(row).empty()) rows.push_back(list_items(row));
            row.clear();
        } else {
            row += c;
        }
        depth -= c == ']' && depth > 0 ? 1 : 0;
    }
    if (!list_items(row).empty()) rows.push_back(list_items(row));
    if (rows.empty()) rows = {{"0", "1"}, {"1", "0"}};
    std::vector<std::string> bracketed, blanks, commas;
    for (const auto& row : rows) {
        bracketed.push_back("[" + joined(row, ", ") + "]");
        blanks.push_back(joined(row, " "));
        commas.push_back(joined(row, ", "));
    }
    const std::string canonical = "[" + joined(bracketed, ", ") + "]";
    return {canonical,
            example,
            " " + canonical + "\n",
            joined(blanks, "\n"),
            joined(blanks, "; "),
            joined(commas, "\n"),
            joined(commas, ";\n"),
            joined(bracketed, "\n"),
            "[" + joined(bracketed, ",\n") + "]",
            joined(blanks, "\n\n"),
            joined(blanks, "\r\n"),
            "\n" + joined(blanks, "\n") + "\n",
            "[" + joined(bracketed, " ") + "]",
            joined(blanks, "\n") + " thousand",
            "[[" + joined(rows.front(), ",,") + "]]",
            "[" + joined(bracketed, ", ")};
}

std::vector<std::string> choice_texts(const tal::ProcedureInput& input) {
    std::vector<std::string> t;
    for (const std::string& c : input.choices) {
        std::string spaced = c, hyphened = c;
        std::replace(spaced.begin(), spaced.end(), '_', ' ');
        std::replace(hyphened.begin(), hyphened.end(), '_', '-');
        t.insert(t.end(), {c, tal::text::to_ascii_lower(c), tal::text::to_ascii_upper(c), " " + c + " ", c + "\n",
                           spaced, hyphened, "'" + c + "'", c + " " + c, "un-" + c, "[" + c + "]"});
    }
    t.insert(t.end(), {"!+percent-", "default", "x", "un-rooted", "bias corrected"});
    // A choice after a mark, and with a character that cannot be seen inside it.
    for (const std::string& c : input.choices)
        t.insert(t.end(), {"\u2260 " + c, "\u2248 " + c, "~ " + c, "about " + c});
    return t;
}

std::vector<std::string> text_texts(const tal::ProcedureInput& input, const std::string& v) {
    std::string lower = tal::text::to_ascii_lower(v);
    std::vector<std::string> t = {v,     " " + v + " ", v + "\n",      "\n" + v,    v + "\r\n",   "\t" + v + "\t",
                                  lower, "'" + v + "'", "[" + v + "]", v + " " + v, v + ", " + v, v + " 5"};
    if (v.size() > 2) t.push_back(v.substr(0, 2) + " " + v.substr(2));
    if (v.find(' ') != std::string::npos) {
        std::string commas, lines;
        for (char c : v) commas += c == ' ' ? std::string(", ") : std::string(1, c);
        for (char c : v) lines += c == ' ' ? '\n' : c;
        t.insert(t.end(), {commas, lines});
    }
    if (v.starts_with("(")) {
        // A tree: blanks where Newick allows them, and inside a name or a branch length.
        std::string spaced, inside;
        for (char c : v) spaced += c == ',' ? std::string(", ") : std::string(1, c);
        bool done = false;
        for (size_t i = 0; i < v.size(); ++i) {
            inside += v[i];
            if (!done && v[i] == ':' && i + 1 < v.size() && tal::text::is_digit(v[i + 1])) {
                inside += v[i + 1];
                inside += " 5";
                ++i;
                done = true;
            }
        }
        t.insert(t.end(), {spaced, inside, v + ";", v + ";\n", "((A:2 5,B:1):4,(C:3,D:5):2)"});
    }
    (void)input;
    return t;
}

std::vector<std::string> pedigree_texts(const std::string& v) {
    std::vector<std::string> pairs = list_items(v);
    std::vector<std::string> arrows;
    for (std::string p : pairs) {
        const size_t dash = p.find('-');
        if (dash != std::string::npos) p.replace(dash, 1, "->");
        arrows.push_back(p);
    }
    const std::string commas = joined(pairs, ", ");
    return {v,
            "[" + commas + "]",
            commas,
            joined(pairs, "; "),
            joined(pairs, "\n"),
            " [" + commas + "] ",
            "[" + commas + "]\n",
            "[" + joined(arrows, ", ") + "]",
            "[" + pairs.front() + ",, " + joined(std::vector<std::string>(pairs.begin() + 1, pairs.end()), ", ") + "]",
            "[" + commas + ",]",
            "[" + commas,
            "[" + joined(pairs, " , ") + "]"};
}

std::vector<ValueText> corpus() {
    std::vector<ValueText> all;
    for (const tal::Procedure& procedure : model().procedures) {
        const talvio::CapabilityData& data = worked_example(procedure.key);
        for (const tal::ProcedureInput& input : procedure.inputs) {
            std::string example;
            for (const talvio::FormInput& in : data.inputs)
                if (in.symbol == input.symbol) example = in.example_value;
            if (example.empty()) continue;
            std::vector<std::string> texts;
            const std::string& type = input.type;
            if (type.empty() || type == "number" || type == "integer") texts = number_texts(input, example);
            else if (type == "vector") texts = list_texts(example);
            else if (type == "matrix") texts = matrix_texts(example);
            else if (type == "choice") texts = choice_texts(input);
            else if (type == "edges") texts = pedigree_texts(example);
            else texts = text_texts(input, example);
            std::sort(texts.begin(), texts.end());
            texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
            for (std::string& text : texts) all.push_back({procedure.key, input.symbol, std::move(text)});
        }
    }
    return all;
}

// ---- the doors ----

// What a door made of a text: a value, given as the outcome of solving the value it read, or the
// reason it refused the text.
struct DoorResult {
    bool valued = false;
    std::string outcome;
    std::string reason;
    // The text cannot come through this door: a sentence is one line, so a value with a line break
    // inside it is no planner text.
    bool absent = false;
};

Value solve_request(const ValueText& t, const Value& written) {
    Value inputs = Value::object();
    for (const talvio::FormInput& in : worked_example(t.key).inputs) {
        if (in.symbol == t.symbol) inputs.add(in.symbol, written);
        else if (!in.example_value.empty()) inputs.add(in.symbol, Value::string(in.example_value));
    }
    Value request = Value::object();
    request.add("key", Value::string(t.key));
    request.add("inputs", std::move(inputs));
    return request;
}

Value solved(const Value& request) {
    return *tal::json::parse(tal::solve_json(model(), tal::json::write(request))).value;
}

std::string member_text(const Value& value, std::string_view member) {
    const Value* found = value.is_object() ? value.find(member) : nullptr;
    return found && found->is_string() ? found->text() : std::string();
}

// The reason of a refusal without the input's name in front and the final period, as each door
// frames it its own way.
std::string reason_of(std::string message, std::string_view symbol) {
    if (message.starts_with(fmt::format("{}: ", symbol))) message.erase(0, symbol.size() + 2);
    while (!message.empty() && message.back() == '.') message.pop_back();
    return message;
}

DoorResult result_of(const Value& outcome, std::string_view symbol) {
    if (member_text(outcome, "outcome") == "SOLVED") return {true, tal::json::write(outcome), {}};
    return {false, {}, reason_of(member_text(outcome, "message"), symbol)};
}

DoorResult through_solve(const ValueText& t) {
    return result_of(solved(solve_request(t, Value::string(t.text))), t.symbol);
}

// The head of the capability's documented question, then its worked example as "symbol = value"
// pairs in the documented order, the text written in its input's place.
std::string question(const ValueText& t) {
    const talvio::CapData* documented = talvio::find_cap_data(talvio::model_id, t.key);
    const std::string& asked = documented ? documented->question : tal::ask::find_procedure(model(), t.key)->name;
    std::string text = asked.substr(0, asked.find(':')) + ":";
    const char* separator = " ";
    for (const talvio::FormInput& in : worked_example(t.key).inputs) {
        if (in.symbol != t.symbol && in.example_value.empty()) continue;
        text += fmt::format("{}{} = {}", separator, in.symbol, in.symbol == t.symbol ? t.text : in.example_value);
        separator = ", ";
    }
    return text;
}

DoorResult through_question(const ValueText& t) {
    const Value reading = tal::ask::read_question(model(), question(t));
    if (member_text(reading, "outcome") != "SOLVED")
        return {false, {}, reason_of(member_text(reading, "message"), t.symbol)};
    const Value* request = reading.find("request");
    if (!request) return {false, {}, "answered without a request"};
    return result_of(solved(*request), t.symbol);
}

DoorResult through_form(const ValueText& t) {
    static talvio::App app = [] {
        talvio::App made;
        made.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
        return made;
    }();
    talvio::CapabilityPage page;
    page.key = t.key;
    page.data = worked_example(t.key);
    app.view = std::move(page);
    const talvio::ActionContext ctx{1200, 800, 1.0f, [](float, float) {}};
    const auto set = talvio::perform_action(app, ctx, talvio::act::Set{t.symbol, t.text, std::nullopt});
    if (!set) return {false, {}, reason_of(set.error().message, t.symbol)};
    const talvio::CapabilityData& data = app.page()->data;
    const talvio::Answer answer = talvio::compute_capability(talvio::model_registrations().front(),
                                                             {data.key, data.inputs, data.target});
    if (!answer.solved) return {false, {}, reason_of(answer.message, t.symbol)};
    return result_of(solved(*tal::json::parse(answer.request_text).value), t.symbol);
}

DoorResult through_planner(const ValueText& t) {
    static std::map<std::string, Value, std::less<>> reports;
    auto report = reports.find(t.key);
    if (report == reports.end()) report = reports.emplace(t.key, talvio::planner_test::page_report(t.key)).first;
    const std::string sentence = fmt::format("set {} to {}", t.symbol, t.text);
    if (tal::text::trim(sentence).find_first_of("\n\r") != std::string_view::npos) return {false, {}, {}, true};
    const talvio::PlanResult plan = talvio::plan_sentence(sentence, report->second);
    if (const auto* message = std::get_if<std::string>(&plan)) return {false, {}, reason_of(*message, t.symbol)};
    const auto& actions = std::get<talvio::Plan>(plan).actions;
    std::string planned;
    for (const talvio::Action& action : actions) {
        const auto* set = std::get_if<talvio::act::Set>(&action);
        if (set && set->input == t.symbol && actions.size() == 1) {
            const std::string text = set->unit ? set->value + " " + *set->unit : set->value;
            return result_of(solved(solve_request(t, Value::string(text))), t.symbol);
        }
        planned += (planned.empty() ? "" : "; ") + talvio::describe_action(action);
    }
    return {false, {}, "planned: " + planned};
}

// A door may say where the value stands: "Km = 5 6: " in front of the reason, or the text it
// took quoted after the input's name in a capability's refusal ("seq: 'AT GC' must be ...").
std::string without_quoted_value(const std::string& reason, std::string_view symbol) {
    const std::string named = fmt::format("{}: '", symbol);
    const size_t at = reason.find(named);
    if (at == std::string::npos) return reason;
    // The quote ends at a "' " before the next word.
    for (size_t end = reason.find("' ", at + named.size()); end != std::string::npos; end = reason.find("' ", end + 1))
        if (end + 2 < reason.size() && tal::text::is_ascii_letter(reason[end + 2]))
            return reason.substr(0, at) + std::string(symbol) + " " + reason.substr(end + 2);
    return reason;
}

bool holds(const std::string& framed, const std::string& reason, std::string_view symbol) {
    if (framed.find(reason) != std::string::npos) return true;
    return without_quoted_value(framed, symbol).find(without_quoted_value(reason, symbol)) != std::string::npos;
}

// Two refusals agree when one door's reason holds the other's, or both hold the reason `solve`
// gives, which is the reader's own with nothing around it: a door may say where the value stands
// and frame the reason, never give another.
bool agree(const DoorResult& a, const DoorResult& b, const DoorResult& reader, std::string_view symbol) {
    if (a.absent || b.absent) return true;
    if (a.valued != b.valued) return false;
    if (a.valued) return a.outcome == b.outcome;
    if (a.reason.empty() || b.reason.empty()) return false;
    if (holds(a.reason, b.reason, symbol) || holds(b.reason, a.reason, symbol)) return true;
    return !reader.valued && !reader.reason.empty() && holds(a.reason, reader.reason, symbol) &&
           holds(b.reason, reader.reason, symbol);
}

std::string shown(const DoorResult& r) {
    if (!r.valued) return "refused: " + r.reason;
    const Value outcome = *tal::json::parse(r.outcome).value;
    const Value* value = outcome.find("value");
    return "value " + (value ? tal::json::write(*value) : std::string("?"));
}

constexpr const char* door_names[] = {"question", "solve", "form", "planner"};

// The texts two doors still read differently, each with the pairs of doors that differ on it. One
// kind is left: a stop word before the next "symbol =", which a question may pass over as prose
// ("C = 80 the, R = 20") where the other doors refuse it; the question is refused all the same,
// for the words it lacks. The file only
// shrinks: a text or pair not in it fails the test, and so does one in it that the doors now read
// alike, so a door mended takes its rows out. Two values for one text is never a row: no door may
// read a text silently otherwise than solving it.
const std::string known_file = std::string(TAL_TEST_DATA) + "/value_doors_differing.txt";

std::string known_line(const ValueText& t, const std::string& pairs) {
    return fmt::format("{}\t{}\t{}\t{}", t.key, t.symbol, tal::json::write(Value::string(t.text)), pairs);
}

std::set<std::string> known_differences() {
    std::set<std::string> lines;
    std::ifstream in(known_file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() != '#') lines.insert(line);
    return lines;
}

TEST(ValueDoorCorpus, EveryDoorReadsEveryTextAlike) {
    const std::vector<ValueText> texts = corpus();
    ASSERT_GT(texts.size(), 3000u);
    const std::set<std::string> known = known_differences();
    std::map<std::pair<int, int>, std::vector<std::string>> differing;
    std::set<std::string> seen;
    std::vector<std::string> two_values;
    size_t texts_differing = 0;
    const bool show_all = std::getenv("TALVIO_SHOW_DOOR_DIFFERENCES") != nullptr;
    for (const ValueText& t : texts) {
        const DoorResult results[] = {through_question(t), through_solve(t), through_form(t), through_planner(t)};
        std::string pairs;
        std::vector<std::string> lines;
        for (int a = 0; a < 4; ++a) {
            for (int b = a + 1; b < 4; ++b) {
                if (agree(results[a], results[b], results[1], t.symbol)) continue;
                if (results[a].valued && results[b].valued)
                    two_values.push_back(
                        fmt::format("{} {} = {:?}: {} and {}", t.key, t.symbol, t.text, door_names[a], door_names[b]));
                pairs += fmt::format("{}{}/{}", pairs.empty() ? "" : " ", door_names[a], door_names[b]);
                lines.push_back(fmt::format("{} {} = {:?}\n      {}: {}\n      {}: {}", t.key, t.symbol, t.text,
                                            door_names[a], shown(results[a]), door_names[b], shown(results[b])));
            }
        }
        if (pairs.empty()) continue;
        ++texts_differing;
        const std::string line = known_line(t, pairs);
        seen.insert(line);
        // Set TALVIO_SHOW_DOOR_DIFFERENCES to see every difference in full, the known ones too.
        if (known.contains(line) && !show_all) continue;
        size_t i = 0;
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                if (!agree(results[a], results[b], results[1], t.symbol)) differing[{a, b}].push_back(lines[i++]);
    }
    std::vector<std::string> mended;
    for (const std::string& line : known)
        if (!seen.contains(line)) mended.push_back(line);

    std::string report = fmt::format("{} texts, {} read differently by two doors, {} of them known\n", texts.size(),
                                     texts_differing, known.size() - mended.size());
    std::cout << report;
    for (const auto& [pair, lines] : differing) {
        report += fmt::format("{} and {} differ on {} texts not known to differ:\n", door_names[pair.first],
                              door_names[pair.second], lines.size());
        // Enough of each to see every kind of difference; the count says how many there are.
        const size_t shown_per_pair = show_all ? lines.size() : 300;
        for (size_t i = 0; i < lines.size() && i < shown_per_pair; ++i) report += "  " + lines[i] + "\n";
        if (lines.size() > shown_per_pair) report += fmt::format("  ... and {} more\n", lines.size() - shown_per_pair);
    }
    EXPECT_TRUE(differing.empty()) << report;
    EXPECT_TRUE(two_values.empty()) << "texts read as two different values:\n"
                                    << fmt::format("{}", fmt::join(two_values, "\n"));
    EXPECT_TRUE(mended.empty()) << "read alike now, take these rows out of " << known_file << ":\n"
                                << fmt::format("{}", fmt::join(mended, "\n"));
    // Writes the file anew from what the doors give, for a change that mends or moves differences.
    if (const char* out = std::getenv("TALVIO_WRITE_DOOR_DIFFERENCES")) {
        std::ofstream file(out);
        file << "# key, symbol, the text as a JSON string, the doors that read it differently; tab-separated.\n"
                "# Written by value_door_corpus_test with TALVIO_WRITE_DOOR_DIFFERENCES=<file>; only shrinks.\n";
        for (const std::string& line : seen) file << line << '\n';
    }
}

}  // namespace
