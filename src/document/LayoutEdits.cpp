/*
 * Turns each edit of paper size, margins or margin linking into one undoable layout change. A
 * setter opens a gesture on the converter's layout history, writes the setting, corrects it to the
 * machine and paper limits, and lets the converter lay out again before the gesture closes. The
 * settings object holds the values: getters read through to it, and its change signals are passed
 * on, so writes made elsewhere reach the interface too. Writes need both settings and converter
 * and are otherwise ignored.
 */
#include "document/LayoutEdits.h"

#include "document/LayoutHistory.h"
#include "document/svgConverter.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"

namespace rv::document {

namespace {

// One margin: its setting, the machine's minimum, the opposite margin and the paper side they share.
struct MarginRule
{
    // Pointers to members let setMargin run the same steps for all four sides.
    float (rv::settings::JSettings::*get)() const;
    void (rv::settings::JSettings::*set)(float);
    float (rv::settings::PlotterConfigManager::*minimum)() const;
    float (rv::settings::JSettings::*opposite)() const;
    float (rv::settings::JSettings::*paper)() const;
    // The bottom margin links to the largest margin the user set rather than to itself.
    bool linksOwnValue;
};

// The rows stand in the order of Side (Left, Right, Top, Bottom), because the enum value is the
// index. A change to one needs the same change in the other.
const MarginRule &ruleFor(LayoutEdits::Side side)
{
    static const MarginRule rules[] = {
        {&rv::settings::JSettings::xMargin, &rv::settings::JSettings::setXMargin,
            &rv::settings::PlotterConfigManager::leftMarginMin, &rv::settings::JSettings::xMarginRight,
            &rv::settings::JSettings::paperX, true},
        {&rv::settings::JSettings::xMarginRight, &rv::settings::JSettings::setXMarginRight,
            &rv::settings::PlotterConfigManager::rightMarginMin, &rv::settings::JSettings::xMargin,
            &rv::settings::JSettings::paperX, true},
        {&rv::settings::JSettings::yMargin, &rv::settings::JSettings::setYMargin,
            &rv::settings::PlotterConfigManager::topMarginMin, &rv::settings::JSettings::yMarginBottom,
            &rv::settings::JSettings::paperY, true},
        {&rv::settings::JSettings::yMarginBottom, &rv::settings::JSettings::setYMarginBottom,
            &rv::settings::PlotterConfigManager::bottomMarginMin, &rv::settings::JSettings::yMargin,
            &rv::settings::JSettings::paperY, false},
    };
    return rules[static_cast<int>(side)];
}

}  // namespace

LayoutEdits::LayoutEdits(rv::settings::JSettings *settings, svgConverter *converter, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_converter(converter)
{
    // Without settings there is nothing to listen to; the getters then answer 0 or false.
    if (!settings)
        return;
    // The properties notify whoever wrote the setting.
    connect(settings, &rv::settings::JSettings::paperXuserChanged, this, &LayoutEdits::paperXuserChanged);
    connect(settings, &rv::settings::JSettings::paperYuserChanged, this, &LayoutEdits::paperYuserChanged);
    connect(settings, &rv::settings::JSettings::xMarginChanged, this, &LayoutEdits::xMarginChanged);
    connect(settings, &rv::settings::JSettings::xMarginRightChanged, this, &LayoutEdits::xMarginRightChanged);
    connect(settings, &rv::settings::JSettings::yMarginChanged, this, &LayoutEdits::yMarginChanged);
    connect(
        settings, &rv::settings::JSettings::yMarginBottomChanged, this, &LayoutEdits::yMarginBottomChanged);
    connect(settings, &rv::settings::JSettings::linkMarginsChanged, this, &LayoutEdits::linkMarginsChanged);
}

float LayoutEdits::paperXuser() const
{
    return m_settings ? m_settings->paperXuser() : 0.0f;
}

float LayoutEdits::paperYuser() const
{
    return m_settings ? m_settings->paperYuser() : 0.0f;
}

float LayoutEdits::xMargin() const
{
    return m_settings ? m_settings->xMargin() : 0.0f;
}

float LayoutEdits::xMarginRight() const
{
    return m_settings ? m_settings->xMarginRight() : 0.0f;
}

float LayoutEdits::yMargin() const
{
    return m_settings ? m_settings->yMargin() : 0.0f;
}

float LayoutEdits::yMarginBottom() const
{
    return m_settings ? m_settings->yMarginBottom() : 0.0f;
}

bool LayoutEdits::linkMargins() const
{
    return m_settings && m_settings->linkMargins();
}

void LayoutEdits::setPaperXuser(float value)
{
    setPaperSide(true, value);
}

void LayoutEdits::setPaperYuser(float value)
{
    setPaperSide(false, value);
}

void LayoutEdits::setXMargin(float value)
{
    setMargin(Side::Left, value);
}

void LayoutEdits::setXMarginRight(float value)
{
    setMargin(Side::Right, value);
}

void LayoutEdits::setYMargin(float value)
{
    setMargin(Side::Top, value);
}

void LayoutEdits::setYMarginBottom(float value)
{
    setMargin(Side::Bottom, value);
}

// Shared by both paper setters; true means the width, false the height.
void LayoutEdits::setPaperSide(bool width, float value)
{
    if (!m_settings || !m_converter)
        return;
    // Opened before the first write: the history clears itself when paper or margins change
    // outside a gesture. The scope ends with the function, so clamping and re-centring fall into
    // the same step as the request.
    LayoutHistory::GestureScope gesture(m_converter->layoutHistory(), tr("Paper Size"));
    // The request is kept as asked; the effective paper is clamped to the machine.
    if (width)
        m_settings->setPaperXuser(value);
    else
        m_settings->setPaperYuser(value);
    // Clamping comes before re-centring, so the drawing is centred on the paper that is really in
    // effect.
    m_converter->clampPaperToMachine();
    m_converter->recenterIfCentered();
}

// Writes the margin, raises it to the machine's minimum, lowers it to what the paper allows, then
// passes it to linked margins. Each check reads the value back from the settings, so it works on
// the result of the one before.
void LayoutEdits::setMargin(Side side, float value)
{
    if (!m_settings || !m_converter)
        return;
    const MarginRule &rule = ruleFor(side);
    rv::settings::JSettings &k = *m_settings;
    rv::settings::PlotterConfigManager *machine = m_converter->plotterConfigManager();
    LayoutHistory::GestureScope gesture(m_converter->layoutHistory(), tr("Margins"));
    (k.*rule.set)(value);
    if (machine && (machine->*rule.minimum)() > (k.*rule.get)())
        (k.*rule.set)((machine->*rule.minimum)());
    // Applied after the minimum, so a share of the paper always stays drawable.
    const float paper = (k.*rule.paper)();
    // With paper 200, an opposite margin of 20 and a share of 0.1, the limit is 200 - 20 - 20 =
    // 160, so a request for 180 ends as 160. The share is used as a fraction of the paper.
    const float largest = paper - (k.*rule.opposite)() - k.minDrawspacePercent() * paper;
    if ((k.*rule.get)() > largest)
        (k.*rule.set)(largest);
    // Linking comes after both limits, so a side that links its own value hands on the corrected
    // number and not the raw request. Without a machine configuration there is neither a minimum
    // nor linking.
    if (k.linkMargins() && machine)
        machine->applyLinkedMargins(
            rule.linksOwnValue ? (k.*rule.get)() : machine->userIntendedLinkedMargin());
    // Runs while the gesture is still open, so the placement changes it causes are undone together
    // with the margin.
    m_converter->onMarginsOrPaperChanged();
}

void LayoutEdits::setLinkMargins(bool value)
{
    if (!m_settings || !m_converter)
        return;
    LayoutHistory::GestureScope gesture(m_converter->layoutHistory(), tr("Margins"));
    m_settings->setLinkMargins(value);
    // Unlinking leaves the margins as they are, so no new layout is needed; the gesture still
    // closes on return.
    if (!value)
        return;
    if (rv::settings::PlotterConfigManager *machine = m_converter->plotterConfigManager())
        machine->applyLinkedMargins(machine->userIntendedLinkedMargin());
    m_converter->onMarginsOrPaperChanged();
}

}  // namespace rv::document
