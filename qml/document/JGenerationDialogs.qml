import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi

// The G-code save in the main window: the save dialog, the batch of every
// open page, the rendered exports, the setup sheet shown after a manual
// generation, and the queued upload a generation may end in.
Item {
    id: generation

    // The window whose toasts and messages these show; the setup sheet fits in it.
    required property var window
    // The room the window's toast takes below the setup sheet.
    property real toastHeight: 0
    // The job's setup sheet shows the page as this renderer has it.
    property BezierRenderer previewRenderer: null

    readonly property RvVantorJobQueue vantorQueue: App.vantorJobQueue
    // A batch the queue asked for is the queue's: no setup sheet after it.
    property bool queueBatchRunning: false

    readonly property alias generateAndSaveGCode: generateAndSaveGCode
    readonly property alias gcodeBatch: gcodeBatch
    readonly property alias renderedExportDialog: renderedExportDialog
    readonly property alias exportBatch: exportBatch
    readonly property alias setupSheet: setupSheet

    // A save answered but not yet written: its run waits on the trigger or
    // a batch goes page by page, and the event loop turns in between.
    readonly property bool saveRunning: generateAndSaveGCode.savePending || gcodeBatch.running
                                        || exportBatch.running
    // The user's own save among them, from its dialog on: the queue's jobs
    // don't generate meanwhile, or one run would be made in the other's
    // place, and a job's document opened under the dialog would be saved in
    // place of the user's.
    readonly property bool userSaveRunning: generateAndSaveGCode.answering || generateAndSaveGCode.savePending
                                            || (gcodeBatch.running && !queueBatchRunning) || exportBatch.running
    onUserSaveRunningChanged: {
        if (vantorQueue)
            vantorQueue.setWindowSaveRunning(userSaveRunning)
    }
    // A quit asked for while a save ran waits for it, so the window never
    // ends with a confirmed save unwritten; how it was asked is asked again.
    property bool quitWhenSaved: false
    property bool quitWasAppQuit: false

    // True when the window must stay open until the save ends.
    function holdQuitForRunningSave() {
        if (!saveRunning)
            return false
        if (!quitWhenSaved) {
            quitWhenSaved = true
            quitWasAppQuit = App.quitIntent !== null && App.quitIntent.quitRequested
            console.info("Quit held until the save ends")
            window.showToast(generateAndSaveGCode.savePending
                             ? qsTr("Vantor quits once the G-code is saved.")
                             : qsTr("Vantor quits once the %1 files are saved.")
                                   .arg(gcodeBatch.running ? gcodeBatch.formatName : exportBatch.formatName))
        }
        return true
    }

    // A held quit goes on after a save that wrote everything and is dropped
    // after one that didn't, whose message then stays in sight. True when
    // the window is about to go.
    function quitAfterSave(saved) {
        if (!quitWhenSaved)
            return false
        quitWhenSaved = false
        if (!saved) {
            console.info("Held quit dropped: the save did not end")
            return false
        }
        Qt.callLater(() => quitWasAppQuit ? Qt.quit() : window.close())
        return true
    }

    // Where the user's save of the document starts: its output. A queue
    // job's run leaves its own file there, in a folder that goes with the
    // job and takes what is saved there along: then the document's own
    // file, unless that is the job's too; empty when there is none.
    function proposedOutput() {
        const output = App.svgConverter.outputFile
        if (!vantorQueue || !vantorQueue.keepsPath(output))
            return output
        const own = App.svgConverter.documentOutputFile()
        return vantorQueue.keepsPath(own) ? "" : own
    }

    // Several open pages are saved together, one file per page.
    function saveLoadedDocument() {
        if (App.svgConverter.fileCount > 1)
            gcodeBatch.start()
        else
            generateAndSaveGCode.openForLoadedDocument()
    }

    // Generating and uploading in one go: the queue is told first, so that
    // the generated file (or each file of a batch) becomes a queued upload.
    function generateAndUpload(batch) {
        const transport = App.uploadTransportManager
                          && App.uploadTransportManager.resolveForUploadV2() === 1 ? 1 : 0
        const intent = batch ? RvVantorJobQueue.PendingIntent.Batch : RvVantorJobQueue.PendingIntent.SingleFile
        if (!vantorQueue.beginUserUpload(intent, transport)) {
            window.showToast(vantorQueue.uploadBlockReason() === RvVantorJobQueue.UploadBlockReason.Paused
                             ? qsTr("A job is paused — resume or cancel it before uploading.")
                             : qsTr("An upload is already in progress."))
            return
        }
        console.info("Generating for upload:", batch ? "batch" : "single file", "transport", transport)
        if (batch)
            gcodeBatch.start()
        else
            generateAndSaveGCode.openForLoadedDocument()
    }

    // A merge of several pages: every page into the folder the queue chose
    // for the job, without asking. Pages named alike would leave the job
    // another page's file under its first page's name: the job fails instead,
    // as it does when the laid-out pages can't be generated (a text cut at
    // the page limit).
    function runQueueBatch(fileCount, skipEmpty, outputFolder) {
        console.info("Queue batch generation:", fileCount, "pages")
        gcodeBatch.folder = outputFolder
        const unlaid = gcodeBatch.layOutAllPages()
        const refusal = unlaid !== null ? unlaid : gcodeBatch.sharedNameProblem(gcodeBatch.outputPaths())
        if (unlaid !== null || refusal !== "") {
            console.info("Queue batch refused:", refusal)
            vantorQueue.batchGenerationStopped(outputFolder, refusal)
            return
        }
        gcodeBatch.skipEmpty = skipEmpty
        queueBatchRunning = true
        gcodeBatch.run()
    }

    JSaveFileDialog {
        id: generateAndSaveGCode
        objectName: "generateAndSaveGCode"

        // Set while the run this dialog started has not ended, so that only
        // that run's outcome is shown (batches and the job queue report their own).
        property bool savePending: false
        // Another document opened while the dialog asked (a queue job that
        // was already loading its own): saving now would write that one's
        // program under the name chosen for the document the dialog was for.
        property bool documentReplaced: false

        // Starts at the output the document was given when it was opened.
        function openForLoadedDocument() {
            documentReplaced = false
            const output = generation.proposedOutput()
            const slash = output.lastIndexOf("/")
            if (slash > 0) {
                currentFolder = LocalPath.toUrl(output.substring(0, slash))
                selectedFile = LocalPath.toUrl(output)
            }
            open()
        }

        title: qsTr("Save G-Code")
        acceptLabel: qsTr("Save")
        nameFilters: [qsTr("G-code (*.gcode)")]
        defaultSuffix: "gcode"

        onChosen: path => {
            if (documentReplaced) {
                console.info("G-code save refused: the document was replaced while its save dialog was open")
                if (generation.vantorQueue)
                    generation.vantorQueue.cancelPendingUpload()
                generation.window.showMessage(qsTr("Can't Save G-code"),
                    qsTr("The document was replaced while the save dialog was open; the G-code was not saved."))
                return
            }
            App.svgConverter.setOutputFile(path)
            savePending = true
            // The job's setup sheet shows the page as the preview has it now.
            if (generation.previewRenderer)
                generation.previewRenderer.captureAndEncodePreview(App.svgConverter, 0, 0)
            App.svgConverter.convertSvgOnTimer()
        }
    }

    // Not closed when the queue asks for the review dialogs to go: that
    // would end the user's save unsaved without a word. The queue's jobs
    // wait for the save instead.
    JModalRegistration {
        target: generateAndSaveGCode
        shownLine: "G-code save dialog shown"
    }

    Connections {
        target: generateAndSaveGCode.answering ? App.svgConverter : null

        function onDocumentOpened() {
            generateAndSaveGCode.documentReplaced = true
        }
    }

    Connections {
        target: App.svgConverter
        enabled: generateAndSaveGCode.savePending
        ignoreUnknownSignals: true

        function onGcodeGenerated() {
            generateAndSaveGCode.savePending = false
            const output = App.svgConverter.outputFile
            const name = output.substring(output.lastIndexOf("/") + 1)
            console.info("G-code saved:", output)
            generation.window.showToast(qsTr("G-code saved to %1").arg(name))
            if (!generation.quitAfterSave(true))
                setupSheet.openAfterGeneration(false)
        }
        function onGenerationBlocked(reason) {
            generateAndSaveGCode.savePending = false
            generation.quitAfterSave(false)
            console.info("G-code save refused:", reason)
            // The reason says why; the file that was there before stays as it was.
            generation.window.showMessage(App.svgConverter.lastRunDrewNothing() ? qsTr("Nothing to Draw")
                                                                            : qsTr("Can't Save G-code"),
                                          reason)
        }
        function onGenerationCancelled() {
            generateAndSaveGCode.savePending = false
            generation.quitAfterSave(false)
        }
        // A later export trigger took the run over.
        function onRenderedForExport() {
            generateAndSaveGCode.savePending = false
            if (!generation.saveRunning)
                generation.quitAfterSave(false)
        }
    }

    JPageBatch {
        id: gcodeBatch
        objectName: "gcodeBatch"

        function finishedText(count, emptyPages) {
            return emptyPages > 0 ? qsTr("%1; %2.").arg(savedText(count)).arg(withoutDrawingText())
                                  : savedText(count)
        }

        onFinished: (count, emptyPages) => {
            // A batch the queue asked for is reported by the queue's job.
            if (generation.queueBatchRunning) {
                generation.quitAfterSave(true)
                return
            }
            generation.window.showToast(gcodeBatch.finishedText(count, emptyPages))
            if (!generation.quitAfterSave(true))
                setupSheet.openAfterGeneration(true)
        }
        onStopped: reason => {
            generation.quitAfterSave(false)
            // A cancel says nothing; a batch the queue asked for is told by its job.
            if (reason === "" || generation.queueBatchRunning)
                return
            const saved = gcodeBatch.savedBeforeStop()
            generation.window.showMessage(qsTr("Can't Save G-code"), saved === "" ? reason : reason + "\n\n" + saved)
        }
    }

    JSaveFileDialog {
        id: renderedExportDialog
        objectName: "renderedExportDialog"
        property string format: "svg"

        // Several open pages are exported together, one file per page.
        function openFor(exportFormat) {
            if (App.svgConverter.fileCount > 1) {
                exportBatch.format = exportFormat
                exportBatch.start()
                return
            }
            format = exportFormat
            title = exportFormat === "svg" ? qsTr("Save SVG as...") : qsTr("Save Plob as...")
            nameFilters = exportFormat === "svg" ? [qsTr("SVG files (*.svg)")] : [qsTr("Plot-object files (*.svg)")]
            const output = generation.proposedOutput()
            const slash = output.lastIndexOf("/")
            if (slash > 0)
                currentFolder = LocalPath.toUrl(output.substring(0, slash))
            open()
        }

        acceptLabel: qsTr("Save")
        defaultSuffix: "svg"
        onChosen: path => {
            if (!App.svgConverter.writeRenderedTo(path, format))
                generation.window.showToast(App.svgConverter.renderedExportError())
        }
    }

    JPageBatch {
        id: exportBatch
        objectName: "exportBatch"
        format: "svg"
        onFinished: count => {
            generation.window.showToast(exportBatch.savedText(count))
            generation.quitAfterSave(true)
        }
        onStopped: reason => {
            generation.quitAfterSave(false)
            if (reason === "")
                return
            const saved = exportBatch.savedBeforeStop()
            generation.window.showToast(saved === "" ? reason : reason + " " + saved)
        }
    }

    JSetupSheet {
        id: setupSheet
        parent: Overlay.overlay
        height: Math.min(implicitHeight, generation.window.height - 30 - generation.toastHeight)

        // After a manual generation: the job's sheet, or the batch's after its last page.
        function openAfterGeneration(afterBatch) {
            if (generation.queueBatchRunning || (generation.vantorQueue && generation.vantorQueue.lastGenerationWasQueueJob))
                return
            title = afterBatch ? qsTr("Batch Setup Sheet")
                               : qsTr("Setup Sheet: ") + App.svgConverter.outputFileName()
            console.info("Setup sheet shown:", title)
            open()
        }

        onToastRequested: text => generation.window.showToast(text)
        onNoFileLoaded: generation.window.showMessage(qsTr("No File Loaded"),
            qsTr("No file has been loaded for conversion. Use the OPEN button to choose a source file and try again."))
    }

    // Every generation the user ran ends as a queued upload while one is announced.
    Connections {
        target: generation.vantorQueue !== null
                && generation.vantorQueue.pendingIntent !== RvVantorJobQueue.PendingIntent.None
                ? App.svgConverter : null
        ignoreUnknownSignals: true

        function onGcodeGenerated() {
            if (!generation.vantorQueue.lastGenerationWasQueueJob)
                generation.vantorQueue.completeUserUpload(App.svgConverter.outputFile, false)
        }
        // A single file that is not generated after all must not keep the
        // announcement, which would refuse every later upload.
        function onGenerationBlocked(reason) {
            if (generation.vantorQueue.pendingIntent === RvVantorJobQueue.PendingIntent.SingleFile)
                generation.vantorQueue.cancelPendingUpload()
        }
        function onGenerationCancelled() {
            if (generation.vantorQueue.pendingIntent === RvVantorJobQueue.PendingIntent.SingleFile)
                generation.vantorQueue.cancelPendingUpload()
        }
    }

    Connections {
        target: generation.vantorQueue ? generateAndSaveGCode : null

        function onRejected() {
            generation.vantorQueue.cancelPendingUpload()
        }
    }

    Connections {
        target: generation.vantorQueue ? gcodeBatch : null

        // A batch the queue asked for ends as its job's files, or its failure.
        function onFinished(count, emptyPages) {
            const queueBatch = generation.queueBatchRunning
            if (queueBatch)
                generation.vantorQueue.batchGenerationFinished(gcodeBatch.folder, gcodeBatch.writtenFiles,
                                                               gcodeBatch.withoutDrawingText())
            generation.queueBatchRunning = false
            const uploading = generation.vantorQueue.pendingIntent === RvVantorJobQueue.PendingIntent.Batch
            generation.vantorQueue.completeBatchUpload()
            // The queue's toast of the files it did not take replaced the
            // batch's own; both are told together.
            const refused = uploading && !queueBatch ? generation.vantorQueue.batchRefusals() : ""
            if (refused !== "") {
                const saved = gcodeBatch.finishedText(count, emptyPages)
                generation.window.showToast((saved.endsWith(".") ? saved : saved + ".") + " " + refused)
            }
        }
        // Stopped by the user (folder dialog, replace prompt) or by a refusal.
        function onStopped(reason) {
            if (generation.queueBatchRunning)
                generation.vantorQueue.batchGenerationStopped(gcodeBatch.folder, reason)
            generation.queueBatchRunning = false
            if (reason === "")
                generation.vantorQueue.cancelPendingUpload()
            else
                generation.vantorQueue.completeBatchUpload()
        }
    }
}
