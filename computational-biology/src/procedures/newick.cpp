#include "procedures/newick.hpp"

#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/values.hpp"
#include "tal/text.hpp"
#include "tal/num.hpp"
#include "tal/py/re_values.hpp"
#include "tal/py/str_methods.hpp"

namespace bio {

namespace py = tal::py;

namespace {

constexpr std::string_view not_a_string = "the tree must be a Newick string";
constexpr std::string_view unbalanced = "unbalanced parentheses in the tree";
constexpr std::string_view bad_length = "a branch length must be a number";
constexpr std::string_view unnamed_leaf = "every leaf needs a name";
constexpr std::string_view trailing_text = "unreadable text after the tree";
constexpr std::string_view repeated_leaf = "leaf names must be unique";

using tal::text::is_ascii_letter;
bool is_name_char(char c) { return is_ascii_letter(c) || tal::text::is_digit(c) || c == '_' || c == '.'; }

// A letter, then letters, digits and underscores.
bool is_leaf_name(std::string_view name) {
    if (name.empty() || !is_ascii_letter(name[0])) return false;
    for (char c : name.substr(1))
        if (!is_ascii_letter(c) && !tal::text::is_digit(c) && c != '_') return false;
    return true;
}

// A blank between two characters of one branch length ("A:2 5"): read with the blank dropped it
// would be another number, so the tree is refused, quoting it. (A blank inside a name joins it.)
std::optional<std::string> blank_inside_a_length(std::string_view text) {
    auto blank_at = [&](size_t k) { return tal::text::is_white_space(tal::text::decode_at(text, k).code_point); };
    for (size_t i = 0; i < text.size();) {
        if (!blank_at(i)) {
            i += tal::text::decode_at(text, i).length;
            continue;
        }
        size_t j = i;
        while (j < text.size() && blank_at(j)) j += tal::text::decode_at(text, j).length;
        if (i > 0 && j < text.size() && is_name_char(text[i - 1]) && is_name_char(text[j])) {
            size_t left = i;
            while (left > 0 && is_name_char(text[left - 1])) --left;
            size_t before = left;
            while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
            if (before > 0 && text[before - 1] == ':') {
                size_t right = j;
                while (right < text.size() && is_name_char(text[right])) ++right;
                const std::string_view first = text.substr(left, i - left), second = text.substr(j, right - j);
                return "the branch length '" + std::string(first) + " " + std::string(second) +
                       "' has a blank inside one number: write " + std::string(first) + std::string(second);
            }
        }
        i = j;
    }
    return std::nullopt;
}

size_t digits_from(std::string_view text, size_t at) {
    size_t end = at;
    while (end < text.size() && tal::text::is_digit(text[end])) ++end;
    return end - at;
}

// The normalised text is read byte by byte: every character the grammar knows is ASCII, so a
// character beyond ASCII stops a name or a number just where it would stop as a whole character.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    // Reads one whole subtree with a stack of the nodes whose parenthesis is open, in the order a
    // recursive reading would meet them, so that its first error is the same.
    tal::PyResult<NewickNode> read_subtree() {
        std::vector<NewickNode> open;
        for (;;) {
            while (at('(')) {
                ++m_cursor;
                open.emplace_back();
            }
            NewickNode node;
            TRY(read_tail(node));
            for (;;) {
                if (open.empty()) return node;
                open.back().children.push_back(std::move(node));
                if (at(',')) {
                    ++m_cursor;
                    break;  // the next sibling
                }
                if (!at(')')) return tal::PyError{tal::ErrorKind::Value, std::string(unbalanced)};
                ++m_cursor;
                node = std::move(open.back());
                open.pop_back();
                TRY(read_tail(node));
            }
        }
    }

    bool at_end() const { return m_cursor == m_text.size(); }
    std::vector<std::string> take_leaves() { return std::move(m_leaves); }

private:
    // The name or label, the branch length and, for a leaf, the check of its name.
    tal::PyResult<bool> read_tail(NewickNode& node) {
        size_t start = m_cursor;
        while (m_cursor < m_text.size() && is_name_char(m_text[m_cursor])) ++m_cursor;
        node.name = std::string(m_text.substr(start, m_cursor - start));
        if (at(':')) {
            ++m_cursor;
            node.length = TRY(read_branch_length());
        }
        if (node.children.empty()) {
            if (!is_leaf_name(node.name)) return tal::PyError{tal::ErrorKind::Value, std::string(unnamed_leaf)};
            m_leaves.push_back(node.name);
        }
        return true;
    }

    bool at(char c) const { return m_cursor < m_text.size() && m_text[m_cursor] == c; }

    // [-+]?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)? at the cursor; "1e" reads as 1 and leaves "e".
    tal::PyResult<double> read_branch_length() {
        size_t end = m_cursor;
        if (end < m_text.size() && (m_text[end] == '-' || m_text[end] == '+')) ++end;
        size_t whole = digits_from(m_text, end);
        end += whole;
        size_t fraction = 0;
        bool point = end < m_text.size() && m_text[end] == '.';
        if (point) fraction = digits_from(m_text, end + 1);
        if (whole == 0 && fraction == 0) return tal::PyError{tal::ErrorKind::Value, std::string(bad_length)};
        if (point) end += 1 + fraction;
        if (end < m_text.size() && (m_text[end] == 'e' || m_text[end] == 'E')) {
            size_t sign = end + 1 < m_text.size() && (m_text[end + 1] == '-' || m_text[end + 1] == '+') ? 1 : 0;
            size_t exponent = digits_from(m_text, end + 1 + sign);
            if (exponent > 0) end += 1 + sign + exponent;
        }
        std::optional<double> value = tal::parse_decimal_literal(m_text.substr(m_cursor, end - m_cursor));
        TAL_VERIFY(value.has_value());
        m_cursor = end;
        return *value;
    }

    std::string_view m_text;
    size_t m_cursor = 0;
    std::vector<std::string> m_leaves;
};

}  // namespace

tal::PyResult<NewickTree> read_newick(const py::PyValue& text) {
    if (!text.is(py::Kind::Str)) return tal::PyError{tal::ErrorKind::Value, std::string(not_a_string)};
    if (std::optional<std::string> blank = blank_inside_a_length(text.as<py::PyStr>().text))
        return tal::PyError{tal::ErrorKind::Value, std::move(*blank)};
    const py::PyValue sub_args[] = {str_value(""), text};
    py::PyValue blank_free = TRY(py::re_module_call("sub", str_value("\\s+"), sub_args));
    const py::PyValue strip_args[] = {str_value(";")};
    py::PyValue normalised = TRY(py::str_method(blank_free.as<py::PyStr>().text, "rstrip", strip_args));

    Reader reader(normalised.as<py::PyStr>().text);
    NewickTree tree;
    tree.root = TRY(reader.read_subtree());
    if (!reader.at_end()) return tal::PyError{tal::ErrorKind::Value, std::string(trailing_text)};
    tree.leaves = reader.take_leaves();
    std::unordered_set<std::string_view> distinct(tree.leaves.begin(), tree.leaves.end());
    if (distinct.size() != tree.leaves.size()) return tal::PyError{tal::ErrorKind::Value, std::string(repeated_leaf)};
    return tree;
}

}  // namespace bio
