// Every door that reads what a person wrote for an input must read it alike, in every wording it
// reads: a question (after each of its carriers, by the input's meaning, in its documented
// question's slot), a solve request, the window's set step with its form, and the planner's set
// sentences. A corpus of value texts, made here from every input of every capability (its worked
// example written the ways people write values, and stray), goes through every wording; a text that
// gives a value at one and a refusal at another, two different values, or two different reasons
// fails the test. The texts that differ are printed grouped by the two wordings that disagree.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <map>
#include <optional>
#include <ranges>
#include <tuple>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state.hpp"
#include "automation/perform.hpp"
#include "base/identity.hpp"
#include "compute.hpp"
#include "data/capability.hpp"
#include "intent/plan.hpp"
#include "intent/set.hpp"
#include "intent/words.hpp"
#include "planner_reports.hpp"
#include "tal/ask/question_reader.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/engine/value_marks.hpp"
#include "tal/engine/value_text.hpp"
#include "tal/json.hpp"
#include "tal/lexicon.hpp"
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
    // Every door must refuse the text: an empty line inside a column, made by any line break, or a
    // mark glued inside a value of several parts. Doors that agree on reading it are all wrong.
    bool must_refuse = false;
    // Texts written for the capability's other inputs in place of the worked example's: a tree
    // whose leaves are named as the sentence's closing words, beside taxa that name them.
    std::vector<std::pair<std::string, std::string>> beside = {};
};

// Every Unicode line break, CR LF among them.
const std::vector<std::string> line_breaks = {"\n", "\r\n", "\r", "\v", "\f", "\u0085", "\u2028", "\u2029"};

// Names that are words without meaning, articles and "one": a value holds them as names.
const std::vector<std::string> word_names = {"Ty", "the", "one", "Now", "please", "a", "An", "thanks"};

// The text with each name of a tree or a pedigree (a run of letters after "(", "[", "," or a blank,
// or before "-") replaced by the next of `names`.
std::string renamed(std::string_view text, const std::vector<std::string>& names) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size();) {
        const bool starts = tal::text::is_ascii_letter(text[i]) &&
                            (i == 0 || std::string_view("([, -").find(text[i - 1]) != std::string_view::npos);
        if (!starts) {
            out += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && tal::text::is_ascii_letter(text[end])) ++end;
        out += names[next++ % names.size()];
        i = end;
    }
    return out;
}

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
    // Marks of any kind before the value: comparisons and estimates of every Unicode form, arrows,
    // dashes, and marks made with "=" or ":".
    for (std::string_view mark :
         {"\u2272 ", "\u2252 ", "\u2270 ", "\u226e ", ":= ",     "-> ",     "=> ",        "== ",      "\u27f6 ",
          "\u2014",  "\u2014 ", "\u2a7d ", "\u2245 ", "\u2243 ", "\u223c ", "\u2248 ",    "\u2192 ",  "\u21d2 ",
          "\u2190 ", "\u21a6 ", "\u2265 ", "\u2264 ", "< ",      "> ",      "!= ",        "<> ",      "\u00b1 ",
          "\u2260 ", "\u2013 ", "\u2015 ", "=: ",     "=~ ",     "\u2254 ", "at around ", "of about "})
        t.push_back(std::string(mark) + u);
    // A character that cannot be seen, inside the number or before it: a soft hyphen, a zero-width
    // space, a word joiner and a byte order mark.
    for (std::string_view unseen : {"\u00ad", "\u200b", "\u2060", "\ufeff"}) {
        t.push_back("1" + std::string(unseen) + "20");
        t.push_back(std::string(unseen) + u);
        if (u.size() > 1) t.push_back(u.substr(0, 1) + std::string(unseen) + u.substr(1));
    }
    // Every word of the reader's table of magnitudes, in each of its forms.
    for (const tal::MagnitudeWord& magnitude : tal::magnitude_words()) {
        t.push_back(v + " " + std::string(magnitude.word));
        if (!magnitude.plural.empty())
            t.insert(t.end(), {v + " " + std::string(magnitude.plural), v + " in " + std::string(magnitude.plural)});
    }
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
        // a line of White_Space other than blanks inside the column: no-break, em and ideographic spaces
        joined(items, "\n\u00a0\n"), joined(items, "\n\u2003\n"), joined(items, "\r\n\u3000\r\n"),
        joined(items, "\t\u00a0\t"),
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
        // commas without blanks, where one before three digits may group thousands, and where none can
        "[100,200,300]", "[1,000,2,500]", "1,200,300", "[1,10,100,1000]", "[10,20,3000]", "[0.5,0.25]",
        "[2400,1100,650,3000]", "[1100,650]", "[1200,850,400]", "[0,250,0,500]", "[0,250,1,500]", "[1,000,000]",
        // around the list
        canonical + " thousand", canonical + " mM", "\uff0d" + canonical + "M NaNe5", "[" + commas, commas + "]",
        "[" + canonical + "]", canonical + " [1]", "{" + commas + "}", "<" + commas + ">",
        // pasted: an empty cell between two tabs; a mark before the list
        joined(items, "\t\t"), a + "\t\t" + joined(rest, "\t"), "\u2248 " + canonical, ":= " + canonical,
        "-> " + canonical, "\u2252 " + canonical, "at around " + canonical};
    // A column parted by every line break.
    for (const std::string& line_break : line_breaks) t.push_back(joined(items, line_break));
    // Numbered lines, as a list pasted from a document is numbered.
    std::string numbered, bracketed_numbers;
    for (size_t i = 0; i < items.size(); ++i) {
        numbered += fmt::format("{}{}. {}", i ? "\n" : "", i + 1, items[i]);
        bracketed_numbers += fmt::format("{}{}) {}", i ? "\n" : "", i + 1, items[i]);
    }
    t.insert(t.end(), {numbered, bracketed_numbers});
    // A dash or a minus sign of another kind before an item, and a character that cannot be seen
    // inside one.
    if (!rest.empty()) {
        const std::vector<std::string> after(rest.begin() + 1, rest.end());
        const std::string tail = after.empty() ? "" : ", " + joined(after, ", ");
        for (std::string_view dash : {"\u2014", "\u2212", "\u2013"})
            t.push_back("[" + a + ", " + std::string(dash) + unsigned_number(rest.front()) + tail + "]");
    }
    for (std::string_view unseen : {"\u00ad", "\u200b", "\u2060", "\ufeff"})
        t.push_back("[" + a.substr(0, 1) + std::string(unseen) + a.substr(1) + ", " + joined(rest, ", ") + "]");
    return t;
}

std::vector<std::string> matrix_texts(const std::string& example);

// Every mark of one character the lexicon knows that compares or estimates, and arithmetic that is no
// sign: glued to a name inside a value of several parts, each is refused naming it.
std::vector<std::string> glued_marks() {
    const std::span<const std::string_view> listed = tal::lexicon::listed_words(tal::lexicon::comparing_marks);
    std::vector<std::string> marks(listed.begin(), listed.end());
    marks.insert(marks.end(), {"\u00d7", "\u00f7", "/", "^"});
    return marks;
}

// The texts every door must refuse, for an input of the type and worked example: a column with an
// empty line made by each line break, doubled; a mark glued inside each value of several parts.
std::vector<std::string> refused_texts(const tal::ProcedureInput& input, const std::string& example) {
    std::vector<std::string> t;
    const std::string& type = input.type;
    if (type == "vector" || type == "matrix") {
        std::vector<std::string> lines;
        if (type == "vector") {
            lines = list_items(example);
        } else {
            for (std::string_view row : {std::string_view(example)}) {
                std::string current;
                size_t depth = 0;
                for (char c : row) {
                    depth += c == '[' ? 1 : 0;
                    if ((c == ']' && depth == 2) || (c == ';' && depth <= 1)) {
                        if (!list_items(current).empty()) lines.push_back(joined(list_items(current), " "));
                        current.clear();
                    } else {
                        current += c;
                    }
                    depth -= c == ']' && depth > 0 ? 1 : 0;
                }
                if (!list_items(current).empty()) lines.push_back(joined(list_items(current), " "));
            }
        }
        if (lines.size() < 2) lines = {"1", "2", "3"};
        for (const std::string& line_break : line_breaks) t.push_back(joined(lines, line_break + line_break));
        if (type == "vector") {
            const std::vector<std::string> items = list_items(example);
            if (items.size() >= 2)
                t.push_back("[" + items[0] + ", ~" +
                            joined(std::vector<std::string>(items.begin() + 1, items.end()), ", ") + "]");
        }
        return t;
    }
    if (type == "edges") {
        const std::vector<std::string> pairs = list_items(example);
        if (pairs.size() < 2) return t;
        const std::string rest = joined(std::vector<std::string>(pairs.begin() + 1, pairs.end()), ", ");
        const size_t dash = pairs[0].find('-');
        for (std::string_view mark : glued_marks()) {
            t.push_back("[" + std::string(mark) + pairs[0] + ", " + rest + "]");
            if (dash != std::string::npos)
                t.push_back("[" + pairs[0].substr(0, dash) + std::string(mark) + pairs[0].substr(dash) + ", " + rest +
                            "]");
        }
        return t;
    }
    if (type == "text") {
        // Taxa, several sequences, leaf states: a mark before the second part; a tree: before a leaf.
        if (const size_t blank = example.find(' '); blank != std::string::npos)
            for (std::string_view mark : glued_marks())
                t.push_back(example.substr(0, blank + 1) + std::string(mark) + example.substr(blank + 1));
        if (example.starts_with("(")) {
            const size_t comma = example.find(',');
            if (comma != std::string::npos) t.push_back(example.substr(0, comma + 1) + "~" + example.substr(comma + 1));
            // Words that close a sentence, or a slip of one, where the tree's reader takes them for its
            // root's label; words of doubt before the tree.
            t.insert(t.end(), {example + " ta", example + " plss", example + " thankyou", example + "please",
                               example + " thank you", "maybe " + example, "like " + example});
            // The thanks phrases the docs list, whole: none leaves its first word as the root's label.
            for (std::string_view phrase : tal::lexicon::listed_words(tal::lexicon::thanks_phrases))
                t.push_back(example + " " + std::string(phrase));
        }
    }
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
    std::vector<std::string> by_line_break;
    for (const std::string& line_break : line_breaks) by_line_break.push_back(joined(blanks, line_break));
    std::vector<std::string> t = {
        canonical, example, " " + canonical + "\n", joined(blanks, "\n"), joined(blanks, "; "), joined(commas, "\n"),
        joined(commas, ";\n"), joined(bracketed, "\n"), "[" + joined(bracketed, ",\n") + "]", joined(blanks, "\n\n"),
        joined(blanks, "\r\n"), "\n" + joined(blanks, "\n") + "\n", joined(blanks, "\n\u00a0\n"),
        joined(blanks, "\n\u3000\u3000\n"), joined(blanks, "\n\u2003\n"), "[" + joined(bracketed, " ") + "]",
        joined(blanks, "\n") + " thousand", "[[" + joined(rows.front(), ",,") + "]]", "[" + joined(bracketed, ", "),
        // commas without blanks, one of which may group thousands
        "[[0,1,000],[1,000,0]]",
        // numbered lines, and a character that cannot be seen inside a number
        [&] {
            std::string numbered;
            for (size_t i = 0; i < blanks.size(); ++i)
                numbered += fmt::format("{}{}. {}", i ? "\n" : "", i + 1, blanks[i]);
            return numbered;
        }(),
        "[[" + rows.front().front().substr(0, 1) + "\u200b" + rows.front().front().substr(1) + ", " +
            joined(std::vector<std::string>(rows.front().begin() + 1, rows.front().end()), ", ") + "]" +
            (rows.size() > 1 ? ", " + joined(std::vector<std::string>(bracketed.begin() + 1, bracketed.end()), ", ")
                             : "") +
            "]"};
    t.insert(t.end(), by_line_break.begin(), by_line_break.end());
    return t;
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
        t.insert(t.end(),
                 {"\u2260 " + c, "\u2248 " + c, "~ " + c, "about " + c, "\u2252 " + c, ":= " + c, "-> " + c,
                  "at around " + c, c.substr(0, 1) + "\u200b" + c.substr(1), c.substr(0, 1) + "\u00ad" + c.substr(1)});
    return t;
}

std::vector<std::string> text_texts(const tal::ProcedureInput& input, const std::string& v) {
    std::string lower = tal::text::to_ascii_lower(v);
    std::vector<std::string> t = {v,     " " + v + " ", v + "\n",      "\n" + v,    v + "\r\n",   "\t" + v + "\t",
                                  lower, "'" + v + "'", "[" + v + "]", v + " " + v, v + ", " + v, v + " 5"};
    if (v.size() > 2) t.push_back(v.substr(0, 2) + " " + v.substr(2));
    // Words after the value in brackets, and a character that cannot be seen inside it.
    t.insert(t.end(), {v + " (the child)", v.substr(0, 1) + "\u200b" + v.substr(1),
                       v.substr(0, 1) + "\u00ad" + v.substr(1), "\ufeff" + v});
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
        t.insert(t.end(), {spaced, inside, v + ";", v + ";\n", "((A:2 5,B:1):4,(C:3,D:5):2)",
                           // text after the tree, as a program writes it
                           v + "; // best tree", v + " // best tree", v + ";\n// best tree"});
    }
    // Names that are words without meaning, articles and "one": in a tree its leaves, in taxa the
    // value's own words after and before it, which a value holds as any name.
    if (v.starts_with("(")) {
        t.push_back(renamed(v, word_names));
    } else if (input.meaning.find("taxa") != std::string::npos) {
        t.insert(t.end(), {v + " the", v + " one", "one " + v, v + " a", v + " An"});
    }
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
    // A pair joined by a dash of another kind, and the numbering of pasted lines.
    std::vector<std::string> dashes, minus, numbered;
    for (size_t i = 0; i < pairs.size(); ++i) {
        std::string em = pairs[i], sign = pairs[i];
        if (const size_t dash = em.find('-'); dash != std::string::npos) {
            em.replace(dash, 1, "\u2014");
            sign.replace(dash, 1, "\u2212");
        }
        dashes.push_back(em);
        minus.push_back(sign);
        numbered.push_back(fmt::format("{}. {}", i + 1, pairs[i]));
    }
    return {"[" + joined(dashes, ", ") + "]", "[" + joined(minus, ", ") + "]", joined(numbered, "\n"), v,
            "[" + commas + "]", commas, joined(pairs, "; "), joined(pairs, "\n"), " [" + commas + "] ",
            "[" + commas + "]\n", "[" + joined(arrows, ", ") + "]",
            "[" + pairs.front() + ",, " + joined(std::vector<std::string>(pairs.begin() + 1, pairs.end()), ", ") + "]",
            "[" + commas + ",]", "[" + commas, "[" + joined(pairs, " , ") + "]",
            // individuals named by words without meaning, articles and "one"
            renamed("[" + commas + "]", {"Ty", "the", "one", "Now", "please", "a"})};
}

// The sentence's closing words of one word: politeness, thanks, fillers and sign-offs.
std::vector<std::string> closing_words() {
    std::vector<std::string> words;
    for (const tal::lexicon::WordList* list :
         {&tal::lexicon::politeness, &tal::lexicon::thanks, &tal::lexicon::fillers, &tal::lexicon::sign_offs})
        for (std::string_view word : tal::lexicon::listed_words(*list))
            if (word.find(' ') == std::string_view::npos) words.emplace_back(word);
    return words;
}

// Taxa of a tree whose leaves are named as closing words: each name first in the taxa and later.
// (A closing word no leaf is named after is the sentence's and a value field's refusal: those doors
// differ by rule, so the corpus leaves it to the tables of examples.)
std::vector<ValueText> taxa_named_as_closing_words(const tal::Procedure& procedure, const tal::ProcedureInput& input,
                                                   const talvio::CapabilityData& data, const std::string& example) {
    if (input.meaning.find("taxa") == std::string::npos || example.starts_with("(")) return {};
    const talvio::FormInput* tree = nullptr;
    for (const talvio::FormInput& in : data.inputs)
        if (in.example_value.starts_with("(")) tree = &in;
    if (tree == nullptr) return {};
    const std::vector<std::string> words = closing_words();
    std::vector<ValueText> texts;
    for (size_t first = 0; first + 1 < words.size(); first += 2) {
        const std::string& a = words[first];
        const std::string& b = words[first + 1];
        const std::string leaves = renamed(tree->example_value, {a, "Hs", b, "Mm"});
        for (const std::string& text : {a + " " + b, b + " " + a, "Hs " + a, a + " Mm", "Mm " + b + " " + a})
            texts.push_back({procedure.key, input.symbol, text, false, {{tree->symbol, leaves}}});
    }
    return texts;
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
            const std::vector<std::string> refused = refused_texts(input, example);
            texts.insert(texts.end(), refused.begin(), refused.end());
            std::sort(texts.begin(), texts.end());
            texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
            for (std::string& text : texts) {
                const bool must_refuse = std::find(refused.begin(), refused.end(), text) != refused.end();
                all.push_back({procedure.key, input.symbol, std::move(text), must_refuse});
            }
            std::vector<ValueText> named = taxa_named_as_closing_words(procedure, input, data, example);
            all.insert(all.end(), named.begin(), named.end());
        }
    }
    return all;
}

// ---- the doors and their wordings ----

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

const tal::ProcedureInput& input_of(const ValueText& t) {
    for (const tal::ProcedureInput& input : tal::ask::find_procedure(model(), t.key)->inputs)
        if (input.symbol == t.symbol) return input;
    std::abort();
}

bool is_number_input(const tal::ProcedureInput& input) {
    return input.type.empty() || input.type == "number" || input.type == "integer";
}

Value request_with(std::string_view key, Value inputs) {
    Value request = Value::object();
    request.add("key", Value::string(std::string(key)));
    request.add("inputs", std::move(inputs));
    return request;
}

// The worked example's inputs, with the texts the corpus writes beside the text's own.
std::vector<talvio::FormInput> inputs_of(const ValueText& t) {
    std::vector<talvio::FormInput> inputs = worked_example(t.key).inputs;
    for (talvio::FormInput& in : inputs)
        for (const auto& [symbol, text] : t.beside)
            if (in.symbol == symbol) in.example_value = in.value_text = text;
    return inputs;
}

Value solve_request(const ValueText& t, const Value& written) {
    Value inputs = Value::object();
    for (const talvio::FormInput& in : inputs_of(t)) {
        if (in.symbol == t.symbol) inputs.add(in.symbol, written);
        else if (!in.example_value.empty()) inputs.add(in.symbol, Value::string(in.example_value));
    }
    return request_with(t.key, std::move(inputs));
}

Value solved(const Value& request) {
    return *tal::json::parse(tal::solve_json(model(), tal::json::write(request))).value;
}

std::string member_text(const Value& value, std::string_view member) {
    const Value* found = value.is_object() ? value.find(member) : nullptr;
    return found && found->is_string() ? found->text() : std::string();
}

// The reason of a refusal without the input's name in front and the final period, as each door
// frames it its own way. A refused mark's advice names the carriers of the door it came through, so
// that list is set aside: the doors must agree on the mark and the value, not on their own carriers.
std::string reason_of(std::string message, std::string_view symbol) {
    if (message.starts_with(fmt::format("{}: ", symbol))) message.erase(0, symbol.size() + 2);
    while (!message.empty() && message.back() == '.') message.pop_back();
    for (tal::Door door : {tal::Door::Question, tal::Door::Planner}) {
        const std::string own = fmt::format("with only {} before it", tal::carriers_named(door));
        if (const size_t at = message.find(own); at != std::string::npos)
            message.replace(at, own.size(), "with only the door's carriers before it");
    }
    return message;
}

DoorResult result_of(const Value& outcome, std::string_view symbol) {
    if (member_text(outcome, "outcome") == "SOLVED") return {true, tal::json::write(outcome), {}};
    return {false, {}, reason_of(member_text(outcome, "message"), symbol)};
}

DoorResult through_solve(const ValueText& t) {
    return result_of(solved(solve_request(t, Value::string(t.text))), t.symbol);
}

// The head of the capability's documented question: its text before ":".
std::string question_head(const ValueText& t) {
    const talvio::CapData* documented = talvio::find_cap_data(talvio::model_id, t.key);
    const std::string& asked = documented ? documented->question : tal::ask::find_procedure(model(), t.key)->name;
    return asked.substr(0, asked.find(':'));
}

// The worked example as "symbol = value" pairs in the documented order, the text's own input
// written as `own` (left out when `own` is empty).
std::string example_pairs(const ValueText& t, const std::string& own) {
    std::string text;
    for (const talvio::FormInput& in : inputs_of(t)) {
        if (in.symbol == t.symbol ? own.empty() : in.example_value.empty()) continue;
        text += (text.empty() ? "" : ", ") + (in.symbol == t.symbol ? own : in.symbol + " = " + in.example_value);
    }
    return text;
}

// The input's symbol, a carrier and the text: "Km = 3", "Km: 3", "Km is 3".
std::string carried(std::string_view symbol, std::string_view carrier, const std::string& text) {
    return fmt::format("{}{}{} {}", symbol, carrier == ":" ? "" : " ", carrier, text);
}

// The input's meaning as a person names it: without the note in brackets after it ("fraction of
// substrate converted (0 to 1, or a percentage)").
std::string meaning_phrase(const tal::ProcedureInput& input) {
    return std::string(tal::text::trim(std::string_view(input.meaning).substr(0, input.meaning.find(" ("))));
}

DoorResult question_result(const std::string& question, std::string_view symbol) {
    const Value reading = tal::ask::read_question(model(), question);
    if (member_text(reading, "outcome") != "SOLVED")
        return {false, {}, reason_of(member_text(reading, "message"), symbol)};
    const Value* request = reading.find("request");
    if (!request) return {false, {}, "answered without a request"};
    return result_of(solved(*request), symbol);
}

// A documented question of the capability with the text in its input's slot, and the inputs it
// documents; none where no documented question writes the input as "symbol = value".
struct DocumentedSlot {
    std::string before;
    std::string after;
    Value inputs;
};

std::optional<DocumentedSlot> documented_slot(const ValueText& t) {
    for (const Value& form : model().forms) {
        if (member_text(form, "outcome") != "SOLVED" || member_text(form, "key") != t.key) continue;
        const Value* inputs = form.find("inputs");
        if (!inputs || !inputs->is_object() || !inputs->find(t.symbol)) continue;
        const std::string q = member_text(form, "q");
        const std::string named = t.symbol + " = ";
        size_t at = q.find(named);
        while (at != std::string::npos && at > 0 && q[at - 1] != ' ') at = q.find(named, at + 1);
        if (at == std::string::npos) continue;
        const size_t from = at + named.size();
        // The value runs to the next documented input written as "symbol =".
        size_t to = q.size();
        for (const auto& [other, value] : inputs->members())
            if (other != t.symbol) to = std::min(to, q.find(", " + other + " =", from));
        return DocumentedSlot{q.substr(0, from), q.substr(to), *inputs};
    }
    return std::nullopt;
}

// A wording a door reads a value in. It makes the door's text of a value text and reads it, and
// says what the door is to agree with: `solve` of the same inputs.
struct Wording {
    std::string name;
    std::function<bool(const tal::ProcedureInput&)> reads_kind;
    std::function<DoorResult(const ValueText&)> through;
    // The inputs the wording writes besides the text's own; the worked example's when empty.
    std::function<DoorResult(const ValueText&)> reference;
    // A wording that names the input by its meaning, or a documented question, is tried only
    // where the input's worked example comes through it as `solve` reads it: a meaning that
    // names no input alone, or a capability with no such documented question, has no such door.
    bool tried_on_example = false;
};

bool every_kind(const tal::ProcedureInput&) { return true; }

DoorResult through_form(const ValueText& t) {
    static talvio::App app = [] {
        talvio::App made;
        made.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
        return made;
    }();
    talvio::CapabilityPage page;
    page.key = t.key;
    page.data = worked_example(t.key);
    page.data.inputs = inputs_of(t);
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

DoorResult planner_result(const ValueText& t, const std::string& sentence) {
    static std::map<std::string, Value, std::less<>> reports;
    std::string page = t.key;
    for (const auto& [symbol, text] : t.beside) page += (page == t.key ? "?" : "&") + symbol + "=" + text;
    auto report = reports.find(page);
    if (report == reports.end())
        report = reports
                     .emplace(page, t.beside.empty() ? talvio::planner_test::page_report(t.key)
                                                     : talvio::planner_test::changed_page_report(page))
                     .first;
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

// Every wording of every door. The question's carriers are the one table of them, so a carrier
// added there is tried here too; "=" is the question's first wording, the planner's "set X to T"
// its first. The question names an input by its meaning only where the stated-number stage reads
// a single number (number inputs); the planner reads "make X T" and "use T for X", which have no
// carrier, only for a number or a listed choice, never for a list, matrix, pedigree or text.
std::vector<Wording> wordings() {
    std::vector<Wording> all, planner;
    auto worked = [](const ValueText& t) { return through_solve(t); };
    for (const tal::Carrier& carrier : tal::value_carriers) {
        if ((carrier.doors & static_cast<uint8_t>(tal::Door::Question)) == 0) continue;
        const std::string c(carrier.text);
        all.push_back({c == "=" ? "question" : "question " + c, every_kind,
                       [c](const ValueText& t) {
                           return question_result(
                               question_head(t) + ": " + example_pairs(t, carried(t.symbol, c, t.text)), t.symbol);
                       },
                       worked});
    }
    // The head, the input named by its meaning with the text ("{head} with a {meaning} of {text}"),
    // then the other inputs of the worked example.
    auto by_meaning = [](std::string form) {
        return [form](const ValueText& t) {
            std::string text = fmt::format(fmt::runtime(form), fmt::arg("head", question_head(t)),
                                           fmt::arg("meaning", meaning_phrase(input_of(t))), fmt::arg("text", t.text));
            if (const std::string rest = example_pairs(t, {}); !rest.empty()) text += ", " + rest;
            return question_result(text, t.symbol);
        };
    };
    all.push_back(
        {"question with a meaning of", is_number_input, by_meaning("{head} with a {meaning} of {text}"), worked, true});
    all.push_back({"question meaning is", is_number_input, by_meaning("{head}: {meaning} is {text}"), worked, true});
    all.push_back({"question documented", every_kind,
                   [](const ValueText& t) {
                       // A documented question writes its own inputs beside the text, never the corpus's.
                       if (!t.beside.empty()) return DoorResult{false, {}, {}, true};
                       const std::optional<DocumentedSlot> slot = documented_slot(t);
                       if (!slot) return DoorResult{false, {}, "no documented question"};
                       return question_result(slot->before + t.text + slot->after, t.symbol);
                   },
                   [](const ValueText& t) {
                       // A documented question writes its own inputs beside the text, never the corpus's.
                       if (!t.beside.empty()) return DoorResult{false, {}, {}, true};
                       const std::optional<DocumentedSlot> slot = documented_slot(t);
                       if (!slot) return DoorResult{false, {}, "no documented question"};
                       Value inputs = slot->inputs;
                       for (auto& [name, value] : inputs.members())
                           if (name == t.symbol) value = Value::string(t.text);
                       return result_of(solved(request_with(t.key, std::move(inputs))), t.symbol);
                   },
                   true});
    all.push_back({"solve", every_kind, worked, worked});
    all.push_back({"form", every_kind, through_form, worked});
    auto choice_or_number = [](const tal::ProcedureInput& input) {
        return is_number_input(input) || input.type == "choice";
    };
    auto sentence = [](std::string form) {
        return [form](const ValueText& t) {
            std::string text = form;
            text.replace(text.find("{X}"), 3, t.symbol);
            text.replace(text.find("{T}"), 3, t.text);
            return planner_result(t, text);
        };
    };
    all.swap(planner);
    all.push_back({"planner", every_kind, sentence("set {X} to {T}"), worked});
    all.push_back({"planner set X:", every_kind, sentence("set {X}: {T}"), worked});
    all.push_back({"planner X =", every_kind, sentence("{X} = {T}"), worked});
    // "make Km > 5" is the planner's comparison of a name with a number ("Km > 5"), refused as a
    // comparison, which is no value, and "make Km at around 3" writes a connector ("make Km at 3"):
    // a text that begins with a comparison or a carrier is left out of "make X T".
    all.push_back({"planner make X T", every_kind,
                   [](const ValueText& t) {
                       const std::vector<talvio::intent::Word> words = talvio::intent::sentence_words(t.text);
                       if (!words.empty() &&
                           (talvio::intent::comparison_at(words, 0) || talvio::intent::is_value_carrier(words[0])))
                           return DoorResult{false, {}, {}, true};
                       return planner_result(t, fmt::format("make {} {}", t.symbol, t.text));
                   },
                   worked});
    all.push_back({"planner use T for X", choice_or_number, sentence("use {T} for {X}"), worked});
    all.push_back({"planner change X to", every_kind, sentence("change {X} to {T}"), worked});
    all.push_back({"planner set the meaning", every_kind,
                   [](const ValueText& t) {
                       return planner_result(t, fmt::format("set the {} to {}", meaning_phrase(input_of(t)), t.text));
                   },
                   worked, true});
    // The first wordings in the order of the rows of the known differences: the question's "=",
    // solve, the form and the planner's "set X to"; then the rest.
    planner.insert(planner.begin(), std::make_move_iterator(all.begin()), std::make_move_iterator(all.end()));
    std::vector<Wording> ordered;
    for (std::string_view name : {"question", "solve", "form", "planner"})
        for (const Wording& w : planner)
            if (w.name == name) ordered.push_back(w);
    for (const Wording& w : planner)
        if (std::none_of(ordered.begin(), ordered.end(), [&](const Wording& o) { return o.name == w.name; }))
            ordered.push_back(w);
    return ordered;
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

// The texts two doors still read differently, each with the pairs of wordings that differ on it,
// and the inputs a wording cannot read the worked example of. Each row carries the reason it stands:
// the "# reason:" line above it, which says what the doors do and why that is right. The file only
// shrinks: a text or pair not in it fails the test, so does one in it that the doors now read
// alike, so a door mended takes its rows out, and so does a row without a reason. Two values for
// one text is never a row: no door may read a text silently otherwise than solving it.
const std::string known_file = std::string(TAL_TEST_DATA) + "/value_doors_differing.txt";

std::string known_line(const ValueText& t, const std::string& pairs) {
    return fmt::format("{}\t{}\t{}\t{}", t.key, t.symbol, tal::json::write(Value::string(t.text)), pairs);
}

// An input whose worked example a wording cannot read: every text of it is left out of that
// wording, so the row must be known, as a text read differently is.
std::string not_read_line(const ValueText& t, std::string_view wording) {
    return fmt::format("{}\t{}\t(worked example)\tnot read by {}", t.key, t.symbol, wording);
}

constexpr std::string_view reason_heading = "# reason: ";

// The known rows, each with the reason of the "# reason:" line above it (empty for a row above
// every reason).
std::map<std::string, std::string> known_reasons() {
    std::map<std::string, std::string> rows;
    std::ifstream in(known_file);
    std::string reason;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(reason_heading))
            reason = tal::text::trim(std::string_view(line).substr(reason_heading.size()));
        else if (!line.empty() && line.front() != '#') rows.emplace(line, reason);
    }
    return rows;
}

std::set<std::string> known_differences() {
    std::set<std::string> lines;
    for (const auto& [line, reason] : known_reasons()) lines.insert(line);
    return lines;
}

// The four first wordings (the question's "symbol =", `solve`, the form, the planner's "set X to")
// take every text and are compared pair by pair; every other wording is compared with `solve` of
// the inputs it writes, over every text as well.
constexpr size_t first_wordings = 4;

// The corpus is read in parts, each input's texts together, so that no part holds a test run for
// minutes; writing the known differences anew reads it whole, in the first part.
constexpr size_t corpus_parts = 4;

// The texts of the inputs of part `part` (every text when `part` is none), and the known rows of
// those inputs.
std::vector<ValueText> texts_of_part(std::vector<ValueText> texts, std::optional<size_t> part,
                                     std::set<std::string>& known) {
    if (!part) return texts;
    std::map<std::pair<std::string, std::string>, size_t> order;
    std::set<std::pair<std::string, std::string>> inputs;
    std::vector<ValueText> kept;
    for (ValueText& t : texts) {
        const size_t index = order.try_emplace({t.key, t.symbol}, order.size()).first->second;
        if (index % corpus_parts != *part) continue;
        inputs.insert({t.key, t.symbol});
        kept.push_back(std::move(t));
    }
    // A row of an input the corpus no longer has is the first part's, which finds it stale.
    std::erase_if(known, [&](const std::string& line) {
        const size_t key_end = line.find('\t'), symbol_end = line.find('\t', key_end + 1);
        const std::pair<std::string, std::string> input{line.substr(0, key_end),
                                                        line.substr(key_end + 1, symbol_end - key_end - 1)};
        return !inputs.contains(input) && !(*part == 0 && !order.contains(input));
    });
    return kept;
}

class ValueDoorCorpus : public ::testing::TestWithParam<size_t> {};

TEST_P(ValueDoorCorpus, EveryDoorReadsEveryTextAlike) {
    const bool writing = std::getenv("TALVIO_WRITE_DOOR_DIFFERENCES") != nullptr;
    if (writing && GetParam() != 0) GTEST_SKIP() << "the first part reads every text to write the known differences";
    const std::vector<ValueText> whole = corpus();
    ASSERT_GT(whole.size(), 3000u);
    std::set<std::string> known = known_differences();
    const std::vector<ValueText> texts = texts_of_part(
        whole, writing ? std::nullopt : std::optional<size_t>(GetParam()), known);
    ASSERT_GT(texts.size(), whole.size() / corpus_parts / 2);
    std::vector<Wording> all = wordings();
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> differing;
    std::set<std::string> seen;
    std::vector<std::string> two_values;
    std::vector<std::string> read_not_refused;
    std::map<std::string, size_t> differing_by_wording;
    std::vector<std::string> not_tried;
    std::map<std::tuple<std::string, std::string, size_t>, bool> tried;
    size_t texts_differing = 0;
    const bool show_all = std::getenv("TALVIO_SHOW_DOOR_DIFFERENCES") != nullptr;
    for (const ValueText& t : texts) {
        const tal::ProcedureInput& input = input_of(t);
        std::vector<std::optional<DoorResult>> results(all.size());
        for (size_t w = 0; w < all.size(); ++w) {
            if (!all[w].reads_kind(input)) continue;
            if (all[w].tried_on_example) {
                auto [entry, first] = tried.try_emplace({t.key, t.symbol, w}, false);
                if (first) {
                    ValueText example = t;
                    for (const talvio::FormInput& in : worked_example(t.key).inputs)
                        if (in.symbol == t.symbol) example.text = in.example_value;
                    const DoorResult reference = all[w].reference(example);
                    entry->second = reference.valued && agree(all[w].through(example), reference, reference, t.symbol);
                    if (!entry->second) {
                        const std::string line = not_read_line(t, all[w].name);
                        not_tried.push_back(line);
                        seen.insert(line);
                    }
                }
                if (!entry->second) continue;
            }
            results[w] = all[w].through(t);
        }
        std::string pairs;
        std::vector<std::pair<std::pair<std::string, std::string>, std::string>> lines;
        // A planner's sentence loses its own trailing politeness ("please", "thank you") before any
        // reader sees the value, even where the page has a leaf of that name, so there those words
        // are the sentence's: the value it reads may be shorter than the one solve reads, and the
        // known differences name them.
        const bool wording_ends = t.text.ends_with("please") || t.text.ends_with(" thanks") ||
                                  t.text.ends_with(" thank you");
        auto planner = [&](size_t w) { return all[w].name.starts_with("planner"); };
        auto compare = [&](size_t a, size_t b, const DoorResult& ra, const DoorResult& rb, const DoorResult& reader) {
            if (agree(ra, rb, reader, t.symbol)) return;
            if (ra.valued && rb.valued && !(wording_ends && (planner(a) || planner(b))))
                two_values.push_back(
                    fmt::format("{} {} = {:?}: {} and {}", t.key, t.symbol, t.text, all[a].name, all[b].name));
            pairs += fmt::format("{}{}/{}", pairs.empty() ? "" : " ", all[a].name, all[b].name);
            lines.push_back({{all[a].name, all[b].name},
                             fmt::format("{} {} = {:?}\n      {}: {}\n      {}: {}", t.key, t.symbol, t.text,
                                         all[a].name, shown(ra), all[b].name, shown(rb))});
        };
        const size_t solve = 1;
        if (t.must_refuse)
            for (size_t w = 0; w < all.size(); ++w)
                if (results[w] && results[w]->valued && !(wording_ends && planner(w)))
                    read_not_refused.push_back(fmt::format("{} {} = {:?}: read by {}", t.key, t.symbol, t.text, all[w].name));
        for (size_t a = 0; a < first_wordings; ++a)
            for (size_t b = a + 1; b < first_wordings; ++b)
                if (results[a] && results[b]) compare(a, b, *results[a], *results[b], *results[solve]);
        for (size_t w = first_wordings; w < all.size(); ++w) {
            if (!results[w]) continue;
            const DoorResult reference = all[w].tried_on_example ? all[w].reference(t) : *results[solve];
            const size_t before = lines.size();
            compare(w, solve, *results[w], reference, reference);
            if (lines.size() > before) ++differing_by_wording[all[w].name];
        }
        if (pairs.empty()) continue;
        ++texts_differing;
        const std::string line = known_line(t, pairs);
        seen.insert(line);
        // Set TALVIO_SHOW_DOOR_DIFFERENCES to see every difference in full, the known ones too.
        if (known.contains(line) && !show_all) continue;
        for (auto& [pair, text] : lines) differing[pair].push_back(std::move(text));
    }
    std::cout << fmt::format("{} wordings: {}\n", all.size(),
                             fmt::join(all | std::views::transform(&Wording::name), ", "));
    std::vector<std::string> unknown_not_tried;
    for (const std::string& line : not_tried)
        if (!known.contains(line)) unknown_not_tried.push_back(line);
    std::cout << fmt::format("{} inputs left out of a wording, their worked example not read through it\n",
                             not_tried.size());
    for (const auto& [name, count] : differing_by_wording)
        std::cout << fmt::format("{}: {} texts differ from solve\n", name, count);
    std::vector<std::string> mended;
    for (const std::string& line : known)
        if (!seen.contains(line)) mended.push_back(line);

    std::string report = fmt::format("{} texts, {} read differently by two doors, {} of them known\n", texts.size(),
                                     texts_differing, known.size() - mended.size());
    std::cout << report;
    for (const auto& [pair, lines] : differing) {
        report += fmt::format("{} and {} differ on {} texts not known to differ:\n", pair.first, pair.second,
                              lines.size());
        // Enough of each to see every kind of difference; the count says how many there are.
        const size_t shown_per_pair = show_all ? lines.size() : 300;
        for (size_t i = 0; i < lines.size() && i < shown_per_pair; ++i) report += "  " + lines[i] + "\n";
        if (lines.size() > shown_per_pair) report += fmt::format("  ... and {} more\n", lines.size() - shown_per_pair);
    }
    EXPECT_TRUE(differing.empty()) << report;
    EXPECT_TRUE(unknown_not_tried.empty())
        << "inputs left out of a wording, their worked example not read through it, not known:\n  "
        << fmt::format("{}", fmt::join(unknown_not_tried, "\n  "));
    EXPECT_TRUE(read_not_refused.empty()) << "texts every door must refuse, read as a value:\n"
                                          << fmt::format("{}", fmt::join(read_not_refused, "\n"));
    EXPECT_TRUE(two_values.empty()) << "texts read as two different values:\n"
                                    << fmt::format("{}", fmt::join(two_values, "\n"));
    EXPECT_TRUE(mended.empty()) << "read alike now, take these rows out of " << known_file << ":\n"
                                << fmt::format("{}", fmt::join(mended, "\n"));
    std::vector<std::string> without_reason;
    for (const auto& [line, reason] : known_reasons())
        if (reason.empty() && known.contains(line)) without_reason.push_back(line);
    EXPECT_TRUE(without_reason.empty()) << "rows without a \"# reason:\" line above them in " << known_file << ":\n"
                                        << fmt::format("{}", fmt::join(without_reason, "\n"));
    // Writes the file anew from what the doors give, for a change that mends or moves differences.
    // Each row stays under its reason; a row without one is written first, for a reason to be given.
    if (const char* out = std::getenv("TALVIO_WRITE_DOOR_DIFFERENCES")) {
        const std::map<std::string, std::string> reasons = known_reasons();
        std::map<std::string, std::vector<std::string>> by_reason;
        for (const std::string& line : seen) {
            const auto known_row = reasons.find(line);
            by_reason[known_row == reasons.end() ? std::string() : known_row->second].push_back(line);
        }
        std::ofstream file(out);
        file << "# key, symbol, the text as a JSON string, the doors that read it differently; tab-separated.\n"
                "# An input whose worked example a wording cannot read: key, symbol, (worked example), the wording.\n"
                "# Each row stands for the \"# reason:\" line above it. Written by value_door_corpus_test with\n"
                "# TALVIO_WRITE_DOOR_DIFFERENCES=<file>; only shrinks.\n";
        for (const auto& [reason, lines] : by_reason) {
            if (!reason.empty()) file << '\n' << reason_heading << reason << '\n';
            for (const std::string& line : lines) file << line << '\n';
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, ValueDoorCorpus, ::testing::Range(size_t{0}, corpus_parts));

}  // namespace
