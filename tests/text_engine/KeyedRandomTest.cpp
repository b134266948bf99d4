#include "text_engine/KeyedRandom.h"

#include <gtest/gtest.h>

using namespace text_engine;

TEST(KeyedRandomTest, FinaliserAndDrawsAreFixedFunctionsOfTheKey)
{
    EXPECT_EQ(fmix32(0), 0u);
    EXPECT_EQ(fmix32(1), 0x514e28b7u);
    EXPECT_EQ(fmix32(0x9e3779b9u), 0x92ca2f0eu);
    // Low 24 bits of the mixed key over 2^24.
    EXPECT_EQ(keyedDraw(1), static_cast<float>(0x4e28b7) / 16777216.0f);
    EXPECT_EQ(keyedDraw(0), 0.0f);
    for (std::uint32_t key : {2u, 77u, 0xffffffffu}) {
        const float u = keyedDraw(key);
        EXPECT_GE(u, 0.0f);
        EXPECT_LT(u, 1.0f);
    }
}
