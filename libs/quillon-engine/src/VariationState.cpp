/*
 * Prepares and advances the state behind the variation from line to line. makeVariationState takes
 * over the settings and picks the seed, beginLine hashes the next line number with that seed, and
 * resetVariation returns to the first line number so that the same hashes come out again.
 */
#include "text_engine/VariationState.h"

#include <chrono>

namespace text_engine {

VariationState makeVariationState(const RenderSettings &settings, std::int64_t ordinal)
{
    VariationState state;
    state.enabled = settings.enable_defects;
    state.random_alt = settings.random_alt;
    state.baseline_var = settings.baseline_var;
    state.kern_var = settings.kern_var;
    state.size_var = settings.size_var;
    state.indent_var = settings.indent_var;
    state.leading_var = settings.leading_var;
    state.intensity = variationIntensity(settings);
    // A seed of 1 is replaced by the clock; other values give repeatable hashes.
    if (settings.rand_seed == 1) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        state.seed = static_cast<std::uint32_t>(now);
    } else {
        state.seed = static_cast<std::uint32_t>(settings.rand_seed);
    }
    // Ordinal 3 starts at line number 3000, which keeps blocks 1000 lines apart.
    state.line_base = static_cast<std::uint32_t>(ordinal) * 1000U;
    state.line_counter = state.line_base;
    state.baseline_amp = settings.baseline_var / 100.0;
    state.kern_amp = settings.kern_var * 0.25 / 100.0;
    state.size_amp = settings.size_var / 100.0;
    state.indent_amp = settings.indent_var * 5.0 / 100.0;
    return state;
}

void resetVariation(VariationState &state)
{
    state.line_counter = state.line_base;
    state.line_hash = 0;
    state.baseline_walk = 0.0;
    state.kern_walk = 0.0;
    state.size_walk = 0.0;
    state.indent_walk = 0.0;
    state.indent_offset = 0.0;
    state.indent_half = 0.0;
}

void beginLine(VariationState &state)
{
    // The indent walk is left alone and carries over between lines.
    state.baseline_walk = 0.0;
    state.kern_walk = 0.0;
    state.size_walk = 0.0;
    const std::uint32_t k = (state.line_counter * 0x9e3779b9U) ^ state.seed;
    state.line_hash = (k ^ (k >> 16)) * 0x85ebca6bU;
    ++state.line_counter;
}

double variationIntensity(const VariationState &state)
{
    // The floor is 0.15; an intensity of 0.5 gives 0.575.
    if (!state.enabled || state.intensity <= 0.0)
        return 0.15;
    return state.intensity * 0.85 + 0.15;
}

}  // namespace text_engine
