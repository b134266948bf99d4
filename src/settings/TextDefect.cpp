#include "settings/TextDefect.h"

#include <algorithm>
#include <array>

namespace rv::settings {

namespace {

constexpr int kMaxAmount = 100;
constexpr int kMaxShift = 100;

using DefectArray = std::array<std::int32_t, 6>;

DefectArray toArray(const TextDefectValues &v)
{
    return {v.leading, v.baseline, v.indent, v.kerning, v.letterSize, v.scrunch};
}

TextDefectValues fromArray(const DefectArray &a)
{
    return {a[0], a[1], a[2], a[3], a[4], a[5]};
}

std::int32_t clampAmount(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, kMaxAmount));
}

std::int64_t shiftedTotal(const DefectArray &base, int shift)
{
    std::int64_t total = 0;
    for (const std::int32_t value : base)
        total += clampAmount(std::int64_t {value} + shift);
    return total;
}

}  // namespace

int textDefectAmount(const TextDefectValues &values)
{
    std::int64_t sum = 0;
    for (const std::int32_t value : toArray(values))
        sum += value;
    return static_cast<int>((sum + 3) / 6);
}

TextDefectValues applyTextDefectAmount(const TextDefectValues &base, int amount)
{
    const DefectArray baseValues = toArray(base);
    const std::int64_t target = std::int64_t {std::clamp(amount, 0, kMaxAmount)} * 6;

    int shift = -kMaxShift;
    while (shift < kMaxShift && shiftedTotal(baseValues, shift + 1) <= target)
        ++shift;

    DefectArray result {};
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < result.size(); ++i) {
        result[i] = clampAmount(std::int64_t {baseValues[i]} + shift);
        sum += result[i];
    }

    std::int64_t remainder = target - sum;
    for (std::size_t i = 0; i < result.size() && remainder > 0; ++i) {
        const std::int64_t shifted = std::int64_t {baseValues[i]} + shift;
        if (shifted < 0 || shifted > kMaxAmount - 1)
            continue;
        ++result[i];
        --remainder;
    }
    return fromArray(result);
}

}  // namespace rv::settings
