/*
 * Drives the reader of the model index with small JSON texts, then with the index built into the
 * program. Good texts are parsed and searched first by model id, then by capability id within the
 * row found. Bad texts go through the variant that panics, and the resulting defect's message is
 * compared.
 */
#include "data/index.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

#include "base/identity.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

const char* const good_row =
    R"({"id":"computational_biology","display":"Computational Biology","field":"F","summary":"S","version":"1.5.0",)"
    R"("topics":[{"name":"Alignment","caps":[["bio_a","A","procedure"],["bio_b","B","procedure"]]},)"
    R"({"name":"Ecology","caps":[["bio_c","C","procedure"]],"extra":{"x":[1]}}],"other":null})";

TEST(ModelIndex, ReadsRowsAndFindsCapabilities) {
    // The wanted row comes second, after one with no topics, so the search has to pass a row that
    // does not match. It also carries the unknown keys `extra` and `other`, nested values
    // included, which must not stop the parse.
    std::string text = std::string(R"([{"id":"a","display":"A","field":"","summary":"","version":"1","topics":[]},)") +
                       good_row + "]";
    auto index = talvio::parse_model_index(text);
    ASSERT_TRUE(index.has_value()) << index.error().message;
    ASSERT_EQ(index->size(), 2u);
    const talvio::IndexModel* row = talvio::find_index_model(*index, "computational_biology");
    // The result points into the parsed vector itself, so `index` has to outlive `row`.
    ASSERT_EQ(row, &(*index)[1]);
    EXPECT_EQ(talvio::find_index_model(*index, "nothing"), nullptr);
    auto place = talvio::find_capability(*row, "bio_c");
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->topic->name, "Ecology");
    EXPECT_EQ(place->triple->title, "C");
    EXPECT_FALSE(talvio::find_capability(*row, "bio_z").has_value());
}

TEST(ModelIndex, ArrayFormsOfRecords) {
    // Records may also be written as arrays, their values then taken by position: id, display,
    // field, summary, version, topics for a model, and name, caps for a topic.
    auto index = talvio::parse_model_index(R"([["m","M","F","S","1",[["T",[["k","K","formula"]]]]]])");
    ASSERT_TRUE(index.has_value()) << index.error().message;
    EXPECT_EQ((*index)[0].topics[0].caps[0].kind, "formula");
}

struct IndexFault {
    const char* name;
    const char* text;
    // A fragment that may stand anywhere after the fixed beginning of the message.
    const char* message;
};

class IndexFaults : public ::testing::TestWithParam<IndexFault> {};

TEST_P(IndexFaults, AbortWithTheBundledIndexMessage) {
    const auto& c = GetParam();
    try {
        talvio::parse_model_index_or_panic(c.text);
        FAIL() << "no abort";
    } catch (const tal::Defect& d) {
        // `rfind` from position 0 can match only at the very start, so this tests a prefix.
        EXPECT_EQ(d.message().rfind("the bundled index is valid: ", 0), 0u) << d.message();
        EXPECT_NE(d.message().find(c.message), std::string::npos) << d.message();
    }
}

// All but the last text are well-formed JSON of the wrong shape. The `duplicate_id` row also lacks
// most fields, yet the repeated key must be what is reported. For broken syntax only the line is
// checked.
INSTANTIATE_TEST_SUITE_P(
    Reader, IndexFaults,
    ::testing::Values(
        IndexFault{"missing_summary", R"([{"id":"m","display":"D","field":"F","version":"1","topics":[]}])",
                   "missing field `summary`"},
        IndexFault{
            "triple_of_two",
            R"([{"id":"m","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T","caps":[["a","b"]]}]}])",
            "invalid length 2, expected a tuple of size 3"},
        IndexFault{
            "triple_of_four",
            R"([{"id":"m","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T","caps":[["a","b","c","d"]]}]}])",
            "invalid length 4, expected a tuple of size 3"},
        IndexFault{"short_model_array", R"([["m","D"]])",
                   "invalid length 2, expected struct IndexModel with 6 elements"},
        IndexFault{"topic_without_caps",
                   R"([{"id":"m","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T"}]}])",
                   "missing field `caps`"},
        IndexFault{"duplicate_id", R"([{"id":"m","id":"n"}])", "duplicate field `id`"},
        IndexFault{"model_is_text", R"(["m"])", "invalid type: string \"m\", expected struct IndexModel"},
        IndexFault{"root_is_object", R"({})", "invalid type: map, expected a sequence"},
        IndexFault{"syntax", R"([{"id":)", "line 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelIndex, EmbeddedIndexGivesTheTitle) {
    const auto& index = talvio::load_model_index();
    // Two calls give the same object, so pointers into the index such as `row` stay usable across
    // calls.
    EXPECT_EQ(&index, &talvio::load_model_index());
    const talvio::IndexModel* row = talvio::find_index_model(index, "computational_biology");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->display, "Computational Biology");
    EXPECT_EQ(row->field, "Life Sciences");
    EXPECT_EQ(row->version, "1.5.0");
    auto place = talvio::find_capability(*row, "bio_global_alignment_score");
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->topic->name, "Alignment");
    EXPECT_EQ(talvio::app_title(), "TALVIO Computational Biology");
}

}  // namespace
