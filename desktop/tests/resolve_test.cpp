// Names in actions: models by id or display name in any spelling of blanks and hyphens,
// capabilities by key first and by title second, with the messages that name what was asked.
#include "automation/resolve.hpp"

#include <gtest/gtest.h>

#include "data/index.hpp"

namespace {

using namespace talvio;

TEST(ResolveModel, IdOrDisplayNameInAnySpelling) {
    for (const char* text :
         {"computational_biology", "Computational Biology", "computational-biology", "  COMPUTATIONAL biology "})
        EXPECT_EQ(resolve_model(text).value(), "computational_biology") << text;
}

TEST(ResolveModel, UnknownWordRepeatedAsWritten) {
    auto r = resolve_model("Physics 101");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "no model \"Physics 101\" in this app");
}

TEST(ResolveCapability, KeyInOtherCaseThenTitle) {
    const IndexModel* row = find_index_model(load_model_index(), "computational_biology");
    ASSERT_TRUE(row && !row->topics.empty() && !row->topics[0].caps.empty());
    const CapabilityTriple& first = row->topics[0].caps[0];
    std::string upper;
    for (char c : first.id) upper += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    EXPECT_EQ(resolve_capability("computational_biology", upper).value(), first.id);
    EXPECT_EQ(resolve_capability("computational_biology", first.title).value(), first.id);
}

TEST(ResolveCapability, Messages) {
    auto none = resolve_capability("computational_biology", "warp drive");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "no capability \"warp drive\" in Computational Biology");
    auto no_index = resolve_capability("physics", "x");
    ASSERT_FALSE(no_index);
    EXPECT_EQ(no_index.error().message, "this model has no index");
}

TEST(NormaliseName, BlanksAndHyphensBecomeUnderscores) {
    EXPECT_EQ(normalise_name(" Shannon-Wiener index "), "shannon_wiener_index");
    EXPECT_EQ(normalise_name("\u00c9cole"), "\u00c9cole");  // only ASCII letters are lowered
}

}  // namespace
