#pragma once

// A handwritten signature drawn in an SVG file, turned into normalised cubic
// path data: x starts at 0, y points up, the writing baseline lies at y = 0
// and the top of the drawing at y = 1.

#include "gcodecore/svg/SvgImage.h"

#include <string>
#include <string_view>
#include <vector>

namespace rvsvgcore {

struct SignatureOutline
{
    bool ok = false;
    std::string error;  // empty on success
    std::string pathData;  // "M" and "C" commands, every number followed by one space
    double aspect = 0.0;  // width in units of the height from the top to the baseline
};

struct SignaturePoint
{
    double x = 0.0;
    double y = 0.0;
};

struct SignatureBox
{
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};

// The parse a conversion runs on its private copy of the text; tests stand in
// for a parse that ran out of memory.
using SvgTextParser = NSVGimage *(*)(char *text, const char *units, float dpi);

// The parse of signature intake: every outline counts, painted or not, since
// the pen draws the outline and not the paint.
NSVGimage *parseSignatureSvg(char *text, const char *units, float dpi);

// Never throws for bad input: every failure is an error text in the result.
SignatureOutline svgToSignature(std::string_view svgText, SvgTextParser parse = parseSignatureSvg);

// The writing baseline (SVG y, growing downwards): the middle of the largest
// cluster of local lowest points along the pen path, or one fifth of the
// height above the lowest point when no cluster has two members.
double signaturePercentile(const std::vector<SignaturePoint> &samples, const SignatureBox &box);

}  // namespace rvsvgcore
