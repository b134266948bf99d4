#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/pipeline/config/RenderContext.h"
#include "watercolor/DeltaE.h"

namespace stage_test_support {

// A context over an empty image on an A4 sheet.
inline tracewright::RenderContext a4Context(std::vector<tracewright::Color> palette = {})
{
    return tracewright::RenderContext(tracewright::Image(), tracewright::DocumentMetadata(), palette);
}

// The first colour, changing `base` one channel at a time from red on and then
// all three together, whose ΔE to `base` lies in [low, high].
inline tracewright::Color colorAtDeltaE(tracewright::Color base, double low, double high)
{
    for (int channel = 0; channel < 4; ++channel) {
        for (int value = 0; value <= 255; ++value) {
            const auto byte = static_cast<uint8_t>(value);
            tracewright::Color candidate = base;
            if (channel == 0 || channel == 3)
                candidate.r = byte;
            if (channel == 1 || channel == 3)
                candidate.g = byte;
            if (channel == 2 || channel == 3)
                candidate.b = byte;
            const double difference = tracewright::watercolor::deltaE(base, candidate);
            if (difference >= low && difference <= high)
                return candidate;
        }
    }
    ADD_FAILURE() << "no colour within ΔE " << low << ".." << high;
    return base;
}

// Lines printed, without their "[<stage>]" prefix checked separately.
inline bool printed(const std::vector<std::string> &lines, const std::string &line)
{
    for (const std::string &l : lines) {
        if (l == line)
            return true;
    }
    return false;
}

}  // namespace stage_test_support
