/*
 * Converts colours from sRGB through XYZ to CIELAB, measures the distance between two of them and
 * reads and writes them as JSON. Conversion runs only in that direction. The helpers work on plain
 * Lab records: the distances use them through labForm without creating objects, while toXYZ and
 * toLAB return new ones. The setters signal a change, but conversions and JSON reading write the
 * fields directly and signal nothing.
 */
#include "tools/RvColor.h"

#include <QDebug>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rv::tools {

namespace {

// D65 reference white, Y scaled to 100.
constexpr float kWhiteX = 95.047f;
constexpr float kWhiteY = 100.0f;
constexpr float kWhiteZ = 108.883f;

constexpr double kPi = 3.14159265358979323846;

// Undoes the sRGB transfer curve, from 0-255 to linear 0-1. A channel of 10 is 0.039, takes the
// straight part and gives about 0.003; 255 gives 1.
float linearise(float channel)
{
    const float v = channel / 255.0f;
    return v < 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// The cube root is too steep near zero, so small ratios take a straight line. At t = 0 it gives 16
// / 116, which makes L exactly cancel to 0 for black in labFromXyz.
float labF(float t)
{
    return t > 0.008856f ? std::cbrt(t) : (903.3f * t + 16.0f) / 116.0f;
}

float degrees(double radians)
{
    return static_cast<float>(radians * 180.0 / kPi);
}

double radians(float degreesValue)
{
    return static_cast<double>(degreesValue) * kPi / 180.0;
}

// Hue angle in [0, 360).
float hueDegrees(float b, float aPrime)
{
    // atan2 gives -180 to 180 degrees, so the lower half is shifted up: -90 becomes 270.
    float h = degrees(std::atan2(static_cast<double>(b), static_cast<double>(aPrime)));
    if (h < 0.0f)
        h += 360.0f;
    return h;
}

// 2 * sqrt(C^7 / (C^7 + 25^7)), with 25^7 as the nearest float.
float chromaWeight(float c)
{
    constexpr float k25pow7 = 6103515625.0f;
    // At c = 25 the quotient is one half and the result about 0.71. It nears 0 for greys and 1 for
    // strong colours; callers apply their own factors.
    const float c7 = std::pow(c, 7.0f);
    return std::sqrt(c7 / (c7 + k25pow7));
}

// The three results ride in a Lab record: X, Y, Z in L, a, b.
RvColor::Lab xyzFromSrgb(float red, float green, float blue)
{
    const float r = linearise(red);
    const float g = linearise(green);
    const float b = linearise(blue);
    return {(0.4124564f * r + 0.3575761f * g + 0.1804375f * b) * 100.0f,
        (0.2126729f * r + 0.7151522f * g + 0.0721750f * b) * 100.0f,
        (0.0193339f * r + 0.1191920f * g + 0.9503041f * b) * 100.0f};
}

// Dividing by the reference white makes white the neutral point: sRGB 255, 255, 255 gives three
// ratios of 1, hence L = 100 and a = b = 0, up to rounding.
RvColor::Lab labFromXyz(float x, float y, float z)
{
    const float fx = labF(x / kWhiteX);
    const float fy = labF(y / kWhiteY);
    const float fz = labF(z / kWhiteZ);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

QString keepLettersAndDigits(const QString &text)
{
    QString kept;
    for (const QChar ch : text) {
        if (ch.isLetterOrNumber())
            kept.append(ch);
    }
    return kept;
}

// A pair that isn't hexadecimal counts as 0, so "12GG56" gives 18, 0, 86 without a warning.
float hexPair(QStringView pair)
{
    bool ok = false;
    const int value = pair.toInt(&ok, 16);
    return ok ? static_cast<float>(value) : 0.0f;
}

const QString kA = QStringLiteral("a");
const QString kB = QStringLiteral("b");
const QString kC = QStringLiteral("c");
const QString kAlpha = QStringLiteral("alpha");
const QString kSpace = QStringLiteral("space");

}  // namespace

RvColor::RvColor(QObject *parent)
    : QObject(parent)
{ }

RvColor::RvColor(const QString &color, QObject *parent)
    : QObject(parent)
    , m_alpha(1.0f)
{
    const QString kept = keepLettersAndDigits(color);
    // Alpha digits aren't accepted: the eight that rgbaToHex writes end here too, with the
    // channels left at 0.
    if (kept.size() != 6) {
        qWarning() << "Failed to create color from:" << kept;
        return;
    }
    const QStringView digits(kept);
    m_a = hexPair(digits.mid(0, 2));
    m_b = hexPair(digits.mid(2, 2));
    m_c = hexPair(digits.mid(4, 2));
}

RvColor::RvColor(const QString &color)
    : RvColor(color, nullptr)
{ }

std::unique_ptr<RvColor> RvColor::copy() const
{
    auto result = std::make_unique<RvColor>();
    result->m_a = m_a;
    result->m_b = m_b;
    result->m_c = m_c;
    result->m_alpha = m_alpha;
    result->m_space = m_space;
    return result;
}

std::unique_ptr<RvColor> RvColor::toXYZ() const
{
    auto result = copy();
    // A CIELAB colour comes back as a CIELAB copy, so callers must look at its space before they
    // read the channels as XYZ.
    if (m_space != SRGB)
        return result;
    const RvColor::Lab xyz = xyzFromSrgb(m_a, m_b, m_c);
    result->m_a = xyz.L;
    result->m_b = xyz.a;
    result->m_c = xyz.b;
    result->m_space = XYZ;
    return result;
}

std::unique_ptr<RvColor> RvColor::toLAB() const
{
    auto result = copy();
    if (m_space != SRGB && m_space != XYZ)
        return result;
    const RvColor::Lab lab = labForm();
    result->m_a = lab.L;
    result->m_b = lab.a;
    result->m_c = lab.b;
    result->m_space = CIELAB;
    return result;
}

RvColor::Lab RvColor::labForm() const
{
    switch (m_space) {
    case SRGB: {
        const RvColor::Lab xyz = xyzFromSrgb(m_a, m_b, m_c);
        return labFromXyz(xyz.L, xyz.a, xyz.b);
    }
    case XYZ:
        return labFromXyz(m_a, m_b, m_c);
    default:
        return {m_a, m_b, m_c};
    }
}

QString RvColor::rgbaToHex(int r, int g, int b, int a)
{
    const auto part = [](int value) {
        // Two digits with a leading zero keep the text at a fixed length: 5 gives "05", and 300 is
        // clamped to "ff".
        return QStringLiteral("%1").arg(std::clamp(value, 0, 255), 2, 16, QLatin1Char('0'));
    };
    return QStringLiteral("#%1%2%3%4").arg(part(r), part(g), part(b), part(a));
}

QJsonObject RvColor::toJson() const
{
    return QJsonObject {{kA, double(m_a)}, {kB, double(m_b)}, {kC, double(m_c)}, {kAlpha, double(m_alpha)},
        {kSpace, int(m_space)}};
}

bool RvColor::fromJson(const QJsonObject &json)
{
    if (json.isEmpty())
        return true;
    // All five keys and the space are checked before the first field is written, so a rejected
    // object can't leave a half-read colour.
    for (const QString &key : {kA, kB, kC, kAlpha, kSpace}) {
        if (!json.value(key).isDouble())
            return false;
    }
    // toInt falls back to 0 for a number that isn't whole, so a space of 1.5 is read as sRGB.
    const int space = json.value(kSpace).toInt(0);
    if (space < SRGB || space > CIELAB)
        return false;
    m_a = static_cast<float>(json.value(kA).toDouble());
    m_b = static_cast<float>(json.value(kB).toDouble());
    m_c = static_cast<float>(json.value(kC).toDouble());
    m_alpha = static_cast<float>(json.value(kAlpha).toDouble());
    m_space = static_cast<ColorSpace>(space);
    return true;
}

bool RvColor::saveJsonToFile(const QString &, QString *errorString)
{
    if (errorString)
        *errorString = QStringLiteral("A colour is not saved on its own.");
    return false;
}

bool RvColor::loadJsonFromFile(const QString &)
{
    return false;
}

void RvColor::setChannel(float &field, float value, void (RvColor::*changed)())
{
    if (value == field)  // a NaN never compares equal, so it always counts as a change
        return;
    // The field is written before either signal goes out, so handlers already read the new value.
    field = value;
    emit(this->*changed)();
    emit colorChanged();
}

void RvColor::setA(float val)
{
    setChannel(m_a, val, &RvColor::aChanged);
}

void RvColor::setB(float val)
{
    setChannel(m_b, val, &RvColor::bChanged);
}

void RvColor::setC(float val)
{
    setChannel(m_c, val, &RvColor::cChanged);
}

void RvColor::setAlpha(float a)
{
    setChannel(m_alpha, a, &RvColor::alphaChanged);
}

// Changes only how the channels are interpreted and converts nothing: 255, 0, 0 in sRGB becomes X
// = 255 after a switch to XYZ. colorChanged isn't sent.
void RvColor::setSpace(RvColor::ColorSpace s)
{
    if (s == m_space)
        return;
    m_space = s;
    emit spaceChanged();
}

RvColor::ColorSpace RvColor::getColorSpace() const
{
    return m_space;
}

void RvColor::printColorInfo()
{
    // Kept for the QML interface; it computes the forms and reports nothing.
    toXYZ();
    toLAB();
}

float RvColor::calculateDistanceLAB(const RvColor *other) const
{
    if (!other)
        return std::numeric_limits<float>::quiet_NaN();
    const Lab p = labForm();
    const Lab q = other->labForm();
    const float dL = p.L - q.L;
    const float da = p.a - q.a;
    const float db = p.b - q.b;
    // This is the plain Euclidean distance, which weighs all three axes alike; calculateDistance
    // uses CIEDE2000 instead, so the two results aren't interchangeable.
    return static_cast<float>(std::sqrt(double(dL) * dL + double(da) * da + double(db) * db));
}

float RvColor::calculateDistance(const RvColor *other) const
{
    return calculateDistanceCIEDE2000(other);
}

float RvColor::calculateDistanceCIEDE2000(const RvColor *other) const
{
    if (!other)
        return std::numeric_limits<float>::quiet_NaN();
    return ciede2000(labForm(), other->labForm());
}

float RvColor::ciede2000(const Lab &s1, const Lab &s2)
{

    const float c1 = std::sqrt(s1.a * s1.a + s1.b * s1.b);
    const float c2 = std::sqrt(s2.a * s2.a + s2.b * s2.b);
    // Stretches the a axis for weak colours: g nears 0.5 around grey and 0 at high chroma. Both
    // samples share one g, taken from their mean chroma, so swapping them changes nothing here.
    const float g = 0.5f * (1.0f - chromaWeight((c1 + c2) / 2.0f));
    const float a1 = (1.0f + g) * s1.a;
    const float a2 = (1.0f + g) * s2.a;
    const float cp1 = std::sqrt(a1 * a1 + s1.b * s1.b);
    const float cp2 = std::sqrt(a2 * a2 + s2.b * s2.b);
    const float hp1 = hueDegrees(s1.b, a1);
    const float hp2 = hueDegrees(s2.b, a2);

    const float dLp = s2.L - s1.L;
    const float dCp = cp2 - cp1;
    float dhp = 0.0f;
    // Without chroma on one side there is no hue to compare: the difference stays 0 and the sum
    // isn't halved, which leaves the other colour's hue when the grey's is 0.
    float hBar = hp1 + hp2;
    if (cp1 * cp2 != 0.0f) {
        // Hues wrap at 360, so the shorter way round counts. For 340 and 10 the difference is -330
        // and becomes 30; the sum 350 becomes 710, and its half, 355, lies between the two.
        dhp = hp2 - hp1;
        if (dhp > 180.0f)
            dhp -= 360.0f;
        else if (dhp < -180.0f)
            dhp += 360.0f;
        if (std::abs(hp1 - hp2) > 180.0f)
            hBar += hBar < 360.0f ? 360.0f : -360.0f;
        hBar /= 2.0f;
    }
    // Turns the hue angle into a length comparable with the chroma difference, so the same angle
    // weighs more between strong colours.
    const float dHp = 2.0f * std::sqrt(cp1 * cp2) * static_cast<float>(std::sin(radians(dhp / 2.0f)));

    const float lBar = (s1.L + s2.L) / 2.0f;
    const float cBar = (cp1 + cp2) / 2.0f;
    const float t = 1.0f - 0.17f * static_cast<float>(std::cos(radians(hBar - 30.0f)))
        + 0.24f * static_cast<float>(std::cos(radians(2.0f * hBar)))
        + 0.32f * static_cast<float>(std::cos(radians(3.0f * hBar + 6.0f)))
        - 0.20f * static_cast<float>(std::cos(radians(4.0f * hBar - 63.0f)));
    // The rotation peaks at 30 degrees for a mean hue of 275 and fades on both sides: at 300 it is
    // 30 / e, about 11.
    const float hTerm = (hBar - 275.0f) / 25.0f;
    const float dTheta = 30.0f * std::exp(-(hTerm * hTerm));
    const float rc = 2.0f * chromaWeight(cBar);
    const float lTerm = (lBar - 50.0f) * (lBar - 50.0f);
    // Lightness differences count most at mid-grey: a mean L of 50 gives a divisor of 1, a mean of
    // 100 about 1.75.
    const float sl = 1.0f + 0.015f * lTerm / std::sqrt(20.0f + lTerm);
    const float sc = 1.0f + 0.045f * cBar;
    const float sh = 1.0f + 0.015f * cBar * t;
    const float rt = -static_cast<float>(std::sin(radians(2.0f * dTheta))) * rc;

    const float l = dLp / sl;
    const float c = dCp / sc;
    const float h = dHp / sh;
    // The last term couples chroma and hue, so it can raise or lower the sum depending on their
    // signs.
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

}  // namespace rv::tools
