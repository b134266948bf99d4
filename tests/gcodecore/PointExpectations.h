#pragma once

#include <gtest/gtest.h>

#include "gcodecore/paths/MachineTransform.h"

// Compares a point with expected coordinates (within tolerance) and marker.
inline void expectPoint(
    const rvsvgcore::CommandPoint &point, float x, float y, bool marker = false, float tolerance = 1e-5f)
{
    EXPECT_NEAR(point.x, x, tolerance);
    EXPECT_NEAR(point.y, y, tolerance);
    EXPECT_EQ(point.marker, marker);
}
