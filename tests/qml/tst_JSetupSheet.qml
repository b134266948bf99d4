import QtCore
import QtQuick
import QtQuick.Controls
import QtTest
import RivvelVantor
import RivvelVantorUi

TestCase {
    id: testCase
    name: "JSetupSheet"
    when: windowShown
    width: 800
    height: 700

    QtObject {
        id: fakeConverter
        property int fileCount: 1
        property string outputFile: "/out/job.gcode"
        property string lastStartTime: "Thursday 2026-12-17, 12:00:00"
        property int lastNumPens: 1
        property real lastGCodeWriteDistanceMM: 1500
        property int clearedPreviews: 0
        property var revealed: []
        property var savedPdfs: []
        property string toolTime: ""
        function getGenerationErrors() { return ["Too close <edges>"] }
        function getDetailedToolList() {
            return [{ name: "Fine liner", colorName: "Black", colorHex: "#000000", colorR: 0, colorG: 0, colorB: 0,
                      distance: "1.500 m", estimatedTime: toolTime, xyFeedrateLabel: "XY Feedrate", xyFeedrate: "3000 mm/min",
                      accelerationLabel: "XY Acceleration", acceleration: "1000 mm/s²", zFeedrate: "1000 mm/min",
                      showZAccel: true, zAcceleration: "1000 mm/s²",
                      behaviorNarrative: "Hold position during all tool changes." }]
        }
        function getSortedToolOperations() {
            return [{ isToolHeader: true, installationIndex: 1, totalInstallations: 1, name: "Fine liner",
                      estimatedSeconds: 59.6, colorName: "Black", colorHex: "#000000", colorR: 0, colorG: 0, colorB: 0 },
                    { isToolHeader: false, estimatedSeconds: 59.6 }]
        }
        function toolInstallationCount() { return 1 }
        function getBatchSummaryData() { return [] }
        function getBatchToolSummary() { return [] }
        function clearPreviewImage() { clearedPreviews++ }
        function revealFile(path) { revealed.push(path) }
        function saveSetupPDF(path) { savedPdfs.push(path); return true }
        function rotationToString(r) { return "0°" }
    }

    QtObject {
        id: fakeQueue
        property bool accepts: true
        property int blockReason: 0
        property var completed: []
        property var batchItems: []
        function beginUserUpload(intent, transport) { return accepts }
        function uploadBlockReason() { return blockReason }
        function completeUserUpload(path, autoStart) { completed.push(path + ":" + autoStart) }
        function enqueueBatchUploadList(items, transport) { batchItems = items; return items.length }
    }
    QtObject {
        id: fakeLink
        property bool serialOpen: false
        // A plotter port is listed.
        property bool usbAvailable: false
        property int opened: 0
        function initSerialConnection() { opened++ }
    }

    Component {
        id: sheetComponent
        JSetupSheet {
            converter: fakeConverter
            versions: null
            tools: null
            queue: fakeQueue
            link: fakeLink
            clipboard: null
            registry: null
            versionText: "Rivvel Vantor Software - 4.1.91"
            title: "Setup Sheet: " + fakeConverter.outputFile.substring(fakeConverter.outputFile.lastIndexOf("/") + 1)
        }
    }

    SignalSpy { id: toastSpy; signalName: "toastRequested" }

    // The sheet reads the current machine: the watercolour machine, whose tools are brushes.
    function openSheet() {
        App.plotterConfig.setMachineType(Machine.Aquellon)
        App.settings.unitsInMM = true
        const sheet = createTemporaryObject(sheetComponent, testCase)
        verify(sheet)
        toastSpy.target = sheet
        toastSpy.clear()
        sheet.open()
        tryCompare(sheet, "opened", true)
        return sheet
    }

    function test_showsTheJobAndItsOwnTexts() {
        App.settings.showControl = true
        const sheet = openSheet()
        compare(sheet.title, "Setup Sheet: job.gcode")
        compare(sheet.warnings, ["Too close <edges>"])
        compare(findChild(sheet.contentItem, "toolListHeading").text, "Brush List:")
        compare(findChild(sheet.contentItem, "penDownLine").text, "Total pen-down distance:   1.500 m")
        sheet.close()
        tryCompare(sheet, "visible", false)
        compare(fakeConverter.clearedPreviews, 1, "closing empties the stored preview")
    }

    function test_aLongToolTimeWrapsInsideItsColumn() {
        fakeConverter.toolTime = "1:26:41 (Hours, minutes, seconds) and a little more text than fits"
        const sheet = openSheet()
        const time = findChild(sheet.contentItem, "toolEstimatedTime")
        const zFeed = findChild(sheet.contentItem, "toolZFeedrate")
        verify(time.lineCount > 1, "the long time wraps")
        const timeRight = time.mapToItem(sheet.contentItem, time.width, 0).x
        const zLeft = zFeed.mapToItem(sheet.contentItem, 0, 0).x
        verify(timeRight <= zLeft, "the left column ends before the right one begins: " + timeRight + " > " + zLeft)
        sheet.close()
        tryCompare(sheet, "visible", false)
        fakeConverter.toolTime = ""
        fakeConverter.clearedPreviews = 0
    }

    function test_primaryActionRules() {
        App.settings.showControl = true
        const sheet = openSheet()
        compare(sheet.menuActions, [1, 3, 4, 5])
        sheet.chooseAction(3)
        compare(sheet.primaryAction, 0, "revealing never becomes the primary action")
        compare(fakeConverter.revealed, ["/out/job.gcode"])
        sheet.chooseAction(5)
        compare(sheet.primaryAction, 0, "nor an upload: each transport keeps its place")
        compare(sheet.menuActions, [1, 3, 4, 5])
        compare(toastSpy.count, 1)
        compare(toastSpy.signalArguments[0][0], "WiFi not configured — enter the plotter's IP address in the Machine tab.")
        sheet.chooseAction(1)
        compare(sheet.primaryAction, 1)
        compare(sheet.menuActions, [0, 3, 4, 5])
        App.settings.showControl = false
        compare(sheet.menuActions, [0, 3])
        App.settings.showControl = true
    }

    function test_singleFileUploadsQueueTheJobOrSayWhyNot() {
        App.settings.showControl = true
        let sheet = openSheet()
        fakeQueue.accepts = true
        sheet.runAction(4)
        compare(fakeQueue.completed, ["/out/job.gcode:false"])
        compare(fakeLink.opened, 0, "no plotter port: no line is opened")
        compare(toastSpy.signalArguments[0][0],
                "No plotter connected via USB. Your file is queued and will upload when a plotter connects.")
        tryCompare(sheet, "visible", false)

        fakeLink.usbAvailable = true
        sheet = openSheet()
        sheet.runAction(4)
        compare(fakeLink.opened, 1, "a listed plotter port is opened")
        tryCompare(sheet, "visible", false)
        fakeLink.usbAvailable = false

        sheet = openSheet()
        fakeQueue.accepts = false
        fakeQueue.blockReason = 1
        sheet.runAction(4)
        compare(toastSpy.signalArguments[0][0], "A job is paused — resume or cancel it before uploading.")
        fakeQueue.blockReason = 2
        sheet.runAction(4)
        compare(toastSpy.signalArguments[1][0], "An upload is already in progress.")
        verify(sheet.visible)
        fakeQueue.accepts = true
    }

    // The PDF goes where the user typed; a folder that isn't there is said and nothing is saved.
    function test_pdfSaveTakesTheTypedPath() {
        const sheet = openSheet()
        const dialog = findChild(sheet, "setupSheetPdfDialog")
        sheet.runAction(1)
        tryVerify(() => dialog.visible)
        compare(dialog.selectedFile.toString(), "file:///out/job.pdf")
        dialog.selectedFile = "file:///no-such-folder-here/sheet.pdf"
        dialog.close()
        dialog.accepted()
        const problem = findChild(dialog, "saveProblemDialog")
        tryVerify(() => problem.visible)
        compare(fakeConverter.savedPdfs, [])
        problem.close()

        const folder = StandardPaths.writableLocation(StandardPaths.TempLocation).toString()
        sheet.runAction(1)
        tryVerify(() => dialog.visible)
        dialog.selectedFile = folder + "/typed setup sheet.pdf"
        dialog.close()
        dialog.accepted()
        compare(fakeConverter.savedPdfs, [folder.replace("file://", "") + "/typed setup sheet.pdf"])
        compare(toastSpy.count, 0)
        sheet.close()
        tryCompare(sheet, "visible", false)
        fakeConverter.savedPdfs = []
        fakeConverter.clearedPreviews = 0
    }
}
