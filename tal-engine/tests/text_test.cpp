/*
 * Checks the text functions in two ways. Tables of rows, each fed to a small parameterized test,
 * fix the answers for Unicode properties, case mapping, UTF-8, offsets, trimming, symbol lookup,
 * word matching and brackets. The last part runs shared sample texts through the functions and
 * compares the answers with ICU or with plain loops that take one character or byte at a time. A
 * character here is a code point, and an ill-formed sequence decodes as U+FFFD; counting, slicing
 * and offsets must all split a text at the same places.
 */
#include "tal/text.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ucasemap.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace text = tal::text;

// The name becomes part of the test's name, for which GoogleTest takes letters, digits and
// underscores and wants no duplicates within a table.
std::string row_name(const char* name) { return name; }

// ---- properties ---------------------------------------------------------------------------------

struct PropertyCase {
    const char* name;
    char32_t c;
    // The flags are independent: the Roman numeral is alphabetic, numeric and uppercase at once,
    // and the ideograph is alphabetic without a case.
    bool white_space, alphabetic, numeric, decimal_digit, lowercase, uppercase;
};

class TextProperty : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(TextProperty, MatchesUnicode) {
    const auto& c = GetParam();
    EXPECT_EQ(text::is_white_space(c.c), c.white_space);
    EXPECT_EQ(text::is_alphabetic(c.c), c.alphabetic);
    EXPECT_EQ(text::is_numeric(c.c), c.numeric);
    EXPECT_EQ(text::is_decimal_digit(c.c), c.decimal_digit);
    // Alphanumeric has no column, as it must equal the union of two others: superscript two counts
    // through numeric although it is no decimal digit.
    EXPECT_EQ(text::is_alphanumeric(c.c), c.alphabetic || c.numeric);
    EXPECT_EQ(text::is_lowercase(c.c), c.lowercase);
    EXPECT_EQ(text::is_uppercase(c.c), c.uppercase);
}

// The ordinal indicator is lowercase and the Roman numeral uppercase by Unicode's derived
// properties, although neither has the general category of a cased letter. A check by category
// alone would fail these two rows.
INSTANTIATE_TEST_SUITE_P(Table, TextProperty,
                         ::testing::Values(
                             //            name                   c        ws     alpha  num    digit  lower  upper
                             PropertyCase{"ascii_blank", U' ', true, false, false, false, false, false},
                             PropertyCase{"next_line", U'\u0085', true, false, false, false, false, false},
                             PropertyCase{"no_break_space", U'\u00a0', true, false, false, false, false, false},
                             PropertyCase{"ideographic_space", U'\u3000', true, false, false, false, false, false},
                             // isspace-like tables count the file separator; White_Space does not.
                             PropertyCase{"file_separator", U'\u001c', false, false, false, false, false, false},
                             PropertyCase{"zero_width_space", U'\u200b', false, false, false, false, false, false},
                             PropertyCase{"latin_letter", U'a', false, true, false, false, true, false},
                             PropertyCase{"sharp_s", U'\u00df', false, true, false, false, true, false},
                             PropertyCase{"greek_capital", U'\u03a3', false, true, false, false, false, true},
                             PropertyCase{"cjk_ideograph", U'\u4e2d', false, true, false, false, false, false},
                             PropertyCase{"ordinal_indicator", U'\u00aa', false, true, false, false, true, false},
                             PropertyCase{"ascii_digit", U'7', false, false, true, true, false, false},
                             PropertyCase{"arabic_indic_digit", U'\u0661', false, false, true, true, false, false},
                             PropertyCase{"superscript_two", U'\u00b2', false, false, true, false, false, false},
                             PropertyCase{"roman_numeral", U'\u2160', false, true, true, false, false, true},
                             PropertyCase{"vulgar_half", U'\u00bd', false, false, true, false, false, false},
                             PropertyCase{"minus_sign", U'\u2212', false, false, false, false, false, false}),
                         [](const auto& info) { return row_name(info.param.name); });

// ---- case mapping -------------------------------------------------------------------------------

struct CaseCase {
    const char* name;
    const char* in;
    const char* upper;
    const char* lower;
};

class TextCase : public ::testing::TestWithParam<CaseCase> {};

TEST_P(TextCase, FullMappings) {
    const auto& c = GetParam();
    EXPECT_EQ(text::to_upper(c.in), c.upper);
    EXPECT_EQ(text::to_lower(c.in), c.lower);
}

// Some mappings depend on place or change the length. A capital sigma at the end of a word lowers
// to the final form U+03C2, U+0130 lowers to i with a combining dot, and the fi ligature uppers to
// two letters. Code that maps one character to one character cannot give these results.
INSTANTIATE_TEST_SUITE_P(Table, TextCase,
                         ::testing::Values(CaseCase{"empty", "", "", ""},
                                           CaseCase{"ascii", "hELLO World", "HELLO WORLD", "hello world"},
                                           CaseCase{"sharp_s_grows", "stra\u00dfe", "STRASSE", "stra\u00dfe"},
                                           CaseCase{"sharp_s_first", "\u00dfa", "SSA", "\u00dfa"},
                                           CaseCase{"final_sigma", "\u039f\u0394\u039f\u03a3",
                                                    "\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c2"},
                                           CaseCase{"dotted_capital_i", "\u0130", "\u0130", "i\u0307"},
                                           CaseCase{"ligature", "\ufb01x", "FIX", "\ufb01x"},
                                           CaseCase{"digits_unchanged", "a1\u00b2", "A1\u00b2", "a1\u00b2"}),
                         [](const auto& info) { return row_name(info.param.name); });

// ---- UTF-8 and offsets --------------------------------------------------------------------------

TEST(TextUtf8, IteratesCodePoints) {
    std::vector<char32_t> seen;
    // The sample has sequences of one, two, three and four bytes, so each length UTF-8 allows is
    // decoded once.
    for (char32_t c : text::code_points("a\u00e9\u20ac\U0001F600")) seen.push_back(c);
    EXPECT_EQ(seen, (std::vector<char32_t>{U'a', U'\u00e9', U'\u20ac', U'\U0001F600'}));
}

TEST(TextUtf8, MalformedBytesDecodeAsReplacement) {
    std::vector<char32_t> seen;
    // 0xFF can start no sequence and gives one U+FFFD. E2 82 begins a three-byte sequence that z
    // cuts short, so the two bytes together give one more, and z is still read as itself.
    for (char32_t c : text::code_points("a\xff\xe2\x82z")) seen.push_back(c);
    EXPECT_EQ(seen, (std::vector<char32_t>{U'a', 0xFFFD, 0xFFFD, U'z'}));
}

TEST(TextWhiteSpace, InlineAsciiAnswerAgreesWithIcu) {
    // The range reaches past U+3000, the last code point with White_Space, so it takes in all of
    // them.
    for (char32_t c = 0; c < 0x3100; ++c)
        EXPECT_EQ(text::is_white_space(c), u_isUWhiteSpace(UChar32(c)) != 0) << int(c);
}

struct LengthCase {
    const char* name;
    std::string bytes;
    size_t length;  // of the sequence at the first byte, 0 when none is well formed there
};
class TextSequenceLength : public ::testing::TestWithParam<LengthCase> {};
TEST_P(TextSequenceLength, AtTheFirstByte) {
    EXPECT_EQ(text::utf8_sequence_length(GetParam().bytes, 0), GetParam().length);
}
// The ill-formed rows break different rules: C0 AF and E0 80 AF spell a slash in more bytes than
// it needs, ED A0 80 is the surrogate U+D800, and F4 90 80 80 would be U+110000, one past the last
// code point. In "continuation" the literal is split because an a right after \x80 would be read
// as another hex digit.
INSTANTIATE_TEST_SUITE_P(Table, TextSequenceLength,
                         ::testing::Values(LengthCase{"ascii", "ab", 1}, LengthCase{"two", "\u00e9", 2},
                                           LengthCase{"three", "\u20ac", 3}, LengthCase{"four", "\U0001F600", 4},
                                           LengthCase{"continuation",
                                                      "\x80"
                                                      "a",
                                                      0},
                                           LengthCase{"overlong", "\xc0\xaf", 0},
                                           LengthCase{"overlong_three", "\xe0\x80\xaf", 0},
                                           LengthCase{"surrogate", "\xed\xa0\x80", 0},
                                           LengthCase{"beyond_10ffff", "\xf4\x90\x80\x80", 0},
                                           LengthCase{"cut_short", "\xe2\x82", 0}),
                         [](const auto& info) { return row_name(info.param.name); });

TEST(TextUtf8, DamagedTextCountsAsItDecodes) {
    // One U+FFFD for the cut-short sequence: counting, offsets and decoding agree.
    std::string damaged = "a\xe2\x82z\xff";
    // The characters are a, E2 82, z and FF, which start at bytes 0, 1, 3 and 4. So character 2 is
    // z at byte 3, and three characters start before byte 4.
    EXPECT_EQ(text::char_count(damaged), 4u);
    EXPECT_EQ(text::byte_offset_of_char(damaged, 2), std::optional<size_t>(3));
    EXPECT_EQ(text::char_offset_of_byte(damaged, 4), 3u);
    std::string out;
    text::append_utf8(out, U'a');
    // Appending U+FFFD writes its three bytes EF BF BD, so a damaged text can grow when it is
    // decoded and written out again.
    text::append_utf8(out, 0xFFFD);
    EXPECT_EQ(out, "a\xef\xbf\xbd");
}

struct ValidCase {
    const char* name;
    std::string bytes;
    bool valid;
};
class TextValid : public ::testing::TestWithParam<ValidCase> {};
TEST_P(TextValid, Utf8) { EXPECT_EQ(text::is_valid_utf8(GetParam().bytes), GetParam().valid); }
// A NUL is valid UTF-8. Its row passes the length to std::string, because a plain literal would
// end at the NUL and leave just "a".
INSTANTIATE_TEST_SUITE_P(Table, TextValid,
                         ::testing::Values(ValidCase{"empty", "", true}, ValidCase{"mixed", "a\u00e9\U0001F600", true},
                                           ValidCase{"nul_inside", std::string("a\0b", 3), true},
                                           ValidCase{"lone_continuation", "\x80", false},
                                           ValidCase{"overlong_slash", "\xc0\xaf", false},
                                           ValidCase{"encoded_surrogate", "\xed\xa0\x80", false},
                                           ValidCase{"beyond_10ffff", "\xf4\x90\x80\x80", false},
                                           ValidCase{"cut_short", "\xe2\x82", false}),
                         [](const auto& info) { return row_name(info.param.name); });

TEST(TextOffsets, CharactersAndBytes) {
    std::string s = "h\u00e9llo\U0001F600";  // 6 characters, 10 bytes
    EXPECT_EQ(text::char_count(s), 6u);
    EXPECT_EQ(text::byte_offset_of_char(s, 0), 0u);
    EXPECT_EQ(text::byte_offset_of_char(s, 2), 3u);
    // The character count itself is a valid position and gives the end of the text; one more gives
    // nullopt.
    EXPECT_EQ(text::byte_offset_of_char(s, 6), 10u);
    EXPECT_EQ(text::byte_offset_of_char(s, 7), std::nullopt);
    EXPECT_EQ(text::char_offset_of_byte(s, 3), 2u);
    EXPECT_EQ(text::char_offset_of_byte(s, 10), 6u);
    // In this direction a position past the end is not an error but counts as the end.
    EXPECT_EQ(text::char_offset_of_byte(s, 99), 6u);
    EXPECT_EQ(text::char_slice(s, 1, 3), "\u00e9l");
    // The end of a slice is cut to the text. A start past the text, or an end before the start,
    // gives an empty slice.
    EXPECT_EQ(text::char_slice(s, 5, 99), "\U0001F600");
    EXPECT_EQ(text::char_slice(s, 4, 2), "");
    EXPECT_EQ(text::char_slice(s, 9, 12), "");
    EXPECT_EQ(text::char_count(""), 0u);
}

TEST(TextEncode, ScalarValues) {
    EXPECT_EQ(text::encode_utf8(U'A'), "A");
    EXPECT_EQ(text::encode_utf8(U'\u00e9'), "\u00e9");
    // U+10FFFF is the highest code point and takes four bytes.
    EXPECT_EQ(text::encode_utf8(U'\U0010FFFF'), "\U0010FFFF");
}

struct TrimCase {
    const char* name;
    const char* in;
    const char* both;
    const char* start;
    const char* end;
};
class TextTrim : public ::testing::TestWithParam<TrimCase> {};
TEST_P(TextTrim, WhiteSpaceOnly) {
    const auto& c = GetParam();
    // The one-sided trims are checked beside the full one, so a space removed from the wrong end
    // shows up even where the full result is right.
    EXPECT_EQ(text::trim(c.in), c.both);
    EXPECT_EQ(text::trim_start(c.in), c.start);
    EXPECT_EQ(text::trim_end(c.in), c.end);
}
// Trimming follows the White_Space property of the first table: U+3000, U+00A0, U+2029 and U+0085
// go, while U+200B and U+001C stay, although other definitions of a blank may include them.
INSTANTIATE_TEST_SUITE_P(
    Table, TextTrim,
    ::testing::Values(TrimCase{"empty", "", "", "", ""}, TrimCase{"blanks_only", " \t\n", "", "", ""},
                      TrimCase{"ascii", " a b ", "a b", "a b ", " a b"},
                      TrimCase{"unicode_spaces", "\u3000\u00a0x\u2029\u0085", "x", "x\u2029\u0085", "\u3000\u00a0x"},
                      TrimCase{"zero_width_kept", "\u200bx\u200b", "\u200bx\u200b", "\u200bx\u200b", "\u200bx\u200b"},
                      TrimCase{"separator_kept", "\x1cx", "\x1cx", "\x1cx", "\x1cx"}),
    [](const auto& info) { return row_name(info.param.name); });

// ---- ASCII case and bytes from outside ------------------------------------------------------------

struct AsciiCase {
    const char* name;
    const char* a;
    const char* b;
    bool equal;             // ascii_equal_ignoring_case(a, b)
    const char* a_lowered;  // to_ascii_lower(a)
    const char* a_uppered;  // to_ascii_upper(a)
};
class TextAscii : public ::testing::TestWithParam<AsciiCase> {};
TEST_P(TextAscii, FoldsOnlyAToZ) {
    const auto& c = GetParam();
    EXPECT_EQ(text::ascii_equal_ignoring_case(c.a, c.b), c.equal);
    EXPECT_EQ(text::to_ascii_lower(c.a), c.a_lowered);
    EXPECT_EQ(text::to_ascii_upper(c.a), c.a_uppered);
}
// The characters @, [, ` and { lie just outside the two letter ranges and catch a bound that is
// off by one. @ and ` also differ by 0x20, just as A and a do, so a comparison that merely ignores
// that bit would wrongly call them equal.
INSTANTIATE_TEST_SUITE_P(
    Table, TextAscii,
    ::testing::Values(AsciiCase{"same_letters", "n_Aa", "N_AA", true, "n_aa", "N_AA"},
                      AsciiCase{"lengths_differ", "seq", "seqs", false, "seq", "SEQ"},
                      AsciiCase{"neighbours_of_the_alphabet", "@[`{", "@[`{", true, "@[`{", "@[`{"},
                      AsciiCase{"letters_beside_symbols_differ", "@", "`", false, "@", "@"},
                      AsciiCase{"non_ascii_kept", "\u00c9t\u00e9", "\u00e9T\u00e9", false, "\u00c9t\u00e9",
                                "\u00c9T\u00e9"},
                      AsciiCase{"bytes_past_ascii_kept", "\xff\xc3", "\xff\xc3", true, "\xff\xc3", "\xff\xc3"}),
    [](const auto& info) { return row_name(info.param.name); });

// ---- symbols the user names ----------------------------------------------------------------------

struct SymbolCase {
    const char* name;
    const char* written;
    int meant;            // position of the symbol taken, -1 for none
    const char* message;  // set when the name fits several only ignoring case
};
class TextSymbolLookup : public ::testing::TestWithParam<SymbolCase> {};
TEST_P(TextSymbolLookup, ExactWinsAndCaseOnlyWhenOneFits) {
    const auto& c = GetParam();
    struct Row {
        std::string symbol;
    };
    // Three symbols differ by case alone, which makes an exact match necessary among them; p and
    // Seq have no such neighbour and can be found in any case.
    std::vector<Row> rows{{"n_AA"}, {"n_Aa"}, {"n_aa"}, {"p"}, {"Seq"}};
    std::string message;
    // The lambda tells the lookup which text of a row is its symbol. The result points into rows,
    // or is null when nothing was chosen, so its position comes from subtracting the start of the
    // vector.
    const Row* row = text::find_by_symbol(
        rows, c.written, [](const Row& r) -> std::string_view { return r.symbol; }, &message);
    EXPECT_EQ(row ? int(row - rows.data()) : -1, c.meant);
    // The message stays empty when nothing fits as well as on success; it is set when several
    // symbols fit and none exactly.
    EXPECT_EQ(message, c.message);
}
// "n_Aa" is taken although two other rows match it ignoring case, because its spelling is exact.
// "N_aa" matches none exactly and three loosely, so no row is chosen and the message lists all
// three.
INSTANTIATE_TEST_SUITE_P(Table, TextSymbolLookup,
                         ::testing::Values(SymbolCase{"exact_beside_other_cases", "n_Aa", 1, ""},
                                           SymbolCase{"exact_lower", "n_aa", 2, ""},
                                           SymbolCase{"one_fits_ignoring_case", "P", 3, ""},
                                           SymbolCase{"one_fits_in_another_case", "SEQ", 4, ""},
                                           SymbolCase{"three_fit_ignoring_case", "N_aa", -1,
                                                      "N_aa fits n_AA, n_Aa and n_aa: write the symbol as shown"},
                                           SymbolCase{"none_fits", "q", -1, ""}),
                         [](const auto& info) { return row_name(info.param.name); });

TEST(TextSymbolLookup, TwoFitsAreJoinedWithAnd) {
    const std::vector<std::string_view> symbols{"n_AB", "n_ab", "n"};
    // An ambiguous lookup has no index but keeps the positions that fit, from which the message is
    // built. The symbol n is not among them, since a whole symbol must match and not just its
    // beginning.
    const text::SymbolLookup found = text::lookup_symbol(symbols, "N_ab");
    EXPECT_FALSE(found.index);
    EXPECT_TRUE(found.ambiguous());
    EXPECT_EQ(text::symbol_fits_message("N_ab", symbols, found.fits),
              "N_ab fits n_AB and n_ab: write the symbol as shown");
}

TEST(TextAscii, LettersAndCharacters) {
    EXPECT_TRUE(text::is_ascii_letter(U'q') && text::is_ascii_letter('Q'));
    // The char '\xe9' is negative where char is signed, and must be refused just like the code
    // point U+00E9.
    EXPECT_FALSE(text::is_ascii_letter(U'\u00e9') || text::is_ascii_letter('\xe9') || text::is_ascii_letter('_'));
    EXPECT_EQ(text::ascii_upper('z'), 'Z');
    EXPECT_EQ(text::ascii_lower(U'Z'), U'z');
    // Characters beyond ASCII pass through unchanged, unlike in to_upper, which maps them.
    EXPECT_EQ(text::ascii_upper(U'\u00e9'), U'\u00e9');
}

TEST(TextLossy, IllFormedSequencesBecomeReplacement) {
    EXPECT_EQ(text::lossy_utf8("caf\xc3\xa9"), "caf\xc3\xa9");
    // E2 82 is the valid beginning of a longer sequence, so it is replaced as a whole.
    EXPECT_EQ(text::lossy_utf8("a\xff\xe2\x82z"), "a\ufffd\ufffdz");
    // After ED a second byte may go up to 9F, so A0 cannot continue it. No two of these bytes
    // belong together, and each gets its own replacement, three in all.
    EXPECT_EQ(text::lossy_utf8("\xed\xa0\x80"), "\ufffd\ufffd\ufffd");  // a surrogate is not text
    EXPECT_EQ(text::lossy_utf8(""), "");
}

// ---- words as people write them ------------------------------------------------------------------

struct NegationCase {
    const char* name;
    const char* word;
    bool negation;
};
class TextNegation : public ::testing::TestWithParam<NegationCase> {};
// A word counts if it is a known negation or has the form of a contraction, with n, an apostrophe
// and t at its end. The form needs the apostrophe: "want" ends in nt and is refused, while "dont"
// is accepted.
TEST_P(TextNegation, ByListAndByForm) { EXPECT_EQ(text::is_negation_word(GetParam().word), GetParam().negation); }
INSTANTIATE_TEST_SUITE_P(
    Table, TextNegation,
    ::testing::Values(NegationCase{"plain_not", "not", true}, NegationCase{"nor", "nor", true},
                      NegationCase{"nah", "nah", true}, NegationCase{"straight_dont", "don't", true},
                      NegationCase{"no_apostrophe", "dont", true}, NegationCase{"neednt_by_form", "needn't", true},
                      NegationCase{"unlisted_contraction_by_form", "oughtn\u2019t", true},
                      NegationCase{"reversed_comma_apostrophe", "don\u201Bt", true},
                      NegationCase{"saltillo", "isn\uA78Ct", true}, NegationCase{"psili", "wasn\u1FBFt", true},
                      NegationCase{"armenian_apostrophe", "haven\u055At", true},
                      NegationCase{"zero_width_inside_no", "n\u200Bo", true},
                      NegationCase{"direction_mark_inside_not", "no\u200Ft", true},
                      NegationCase{"want_ends_in_nt", "want", false}, NegationCase{"note", "note", false},
                      NegationCase{"knot", "knot", false}, NegationCase{"empty", "", false},
                      NegationCase{"lone_apostrophe_t", "'t", false}),
    [](const auto& info) { return row_name(info.param.name); });

TEST(TextApostrophes, EveryKindIsLeftOut) {
    EXPECT_EQ(text::without_apostrophes("d\u02B9o\u02BBn\u02BD'\u2019t`"), "dont");
    EXPECT_EQ(text::without_apostrophes("caf\u00e9"), "caf\u00e9");
    // Zero-width spaces, direction marks, isolates and the byte order mark are removed, and the
    // letters around them close up.
    EXPECT_EQ(text::without_invisible_marks("a\u200Bb\u200E\u2066c\uFEFF"), "abc");
}

struct ChoiceCase {
    const char* name;
    // The words as already split from a sentence; a choice may be spread over several of them.
    std::vector<std::string_view> words;
    int meant;  // position in the choices below, -1 for none
};
class TextChoice : public ::testing::TestWithParam<ChoiceCase> {};
TEST_P(TextChoice, WholeWordsWithBlanksDashesAndUnderscoresLeftOut) {
    const std::vector<std::string_view> choices{"classic", "bias_corrected", "e", "rooted", "base 10"};
    // Case, blanks, dashes and underscores do not count on either side, so "bias", "-", "-",
    // "corrected" meets "bias_corrected" and "base10" meets "base 10".
    const std::optional<size_t> found = text::find_choice_in_words(choices, GetParam().words);
    EXPECT_EQ(found ? int(*found) : -1, GetParam().meant);
}
// A match must begin and end at word borders. The choice "e" is not found inside "make" or "sure",
// nor "rooted" inside "unrooted", and "bias" alone is too little for "bias_corrected".
INSTANTIATE_TEST_SUITE_P(Table, TextChoice,
                         ::testing::Values(ChoiceCase{"dash", {"bias-corrected"}, 1},
                                           ChoiceCase{"two_words", {"bias", "corrected"}, 1},
                                           ChoiceCase{"other_case", {"Bias_Corrected"}, 1},
                                           ChoiceCase{"as_listed", {"classic"}, 0},
                                           ChoiceCase{"letter_inside_a_word", {"make", "sure"}, -1},
                                           ChoiceCase{"inside_a_longer_word", {"unrooted"}, -1},
                                           ChoiceCase{"listed_with_a_blank", {"base10"}, 4},
                                           ChoiceCase{"dashes_between", {"bias", "-", "-", "corrected"}, 1},
                                           ChoiceCase{"part_of_a_choice", {"bias"}, -1}, ChoiceCase{"nothing", {}, -1}),
                         [](const auto& info) { return row_name(info.param.name); });

struct UnpairedCase {
    const char* name;
    const char* text;
    // The bracket and its position in bytes, or nullopt when all brackets pair.
    std::optional<text::UnpairedBracket> unpaired;
};
class TextUnpairedBracket : public ::testing::TestWithParam<UnpairedCase> {};
TEST_P(TextUnpairedBracket, FirstBracketThatDoesNotPair) {
    EXPECT_EQ(text::first_unpaired_bracket(GetParam().text), GetParam().unpaired);
}
INSTANTIATE_TEST_SUITE_P(
    Table, TextUnpairedBracket,
    ::testing::Values(UnpairedCase{"none", "counts = [1, 2], tree = ((A,B),C)", std::nullopt},
                      UnpairedCase{"left_open", "pedigree = [P-S, Q-S", text::UnpairedBracket{U'[', 11}},
                      UnpairedCase{"outermost_open_is_named", "x = [(1, 2", text::UnpairedBracket{U'[', 4}},
                      UnpairedCase{"closes_nothing", "P-S, Q-S], X", text::UnpairedBracket{U']', 8}},
                      UnpairedCase{"another_kind_closes_first", "[1, 2)", text::UnpairedBracket{U')', 5}},
                      UnpairedCase{"after_other_characters", "\u00b5 = {1", text::UnpairedBracket{U'{', 5}}),
    [](const auto& info) { return row_name(info.param.name); });

TEST(TextBrackets, EndOfTheRunABracketOpens) {
    // The function under test asks this callable for the character of an element; here the
    // elements are plain ASCII chars.
    auto character = [](char c) { return static_cast<char32_t>(c); };
    const std::string_view nested = "[1, [2, 3]], 4";
    // The result is one past the closing bracket: the outer pair closes at 10 and gives 11, the
    // inner one, opened at 4, closes at 9 and gives 10. With a limit of 10 the outer closing
    // bracket falls outside, hence the nullopt below.
    EXPECT_EQ(text::bracketed_end(nested, 0, nested.size(), character), 11u);
    EXPECT_EQ(text::bracketed_end(nested, 4, nested.size(), character), 10u);
    // Not closed within the limit, or closed by another kind first.
    EXPECT_EQ(text::bracketed_end(nested, 0, 10, character), std::nullopt);
    const std::string_view crossed = "[1, (2]) ]";
    // The ] at 6 arrives while the ( at 4 is still open, so the run has no end, even though
    // another ] follows later.
    EXPECT_EQ(text::bracketed_end(crossed, 0, crossed.size(), character), std::nullopt);
}

TEST(TextBrackets, DepthOfEachPiece) {
    // A piece that opens a bracket stands inside it, and so does the one that closes it; a stray
    // closing bracket leaves the depth alone.
    EXPECT_EQ(text::bracket_depths({"x", "[5,", "10],", "y"}), (std::vector<size_t>{0, 1, 1, 0}));
    // A piece gets the greatest depth it reaches. "2]," starts at 2 and falls to 1 after it, "[2,"
    // climbs back to 2, and "0]]" is still at 2 before its brackets close.
    EXPECT_EQ(text::bracket_depths({"[[0,", "2],", "[2,", "0]]"}), (std::vector<size_t>{2, 2, 2, 2}));
    EXPECT_EQ(text::bracket_depths({"a", ")", "b"}), (std::vector<size_t>{0, 0, 0}));
    // A closing bracket of the wrong kind closes nothing, so the [ stays open and "3" is still at
    // depth 1.
    EXPECT_EQ(text::bracket_depths({"[1,", "2)", "3"}), (std::vector<size_t>{1, 1, 1}));
}

}  // namespace

// ---- the ASCII fast paths against ICU and against a character at a time --------------------------

namespace fast {

// ICU's own case mapping of a whole text, which the fast path must give for ASCII.
std::string icu_case(std::string_view in, bool upper) {
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale is ICU's root, so language rules such as the Turkish dotless i do not
    // affect the reference.
    UCaseMap* map = ucasemap_open("", 0, &status);
    // Case mapping can make UTF-8 text up to three times as long, so the buffer has room for that.
    // If it were still too small, ICU would report it in status and the check below would fail.
    std::string out(in.size() * 3 + 8, '\0');
    const int32_t length = (upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower)(
        map, out.data(), static_cast<int32_t>(out.size()), in.data(), static_cast<int32_t>(in.size()), &status);
    ucasemap_close(map);
    EXPECT_TRUE(U_SUCCESS(status));
    // Cuts off the unused zero bytes, which would otherwise make the comparison fail.
    out.resize(static_cast<size_t>(length));
    return out;
}

// Texts the fast paths must leave to the slow ones, or read exactly around: every ASCII byte, then
// mixed scripts, combining marks, a final sigma, letters whose case mapping changes their length,
// ill-formed bytes, and runs that cross the eight-byte words at every offset.
std::vector<std::string> texts() {
    std::string every_ascii;
    // Built in a loop because the first byte is NUL, at which a plain literal would end.
    for (int c = 0; c < 0x80; ++c) every_ascii += static_cast<char>(c);
    std::vector<std::string> out = {"",
                                    every_ascii,
                                    "ACGTacgtNnUu0123456789_-:;,. \t\n\r\v\f",
                                    "MKT\u00c5A caf\u00e9 e\u0301 \u03a3\u039f\u03a3 stra\u00dfe \u0130 \ufb01",
                                    "Gattaca\u4e2d\u6587GATTACA\U0001F600acgt",
                                    "abc\xff\xfe"
                                    "def\xe2\x82"
                                    "ghij",
                                    "\u017f\u212a\u0131 long s, kelvin, dotless i"};
    // The leading x's move the alphabet by 0 to 8 bytes, so its letters and their neighbours fall
    // at each place within a word. The second text adds a two-byte letter between two runs, which
    // ends one run and starts the next in the middle of a word.
    for (size_t shift = 0; shift < 9; ++shift) {
        std::string run(shift, 'x');
        run += "ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{abcdefghijklmnopqrstuvwxyz/09:";
        out.push_back(run);
        out.push_back(run + "\u00e9" + run);
    }
    return out;
}

size_t letters_end_slowly(std::string_view t, size_t at, bool digits) {
    // The plain reference for the run functions: one byte at a time, stopping at the first that is
    // no letter, nor a digit where these are allowed. The cast keeps bytes from 0x80 up from
    // turning negative. An empty run returns the starting position.
    while (at < t.size() && (text::is_ascii_letter(static_cast<unsigned char>(t[at])) ||
                             (digits && text::is_digit(static_cast<unsigned char>(t[at])))))
        ++at;
    return at;
}

}  // namespace fast

TEST(TextAsciiFastPath, PropertiesOfEveryAsciiCharacterAreIcus) {
    for (char32_t c = 0; c < 0x80; ++c) {
        // The public functions are compared with the detail functions that ask ICU, for all 128
        // ASCII characters, so a wrong entry in a shortcut shows up with its code.
        EXPECT_EQ(text::is_alphabetic(c), text::detail::icu_is_alphabetic(c)) << int(c);
        EXPECT_EQ(text::is_numeric(c), text::detail::icu_is_numeric(c)) << int(c);
        EXPECT_EQ(text::is_decimal_digit(c), text::detail::icu_is_decimal_digit(c)) << int(c);
        EXPECT_EQ(text::is_lowercase(c), text::detail::icu_is_lowercase(c)) << int(c);
        EXPECT_EQ(text::is_uppercase(c), text::detail::icu_is_uppercase(c)) << int(c);
    }
}

TEST(TextAsciiFastPath, CaseMappingIsIcusForEveryText) {
    for (const std::string& t : fast::texts()) {
        if (!text::is_valid_utf8(t)) continue;  // ICU's mapping of ill-formed bytes is not compared
        // Texts that mix ASCII with other scripts matter most here: the shortcut may handle the
        // ASCII part, but a final sigma or a sharp s must still come out as ICU maps it.
        EXPECT_EQ(text::to_upper(t), fast::icu_case(t, true)) << t;
        EXPECT_EQ(text::to_lower(t), fast::icu_case(t, false)) << t;
    }
}

// The lexicon dismisses a written word by its size because lower case never makes a text of fewer
// characters: no character's lower case is empty.
TEST(TextAsciiFastPath, NoCharacterLowersToNothing) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are no scalar values and have no UTF-8 form, so they are left out.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        // ASSERT ends the loop at the first failure, which spares the log up to a million repeated
        // messages.
        ASSERT_GE(text::char_count(text::to_lower(text::encode_utf8(c))), 1u) << int(c);
    }
}

TEST(TextAsciiFastPath, RunsCountsAndOffsetsAgreeWithOneCharacterAtATime) {
    for (const std::string& t : fast::texts()) {
        std::vector<size_t> starts;  // where each character begins, as decode_at steps
        // Steps by the decoded length, also over ill-formed bytes, so these starts are the
        // reference for the count, the offsets and the slices below.
        for (size_t i = 0; i < t.size(); i += text::decode_at(t, i).length) starts.push_back(i);
        EXPECT_EQ(text::char_count(t), starts.size()) << t;
        EXPECT_EQ(text::is_ascii(t), std::all_of(t.begin(), t.end(), [](char c) { return (c & 0x80) == 0; })) << t;
        // Two steps past the last character bring in the other two answers: the size of the text
        // at the count itself, and nullopt beyond it.
        for (size_t k = 0; k <= starts.size() + 1; ++k) {
            const std::optional<size_t> at = text::byte_offset_of_char(t, k);
            if (k < starts.size()) EXPECT_EQ(at, starts[k]) << t << " " << k;
            else if (k == starts.size()) EXPECT_EQ(at, t.size()) << t;
            else EXPECT_EQ(at, std::nullopt) << t;
        }
        for (size_t b = 0; b <= t.size() + 1; ++b) {
            const size_t before = static_cast<size_t>(
                std::count_if(starts.begin(), starts.end(), [&](size_t s) { return s < b; }));
            EXPECT_EQ(text::char_offset_of_byte(t, b), before) << t << " " << b;
            // b runs one past the end for the offset check; the run functions get it cut to the
            // size, so their start stays within the text.
            EXPECT_EQ(text::ascii_letters_end(t, std::min(b, t.size())),
                      fast::letters_end_slowly(t, std::min(b, t.size()), false));
            EXPECT_EQ(text::ascii_alphanumerics_end(t, std::min(b, t.size())),
                      fast::letters_end_slowly(t, std::min(b, t.size()), true));
        }
        // Steps of 3 and 2 keep the number of slices small on the longer texts. The inner loop
        // starts at an empty slice and goes past the last character, where the end must be cut to
        // the text.
        for (size_t from = 0; from < starts.size(); from += 3)
            for (size_t to = from; to <= starts.size() + 2; to += 2) {
                const size_t end = to < starts.size() ? starts[to] : t.size();
                EXPECT_EQ(text::char_slice(t, from, to), std::string_view(t).substr(starts[from], end - starts[from]));
            }
        // Besides common bytes the list has 0xFF, which occurs in ill-formed text, and NUL, which
        // must be counted like any other byte and not end the search.
        for (char byte : {'A', 'a', '\n', ',', '\xff', '\0'})
            EXPECT_EQ(text::count_byte(t, byte), static_cast<size_t>(std::count(t.begin(), t.end(), byte))) << t;
        size_t outside = 0;
        // The reference stops at the first byte that is not ASCII or that lies from \n to \r, both
        // included. A tab, just below that range, does not stop it.
        while (outside < t.size() && static_cast<unsigned char>(t[outside]) < 0x80 &&
               (t[outside] < '\n' || t[outside] > '\r'))
            ++outside;
        EXPECT_EQ(text::ascii_end_outside(t, 0, '\n', '\r'), outside) << t;
    }
}
