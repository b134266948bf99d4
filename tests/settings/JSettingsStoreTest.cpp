// The store behind JSettings and the setters with rules of their own.
#include "settings/JSettings.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

#include "SettingsTestSupport.h"
#include "rvtest/TestFiles.h"

namespace {

using rv::test::SignalLog;

// Checks how JSettings stores values and the rules that single setters add. Tests change values
// through JSettings and compare the logged signals, the raw keys or the bytes of the file. A plain
// QSettings on the same store plants values that the setters would refuse or never write. Two
// rules recur: a setter signals only when the value differs from the stored one, and an absent key
// differs from any value. Closing a scope or calling sync puts pending values into the file before
// something else reads it.
class JSettingsStore : public ::testing::Test
{
protected:
    void SetUp() override { rv::test::resetSettingsStores(); }
    void TearDown() override { rv::test::resetSettingsStores(); }

    // Opens the same store by organisation and application name, without the JSettings constructor
    // or setters, so the rules under test do not touch what is written here. QSettings cannot be
    // copied; the returned object is built directly in the caller.
    static QSettings rawStore()
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Rivvel"),
            QStringLiteral("Rivvel Vantor"));
    }
};

TEST_F(JSettingsStore, NativeAndIniFormatsAreSeparateFilesInTheUserConfigFolder)
{
    {
        // The scope ends before the file is read because the destructor writes pending values out.
        rv::settings::JSettings settings;
        settings.setUnitsInMM(true);
    }
    const QByteArray native = rv::test::readFileBytes(rv::test::settingsFilePath(false));
    EXPECT_TRUE(native.contains("[v0]\n")) << native.constData();
    // The first part of a key becomes the section, and later slashes are written as backslashes.
    EXPECT_TRUE(native.contains("view\\unitsIsInMM=true\n")) << native.constData();

    // The variable is looked at when an instance is constructed, and its presence alone selects
    // the INI format.
    qputenv("RV_SETTINGS_INIFORMAT", "");  // set, even when empty
    {
        rv::settings::JSettings settings;
        EXPECT_EQ(settings.format(), QSettings::IniFormat);
        // The true stored above went to the native file, so the INI store still gives the default.
        EXPECT_FALSE(settings.unitsInMM());
        settings.setSvgScale(2.0f);
    }
    EXPECT_TRUE(QFile::exists(rv::test::settingsFilePath(true)));
    EXPECT_TRUE(rv::test::readFileBytes(rv::test::settingsFilePath(true)).contains("svgScale=2\n"));

    qunsetenv("RV_SETTINGS_INIFORMAT");
    rv::settings::JSettings native2;
    EXPECT_EQ(native2.format(), QSettings::NativeFormat);
    // Back on the native file, the first value is there and the scale of 2 written to the INI file
    // is not.
    EXPECT_TRUE(native2.unitsInMM());
    EXPECT_FLOAT_EQ(native2.svgScale(), 1.0f);
}

TEST_F(JSettingsStore, SecondConstructorUsesTheGivenNames)
{
    rv::settings::JSettings settings(QStringLiteral("Rivvel"), QStringLiteral("Other App"));
    EXPECT_EQ(settings.applicationName(), QStringLiteral("Other App"));
    EXPECT_EQ(settings.scope(), QSettings::UserScope);
    EXPECT_EQ(settings.parent(), nullptr);
}

// After a restart every stored value is text; setting the same values again
// must neither signal nor write (a write would drop the comment line).
TEST_F(JSettingsStore, ValuesReadBackAsTextCompareByTheirType)
{
    const QString path = rv::test::settingsFilePath(false);
    // The file is written before any instance opens it, so each value below starts as text.
    rv::test::writeFileBytes(path,
        "; written by hand\n[v0]\nview\\unitsIsInMM=true\nzEngage=4\nsvgScale=1.5\n"
        "paperX=457.2\nprecision=0.05\nnumPens=6\n");
    {
        rv::settings::JSettings settings;
        SignalLog log(&settings);
        settings.setUnitsInMM(true);
        settings.setZEngage(4.0f);
        settings.setSvgScale(1.5f);
        // Text and argument match only when both are taken as float: 457.2f widened to double is
        // about 457.20001, which is not the double 457.2. The same holds for 0.05f below.
        settings.setPaperX(457.2f);
        settings.setPrecision(0.05f);
        settings.setNumPens(6);
        EXPECT_TRUE(log.entries().isEmpty()) << log.entries().join(' ').toStdString();
    }
    EXPECT_TRUE(rv::test::readFileBytes(path).startsWith("; written by hand\n"));
}

// The repeated scale signals once. Scale and paper width are each followed by
// renderSettingChanged; centring and the number of pens are not.
TEST_F(JSettingsStore, ChangedValueSignalsOnceAndRenderSettersAddRenderSettingChanged)
{
    rv::settings::JSettings settings;
    SignalLog log(&settings);

    settings.setSvgScale(2.0f);
    settings.setSvgScale(2.0f);
    settings.setPaperX(300.0f);
    settings.setCenterToPage(true);
    settings.setNumPens(4);

    EXPECT_EQ(log.entries(),
        (QStringList {"svgScaleChanged(2)", "renderSettingChanged()", "paperXChanged(300)",
            "renderSettingChanged()", "centerToPageChanged(true)", "numPensChanged(4)"}));
}

// The default stands in for an absent key only. A key that is there but holds no number goes
// through the conversion, which yields 0.
TEST_F(JSettingsStore, StoredValueThatDoesNotConvertReadsAsZeroNotTheDefault)
{
    QSettings raw = rawStore();
    raw.setValue("v0/numPens", "abc");
    raw.setValue("v0/svgScale", "wide");
    raw.sync();
    rv::settings::JSettings settings;
    EXPECT_EQ(settings.numPens(), 0);
    EXPECT_FLOAT_EQ(settings.svgScale(), 0.0f);
}

// Returns whether it wrote. No change signal is raised, so bindings do not hear of the new value
// from this call.
TEST_F(JSettingsStore, SetValueIfChangedWritesWithoutSignals)
{
    rv::settings::JSettings settings;
    SignalLog log(&settings);
    EXPECT_TRUE(settings.setValueIfChanged(QStringLiteral("v0/view/showControl"), true));
    EXPECT_FALSE(settings.setValueIfChanged(QStringLiteral("v0/view/showControl"), true));
    EXPECT_TRUE(settings.showControl());
    EXPECT_TRUE(log.entries().isEmpty());
}

// The end that was set last wins and pulls the other along. Start 5 lifts the end from 3 to 5.
// Start 4 then fits below 5, and end 2 pulls the start down to 2.
TEST_F(JSettingsStore, RowRangeFollowsTheChangedEnd)
{
    rv::settings::JSettings settings;
    settings.setTextDataRowEnd(3);
    SignalLog log(&settings);

    settings.setTextDataRowStart(5);
    EXPECT_EQ(log.entries(), (QStringList {"textDataRowStartChanged(5)", "textDataRowEndChanged(5)"}));

    settings.setTextDataRowStart(4);
    settings.setTextDataRowEnd(2);
    EXPECT_EQ(settings.textDataRowStart(), 2);
    EXPECT_EQ(settings.textDataRowEnd(), 2);
}

TEST_F(JSettingsStore, ConstructionRaisesAnEndRowBelowTheStartRow)
{
    {
        // Written past the setters, which would not leave the end row below the start row. The
        // scope closes first so that the constructor below finds both values.
        QSettings raw = rawStore();
        raw.setValue("v0/text/dataRowStart", 7);
        raw.setValue("v0/text/dataRowEnd", 2);
    }
    rv::settings::JSettings settings;
    EXPECT_EQ(settings.textDataRowEnd(), 7);
    // Read through a separate handle: the corrected end row is in the store and not just in the
    // reader's answer.
    EXPECT_EQ(rawStore().value("v0/text/dataRowEnd").toInt(), 7);
}

// The lift has to be strictly above zEngage. With 4 stored, 4 and 3 are refused, and so is NaN,
// for which every ordered comparison is false. 4.5 passes.
TEST_F(JSettingsStore, PenLiftIsOnlyStoredAboveZEngage)
{
    rv::settings::JSettings settings;
    settings.setZEngage(4.0f);
    SignalLog log(&settings);
    settings.setPenLift(4.0f);
    settings.setPenLift(3.0f);
    settings.setPenLift(std::nanf(""));
    EXPECT_TRUE(log.entries().isEmpty());
    // The key is checked because the reader gives a default when nothing is stored.
    EXPECT_FALSE(settings.contains(QStringLiteral("v0/penLift")));

    settings.setPenLift(4.5f);
    EXPECT_EQ(log.entries(), QStringList {"penLiftChanged(4.5)"});
}

// The shared setter writes its own key and both axes. X already stands at 5000, so only the shared
// value and Y, which moves from 6000, signal.
TEST_F(JSettingsStore, XYFeedrateStoresAllThreeEachOnlyWhenChanged)
{
    rv::settings::JSettings settings;
    settings.setXYFeedrate(8000);
    settings.setXFeedrate(5000);
    settings.setYFeedrate(6000);
    SignalLog log(&settings);

    settings.setXYFeedrate(5000);

    EXPECT_EQ(log.entries(), (QStringList {"xyFeedrateChanged(5000)", "yFeedrateChanged(5000)"}));
    EXPECT_EQ(settings.xFeedrate(), 5000);
    EXPECT_EQ(settings.yFeedrate(), 5000);
}

// The C++ remainder keeps the sign of the given number: 5 becomes 1 and 4 becomes 0, but -1 stays
// -1 and does not become 3. Code that reads the rotation has to accept negative values.
TEST_F(JSettingsStore, SvgRotationKeepsTheRemainderOfFour)
{
    struct Case
    {
        int given;
        int stored;
    };
    for (const Case c : {Case {5, 1}, Case {-1, -1}, Case {4, 0}, Case {3, 3}}) {
        SCOPED_TRACE(c.given);
        rv::settings::JSettings settings;
        settings.setSvgRotation(c.given);
        EXPECT_EQ(settings.svgRotation(), c.stored);
    }
}

TEST_F(JSettingsStore, UiScalePercentAcceptsOnlyTheTable)
{
    // Private, because the Public level reads 100 whatever is stored and would hide the 85 below.
    rv::settings::JSettings settings(nullptr, rv::settings::FeatureLevel::Private);
    SignalLog log(&settings);
    {
        rv::test::MessageCapture messages;
        // A value outside the table is neither rounded to a neighbour nor stored. It leaves a log
        // line and no signal.
        settings.setUiScalePercent(80);
        EXPECT_TRUE(messages.contains(
            QStringLiteral("JSettings: ignoring interface scale 80 %: not an allowed value")))
            << messages.messages().join('\n').toStdString();
    }
    EXPECT_FALSE(settings.contains(QStringLiteral("v0/view/uiScalePercent")));
    EXPECT_TRUE(log.entries().isEmpty());

    settings.setUiScalePercent(85);
    EXPECT_EQ(log.entries(), QStringList {"uiScalePercentChanged(85)"});
    EXPECT_EQ(settings.uiScalePercent(), 85);
    EXPECT_EQ(settings.allowedUiScalePercents(), (QVariantList {75, 85, 90, 100}));
}

// zEngage is set first because the lift is checked against it and its log line shows both.
TEST_F(JSettingsStore, SpecialSettersLogTheirDebugLines)
{
    rv::settings::JSettings settings;
    rv::test::MessageCapture messages;
    settings.setZEngage(1.5f);
    settings.setPenLift(3.0f);
    settings.setXAccel(1500);
    settings.setYAccel(1600);
    settings.setPlotterIP(QStringLiteral("10.0.0.7"));
    // Setting the same address again still logs, so this line does not depend on a change.
    settings.setPlotterIP(QStringLiteral("10.0.0.7"));
    EXPECT_EQ(messages.messages(),
        (QStringList {"Setting Z Engage: 1.5", "Setting pen lift to: 3 zEngage: 1.5",
            "setting xAccel to: 1500", "setting yAccel to: 1600", "Plotter IP Changed to: \"10.0.0.7\"",
            "Plotter IP Changed to: \"10.0.0.7\""}));
}

// Covers both sides of the reset: settings that return to a fixed value or lose their key, and
// machine choice, paper size, palettes and the key outside v0, which stay.
TEST_F(JSettingsStore, ResetAllWritesTheResetValuesAndKeepsTheRest)
{
    rv::settings::JSettings settings(nullptr, rv::settings::FeatureLevel::Dev);
    settings.setPathReorderMode(2);
    settings.setGroupByColor(false);
    settings.setSv85InstallBaseZOverride(12.5f);
    settings.setSv85EscapeMarginOverride(1.0f);
    settings.setMachineSelection(7);
    settings.setPaperX(200.0f);
    settings.setLastSelectedPaletteForID(3, QStringLiteral("P1"));
    QSettings raw = rawStore();
    raw.setValue("plotterVersion", 4);
    raw.sync();
    SignalLog log(&settings);
    rv::test::MessageCapture messages;

    settings.resetAll();

    EXPECT_EQ(settings.pathReorderMode(), 0);
    EXPECT_TRUE(settings.groupByColor());
    // The overrides have no reset value to write. Their keys are removed, and the signal carries
    // NaN to say that no override is set.
    EXPECT_FALSE(settings.contains(QStringLiteral("v0/machine/sv85InstallBaseZOverride")));
    EXPECT_FALSE(settings.contains(QStringLiteral("v0/machine/sv85EscapeMarginOverride")));
    EXPECT_TRUE(log.entries().contains("sv85InstallBaseZOverrideChanged(nan)"));
    EXPECT_TRUE(log.entries().contains("sv85EscapeMarginOverrideChanged(nan)"));
    EXPECT_EQ(settings.machineSelection(), 7);
    EXPECT_FLOAT_EQ(settings.paperX(), 200.0f);
    EXPECT_EQ(settings.lastSelectedPaletteIDForID(3), QStringLiteral("P1"));
    EXPECT_EQ(settings.value(QStringLiteral("plotterVersion")).toInt(), 4);
    EXPECT_EQ(messages.messages().last(), QStringLiteral("Reset all settings"));
}

// On an empty store each written value differs from its absent key, so the log shows the order in
// which resetAll works.
TEST_F(JSettingsStore, ResetAllOnAnEmptyStoreWritesInItsOrder)
{
    rv::settings::JSettings settings;
    SignalLog log(&settings);
    settings.resetAll();
    const QStringList &entries = log.entries();

    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first(), QStringLiteral("unitsInMMChanged(false)"));
    EXPECT_EQ(entries.last(), QStringLiteral("plobAutoRotateChanged(true)"));
    // The pen lift passes its check because zEngage was just set to 0.
    const qsizetype engage = entries.indexOf("zEngageChanged(0)");
    // indexOf returns -1 for a missing entry, and the lookup below would then test the first entry
    // instead.
    ASSERT_GE(engage, 0);
    EXPECT_EQ(entries.at(engage + 1), QStringLiteral("penLiftChanged(5.5)"));
    const qsizetype feeds = entries.indexOf("xFeedrateChanged(8000)");
    ASSERT_GE(feeds, 0);
    // Each axis is written before the shared feedrate. The shared setter therefore finds both axes
    // at 8000 already and signals for its own key alone.
    EXPECT_EQ(entries.mid(feeds, 4),
        (QStringList {"xFeedrateChanged(8000)", "yFeedrateChanged(8000)", "xyFeedrateChanged(8000)",
            "zFeedrateChanged(10000)"}));
    // The sv85 keys are absent: nothing to remove, nothing to signal.
    EXPECT_FALSE(entries.join(' ').contains("sv85"));
    EXPECT_EQ(settings.textDataRowStart(), 1);
    EXPECT_EQ(settings.textDataRowEnd(), 1);
}

// NaN means that no override is set. Setting it removes the key, and when there is no key nothing
// is signalled, although NaN never compares equal to itself.
TEST_F(JSettingsStore, OptionalOverridesReadNaNWhenAbsentOrUnreadable)
{
    rv::settings::JSettings settings;
    SignalLog log(&settings);
    EXPECT_TRUE(std::isnan(settings.sv85InstallBaseZOverride()));

    settings.setSv85InstallBaseZOverride(std::nanf(""));
    EXPECT_TRUE(log.entries().isEmpty());

    settings.setSv85InstallBaseZOverride(12.5f);
    settings.setSv85InstallBaseZOverride(std::nanf(""));
    EXPECT_EQ(log.entries(),
        (QStringList {"sv85InstallBaseZOverrideChanged(12.5)", "sv85InstallBaseZOverrideChanged(nan)"}));
    EXPECT_FALSE(settings.contains(QStringLiteral("v0/machine/sv85InstallBaseZOverride")));

    settings.setValue(QStringLiteral("v0/machine/sv85EscapeMarginOverride"), QStringLiteral("none"));
    // Text that is not a number reads as NaN here, where a plain float setting such as the SVG
    // scale would read 0.
    EXPECT_TRUE(std::isnan(settings.sv85EscapeMarginOverride()));
}

// The loaded state follows from whether the path is empty; the test creates no file at that path.
// Each change of the path is followed by the matching loaded signal.
TEST_F(JSettingsStore, SignaturePathAlsoSignalsWhetherASignatureIsLoaded)
{
    rv::settings::JSettings settings;
    SignalLog log(&settings);
    settings.setSignaturePath(QStringLiteral("/tmp/sig.svg"));
    EXPECT_TRUE(settings.signatureLoaded());
    settings.setSignaturePath(QString());
    EXPECT_EQ(log.entries(),
        (QStringList {"signaturePathChanged(/tmp/sig.svg)", "signatureLoadedChanged(true)",
            "signaturePathChanged()", "signatureLoadedChanged(false)"}));
}

TEST_F(JSettingsStore, DialogFoldersAreStoredAsLocalFileUrls)
{
    rv::settings::JSettings settings;
    EXPECT_EQ(settings.importFilesDialogPath(), rv::settings::JSettings::documentsFolderUrl());
    EXPECT_TRUE(settings.importFilesDialogPath().isLocalFile());
    EXPECT_TRUE(settings.pictorineExportPath().isEmpty());

    // A URL without a scheme is turned into a local file URL. The form with a scheme, given again
    // below, therefore equals the stored one and is silent.
    settings.setExportFilesDialogPath(QUrl(QStringLiteral("/home/user/plots")));
    EXPECT_EQ(settings.exportFilesDialogPath(), QUrl::fromLocalFile(QStringLiteral("/home/user/plots")));
    SignalLog log(&settings);
    settings.setExportFilesDialogPath(QUrl::fromLocalFile(QStringLiteral("/home/user/plots")));
    EXPECT_TRUE(log.entries().isEmpty());
}

// The match is case-sensitive: files comes back as machine, while Files comes back as it was
// given.
TEST_F(JSettingsStore, ControlPanelTabReadsAnOldFilesTabAsMachine)
{
    rv::settings::JSettings settings;
    settings.setControlPanelCurrentTab(QStringLiteral("files"));
    EXPECT_EQ(settings.controlPanelCurrentTab(), QStringLiteral("machine"));
    settings.setControlPanelCurrentTab(QStringLiteral("Files"));
    EXPECT_EQ(settings.controlPanelCurrentTab(), QStringLiteral("Files"));
}

// While the new key is absent the old switch decides: text false gives 0 and true gives 1. Either
// way it counts as a stored setting, and reading does not create the new key.
TEST_F(JSettingsStore, PathReorderModeReadsTheLegacySwitchWithoutRewritingIt)
{
    rv::settings::JSettings settings;
    EXPECT_FALSE(settings.hasPathReorderSetting());
    settings.setValue(QStringLiteral("v0/pathReordering"), QStringLiteral("false"));
    EXPECT_EQ(settings.pathReorderMode(), 0);
    EXPECT_TRUE(settings.hasPathReorderSetting());
    settings.setValue(QStringLiteral("v0/pathReordering"), QStringLiteral("true"));
    EXPECT_EQ(settings.pathReorderMode(), 1);
    EXPECT_FALSE(settings.contains(QStringLiteral("v0/pathReorderMode")));

    settings.setPathReorderMode(2);
    // The new key wins: the old switch is still true and alone would give 1.
    EXPECT_EQ(settings.pathReorderMode(), 2);
}

// A stored false counts as present; what matters is the key and not its value. The versioned test
// ignores plotterVersion, which has no v0 prefix, and turns true with the first v0 key.
TEST_F(JSettingsStore, PresenceTestsLookAtTheStoreOnly)
{
    rv::settings::JSettings settings;
    EXPECT_FALSE(settings.hasShowControl());
    EXPECT_FALSE(settings.hasVersionedSettingsKeys());
    EXPECT_FALSE(settings.hasGroupByColorSetting());

    settings.setValue(QStringLiteral("plotterVersion"), 3);
    EXPECT_FALSE(settings.hasVersionedSettingsKeys());
    settings.setGroupByColor(false);
    EXPECT_TRUE(settings.hasGroupByColorSetting());
    EXPECT_TRUE(settings.hasVersionedSettingsKeys());
    EXPECT_FALSE(settings.hasShowControl());
    settings.setShowControl(false);
    EXPECT_TRUE(settings.hasShowControl());
}

TEST_F(JSettingsStore, InMemoryAndConstantProperties)
{
    rv::settings::JSettings settings;
    SignalLog log(&settings);
    // The flag starts as false, so this call is silent.
    settings.setUserModifiedMaterialOffset(false);
    settings.setUserModifiedMaterialOffset(true);
    settings.notifyPlacementRestored();
    EXPECT_EQ(
        log.entries(), (QStringList {"userModifiedMaterialOffsetChanged(true)", "placementRestored()"}));
    EXPECT_TRUE(settings.allKeys().isEmpty());
    // The flag belongs to one object and is not stored, so a new instance starts again with false.
    EXPECT_FALSE(rv::settings::JSettings().userModifiedMaterialOffset());

    EXPECT_FLOAT_EQ(settings.minDrawspacePercent(), 0.05f);
    EXPECT_FLOAT_EQ(settings.maxMarginPercent(), 0.475f);
    const QMetaObject &meta = rv::settings::JSettings::staticMetaObject;
    // A constant property has no change signal, so QML reads it without expecting updates.
    EXPECT_TRUE(meta.property(meta.indexOfProperty("minDrawspacePercent")).isConstant());
    EXPECT_TRUE(meta.property(meta.indexOfProperty("maxMarginPercent")).isConstant());
}

// Numbers 0 and 7 lie outside the pens: writing them stores and signals nothing, and reading 7
// gives the same grey as pen 1, which has no stored colour.
TEST_F(JSettingsStore, PenColorsByNumber)
{
    rv::settings::JSettings settings;
    SignalLog log(&settings);
    settings.setPenColor(3, QStringLiteral("#FF0000"));
    settings.setPenColor(0, QStringLiteral("#00FF00"));
    settings.setPenColor(7, QStringLiteral("#00FF00"));
    EXPECT_EQ(log.entries(), QStringList {"pen3ColorChanged(#FF0000)"});
    EXPECT_EQ(settings.penColor(3), QStringLiteral("#FF0000"));
    EXPECT_EQ(settings.penColor(1), QStringLiteral("#888888"));
    EXPECT_EQ(settings.penColor(7), QStringLiteral("#888888"));
}

// The snapshot takes each field from the settings, so the font name that a bare TextRenderSettings
// starts with does not show up in it.
TEST_F(JSettingsStore, TextRenderSnapshotCopiesTheTextSettings)
{
    EXPECT_EQ(rv::settings::TextRenderSettings().fontSelection, "PlumoSpeculation");

    rv::settings::JSettings settings;
    rv::settings::TextRenderSettings fresh = settings.textRenderSettings();
    EXPECT_EQ(fresh.fontSelection, "");  // no font chosen: the text bridge uses its default face
    EXPECT_EQ(fresh.csvPreflightWindow, 25);

    settings.setTextFontSelection(QStringLiteral("Zürich Script"));
    settings.setTextLetterSpacing(120);
    settings.setTextBreakPolicy(2);
    settings.setTextDefectScrunch(7);
    settings.setTextDataRowEnd(9);
    settings.setTextCsvFilePath(QStringLiteral("/data/list.csv"));
    settings.setCsvPreviewCardOpen(true);
    settings.setTextStripWhitespace(false);
    const rv::settings::TextRenderSettings snapshot = settings.textRenderSettings();
    // Strings arrive as UTF-8, where the u with two dots takes two bytes. The escape ends at the r
    // because that is no hex digit; a letter from a to f there would be read as part of it.
    EXPECT_EQ(snapshot.fontSelection, "Z\xc3\xbcrich Script");
    EXPECT_EQ(snapshot.letterSpacing, 120);
    EXPECT_EQ(snapshot.breakPolicy, 2);
    EXPECT_EQ(snapshot.defectScrunch, 7);
    // Not set in this test, so the snapshot carries the default.
    EXPECT_EQ(snapshot.defectLeading, 20);
    EXPECT_EQ(snapshot.dataRowEnd, 9);
    EXPECT_EQ(snapshot.csvFilePath, "/data/list.csv");
    EXPECT_TRUE(snapshot.csvPreviewCardOpen);
    EXPECT_FALSE(snapshot.stripWhitespace);
    EXPECT_EQ(snapshot.mergeRowNumber, 1);
    EXPECT_DOUBLE_EQ(snapshot.signatureScale, 1.5);
}

// The folder path ends with a slash, so a file name can be appended as it is.
TEST_F(JSettingsStore, CustomFilesLiveInTheApplicationDataFolder)
{
    const QString folder = rv::settings::JSettings::customFolderPath();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Rivvel/Rivvel Vantor/custom/"))) << folder.toStdString();
    EXPECT_EQ(
        rv::settings::JSettings::customFilePath(QStringLiteral("a.svg")), folder + QStringLiteral("a.svg"));
}

TEST_F(JSettingsStore, LockWithoutALiveOwnerIsClearedAtStartAndOneWithAnOwnerKept)
{
    // Runs a short command to get a process number whose owner has ended by the time the cases use
    // it.
    QProcess finished;
    finished.start(QStringLiteral("true"), {});
    ASSERT_TRUE(finished.waitForStarted());
    // Read before waitForFinished, because QProcess reports 0 once the process is over.
    const qint64 gone = finished.processId();
    ASSERT_TRUE(finished.waitForFinished());
    // Builds the three lines of a lock file: process number, application name and host name.
    const auto owner = [](qint64 pid, const QString &host) {
        return QByteArray::number(pid) + "\nRivvel Vantor\n" + host.toUtf8() + "\n";
    };
    const QString thisHost = QSysInfo::machineHostName();
    struct Case
    {
        const char *what;
        QByteArray content;
        bool kept;
    };
    // A lock goes when it names no readable owner or a local process that has ended. It stays
    // while its process, here this test itself, is alive. It also stays when it names another
    // host, because a process number from there says nothing about the processes here.
    const Case cases[] = {
        {"empty, left by a kill before it was filled", QByteArray(), false},
        {"unreadable", QByteArray("\x01\x02garbage"), false},
        {"owner process gone", owner(gone, thisHost), false},
        {"owner alive", owner(::getpid(), thisHost), true},
        {"owner on another host", owner(gone, thisHost + QStringLiteral("-other")), true},
    };
    // A temporary instance supplies the file name. The lock lies beside the settings file.
    const QString lockPath = rv::settings::JSettings().fileName() + QStringLiteral(".lock");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rv::test::writeFileBytes(lockPath, c.content);
        QFile lock(lockPath);
        // The time of a file can only be set while it is open. This gives the lock an age of one
        // second before the constructor below looks at it.
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            lock.setFileTime(QDateTime::currentDateTime().addSecs(-1), QFileDevice::FileModificationTime));
        lock.close();
        // The check of the lock happens during construction; no other call is needed before the
        // file is tested.
        rv::settings::JSettings settings;
        EXPECT_EQ(QFile::exists(lockPath), c.kept);
        if (!c.kept) {
            // sync takes the same lock to write, so its success shows that the way is free. With a
            // kept lock this step is left out.
            settings.setValue(QStringLiteral("probe"), 1);
            settings.sync();
            EXPECT_EQ(settings.status(), QSettings::NoError);
        }
        // Clears away a kept lock so that the next case starts with its own.
        QFile::remove(lockPath);
    }
}

}  // namespace
