/*
 * Keeps one machine description and copies its values into a JSettings object that it uses but
 * does not own. setMachineType drives the main path: it swaps the description, signals, writes the
 * settings through updateSettingsForConfig and, on a real change of machine, resets choices to
 * that machine's defaults. During the update the settings are held in metric, and the paper limits
 * go in before the margins and the standard-sheet rule. The margin code loops over one table of
 * sides, so resetting, raising and linking treat all four alike. Without settings attached, the
 * description still switches and the steps that write settings do nothing.
 */
#include "settings/PlotterConfigManager.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

#include "settings/JSettings.h"
#include "settings/PlotterModels.h"
#include "settings/PlotterVersion.h"

namespace rv::settings {

namespace {

// A non-template overload wins for std::string members, so the generated getters can return
// QString while other types pass through the template.
QString propertyValue(const std::string &text)
{
    return QString::fromStdString(text);
}

template <typename T> T propertyValue(T value)
{
    return value;
}

// One side of the paper: its setting and the machine's default and floor.
struct MarginSide
{
    float (JSettings::*margin)() const;
    void (JSettings::*setMargin)(float);
    float PlotterConfig::*defaultMargin;
    float PlotterConfig::*minimum;
    const char *name;
};

// The translation context has to stay the manager's qualified class name, because
// applyLinkedMargins passes these names to tr(). Row order is also the order of the sides in its
// message.
constexpr std::array<MarginSide, 4> kMarginSides {{
    {&JSettings::xMargin, &JSettings::setXMargin, &PlotterConfig::leftMargin, &PlotterConfig::leftMarginMin,
        QT_TRANSLATE_NOOP("rv::settings::PlotterConfigManager", "Left")},
    {&JSettings::xMarginRight, &JSettings::setXMarginRight, &PlotterConfig::rightMargin,
        &PlotterConfig::rightMarginMin, QT_TRANSLATE_NOOP("rv::settings::PlotterConfigManager", "Right")},
    {&JSettings::yMargin, &JSettings::setYMargin, &PlotterConfig::topMargin, &PlotterConfig::topMarginMin,
        QT_TRANSLATE_NOOP("rv::settings::PlotterConfigManager", "Top")},
    {&JSettings::yMarginBottom, &JSettings::setYMarginBottom, &PlotterConfig::bottomMargin,
        &PlotterConfig::bottomMarginMin, QT_TRANSLATE_NOOP("rv::settings::PlotterConfigManager", "Bottom")},
}};

// A margin this close to its floor counts as sitting on it.
constexpr float kMarginTolerance = 0.001f;

// NaN counts as outside.
bool outsideLimits(float value, float minimum, float maximum)
{
    // Both comparisons are false for NaN, so the negation yields true; value < minimum || value >
    // maximum would yield false.
    return !(value >= minimum && value <= maximum);
}

// With limits 192 to 215.99, a request of 100 gives 192, 210 stays and 300 gives 215.99. NaN gives
// the maximum, because std::min returns its first argument when the comparison fails; swapping the
// arguments would let NaN through.
float fitIntoLimits(float requested, float minimum, float maximum)
{
    return requested < minimum ? minimum : std::min(maximum, requested);
}

// The paper size is the requested size brought inside the limits.
void fitPaperToUserSize(
    JSettings &settings, float paperXmin, float paperXmax, float paperYmin, float paperYmax)
{
    settings.setPaperX(fitIntoLimits(settings.paperXuser(), paperXmin, paperXmax));
    settings.setPaperY(fitIntoLimits(settings.paperYuser(), paperYmin, paperYmax));
}

// Overwrites the requested size too, so a later fit starts from this sheet. Nothing is clamped
// here, so the size must already lie inside the limits.
void setUserAndPaperSize(JSettings &settings, float width, float height)
{
    settings.setPaperXuser(width);
    settings.setPaperYuser(height);
    settings.setPaperX(width);
    settings.setPaperY(height);
}

// Degrees share the metric branch because the settings know only metric or not. Other values leave
// the user's unit as it is.
void applyUnitOverrideTo(JSettings &settings, const PlotterConfig &config)
{
    constexpr int kMillimetres = 1;
    constexpr int kInches = 2;
    constexpr int kDegrees = 3;
    switch (config.unitTypeOverride) {
    case kMillimetres:
    case kDegrees:
        settings.setUnitsInMM(true);
        break;
    case kInches:
        settings.setUnitsInMM(false);
        break;
    default:
        break;
    }
}

}  // namespace

// Sets paperReconfigInProgress for its lifetime when it was clear, and clears
// it again however the scope ends, so a throwing slot can't leave views
// ignoring the paper for good.
class PlotterConfigManager::PaperReconfigScope
{
public:
    // Scopes nest: updateSettingsForConfig opens one and applyPaperLimits another inside it. Only
    // the scope that found the flag clear owns it, so views get one signal at the start and one at
    // the end.
    explicit PaperReconfigScope(PlotterConfigManager &manager)
        : m_manager(manager)
        , m_owner(!manager.m_paperReconfigInProgress)
    {
        if (m_owner)
            m_manager.setPaperReconfigInProgress(true);
    }
    ~PaperReconfigScope()
    {
        if (m_owner && m_manager.m_paperReconfigInProgress)
            m_manager.setPaperReconfigInProgress(false);
    }
    PaperReconfigScope(const PaperReconfigScope &) = delete;
    PaperReconfigScope &operator=(const PaperReconfigScope &) = delete;

private:
    PlotterConfigManager &m_manager;
    bool m_owner;
};

#define RV_PLOTTER_CONFIG_DEFINE(type, name)                                                                 \
    type PlotterConfigManager::name() const                                                                  \
    {                                                                                                        \
        return propertyValue(m_config->name);                                                                \
    }
RV_PLOTTER_CONFIG_PROPERTIES_HEAD(RV_PLOTTER_CONFIG_DEFINE)
RV_PLOTTER_CONFIG_PROPERTIES_TAIL(RV_PLOTTER_CONFIG_DEFINE)
#undef RV_PLOTTER_CONFIG_DEFINE

PlotterConfigManager::PlotterConfigManager(QObject *parent)
    : QObject(parent)
    , m_config(std::make_shared<Canvero2436_Config>())
{ }

PlotterConfigManager::~PlotterConfigManager() = default;

void PlotterConfigManager::setPaperReconfigInProgress(bool inProgress)
{
    m_paperReconfigInProgress = inProgress;
    Q_EMIT paperReconfigInProgressChanged();
}

// The reset needs the previous state, so it is read before being overwritten. Selecting type 2,
// then 2 again, then 8 runs the reset only on the third call.
void PlotterConfigManager::setMachineType(int version)
{
    const bool wasConfigured = m_configured;
    const int previousType = m_machineType;
    m_configured = true;
    m_machineType = version;

    // Replaced before the first signal, so slots already read the new machine, although the
    // settings still hold the previous machine's values when currentConfigSwitched fires.
    m_config = createPlotterConfig(version);
    Q_EMIT currentConfigSwitched();
    savePlotterVersion(version);
    updateSettingsForConfig();
    // The first selection and a re-selection keep what the user chose.
    if (m_settings && wasConfigured && version != previousType)
        resetToMachineDefaultsOnSwitch();
    // With settings attached, configChanged has already fired inside updateSettingsForConfig. It
    // is repeated because the reset may have written more since, and because without settings it
    // has not fired yet.
    Q_EMIT machineTypeChanged();
    Q_EMIT configChanged();
}

int PlotterConfigManager::getSelectedMachineType() const
{
    return m_machineType - 1;
}

// Overwrites even stored choices, whereas updateSettingsForConfig fills in grouping and path order
// only when none is stored. m_settings must be set; the caller checks it.
void PlotterConfigManager::resetToMachineDefaultsOnSwitch()
{
    const PlotterConfig &config = *m_config;
    m_settings->setParkHeightSource(config.defaultParkHeightSource);
    resetMarginsToMachineDefaults();
    m_settings->setGroupByColor(config.defaultGroupByColor);
    m_settings->setPathReorderMode(config.defaultPathReorderMode);
}

void PlotterConfigManager::updateSettingsForConfig()
{
    if (!m_settings)
        return;
    PaperReconfigScope reconfig(*this);
    JSettings &settings = *m_settings;
    const PlotterConfig &config = *m_config;

    // Read before the first write below changes the answers.
    const bool groupByColorStored = settings.hasGroupByColorSetting();
    const bool pathReorderStored = settings.hasPathReorderSetting();
    // Kept because the next step forces metric: the user's own unit decides the standard sheet and
    // is restored near the end.
    const bool wasMetric = settings.unitsInMM();

    settings.setUnitsInMM(true);
    // The engage height first: the pen lift is only taken above it.
    settings.setZEngage(config.writeHeight);
    settings.setPenLift(config.travelHeight);
    settings.setZInstall(config.travelHeight);
    settings.setRefillDistance(config.refillDistance);
    settings.setXYFeedrate(static_cast<int>(config.xyFeedrate));
    settings.setZFeedrate(static_cast<int>(config.zFeedrate));
    settings.setXFeedrate(0);
    settings.setYFeedrate(0);
    settings.setXAccel(config.xyAccel);
    settings.setYAccel(config.xyAccel);
    settings.setQuality(1);
    applyPaperLimits();
    settings.setZOffset(config.zOffset);
    settings.setZBlockHeight(config.blockHeight);
    // Derived from values read back from the settings, so the writes above must come first. If the
    // settings hold a travel height of 15 and a block of 12, pen down is 3 and the lift over paper
    // is 12.
    settings.setZPenDown(settings.zInstall() - settings.zBlockHeight());
    settings.setZPenUpOverPaper(settings.penLift() - settings.zPenDown());
    // Order matters. With a bottom default of 28 and a floor of 25.5, a margin of 10 becomes 28;
    // raising first would make it 25.5 and leave the reset nothing to do. The raise then catches a
    // default below its own floor.
    resetMarginsBelowMinimums();
    raiseMarginsToMinimums();
    applyMachinePaperRules(wasMetric);

    if (!groupByColorStored)
        settings.setGroupByColor(config.defaultGroupByColor);
    if (!pathReorderStored)
        settings.setPathReorderMode(config.defaultPathReorderMode);
    if (!wasMetric)
        settings.setUnitsInMM(false);
    // Comes after the unit is restored, so a machine's override wins over the user's choice.
    applyUnitOverrideTo(settings, config);

    if (!config.allowPreviewAxes)
        settings.setShowPreviewAxes(false);
    if (!config.showPreview)
        settings.setShowPlotter(false);
    else if (config.showPlotterOnSelect)
        settings.setShowPlotter(true);

    // The scope is still open, so directly connected slots see paperReconfigInProgress as true.
    Q_EMIT configChanged();
}

void PlotterConfigManager::setDefaultsForCurrentPlotter()
{
    updateSettingsForConfig();
}

// Machines whose paper the user can't freely size: a requested size outside
// the limits is replaced by the machine's standard sheet.
void PlotterConfigManager::applyMachinePaperRules(bool wasMetric)
{
    JSettings &settings = *m_settings;
    const PlotterConfig &config = *m_config;
    const PaperSize &sheet = wasMetric ? config.fallbackSheetMetric : config.fallbackSheetImperial;
    // A default-constructed sheet marks a machine without a standard one; its paper stays as
    // applyPaperLimits fitted it.
    if (sheet == PaperSize())
        return;
    // Tests the requested size, because paperX and paperY have already been fitted. One side
    // outside replaces both: with limits 192 to 215.99 by 45 to 356, a request of 300 × 200
    // becomes 210 × 297 if that is the metric sheet.
    const bool userSizeOutside = outsideLimits(settings.paperXuser(), config.paperXmin, config.paperXmax)
        || outsideLimits(settings.paperYuser(), config.paperYmin, config.paperYmax);
    if (userSizeOutside)
        setUserAndPaperSize(settings, sheet.width, sheet.height);
}

void PlotterConfigManager::applyPaperLimits()
{
    if (!m_settings)
        return;
    PaperReconfigScope reconfig(*this);
    const PlotterConfig &config = *m_config;
    applyPaperLimitsToSettings(m_settings, config.machineType, config.paperXmin, config.paperXmax,
        config.paperYmin, config.paperYmax);
}

// Opens no PaperReconfigScope, being static; applyPaperLimits does that around the call. Between
// the four limit writes the settings hold a mix of two machines' limits.
void PlotterConfigManager::applyPaperLimitsToSettings(
    JSettings *settings, int machineType, float paperXmin, float paperXmax, float paperYmin, float paperYmax)
{
    if (!settings)
        return;
    settings->setPaperXmax(paperXmax);
    settings->setPaperYmax(paperYmax);
    settings->setPaperXmin(paperXmin);
    settings->setPaperYmin(paperYmin);

    if (machineFacts(machineType).fixedMediaSize) {
        // The media's width is the machine's; only its height can be smaller.
        const float requestedHeight = settings->paperYuser();
        // The requested width is overwritten too, the requested height is not. With a maximum of
        // 360 × 140, a request of 200 × 90 gives 360 × 90, and a height of 200 or NaN gives 140.
        settings->setPaperXuser(paperXmax);
        settings->setPaperX(paperXmax);
        settings->setPaperY(std::isnan(requestedHeight) ? paperYmax : std::min(paperYmax, requestedHeight));
        return;
    }
    fitPaperToUserSize(*settings, paperXmin, paperXmax, paperYmin, paperYmax);
}

void PlotterConfigManager::raiseMarginsToMinimums()
{
    if (!m_settings)
        return;
    for (const MarginSide &side : kMarginSides) {
        const float minimum = (*m_config).*side.minimum;
        if (minimum > (m_settings->*side.margin)())
            (m_settings->*side.setMargin)(minimum);
    }
}

void PlotterConfigManager::resetMarginsBelowMinimums()
{
    if (!m_settings)
        return;
    for (const MarginSide &side : kMarginSides) {
        if ((*m_config).*side.minimum > (m_settings->*side.margin)())
            (m_settings->*side.setMargin)((*m_config).*side.defaultMargin);
    }
}

void PlotterConfigManager::resetMarginsToMachineDefaults()
{
    if (!m_settings)
        return;
    for (const MarginSide &side : kMarginSides)
        (m_settings->*side.setMargin)((*m_config).*side.defaultMargin);
    raiseMarginsToMinimums();
}

// Take paper of 210 × 297, maxMarginPercent 0.25, a bottom floor of 25.5, other floors of 3 and a
// preferred value of 10. The cap is 0.25 × 210 = 52.5, so 10 stands; three sides get 10, the
// bottom gets 25.5 and the message names it alone.
void PlotterConfigManager::applyLinkedMargins(float preferredValue)
{
    if (!m_settings || !m_settings->linkMargins())
        return;
    const float shorterSide = std::min(m_settings->paperX(), m_settings->paperY());
    const float value = std::min(preferredValue, m_settings->maxMarginPercent() * shorterSide);

    QStringList heldNames;
    float heldMinimum = 0;
    for (const MarginSide &side : kMarginSides) {
        const float minimum = (*m_config).*side.minimum;
        // The floor is applied last, so it wins even where it exceeds the cap.
        const float applied = std::max(value, minimum);
        (m_settings->*side.setMargin)(applied);
        // The tolerance keeps rounding noise from being reported. heldMinimum is the last held
        // floor, which the message uses only when a single side is held.
        if (applied > value + kMarginTolerance) {
            heldNames << tr(side.name);
            heldMinimum = minimum;
        }
    }

    if (heldNames.isEmpty())
        return;
    // Only the single case quotes a floor, since several held sides can have different ones.
    QString message;
    if (heldNames.size() == 1)
        message
            = tr("%1 margin held at %2 mm minimum").arg(heldNames[0], QString::number(heldMinimum, 'g', 6));
    else if (heldNames.size() == 2)
        message = tr("%1 and %2 margins held at machine minimums").arg(heldNames[0], heldNames[1]);
    else
        message
            = tr("%1 margins held at machine minimums").arg(QLocale::system().createSeparatedList(heldNames));
    Q_EMIT linkedMarginClamped(message);
}

float PlotterConfigManager::userIntendedLinkedMargin() const
{
    if (!m_settings)
        return 0;
    float intended = 0;
    float smallestMinimum = (*m_config).*kMarginSides[0].minimum;
    for (const MarginSide &side : kMarginSides) {
        const float minimum = (*m_config).*side.minimum;
        const float margin = (m_settings->*side.margin)();
        smallestMinimum = std::min(smallestMinimum, minimum);
        // A side at its floor may have been pushed there, so it is left out. Margins of 10, 10, 10
        // and 25.5 with floors of 3, 3, 3 and 25.5 give 10, not 25.5; with all four at their
        // floors the result is 3.
        if (margin > minimum + kMarginTolerance)
            intended = std::max(intended, margin);
    }
    return intended == 0 ? smallestMinimum : intended;
}

void PlotterConfigManager::applyUnitOverride()
{
    if (m_settings)
        applyUnitOverrideTo(*m_settings, *m_config);
}

QString PlotterConfigManager::paramText(
    const QString &propertyName, std::string PlotterParamInfo::*text) const
{
    // Uses find because the description is const and a lookup must not add entries. An unknown
    // name gives an empty string, not an error.
    const auto found = m_config->paramInfo.find(propertyName.toStdString());
    if (found == m_config->paramInfo.end())
        return {};
    return QString::fromStdString(found->second.*text);
}

QString PlotterConfigManager::getLabel(const QString &propertyName, int) const
{
    return paramText(propertyName, &PlotterParamInfo::label);
}

QString PlotterConfigManager::getTooltip(const QString &propertyName, int) const
{
    return paramText(propertyName, &PlotterParamInfo::tooltip);
}

QString PlotterConfigManager::getContextInfo(const QString &propertyName, int) const
{
    return paramText(propertyName, &PlotterParamInfo::contextInfo);
}

QString PlotterConfigManager::getUnits(const QString &propertyName, int) const
{
    return paramText(propertyName, &PlotterParamInfo::units);
}

}  // namespace rv::settings
