/*
 * Looks up the lowest feature level that may keep a setting and clears stored values that the
 * current level may not keep. The reset compares the current level with the one remembered by the
 * previous call, removes keys accordingly and then stores the current level, which is how the next
 * call can notice a drop.
 */
#include "settings/InternalOnlySettings.h"

#include <QDebug>
#include <QStringList>

namespace rv::settings {

namespace {

const QString &lastFeatureLevelKey()
{
    static const QString key = QStringLiteral("v0/app/lastFeatureLevel");
    return key;
}

std::optional<int> storedLastLevel(const JSettings &settings)
{
    const QVariant stored = settings.value(lastFeatureLevelKey());
    bool ok = false;
    const int level = stored.toInt(&ok);
    // Stored text that is not a number counts as unknown, just like an absent key, and an unknown
    // level makes the caller clean up.
    if (!stored.isValid() || !ok)
        return std::nullopt;
    return level;
}

}  // namespace

int internalOnlyMinimumLevel(SettingId id)
{
    for (const InternalOnlySetting &setting : kInternalOnlySettings) {
        if (setting.id == id)
            return setting.minimumLevel;
    }
    return FeatureLevel::Public;
}

void resetInternalOnlySettings(JSettings &settings, int currentLevel)
{
    // Must be read before setValue below overwrites it.
    const std::optional<int> lastLevel = storedLastLevel(settings);
    QStringList removed;
    const auto removeIfStored = [&](SettingId id) {
        const QString &key = JSettings::settingKey(id);
        if (!settings.contains(key))
            return;
        settings.remove(key);
        removed << key;
    };

    // With the level unchanged or raised this block is skipped, so values set at this level
    // survive the next start.
    if (!lastLevel || *lastLevel > currentLevel) {
        for (const InternalOnlySetting &setting : kInternalOnlySettings) {
            if (setting.minimumLevel > currentLevel)
                removeIfStored(setting.id);
        }
    }
    // The block above may already have removed this key; removeIfStored then finds nothing and
    // does not list it twice.
    if (currentLevel == FeatureLevel::Public)
        removeIfStored(SettingId::vantorQueueAutoProcess);

    settings.setValue(lastFeatureLevelKey(), currentLevel);
    if (removed.isEmpty())
        return;
    qInfo().noquote() << "Reset internal-only settings for feature level" << currentLevel << "(last"
                      << (lastLevel ? QString::number(*lastLevel) : QStringLiteral("unknown"))
                      << "):" << removed.join(QStringLiteral(", "));
}

}  // namespace rv::settings
