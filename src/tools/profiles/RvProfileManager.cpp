/*
 * Ties the profile list, the live settings object and the stored selection together. Property
 * changes on the settings object refresh a JSON working copy, which is then compared with the
 * selected profile to get the dirty state; selecting a profile runs the other way and writes its
 * values into the settings. Call setSettings before loadProfiles, which makes the signal
 * connections and reads the remembered selection. The selected profile is a raw pointer to a
 * record owned by the list model, so it must be cleared before that record is removed. New and
 * changed profiles are written to disk before the change counts as done.
 */
#include "tools/profiles/RvProfileManager.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include "settings/JSettings.h"
#include "tools/profiles/RvProfileListModel.h"

namespace rv::tools {

namespace {

// The built-in "Machine Default" profiles, in loading order.
const char *const kBuiltInProfiles[] = {
    ":/default_profiles/canvero_1824_default.json",
    ":/default_profiles/canvero_2436_default.json",
    ":/default_profiles/canvero_vistara_default.json",
    ":/default_profiles/ovoline_default.json",
    ":/default_profiles/scriveno_default.json",
    ":/default_profiles/aqn_default.json",
};

}  // namespace

RvProfileManager::RvProfileManager(QObject *parent)
    : QObject(parent)
    , m_model(std::make_unique<RvProfileListModel>())
{ }

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and destroying them needs the full types.
RvProfileManager::~RvProfileManager() = default;

QString RvProfileManager::profileFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/RivvelVantor/Profiles");
}

// The name comes from the UUID, not the profile's name, so equal names don't collide and a rename
// keeps the same file.
QString RvProfileManager::profileFilePath(const RvProfile &profile)
{
    return profileFolder() + QLatin1Char('/') + profile.uuidText() + QStringLiteral(".json");
}

// The object isn't owned and must outlive its use here. It also decides where the selection is
// stored.
void RvProfileManager::setSettings(settings::JSettings *settings)
{
    m_settings = settings;
}

void RvProfileManager::setVersionManager(settings::VersionManager *versionManager)
{
    m_versionManager = versionManager;
}

QAbstractListModel *RvProfileManager::profileListModel() const
{
    return m_model.get();
}

QString RvProfileManager::selectedProfileName() const
{
    return m_selected ? m_selected->name : QString();
}

QString RvProfileManager::selectedProfileUuid() const
{
    return m_selected ? m_selected->uuidText() : QString();
}

void RvProfileManager::loadProfiles()
{
    // Built-in profiles go in first, so a user file that carries the same UUID can't replace one.
    // A resource that fails to load is skipped.
    for (const char *resource : kBuiltInProfiles) {
        auto profile = std::make_unique<RvProfile>(RvProfile::loadFromFile(QString::fromLatin1(resource)));
        if (!profile->isValid)
            continue;
        // Set here whatever the file says, since this flag is what blocks saving to, renaming and
        // deleting the profile.
        profile->isDefault = true;
        m_model->addProfile(std::move(profile));
    }

    const QDir folder(profileFolder());
    if (folder.exists()) {
        const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::NoSort);
        for (const QString &file : files) {
            auto profile = std::make_unique<RvProfile>(RvProfile::loadFromFile(folder.filePath(file)));
            if (profile->isValid)
                m_model->addProfile(std::move(profile));  // a UUID already held is ignored
        }
    }

    // The remembered profile becomes selected without being applied, so the current settings stay
    // as they are. A UUID that is no longer held leaves nothing selected.
    const QString remembered = selectionStore().value(QLatin1String(kSelectionKey)).toString();
    if (!remembered.isEmpty()) {
        if (RvProfile *profile = m_model->findProfile(QUuid::fromString(remembered))) {
            m_selected = profile;
            emit selectedProfileChanged();
        }
    }

    connectChangeNotifications();
    captureWorkingCopy();
}

void RvProfileManager::connectChangeNotifications()
{
    if (!m_settings)
        return;
    // Notify signals are known only at run time, so the slot is looked up as a QMetaMethod too.
    // The text must match the slot's signature exactly; having no parameters, the slot fits a
    // notify signal with any arguments.
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("onSettingChanged()"));
    for (const ProfileSettingDescriptor &row : settingDescriptors()) {
        const QMetaProperty property = ProfileSettingValues::propertyFor(m_settings, row.key);
        // A unique connection keeps the slot from running twice for one change when properties
        // share a notify signal or when profiles are loaded again.
        if (property.isValid() && property.hasNotifySignal())
            connect(m_settings, property.notifySignal(), this, slot, Qt::UniqueConnection);
    }
    connect(m_settings, &settings::JSettings::placementRestored, this, &RvProfileManager::onPlacementRestored,
        Qt::UniqueConnection);
}

void RvProfileManager::onSettingChanged()
{
    // Applying a profile writes many properties, and each write may signal. Without this check the
    // dirty state would be worked out from half-applied values; applySettingsFromJson does it once
    // at the end.
    if (m_applying)
        return;
    captureWorkingCopy();
    evaluateDirty();
}

void RvProfileManager::onPlacementRestored()
{
    onSettingChanged();
}

// Rebuilds the copy from the settings object, leaving out table rows for which it has no property.
// Without a settings object the previous copy stays.
void RvProfileManager::captureWorkingCopy()
{
    if (!m_settings)
        return;
    QJsonObject copy;
    for (const ProfileSettingDescriptor &row : settingDescriptors()) {
        const QMetaProperty property = ProfileSettingValues::propertyFor(m_settings, row.key);
        if (property.isValid())
            copy.insert(row.key, ProfileSettingValues::toJson(property, property.read(m_settings)));
    }
    m_workingCopy = copy;
}

// Compares the working copy as last captured, so captureWorkingCopy has to run first. With nothing
// selected the result is clean, and the signal is sent only when the state flips.
void RvProfileManager::evaluateDirty()
{
    bool dirty = false;
    if (m_selected && m_settings) {
        const QJsonObject &profileSettings = m_selected->settings;
        for (const ProfileSettingDescriptor &row : settingDescriptors()) {
            // Only keys present on both sides count: if the profile holds just key A, changing B
            // doesn't make it dirty.
            if (!m_workingCopy.contains(row.key) || !profileSettings.contains(row.key))
                continue;
            const QMetaProperty property = ProfileSettingValues::propertyFor(m_settings, row.key);
            if (!property.isValid())
                continue;
            if (!settingValuesEqual(property, m_workingCopy.value(row.key).toVariant(),
                    profileSettings.value(row.key).toVariant())) {
                dirty = true;
                break;
            }
        }
    }
    if (dirty == m_dirty)
        return;
    m_dirty = dirty;
    emit dirtyStateChanged();
}

// Clears the state without comparing, so a value that the settings object reads back differently
// from the profile doesn't show as an edit right after applying. The next setting change compares
// again.
void RvProfileManager::setClean()
{
    m_dirty = false;
    emit dirtyStateChanged();
}

// Writes the values in table order; a governed setting that the object doesn't mention keeps its
// current value, and keys outside the table are ignored. True means there was a settings object to
// write to, not that it accepted each value.
bool RvProfileManager::applySettingsFromJson(const QJsonObject &values)
{
    if (!m_settings)
        return false;
    m_applying = true;
    for (const ProfileSettingDescriptor &row : settingDescriptors()) {
        if (!values.contains(row.key))
            continue;
        const QMetaProperty property = ProfileSettingValues::propertyFor(m_settings, row.key);
        if (property.isValid())
            property.write(m_settings, ProfileSettingValues::fromJson(property, values.value(row.key)));
    }
    // Lowered before settingsApplied is emitted, so a setting changed by a slot of that signal is
    // tracked as usual.
    m_applying = false;
    captureWorkingCopy();
    evaluateDirty();
    emit settingsApplied();
    return true;
}

void RvProfileManager::applyProfile(const RvProfile &profile)
{
    // A copy: applying may run slots that change the held profiles.
    const QJsonObject values = profile.settings;
    applySettingsFromJson(values);
}

// The user's settings store; a manager made without one (alone, in a test)
// keeps the selection in the application's default store.
QSettings &RvProfileManager::selectionStore() const
{
    if (m_settings)
        return *m_settings;
    // Made on first use and then kept, which is why the member is mutable: the const functions
    // that store and remove the key come through here.
    if (!m_defaultStore)
        m_defaultStore = std::make_unique<QSettings>();
    return *m_defaultStore;
}

void RvProfileManager::storeSelectionKey(const QString &text) const
{
    selectionStore().setValue(QLatin1String(kSelectionKey), text);
}

void RvProfileManager::removeSelectionKey() const
{
    selectionStore().remove(QLatin1String(kSelectionKey));
}

void RvProfileManager::selectProfile(const QString &uuidText)
{
    RvProfile *profile = m_model->findProfile(QUuid::fromString(uuidText));
    if (!profile)
        return;
    // Set before applying, because applying evaluates the dirty state against the selected
    // profile. selectedProfileChanged comes last, when the settings already hold the new values.
    m_selected = profile;
    storeSelectionKey(uuidText);
    applyProfile(*profile);
    setClean();
    emit selectedProfileChanged();
}

// Drops the user's edits by writing the selected profile's values over them.
void RvProfileManager::resetWorkingCopy()
{
    if (!m_selected || !m_settings)
        return;
    applyProfile(*m_selected);
    setClean();
}

void RvProfileManager::setMachineType(int machineType)
{
    // The filter changes even when the selection stays, so the rows fit the machine before any
    // selection signal goes out.
    m_model->setMachineTypeFilter(machineType);
    // A selected profile that lists the new machine is kept along with unsaved edits: one listing
    // {3, 5} survives a change from 3 to 5.
    if (m_selected && m_selected->listsMachineType(machineType))
        return;

    m_selected = nullptr;
    // Takes the first default profile listing the machine, in the order added; other profiles are
    // not picked automatically.
    for (const auto &profile : m_model->allProfiles()) {
        if (profile->isDefault && profile->listsMachineType(machineType)) {
            m_selected = profile.get();
            break;
        }
    }
    // With no match the settings stay untouched and the dirty state falls to clean. The stored key
    // is kept, so a later loadProfiles can still find the earlier selection.
    if (!m_selected) {
        evaluateDirty();
        emit selectedProfileChanged();
        return;
    }
    storeSelectionKey(m_selected->uuidText());
    applyProfile(*m_selected);
    setClean();
    emit selectedProfileChanged();
}

bool RvProfileManager::writeProfileFile(const RvProfile &profile, bool createFolder, const QString &operation)
{
    QString error;
    // If the folder can't be made, no write is tried; mkpath also succeeds when the folder already
    // exists. Both kinds of failure fill error and share the report below.
    if (createFolder && !QDir().mkpath(profileFolder()))
        error = tr("Couldn't create the folder \"%1\".").arg(QDir::toNativeSeparators(profileFolder()));
    else if (profile.saveToFile(profileFilePath(profile), &error))
        return true;
    qWarning().noquote() << operation + QStringLiteral(": ") + error;
    emit operationFailed(operation, error);
    return false;
}

bool RvProfileManager::saveCurrentAsProfile(const QString &name, const QList<int> &machineTypes)
{
    // Captured afresh because a property without a notify signal may have changed since the last
    // capture.
    captureWorkingCopy();
    auto profile = std::make_unique<RvProfile>(name, machineTypes);
    profile->settings = m_workingCopy;
    // Written before the model or the selection is touched, so a failure leaves both as they were.
    if (!writeProfileFile(*profile, true, tr("Save Profile")))
        return false;
    // Stays valid after the move because the constructor made a fresh UUID; addProfile would
    // destroy a record whose UUID it already held.
    RvProfile *added = profile.get();
    m_model->addProfile(std::move(profile));
    m_selected = added;
    storeSelectionKey(added->uuidText());
    // The profile was made from the current settings, so nothing needs applying and it starts
    // clean.
    m_dirty = false;
    emit selectedProfileChanged();
    emit dirtyStateChanged();
    return true;
}

bool RvProfileManager::saveCurrentAsProfileForCurrentMachine(const QString &name)
{
    if (m_selected)
        return saveCurrentAsProfile(name, m_selected->machineTypes);
    // With nothing selected the machine is known only through the list filter.
    const int machineType = m_model->machineTypeFilter();
    // A filter of 3 gives {3}, while -1 gives an empty list, and a profile with no machine types
    // has a row only while no filter is set.
    return saveCurrentAsProfile(name, machineType > 0 ? QList<int> {machineType} : QList<int> {});
}

bool RvProfileManager::saveToCurrentProfile()
{
    if (!m_selected || m_selected->isDefault)
        return false;
    captureWorkingCopy();
    RvProfile updated = *m_selected;
    // Replaces the whole settings object, so governed keys the profile lacked before are part of
    // it from now on.
    updated.settings = m_workingCopy;
    if (!writeProfileFile(updated, true, tr("Save Profile")))
        return false;  // memory and dirty state stay as they were
    m_selected->settings = updated.settings;
    setClean();
    return true;
}

// Works for built-in profiles as well and gives an editable copy. The selection doesn't move to
// it.
bool RvProfileManager::duplicateProfile(const QString &uuidText, const QString &newName)
{
    const RvProfile *source = m_model->findProfile(QUuid::fromString(uuidText));
    if (!source)
        return false;
    auto copy = std::make_unique<RvProfile>(source->duplicate(newName));
    if (!writeProfileFile(*copy, true, tr("Duplicate Profile")))
        return false;
    m_model->addProfile(std::move(copy));
    return true;
}

// Gate for deleting and renaming: null for an unknown UUID and for a built-in profile.
RvProfile *RvProfileManager::editableProfile(const QString &uuidText) const
{
    RvProfile *profile = m_model->findProfile(QUuid::fromString(uuidText));
    return profile && !profile->isDefault ? profile : nullptr;
}

bool RvProfileManager::deleteProfile(const QString &uuidText)
{
    RvProfile *profile = editableProfile(uuidText);
    if (!profile)
        return false;
    QFile file(profileFilePath(*profile));
    if (file.exists() && !file.remove())
        return false;  // the profile would come back at the next start
    // The selection must go before removeProfile destroys the record it points to. The settings
    // keep their current values.
    if (profile == m_selected) {
        m_selected = nullptr;
        removeSelectionKey();
        evaluateDirty();
        emit selectedProfileChanged();
    }
    // Passes a copy of the UUID, since removeProfile takes a reference and destroys the record
    // that holds the original.
    m_model->removeProfile(QUuid(profile->uuid));
    return true;
}

bool RvProfileManager::renameProfile(const QString &uuidText, const QString &newName)
{
    RvProfile *profile = editableProfile(uuidText);
    if (!profile)
        return false;
    const QString oldName = profile->name;
    // Changed in place because the file is written from this record; the old name is put back if
    // writing fails.
    profile->name = newName;
    if (!writeProfileFile(*profile, false, tr("Rename Profile"))) {
        profile->name = oldName;
        return false;
    }
    m_model->notifyNameChanged(profile->uuid);
    // The selected name is a property that notifies through this signal, so bindings to it would
    // otherwise keep the old name.
    if (profile == m_selected)
        emit selectedProfileChanged();
    return true;
}

// The row counts within the filtered list, as in the next two functions; a row out of range gives
// an empty string, or false for isDefaultAtIndex.
QString RvProfileManager::uuidAtIndex(int row) const
{
    const RvProfile *profile = m_model->profileAt(row);
    return profile ? profile->uuidText() : QString();
}

QString RvProfileManager::nameAtIndex(int row) const
{
    const RvProfile *profile = m_model->profileAt(row);
    return profile ? profile->name : QString();
}

bool RvProfileManager::isDefaultAtIndex(int row) const
{
    const RvProfile *profile = m_model->profileAt(row);
    return profile && profile->isDefault;
}

QJsonObject RvProfileManager::settingsForProfile(const QString &uuidText) const
{
    const RvProfile *profile = m_model->findProfile(QUuid::fromString(uuidText));
    return profile ? profile->settings : QJsonObject();
}

// Gives -1 with nothing selected and also when the filter hides the selected profile, as can
// happen after saving one for other machine types.
int RvProfileManager::indexOfSelectedProfile() const
{
    return m_selected ? m_model->rowOfProfile(m_selected->uuid) : -1;
}

}  // namespace rv::tools
