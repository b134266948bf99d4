#include "text_engine/LineSqueezer.h"

#include <algorithm>

namespace text_engine {

namespace {

// Advances of glyphs first.. as the distance between neighbouring pen positions.
std::vector<double> advancesFrom(const std::vector<PlacedGlyph> &glyphs, std::size_t first)
{
    std::vector<double> advances;
    advances.reserve(glyphs.size() - first);
    for (std::size_t i = first; i < glyphs.size(); ++i)
        advances.push_back(glyphs[i].x_end - (i == 0 ? 0.0 : glyphs[i - 1].x_end));
    return advances;
}

}  // namespace

LineSqueezer::LineSqueezer(std::int32_t amount_)
    : amount(amount_)
    , minSqueeze(0.8 - 0.3 * (std::clamp(amount_, 25, 75) - 25) / 50.0)
{ }

double LineSqueezer::factorAt(std::size_t i, double r) const
{
    return std::max(1.0 - static_cast<double>(i) * r, minSqueeze);
}

double LineSqueezer::findRate(double start, const std::vector<double> &advances, double target) const
{
    const std::size_t n = advances.size();
    double lower = 0.0;
    double upper = 1.0 / static_cast<double>(std::max<std::size_t>(n, 2) - 1);
    for (int step = 0; step < 20; ++step) {
        const double r = (lower + upper) / 2.0;
        double estimate = start;
        for (std::size_t i = 0; i < n; ++i)
            estimate += factorAt(i, r) * advances[i];
        if (estimate > target)
            lower = r;
        else if (estimate >= 0.97 * target)
            return r;
        else
            upper = r;
    }
    return (lower + upper) / 2.0;
}

void LineSqueezer::applyRate(
    std::vector<PlacedGlyph> &glyphs, std::size_t first, const std::vector<double> &advances, double r) const
{
    // Each glyph moves left by what the glyphs before it saved.
    double saving = 0.0;
    for (std::size_t i = 0; i < advances.size(); ++i) {
        PlacedGlyph &glyph = glyphs[first + i];
        const double factor = factorAt(i, r);
        if (!glyph.is_blank)
            glyph.squeeze = factor;
        glyph.x_end -= saving;
        saving += (1.0 - factor) * advances[i];
    }
}

bool LineSqueezer::squeezeLine(std::vector<PlacedGlyph> &glyphs, double lineWidth, double available)
{
    status = 0;
    width = lineWidth;
    startX = 0.0;
    rate = 0.0;
    if (lineWidth <= available || amount <= 0 || glyphs.empty())
        return true;

    // The more the line overflows, the earlier squeezing starts.
    startX = std::min(0.8 * available, std::max(0.5 * available, 6.0 * available - 5.0 * lineWidth));
    std::size_t first = 0;
    while (first < glyphs.size() && (first == 0 ? 0.0 : glyphs[first - 1].x_end) < startX)
        ++first;
    if (first == glyphs.size())
        return false;

    struct Saved
    {
        double x_end;
        double squeeze;
    };
    std::vector<Saved> saved;
    saved.reserve(glyphs.size() - first);
    for (std::size_t i = first; i < glyphs.size(); ++i)
        saved.push_back({glyphs[i].x_end, glyphs[i].squeeze});

    status = 1;
    const std::vector<double> tailAdvances = advancesFrom(glyphs, first);
    rate = findRate(startX, tailAdvances, available);
    applyRate(glyphs, first, tailAdvances, rate);
    if (glyphs.back().x_end <= available)
        return true;

    for (std::size_t i = 0; i < saved.size(); ++i) {
        glyphs[first + i].x_end = saved[i].x_end;
        glyphs[first + i].squeeze = saved[i].squeeze;
    }
    status = 2;
    startX = 0.0;
    const std::vector<double> allAdvances = advancesFrom(glyphs, 0);
    rate = findRate(0.0, allAdvances, available);
    applyRate(glyphs, 0, allAdvances, rate);
    return glyphs.back().x_end <= available;
}

}  // namespace text_engine
