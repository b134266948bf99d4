/*
 * Runs the profile manager against real JSON files in a test folder and a live settings object,
 * from loading and machine-driven selection to dirty tracking, saving, renaming and deleting. Most
 * tests write their user files first and then call start(), because loading is what reads the
 * folder. Signal logs and spies are attached after that, so they hold just the notifications of
 * the step under test. The selection lives under a key in the settings store, which lets a test
 * read it back or let a second manager restore it.
 */
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ProfileTestSupport.h"
#include "rvtest/RefusingFolder.h"
#include "rvtest/SignalLog.h"
#include "rvtest/TestFiles.h"
#include "tools/profiles/RvProfile.h"
#include "tools/profiles/RvProfileListModel.h"

namespace {

using rv::test::RefusingFolder;

// The last group is the machine type in hexadecimal: 08 is type 8 and 0b is type 11, as the
// machine list in the first test confirms.
const QString kCanvero1824 = "00000000-0000-0000-0001-000000000001";
const QString kScriveno = "00000000-0000-0000-0001-000000000008";
const QString kAquellon = "00000000-0000-0000-0001-00000000000b";
// The built-in profiles in loading order.
const QStringList kBuiltIns {kCanvero1824, "00000000-0000-0000-0001-000000000002",
    "00000000-0000-0000-0001-000000000003", "00000000-0000-0000-0001-000000000004", kScriveno, kAquellon};

// Builds the object a profile file holds, in format version 1. Leaving out the values gives a
// profile with an empty settings object, and isDefault is off unless a test asks for it.
QJsonObject userProfile(const QString &uuid, const QString &name, const QJsonArray &machineTypes,
    const QJsonObject &values = {}, bool isDefault = false)
{
    return {{"formatVersion", 1}, {"uuid", uuid}, {"name", name}, {"machineTypes", machineTypes},
        {"settings", values}, {"isDefault", isDefault}};
}

class RvProfileManagerTest : public rv::test::ProfileTest
{
protected:
    // The start-up calls of the application, in their order.
    void start(int machineType)
    {
        // The settings come first because loadProfiles() restores the stored selection from them.
        // The machine type comes last because it picks among the loaded profiles and may replace
        // that selection.
        manager.setSettings(&settings);
        manager.loadProfiles();
        manager.setMachineType(machineType);
    }

    QString storedSelection() const
    {
        // A fresh QSettings reads the application's default store, not the manager's own state, so
        // this shows what was really stored. A missing key gives an empty text.
        return QSettings().value(rv::tools::RvProfileManager::kSelectionKey).toString();
    }

    // The path the manager writes to. A user file may be loaded under another name, so this
    // needn't be where a profile came from.
    QString filePath(const QString &uuid) const { return folder() + "/" + uuid + ".json"; }

    rv::tools::RvProfileListModel &model() { return *manager.listModel(); }

    // Follows the filtered list: profiles that are held but don't list the current machine type
    // are left out.
    QStringList visibleNames()
    {
        QStringList names;
        for (int row = 0; row < model().rowCount(); ++row)
            names << manager.nameAtIndex(row);
        return names;
    }

    // As a member of the derived class it is destroyed before the base fixture's members, so the
    // settings it was given outlive it.
    rv::tools::RvProfileManager manager;
};

// No machine type is set here, so the list is unfiltered and shows all six built-in profiles.
TEST_F(RvProfileManagerTest, LoadsTheBuiltInProfiles)
{
    manager.setSettings(&settings);
    manager.loadProfiles();
    ASSERT_EQ(model().rowCount(), 6);
    // The machine type each row must list, in the order of kBuiltIns.
    const QList<int> machines {1, 2, 3, 4, 8, 11};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const QModelIndex index = model().index(row);
        EXPECT_EQ(manager.uuidAtIndex(row), kBuiltIns[row]);
        EXPECT_EQ(index.data(rv::tools::RvProfileListModel::NameRole), "Machine Default");
        EXPECT_EQ(index.data(Qt::DisplayRole), "Machine Default");
        EXPECT_EQ(index.data(rv::tools::RvProfileListModel::IsDefaultRole), true);
        EXPECT_EQ(index.data(rv::tools::RvProfileListModel::MachineTypesRole), QVariantList {machines[row]});
        const QJsonObject values = manager.settingsForProfile(kBuiltIns[row]);
        // Row 4 is kScriveno, which carries no paper width or height: 42 - 2 = 40 values.
        EXPECT_EQ(values.size(), row == 4 ? 40 : 42);
        EXPECT_EQ(values.contains("paperXuser"), row != 4);
        EXPECT_FALSE(values.contains("textFontSelection"));
    }
    // Rows outside the list give an empty text or false instead of failing, and loading alone
    // selects nothing when no selection is stored.
    EXPECT_EQ(manager.uuidAtIndex(6), "");
    EXPECT_EQ(manager.nameAtIndex(-1), "");
    EXPECT_FALSE(manager.isDefaultAtIndex(6));
    EXPECT_EQ(manager.selectedProfileUuid(), "");
    EXPECT_FALSE(manager.isDirty());
}

// The shipped values of each machine; a slip in one of the files would set a
// machine up wrongly every time it is selected.
TEST_F(RvProfileManagerTest, BuiltInProfilesHoldTheirMachinesValues)
{
    manager.setSettings(&settings);
    manager.loadProfiles();
    // Undefined stands for a key that must be missing, which is not the same as a key holding
    // null.
    const QJsonValue absent = QJsonValue::Undefined;
    // The six columns follow kBuiltIns, so the fifth is kScriveno. These 17 keys and the 25 in the
    // next table make up the full 42, so a key added to the profile files needs an entry in one of
    // the two.
    const std::vector<std::pair<QString, std::array<QJsonValue, 6>>> perMachine {
        {"paperXuser", {457.2, 914.4, 1828.8, 360.0, absent, 304.8}},
        {"paperYuser", {609.6, 609.6, 609.6, 90.0, absent, 228.6}},
        {"xMargin", {0.0, 0.0, 0.0, 0.0, 20.05, 12.7}},
        {"yMargin", {0.0, 0.0, 0.0, 0.0, 6.0, 12.7}},
        {"xMarginRight", {0.0, 0.0, 0.0, 0.0, 18.05, 12.7}},
        {"yMarginBottom", {0.0, 0.0, 0.0, 0.0, 28.0, 12.7}},
        {"paletteXoffset", {4.0, 4.0, 4.0, 0.0, 0.0, 0.0}},
        {"paletteYoffset", {30.0, 30.0, 30.0, 0.0, 0.0, 0.0}},
        {"pathReorderMode", {1, 1, 1, 1, 0, 0}},
        {"groupByColor", {true, true, true, true, true, false}},
        {"parkHeightSource", {1, 1, 1, 0, 0, 0}},
        {"zFeedrate", {4000, 4000, 4000, 4000, 3000, 4000}},
        {"xyFeedrate", {2000, 2000, 2000, 2000, 12000, 2000}},
        {"xAccel", {500, 500, 500, 500, 9000, 500}},
        {"yAccel", {500, 500, 500, 500, 9000, 500}},
        {"zBlockHeight", {3.5, 3.5, 3.5, 3.5, 0.0, 3.5}},
        {"zPenDown", {2.0, 2.0, 2.0, 2.0, 2.0, 11.5}},
    };
    const std::vector<std::pair<QString, QJsonValue>> common {{"svgScale", 1.0}, {"svgXoffset", 0.0},
        {"svgYoffset", 0.0}, {"svgRotation", 0}, {"scaleToMaterial", false}, {"centerOnMaterial", false},
        {"autoScaleAlsoCenters", false}, {"useDocumentBounds", false}, {"linkMargins", false},
        {"xMaterialOffset", 0.0}, {"yMaterialOffset", 0.0}, {"addPaletteToPaper", true}, {"precision", 0.01},
        {"connectNearbyEnds", true}, {"randomizeClosedStarts", false}, {"keepOrientation", false},
        {"hiddenLineRemoval", false}, {"useCurves", true}, {"splitColorFiles", false},
        {"splitCommands", false}, {"noRapids", true}, {"noRapidsZ", true}, {"quality", 1},
        {"zPenUpOverPaper", 3.5}, {"zOffset", 0.0}};

    // Switches are JSON booleans and numbers JSON numbers, not texts.
    for (int machine = 0; machine < 6; ++machine) {
        const QJsonObject values = manager.settingsForProfile(kBuiltIns[machine]);
        std::vector<std::pair<QString, QJsonValue>> expectations = common;
        for (const auto &[key, perType] : perMachine)
            expectations.emplace_back(key, perType[machine]);
        for (const auto &[key, expected] : expectations) {
            SCOPED_TRACE(kBuiltIns[machine].toStdString() + " " + key.toStdString());
            // value() gives Undefined for a missing key, which is what the absent entries are
            // matched against.
            const QJsonValue actual = values.value(key);
            if (expected.isUndefined())
                EXPECT_TRUE(actual.isUndefined());
            else if (expected.isBool())
                EXPECT_TRUE(actual.isBool() && actual.toBool() == expected.toBool());
            else
                EXPECT_TRUE(actual.isDouble() && actual.toDouble() == expected.toDouble());
        }
    }
}

TEST_F(RvProfileManagerTest, SkipsUnsupportedAndDuplicateUserFiles)
{
    const QString mine = "5d0c6f0e-3b7a-4d7e-8f4e-2a1b0c9d8e7f";
    // Version 2 is newer than the supported format and is skipped, while the file without a
    // version below reads as version 0 and is accepted.
    writeJson("newer.json", {{"formatVersion", 2}, {"uuid", QUuid::createUuid().toString()}});
    writeJson(
        "unversioned.json", {{"uuid", mine}, {"name", "Unversioned"}, {"machineTypes", QJsonArray {1}}});
    // Shares its UUID with a built-in profile. The built-in one is kept, so "Impostor" must not
    // show up.
    writeJson("builtin-copy.json", userProfile(kCanvero1824, "Impostor", {1}));
    // An empty and a malformed UUID both read as the null UUID, which makes these two files
    // duplicates of each other.
    writeJson("nouuid-a.json", userProfile("", "No id", {1}));
    writeJson("nouuid-b.json", userProfile("bad", "No id", {1}));
    writeFile("broken.json", "{");
    writeFile("notes.txt", "not a profile");

    start(1);
    // One of the two files without a UUID is kept; which one, and the order
    // of user files, is up to the file system.
    QStringList names = visibleNames();
    names.sort();
    EXPECT_EQ(names, (QStringList {"Machine Default", "No id", "Unversioned"}));
    // Looks up the kept file by the null UUID. Both candidates have empty settings, so the result
    // doesn't depend on which one was loaded.
    EXPECT_EQ(manager.settingsForProfile(QUuid().toString()).size(), 0);
}

TEST_F(RvProfileManagerTest, MachineChangeSelectsAndAppliesTheMachineDefault)
{
    // Both start values differ from the ones in the machine's profile, 2000 and 30, so the checks
    // below can tell that the profile was applied.
    settings.setXYFeedrate(7000);
    settings.setPaletteYoffset(0.0f);
    manager.setSettings(&settings);
    manager.loadProfiles();
    // Attached after loading, so the log holds the machine change alone.
    rv::test::SignalLog log(&manager);
    QSignalSpy settingsSpy(&settings, &rv::settings::JSettings::xyFeedrateChanged);

    manager.setMachineType(1);
    EXPECT_EQ(manager.selectedProfileName(), "Machine Default");
    EXPECT_EQ(manager.selectedProfileUuid(), kCanvero1824);
    EXPECT_EQ(manager.indexOfSelectedProfile(), 0);
    EXPECT_EQ(settings.xyFeedrate(), 2000);
    EXPECT_FLOAT_EQ(settings.paletteYoffset(), 30.0f);
    EXPECT_EQ(settingsSpy.count(), 1);
    EXPECT_FALSE(manager.isDirty());
    EXPECT_EQ(storedSelection(), kCanvero1824);
    // The settings are written before the selection is announced, so a listener to
    // selectedProfileChanged() finds the new values in place. dirtyStateChanged() is sent here
    // although the state was clean before and stays clean.
    EXPECT_EQ(log.entries(),
        (QStringList {"settingsApplied()", "dirtyStateChanged()", "selectedProfileChanged()"}));
    EXPECT_EQ(model().rowCount(), 1);

    // The selected profile doesn't list machine 11, so that machine's default takes over. It is
    // the one built-in profile with groupByColor off.
    manager.setMachineType(11);
    EXPECT_EQ(manager.selectedProfileUuid(), kAquellon);
    EXPECT_FALSE(settings.groupByColor());
    EXPECT_EQ(storedSelection(), kAquellon);
}

TEST_F(RvProfileManagerTest, MachineWithoutProfileLeavesNothingSelected)
{
    start(1);
    rv::test::SignalLog log(&manager);
    manager.setMachineType(5);
    EXPECT_EQ(manager.selectedProfileName(), "");
    EXPECT_EQ(manager.selectedProfileUuid(), "");
    EXPECT_EQ(manager.indexOfSelectedProfile(), -1);
    EXPECT_FALSE(manager.isDirty());
    EXPECT_EQ(model().rowCount(), 0);
    // No settingsApplied() in the log: losing the selection leaves the settings as they are.
    EXPECT_EQ(log.entries(), QStringList {"selectedProfileChanged()"});
    // The key stays, so the next start restores the profile if it fits.
    EXPECT_EQ(storedSelection(), kCanvero1824);

    // Edits while nothing is selected never make the state dirty.
    settings.setXYFeedrate(1234);
    EXPECT_FALSE(manager.isDirty());
}

TEST_F(RvProfileManagerTest, SelectedProfileThatListsTheMachineIsKept)
{
    const QString both = "0f3a9a52-52d3-4c1f-9f0a-1f2e3d4c5b6a";
    // Lists both machines and governs a single setting, so a machine change between 1 and 2 has no
    // reason to replace it.
    writeJson("both.json", userProfile(both, "Both", {1, 2}, {{"xyFeedrate", 3000}}));
    start(1);
    manager.selectProfile(both);
    settings.setZFeedrate(1111);  // not governed by "Both"
    rv::test::SignalLog log(&manager);
    QSignalSpy written(&settings, &rv::settings::JSettings::zFeedrateChanged);

    // Had the default of machine 2 been applied, zFeedrate would now be 4000. Keeping the
    // selection also means not applying it again, hence no write and no signal.
    manager.setMachineType(2);
    EXPECT_EQ(manager.selectedProfileUuid(), both);
    EXPECT_EQ(settings.zFeedrate(), 1111);
    EXPECT_EQ(written.count(), 0);
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(visibleNames(), (QStringList {"Machine Default", "Both"}));
}

TEST_F(RvProfileManagerTest, UserFileClaimingDefaultActsBuiltIn)
{
    const QString flask = "2b9d4f36-8a51-4e0c-b7d2-6c3e1a0f9b84";
    // Machine 1 has a built-in default and machine 5 has none, so the one file covers both
    // outcomes of the choice.
    writeJson("flask.json", userProfile(flask, "Flask", {5, 1}, {{"quality", 3}}, true));
    // Where a built-in profile exists it wins.
    start(1);
    EXPECT_EQ(manager.selectedProfileUuid(), kCanvero1824);

    manager.setMachineType(5);
    EXPECT_EQ(manager.selectedProfileUuid(), flask);
    EXPECT_EQ(settings.quality(), 3);
    EXPECT_TRUE(manager.isDefaultAtIndex(0));
    // The isDefault flag, not the origin of the file, is what makes a profile refuse saving,
    // renaming and deleting.
    EXPECT_FALSE(manager.saveToCurrentProfile());
    EXPECT_FALSE(manager.renameProfile(flask, "Renamed"));
    EXPECT_FALSE(manager.deleteProfile(flask));
    EXPECT_EQ(manager.selectedProfileName(), "Flask");
}

TEST_F(RvProfileManagerTest, DirtyStateFollowsGovernedSettings)
{
    start(1);
    QSignalSpy dirtySpy(&manager, &rv::tools::RvProfileManager::dirtyStateChanged);

    // Float settings compare through single precision.
    settings.setPrecision(0.02f);
    settings.setPrecision(0.01f);
    EXPECT_FALSE(manager.isDirty());
    // The working copy holds floats widened to double: 0.01f reads back as 0.009999999776482582
    // and 457.2f as 457.20001220703125. Comparing these as doubles with the 0.01 and 457.2 of the
    // profile would report changes nobody made.
    EXPECT_EQ(manager.currentWorkingCopyAsJson()["precision"].toDouble(), 0.009999999776482582);
    EXPECT_EQ(manager.currentWorkingCopyAsJson()["paperXuser"].toDouble(), 457.20001220703125);
    EXPECT_EQ(dirtySpy.count(), 2);  // dirty, then clean again
    dirtySpy.clear();

    settings.setXYFeedrate(2500);
    EXPECT_TRUE(manager.isDirty());
    EXPECT_EQ(manager.currentWorkingCopyAsJson()["xyFeedrate"], 2500);
    settings.setZFeedrate(100);
    EXPECT_EQ(dirtySpy.count(), 1);  // only on a change of the flag

    // A setting the profile does not govern never makes it dirty.
    manager.resetWorkingCopy();
    EXPECT_FALSE(manager.isDirty());
    EXPECT_EQ(settings.xyFeedrate(), 2000);
    settings.setTextFontSelection("EMSTech");
    EXPECT_FALSE(manager.isDirty());
}

TEST_F(RvProfileManagerTest, ScrivenoProfileLeavesThePaperAlone)
{
    // Set before start(), so applying the machine's default has a value it could overwrite.
    settings.setPaperXuser(200.0f);
    start(8);
    EXPECT_FLOAT_EQ(settings.paperXuser(), 200.0f);
    // The profile has no paperXuser to compare with, so even an edit after selecting it leaves the
    // state clean.
    settings.setPaperXuser(215.9f);
    EXPECT_FALSE(manager.isDirty());
}

TEST_F(RvProfileManagerTest, PlacementRestoredCountsAsAChange)
{
    start(1);
    {
        // Holds back the change signals, so the scale moves from 1 to 2 without the manager
        // hearing of it. The flag follows signals, which is why it still reads clean below.
        const QSignalBlocker silent(&settings);
        settings.setSvgScale(2.0f);
    }
    EXPECT_FALSE(manager.isDirty());
    // This one notification has to make the manager compare again, since the single change signals
    // were never delivered.
    settings.notifyPlacementRestored();
    EXPECT_TRUE(manager.isDirty());
}

TEST_F(RvProfileManagerTest, ApplyingNotifiesOnce)
{
    start(1);
    rv::test::SignalLog log(&manager);
    // Two settings change, yet each signal comes once, and the dirty flag is up to date before
    // settingsApplied() goes out. The unknown key is passed over and doesn't make the call fail.
    EXPECT_TRUE(manager.applySettingsFromJson({{"xyFeedrate", 3000}, {"zFeedrate", 500}, {"unknown", 1}}));
    EXPECT_EQ(log.entries(), (QStringList {"dirtyStateChanged()", "settingsApplied()"}));
    EXPECT_TRUE(manager.isDirty());
    EXPECT_EQ(manager.currentWorkingCopyAsJson()["zFeedrate"], 500);

    log.clear();
    // An empty object still counts as applied. The flag stays as it was, so dirtyStateChanged() is
    // not sent.
    EXPECT_TRUE(manager.applySettingsFromJson({}));
    EXPECT_EQ(log.entries(), QStringList {"settingsApplied()"});

    // Without a settings object there is nothing to write into, so the call reports failure.
    rv::tools::RvProfileManager withoutSettings;
    EXPECT_FALSE(withoutSettings.applySettingsFromJson({{"xyFeedrate", 3000}}));
}

TEST_F(RvProfileManagerTest, SelectingAppliesAndUnknownUuidsDoNothing)
{
    start(1);
    settings.setXYFeedrate(9999);
    rv::test::SignalLog log(&manager);
    // One UUID is well formed but unknown, the other text is no UUID at all. Both must leave the
    // selection and the edited feed rate alone.
    manager.selectProfile(QUuid::createUuid().toString());
    manager.selectProfile("garbage");
    EXPECT_TRUE(log.entries().isEmpty());

    // Re-selecting the selected profile re-applies it.
    manager.selectProfile("{" + kCanvero1824.toUpper() + "}");
    EXPECT_EQ(settings.xyFeedrate(), 2000);
    // The first dirtyStateChanged() comes from the edit of 9999 going back to 2000. The other
    // three signals are the same as for a selection made from a clean state.
    EXPECT_EQ(log.entries(),
        (QStringList {
            "dirtyStateChanged()", "settingsApplied()", "dirtyStateChanged()", "selectedProfileChanged()"}));
    // The key keeps the text as it was passed in, braces included, so whoever reads it has to
    // parse it and not compare texts.
    EXPECT_EQ(storedSelection(), "{" + kCanvero1824.toUpper() + "}");
}

TEST_F(RvProfileManagerTest, SaveAsWritesTheFileSelectsItAndIsRestoredAtTheNextStart)
{
    start(1);
    settings.setXYFeedrate(2600);
    ASSERT_TRUE(manager.isDirty());
    rv::test::SignalLog log(&manager);

    ASSERT_TRUE(manager.saveCurrentAsProfileForCurrentMachine("Fast"));
    const QString uuid = manager.selectedProfileUuid();
    EXPECT_EQ(manager.selectedProfileName(), "Fast");
    EXPECT_FALSE(manager.isDirty());
    // No settingsApplied() here: the new profile is made from the current settings, so there is
    // nothing to write back.
    EXPECT_EQ(log.entries(), (QStringList {"selectedProfileChanged()", "dirtyStateChanged()"}));
    EXPECT_EQ(storedSelection(), uuid);
    // The new row comes after the machine's default, which holds row 0.
    EXPECT_EQ(manager.indexOfSelectedProfile(), 1);

    const QJsonObject file = readJson(filePath(uuid));
    EXPECT_EQ(file["name"], "Fast");
    EXPECT_EQ(file["machineTypes"], QJsonArray {1});
    // A saved profile governs more than the built-in one it started from, 59 settings against 42,
    // so later edits to text settings can make it dirty.
    EXPECT_EQ(file["settings"].toObject().size(), 59);  // text settings too
    EXPECT_EQ(file["settings"].toObject()["xyFeedrate"], 2600);

    // Differs from the 2600 just saved, so applying the restored profile would be noticed.
    settings.setXYFeedrate(1000);
    // A second manager on the same settings plays the part of the next program start.
    rv::tools::RvProfileManager next;
    next.setSettings(&settings);
    next.loadProfiles();
    // The selection is back after loading alone. Setting machine type 1 then keeps it, because the
    // profile lists that machine.
    EXPECT_EQ(next.selectedProfileUuid(), uuid);
    next.setMachineType(1);
    EXPECT_EQ(next.selectedProfileUuid(), uuid);
    // A restored selection is not applied, and the state is clean until the
    // first change.
    EXPECT_EQ(settings.xyFeedrate(), 1000);
    EXPECT_FALSE(next.isDirty());
    // The change makes the manager compare with the profile: 1001 against the saved 2600.
    settings.setXYFeedrate(1001);
    EXPECT_TRUE(next.isDirty());
}

// With nothing selected the new profile lists the machine the list shows.
TEST_F(RvProfileManagerTest, SaveAsWithNothingSelectedListsTheCurrentMachine)
{
    // Machine 5 has no built-in profile, so nothing is selected and the new profile becomes row 0.
    start(5);
    ASSERT_TRUE(manager.saveCurrentAsProfileForCurrentMachine("Bottle"));
    EXPECT_EQ(readJson(filePath(manager.selectedProfileUuid()))["machineTypes"], QJsonArray {5});
    EXPECT_EQ(manager.indexOfSelectedProfile(), 0);
}

TEST_F(RvProfileManagerTest, FailedSaveAsChangesNothing)
{
    start(1);
    settings.setXYFeedrate(2600);
    // A file where the folder should be: the folder can't be made.
    QDir().mkpath(QFileInfo(folder()).path());
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QSignalSpy selected(&manager, &rv::tools::RvProfileManager::selectedProfileChanged);
    // Saving and duplicating both need a file on disk. When it can't be written, the list, the
    // selection, the stored key and the dirty flag must all stay as they were.
    EXPECT_FALSE(manager.saveCurrentAsProfile("Fast", {1}));
    EXPECT_FALSE(manager.duplicateProfile(kCanvero1824, "Copy"));
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(manager.selectedProfileUuid(), kCanvero1824);
    EXPECT_TRUE(manager.isDirty());
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_EQ(storedSelection(), kCanvero1824);
}

TEST_F(RvProfileManagerTest, SaveToSelectedProfile)
{
    const QString mine = "7a2e4c1b-9d3f-4e6a-8b5c-0d1e2f3a4b5c";
    // The file name differs from the UUID on purpose. Loading goes by the content, while saving
    // writes to the file named after the UUID.
    const QString path = writeJson("mine.json", userProfile(mine, "Mine", {1}, {{"xyFeedrate", 3000}}));
    start(1);
    EXPECT_FALSE(manager.saveToCurrentProfile());  // the built-in profile
    manager.selectProfile(mine);
    settings.setXYFeedrate(3100);
    ASSERT_TRUE(manager.isDirty());

    // The file named after the UUID is in the way as a folder: nothing changes.
    QDir().mkpath(filePath(mine));
    EXPECT_FALSE(manager.saveToCurrentProfile());
    EXPECT_TRUE(manager.isDirty());
    // The record in memory has to keep its last saved values. If it took over 3100 here, the state
    // would compare as clean although the disk never got the change.
    EXPECT_EQ(manager.settingsForProfile(mine)["xyFeedrate"], 3000);

    QDir(filePath(mine)).removeRecursively();
    EXPECT_TRUE(manager.saveToCurrentProfile());
    EXPECT_FALSE(manager.isDirty());
    EXPECT_EQ(manager.settingsForProfile(mine)["xyFeedrate"], 3100);
    EXPECT_EQ(readJson(filePath(mine))["settings"].toObject()["xyFeedrate"], 3100);
    EXPECT_EQ(readJson(path)["settings"].toObject()["xyFeedrate"], 3000);  // differently named file untouched
}

// A full or read-only disk: every save says so, naming the file, and the
// profile file that was there stays byte for byte and loads again.
TEST_F(RvProfileManagerTest, SavesOnARefusingDiskReportFailureAndKeepTheFile)
{
    // Each round gets its own disk and its own manager, so the second refusal doesn't start from
    // what the first one left.
    for (const auto refusal : {RefusingFolder::Refusal::Full, RefusingFolder::Refusal::ReadOnly}) {
        SCOPED_TRACE(refusal == RefusingFolder::Refusal::Full ? "full" : "read-only");
        RefusingFolder disk(folder());
        // Skipping returns from the whole test, not just from this round.
        if (!disk.isReady())
            GTEST_SKIP() << disk.skipReason().toStdString();
        const QString mine = "7a2e4c1b-9d3f-4e6a-8b5c-0d1e2f3a4b5c";
        // Named after the UUID, so that the save below aims at this very file and not at a new one
        // beside it.
        const QString path
            = writeJson(mine + ".json", userProfile(mine, "Mine", {1}, {{"xyFeedrate", 3000}}));
        const QByteArray before = rv::test::readFileBytes(path);
        rv::tools::RvProfileManager profiles;
        profiles.setSettings(&settings);
        profiles.loadProfiles();
        profiles.setMachineType(1);
        profiles.selectProfile(mine);
        settings.setXYFeedrate(3100);
        // The refusal starts only now, because the profile file had to be written and loaded
        // first.
        ASSERT_TRUE(disk.refuse(refusal));

        QSignalSpy failures(&profiles, &rv::tools::RvProfileManager::operationFailed);
        EXPECT_FALSE(profiles.saveToCurrentProfile());
        EXPECT_FALSE(profiles.renameProfile(mine, "Renamed"));
        EXPECT_FALSE(profiles.saveCurrentAsProfile("Fresh", {1}));
        // One operationFailed() for each refused save. Its first argument names the operation and
        // the second is the message.
        ASSERT_EQ(failures.size(), 3);
        EXPECT_EQ(failures.at(0).at(0).toString(), "Save Profile");
        // Only the start of the message is compared; the reason after the colon depends on the
        // system.
        EXPECT_TRUE(failures.at(0).at(1).toString().startsWith("Couldn't save \"" + path + "\": "))
            << failures.at(0).at(1).toString().toStdString();
        EXPECT_EQ(failures.at(1).at(0).toString(), "Rename Profile");
        // The refused rename must not leave the new name in the list.
        EXPECT_EQ(profiles.nameAtIndex(profiles.indexOfSelectedProfile()), "Mine");
        EXPECT_TRUE(profiles.isDirty());

        EXPECT_EQ(rv::test::readFileBytes(path), before);
        // Neither a partly written temporary file nor one for "Fresh" may be left in the folder.
        EXPECT_EQ(
            QDir(folder()).entryList(QDir::Files | QDir::NoDotAndDotDot), (QStringList {mine + ".json"}));
        const rv::tools::RvProfile reloaded = rv::tools::RvProfile::loadFromFile(path);
        EXPECT_TRUE(reloaded.isValid);
        EXPECT_EQ(reloaded.settings["xyFeedrate"], 3000);
    }
}

TEST_F(RvProfileManagerTest, DuplicateAddsACopyWithoutSelectingIt)
{
    start(1);
    // The source is a default profile but the copy is not, so unlike its source the copy can be
    // renamed, saved to and deleted.
    ASSERT_TRUE(manager.duplicateProfile(kCanvero1824, "Copy"));
    EXPECT_FALSE(manager.duplicateProfile(QUuid::createUuid().toString(), "Copy"));
    EXPECT_EQ(manager.selectedProfileUuid(), kCanvero1824);
    ASSERT_EQ(visibleNames(), (QStringList {"Machine Default", "Copy"}));
    const QString copy = manager.uuidAtIndex(1);
    EXPECT_FALSE(manager.isDefaultAtIndex(1));
    EXPECT_EQ(manager.settingsForProfile(copy), manager.settingsForProfile(kCanvero1824));
    EXPECT_EQ(readJson(filePath(copy))["isDefault"], false);
}

TEST_F(RvProfileManagerTest, RenameWritesTheFileAndRestoresTheNameOnFailure)
{
    const QString other = "3c4d5e6f-1a2b-4c3d-8e9f-0a1b2c3d4e5f";
    // Belongs to machine 4 only, so it is held but not listed while machine 1 is set.
    writeJson(other + ".json", userProfile(other, "Egg", {4}));
    start(1);
    QSignalSpy dataChanged(&model(), &QAbstractItemModel::dataChanged);

    // Not among the visible rows: written, no data change.
    EXPECT_TRUE(manager.renameProfile(other, "Egg v2"));
    EXPECT_EQ(readJson(filePath(other))["name"], "Egg v2");
    EXPECT_EQ(dataChanged.count(), 0);
    EXPECT_FALSE(manager.renameProfile(kCanvero1824, "Mine"));

    QFile::remove(filePath(other));
    // A folder in place of the file makes the next write fail.
    QDir().mkpath(filePath(other));
    EXPECT_FALSE(manager.renameProfile(other, "Egg v3"));
    // Brings the profile into the list, where the name of the last successful rename must show.
    manager.setMachineType(4);
    EXPECT_EQ(visibleNames(), (QStringList {"Machine Default", "Egg v2"}));

    QDir(filePath(other)).removeRecursively();
    manager.selectProfile(other);
    QSignalSpy selected(&manager, &rv::tools::RvProfileManager::selectedProfileChanged);
    // The profile is now both visible and selected, so one rename has to refresh its row and also
    // announce the selection, whose name has changed.
    EXPECT_TRUE(manager.renameProfile(other, "Egg v3"));
    EXPECT_EQ(dataChanged.count(), 1);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(manager.selectedProfileName(), "Egg v3");
}

TEST_F(RvProfileManagerTest, DeleteRemovesFileRowAndSelection)
{
    start(1);
    ASSERT_TRUE(manager.saveCurrentAsProfile("Temp", {1}));
    const QString uuid = manager.selectedProfileUuid();
    EXPECT_FALSE(manager.deleteProfile(kCanvero1824));

    // A file that can't be removed keeps the profile.
    QFile::remove(filePath(uuid));
    // The folder has content, so removing the path as a file fails.
    QDir().mkpath(filePath(uuid) + "/inside");
    EXPECT_FALSE(manager.deleteProfile(uuid));
    EXPECT_EQ(manager.selectedProfileUuid(), uuid);
    QDir(filePath(uuid)).removeRecursively();

    QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
    // Nothing exists at the path any more, and deleting still succeeds: a missing file doesn't
    // keep the profile in the list.
    EXPECT_TRUE(manager.deleteProfile(uuid));
    EXPECT_EQ(removed.count(), 1);
    // Deleting the selected profile doesn't fall back to the machine's default. The stored key
    // goes too, whereas a change to a machine without profiles keeps it.
    EXPECT_EQ(manager.selectedProfileUuid(), "");
    EXPECT_EQ(manager.indexOfSelectedProfile(), -1);
    EXPECT_FALSE(manager.isDirty());
    EXPECT_FALSE(QSettings().contains(rv::tools::RvProfileManager::kSelectionKey));
    EXPECT_EQ(visibleNames(), QStringList {"Machine Default"});
    EXPECT_FALSE(manager.deleteProfile(uuid));
}

TEST_F(RvProfileManagerTest, ListModelFiltersByMachine)
{
    start(1);
    QSignalSpy reset(&model(), &QAbstractItemModel::modelReset);
    QSignalSpy listChanged(&model(), &rv::tools::RvProfileListModel::profileListChanged);
    // Machine type -1 lifts the filter, so all six profiles show. The change arrives as a single
    // reset.
    manager.setMachineType(-1);
    EXPECT_EQ(model().rowCount(), 6);
    // The list is flat: a valid row has no children.
    EXPECT_EQ(model().rowCount(model().index(0)), 0);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(listChanged.count(), 1);
    EXPECT_EQ(model().roleNames().values().size(), 4);
    EXPECT_FALSE(model().data(model().index(0), Qt::UserRole + 9).isValid());
    EXPECT_EQ(model().rowOfProfile(QUuid::fromString(kScriveno)), 4);

    // A profile for another machine is held but not shown.
    manager.setMachineType(2);
    QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
    // Saved for machine 3 while the list shows machine 2, so the new profile is selected without
    // getting a row.
    ASSERT_TRUE(manager.saveCurrentAsProfile("Other", {3}));
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(model().rowCount(), 1);
    // findProfile() searches every profile held, while the index covers only visible rows. An
    // index of -1 therefore doesn't prove that nothing is selected.
    EXPECT_NE(model().findProfile(QUuid::fromString(manager.selectedProfileUuid())), nullptr);
    EXPECT_EQ(manager.indexOfSelectedProfile(), -1);
}

}  // namespace

TEST_F(RvProfileManagerTest, TheSelectionStaysInTheStoreTheManagerWasGiven)
{
    rv::settings::JSettings own(QStringLiteral("rv-tests"), QStringLiteral("profile-selection-store"), 0);
    // This store outlasts the process, so it is emptied before use and again at the end, or an
    // earlier run could supply the selection.
    own.clear();
    rv::tools::RvProfileManager alone;
    alone.setSettings(&own);
    alone.loadProfiles();
    alone.setMachineType(1);
    EXPECT_EQ(own.value(rv::tools::RvProfileManager::kSelectionKey).toString(), kCanvero1824);
    // The application's default store must stay untouched when the manager works on another one.
    EXPECT_EQ(storedSelection(), "");

    // A manager started on that store again finds the selection there.
    rv::tools::RvProfileManager again;
    again.setSettings(&own);
    again.loadProfiles();
    EXPECT_EQ(again.selectedProfileUuid(), kCanvero1824);
    own.clear();
}
