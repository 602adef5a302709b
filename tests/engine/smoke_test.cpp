#include <gtest/gtest.h>
#include "engine/math.hpp"
TEST(Math, WrapsNegativeAngles) { EXPECT_FLOAT_EQ(rs::wrapDegrees(-20), 340); }
