/*
 * Turns runs of underlined glyphs into slightly irregular, pen-like strokes.
 * collectDecorationSegments groups the placed glyphs of a line, buildUnderlinePolylines draws one
 * segment as points, and polylinePathData writes these as SVG path data. Sizes scale with the
 * segment's mean font size, and y grows downwards. The irregularities derive from the segment's
 * seed alone, so equal input gives the same stroke again. underlineOffset gives the lowest y a
 * stroke may reach, which the drawing also uses as its limit.
 */
#include "text_engine/UnderlineDecorations.h"

#include "base/NumberText.h"
#include "text_engine/KeyedRandom.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace text_engine {

namespace {

// Each random effect of a stroke reads its own stream of the segment's seed.
enum class Stream : std::uint32_t {
    StartJitter = 0xB54A1DC3U,
    EndJitter = 0x2B7D647AU,
    Tilt = 0x8924EEB1U,
    BowSign = 0x0006C795U,
    BowSize = 0x6FEC70E8U,
    TailSize = 0xCD97FB27U,
    WaveBase = 0xA25F7D5EU,
};

constexpr std::uint32_t kGolden = 0x9E3779B9U;
// Bounds on the points of a stroke: short ones still get enough for a smooth curve, and long ones
// don't swell the path data.
constexpr std::size_t kMinPoints = 64;
constexpr std::size_t kMaxPoints = 400;

// A uniform value in [0, 1): the low 24 bits of the mixed key, exact in
// single and double precision alike.
double draw(std::uint32_t seed, Stream stream)
{
    return static_cast<double>(keyedDraw(seed ^ static_cast<std::uint32_t>(stream)));
}

// Stretches [0, 1) to [-1, 1): a draw of 0.75 becomes 0.5.
double signedDraw(std::uint32_t seed, Stream stream)
{
    return 2.0 * draw(seed, stream) - 1.0;
}

double clamp01(double v)
{
    return std::min(std::max(v, 0.0), 1.0);
}

// NaN counts as no variation.
double clampedAmount(double amount)
{
    // NaN has to be caught first, because the std::max and std::min in clamp01 would let it
    // through.
    return std::isnan(amount) ? 0.0 : clamp01(amount);
}

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with a flat slope at both ends, so effects weighted by it
// fade without a kink. The input must already be in [0, 1].
double smoothstep(double v)
{
    return v * v * (3.0 - 2.0 * v);
}

// Raised and lowered glyphs don't decide the stroke's baseline unless every
// glyph is one; blanks only when nothing else is there.
std::vector<const DecorationItem *> eligibleItems(const DecorationSegment &segment)
{
    // The pointers refer to segment.items, so the segment must stay alive and unchanged while the
    // list is in use.
    std::vector<const DecorationItem *> inked;
    bool anyUnshifted = false;
    for (const DecorationItem &item : segment.items) {
        if (item.blank)
            continue;
        inked.push_back(&item);
        anyUnshifted = anyUnshifted || !item.shifted;
    }
    if (inked.empty()) {
        for (const DecorationItem &item : segment.items)
            inked.push_back(&item);
        return inked;
    }
    // Erasing only when an unshifted glyph exists keeps the list from becoming empty for a segment
    // that has items.
    if (anyUnshifted)
        std::erase_if(inked, [](const DecorationItem *item) { return item->shifted; });
    return inked;
}

// The mean size of the unshifted items, or of all when every one is shifted.
double averageSize(const DecorationSegment &segment)
{
    // Blanks count here, unlike in eligibleItems. Unshifted sizes 10 and 20 beside a shifted 6
    // give 15. When the second loop runs, nothing has been added yet, so the sum starts from zero.
    double sum = 0.0;
    std::size_t count = 0;
    for (const DecorationItem &item : segment.items) {
        if (!item.shifted) {
            sum += item.size;
            ++count;
        }
    }
    if (count > 0)
        return sum / static_cast<double>(count);
    for (const DecorationItem &item : segment.items)
        sum += item.size;
    return segment.items.empty() ? 0.0 : sum / static_cast<double>(segment.items.size());
}

double centre(const DecorationItem &item)
{
    return (item.left + item.right) / 2.0;
}

// The local baseline under x: a Gaussian-weighted mean of the eligible
// baselines, so the stroke follows the text's wobble.
double baselineAt(const std::vector<const DecorationItem *> &eligible, double u, double x)
{
    if (eligible.empty())
        return 0.0;
    const double sigma = 1.5 * u > 0.0 ? 1.5 * u : 1.0;
    double weights = 0.0;
    double weighted = 0.0;
    for (const DecorationItem *item : eligible) {
        const double d = x - centre(*item);
        const double w = std::exp(-d * d / (2.0 * sigma * sigma));
        weights += w;
        weighted += w * item->baseline;
    }
    // Far from every glyph the weights underflow towards zero and the division would be
    // meaningless, so the nearest glyph's baseline is taken; on a tie the earlier one stays.
    if (weights >= 1e-300)
        return weighted / weights;
    const DecorationItem *nearest = eligible.front();
    for (const DecorationItem *item : eligible) {
        if (std::abs(x - centre(*item)) < std::abs(x - centre(*nearest)))
            nearest = item;
    }
    return nearest->baseline;
}

double offsetExtra(double a, double u)
{
    // The factors are the sum of the size limits of the hook, 0.1a + 0.03, and of the wave, 0.05a
    // + 0.012, in buildUnderlinePolylines. This is the depth reserved below the stroke for both,
    // so the three formulas must change together.
    return (0.15 * a + 0.042) * u;
}

// Distance of the stroke below the baseline. The floor of 0.06u wins over a
// tight room limit; NaN means no limit.
double baselineOffset(double a, double u, double maxDrop)
{
    const double floor = 0.06 * u;
    if (std::isnan(maxDrop))
        return floor;
    // With u = 20, a = 0 and maxDrop = 10, t is the smaller of 9.16 and 4.5, so the offset is 4.5.
    // A maxDrop of 1 gives 0.16, below the floor, and yields 1.2. Ample room is capped at 0.28u,
    // here 5.6.
    const double t = std::min(maxDrop - offsetExtra(a, u), 0.45 * maxDrop);
    return t < floor ? floor : std::min(0.28 * u, t);
}

// A smooth random wave of `count` samples over `lengthInSizes`, with mean 0
// and peak `amplitude`: a uniform cubic B-spline through seeded controls.
std::vector<double> waveProfile(std::uint32_t seed, std::size_t count, double lengthInSizes, double amplitude)
{
    // One span per 1.5 font sizes, from 1 to 99: a stroke 12 sizes long gets 8 spans. The range is
    // applied before the cast to int, and a length that isn't finite uses a single span.
    const int spans = std::isfinite(lengthInSizes)
        ? static_cast<int>(std::clamp(std::ceil(lengthInSizes / 1.5), 1.0, 99.0))
        : 1;
    const std::uint32_t base = fmix32(seed ^ static_cast<std::uint32_t>(Stream::WaveBase))
        ^ static_cast<std::uint32_t>(Stream::StartJitter);
    // A cubic span reads four neighbouring controls, so n spans need n + 3.
    std::vector<double> controls(static_cast<std::size_t>(spans) + 3);
    for (std::size_t j = 0; j < controls.size(); ++j) {
        // The product wraps in 32 bits. As the multiplier is odd, different indexes still give
        // different keys.
        const auto key = base ^ static_cast<std::uint32_t>(static_cast<std::uint32_t>(j) * kGolden);
        controls[j] = 2.0 * static_cast<double>(keyedDraw(key)) - 1.0;
    }

    std::vector<double> values(count);
    double mean = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double p = count == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(count - 1) * spans;
        // The last sample has p equal to spans, one past the last span. The limit puts it at the
        // end of the last span with f = 1 and keeps c[3] within the vector.
        const int g = std::min(spans - 1, static_cast<int>(std::floor(p)));
        const double f = p - g;
        const double *c = &controls[static_cast<std::size_t>(g)];
        const double f2 = f * f;
        const double f3 = f2 * f;
        values[i] = ((1.0 - f) * (1.0 - f) * (1.0 - f) * c[0] + (3.0 * f3 - 6.0 * f2 + 4.0) * c[1]
                        + (-3.0 * f3 + 3.0 * f2 + 3.0 * f + 1.0) * c[2] + f3 * c[3])
            / 6.0;
        mean += values[i];
    }
    mean /= static_cast<double>(count);
    double peak = 0.0;
    for (double &v : values) {
        v -= mean;
        peak = std::max(peak, std::abs(v));
    }
    // A wave that is flat after removing the mean is set to zero instead of being divided by a
    // tiny peak.
    const double factor = peak <= 1e-12 ? 0.0 : amplitude / peak;
    // The clamp removes rounding beyond the amplitude, which must not be negative, or the bounds
    // would be reversed.
    for (double &v : values)
        v = std::clamp(v * factor, -amplitude, amplitude);
    return values;
}

// xMin is applied last and so wins if the bounds cross, a case std::clamp doesn't allow.
double limitTo(double x, double xMin, double xMax)
{
    return std::max(std::min(x, xMax), xMin);
}

// If every item is blank, the search returns the end and the list is emptied.
void dropLeadingBlanks(std::vector<DecorationItem> &items)
{
    const auto firstInked
        = std::find_if(items.begin(), items.end(), [](const DecorationItem &item) { return !item.blank; });
    items.erase(items.begin(), firstInked);
}

void dropTrailingBlanks(std::vector<DecorationItem> &items)
{
    while (!items.empty() && items.back().blank)
        items.pop_back();
}

}  // namespace

// A segment runs on across piece boundaries and ends only at a glyph without underline or at the
// end of the line. The seed isn't filled in here.
std::vector<DecorationSegment> collectDecorationSegments(const std::vector<std::vector<PlacedGlyph>> &pieces,
    const std::vector<CharStyle> &styles, bool trimLeading)
{
    std::vector<DecorationSegment> segments;
    DecorationSegment open;
    bool openedAtLineStart = false;
    bool firstGlyph = true;
    // Trailing blanks are dropped only at the line's end; before a glyph without underline they
    // keep their stroke. Leading blanks go only when asked for and when the segment began with the
    // line's first glyph. A segment emptied this way is not added.
    const auto close = [&](bool atLineEnd) {
        if (atLineEnd)
            dropTrailingBlanks(open.items);
        if (trimLeading && openedAtLineStart)
            dropLeadingBlanks(open.items);
        if (!open.items.empty())
            segments.push_back(std::move(open));
        // The moved-from segment is replaced so that the next one starts with known, empty
        // contents.
        open = DecorationSegment {};
    };
    for (const std::vector<PlacedGlyph> &piece : pieces) {
        for (const PlacedGlyph &glyph : piece) {
            // Noted before the underline test, so a first glyph without underline uses up the line
            // start.
            const bool isFirst = firstGlyph;
            firstGlyph = false;
            // An index beyond the styles counts as not underlined and ends the open segment.
            const CharStyle *style = glyph.char_index < styles.size() ? &styles[glyph.char_index] : nullptr;
            if (!style || !style->underline) {
                if (!open.items.empty())
                    close(false);
                continue;
            }
            if (open.items.empty())
                openedAtLineStart = isFirst;
            // x_end includes the full advance, while the drawn right edge is squeezed: x_end 50,
            // advance 10 and squeeze 0.8 give 40 to 48.
            const double left = glyph.x_end - glyph.advance;
            open.items.push_back({left, left + glyph.advance * glyph.squeeze, glyph.y, style->font_size,
                style->baseline_shift != 0.0, glyph.is_blank});
        }
    }
    if (!open.items.empty())
        close(true);
    return segments;
}

double decorationBaselineY(const DecorationSegment &segment)
{
    const std::vector<const DecorationItem *> eligible = eligibleItems(segment);
    if (eligible.empty())
        return 0.0;
    // The largest y is the lowest baseline, since y grows downwards.
    double lowest = eligible.front()->baseline;
    for (const DecorationItem *item : eligible)
        lowest = std::max(lowest, item->baseline);
    return lowest;
}

// Returns an absolute y, not a distance. With baseline 100, size 20, amount 0 and maxDrop 10 it is
// 100 + 4.5 + 0.84 = 105.34.
double underlineOffset(const DecorationSegment &segment, double amount, double maxDrop)
{
    if (segment.items.empty())
        return 0.0;
    const double a = clampedAmount(amount);
    const double u = averageSize(segment);
    return decorationBaselineY(segment) + baselineOffset(a, u, maxDrop) + offsetExtra(a, u);
}

Polyline buildUnderlinePolylines(
    const DecorationSegment &segment, double amount, double maxDrop, double xMin, double xMax)
{
    if (segment.items.empty())
        return {};
    const double u = averageSize(segment);
    // Written as a negation so that a NaN size is turned away as well.
    if (!(u > 0.0))
        return {};
    const double a = clampedAmount(amount);
    const double off = baselineOffset(a, u, maxDrop);
    const double bottom = underlineOffset(segment, a, maxDrop);
    const std::uint32_t seed = segment.seed;

    // Ends: the pen sets down and lifts a little off the glyphs' edges.
    const double firstLeft = segment.items.front().left;
    const double lastRight = segment.items.back().right;
    const double jitter = (0.2 * a + 0.04) * u;
    double xs = limitTo(firstLeft + jitter * signedDraw(seed, Stream::StartJitter), xMin, xMax);
    double xe = limitTo(lastRight + jitter * signedDraw(seed, Stream::EndJitter), xMin, xMax);
    // On a short segment, jitter or the limits can make the ends meet or cross; the plain glyph
    // edges are used then, and the end is never left of the start.
    if (!(xe > xs)) {
        xs = limitTo(firstLeft, xMin, xMax);
        xe = std::max(xs, limitTo(lastRight, xMin, xMax));
    }
    const double length = xe - xs;
    // Strokes that aren't finite or are shorter than a twentieth of the size, 1 px at size 20, are
    // left out as an empty polyline.
    if (!std::isfinite(firstLeft) || !std::isfinite(lastRight) || !std::isfinite(xs) || !std::isfinite(xe)
        || !std::isfinite(length) || length < 0.05 * u)
        return {};

    // One step per 0.2u, capped before the cast to an integer. At size 20 a length of 300 gives 75
    // steps and 76 points, and a length of 20 is raised to 64.
    const double steps = std::min(std::max(std::ceil(length / (0.2 * u)), 0.0), 1e6);
    const std::size_t count = std::clamp(static_cast<std::size_t>(steps) + 1, kMinPoints, kMaxPoints);

    const double tilt = 0.015 * a * signedDraw(seed, Stream::Tilt);
    // The stroke is tilted by raising the end away from the pivot, so the tilt never pushes it
    // deeper. The slope limit keeps that rise within 0.06u over the whole length.
    const double pivot = tilt >= 0.0 ? xe : xs;
    const double slope = std::min(0.06 * u / length, std::abs(tilt));
    const double hookSize = std::min(0.03 * length, (0.1 * a + 0.03) * u);
    const double waveSize = std::min(0.075 * std::min(1.5 * u, length), (0.05 * a + 0.012) * u);
    std::vector<double> wave = waveProfile(seed, count, length / u, waveSize);
    // A positive bow lifts the start of the stroke and a negative one lowers it. The tail is never
    // negative and bends the end downwards.
    double bow = (0.85 + 0.15 * draw(seed, Stream::BowSize)) * signedDraw(seed, Stream::BowSign) * hookSize;
    const double tail = (0.85 + 0.15 * draw(seed, Stream::TailSize)) * hookSize;

    // Whatever rises towards the text must stay within the room above the
    // stroke; downward excursions are cut at the bottom instead.
    const double room = std::max(0.0, off - 0.02 * u);
    // Adds up the worst case of everything that rises. A room of 0.8 against a reach of 1.6 halves
    // the wave, the tilt and a rising bow, while a falling bow keeps its size.
    const double reach = slope * length + waveSize + std::max(bow, 0.0);
    const double scale = reach > room ? room / reach : 1.0;
    for (double &v : wave)
        v *= scale;
    if (bow > 0.0)
        bow *= scale;

    const std::vector<const DecorationItem *> eligible = eligibleItems(segment);
    Polyline points;
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count - 1);
        // The last point takes xe itself, so rounding can't move the end past the limits applied
        // above.
        const double x = i + 1 == count ? xe : xs + length * t;
        // The start effect fades over the first 30 percent and the end effect grows over the last
        // 30: the weight is 1 at t = 0, 0.5 at 0.15 and 0 from 0.3 on.
        const double startWeight = t < 0.3 ? smoothstep(clamp01(1.0 - t / 0.3)) : 0.0;
        const double endWeight = t > 0.7 ? smoothstep(clamp01((t - 0.7) / 0.3)) : 0.0;
        const double y = baselineAt(eligible, u, x) + off + wave[i] - scale * slope * std::abs(x - pivot)
            - startWeight * bow + endWeight * tail;
        // Cuts at the y that underlineOffset reports, so a caller can rely on that value as the
        // stroke's lowest point.
        points.push_back({x, std::min(bottom, y)});
    }
    return points;
}

// Two points (1,2) and (3,4) become "M 1 2 L 3 4"; an empty polyline gives an empty string.
std::string polylinePathData(const Polyline &points)
{
    std::string data;
    for (std::size_t i = 0; i < points.size(); ++i) {
        data += i == 0 ? "M " : " L ";
        rv::base::appendNumber(data, points[i].x);
        data += ' ';
        rv::base::appendNumber(data, points[i].y);
    }
    return data;
}

}  // namespace text_engine
