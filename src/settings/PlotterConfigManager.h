#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "settings/MachineID.h"
#include "settings/PlotterConfig.h"

namespace rv::settings {

class JSettings;

// The current machine's description as read-only properties for QML, in
// declaration order: (type, name), each the member of the same name. The
// manager's own paperReconfigInProgress sits between the two lists.
// clang-format off
#define RV_PLOTTER_CONFIG_PROPERTIES_HEAD(X) \
    X(QString,            machineName) \
    X(rv::settings::Machine::MachineID, machineType) \
    X(float,   paperXmax) \
    X(float,   paperYmax) \
    X(float,   paperXmin) \
    X(float,   paperYmin) \
    X(float,   paperWidth) \
    X(float,   paperHeight)

#define RV_PLOTTER_CONFIG_PROPERTIES_TAIL(X) \
    X(float,   leftMargin) \
    X(float,   rightMargin) \
    X(float,   topMargin) \
    X(float,   bottomMargin) \
    X(float,   leftMarginMin) \
    X(float,   rightMarginMin) \
    X(float,   topMarginMin) \
    X(float,   bottomMarginMin) \
    X(float,   writeHeight) \
    X(float,   travelHeight) \
    X(float,   refillDistance) \
    X(double,  xyFeedrate) \
    X(double,  zFeedrate) \
    X(int,     xyAccel) \
    X(bool,    configurableZAccel) \
    X(bool,    penDebounce) \
    X(int,     nAxis) \
    X(QString, axis1) \
    X(QString, axis2) \
    X(QString, axis3) \
    X(bool,    canHome) \
    X(bool,    fixedMediaSize) \
    X(bool,    showPreview) \
    X(bool,    enablePalettes) \
    X(bool,    supportsCurves) \
    X(QString, svgFile) \
    X(QString, svgFileTop) \
    X(float,   svgWidth) \
    X(float,   svgHeight) \
    X(float,   bottomIndent) \
    X(float,   leftIndent) \
    X(bool,    useTopIndent) \
    X(float,   blockHeight) \
    X(float,   penDepth) \
    X(float,   zOffset) \
    X(int,     defaultMaterialExtentIndex) \
    X(bool,    useInstallHeight) \
    X(bool,    parkSourceUserSelectable) \
    X(bool,    installHeightOnWorkSurface) \
    X(QString, defaultToolsetName) \
    X(QString, defaultPaletteUUID) \
    X(bool,    useDefaultPaperSize) \
    X(float,   defaultPaperWidth) \
    X(float,   defaultPaperHeight) \
    X(QString, defaultUnitText) \
    X(int,     unitTypeOverride) \
    X(bool,    useMaterialOffsets) \
    X(float,   defaultXMaterialOffset) \
    X(float,   defaultYMaterialOffset) \
    X(float,   defaultPaletteXOffset) \
    X(float,   defaultPaletteYOffset) \
    X(float,   palettePositionXMin) \
    X(float,   palettePositionYMin) \
    X(float,   palettePreviewHorizontalOffset) \
    X(float,   palettePreviewVerticalOffset) \
    X(int,     motionAxis1SpeedMax) \
    X(int,     motionAxis2SpeedMax) \
    X(int,     motionAxis1AccelMax) \
    X(int,     motionAxis2AccelMax) \
    X(int,     zSpeedMax) \
    X(int,     zAccelMax) \
    X(float,   zMin) \
    X(float,   zMax) \
    X(bool,    feedsPaper) \
    X(bool,    ejectsPaper) \
    X(QString, motionAxisLetters) \
    X(bool,    eggPreview) \
    X(bool,    plotterPictureOptional) \
    X(QString, toolTerm) \
    X(bool,    mediaSizeInDegrees) \
    X(bool,    rulersInDegrees) \
    X(bool,    drawsOnRotaryAxes) \
    X(bool,    drawsOnBottle)

#define RV_PLOTTER_CONFIG_DECLARE(type, name) \
    Q_PROPERTY(type name READ name NOTIFY configChanged) \
public: \
    type name() const; \
private:
// clang-format on

// The application's one view of the selected machine. On a switch it puts the
// new description in place and writes the machine's defaults into the
// settings; it keeps the paper size and margins inside the machine's limits,
// applies linked margins, and looks up the machine's parameter texts.
class PlotterConfigManager : public QObject
{
    Q_OBJECT

    RV_PLOTTER_CONFIG_PROPERTIES_HEAD(RV_PLOTTER_CONFIG_DECLARE)
    Q_PROPERTY(
        bool paperReconfigInProgress READ paperReconfigInProgress NOTIFY paperReconfigInProgressChanged)
    RV_PLOTTER_CONFIG_PROPERTIES_TAIL(RV_PLOTTER_CONFIG_DECLARE)

public:
    // Starts with the Canvero 2436 description, unconfigured and without settings.
    explicit PlotterConfigManager(QObject *parent = nullptr);
    ~PlotterConfigManager() override;

    // True while the paper limits and size are rewritten one by one; views
    // ignore the passing clamps.
    bool paperReconfigInProgress() const { return m_paperReconfigInProgress; }

    // Never null; every setMachineType replaces it.
    std::shared_ptr<const PlotterConfig> currentConfig() const { return m_config; }

    // Kept, not owned.
    void setSettings(JSettings *settings) { m_settings = settings; }

    Q_INVOKABLE void setMachineType(int version);
    // The machine type last given to setMachineType, minus 1.
    Q_INVOKABLE int getSelectedMachineType() const;
    Q_INVOKABLE void updateSettingsForConfig();
    Q_INVOKABLE void setDefaultsForCurrentPlotter();
    Q_INVOKABLE void applyLinkedMargins(float preferredValue);
    Q_INVOKABLE void applyUnitOverride();
    // The largest margin the user set above its floor, or the smallest floor
    // when every side sits at it.
    Q_INVOKABLE float userIntendedLinkedMargin() const;
    Q_INVOKABLE void resetMarginsToMachineDefaults();
    // Texts of the current machine; the machine type argument is ignored.
    Q_INVOKABLE QString getLabel(const QString &propertyName, int machineType) const;
    Q_INVOKABLE QString getTooltip(const QString &propertyName, int machineType) const;
    Q_INVOKABLE QString getContextInfo(const QString &propertyName, int machineType) const;
    Q_INVOKABLE QString getUnits(const QString &propertyName, int machineType) const;

    void applyPaperLimits();
    // Writes the limits and fits the paper size into them; the requested
    // size (paperXuser, paperYuser) is kept so a larger machine restores it.
    static void applyPaperLimitsToSettings(JSettings *settings, int machineType, float paperXmin,
        float paperXmax, float paperYmin, float paperYmax);
    void raiseMarginsToMinimums();
    void resetMarginsBelowMinimums();

Q_SIGNALS:
    void configChanged();
    void machineTypeChanged();
    void currentConfigSwitched();
    void linkedMarginClamped(QString message);
    void paperReconfigInProgressChanged();

protected:
    // Puts a description in place without writing settings or signalling;
    // for descriptions made outside the catalogue.
    void replaceConfig(std::shared_ptr<const PlotterConfig> config) { m_config = std::move(config); }

private:
    class PaperReconfigScope;

    void setPaperReconfigInProgress(bool inProgress);
    void applyMachinePaperRules(bool wasMetric);
    void resetToMachineDefaultsOnSwitch();
    QString paramText(const QString &propertyName, std::string PlotterParamInfo::*text) const;

    std::shared_ptr<const PlotterConfig> m_config;
    int m_machineType = Machine::Canvero2436;
    bool m_configured = false;
    bool m_paperReconfigInProgress = false;
    JSettings *m_settings = nullptr;
};

}  // namespace rv::settings
