// The toolset and palette remembered per machine type.
#include "settings/JSettings.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "rvtest/TestFiles.h"

namespace {

using rv::test::SignalLog;

// Checks what JSettings remembers per machine number: a toolset with id and name, and a palette
// id. Each entry has its own key ending in the machine number. Setters write to the file at once
// and raise two signals, one for the whole list and one for the machine, but stay silent when the
// entry does not change. Empty values remove an entry, and toolset readers also accept older forms
// of it.
class JSettingsMachineEntries : public ::testing::Test
{
protected:
    void SetUp() override { rv::test::resetSettingsStores(); }
};

TEST_F(JSettingsMachineEntries, ToolsetIsStoredAsCompactJsonAndFlushed)
{
    rv::settings::JSettings settings;
    SignalLog log(&settings);

    settings.setLastSelectedToolsetForID(3, QStringLiteral("A1"), QStringLiteral("Pens"));

    // The bytes are compared exactly, so the member order and the lack of spaces are part of the
    // stored format.
    EXPECT_EQ(settings.value(QStringLiteral("v0/machines/lastToolset/3")).toByteArray(),
        QByteArray(R"({"id":"A1","name":"Pens"})"));
    EXPECT_EQ(log.entries(),
        (QStringList {"lastSelectedToolsetNamesChanged()", "lastSelectedToolsetNameChanged(3, Pens)"}));
    // Flushed at once: the file already holds the entry.
    EXPECT_TRUE(rv::test::readFileBytes(rv::test::settingsFilePath(false)).contains("lastToolset\\3="));
    EXPECT_EQ(settings.lastSelectedToolsetNameForID(3), QStringLiteral("Pens"));
    EXPECT_EQ(settings.lastSelectedToolsetIDForID(3), QStringLiteral("A1"));

    log.clear();
    // Both id and name match the stored entry, so there is no second pair of signals.
    settings.setLastSelectedToolsetForID(3, QStringLiteral("A1"), QStringLiteral("Pens"));
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST_F(JSettingsMachineEntries, ToolsetEntryOmitsEmptyMembersAndSurvivesARestart)
{
    {
        // The inner scope destroys this instance, so the one below has to take the entry from the
        // store.
        rv::settings::JSettings settings;
        settings.setLastSelectedToolsetForID(5, QString(), QStringLiteral("Brushes"));
    }
    rv::settings::JSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("v0/machines/lastToolset/5")).toByteArray(),
        QByteArray(R"({"name":"Brushes"})"));
    EXPECT_EQ(settings.lastSelectedToolsetNameForID(5), QStringLiteral("Brushes"));
    EXPECT_EQ(settings.lastSelectedToolsetIDForID(5), QString());

    SignalLog log(&settings);
    // The name is the same, but the entry had no id before. A new id alone counts as a change and
    // raises both signals.
    settings.setLastSelectedToolsetForID(5, QStringLiteral("B2"), QStringLiteral("Brushes"));
    EXPECT_EQ(log.entries().size(), 2);
}

// Entry 1 is plain text and is taken as the name, without an id. Entry 2 is a stored map with both
// members. Entry 4 is not JSON and entry 6 has a number for its name, so both read as empty, just
// like machine 9, which has no entry.
TEST_F(JSettingsMachineEntries, OlderAndUnreadableToolsetEntries)
{
    rv::settings::JSettings settings;
    settings.setValue(QStringLiteral("v0/machines/lastToolset/1"), QStringLiteral("Fineliners"));
    settings.setValue(
        QStringLiteral("v0/machines/lastToolset/2"), QVariantMap {{"id", "M1"}, {"name", "Markers"}});
    settings.setValue(QStringLiteral("v0/machines/lastToolset/4"), QByteArray("{not json"));
    settings.setValue(QStringLiteral("v0/machines/lastToolset/6"), QByteArray(R"({"name":7})"));

    EXPECT_EQ(settings.lastSelectedToolsetNameForID(1), QStringLiteral("Fineliners"));
    EXPECT_EQ(settings.lastSelectedToolsetIDForID(1), QString());
    EXPECT_EQ(settings.lastSelectedToolsetNameForID(2), QStringLiteral("Markers"));
    EXPECT_EQ(settings.lastSelectedToolsetIDForID(2), QStringLiteral("M1"));
    EXPECT_EQ(settings.lastSelectedToolsetNameForID(4), QString());
    EXPECT_EQ(settings.lastSelectedToolsetNameForID(6), QString());
    EXPECT_EQ(settings.lastSelectedToolsetNameForID(9), QString());
    // Never repaired.
    EXPECT_EQ(
        settings.value(QStringLiteral("v0/machines/lastToolset/4")).toByteArray(), QByteArray("{not json"));

    // Machines 4 and 6 are listed although their names read as empty: the list follows the stored
    // keys, not whether an entry can be read.
    const QVariantMap all = settings.lastSelectedToolsetNames();
    EXPECT_EQ(all.keys(), (QStringList {"1", "2", "4", "6"}));
    EXPECT_EQ(all.value("1"), QVariant(QStringLiteral("Fineliners")));
}

TEST_F(JSettingsMachineEntries, ForgettingAToolset)
{
    rv::settings::JSettings settings;
    SignalLog log(&settings);
    // Nothing is stored for machine 3 yet, so neither way of forgetting it signals.
    settings.setLastSelectedToolsetForID(3, QString(), QString());
    settings.removeLastSelectedToolsetNameForID(3);
    EXPECT_TRUE(log.entries().isEmpty());

    settings.setLastSelectedToolsetForID(3, QStringLiteral("A1"), QStringLiteral("Pens"));
    settings.setLastSelectedToolsetForID(4, QStringLiteral("A2"), QStringLiteral("Inks"));
    log.clear();
    // Setting an empty id and name and calling the remove method have the same result: the key
    // goes and both signals follow, with an empty name.
    settings.setLastSelectedToolsetForID(3, QString(), QString());
    settings.removeLastSelectedToolsetNameForID(4);
    EXPECT_EQ(log.entries(),
        (QStringList {"lastSelectedToolsetNamesChanged()", "lastSelectedToolsetNameChanged(3, )",
            "lastSelectedToolsetNamesChanged()", "lastSelectedToolsetNameChanged(4, )"}));
    EXPECT_TRUE(settings.lastSelectedToolsetNames().isEmpty());
}

TEST_F(JSettingsMachineEntries, PalettePerMachine)
{
    rv::settings::JSettings settings;
    SignalLog log(&settings);
    // Of these three calls only the first signals: the second repeats the stored palette and the
    // third clears a machine that has none.
    settings.setLastSelectedPaletteForID(12, QStringLiteral("watercolour-24"));
    settings.setLastSelectedPaletteForID(12, QStringLiteral("watercolour-24"));
    settings.setLastSelectedPaletteForID(11, QString());
    EXPECT_EQ(log.entries(),
        (QStringList {
            "lastSelectedPaletteIDsChanged()", "lastSelectedPaletteIDChanged(12, watercolour-24)"}));
    // The test calls no sync and the instance is still alive, so the setter itself must have
    // written the file.
    EXPECT_TRUE(rv::test::readFileBytes(rv::test::settingsFilePath(false)).contains("watercolour-24"));
    EXPECT_EQ(settings.lastSelectedPaletteIDForID(12), QStringLiteral("watercolour-24"));
    EXPECT_EQ(settings.lastSelectedPaletteIDs(), (QVariantMap {{"12", QStringLiteral("watercolour-24")}}));

    log.clear();
    settings.setLastSelectedPaletteForID(12, QString());
    EXPECT_EQ(log.entries(),
        (QStringList {"lastSelectedPaletteIDsChanged()", "lastSelectedPaletteIDChanged(12, )"}));
    settings.setLastSelectedPaletteForID(10, QStringLiteral("p"));
    log.clear();
    settings.removeLastSelectedPaletteForID(10);
    // The first removal already took the key, so this one adds nothing to the log.
    settings.removeLastSelectedPaletteForID(10);
    EXPECT_EQ(log.entries(),
        (QStringList {"lastSelectedPaletteIDsChanged()", "lastSelectedPaletteIDChanged(10, )"}));
    EXPECT_EQ(settings.lastSelectedPaletteIDForID(10), QString());
}

}  // namespace
