// Ordinal words: which item of a list a clause points to.
#include "intent/ordinal.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "planner_fixture.hpp"

namespace {

// Checks that find_ordinal gets a position, counted from one, out of an ordinal word, digits with
// their ending, or a number behind a marker such as "result" or "#". No position is an empty
// optional, which differs from the position 0. The second test covers the step before: the reader
// can know "3rd" only if sentence_words has left it in one piece.
TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::intent;
using talvio::planner_test::words;

struct OrdinalCase {
    const char* name;
    const char* clause;
    // The length of the list, which "last" and "bottom" give back as the position. Written numbers
    // are not held against it: "result 40" gives 40 for a list of 5, and "number 0" gives 0, so
    // the range is the caller's to check.
    uint64_t last;
    std::optional<uint64_t> position;
};

class FindOrdinal : public ::testing::TestWithParam<OrdinalCase> {};

TEST_P(FindOrdinal, GivesThePositionFromOne) {
    EXPECT_EQ(find_ordinal(words(GetParam().clause), GetParam().last), GetParam().position);
}

// The first ordinal decides, even when it leads nowhere: in "the last or the second" with an empty
// list, "last" ends the search and "second" is not tried. Digits need the ending that fits them,
// so "11th" reads as 11 and "11st" as nothing. A bare "choose 2" has no marker and gives no
// position, and a number of twenty nines is too large for 64 bits and is refused rather than
// wrapped.
INSTANTIATE_TEST_SUITE_P(
    Clauses, FindOrdinal,
    ::testing::Values(
        OrdinalCase{"second_one", "the second one", 5, 2}, OrdinalCase{"third_short", "the 3rd", 5, 3},
        OrdinalCase{"top_result", "the top result", 5, 1}, OrdinalCase{"last_one", "the last one", 5, 5},
        OrdinalCase{"bottom", "the bottom one", 4, 4}, OrdinalCase{"last_of_nothing", "the last one", 0, std::nullopt},
        OrdinalCase{"last_of_nothing_stops", "the last or the second", 0, std::nullopt},
        OrdinalCase{"first_word_wins", "first last", 5, 1}, OrdinalCase{"number_zero", "number 0", 5, 0},
        OrdinalCase{"result_plus", "result +7", 5, 7}, OrdinalCase{"result_negative", "result -1", 5, std::nullopt},
        OrdinalCase{"marker_then_other", "reading x 2", 5, std::nullopt},
        OrdinalCase{"twelfth", "twelfth", 5, std::nullopt}, OrdinalCase{"hash_word_then_number", "# 4", 5, 4},
        OrdinalCase{"hash_plus", "#+5", 5, 5}, OrdinalCase{"option_hash", "option #9", 5, 9},
        OrdinalCase{"hash_number", "figure #2", 5, 2}, OrdinalCase{"double_hash", "##2", 5, std::nullopt},
        OrdinalCase{"bare_number", "choose 2", 5, std::nullopt}, OrdinalCase{"number_marker", "choose number 2", 5, 2},
        OrdinalCase{"beyond_list_unchecked", "result 40", 5, 40},
        OrdinalCase{"overflow", "number 99999999999999999999", 5, std::nullopt},
        OrdinalCase{"marker_at_end", "the result", 5, std::nullopt}, OrdinalCase{"empty", "", 5, std::nullopt},
        OrdinalCase{"twenty_first", "the 21st", 5, 21}, OrdinalCase{"twenty_second", "the 22nd", 5, 22},
        OrdinalCase{"eleventh_takes_th", "the 11th", 5, 11}, OrdinalCase{"wrong_ending", "the 11st", 5, std::nullopt},
        OrdinalCase{"capital_ending", "the 3RD", 5, 3}));

// An ordinal written with digits stays one word, so the ordinal reader sees it whole.
TEST(DigitOrdinals, AreOneWordOfTheSentence) {
    for (const char* ordinal : {"1st", "2nd", "3rd", "21st", "10th", "113th"}) {
        const std::vector<Word> cut = sentence_words(std::string("open the ") + ordinal + " result");
        // Were "1st" cut into "1" and "st", there would be five words. Ending the test here also
        // keeps the access to cut[2] within the vector.
        ASSERT_EQ(cut.size(), 4u) << ordinal;
        EXPECT_EQ(cut[2].text, ordinal);
    }
    EXPECT_EQ(sentence_words("5m").size(), 2u);  // a number with a unit still splits
}

}  // namespace
