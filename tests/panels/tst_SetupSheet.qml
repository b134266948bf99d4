import QtQuick
import QtQuick.Controls
import QtTest
import RivvelVantor
import RivvelVantorUi

// The setup sheet of a job a real document controller generated, with the
// real transport choice, the real job queue and the real link.
TestCase {
    id: testCase
    name: "SetupSheet"
    when: windowShown
    width: 800
    height: 700

    // The document controller that really generated the job: a line too
    // short to draw much, which the generation warns about, into a folder
    // of the test's own.
    property SvgConverter converter: null

    function generate() {
        App.toolLibrary.setSelectedGroupingID("" + App.toolLibrary.defaultGroupingModel.getGroupingAt(0).uuid())
        const document = documents.make()
        const drawing = scratchFolder + "/job.svg"
        verify(panelFiles.write(drawing, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                                + "viewBox=\"0 0 100 100\"><path d=\"M10 10 H18\" stroke=\"#000000\" fill=\"none\"/></svg>"))
        document.converter.loadDocuments(["file://" + drawing])
        tryCompare(document.converter, "outputFile", scratchFolder + "/job.gcode")
        compare(document.converter.convertSvg(), 0)
        verify(panelFiles.exists(scratchFolder + "/job.gcode"))
        converter = document.converter
    }

    Component {
        id: sheetComponent
        JSetupSheet {
            converter: testCase.converter
            versions: null
            tools: null
            transports: testTransports
            queue: testQueue
            link: testLink
            clipboard: null
            registry: null
            versionText: "Rivvel Vantor Software - 4.1.91"
            title: "Setup Sheet: " + converter.outputFile.substring(converter.outputFile.lastIndexOf("/") + 1)
        }
    }

    SignalSpy { id: toastSpy; signalName: "toastRequested" }

    // A sheet of an earlier case is gone: nothing of it may still be called.
    function init() {
        failOnWarning(/TypeError/)
    }

    // The sheet reads the current machine: the watercolour machine, whose tools are brushes.
    function openSheet() {
        if (!converter)
            generate()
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
        compare(sheet.warnings, ["Generated output contains very little drawing content (< 10mm)\n"])
        compare(findChild(sheet.contentItem, "toolListHeading").text, "Brush List:")
        compare(findChild(sheet.contentItem, "penDownLine").text, "Total pen-down distance:   0.008 m")
        sheet.close()
        tryCompare(sheet, "visible", false)
    }

    function test_primaryActionRules() {
        App.settings.showControl = true
        const sheet = openSheet()
        openedFolders.take()
        compare(sheet.menuActions, [1, 3, 4, 5])
        sheet.chooseAction(3)
        compare(sheet.primaryAction, 0, "revealing never becomes the primary action")
        compare(openedFolders.take(), [scratchFolder])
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

    // The link lists no plotter port here, so no line is opened, and the
    // queued job waits for a plotter; while it waits another upload is
    // refused, as paused when the machine holds.
    function test_singleFileUploadsQueueTheJobOrSayWhyNot() {
        App.settings.showControl = true
        testQueue.clearAllJobs()
        let sheet = openSheet()
        sheet.runAction(4)
        compare(testQueue.count, 1)
        compare(testQueue.activeJob.jobName, "job.gcode")
        verify(testQueue.inFlight, "the job waits for a plotter")
        verify(!testLink.serialOpen, "no plotter port: no line is opened")
        compare(toastSpy.signalArguments[0][0],
                "No plotter connected via USB. Your file is queued and will upload when a plotter connects.")
        tryCompare(sheet, "visible", false)

        sheet = openSheet()
        testLinkHold.set(true)
        sheet.runAction(4)
        compare(toastSpy.signalArguments[0][0], "A job is paused — resume or cancel it before uploading.")
        testLinkHold.set(false)
        sheet.runAction(4)
        compare(toastSpy.signalArguments[1][0], "An upload is already in progress.")
        verify(sheet.visible)
        compare(testQueue.count, 1, "nothing more was queued")
        testQueue.clearAllJobs()
    }

    // The PDF goes where the user typed; a folder that isn't there is said and nothing is saved.
    function test_pdfSaveTakesTheTypedPath() {
        const sheet = openSheet()
        const dialog = findChild(sheet, "setupSheetPdfDialog")
        sheet.runAction(1)
        tryVerify(() => dialog.visible)
        compare(dialog.selectedFile.toString(), "file://" + scratchFolder + "/job.pdf")
        dialog.selectedFile = "file:///no-such-folder-here/sheet.pdf"
        dialog.close()
        dialog.accepted()
        const problem = findChild(dialog, "saveProblemDialog")
        tryVerify(() => problem.visible)
        verify(!panelFiles.exists("/no-such-folder-here/sheet.pdf"))
        problem.close()

        const typed = scratchFolder + "/typed setup sheet.pdf"
        sheet.runAction(1)
        tryVerify(() => dialog.visible)
        dialog.selectedFile = "file://" + typed
        dialog.close()
        dialog.accepted()
        verify(panelFiles.read(typed).startsWith("%PDF"), "the sheet saved where the user typed")
        compare(toastSpy.count, 0)
        sheet.close()
        tryCompare(sheet, "visible", false)
    }
}
