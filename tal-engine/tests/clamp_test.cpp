// A value brought between computed bounds: defined whatever their order, the upper bound holding
// where they cross, as a room holds against the size a thing would like.
#include "tal/clamp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(ClampBetween, HoldsTheUpperBoundWhereTheBoundsCross) {
    EXPECT_EQ(tal::clamp_between(5.0, 1.0, 10.0), 5.0);
    EXPECT_EQ(tal::clamp_between(-5.0, 1.0, 10.0), 1.0);
    EXPECT_EQ(tal::clamp_between(50.0, 1.0, 10.0), 10.0);
    // A flat figure's picture (39.4) below the least height a figure is drawn at (40).
    EXPECT_EQ(tal::clamp_between(600.0f, 40.0f, 39.4f), 39.4f);
    EXPECT_EQ(tal::clamp_between(0.0f, 40.0f, 39.4f), 39.4f);
    EXPECT_EQ(tal::clamp_between<int64_t>(3, 0, -1), -1);
    EXPECT_TRUE(std::isnan(tal::clamp_between(std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0)));
    static_assert(tal::clamp_between(7, 0, 3) == 3);
}

}  // namespace
