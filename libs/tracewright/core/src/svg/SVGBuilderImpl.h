#pragma once

#include <string>
#include <vector>

#include "tracewright/path/Path.h"
#include "tracewright/path/Point.h"
#include "tracewright/svg/CoordinateTransform.h"
#include "tracewright/svg/LayerManager.h"
#include "tracewright/svg/SVGBuilder.h"

namespace tracewright {

namespace svg {

// The path element of one layer member with its path data: the short form
// when it agrees with its layer in colour (alpha aside), width (within 0.01)
// and opacity and carries no tags, else the long form.
std::string layer_member_element(
    const Path &path, const std::string &data, const LayerManager::LayerGroup &layer);

}  // namespace svg

// The writing steps of SVGBuilder. It has no state: every step writes into the
// text handed to it, so one builder serves any number of concurrent builds.
class SVGBuilder::Impl
{
public:
    std::string build(const std::vector<Path> &paths, const ExportConfig &config) const;

private:
    void write_metadata(std::string &out, const ExportConfig &config) const;
    void write_svg_open(std::string &out, const ExportConfig &config) const;
    void write_preserved_order_paths(std::string &out, const std::vector<Path> &paths,
        const ExportConfig &config, const CoordinateTransform &transform) const;
    void write_layered_paths(std::string &out, const std::vector<Path> &paths, const ExportConfig &config,
        const CoordinateTransform &transform) const;
    void write_debug_overlay(std::string &out, const std::vector<Path> &paths) const;
    std::string generate_path_data_from_points(
        const std::vector<Point> &points, const CoordinateTransform &transform) const;

    // Points when there are any, else the Bezier segments; empty for neither.
    std::string path_data_of(const Path &path, const CoordinateTransform &transform) const;
};

}  // namespace tracewright
