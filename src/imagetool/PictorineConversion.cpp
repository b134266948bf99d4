/*
 * Turns a run's settings into the record handed to the conversion pipeline, and swaps near-white
 * for a chosen colour in an image and its palette together. The settings copy is generated from a
 * field list, so a field marked Passed there needs no line of its own here. The substitution reads
 * the colour text first and changes image and palette only once that has worked.
 */
#include "imagetool/PictorineConversion.h"

#include "base/Hex.h"

#include <QDebug>

#include "tracewright/image/ImageAdjustments.h"

namespace rv::imagetool::pictorine {

namespace {

// Shared by the pixel pass and the palette pass; with two values a pixel could change colour while
// its palette entry stayed white.
constexpr uint8_t kWhiteThreshold = 240;

// Two hexadecimal digits at `at`; -1 for anything else (a sign, "0x", a blank).
int hexPair(const QString &text, int at)
{
    // Both at and at + 1 must lie inside the text, which the caller's length check ensures.
    const int high = rv::base::hexDigitValue(text.at(at).unicode());
    const int low = rv::base::hexDigitValue(text.at(at + 1).unicode());
    // "a0" gives 10 * 16 + 0 = 160.
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

ConversionSettings conversionSettingsFor(const PictorineSettings &s)
{
    ConversionSettings c;
// Token pasting picks a helper by the record column: Passed becomes an assignment, Derived and
// Held expand to nothing.
#define RV_CONVERSION_COPY(Type, name, Name, def, rule, effect, record) RV_CONVERSION_COPY_##record(name)
#define RV_CONVERSION_COPY_Passed(name) c.name = s.name;
#define RV_CONVERSION_COPY_Derived(name)
#define RV_CONVERSION_COPY_Held(name)
    RV_PICTORINE_SETTINGS(RV_CONVERSION_COPY)
#undef RV_CONVERSION_COPY
#undef RV_CONVERSION_COPY_Passed
#undef RV_CONVERSION_COPY_Derived
#undef RV_CONVERSION_COPY_Held
    c.paperMarginMM = layoutMarginMM(s);
    c.detailTraceEnabled = false;
    return c;
}

std::optional<tracewright::Color> parseSubstituteColor(const QString &text)
{
    // Seven characters are the "#" and the pairs at 1, 3 and 5. A longer tail is ignored, so
    // "#ff8000zz" reads as 255, 128, 0.
    if (!text.startsWith(QLatin1Char('#')) || text.size() < 7)
        return std::nullopt;
    const int red = hexPair(text, 1);
    const int green = hexPair(text, 3);
    const int blue = hexPair(text, 5);
    if (red < 0 || green < 0 || blue < 0)
        return std::nullopt;
    return tracewright::Color {uint8_t(red), uint8_t(green), uint8_t(blue), 255};
}

bool substituteWhite(
    tracewright::Image &image, std::vector<tracewright::Color> &palette, const PictorineSettings &settings)
{
    qDebug() << "m_includeWhite:" << settings.includeWhite
             << ", m_whiteSubstituteColor:" << settings.whiteSubstituteColor;
    if (!settings.includeWhite || settings.whiteSubstituteColor.isEmpty()) {
        qDebug() << "NOT applying white substitution (includeWhite=" << settings.includeWhite << ")";
        return false;
    }
    qDebug() << "Applying white substitution because includeWhite=true";
    const std::optional<tracewright::Color> color = parseSubstituteColor(settings.whiteSubstituteColor);
    if (!color)
        return false;
    qDebug() << "White substitute color: RGB(" << int(color->r) << "," << int(color->g) << ","
             << int(color->b) << ")";

    tracewright::WhiteSubstituteConfig config;
    config.substitute_color = *color;
    config.white_threshold = kWhiteThreshold;
    config.enabled = true;
    image = tracewright::apply_white_substitute(image, config);

    // Entries are overwritten in place, so their number and indexes stay; two near-white entries
    // end up as duplicates.
    int replaced = 0;
    for (tracewright::Color &entry : palette) {
        if (tracewright::is_white_color(entry, kWhiteThreshold)) {
            entry = *color;
            ++replaced;
        }
    }
    qDebug() << "Replaced" << replaced << "white colors in palette";
    return true;
}

}  // namespace rv::imagetool::pictorine
