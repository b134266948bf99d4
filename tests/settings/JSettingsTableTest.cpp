// Walks the meta-object of JSettings against the key table written out here
// by hand: every stored property has its key, its default on an empty store,
// its value after resetAll and its change signal.
#include "settings/JSettings.h"

#include <QMetaProperty>
#include <QRect>
#include <QSettings>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "SettingsTestSupport.h"

namespace {

enum class Reset { Default, To, Kept, Removed };

struct Row
{
    const char *name;
    const char *key;  // below "v0/"
    QVariant def;  // invalid: the documents folder URL
    Reset reset = Reset::Default;
    QVariant resetValue = {};
};

QVariant s(const char *text)
{
    return QString::fromUtf8(text);
}

const QVariant kNaN = QVariant(std::nanf(""));
const QVariant kDocuments;  // resolved at run time

// clang-format off
const Row kRows[] = {
    {"unitsInMM", "view/unitsIsInMM", false},
    {"showPreviewGrid", "view/showPreviewGrid", true},
    {"paperBackgroundColor", "view/paperBackgroundColor", s("#FFFFFF")},
    {"showPreviewAxes", "view/showPreviewAxes", true},
    {"showPreviewRuler", "view/showPreviewRuler", true},
    {"showPlotter", "view/showPlotter", true},
    {"neatenMultipagePile", "view/neatenMultipagePile", false},
    {"showEggPreview3D", "view/showEggPreview3D", false, Reset::Kept},
    {"eggPreviewShape", "view/eggPreviewShape", s("sphere"), Reset::Kept},
    {"showControl", "view/showControl", false},
    {"shownControlWarning", "view/shownControlWarning", false, Reset::Kept},
    {"showWebInterface", "view/showWebInterface", false},
    {"uiScalePercent", "view/uiScalePercent", 100},
    {"importFilesDialogPath", "view/importFilesDialogPath", kDocuments, Reset::Kept},
    {"exportFilesDialogPath", "view/exportFilesDialogPath", kDocuments, Reset::Kept},
    {"pictorineExportPath", "view/pictorineExportPath", QUrl(), Reset::Kept},
    {"cardPaperOpen", "view/cardPaperOpen", false},
    {"cardArtworkOpen", "view/cardArtworkOpen", false},
    {"cardToolsOpen", "view/cardToolsOpen", false},
    {"cardSamplesOpen", "view/cardSamplesOpen", true, Reset::Kept},
    {"csvPreviewPanelWidth", "view/csvPreviewPanelWidth", 900},
    {"templateEditorGeometry", "view/templateEditorGeometry", QRect(), Reset::Kept},
    {"templateAlignReference", "view/templateAlignReference", 0, Reset::Kept},
    {"csvPreviewCardOpen", "view/csvPreviewCardOpen", false},
    {"csvPreviewPanelExpanded", "view/csvPreviewPanelExpanded", false},
    {"cardTextFontOpen", "view/cardTextFontOpen", true},
    {"controlPanelCardExpanded", "view/controlPanelCardExpanded", true, Reset::Kept},
    {"cardTextMergeOpen", "view/cardTextMergeOpen", false},
    {"cardTextDefectsOpen", "view/cardTextDefectsOpen", false},
    {"textDefectsDetailOpen", "view/textDefectsDetailOpen", false},
    {"cardTextSignatureOpen", "view/cardTextSignatureOpen", false},
    {"cardTextSpacingOpen", "view/cardTextSpacingOpen", false},
    {"textPanelCurrentTab", "view/textPanelCurrentTab", s("text")},
    {"preparePanelCurrentTab", "view/preparePanelCurrentTab", s("setup")},
    {"controlPanelCurrentTab", "view/controlPanelCurrentTab", s("machine")},
    {"showSplashScreen", "view/showSplashScreen", true},
    {"skipSplashScreen", "view/skipSplashScreen", false},
    {"showBuildFlavorIndicator", "view/showBuildFlavorIndicator", true},
    {"showTooltips", "view/showTooltips", true},
    {"skipToolsetSaveConfirmation", "view/skipToolsetSaveConfirmation", false},
    {"useSavedToolsetInPrepare", "view/useSavedToolsetInPrepare", false},
    {"skipPictorineLoadConfirmation", "view/skipPictorineLoadConfirmation", false},
    {"skipImageOpenConfirmation", "view/skipImageOpenConfirmation", false, Reset::Kept},
    {"skipCsvOpenConfirmation", "view/skipCsvOpenConfirmation", false, Reset::Kept},
    {"skipMixedFileSizesWarning", "view/skipMixedFileSizesWarning", false},
    {"alwaysDiscardToolChanges", "view/alwaysDiscardToolChanges", false},
    {"autoSwitchToTextTabOnOpen", "view/autoSwitchToTextTabOnOpen", true, Reset::Kept},
    {"enableAbsoluteZPositions", "view/enableAbsoluteZPositions", false},
    {"enableAdvancedMode", "view/enableAdvancedMode", false},
    {"illustratorDpiMode", "view/illustratorDpiMode", 0},

    {"textRenderingEnabled", "text/renderingEnabled", true},
    {"textFontSelection", "text/fontSelection", s("")},
    {"textDefaultFontSize", "text/defaultFontSize", 24.0f},
    {"textAdditionalFontsPath", "text/additionalFontsPath", s("")},
    {"textCsvFilePath", "text/csvFilePath", s("")},
    {"textDataMergeEnabled", "text/dataMergeEnabled", false},
    {"textStripWhitespace", "text/stripWhitespace", true},
    {"textPreviewMerge", "text/previewMerge", false},
    {"textDataRowStart", "text/dataRowStart", 1},
    {"textDataRowEnd", "text/dataRowEnd", 1},
    {"textDefectsEnabled", "text/defectsEnabled", false},
    {"textDefectLeading", "text/defectLeading", 20},
    {"textDefectBaseline", "text/defectBaseline", 20},
    {"textDefectIndent", "text/defectIndent", 20},
    {"textDefectKerning", "text/defectKerning", 20},
    {"textDefectLetterSize", "text/defectLetterSize", 20},
    {"textDefectScrunch", "text/defectScrunch", 20},
    {"textLetterSpacing", "text/letterSpacing", 100},
    {"textWordSpacing", "text/wordSpacing", 100},
    {"textOverflow", "text/overflow", 0},
    {"textBreakPolicy", "text/breakPolicy", 0, Reset::Kept},
    {"signaturePath", "text/signaturePath", s(""), Reset::Kept},
    {"signatureScale", "text/signatureScale", 1.5f, Reset::Kept},

    {"queuePregenerate", "vantor/queuePregenerate", true},
    {"vantorQueueAutoProcess", "vantor/autoProcess", false},
    {"vantorQueueAutoStartPlot", "vantor/autoStartPlot", false},

    {"autoConnectUsb", "networking/autoConnectUsb", true},
    {"autoRecoverUnresponsiveMachine", "networking/autoRecoverUnresponsiveMachine", false, Reset::Kept},
    {"verifyUploadChecksum", "networking/verifyUploadChecksum", false, Reset::Kept},
    {"skipSdDeleteConfirmation", "networking/skipSdDeleteConfirmation", false, Reset::Kept},
    {"offerPlotAfterUpload", "networking/offerPlotAfterUpload", true},
    {"includeSupportInfo", "diagnostics/includeSupportInfo", true, Reset::Kept},
    {"sv85InstallBaseZOverride", "machine/sv85InstallBaseZOverride", kNaN, Reset::Removed},
    {"sv85EscapeMarginOverride", "machine/sv85EscapeMarginOverride", kNaN, Reset::Removed},
    {"fileListSortMode", "sd/fileListSortMode", 0, Reset::Kept},
    {"showPlottedFiles", "sd/showPlottedFiles", true, Reset::Kept},
    {"plobOutputEnabled", "plob/outputEnabled", false},
    {"plobTargetModel", "plob/targetModel", 8},
    {"plobAutoRotate", "plob/autoRotate", true},
    {"dismissedFwVersion", "firmware/dismissedFwVersion", s("")},
    {"shownFirmwareUpdateNotice", "firmware/shownFirmwareUpdateNotice", false, Reset::Kept},
    {"preferredUploadTransport", "upload/preferredTransport", 0, Reset::Kept},
    {"fallbackHintShown", "upload/fallbackHintShown", false, Reset::Kept},
    {"discoveryHostnamePrefix", "networking/discoveryHostnamePrefix", s("tovera"), Reset::Kept},
    {"firmwareUpdatePageUrl", "firmware/updatePageUrl", s("https://www.rivvel.com/support/firmware-update"), Reset::Kept},

    {"autoAssignOnToolsetChange", "autoAssignOnToolsetChange", false},
    {"scaleToMaterial", "scaleToMaterial", false},
    {"centerOnMaterial", "centerOnMaterial", false},
    {"centerToPage", "centerToPage", false},
    {"svgScale", "svgScale", 1.0f},
    {"svgXoffset", "svgXoffset", 0.0f},
    {"svgYoffset", "svgYoffset", 0.0f},
    {"paletteXoffset", "paletteXoffset", 0.0f},
    {"paletteYoffset", "paletteYoffset", 0.0f},
    {"autoScaleAlsoCenters", "autoScaleAlsoCenters", false},
    {"useDocumentBounds", "useDocumentBounds", false},
    {"mergeBatchNamingMode", "mergeBatchNamingMode", 0},
    {"svgRotation", "svgRotation", 0},
    {"xMargin", "xMargin", 0.0f},
    {"yMargin", "yMargin", 0.0f},
    {"xMarginRight", "xMarginRight", 0.0f},
    {"yMarginBottom", "yMarginBottom", 0.0f},
    {"xMaterialOffset", "xMaterialOffset", 0.0f},
    {"yMaterialOffset", "yMaterialOffset", 0.0f},
    {"addPaletteToPaper", "addPaletteToPaper", true},
    {"refillDistance", "refillDistance", 600000.0f},
    {"zEngage", "zEngage", 0.0f},
    {"penLift", "penLift", 5.5f},
    {"zInstall", "zInstall", 5.5f},
    {"zPenUpOverPaper", "zPenUpOverPaper", 3.5f},
    {"zBlockHeight", "zBlockHeight", 3.5f},
    {"zPenDown", "zPenDown", 2.0f},
    {"zOffset", "zOffset", 0.0f},
    {"paperX", "paperX", 457.2f, Reset::Kept},
    {"paperY", "paperY", 609.6f, Reset::Kept},
    {"paperXmax", "paperXmax", 457.2f},
    {"paperYmax", "paperYmax", 609.6f},
    {"paperXmin", "paperXmin", 10.0f},
    {"paperYmin", "paperYmin", 10.0f},
    {"paperXuser", "paperXuser", 457.2f},
    {"paperYuser", "paperYuser", 609.6f},
    {"machineSelection", "machineSelection", 3, Reset::Kept},
    {"quality", "quality", 0},
    {"precision", "precision", 0.05f},
    {"splitColorFiles", "splitColorFiles", false},
    {"scaleContentsToDoc", "scaleContentsToDoc", false},
    {"useToolOffsets", "useToolOffsets", false},
    {"pathReorderMode", "pathReorderMode", 1, Reset::To, 0},
    {"connectNearbyEnds", "connectNearbyEnds", true, Reset::Kept},
    {"randomizeClosedStarts", "randomizeClosedStarts", false, Reset::Kept},
    {"hiddenLineRemoval", "hiddenLineRemoval", false, Reset::Kept},
    {"groupByColor", "groupByColor", false, Reset::To, true},
    {"allowMulticolor", "allowMulticolor", true},
    {"penDebounce", "penDebounce", false},
    {"numPens", "numPens", 6},
    {"sortByY", "sortByY", false},
    {"useCurves", "useCurves", true},
    {"splitCommands", "splitCommands", false},
    {"keepOrientation", "keepOrientation", false},
    {"noRapids", "noRapids", true},
    {"paperIndexingEnabled", "paperIndexingEnabled", false},
    {"endOfJobEject", "endOfJobEject", false},
    {"toolChangePauseBeforeInstall", "toolChangePauseBeforeInstall", false},
    {"noRapidsZ", "noRapidsZ", true},
    {"parkHeightSource", "parkHeightSource", 0, Reset::Kept},
    {"linkMargins", "linkMargins", false},
    {"xFeedrate", "xFeedrate", 8000},
    {"yFeedrate", "yFeedrate", 8000},
    {"zFeedrate", "zFeedrate", 10000},
    {"xyFeedrate", "xyFeedrate", 8000},
    {"xAccel", "xAccel", 2000},
    {"yAccel", "yAccel", 2000},
    {"plotterIP", "plotterIP", s("0.0.0.0")},
    {"plotterHostname", "plotterHostname", s("")},
    {"plotterName", "plotterName", s("")},
    {"setupWifiSsid", "setupWifiSsid", s("")},
    {"pen1Color", "pen1Color", s("#888888")},
    {"pen2Color", "pen2Color", s("#888888")},
    {"pen3Color", "pen3Color", s("#888888")},
    {"pen4Color", "pen4Color", s("#888888")},
    {"pen5Color", "pen5Color", s("#888888")},
    {"pen6Color", "pen6Color", s("#888888")},
};
// clang-format on

// Properties of JSettings that have no key of their own.
const std::set<std::string> kUnstoredProperties {
    "textDefectAmount",
    "signatureLoaded",
    "userModifiedMaterialOffset",
    "minDrawspacePercent",
    "maxMarginPercent",
    "lastSelectedToolsetNames",
    "lastSelectedPaletteIDs",
};

// Setters that are WRITE accessors only; every other setter is also a slot.
const std::set<std::string> kNonSlotSetters {
    "skipSdDeleteConfirmation", "endOfJobEject", "toolChangePauseBeforeInstall"};

QVariant expectedDefault(const Row &row)
{
    return row.def.isValid() ? row.def : QVariant(rv::settings::JSettings::documentsFolderUrl());
}

// A value other than the default that the setter accepts.
QVariant probeValue(const Row &row)
{
    const QVariant def = expectedDefault(row);
    if (row.name == std::string("uiScalePercent"))
        return 85;
    switch (def.typeId()) {
    case QMetaType::Bool:
        return !def.toBool();
    case QMetaType::Int:
        return def.toInt() + 1;
    case QMetaType::Float:
        return std::isnan(def.toFloat()) ? 2.5f : def.toFloat() + 2.5f;
    case QMetaType::QString:
        return QStringLiteral("probe");
    case QMetaType::QUrl:
        return QUrl::fromLocalFile(QStringLiteral("/tmp/probe"));
    case QMetaType::QRect:
        return QRect(1, 2, 3, 4);
    default:
        ADD_FAILURE() << "no probe for " << row.name;
        return {};
    }
}

// Float NaN never compares equal; the table uses NaN for "no override".
bool sameValue(const QVariant &actual, const QVariant &expected)
{
    if (expected.typeId() == QMetaType::Float && std::isnan(expected.toFloat()))
        return actual.typeId() == QMetaType::Float && std::isnan(actual.toFloat());
    return actual.metaType() == expected.metaType() && actual == expected;
}

std::string show(const QVariant &value)
{
    return (QString::fromLatin1(value.typeName()) + QLatin1Char(' ') + value.toString()).toStdString();
}

class JSettingsTable : public ::testing::Test
{
protected:
    void SetUp() override { rv::test::resetSettingsStores(); }

    static std::map<std::string, QMetaProperty> storedProperties()
    {
        std::map<std::string, QMetaProperty> properties;
        const QMetaObject &meta = rv::settings::JSettings::staticMetaObject;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            if (!kUnstoredProperties.count(property.name()))
                properties.emplace(property.name(), property);
        }
        return properties;
    }
};

TEST_F(JSettingsTable, MetaObjectHasExactlyTheTableProperties)
{
    const auto properties = storedProperties();
    std::set<std::string> expected;
    for (const Row &row : kRows)
        expected.insert(row.name);
    std::set<std::string> actual;
    for (const auto &[name, property] : properties)
        actual.insert(name);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(std::size(kRows), 172u);
}

TEST_F(JSettingsTable, EveryPropertyHasItsSignalAndSetter)
{
    const auto properties = storedProperties();
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(properties.count(row.name));
        const QMetaProperty &property = properties.at(row.name);
        EXPECT_TRUE(property.isWritable());
        ASSERT_TRUE(property.hasNotifySignal());
        const QMetaMethod notify = property.notifySignal();
        EXPECT_EQ(notify.name().toStdString(), std::string(row.name) + "Changed");
        ASSERT_EQ(notify.parameterCount(), 1);
        EXPECT_EQ(notify.parameterMetaType(0), property.metaType());
        // QML handlers see the argument by name.
        const QByteArray argument = row.name == std::string("preferredUploadTransport") ? "t" : "arg";
        EXPECT_EQ(notify.parameterNames().value(0), argument);

        QString setter = QString::fromLatin1(row.name);
        setter[0] = setter[0].toUpper();
        if (setter == QLatin1String("XyFeedrate"))
            setter = QStringLiteral("XYFeedrate");
        const QByteArray signature
            = "set" + setter.toLatin1() + '(' + QByteArray(property.metaType().name()) + ')';
        const bool isSlot = rv::settings::JSettings::staticMetaObject.indexOfSlot(signature) >= 0;
        EXPECT_EQ(isSlot, !kNonSlotSetters.count(row.name)) << signature.constData();
    }
}

TEST_F(JSettingsTable, EmptyStoreReadsTheDefaultsAndReadingWritesNothing)
{
    for (const int level : {rv::settings::FeatureLevel::Public, rv::settings::FeatureLevel::Dev}) {
        SCOPED_TRACE(level);
        rv::settings::JSettings settings(nullptr, level);
        for (const Row &row : kRows) {
            SCOPED_TRACE(row.name);
            const QVariant actual = settings.property(row.name);
            EXPECT_TRUE(sameValue(actual, expectedDefault(row))) << show(actual);
        }
        EXPECT_TRUE(settings.allKeys().isEmpty());
    }
}

TEST_F(JSettingsTable, EveryPropertyIsStoredUnderItsKeyAndResetAllGivesItsResetValue)
{
    rv::settings::JSettings settings(nullptr, rv::settings::FeatureLevel::Dev);
    const auto properties = storedProperties();
    // In table order, so zEngage is set before the pen lift it limits.
    for (const auto &row : kRows) {
        SCOPED_TRACE(row.name);
        const QVariant probe = probeValue(row);
        const QString key = QStringLiteral("v0/") + QString::fromLatin1(row.key);
        ASSERT_TRUE(properties.at(row.name).write(&settings, probe));
        EXPECT_TRUE(settings.contains(key));
        EXPECT_TRUE(sameValue(settings.property(row.name), probe)) << show(settings.property(row.name));
    }

    settings.resetAll();

    for (const Row &row : kRows) {
        SCOPED_TRACE(row.name);
        const QString key = QStringLiteral("v0/") + QString::fromLatin1(row.key);
        const QVariant actual = settings.property(row.name);
        switch (row.reset) {
        case Reset::Default:
            EXPECT_TRUE(sameValue(actual, expectedDefault(row))) << show(actual);
            break;
        case Reset::To:
            EXPECT_TRUE(sameValue(actual, row.resetValue)) << show(actual);
            break;
        case Reset::Kept:
            EXPECT_TRUE(sameValue(actual, probeValue(row))) << show(actual);
            break;
        case Reset::Removed:
            EXPECT_FALSE(settings.contains(key));
            break;
        }
    }
}

}  // namespace
