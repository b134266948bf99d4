#pragma once

#include <QRect>
#include <QSettings>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <limits>
#include <optional>

#include "settings/FeatureLevel.h"
#include "settings/JSettingsTable.h"
#include "settings/TextDefect.h"
#include "settings/TextRenderSettings.h"

namespace rv::settings {

// One value per stored setting of the table, in table order.
enum class SettingId {
#define RV_JSETTINGS_ID(type, name, ...) name,
    RV_JSETTINGS_PROPERTIES(RV_JSETTINGS_ID)
#undef RV_JSETTINGS_ID
};

// Declarations of one table row; moc expands these, see JSettingsTable.h.
// clang-format off
#define RV_JSETTINGS_SETTER_SLOT(type, setter) \
public Q_SLOTS: \
    void setter(type value);
#define RV_JSETTINGS_SETTER_Plain(type, name, setter) RV_JSETTINGS_SETTER_SLOT(type, setter)
#define RV_JSETTINGS_SETTER_Render(type, name, setter) RV_JSETTINGS_SETTER_SLOT(type, setter)
#define RV_JSETTINGS_SETTER_OwnRead(type, name, setter) RV_JSETTINGS_SETTER_SLOT(type, setter)
#define RV_JSETTINGS_SETTER_OwnWrite(type, name, setter) RV_JSETTINGS_SETTER_SLOT(type, setter)
#define RV_JSETTINGS_SETTER_Own(type, name, setter) RV_JSETTINGS_SETTER_SLOT(type, setter)
#define RV_JSETTINGS_SETTER_ArgT(type, name, setter) RV_JSETTINGS_SETTER_SLOT(type, setter)
#define RV_JSETTINGS_SETTER_FileUrl(type, name, setter) RV_JSETTINGS_SETTER_SLOT(type, setter)
#define RV_JSETTINGS_SETTER_NotSlot(type, name, setter) \
public: \
    void setter(type value);
#define RV_JSETTINGS_SIGNAL_ARG(behaviour) RV_JSETTINGS_SIGNAL_ARG_##behaviour
#define RV_JSETTINGS_SIGNAL_ARG_Plain arg
#define RV_JSETTINGS_SIGNAL_ARG_Render arg
#define RV_JSETTINGS_SIGNAL_ARG_OwnRead arg
#define RV_JSETTINGS_SIGNAL_ARG_OwnWrite arg
#define RV_JSETTINGS_SIGNAL_ARG_Own arg
#define RV_JSETTINGS_SIGNAL_ARG_NotSlot arg
#define RV_JSETTINGS_SIGNAL_ARG_FileUrl arg
#define RV_JSETTINGS_SIGNAL_ARG_ArgT t
#define RV_JSETTINGS_DECLARE(type, name, setter, key, def, resetKind, resetValue, behaviour) \
    Q_PROPERTY(type name READ name WRITE setter NOTIFY name##Changed) \
public: \
    type name() const; \
    RV_JSETTINGS_SETTER_##behaviour(type, name, setter) \
Q_SIGNALS: \
    void name##Changed(type RV_JSETTINGS_SIGNAL_ARG(behaviour)); \
public:
// clang-format on

// Set for a process that a factory reset started: the id of the process that
// is ending, which the new one lets finish before it starts up.
inline constexpr char kRelaunchAfterPidEnv[] = "RV_RELAUNCH_AFTER_PID";

// The persistent user settings: every key below "v0/" in the user-scope
// store, with a reader, a writer that stores and signals only on a change,
// and a change signal per setting. All instances of a process address one
// store; only the instance whose setter ran emits.
class JSettings : public QSettings
{
    Q_OBJECT

    RV_JSETTINGS_PROPERTIES(RV_JSETTINGS_DECLARE)

    Q_PROPERTY(
        int textDefectAmount READ textDefectAmount WRITE setTextDefectAmount NOTIFY textDefectAmountChanged)
    Q_PROPERTY(bool signatureLoaded READ signatureLoaded NOTIFY signatureLoadedChanged)
    Q_PROPERTY(bool userModifiedMaterialOffset READ userModifiedMaterialOffset WRITE
            setUserModifiedMaterialOffset NOTIFY userModifiedMaterialOffsetChanged)
    Q_PROPERTY(float minDrawspacePercent READ minDrawspacePercent CONSTANT)
    Q_PROPERTY(float maxMarginPercent READ maxMarginPercent CONSTANT)
    Q_PROPERTY(QVariantMap lastSelectedToolsetNames READ lastSelectedToolsetNames NOTIFY
            lastSelectedToolsetNamesChanged)
    Q_PROPERTY(
        QVariantMap lastSelectedPaletteIDs READ lastSelectedPaletteIDs NOTIFY lastSelectedPaletteIDsChanged)

public:
    static constexpr float kNoOverride = std::numeric_limits<float>::quiet_NaN();

    // The running application's organisation and application names.
    explicit JSettings(QObject *parent = nullptr, int featureLevel = FeatureLevel::kCurrent);
    // Explicit names, for use before the application object exists.
    JSettings(
        const QString &organization, const QString &application, int featureLevel = FeatureLevel::kCurrent);

    // The full store key ("v0/" + name) of a setting.
    static const QString &settingKey(SettingId id);
    static QUrl documentsFolderUrl();

    int featureLevel() const { return m_featureLevel; }

    int textDefectAmount() const;
    TextDefectValues textDefectValues() const;
    bool signatureLoaded() const;
    bool userModifiedMaterialOffset() const { return m_userModifiedMaterialOffset; }
    float minDrawspacePercent() const { return 0.05f; }
    float maxMarginPercent() const { return 0.475f; }
    QVariantMap lastSelectedToolsetNames() const;
    QVariantMap lastSelectedPaletteIDs() const;

    Q_INVOKABLE QVariantList allowedUiScalePercents() const;
    Q_INVOKABLE void beginTextDefectAmountAdjust();
    Q_INVOKABLE void endTextDefectAmountAdjust();
    Q_INVOKABLE QString lastSelectedToolsetNameForID(int machineID) const;
    Q_INVOKABLE QString lastSelectedToolsetIDForID(int machineID) const;
    Q_INVOKABLE QString lastSelectedPaletteIDForID(int machineID) const;
    Q_INVOKABLE QString penColor(int pen) const;

    // Presence tests: what the store holds, whatever the readers return.
    bool hasShowControl() const;
    bool hasVersionedSettingsKeys() const;
    bool hasGroupByColorSetting() const;
    bool hasPathReorderSetting() const;

    TextRenderSettings textRenderSettings() const;

    // Folder for the user's custom files, ending in "/custom/".
    static QString customFolderPath();
    static QString customFilePath(const QString &name);

public Q_SLOTS:
    // The key is used as given: callers include "v0/" themselves. Emits nothing.
    bool setValueIfChanged(const QString &key, const QVariant &newValue);
    void resetAll();
    void resetTextDefectValues();
    // Empties the store and the user's tool, toolset, palette and profile
    // files, then relaunches the program; never returns. The new process
    // finds this one's id in kRelaunchAfterPidEnv.
    [[noreturn]] void factoryReset();
    void notifyPlacementRestored();
    void setTextDefectAmount(int amount);
    void setUserModifiedMaterialOffset(bool value);
    void setPenColor(int pen, const QString &color);
    void setLastSelectedToolsetForID(int machineID, const QString &toolsetID, const QString &toolsetName);
    void removeLastSelectedToolsetNameForID(int machineID);
    void setLastSelectedPaletteForID(int machineID, const QString &paletteID);
    void removeLastSelectedPaletteForID(int machineID);

Q_SIGNALS:
    void textDefectAmountChanged();
    void signatureLoadedChanged(bool arg);
    void userModifiedMaterialOffsetChanged(bool arg);
    void renderSettingChanged();
    void placementRestored();
    void lastSelectedToolsetNamesChanged();
    void lastSelectedPaletteIDsChanged();
    void lastSelectedToolsetNameChanged(int machineID, QString toolsetName);
    void lastSelectedPaletteIDChanged(int machineID, QString paletteID);

private:
    template <typename T> T read(SettingId id, const T &fallback) const;
    // Below the setting's internal-only level the stored value does not count.
    template <typename T> T readGated(SettingId id, const T &fallback) const;
    bool storeIfChanged(const QString &key, const QVariant &newValue);
    bool removeIfPresent(const QString &key);
    float readOptionalFloat(SettingId id) const;
    bool storeOptionalFloat(const QString &key, float value);
    void normalizeRowRange();
    void afterDefectChanged();
    QVariantMap entriesWithPrefix(const QString &prefix) const;

    int m_featureLevel;
    bool m_userModifiedMaterialOffset = false;
    std::optional<TextDefectValues> m_defectAdjustBase;
    bool m_defectAmountApplying = false;
};

}  // namespace rv::settings
