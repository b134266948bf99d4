#include <gtest/gtest.h>

#include "tracewright/geometry/ClipperAdapter.h"

#include <cmath>
#include <type_traits>

// Tracewright exports the ground floor's Clipper adapter under its own names:
// the same types, so paths pass between Tracewright and the G-code core as
// they are (the adapter's own tests are in tests/base).
static_assert(std::is_same_v<tracewright::clipper::Paths64, rv::base::clipper::Paths64>);
static_assert(std::is_same_v<tracewright::clipper::Clipper64, rv::base::clipper::Clipper64>);

// The adapter's library throws; Tracewright's name catches it.
TEST(ClipperAdapterNames, TracewrightCatchesTheAdaptersExceptionByItsName)
{
    namespace clipper = tracewright::clipper;
    clipper::ClipperOffset offsetter;
    offsetter.AddPath(
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, clipper::JoinType::Miter, clipper::EndType::Polygon);
    clipper::Paths64 solution;
    EXPECT_THROW(offsetter.Execute(std::nan(""), solution), clipper::Clipper2Exception);
}
