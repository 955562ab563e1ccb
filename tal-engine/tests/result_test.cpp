/*
 * Checks that a failed Result leaves a function early through TRY, and that TAL_VERIFY throws a
 * Defect carrying its condition's text and a line number.
 */
#include "tal/result.hpp"

#include <gtest/gtest.h>

namespace {

using tal::ErrorKind;
using tal::PyError;
using tal::Result;

Result<int> halve(int x) {
    if (x % 2 != 0) return PyError{ErrorKind::Value, "odd"};
    return x / 2;
}

Result<int> quarter(int x) {
    int h = TRY(halve(x));
    int q = TRY(halve(h));
    return q;
}

TEST(Result, TryPassesTheFirstErrorUp) {
    EXPECT_EQ(quarter(8).value(), 2);
    // halve(6) succeeds with 3, so the error comes from the second TRY.
    auto r = quarter(6);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), (PyError{ErrorKind::Value, "odd"}));
}

TEST(Result, VerifyThrowsDefectWithPlace) {
    try {
        TAL_VERIFY(1 + 1 == 3);
        FAIL();
    } catch (const tal::Defect& d) {
        EXPECT_NE(d.message().find("1 + 1 == 3"), std::string::npos);
        EXPECT_GT(d.line(), 0);
    }
}

}  // namespace
