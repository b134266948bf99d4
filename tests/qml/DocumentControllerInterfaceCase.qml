import QtQuick
import QtTest
import RivvelVantor

// Loaded by tst_DocumentControllerInterface.qml. Reads every property of the document controller's interface and calls the
// members it answers itself, failing on any QML warning.
TestCase {
    id: testCase
    name: "DocumentControllerInterface"

    readonly property var properties: [
        "inputFile", "loadedFileString", "illustratorRescaleOffered", "illustratorRescaleAvailable",
        "illustratorRescaleApplied", "outputFile", "loadedFileWidth", "loadedFileHeight",
        "svgReloadInProgress", "camodel", "lamodel", "gamodel", "activeCollectionModel", "hasLayers",
        "group", "groupingInt", "lastGCodeWriteDistance", "lastGCodeWriteDistanceMM", "lastStartTime",
        "lastNumPens", "lastToolDists", "documentText", "isTextDocument", "hasRenderableText",
        "documentFontSize", "textOverflowScale", "textScalingActive", "textScalePercent", "preflightFieldNames", "preflightCsvColumns", "preflightMissingFields",
        "preflightCsvRowCount", "preflightMaxFutureOffset", "preflightCsvValid",
        "preflightCsvErrorMessage", "preflightCsvErrorSummary", "preflightCsvNote", "preflightHasRun",
        "preflightSignatureBlocked", "preflightSignatureMessage", "preflightMissingFieldsMessage",
        "hasFatalMergeError", "maxMergeDocuments", "maxMergeRangeRows",
        "mergeDocumentCount", "mergeDocumentCountCapped", "mergeDocumentCountLimitedByCsv",
        "mergeUnusedRowFirst", "mergeUnusedRowLast", "stepSize", "displayRow", "csvPreviewColumns",
        "csvPreviewRows", "csvPreviewTotalRows", "csvPreviewFirstRowIndex", "pageCount", "currentPage",
        "fileCount", "activeFileIndex", "documentMode", "hasPlottableContent", "blockingErrorMessage",
        "blockingErrorIsSignature", "blockingErrorKind", "warningMessages", "canGenerate",
        "artWasJustCentered"
    ]

    function init() {
        failOnWarning(/.?/)
    }

    function test_everyPropertyReads() {
        for (const name of properties)
            verify(App.svgConverter[name] !== undefined, name)
        compare(App.svgConverter.maxMergeDocuments, 250)
        compare(App.svgConverter.maxMergeRangeRows, 250)
        compare(App.svgConverter.preflightCsvErrorMessage, "Data merge error: CSV file could not be loaded")
        compare(App.svgConverter.displayRow, 1)
        compare(App.svgConverter.currentPage, 0)
        compare(App.svgConverter.inputFile, "Unassigned")
        compare(App.svgConverter.textScalePercent, 100)
    }

    function test_enumerationsAreRegistered() {
        const probe = Qt.createQmlObject(
            "import QtQml; import RivvelVantor; QtObject {"
            + " property int text: SvgConverter.TextDocument;"
            + " property int cell: SvgConverter.RenderError;"
            + " property int blocking: SvgConverter.Signature }", testCase)
        compare(probe.text, 2)
        compare(probe.cell, 4)
        compare(probe.blocking, 3)
        compare(App.svgConverter.documentText, 0)
        probe.destroy()
    }

    function test_membersAnsweredByTheInterface() {
        compare(App.svgConverter.groupingIntToString(7), "Colors")
        compare(App.svgConverter.groupingIntToString(1), "Layers")
        compare(App.svgConverter.rotationToString(1), "270°")
        compare(App.svgConverter.rotationToString(5), "0°")
        compare(App.svgConverter.inputFileName(), "Unassigned")
        compare(App.svgConverter.documentModeSingleFile(), 0)
        compare(App.svgConverter.documentModeFileBatch(), 1)
        compare(App.svgConverter.documentModeMergeBatch(), 2)
        compare(App.svgConverter.documentModeFlowDocument(), 3)
        compare(App.svgConverter.documentModeFlowMerge(), 4)
        compare(App.svgConverter.hasNoOriginal(""), false)
        compare(App.svgConverter.getGenerationErrors(), [])
        compare(App.svgConverter.preflightMerge().error, "Current document has no text content to merge")
        App.svgConverter.beginFlowModeSettingsApply()
        App.svgConverter.clearFlowModeSettingsLatch()
        App.svgConverter.printSelectedModelInfo()
        App.svgConverter.templateModels()
        App.svgConverter.docIdsWithoutOriginal()
        App.svgConverter.beginBatchSummaryPass()
    }

    SignalSpy { id: modelSpy; target: App.svgConverter; signalName: "lamodelChanged" }
    SignalSpy { id: groupSpy; target: App.svgConverter; signalName: "groupChanged" }
    SignalSpy { id: groupingIntSpy; target: App.svgConverter; signalName: "groupingIntChanged" }

    function test_writesFromQml() {
        App.svgConverter.emitLamodelChanged()
        compare(modelSpy.count, 1)

        groupSpy.clear()
        groupingIntSpy.clear()
        App.svgConverter.groupingInt = App.svgConverter.groupingInt
        compare(groupSpy.count + groupingIntSpy.count, 0)
        App.svgConverter.group = App.svgConverter.group
        compare(groupSpy.count, 1)
        App.svgConverter.groupingInt = 2
        compare(groupingIntSpy.count, 1)
        compare(App.svgConverter.activeCollectionModel, App.svgConverter.gamodel)
        App.svgConverter.groupingInt = 0

        App.svgConverter.outputFile = "/tmp/out/job.gcode"
        compare(App.svgConverter.outputFileName(), "job.gcode")
        App.svgConverter.hasLayers = true
        compare(App.svgConverter.hasLayers, true)
        App.svgConverter.hasLayers = false
    }

    // Flowed text: outside the flow modes the matrix reads empty and navigation does nothing.
    readonly property var flowProperties: [
        "documentCount", "currentDocNumber", "currentDocPage", "currentDocPageCount",
        "currentDocPageCountExact", "estimatedDocPageCount", "overallPagePosition", "estimatedTotalPages",
        "totalPagesExact", "renderedPageCount", "backgroundWorkPending", "navFillPending", "displayedFileCount"
    ]

    function test_flowMatrixOutsideTheFlowModes() {
        for (const name of flowProperties)
            verify(!App.svgConverter[name], name)
        compare(App.svgConverter.cellRenderState(0), 0)
        App.svgConverter.navGoToDocument(2)
        App.svgConverter.navGoToDocPage(3)
        App.svgConverter.navDocNext()
        App.svgConverter.navPageNext()
        App.svgConverter.scheduleBackgroundRender()
        compare(App.svgConverter.activeFileIndex, -1)
        compare(App.svgConverter.seedOverridesAsVariant(), [])
        compare(App.svgConverter.completeMatrixForGenerate(), true)
    }

    // Signatures, fonts, reload and templates as QML reaches them.
    function test_documentSourceMembers() {
        compare(App.svgConverter.activeDocumentHasTemplate, false)
        compare(App.svgConverter.hasAppliedTemplate(0), false)
        compare(App.svgConverter.activeHasAppliedTemplate(), false)
        compare(App.svgConverter.anyHasAppliedTemplate(), false)
        compare(App.svgConverter.hasEffectiveSource(0), false)
        compare(App.svgConverter.pruneOrphanTemplateModels(), 0)
        compare(App.svgConverter.templateSvgFileName(), "template.svg")
        compare(App.svgConverter.canReloadFromDisk(0), false)
        compare(App.svgConverter.canReloadAllFromDisk(), false)
        App.svgConverter.reloadCurrentFile()
        App.svgConverter.reloadAllFiles()
        App.svgConverter.reportReloadRefusal(true)
        compare(App.svgConverter.getDefaultFontFace(), "PlumoSpeculation")
        compare(App.svgConverter.fontSelectionUnavailable(), false)
        const probe = Qt.createQmlObject(
            "import QtQml; import RivvelVantor; QtObject {"
            + " property int origin: SvgConverter.Request }", testCase)
        compare(probe.origin, 2)
        probe.destroy()
    }
}
