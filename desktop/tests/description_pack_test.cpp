// The embedded model description against the model pack: the description is written by hand per
// topic, so these checks catch a capability, an output or a placeholder that drifted from the pack.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bio/lib.hpp"
#include "data/description.hpp"
#include "desktop_data.hpp"
#include "tal/pack.hpp"

namespace {

// Linear search by key. The pointer leads into the model entry's own procedure list, so it is not
// to be freed, and it is null when no procedure has the key; the tests assert on that before they
// read through it.
const tal::Procedure* pack_record(const std::string& key) {
    for (const tal::Procedure& p : bio::model_entry().procedures)
        if (p.key == key) return &p;
    return nullptr;
}

// Keys in pack order. The list feeds both the set comparison below and the generation of the
// parameterized tests, so a procedure added to the pack is covered without any edit here.
std::vector<std::string> pack_keys() {
    std::vector<std::string> keys;
    for (const tal::Procedure& p : bio::model_entry().procedures) keys.push_back(p.key);
    return keys;
}

// The text is parsed directly first because that result carries an error message, while the loader
// hands back only a reference. Equal capability counts then tie the loaded description to the
// embedded text.
TEST(DescriptionAgainstPack, EmbeddedDocumentParsesWhole) {
    auto parsed = talvio::parse_model_description(embedded::model_description_json());
    ASSERT_TRUE(parsed) << parsed.error().message;
    const talvio::ModelDescription& loaded = talvio::load_model_description(0);
    EXPECT_EQ(loaded.id, "computational_biology");
    EXPECT_EQ(loaded.caps.size(), parsed.value().caps.size());
    EXPECT_FALSE(loaded.caps.empty());
}

TEST(DescriptionAgainstPack, SameCapabilitiesBothWays) {
    const auto& d = talvio::load_model_description(0);
    std::set<std::string> in_pack, in_description;
    for (const auto& key : pack_keys()) in_pack.insert(key);
    for (const auto& [key, cap] : d.caps) in_description.insert(key);
    for (const auto& key : in_pack) EXPECT_TRUE(in_description.count(key)) << key << " has no caps record";
    for (const auto& key : in_description) EXPECT_TRUE(in_pack.count(key)) << key << " is not in the pack";
    // Explanations are checked in one direction only, since a capability may go without them; an
    // explanation for an unknown key still fails.
    for (const auto& [key, explain] : d.explain)
        EXPECT_TRUE(in_pack.count(key)) << key << " explained but not in the pack";
}

class CapAgainstPack : public ::testing::TestWithParam<std::string> {};

TEST_P(CapAgainstPack, OutputsAgree) {
    const tal::Procedure* p = pack_record(GetParam());
    const talvio::CapData* cap = talvio::load_model_description(0).find_cap(GetParam());
    ASSERT_NE(p, nullptr);
    ASSERT_NE(cap, nullptr);
    // The sizes must match before the loop, which indexes both lists with the same counter.
    // Outputs are compared by position, so a changed order fails too.
    ASSERT_EQ(cap->outputs.size(), p->outputs.size());
    for (size_t i = 0; i < p->outputs.size(); ++i) {
        EXPECT_EQ(cap->outputs[i].symbol, p->outputs[i].symbol) << "output " << i;
        EXPECT_EQ(cap->outputs[i].meaning, p->outputs[i].meaning) << "output " << i;
        EXPECT_EQ(cap->outputs[i].unit, "");
    }
}

TEST_P(CapAgainstPack, ConditionTreesOnePerCondition) {
    const talvio::CapData* cap = talvio::load_model_description(0).find_cap(GetParam());
    ASSERT_NE(cap, nullptr);
    // An empty list means that no condition has a tree, which is allowed. Otherwise the lists run
    // in parallel: two conditions need two entries.
    if (!cap->cond_math.empty()) {
        EXPECT_EQ(cap->cond_math.size(), cap->conditions.size());
    }
}

TEST_P(CapAgainstPack, ExampleNamesPackInputs) {
    const tal::Procedure* p = pack_record(GetParam());
    const talvio::CapData* cap = talvio::load_model_description(0).find_cap(GetParam());
    ASSERT_NE(p, nullptr);
    ASSERT_NE(cap, nullptr);
    std::set<std::string> inputs;
    for (const auto& in : p->inputs) inputs.insert(in.symbol);
    // An example may leave out inputs, but each name it uses must be a symbol of the pack
    // procedure.
    for (const auto& [name, pair] : cap->example) EXPECT_TRUE(inputs.count(name)) << "example input " << name;
}

TEST_P(CapAgainstPack, PlaceholdersNameInputsOrOutputs) {
    const tal::Procedure* p = pack_record(GetParam());
    const talvio::Explain* explain = talvio::load_model_description(0).find_explain(GetParam());
    ASSERT_NE(p, nullptr);
    if (!explain) return;  // three capabilities have no explanation texts
    std::set<std::string> inputs, outputs;
    for (const auto& in : p->inputs) inputs.insert(in.symbol);
    for (const auto& out : p->outputs) outputs.insert(out.symbol);
    // Group 1 is the form and group 2 the name, so {in:x} yields "in" and "x". Braces with another
    // form do not match and go unchecked. The iterator refers to this regex, so it has to outlive
    // the loop.
    static const std::regex placeholder(R"(\{(in|out|val|unit):([^}]*)\})");
    for (const auto* text : {&explain->standard, &explain->short_text}) {
        if (!*text) continue;
        for (std::sregex_iterator it((*text)->begin(), (*text)->end(), placeholder), end; it != end; ++it) {
            std::string form = (*it)[1], name = (*it)[2];
            // "in" and "out" each look in their own set; "val" and "unit" accept a name from
            // either.
            bool known = form == "in"    ? inputs.count(name) > 0
                         : form == "out" ? outputs.count(name) > 0
                                         : inputs.count(name) > 0 || outputs.count(name) > 0;
            EXPECT_TRUE(known) << it->str() << " in: " << **text;
        }
    }
}

// The key itself becomes the test name suffix, so keys must be unique and hold only letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(EveryPackCapability, CapAgainstPack, ::testing::ValuesIn(pack_keys()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
