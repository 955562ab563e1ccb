// Pronunciation tables: the two JSON forms, their errors, the longest-first order, and whole-word
// replacement (after a digit too) without ever looking at a spoken form again.
#include "record/pronunciations.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::record;

// The JSON text must parse: EXPECT_TRUE records a failure but does not stop, and the parsed value
// is dereferenced right after it.
tal::Result<Pronunciations> read(const char* json) {
    auto parsed = tal::json::parse(json);
    EXPECT_TRUE(parsed.ok()) << json;
    return read_pronunciations(*parsed.value);
}

struct ReadCase {
    const char* name;
    const char* json;
    Pronunciations list;
    // Null when the list must be read; otherwise the full text of the expected message, and `list`
    // is not looked at.
    const char* error;
};

TEST(Pronunciations, ReadingOrdersLongestFirstAndRejectsOtherForms) {
    const char* pair_error = "each entry is [\"written\", \"spoken\"]";
    // Length counts characters: "éé" is four bytes in UTF-8 but two characters, so the three of
    // "abc" go first. Equal lengths go alphabetically, AT before GC, and two entries for the same
    // written form keep their order. A key with a leading underscore is skipped in an object,
    // whatever its value, but kept in a list of pairs.
    const ReadCase cases[] = {
        {"longest_first",
         R"({"GC": "G C", "GC content": "G C content", "AT": "A T"})",
         {{"GC content", "G C content"}, {"AT", "A T"}, {"GC", "G C"}},
         nullptr},
        {"comment_key", R"({"_why": 5, "GC": "G C"})", {{"GC", "G C"}}, nullptr},
        {"underscore_in_list", R"([["_x", "x"]])", {{"_x", "x"}}, nullptr},
        {"empty_written", R"({"": "nothing"})", {}, nullptr},
        {"same_written_keeps_order",
         R"([["ab", "1"], ["ab", "2"], ["b", "3"]])",
         {{"ab", "1"}, {"ab", "2"}, {"b", "3"}},
         nullptr},
        {"characters_not_bytes", R"({"éé": "e", "abc": "a"})", {{"abc", "a"}, {"éé", "e"}}, nullptr},
        {"spoken_number", R"({"GC": 1})", {}, "\"GC\": the spoken form is text"},
        {"short_entry", R"([["GC"]])", {}, pair_error},
        {"long_entry", R"([["GC", "G C", "x"]])", {}, pair_error},
        {"entry_not_list", R"(["GC"])", {}, pair_error},
        {"text", R"("GC")", {}, "a pronunciation list is an object {\"written\": \"spoken\"}"},
    };
    for (const ReadCase& c : cases) {
        auto list = read(c.json);
        if (c.error) {
            // ASSERT rather than EXPECT, since the error may be read only when reading failed.
            ASSERT_FALSE(list) << c.name;
            EXPECT_EQ(list.error().message, c.error) << c.name;
        } else {
            ASSERT_TRUE(list) << c.name << ": " << list.error().message;
            EXPECT_EQ(*list, c.list) << c.name;
        }
    }
}

struct ApplyCase {
    const char* name;
    const char* text;
    const char* spoken;
};

TEST(Pronunciations, WholeWrittenFormsAreReplaced) {
    auto list = read(R"({"GC content": "G C content", "GC": "G C", "mV": "millivolts", "Dr.": "Doctor",
                         "um": "", "DNA": "D N A"})");
    ASSERT_TRUE(list);
    // A letter on either side blocks a match, and so does a digit after it. A digit before it does
    // not: "5mV" matches and gains a space, while "5 mV" keeps the one it has. An empty spoken
    // form removes just the word, so "um, yes" keeps its comma and space.
    const ApplyCase cases[] = {
        {"longer_first", "The GC content is high", "The G C content is high"},
        {"inside_word", "GCC and GC.", "GCC and G C."},
        {"after_digit", "5mV across", "5 millivolts across"},
        {"after_digit_and_space", "5 mV", "5 millivolts"},
        {"after_letter", "AmV", "AmV"},
        {"before_digit", "mV5", "mV5"},
        {"ends_in_mark", "Dr. Smith", "Doctor Smith"},
        {"mark_then_letter", "Dr.x", "Dr.x"},
        {"removed", "um, yes", ", yes"},
        {"case_matters", "gc", "gc"},
        {"spoken_not_reread", "DNA", "D N A"},
        {"at_end", "the GC", "the G C"},
        {"after_non_ascii_letter", "éGC", "éGC"},
        {"empty", "", ""},
    };
    for (const ApplyCase& c : cases) EXPECT_EQ(apply_pronunciations(*list, c.text), c.spoken) << c.name;
    EXPECT_EQ(apply_pronunciations({}, "GC"), "GC");
    // The digits of a number are never split: "12" is not "1" then "2".
    EXPECT_EQ(apply_pronunciations({{"2", "two"}}, "12 2"), "12 two");
}

}  // namespace
