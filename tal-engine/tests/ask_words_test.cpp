/*
 * Checks how a question is cut into word, number, list and symbol tokens, and how its words are
 * then reduced to the forms kept as content words. The cutting tests print each token as a kind
 * letter with its text, so one comparison of strings covers both; others look at the spacing,
 * lower case and typed text a token carries. The last tests take single words and whole phrases
 * through the normalizer, the content word filter and the stop word table.
 */
#include "tal/ask/words.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using tal::ask::content_words;
using tal::ask::normalize_word;
using tal::ask::QuestionToken;
using tal::ask::tokenize_question;
using tal::ask::TokenKind;

// A token as "<kind letter> <text>": W word, N number, L list, S symbol.
std::string show(const QuestionToken& token) {
    // The enum's value is the index here, so the letters must stand in the order in which
    // TokenKind numbers its kinds.
    const char* kinds = "WNLS";
    return std::string(1, kinds[static_cast<int>(token.kind)]) + " " + token.text;
}

std::vector<std::string> show_all(const std::string& text) {
    std::vector<std::string> out;
    for (const QuestionToken& token : tokenize_question(text)) out.push_back(show(token));
    return out;
}

struct TokenCase {
    std::string text;
    std::vector<std::string> tokens;
};

TEST(TokenizeQuestion, CutsTextsIntoTokens) {
    // A sign joins its number after "=" or at the start, but not straight after a word: "k = -3"
    // holds -3, while "x-1" gives a symbol and 1. Round brackets make a list when they hold two or
    // more plain numbers, and are then respaced; "(5)" and "(x, y)" fall apart into symbols. An
    // exponent run into letters is given up, so "1.5e3kg" leaves 1.5 and a word.
    const TokenCase cases[] = {
        {"5kg", {"N 5", "W kg"}},
        {"x-1", {"W x", "S -", "N 1"}},
        {"k = -3", {"W k", "S =", "N -3"}},
        {"Michaelis-Menten", {"W Michaelis-Menten"}},
        {"don\u2019t", {"W don't"}},
        {"(1, 2.5, -3)", {"L (1, 2.5, -3)"}},
        {"(1,2.5,-3)", {"L (1, 2.5, -3)"}},
        {"( 1 ,\t2 )", {"L (1, 2)"}},
        {"(5)", {"S (", "N 5", "S )"}},
        {"(x, y)", {"S (", "W x", "S ,", "W y", "S )"}},
        {"(1, (2, 3))", {"S (", "N 1", "S ,", "L (2, 3)", "S )"}},
        {"(1, 2e)", {"S (", "N 1", "S ,", "N 2", "W e", "S )"}},
        {"[[1,2],[3,4]]", {"L [[1,2],[3,4]]"}},
        {"[1, 2", {"S [", "N 1", "S ,", "N 2"}},
        {"2e-3 M", {"N 2e-3", "W M"}},
        {"1.5e3kg", {"N 1.5", "W e3kg"}},
        {"5e", {"N 5", "W e"}},
        {"3.14.15", {"N 3.14", "N .15"}},
        {"\u2264 5", {"S <", "S =", "N 5"}},
        {"\u22125", {"N -5"}},
        {"a-5", {"W a", "S -", "N 5"}},
        {"=+5", {"S =", "N +5"}},
        {"m\u00b2", {"W m\u00b2"}},
        {"it's x'", {"W it's", "W x", "S '"}},
        {"snake_case _x", {"W snake_case", "W _x"}},
        {"2 \u00d7 3", {"N 2", "S *", "N 3"}},
        {"\u201cq\u201d", {"S \"", "W q", "S \""}},
        {"", {}},
    };
    for (const TokenCase& c : cases) EXPECT_EQ(show_all(c.text), c.tokens) << c.text;
}

TEST(TokenizeQuestion, KeepsValuesSpacingAndLowerCase) {
    auto tokens = tokenize_question("5kg k = -3 .5 2e-3 1e999");
    // The indexes below rely on this count. The first token counts as after a space though nothing
    // stands before it.
    ASSERT_EQ(tokens.size(), 8u);
    EXPECT_TRUE(tokens[0].after_space);
    EXPECT_FALSE(tokens[1].after_space);
    // A number keeps its literal as written; what it stands for is the reader's to say.
    const std::vector<std::string> numbers = {tokens[0].text, tokens[4].text, tokens[5].text, tokens[6].text,
                                              tokens[7].text};
    EXPECT_EQ(numbers, (std::vector<std::string>{"5", "-3", ".5", "2e-3", "1e999"}));
    EXPECT_EQ(tokens[1].kind, TokenKind::Word);

    auto words = tokenize_question("ΣΑΣ DNA [A, B]");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].lower, "σας");  // a final capital sigma lowers to the final form
    EXPECT_EQ(words[1].lower, "dna");
    EXPECT_EQ(words[2].lower, "[a, b]");
    EXPECT_EQ(words[2].kind, TokenKind::List);
}

// Each token keeps its text and the white space before it as typed, before the character mapping,
// so a value's text can be handed on as written.
TEST(TokenizeQuestion, KeepsTheTextAsTyped) {
    struct Case {
        const char* text;
        std::vector<std::string> written;  // each token's written space, then its written text
    };
    const Case cases[] = {
        {"Km \u22653", {"|Km", " |\u2265", "|", "|3"}},
        {"x = \u22125", {"|x", " |=", " |\u22125"}},
        {"D = 0 2\n2 0", {"|D", " |=", " |0", " |2", "\n|2", " |0"}},
        {"a\t\u00a0[1,\n2] (3, 4)", {"|a", "\t\u00a0|[1,\n2]", " |(3, 4)"}},
        {"\u2013 1 \u00d7 2", {"|\u2013", " |1", " |\u00d7", " |2"}},
        {"\u201cq\u201d", {"|\u201c", "|q", "|\u201d"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> written;
        const std::vector<QuestionToken> tokens = tokenize_question(c.text);
        for (const QuestionToken& token : tokens) written.push_back(token.written_space + "|" + token.written);
        EXPECT_EQ(written, c.written) << c.text;
    }
    // The tokens as typed again, from the first token's text on.
    const std::vector<QuestionToken> tokens = tokenize_question("  D = 0 2\r\n2 0  ");
    // Dropping "D" and "=" also drops the blank before the first 0. The written text keeps the
    // line break; the joined text has one blank there.
    EXPECT_EQ(written_text(std::span(tokens).subspan(2)), "0 2\r\n2 0");
    EXPECT_EQ(joined_text(std::span(tokens).subspan(2)), "0 2 2 0");
    EXPECT_EQ(written_text(tokenize_question("Km \u2265 3")), "Km \u2265 3");
}

TEST(TokenizeQuestion, BoundsItsWork) {
    std::string many;
    for (int i = 0; i < 401; ++i) many += "a ";
    EXPECT_EQ(tokenize_question(many).size(), 400u);

    // Only the first 2,000 characters are read, each counted once even when it maps to two.
    std::string text(1999, ' ');
    text += "\u2264x";
    auto tokens = tokenize_question(text);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1].text, "=");
    std::string two_byte_letters;
    for (int i = 0; i < 2500; ++i) two_byte_letters += "é";
    EXPECT_EQ(tokenize_question(two_byte_letters).at(0).text.size(), 4000u);
}

TEST(NormalizeWord, NamesGreekLettersAndMakesPluralsSingular) {
    // The form need not be an English word. "-ies" becomes "y" in longer words, but the
    // four-letter "dies" and "ties" lose just the "s"; endings in "ss", "us" and "is" stay. Both
    // code points for mu give one name.
    const std::pair<std::string, std::string> cases[] = {
        {"species", "specy"}, {"series", "sery"},  {"dies", "die"},       {"bias", "bia"},
        {"times", "times"},   {"counts", "count"}, {"alleles", "allele"}, {"frequencies", "frequency"},
        {"gas", "gas"},       {"mass", "mass"},    {"virus", "virus"},    {"analysis", "analysis"},
        {"this", "this"},     {"ties", "tie"},     {"μ", "mu"},           {"µ", "mu"},
        {"Δ", "delta"},       {"σ", "sigma"},      {"μs", "μs"},          {"", ""},
    };
    for (const auto& [word, form] : cases) EXPECT_EQ(normalize_word(word), form) << word;
}

TEST(AskContentWords, KeepsMeaningCarryingWords) {
    using Words = std::vector<std::string>;
    // A hyphenated word is kept whole, followed by its parts that are not stop words. Numbers and
    // lists add nothing, and a repeated form is kept once.
    EXPECT_EQ(content_words("Michaelis-Menten kinetics of the enzyme"),
              (Words{"michaelis-menten", "michaelis", "menten", "kinetic", "enzyme"}));
    EXPECT_EQ(content_words("what's the p-value"), (Words{"p-value", "p"}));
    EXPECT_EQ(content_words("Counts counts 5 [1, 2]"), (Words{"count", "count"}));
    EXPECT_EQ(content_words("the value of x-the"), (Words{"x-the", "x"}));
    EXPECT_EQ(content_words(""), Words{});
}

TEST(StopWords, HoldsTheTableOnce) {
    std::set<std::string_view> distinct(tal::ask::STOP_WORDS.begin(), tal::ask::STOP_WORDS.end());
    EXPECT_EQ(distinct.size(), tal::ask::STOP_WORDS.size());
    EXPECT_EQ(tal::ask::STOP_WORDS.front(), "a");
    EXPECT_EQ(tal::ask::STOP_WORDS.back(), "answer");
    EXPECT_TRUE(tal::ask::is_stop_word("what's"));
    // The lookup is case-sensitive, so a word must be lowered before it is asked about.
    EXPECT_FALSE(tal::ask::is_stop_word("The"));
}

}  // namespace
