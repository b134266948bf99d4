#include "base/Luminance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

static_assert(rv::base::luminance<double>(0, 0, 0) == 0.0);
static_assert(rv::base::luminance<double>(255, 255, 255) == 255.0);

template <typename Real> bool sameBits(Real x, Real y)
{
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// The callers grey bytes as these expressions did, in their own precision;
// a grey feeds truncations and thresholds, so the last bit counts. (Greying
// in double and rounding to float would miss about a third of these.)
TEST(Luminance, GivesTheBitsOfTheWrittenOutWeightsInEachPrecision)
{
    const uint8_t levels[] = {0, 1, 2, 17, 85, 127, 128, 129, 170, 200, 254, 255};
    for (const uint8_t r : levels) {
        for (const uint8_t g : levels) {
            for (const uint8_t b : levels) {
                SCOPED_TRACE(testing::Message() << int(r) << ' ' << int(g) << ' ' << int(b));
                EXPECT_TRUE(
                    sameBits(rv::base::luminance<double>(r, g, b), 0.299 * r + 0.587 * g + 0.114 * b));
                EXPECT_TRUE(
                    sameBits(rv::base::luminance<float>(r, g, b), 0.299f * r + 0.587f * g + 0.114f * b));
            }
        }
    }
}

}  // namespace
