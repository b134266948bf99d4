import QtQuick
import QtTest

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
        "preflightCsvErrorMessage", "preflightCsvErrorSummary", "preflightHasRun",
        "preflightSignatureBlocked", "preflightSignatureMessage", "preflightMissingFieldsMessage",
        "hasFatalMergeError", "rowRangeSetsPageCount", "maxMergeDocuments", "maxMergeRangeRows",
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
            verify(svgConverter[name] !== undefined, name)
        compare(svgConverter.maxMergeDocuments, 250)
        compare(svgConverter.maxMergeRangeRows, 250)
        compare(svgConverter.preflightCsvErrorMessage, "Data merge error: CSV file could not be loaded")
        compare(svgConverter.displayRow, 1)
        compare(svgConverter.currentPage, 0)
        compare(svgConverter.inputFile, "Unassigned")
        compare(svgConverter.textScalePercent, 100)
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
        compare(svgConverter.documentText, 0)
        probe.destroy()
    }

    function test_membersAnsweredByTheInterface() {
        compare(svgConverter.groupingIntToString(7), "Colors")
        compare(svgConverter.groupingIntToString(1), "Layers")
        compare(svgConverter.rotationToString(1), "270°")
        compare(svgConverter.rotationToString(5), "0°")
        compare(svgConverter.inputFileName(), "Unassigned")
        compare(svgConverter.documentModeSingleFile(), 0)
        compare(svgConverter.documentModeFileBatch(), 1)
        compare(svgConverter.documentModeMergeBatch(), 2)
        compare(svgConverter.documentModeFlowDocument(), 3)
        compare(svgConverter.documentModeFlowMerge(), 4)
        compare(svgConverter.hasNoOriginal(""), false)
        compare(svgConverter.getGenerationErrors(), [])
        compare(svgConverter.preflightMerge().error, "Current document has no text content to merge")
        svgConverter.beginFlowModeSettingsApply()
        svgConverter.clearFlowModeSettingsLatch()
        svgConverter.printSelectedModelInfo()
        svgConverter.templateModels()
        svgConverter.docIdsWithoutOriginal()
        svgConverter.beginBatchSummaryPass()
    }

    SignalSpy { id: modelSpy; target: svgConverter; signalName: "lamodelChanged" }
    SignalSpy { id: groupSpy; target: svgConverter; signalName: "groupChanged" }
    SignalSpy { id: groupingIntSpy; target: svgConverter; signalName: "groupingIntChanged" }

    function test_writesFromQml() {
        svgConverter.emitLamodelChanged()
        compare(modelSpy.count, 1)

        groupSpy.clear()
        groupingIntSpy.clear()
        svgConverter.groupingInt = svgConverter.groupingInt
        compare(groupSpy.count + groupingIntSpy.count, 0)
        svgConverter.group = svgConverter.group
        compare(groupSpy.count, 1)
        svgConverter.groupingInt = 2
        compare(groupingIntSpy.count, 1)
        compare(svgConverter.activeCollectionModel, svgConverter.gamodel)
        svgConverter.groupingInt = 0

        svgConverter.outputFile = "/tmp/out/job.gcode"
        compare(svgConverter.outputFileName(), "job.gcode")
        svgConverter.hasLayers = true
        compare(svgConverter.hasLayers, true)
        svgConverter.hasLayers = false
    }

    // Flowed text: outside the flow modes the matrix reads empty and navigation does nothing.
    readonly property var flowProperties: [
        "documentCount", "currentDocNumber", "currentDocPage", "currentDocPageCount",
        "currentDocPageCountExact", "estimatedDocPageCount", "overallPagePosition", "estimatedTotalPages",
        "totalPagesExact", "renderedPageCount", "backgroundWorkPending", "navFillPending", "displayedFileCount"
    ]

    function test_flowMatrixOutsideTheFlowModes() {
        for (const name of flowProperties)
            verify(!svgConverter[name], name)
        compare(svgConverter.cellRenderState(0), 0)
        svgConverter.navGoToDocument(2)
        svgConverter.navGoToDocPage(3)
        svgConverter.navDocNext()
        svgConverter.navPageNext()
        svgConverter.scheduleBackgroundRender()
        compare(svgConverter.activeFileIndex, -1)
        compare(svgConverter.seedOverridesAsVariant(), [])
        compare(svgConverter.completeMatrixForGenerate(), true)
    }

    // Signatures, fonts, reload and templates as QML reaches them.
    function test_documentSourceMembers() {
        compare(svgConverter.activeDocumentHasTemplate, false)
        compare(svgConverter.hasAppliedTemplate(0), false)
        compare(svgConverter.activeHasAppliedTemplate(), false)
        compare(svgConverter.anyHasAppliedTemplate(), false)
        compare(svgConverter.hasEffectiveSource(0), false)
        compare(svgConverter.pruneOrphanTemplateModels(), 0)
        compare(svgConverter.templateSvgFileName(), "template.svg")
        compare(svgConverter.canReloadFromDisk(0), false)
        compare(svgConverter.canReloadAllFromDisk(), false)
        svgConverter.reloadCurrentFile()
        svgConverter.reloadAllFiles()
        svgConverter.reportReloadRefusal(true)
        compare(svgConverter.getDefaultFontFace(), "PlumoSpeculation")
        compare(svgConverter.fontSelectionUnavailable(), false)
        const probe = Qt.createQmlObject(
            "import QtQml; import RivvelVantor; QtObject {"
            + " property int origin: SvgConverter.Request }", testCase)
        compare(probe.origin, 2)
        probe.destroy()
    }
}
