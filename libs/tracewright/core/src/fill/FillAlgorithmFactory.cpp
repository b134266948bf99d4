/*
 * Turns a fill algorithm value into a new object behind the IFillAlgorithm interface, so callers
 * need not know the concrete classes. A value without a case yields null, which callers must test
 * before use.
 */
#include "fill/PaintByNumbersFill.h"
#include "fill/PaintShadesAlgorithm.h"
#include "fill/PaintShadesV2Algorithm.h"
#include "fill/PatternFillAlgorithms.h"
#include "fill/PortraitTonesAlgorithm.h"
#include "fill/StipplingAlgorithm.h"
#include "tracewright/fill/IFillAlgorithm.h"

namespace tracewright::fill {

// Each call builds a separate object and hands its ownership to the caller. A new enumerator needs
// its own case here; until it has one it falls to the default branch and looks the same as NONE.
std::unique_ptr<IFillAlgorithm> create_fill_algorithm(FillGenerationAlgorithm algorithm)
{
    switch (algorithm) {
    case FillGenerationAlgorithm::PORTRAIT_TONES:
        return std::make_unique<PortraitTonesAlgorithm>();
    case FillGenerationAlgorithm::STIPPLING:
        return std::make_unique<StipplingAlgorithm>();
    case FillGenerationAlgorithm::PAINT_BY_NUMBERS:
        return std::make_unique<PaintByNumbersAlgorithm>();
    case FillGenerationAlgorithm::PAINT_SHADES:
        return std::make_unique<PaintShadesAlgorithm>();
    case FillGenerationAlgorithm::PAINT_SHADES_V2:
        return std::make_unique<PaintShadesV2Algorithm>();
    case FillGenerationAlgorithm::HATCHING:
        return std::make_unique<HatchingAlgorithm>();
    case FillGenerationAlgorithm::SPIRAL_PATTERN:
        return std::make_unique<SpiralPatternAlgorithm>();
    case FillGenerationAlgorithm::SQUARES_PATTERN:
        return std::make_unique<SquaresPatternAlgorithm>();
    default:
        // NONE, values outside the list, and algorithms not built into this library.
        return nullptr;
    }
}

}  // namespace tracewright::fill
