/*
 * Checks how JSON text becomes a model description, and how a slot keeps that result for later
 * calls. The first tests feed small documents to the parser and look at defaults, accepted forms
 * and repeated keys; a table of faulty documents then pins the error messages. The slot tests show
 * that only the first call parses, whether it succeeds or fails, and that a kept fault in a
 * bundled description surfaces as a thrown defect. The last test reads the real embedded document
 * through the same loader that the application data uses.
 */
#include "data/description.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using talvio::parse_model_description;

// The argument is pasted in as raw JSON and must be a complete value, since the brace added at the
// end closes only the root object.
std::string doc_with_caps(const std::string& caps) { return R"({"id":"m","display":"D","caps":)" + caps + "}"; }

TEST(ModelDescription, ObjectWithOnlyANameTakesEveryDefault) {
    auto d = parse_model_description(R"({"id":"m","display":"D","caps":{"x":["Only name"]}})");
    // The streamed message is evaluated only when the check fails, so error() is not called on a
    // good result.
    ASSERT_TRUE(d.has_value()) << d.error().message;
    // The record here is an array, whose elements fill the fields by position with the name first.
    // Elements missing at the end leave their fields at the defaults checked below.
    const talvio::CapData* cap = d->find_cap("x");
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->name, "Only name");
    EXPECT_EQ(cap->kind, "");
    EXPECT_TRUE(cap->eq.empty());
    EXPECT_FALSE(cap->math.has_value());
    EXPECT_TRUE(cap->example.empty());
    EXPECT_TRUE(d->explain.empty());
    EXPECT_EQ(d->dist, "");
    EXPECT_EQ(d->version, "");
}

TEST(ModelDescription, ReadsEveryFieldOfARecord) {
    // One record mixes the accepted forms: outputs appear as an object and as a one-element array,
    // the key "a" is repeated, and the unknown field holds nested data that must be skipped whole.
    auto d = parse_model_description(doc_with_caps(R"({"c":{"name":"N","kind":"procedure","purpose":"P",
        "eq":[["S",0],["i,j",2],["2",1],["x",3]],"math":["g",[["i","x"]]],"conditions":["a > 0","b"],
        "cond_math":[["g",[]],null],"outputs":[{"symbol":"s","meaning":"m","unit":""},["t"]],
        "question":"Q?","target":null,"example":{"a":["1, 2",""],"a":["3","kg"]},"unknown":[1,{"deep":true}]}})"));
    ASSERT_TRUE(d.has_value()) << d.error().message;
    const talvio::CapData& c = *d->find_cap("c");
    ASSERT_EQ(c.eq.size(), 4u);
    EXPECT_EQ(c.eq[1].text, "i,j");
    EXPECT_EQ(c.eq[1].style, 2);
    EXPECT_EQ(c.eq[3].style, 3);
    ASSERT_TRUE(c.math.has_value());
    EXPECT_TRUE(c.math->is_array());
    ASSERT_EQ(c.conditions.size(), 2u);
    ASSERT_EQ(c.cond_math.size(), 2u);
    EXPECT_TRUE(c.cond_math[0].has_value());
    // A null tree still takes up its place, so cond_math[1] stays aligned with conditions[1].
    EXPECT_FALSE(c.cond_math[1].has_value());
    ASSERT_EQ(c.outputs.size(), 2u);
    EXPECT_EQ(c.outputs[0].meaning, "m");
    EXPECT_EQ(c.outputs[1].symbol, "t");
    EXPECT_EQ(c.question, "Q?");
    EXPECT_FALSE(c.target.has_value());
    ASSERT_EQ(c.example.size(), 1u);
    EXPECT_EQ(c.example.at("a").value, "3");  // the later entry of a repeated key wins
    EXPECT_EQ(c.example.at("a").unit, "kg");
}

// A null text and a missing one both end as an empty optional. The extra root fields hold a
// string, an array and an object to show that skipping does not depend on the value's type.
TEST(ModelDescription, ExplainWithNullShortAndNoStandardHasNeither) {
    auto d = parse_model_description(R"({"id":"m","display":"D","caps":{},"explain":{"x":{"short":null}},
        "field":"skipped","summary":["any"],"topics":{"any":1}})");
    ASSERT_TRUE(d.has_value()) << d.error().message;
    const talvio::Explain* e = d->find_explain("x");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->short_text.has_value());
    EXPECT_FALSE(e->standard.has_value());
    EXPECT_EQ(d->find_explain("y"), nullptr);
}

TEST(ModelDescription, ExplainArrayFormIsStandardThenShort) {
    auto d = parse_model_description(R"({"id":"m","display":"D","caps":{},"explain":{"x":["long","brief"]}})");
    ASSERT_TRUE(d.has_value()) << d.error().message;
    EXPECT_EQ(d->find_explain("x")->standard, "long");
    EXPECT_EQ(d->find_explain("x")->short_text, "brief");
}

// Keys of a map may repeat and the later entry replaces the earlier one. Field names of a record
// or of the root may not, as the duplicate field cases below show.
TEST(ModelDescription, RepeatedCapabilityKeepsTheSecond) {
    auto d = parse_model_description(doc_with_caps(R"({"x":["first"],"x":["second"]})"));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->find_cap("x")->name, "second");
}

// The name becomes the test name suffix, so it must be unique in the table and a valid identifier
// part.
struct FaultCase {
    const char* name;
    std::string text;
    const char* message;  // the reader's message, or "" when only the failure matters
};

class DescriptionFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DescriptionFaults, FailWithTheReadersMessage) {
    const auto& c = GetParam();
    auto d = parse_model_description(c.text);
    // This has to stop the test, because error() may be read only when there is no value.
    ASSERT_FALSE(d.has_value());
    if (*c.message) {
        EXPECT_EQ(d.error().message, c.message);
    }
}

// Several cases sit just past a limit. Positional records hold at most 11 elements, so 12 fail,
// and so does an empty array, which lacks the name. A style must fit in 0 to 255, so 256 and -1
// are rejected. In the nesting case the root, caps and record objects add 3 levels to 125 arrays,
// giving 128.
INSTANTIATE_TEST_SUITE_P(
    Reader, DescriptionFaults,
    ::testing::Values(
        FaultCase{"empty_record_array", doc_with_caps(R"({"x":[]})"),
                  "invalid length 0, expected struct CapData with 11 elements"},
        FaultCase{"twelve_elements", doc_with_caps(R"({"x":["n","","",[],null,[],[],[],"",null,{},1]})"),
                  "invalid length 12, expected struct CapData with 11 elements"},
        FaultCase{"two_caps_keys", R"({"id":"m","display":"D","caps":{},"caps":{}})", "duplicate field `caps`"},
        FaultCase{"duplicate_record_key", doc_with_caps(R"({"x":{"name":"a","name":"b"}})"), "duplicate field `name`"},
        FaultCase{"style_256", doc_with_caps(R"({"x":{"name":"n","eq":[["S",256]]}})"),
                  "invalid value: integer `256`, expected u8"},
        FaultCase{"style_negative", doc_with_caps(R"({"x":{"name":"n","eq":[["S",-1]]}})"),
                  "invalid value: integer `-1`, expected u8"},
        FaultCase{"style_fraction", doc_with_caps(R"({"x":{"name":"n","eq":[["S",1.5]]}})"),
                  "invalid type: floating point `1.5`, expected u8"},
        FaultCase{"run_of_one", doc_with_caps(R"({"x":{"name":"n","eq":[["S"]]}})"),
                  "invalid length 1, expected a tuple of size 2"},
        FaultCase{"missing_name", doc_with_caps(R"({"x":{"kind":"procedure","extra":1}})"), "missing field `name`"},
        FaultCase{"missing_id", R"({"display":"D","caps":{}})", "missing field `id`"},
        FaultCase{"missing_display", R"({"id":"m","caps":{}})", "missing field `display`"},
        FaultCase{"missing_caps", R"({"id":"m","display":"D"})", "missing field `caps`"},
        FaultCase{"null_name", doc_with_caps(R"({"x":{"name":null}})"), "invalid type: null, expected a string"},
        FaultCase{"record_is_a_number", doc_with_caps(R"({"x":5})"),
                  "invalid type: integer `5`, expected struct CapData"},
        FaultCase{"output_is_text", doc_with_caps(R"({"x":{"name":"n","outputs":["s"]}})"),
                  "invalid type: string \"s\", expected struct Output"},
        FaultCase{"example_pair_of_three", doc_with_caps(R"({"x":{"name":"n","example":{"a":["1","",""]}}})"),
                  "invalid length 3, expected a tuple of size 2"},
        FaultCase{"root_is_array", R"([])", "invalid type: sequence, expected struct ModelDescription"},
        FaultCase{"text_after_root", R"({"id":"m","display":"D","caps":{}} x)", ""}, FaultCase{"not_json", "{", ""},
        FaultCase{"nesting_of_128",
                  doc_with_caps(R"({"x":{"name":"n","math":)" + std::string(125, '[') + std::string(125, ']') + "}}"),
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The accepted side of the nesting limit, with one array fewer than the failing case in the table.
TEST(ModelDescription, NestingOf127LevelsIsAccepted) {
    // Root object, caps object, record object and 124 arrays: 127 levels.
    auto d = parse_model_description(
        doc_with_caps(R"({"x":{"name":"n","math":)" + std::string(124, '[') + std::string(124, ']') + "}}"));
    EXPECT_TRUE(d.has_value()) << d.error().message;
}

// Equal addresses together with a parse count of 1 show that a failed parse is kept like a good
// one and not tried again.
TEST(DescriptionSlot, ParsesOnceAlsoAfterAFailure) {
    talvio::DescriptionSlot bad;
    const talvio::ModelDescription& first = bad.get(doc_with_caps(R"({"x":[]})"));
    const talvio::ModelDescription& second = bad.get(doc_with_caps(R"({"x":[]})"));
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(bad.parse_count(), 1);
    // After a failure the slot still returns a usable reference, to a description with no id and
    // no capabilities.
    EXPECT_EQ(first.id, "");
    EXPECT_TRUE(first.caps.empty());

    talvio::DescriptionSlot good;
    const auto& a = good.get(R"({"id":"m","display":"D","caps":{"x":["X"]}})");
    // The text is ignored once the slot is filled; parsing this one would fail.
    const auto& b = good.get("not even read");
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(good.parse_count(), 1);
    EXPECT_EQ(b.id, "m");
}

TEST(DescriptionSlot, ABundledDescriptionWithAFaultIsADefect) {
    talvio::DescriptionSlot bad;
    try {
        (void)talvio::bundled_description(bad, doc_with_caps(R"({"x":[]})"));
        // Reached only if nothing was thrown, which would otherwise let the test pass without
        // checking anything.
        ADD_FAILURE() << "no defect";
    } catch (const tal::Defect& defect) {
        EXPECT_EQ(defect.message().rfind("the bundled description is valid: ", 0), 0u) << defect.message();
        // The fixed prefix checked above is 34 characters long, counting its final space, so the
        // rest must equal the fault kept in the slot. A reworded prefix needs a new number here.
        EXPECT_EQ(defect.message().substr(34), *bad.fault());
    }
    // The text differs from the first call but is not parsed. The defect comes from the kept
    // fault, which is why the count stays at 1.
    EXPECT_THROW((void)talvio::bundled_description(bad, ""), tal::Defect);  // every later use too
    EXPECT_EQ(bad.parse_count(), 1);

    talvio::DescriptionSlot good;
    EXPECT_EQ(talvio::bundled_description(good, R"({"id":"m","display":"D","caps":{}})").id, "m");
    EXPECT_FALSE(good.fault().has_value());
}

TEST(ModelDescription, EmbeddedDocumentReads) {
    const auto& d = talvio::load_model_description(0);
    // Two loads must give the same object, so references taken from it agree across callers.
    EXPECT_EQ(&d, &talvio::load_model_description(0));
    EXPECT_EQ(d.id, "computational_biology");
    EXPECT_EQ(d.display, "Computational Biology");
    ASSERT_NE(d.find_cap("bio_global_alignment_score"), nullptr);
    EXPECT_EQ(d.find_cap("bio_global_alignment_score")->name, "Global alignment score (Needleman-Wunsch, linear gaps)");
    // An explanation added for this key would fail here, so this line has to change along with
    // such an addition.
    EXPECT_EQ(d.find_explain("bio_transcription"), nullptr);
    // The size is asserted before element 0 is read. Registering a second model also fails here.
    ASSERT_EQ(talvio::model_registrations().size(), 1u);
    EXPECT_EQ(talvio::model_registrations()[0].name, "computational_biology");
}

}  // namespace
