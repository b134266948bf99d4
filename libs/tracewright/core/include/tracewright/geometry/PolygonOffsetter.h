#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tracewright/export.h"

namespace tracewright::geometry {

// A vertex of a polygon in path units (millimetres).
struct Point2D
{
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const Point2D &, const Point2D &) = default;
};

using Polygon2D = std::vector<Point2D>;

struct OffsetConfig
{
    // Ring step of the infill = brush width × spacing_factor + spacing_offset.
    double spacing_factor = 0.75;
    double spacing_offset = 0.2;
    int join_type = 0;  // 0 round, 1 miter, 2 square; anything else round
    double miter_limit = 2.0;  // multiples of the offset distance
    double arc_tolerance = 0.25;  // largest deviation of round joins, path units
    double min_area = 1.0;  // offset rings of smaller absolute area are dropped
    bool reverse_inner_rings = false;
    std::size_t max_iterations = 0;  // infill rounds; 0 means 1000
};

struct OffsetResult
{
    std::vector<Polygon2D> rings;  // in the order generated
    std::size_t ring_count = 0;
    double total_length = 0.0;  // closed perimeters of all rings
    bool success = false;
    std::string error_message;
};

// Offsets closed polygons and fills regions with concentric rings one brush
// step apart, from the outline inwards. Keeps one clipper offsetter that every
// call clears and reuses, so an instance must not serve two threads at once.
class TRACEWRIGHT_API PolygonOffsetter
{
public:
    explicit PolygonOffsetter(const OffsetConfig &config = {});
    ~PolygonOffsetter();
    PolygonOffsetter(const PolygonOffsetter &) = delete;
    PolygonOffsetter &operator=(const PolygonOffsetter &) = delete;

    // Positive distance grows, negative shrinks, whatever the winding. Too few
    // points or a polygon that vanishes give an empty list.
    std::vector<Polygon2D> offset_polygon(const Polygon2D &polygon, double distance);

    // The boundary as the first ring, then rings one step further in each round.
    OffsetResult generate_concentric_infill(const Polygon2D &boundary, double brush_width);
    // Rings of the boundary minus the holes, the first round one step inside.
    OffsetResult generate_concentric_infill_with_holes(
        const Polygon2D &boundary, const std::vector<Polygon2D> &holes, double brush_width);

    void set_config(const OffsetConfig &config);
    const OffsetConfig &get_config() const;

    // Shoelace area: positive for counter-clockwise order with y up.
    static double calculate_area(const Polygon2D &polygon);
    static bool is_clockwise(const Polygon2D &polygon);
    // Including the closing segment from the last point to the first.
    static double calculate_perimeter(const Polygon2D &polygon);
    static void reverse_polygon(Polygon2D &polygon);
    // Drops vertices within tolerance of the line through their neighbours;
    // the first and last point always stay.
    static Polygon2D simplify_polygon(const Polygon2D &polygon, double tolerance);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace tracewright::geometry
