// Where a value written after its symbol ends, and where a bracket that does not pair is quoted.
#include "tal/ask/written_value.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using tal::ask::joined_text;
using tal::ask::tokenize_question;

// The value written after the first "=" of the text, as the one rule of written values ends it.
std::string written_after_sign(const std::string& text, const std::vector<std::string>& symbols) {
    const std::vector<tal::ask::QuestionToken> tokens = tokenize_question(text);
    size_t start = 0;
    while (start < tokens.size() && tokens[start].text != "=") ++start;
    ++start;
    const size_t end = tal::ask::written_value_end(tokens, start, symbols);
    return joined_text(std::span(tokens).subspan(start, end - start));
}

TEST(WrittenValueEnd, ATreeKeepsItsClosingSemicolon) {
    struct Case {
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {"tree = ((A,B),(C,D));, states = A:AACG", "((A,B),(C,D));"},
        {"tree = ((A,B),(C,D));", "((A,B),(C,D));"},
        {"tree = ((A,B),(C,D)), states = A:AACG", "((A,B),(C,D))"},
        // A ";" that parts two values is no part of the tree.
        {"tree = ((A,B),(C,D)); states = A:AACG", "((A,B),(C,D))"},
        {"tree = ((A,B),(C,D)) ;, states = A:AACG", "((A,B),(C,D))"},
        // Only a tree's bracket: a list of pairs or a name keeps its separator out.
        {"pedigree = [P-S, Q-S];, n = 2", "[P-S, Q-S]"},
        {"taxa = A B C;, tree = (A,B)", "A B C"},
        // A name after the last bracket, last in the value, is the root's, glued on or after a blank.
        {"tree = ((A,B),(C,D)) 5, states = A:AACG", "((A,B),(C,D)) 5"},
        {"tree = ((A,B),(C,D))root, n = 2", "((A,B),(C,D))root"},
        {"tree = ((A,B),(C,D)) root;, n = 2", "((A,B),(C,D)) root;"},
        // Words after it join one name, as a blank inside a tree's name does; prose is no name.
        {"tree = ((A,B),(C,D)) 5 taxa, n = 2", "((A,B),(C,D)) 5 taxa"},
        {"tree = ((A,B),(C,D)) x y", "((A,B),(C,D)) x y"},
        {"tree = ((A,B),(C,D)) as rooted, n = 2", "((A,B),(C,D))"},
    };
    for (const Case& c : cases) EXPECT_EQ(written_after_sign(c.text, {"tree", "states", "n"}), c.value) << c.text;
}

// A value is never cut at a comma inside brackets it opens, wherever in the value they open.
TEST(WrittenValueEnd, RunsThroughTheBracketsAPartOpens) {
    struct Case {
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {"tree = '((A,B),(C,D))', states = A:AACG", "'((A,B),(C,D))'"},
        {"tree = '((A:1,B:2):3,(C:4,D:5):6)', n = 2", "'((A:1,B:2):3,(C:4,D:5):6)'"},
        {"label = f(1, 2), n = 3", "f(1, 2)"},
        {"label = x[1,2]y and z, n = 3", "x[1,2]y and z"},
        // A bracket left open is no part of a longer value: the part ends at its comma.
        {"label = f(1, n = 3", "f(1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written_after_sign(c.text, {"tree", "states", "n", "label"}), c.value) << c.text;
}

TEST(UnpairedBracketInValue, QuotesTheValueAlone) {
    struct Case {
        const char* question;
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        {"ACE: counts = [1, 2, 3, rare_threshold = 10", "the '[' of '[1, 2, 3' is not closed"},
        {"ACE: counts = 1, 2, 3], rare_threshold = 10", "the ']' at the end of '1, 2, 3]' closes no open bracket"},
        {"ACE: rare_threshold = 10, counts = [1, 2, 3", "the '[' of '[1, 2, 3' is not closed"},
        {"Leslie: L = [[0, 2], [0.5, 0]", "the '[' of '[[0, 2], [0.5, 0]' is not closed"},
        {"F: pedigree = [P-S, Q-S", "the '[' of '[P-S, Q-S' is not closed"},
        // After a carrier word too, and a value ends where the next is so named.
        {"ACE: counts is 1, 2, 3], rare_threshold = 10", "the ']' at the end of '1, 2, 3]' closes no open bracket"},
        {"Leslie: F = 0, 1.5, S of 0.5, 0.8]", "the ']' at the end of '0.5, 0.8]' closes no open bracket"},
        {"F: what the pedigree is (P-S, Q-S", "the '(' of '(P-S, Q-S' is not closed"},
        // After ":" and a blank as well, and after a question's head ending in ":".
        {"Shannon: counts: 1, 2, 3], base: 2", "the ']' at the end of '1, 2, 3]' closes no open bracket"},
        {"Leslie: F: 0, 2, S: 0.5]", "the ']' at the end of '0.5]' closes no open bracket"},
        {"Fitch: states = A:AC B:AG], tree = (A,B)", "the ']' at the end of 'A:AC B:AG]' closes no open bracket"},
        // A heading ending with a colon holds no value: the value quoted is the one after the name.
        {"ACE: counts: 1, 2, 3]", "the ']' at the end of '1, 2, 3]' closes no open bracket"},
        {"Shannon diversity index: counts: 1, 2], base = 2", "the ']' at the end of '1, 2]' closes no open bracket"},
        {"Shannon: counts = [1, 2], base: e)", "the ')' at the end of 'e)' closes no open bracket"},
        // Outside every value, or no bracket left open: nothing here (the question is quoted).
        {"the answer is the (first one", std::nullopt},
        {"ACE (counts = [1, 2, 3]", std::nullopt},
        {"ACE: counts = [1, 2, 3], rare_threshold = 10", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tal::ask::unpaired_bracket_in_value(tokenize_question(c.question)), c.reason) << c.question;
}

// Lines pasted with their numbering after a name and "=" or ":" are one value's text, left out of the
// question's own bracket check; a bracket outside them still counts.
TEST(WithoutNumberedLines, LeavesTheLinesOut) {
    struct Case {
        const char* question;
        const char* outside;
    };
    const Case cases[] = {
        {"ACE: counts = 1) 1\n2) 1\n3) 2", "ACE: counts ="},
        {"ACE: counts: 1) 1\n2) 1, rare_threshold = 10)", "ACE: counts:, rare_threshold = 10)"},
        {"ACE: counts = 1. 40\n2. 35", "ACE: counts ="},
        {"ACE: counts = 1) 40", "ACE: counts = 1) 40"},  // one line is no numbering
        {"ACE: 1) 1\n2) 1", "ACE:"},  // the capability is not known yet: any word with ":" may name one
        {"ACE: Counts = 1) 1\n2) 1", "ACE: Counts ="},
        {"ACE: counts = [1, 2]", "ACE: counts = [1, 2]"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tal::ask::without_numbered_lines(tokenize_question(c.question)), c.outside) << c.question;
}

}  // namespace
