#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantList>

class QSettings;

#include <memory>

#include "tools/profiles/ProfileSettingDescriptor.h"

namespace rv::settings {
class JSettings;
class VersionManager;
}  // namespace rv::settings

namespace rv::tools {

class RvProfile;
class RvProfileListModel;

// The settings profiles: loads the built-in and the user's profiles, keeps
// which one is selected, a working copy of the governed settings as they are
// now and whether they differ from the selected profile; selecting a profile
// writes its settings, and a machine change selects that machine's profile
// unless the selected one already covers it.
class RvProfileManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel *profileListModel READ profileListModel CONSTANT)
    Q_PROPERTY(QString selectedProfileName READ selectedProfileName NOTIFY selectedProfileChanged)
    Q_PROPERTY(QString selectedProfileUuid READ selectedProfileUuid NOTIFY selectedProfileChanged)
    Q_PROPERTY(bool isDirty READ isDirty NOTIFY dirtyStateChanged)

public:
    static constexpr const char *kSelectionKey = "v0/profiles/selectedProfileUuid";

    explicit RvProfileManager(QObject *parent = nullptr);
    ~RvProfileManager() override;

    // The table of governed settings, in order; built on first use.
    static const QList<ProfileSettingDescriptor> &settingDescriptors();
    static bool settingValuesEqual(const QMetaProperty &property, const QVariant &a, const QVariant &b);
    static QString formatSettingValue(const QMetaProperty &property, const QVariant &value);
    // "<generic data>/RivvelVantor/Profiles"
    static QString profileFolder();

    void setSettings(settings::JSettings *settings);
    void setVersionManager(settings::VersionManager *versionManager);
    void loadProfiles();
    void setMachineType(int machineType);

    QAbstractListModel *profileListModel() const;
    RvProfileListModel *listModel() const { return m_model.get(); }
    QString selectedProfileName() const;
    QString selectedProfileUuid() const;
    bool isDirty() const { return m_dirty; }

    Q_INVOKABLE void selectProfile(const QString &uuidText);
    Q_INVOKABLE bool saveCurrentAsProfile(const QString &name, const QList<int> &machineTypes);
    Q_INVOKABLE bool saveCurrentAsProfileForCurrentMachine(const QString &name);
    Q_INVOKABLE bool saveToCurrentProfile();
    Q_INVOKABLE bool duplicateProfile(const QString &uuidText, const QString &newName);
    Q_INVOKABLE bool deleteProfile(const QString &uuidText);
    Q_INVOKABLE bool renameProfile(const QString &uuidText, const QString &newName);
    Q_INVOKABLE QString uuidAtIndex(int row) const;
    Q_INVOKABLE QString nameAtIndex(int row) const;
    Q_INVOKABLE bool isDefaultAtIndex(int row) const;
    Q_INVOKABLE QJsonObject settingsForProfile(const QString &uuidText) const;
    Q_INVOKABLE int indexOfSelectedProfile() const;
    // Groups of changes that replacing the current settings by the target
    // would make, read from the settings object itself.
    Q_INVOKABLE QVariantList buildChangeSummary(const QJsonObject &target) const;
    Q_INVOKABLE QJsonObject currentWorkingCopyAsJson() const { return m_workingCopy; }
    Q_INVOKABLE bool applySettingsFromJson(const QJsonObject &values);
    Q_INVOKABLE void resetWorkingCopy();
    // Lets a selector return to the selected row after a cancelled switch.
    Q_INVOKABLE void notifyProfileSelectionRefresh() { emit selectedProfileChanged(); }

Q_SIGNALS:
    void selectedProfileChanged();
    void settingsApplied();
    void dirtyStateChanged();
    // A profile file that couldn't be written: the operation's title and a
    // message naming the file and the cause.
    void operationFailed(const QString &operation, const QString &errorMessage);

public Q_SLOTS:
    void onSettingChanged();
    void onPlacementRestored();

private:
    void connectChangeNotifications();
    void captureWorkingCopy();
    void evaluateDirty();
    void setClean();
    void applyProfile(const RvProfile &profile);
    void storeSelectionKey(const QString &text) const;
    void removeSelectionKey() const;
    QSettings &selectionStore() const;
    RvProfile *editableProfile(const QString &uuidText) const;
    // Reports a failure as the operation's.
    [[nodiscard]] bool writeProfileFile(
        const RvProfile &profile, bool createFolder, const QString &operation);
    static QString profileFilePath(const RvProfile &profile);

    settings::JSettings *m_settings = nullptr;
    mutable std::unique_ptr<QSettings> m_defaultStore;
    settings::VersionManager *m_versionManager = nullptr;
    std::unique_ptr<RvProfileListModel> m_model;
    RvProfile *m_selected = nullptr;
    QJsonObject m_workingCopy;
    bool m_dirty = false;
    bool m_applying = false;
};

}  // namespace rv::tools
