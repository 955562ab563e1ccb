// The documented examples of question reading, each asked whole of the real model, as the ask box
// and tal-json's "ask" ask it: every row gives the outcome its example promises, through every
// stage at once, not one stage on inputs made for it. A row whose outcome a later ruling changed
// says so in its last column.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/description.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/json.hpp"
#include "tal/text.hpp"

namespace {

using tal::json::Value;

// One row of question_examples.tsv: the question, the outcome code, the capability (or "null"),
// the checks, and the ruling that changed the outcome, if any.
struct ExampleRow {
    size_t line = 0;
    std::string question;
    std::string outcome;
    std::string capability;
    std::vector<std::string> checks;
    std::string ruling;
};

// "\n", "\r", "\t", "\v", "\f" and "\\" in a cell stand for the characters, and "\uXXXX" for the
// character of that code point (the line breaks NEL, U+2028 and U+2029 among them); "{400 words}"
// style cells are built by the repeat rule below.
std::string unescaped(std::string_view cell) {
    std::string out;
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] != '\\' || i + 1 == cell.size()) {
            out += cell[i];
            continue;
        }
        const char next = cell[++i];
        if (next == 'u' && i + 4 < cell.size()) {
            tal::text::append_utf8(out, static_cast<char32_t>(std::stoul(std::string(cell.substr(i + 1, 4)), nullptr, 16)));
            i += 4;
            continue;
        }
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next == 'v' ? '\v' : next == 'f' ? '\f' : next;
    }
    return out;
}

// "repeat:N:TEXT" is TEXT written N times: the long questions of the length limits.
std::string question_of(const std::string& cell) {
    if (!cell.starts_with("repeat:")) return unescaped(cell);
    const size_t colon = cell.find(':', 7);
    const size_t times = std::stoul(cell.substr(7, colon - 7));
    const std::string piece = unescaped(cell.substr(colon + 1));
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    cells.push_back(line.substr(start));
    return cells;
}

std::vector<ExampleRow> example_rows() {
    std::vector<ExampleRow> rows;
    std::ifstream in(std::string(TAL_TEST_DATA) + "/question_examples.tsv");
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string> cells = cells_of(line);
        ExampleRow row;
        row.line = number;
        row.question = question_of(cells.at(0));
        row.outcome = cells.at(1);
        row.capability = cells.at(2);
        if (cells.size() > 3 && !cells[3].empty()) {
            size_t start = 0;
            const std::string& checks = cells[3];
            for (size_t at = checks.find(" && "); at != std::string::npos; at = checks.find(" && ", start)) {
                row.checks.push_back(checks.substr(start, at - start));
                start = at + 4;
            }
            row.checks.push_back(checks.substr(start));
        }
        if (cells.size() > 4) row.ruling = cells[4];
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string text_member(const Value& outcome, std::string_view name) {
    const Value* found = outcome.find(name);
    if (found == nullptr || found->is_null()) return "null";
    return found->is_string() ? found->text() : tal::json::write(*found);
}

// Two JSON values alike: numbers by the number they write (10 and 10.0 alike), texts byte for
// byte, lists item by item.
bool same_value(const Value& a, const Value& b) {
    if (a.is_number() && b.is_number()) return a.as_double() == b.as_double();
    if (a.is_string() && b.is_string()) return a.text() == b.text();
    if (a.is_array() && b.is_array()) {
        if (a.items().size() != b.items().size()) return false;
        for (size_t i = 0; i < a.items().size(); ++i)
            if (!same_value(a.items()[i], b.items()[i])) return false;
        return true;
    }
    return tal::json::write(a) == tal::json::write(b);
}

// One check of a row against the outcome; an empty text when it holds, else what was found.
//   input:NAME=JSON   the input was placed with this value (compared as written JSON)
//   no-input:NAME     the input was not placed
//   target=SYMBOL     the asked output ("null" for none)
//   message~TEXT      the message holds TEXT
//   no-message~TEXT   the message does not hold TEXT
//   answer~TEXT       the engine's answer, as JSON, holds TEXT
//   alternative=KEY   the alternatives offered hold KEY
std::string failed_check(const Value& outcome, const std::string& check) {
    const Value* inputs = outcome.find("inputs");
    auto input = [&](std::string_view name) -> const Value* {
        return inputs != nullptr && inputs->is_object() ? inputs->find(name) : nullptr;
    };
    if (check.starts_with("input:")) {
        const size_t eq = check.find('=');
        const std::string name = check.substr(6, eq - 6);
        const Value* placed = input(name);
        const Value want = *tal::json::parse(check.substr(eq + 1)).value;
        if (placed && same_value(*placed, want)) return "";
        return fmt::format("{} is {}", name, placed ? tal::json::write(*placed) : "nothing");
    }
    if (check.starts_with("no-input:")) {
        const Value* placed = input(check.substr(9));
        return placed ? fmt::format("{} is {}", check.substr(9), tal::json::write(*placed)) : "";
    }
    if (check.starts_with("target=")) {
        const std::string got = text_member(outcome, "target");
        return got == check.substr(7) ? "" : "target " + got;
    }
    if (check.starts_with("message~")) {
        const std::string got = text_member(outcome, "message");
        return got.find(check.substr(8)) != std::string::npos ? "" : "message " + got;
    }
    if (check.starts_with("no-message~")) {
        const std::string got = text_member(outcome, "message");
        return got.find(check.substr(11)) == std::string::npos ? "" : "message " + got;
    }
    if (check.starts_with("answer~")) {
        const std::string got = text_member(outcome, "answer");
        return got.find(check.substr(7)) != std::string::npos ? "" : "answer " + got;
    }
    if (check.starts_with("alternative=")) {
        const std::string got = text_member(outcome, "alternatives");
        return got.find('"' + check.substr(12) + '"') != std::string::npos ? "" : "alternatives " + got;
    }
    return "unknown check";
}

const tal::Model& model() { return talvio::model_registrations().front().entry(); }

TEST(QuestionExamples, EveryDocumentedExampleReadsWholeOnTheRealModel) {
    const std::vector<ExampleRow> rows = example_rows();
    ASSERT_FALSE(rows.empty());
    size_t rulings = 0;
    for (const ExampleRow& row : rows) {
        rulings += row.ruling.empty() ? 0 : 1;
        const Value outcome = tal::ask::read_question(model(), row.question);
        const std::string written = tal::json::write(outcome);
        SCOPED_TRACE(fmt::format("line {}: {:?}{}\n  {}", row.line, row.question.substr(0, 200),
                                 row.ruling.empty() ? "" : " (ruling: " + row.ruling + ")", written.substr(0, 1500)));
        EXPECT_EQ(text_member(outcome, "outcome"), row.outcome);
        if (row.capability != "-") {
            EXPECT_EQ(text_member(outcome, "capability"), row.capability);
        }
        for (const std::string& check : row.checks) EXPECT_EQ(failed_check(outcome, check), "") << check;
        // No input is ever placed without a value.
        if (const Value* inputs = outcome.find("inputs"); inputs && inputs->is_object()) {
            for (const auto& [name, value] : inputs->members())
                EXPECT_FALSE(value.is_string() && tal::text::trim(value.text()).empty()) << name << " placed empty";
        }
    }
    std::cout << fmt::format("{} examples, {} of them as a ruling changed them\n", rows.size(), rulings);
}

}  // namespace
