// Macro texts keep placeholders such as "{zEngage}" as written; every read
// replaces them with the tool's current numbers, so one macro keeps working
// when heights, feeds or the machine change. The placeholder names are part
// of the stored tool files and of the G-code the generator writes.

#include "tools/RvTool.h"

#include <QLatin1String>

#include <algorithm>

#include "base/NumberText.h"

namespace rv::tools {

namespace {

// General format, 6 significant digits, C locale ("%.6g").
QString placeholderNumber(double value)
{
    return QString::fromStdString(rv::base::formatGeneral(6, value));
}

}  // namespace

// Pen-down Z. On a pressure-depth head the pen goes the escape margin below
// the canvas, with no upper limit.
float RvTool::engageZ() const
{
    const float canvas = userCanvasZ();
    if (m_fields.pressureDepth.pressureDepthModel)
        return std::max(0.0f, canvas - m_fields.pressureDepth.escapeMargin);
    return clampToMachine(canvas - (isBrushTool() ? 0.0f : m_fields.drawDepth));
}

float RvTool::travelZ() const
{
    return clampToMachine(userCanvasZ() + m_fields.penUpHeight);
}

float RvTool::installZ() const
{
    const float canvas = userCanvasZ();
    return clampToMachine(hasSetupBlock() ? canvas + m_fields.setupBlockHeight : canvas);
}

QString RvTool::expandMacroPlaceholders(const QString &text) const
{
    struct Placeholder
    {
        QLatin1String token;
        double (*number)(const RvTool &);
    };
    // Replaced in this order; no number text can form a placeholder.
    static const Placeholder placeholders[] = {
        {QLatin1String("{zEngage}"), [](const RvTool &t) -> double { return t.engageZ(); }},
        {QLatin1String("{zTravel}"), [](const RvTool &t) -> double { return t.travelZ(); }},
        {QLatin1String("{zRefill}"), [](const RvTool &t) -> double { return t.engageZ(); }},
        {QLatin1String("{zInstall}"), [](const RvTool &t) -> double { return t.installZ(); }},
        {QLatin1String("{xyFeedrate}"), [](const RvTool &t) { return t.m_fields.xyFeedrate; }},
        {QLatin1String("{zFeedrate}"), [](const RvTool &t) { return t.m_fields.zFeedrate; }},
        {QLatin1String("{xPos}"), [](const RvTool &t) -> double { return t.m_fields.refillLocationX; }},
        {QLatin1String("{yPos}"), [](const RvTool &t) -> double { return t.m_fields.refillLocationY; }},
        {QLatin1String("{zPrimeEngage}"), [](const RvTool &t) -> double { return t.primeZ(); }},
        {QLatin1String("{zPreRefillEngage}"), [](const RvTool &t) -> double { return t.preRefillZ(); }},
        {QLatin1String("{zRefillEngage}"), [](const RvTool &t) -> double { return t.refillZ(); }},
        {QLatin1String("{zPostRefillEngage}"), [](const RvTool &t) -> double { return t.postRefillZ(); }},
    };
    QString expanded = text;
    for (const Placeholder &placeholder : placeholders)
        expanded.replace(placeholder.token, placeholderNumber(placeholder.number(*this)));
    return expanded;
}

// The READ of the macro text properties.
// clang-format off
#define RV_TOOL_EXPANDED_MACRO(name, Name, Write) \
    QString RvTool::name() const { return expandMacroPlaceholders(m_fields.name); }
#define RV_TOOL_NOTHING(...)
// clang-format on

RV_TOOL_PROPERTIES(RV_TOOL_NOTHING, RV_TOOL_NOTHING, RV_TOOL_EXPANDED_MACRO, RV_TOOL_NOTHING, RV_TOOL_NOTHING)

}  // namespace rv::tools
