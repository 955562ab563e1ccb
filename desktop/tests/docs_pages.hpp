#pragma once
// The user documentation's pages as the docs tests read them: where they are, their lines and the
// rows of their Markdown tables with the heading each stands under, and the lists compared line by
// line.
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "process_helpers.hpp"
#include "tal/text.hpp"

namespace test {

inline fs::path docs_folder() { return fs::weakly_canonical(fs::path(TAL_TEST_DATA) / ".." / ".." / ".." / "docs"); }

struct DocLine {
    std::string heading;  // the last heading above the line, without its '#'s
    std::string text;     // trimmed
};

// The lines of the page outside fenced blocks, with the heading each stands under; the headings
// and the fences themselves are left out.
inline std::vector<DocLine> body_lines(std::string_view markdown) {
    std::vector<DocLine> out;
    std::string heading;
    bool fenced = false;
    for (const std::string& line : lines_of(std::string(markdown))) {
        const std::string_view text = tal::text::trim(line);
        if (text.starts_with("```")) {
            fenced = !fenced;
            continue;
        }
        if (fenced) continue;
        if (text.starts_with("#")) {
            heading = tal::text::trim(text.substr(text.find_first_not_of('#')));
            continue;
        }
        out.push_back(DocLine{heading, std::string(text)});
    }
    return out;
}

struct DocRow {
    std::string heading;  // the last heading above the table, without its '#'s
    std::vector<std::string> cells;
    std::vector<std::string> columns;  // the cells of the table's header row
};

inline bool is_rule_row(std::string_view line) {
    return line.find('-') != line.npos && line.find_first_not_of("|-: ") == line.npos;
}

// The cells of a table line, each trimmed.
inline std::vector<std::string> cells_of(std::string_view line) {
    std::vector<std::string> cells;
    std::string_view rest = line.substr(1);
    if (rest.ends_with('|')) rest.remove_suffix(1);
    for (size_t bar; (bar = rest.find('|')) != rest.npos; rest.remove_prefix(bar + 1))
        cells.emplace_back(tal::text::trim(rest.substr(0, bar)));
    cells.emplace_back(tal::text::trim(rest));
    return cells;
}

// The body rows of the pipe tables (a table's header row and the rule under it are left out), each
// cell trimmed. Fenced blocks are passed over.
inline std::vector<DocRow> table_rows(std::string_view markdown) {
    std::vector<DocRow> rows;
    std::vector<std::string> columns;
    const std::vector<DocLine> lines = body_lines(markdown);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i].text;
        if (!line.starts_with("|") || is_rule_row(line)) continue;
        if (i + 1 < lines.size() && is_rule_row(lines[i + 1].text)) {
            columns = cells_of(line);
            continue;
        }
        rows.push_back(DocRow{lines[i].heading, cells_of(line), columns});
    }
    return rows;
}

// The text inside a cell's first pair of backticks; empty when it has none.
inline std::string code_of(std::string_view cell) {
    const size_t open = cell.find('`');
    const size_t close = open == cell.npos ? cell.npos : cell.find('`', open + 1);
    return close == cell.npos ? std::string() : std::string(cell.substr(open + 1, close - open - 1));
}

// Every text inside a pair of backticks in the cell, in order.
inline std::vector<std::string> codes_of(std::string_view cell) {
    std::vector<std::string> codes;
    for (std::string code; !(code = code_of(cell)).empty();) {
        codes.push_back(std::move(code));
        cell.remove_prefix(cell.find('`', cell.find('`') + 1) + 1);
    }
    return codes;
}

// What keeps a documented list from being the program's: the program's lines it lacks, the lines
// it has that the program does not, and, when both hold the same lines, whether their order differs.
inline std::vector<std::string> list_differences(const std::vector<std::string>& program,
                                                 const std::vector<std::string>& documented) {
    std::vector<std::string> out;
    for (const std::string& line : program)
        if (std::find(documented.begin(), documented.end(), line) == documented.end())
            out.push_back("missing from the page: " + line);
    for (const std::string& line : documented)
        if (std::find(program.begin(), program.end(), line) == program.end())
            out.push_back("not in the program: " + line);
    if (out.empty() && program != documented) out.push_back("the page lists them in another order");
    return out;
}

// Lines one to a row, so that a failing comparison prints each difference on its own line.
inline std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

}  // namespace test
