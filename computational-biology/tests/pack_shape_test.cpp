// The shape of the pack the build joins from the fragments: the model-wide fields, and for every
// procedure present the marks that all of them carry. The totals hold once every topic is in.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "pack_document.hpp"
#include "tal/pack.hpp"

namespace {

constexpr size_t all_procedures = 83;

TEST(PackShape, JoinedPackHasItsShape) {
    auto text = bio::bundled_pack_text();
    ASSERT_TRUE(text.has_value()) << text.error().message;
    auto loaded = tal::load_pack(*text);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
    const tal::Model& model = *loaded;
    EXPECT_EQ(model.model, "computational_biology");
    EXPECT_EQ(model.version, "1.5.0");
    EXPECT_EQ(model.distribution, "computational-biology-talvio");
    ASSERT_EQ(model.kinds.size(), 1u);
    EXPECT_EQ(model.kinds.at("number").unit, "1");
    EXPECT_TRUE(model.relations.empty());
    EXPECT_TRUE(model.labels.empty());
    ASSERT_LE(model.procedures.size(), all_procedures);

    std::map<std::string, int> input_types;
    std::map<std::string, int> output_kinds;
    std::set<std::string> topics;
    std::set<std::string> areas;
    size_t inputs = 0;
    size_t outputs = 0;
    for (const tal::Procedure& p : model.procedures) {
        EXPECT_TRUE(p.native) << p.key;
        topics.insert(p.topic);
        areas.insert(p.topic.substr(0, p.topic.find('/')));
        for (const tal::ProcedureInput& input : p.inputs) {
            ++inputs;
            ++input_types[input.type];
            EXPECT_TRUE(input.required) << p.key << " " << input.symbol;
        }
        for (const tal::ProcedureOutput& output : p.outputs) {
            ++outputs;
            ++output_kinds[output.kind];
            EXPECT_FALSE(output.expr.has_value()) << p.key << " " << output.symbol;
        }
    }
    if (model.procedures.size() < all_procedures) return;
    // Five documented questions per capability (two answered, one that leaves an input out, two
    // unreadable ones) and five more that the records written in full document.
    EXPECT_EQ(model.forms.size(), 420u);
    EXPECT_EQ(inputs, 191u);
    EXPECT_EQ(input_types, (std::map<std::string, int>{{"text", 56},
                                                       {"number", 51},
                                                       {"vector", 41},
                                                       {"integer", 28},
                                                       {"choice", 11},
                                                       {"matrix", 3},
                                                       {"edges", 1}}));
    EXPECT_EQ(outputs, 167u);
    EXPECT_EQ(output_kinds, (std::map<std::string, int>{{"number", 160}, {"text", 7}}));
    EXPECT_EQ(topics.size(), 43u);
    EXPECT_EQ(areas.size(), 10u);
}

}  // namespace
