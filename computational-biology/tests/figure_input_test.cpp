// The letters a sequence figure draws from a text input.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bio_test_util.hpp"
#include "framework/figure_input.hpp"

namespace {

// Checks which letters a figure takes from a text input, first on a typed input directly and then
// through a figure context that looks the input up by its symbol. In both tables an empty optional
// means that nothing may be drawn, and it is compared before the letters are.
BIO_PRINT_ROWS_BY_NAME()

using bio::test::row_name;

struct LettersCase {
    const char* name;
    std::optional<tal::TypedInput> input;
    size_t max;
    // Left empty where the input must be refused as a whole.
    std::optional<std::u32string> letters;
};
class Letters : public ::testing::TestWithParam<LettersCase> {};
TEST_P(Letters, KeptUpperCasedOrNothing) {
    const LettersCase& c = GetParam();
    auto got = bio::read_text_letters(c.input, c.max);
    // Must stop the test on a mismatch, since the next block reads *c.letters whenever letters
    // were returned.
    ASSERT_EQ(got.has_value(), c.letters.has_value());
    if (got) {
        EXPECT_EQ(std::u32string(got->begin(), got->end()), *c.letters);
    }
}

std::string blanks_between(size_t letters) {
    std::string text;
    // Sixty letters make 120 characters, so the rows built from this show that the limit counts
    // letters, not characters.
    for (size_t i = 0; i < letters; ++i) text += "a ";
    return text;
}

// Sixty-one letters are refused, not cut to sixty. Only a to z are seen to change case: U+00E9
// stays small, and so does U+00DF, whose full upper case would be two letters. Text without
// letters gives nothing rather than an empty string.
INSTANTIATE_TEST_SUITE_P(
    FigureInput, Letters,
    ::testing::Values(LettersCase{"blanks_and_digits_skipped", tal::TypedInput::text("ac gt-12"), 60, U"ACGT"},
                      LettersCase{"sixty_letters", tal::TypedInput::text(blanks_between(60)), 60,
                                  std::u32string(60, U'A')},
                      LettersCase{"sixty_one_letters", tal::TypedInput::text(blanks_between(61)), 60, std::nullopt},
                      LettersCase{"accented_letter_kept", tal::TypedInput::text("a\xC3\xA9"), 60, U"A\u00E9"},
                      LettersCase{"sharp_s_kept", tal::TypedInput::text("\xC3\x9F"), 60, U"\u00DF"},
                      LettersCase{"no_letters", tal::TypedInput::text("12 -"), 60, std::nullopt},
                      LettersCase{"empty", tal::TypedInput::text(""), 60, std::nullopt},
                      LettersCase{"number_input", tal::TypedInput::number(3.0), 60, std::nullopt},
                      LettersCase{"no_input", std::nullopt, 60, std::nullopt}),
    row_name<LettersCase>);

// Through the figure context: the capability's pack input read by its type from the raw inputs.
struct ContextCase {
    const char* name;
    const char* input;
    tal::InputList raw;
    std::optional<std::u32string> letters;
};
class FromContext : public ::testing::TestWithParam<ContextCase> {};
TEST_P(FromContext, ReadsThePackInput) {
    const ContextCase& c = GetParam();
    tal::Model model;
    tal::Procedure procedure;
    procedure.key = "bio_gc_content";
    tal::ProcedureInput seq;
    seq.symbol = "seq";
    seq.type = "text";
    // The kind is "number" for both inputs, so only the type tells the text from the integer.
    seq.kind = "number";
    tal::ProcedureInput k;
    k.symbol = "k";
    k.type = "integer";
    k.kind = "number";
    procedure.inputs = {seq, k};
    // The procedure is copied into the model, so its inputs have to be complete by now.
    model.procedures.push_back(procedure);
    tal::FigureContext context;
    // The context holds a pointer, so the model must outlive it.
    context.model = &model;
    context.key = "bio_gc_content";
    context.inputs = c.raw;
    auto got = bio::read_text_input(context, c.input, 60);
    ASSERT_EQ(got.has_value(), c.letters.has_value());
    if (got) {
        EXPECT_EQ(std::u32string(got->begin(), got->end()), *c.letters);
    }
}
// "seq2" has a raw value but is not declared by the procedure, and "k" is declared but is an
// integer; both yield nothing.
INSTANTIATE_TEST_SUITE_P(
    FigureInput, FromContext,
    ::testing::Values(
        ContextCase{"text_input", "seq", {{"seq", tal::InputValue::text("gattaca")}}, U"GATTACA"},
        ContextCase{"not_given", "seq", {{"k", tal::InputValue::integer(3)}}, std::nullopt},
        ContextCase{"not_an_input_of_the_capability", "seq2", {{"seq2", tal::InputValue::text("ac")}}, std::nullopt},
        ContextCase{"integer_input", "k", {{"k", tal::InputValue::integer(3)}}, std::nullopt}),
    row_name<ContextCase>);

}  // namespace
