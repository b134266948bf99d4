import QtQuick
import QtQuick.Dialogs
import RivvelVantor
import RivvelVantorUi

// One file per open page in a folder the user picks, as G-code ("gcode") or
// as a rendered export ("svg", "plob"): page after page becomes active, gets
// its file name and is generated or rendered; the next page starts when the
// previous file is written.
Item {
    id: batch

    // Collaborators, the application's (App) unless a host sets them.
    property SvgConverter converter: App.svgConverter
    property JSettings appSettings: App.settings
    property LoadProgressHelper progress: App.loadProgress
    property RvModalRegistry registry: App.modalRegistry
    property RvVantorJobQueue queue: App.vantorJobQueue

    property string format: "gcode"
    readonly property bool exporting: format !== "gcode"
    readonly property string formatName: format === "gcode" ? qsTr("G-code") : format === "svg" ? qsTr("SVG")
                                                                                                  : qsTr("Plob")
    readonly property bool running: pageIndex >= 0
    property string folder: ""
    property int pageIndex: -1
    // The page's run waits on the converter's trigger.
    property bool waiting: false
    property int activeBefore: -1
    // The files the run wrote, in page order.
    property var writtenFiles: []
    readonly property int written: writtenFiles.length
    property int withoutDrawing: 0
    // The numbers of the pages (of a merge: the CSV rows) that drew nothing, in order.
    property var withoutDrawingNumbers: []
    // The pages of the run, counted when it starts.
    property int pageTotal: 0
    // Pages without anything to draw get no file; for one run, set before run().
    property bool skipEmpty: false
    // An export names the page's file only while it is written: the page
    // keeps the G-code output it had.
    property string pageOutputBefore: ""

    // Every page done: `count` files written, `emptyPages` pages drew nothing and got none (G-code only).
    signal finished(int count, int emptyPages)
    // Stopped before the last page; `reason` is empty when the user cancelled.
    signal stopped(string reason)

    // What a finished run saved: `count` files in the folder.
    function savedText(count) {
        return count === 1 ? qsTr("1 %1 file saved to %2").arg(formatName).arg(folder)
                           : qsTr("%1 %2 files saved to %3").arg(count).arg(formatName).arg(folder)
    }

    // After a stop: which files the run wrote before it, and that the rest
    // were not; empty when it wrote none.
    function savedBeforeStop() {
        if (written === 0)
            return ""
        const saved = written === 1
            ? qsTr("1 of the %1 %2 files was saved to %3 before the batch stopped").arg(pageTotal).arg(formatName).arg(folder)
            : qsTr("%1 of the %2 %3 files were saved to %4 before the batch stopped")
                  .arg(written).arg(pageTotal).arg(formatName).arg(folder)
        const rest = pageTotal - written === 1 ? qsTr("the other was not") : qsTr("the others were not")
        return qsTr("%1; %2.").arg(saved).arg(rest)
    }

    // Which pages drew nothing and got no file: a merge names its CSV rows,
    // as its setup sheet does; empty when every page drew.
    function withoutDrawingText() {
        const numbers = withoutDrawingNumbers
        if (numbers.length === 0)
            return ""
        const listed = numbers.length === 1 ? String(numbers[0])
            : qsTr("%1 and %2").arg(numbers.slice(0, -1).join(", ")).arg(numbers[numbers.length - 1])
        if (merged())
            return numbers.length === 1 ? qsTr("row %1 draws nothing and got no file").arg(listed)
                                        : qsTr("rows %1 draw nothing and got no file").arg(listed)
        return numbers.length === 1 ? qsTr("page %1 draws nothing and got no file").arg(listed)
                                    : qsTr("pages %1 draw nothing and got no file").arg(listed)
    }

    function merged() {
        return converter.documentMode === converter.documentModeMergeBatch()
            || converter.documentMode === converter.documentModeFlowMerge()
    }

    function start() {
        if (running || !converter || converter.fileCount < 1)
            return
        // Settings stored by earlier versions may name a queue job's own
        // folder as the last one: it goes with the job, and the files saved there along.
        const last = appSettings ? appSettings.exportFilesDialogPath.toString() : ""
        if (last !== "" && !(queue && queue.keepsPath(LocalPath.fromUrl(last))))
            folderDialog.currentFolder = appSettings.exportFilesDialogPath
        folderDialog.open()
    }

    // The page's file: its document's name, the page's batch suffix, the format's ending.
    function outputPathFor(index) {
        const source = LocalPath.fromUrl(converter.inputFile)
        let base = source.substring(source.lastIndexOf("/") + 1)
        const dot = base.lastIndexOf(".")
        if (dot > 0)
            base = base.substring(0, dot)
        base = converter.fileNameTag(base)
        return folder + "/" + (base !== "" ? base : "page") + converter.batchPageSuffix(index)
            + converter.exportFileSuffix(format)
    }

    // The pages' files in page order. Visiting each page is what gives its
    // name, so the page shown before is made active again.
    function outputPaths() {
        const before = converter.activeFileIndex
        const paths = []
        for (let i = 0; i < converter.fileCount; ++i) {
            converter.activeFileIndex = i
            paths.push(outputPathFor(i))
        }
        converter.activeFileIndex = before
        return paths
    }

    // Why the run can't give every page a file of its own: two pages named
    // alike would leave one file, the later page's; empty when none are.
    function sharedNameProblem(paths) {
        for (let later = 1; later < paths.length; ++later) {
            const first = paths.indexOf(paths[later])
            if (first === later)
                continue
            const name = paths[later].substring(paths[later].lastIndexOf("/") + 1)
            return (merged()
                    ? qsTr("Pages %1 and %2 would both be saved as %3, the second replacing the first, so no file was saved. Choose another File Names setting in the Text tab's Merge section, or give each CSV row its own value in the first column.")
                    : qsTr("Pages %1 and %2 would both be saved as %3, the second replacing the first, so no file was saved. Rename one of the two documents and save again."))
                .arg(first + 1).arg(later + 1).arg(name)
        }
        return ""
    }

    // Flowed pages are laid out to the end before a run: every page is then
    // counted, and a text cut at the page limit is known before any of it is
    // saved cut. Null when the run may go on; else why not, empty when the
    // layout was declined while busy.
    function layOutAllPages() {
        if (converter.documentMode >= 3 && !converter.completeMatrixForGenerate()) {
            converter.refreshActiveViewAfterGeneration()
            return ""
        }
        if (!converter.canGenerate) {
            console.info(formatName, "batch refused:", converter.blockingErrorMessage)
            converter.refreshActiveViewAfterGeneration()
            return converter.blockingErrorMessage
        }
        return null
    }

    function prepare() {
        // Nothing of this run is written yet, whatever an earlier run wrote.
        writtenFiles = []
        const refusal = layOutAllPages()
        if (refusal !== null) {
            stopped(refusal)
            return
        }
        const paths = outputPaths()
        const problem = sharedNameProblem(paths)
        if (problem !== "") {
            console.info(formatName, "batch refused:", problem)
            stopped(problem)
            return
        }
        const existing = paths.filter(path => converter.fileExists(path))
                              .map(path => path.substring(path.lastIndexOf("/") + 1))
        if (existing.length === 0) {
            run()
            return
        }
        replaceDialog.text = existing.length === 1
            ? qsTr("%1 already exists in this folder. Replace it?").arg(existing[0])
            : qsTr("%1 of the files already exist in this folder, %2 among them. Replace them?")
                  .arg(existing.length).arg(existing[0])
        replaceDialog.open()
    }

    function run() {
        activeBefore = converter.activeFileIndex
        writtenFiles = []
        withoutDrawing = 0
        withoutDrawingNumbers = []
        pageTotal = converter.fileCount
        if (!exporting)
            converter.beginBatchSummaryPass()
        if (progress)
            progress.configureBatch(converter.fileCount)
        console.info(formatName, "batch started:", converter.fileCount, "pages",
                     skipEmpty ? "(empty ones skipped)" : "")
        generateFrom(0)
    }

    // The first page from `index` on that gets a file; the end when none does.
    // Only the active page knows whether it draws anything.
    function generateFrom(index) {
        let next = index
        for (; skipEmpty && next < converter.fileCount; ++next) {
            converter.activeFileIndex = next
            if (converter.pageHasContent(next))
                break
            console.info(formatName, "batch skipped page", next + 1, ": nothing to draw")
        }
        if (next < converter.fileCount) {
            generate(next)
            return
        }
        const count = written
        const empty = withoutDrawing
        end()
        console.info(formatName, "batch finished:", count, "files")
        finished(count, empty)
    }

    function generate(index) {
        pageIndex = index
        converter.activeFileIndex = index
        const path = outputPathFor(index)
        pageOutputBefore = converter.outputFile
        converter.outputFile = path
        if (progress) {
            progress.setBatchIndex(index)
            progress.heading = (exporting ? qsTr("Exporting: %1 (file %2 of %3)")
                                          : qsTr("Generating: %1 (file %2 of %3)"))
                .arg(path.substring(path.lastIndexOf("/") + 1)).arg(index + 1).arg(converter.fileCount)
        }
        startRun()
    }

    function startRun() {
        waiting = true
        if (exporting)
            converter.convertSvgForExportOnTimer()
        else
            converter.convertSvgOnTimer()
    }

    // The page the run waits for, made active again after another page was
    // turned to; its file name and run come with it.
    function retakePage() {
        if (running && waiting && converter.activeFileIndex !== pageIndex)
            generate(pageIndex)
    }

    function advance() {
        generateFrom(pageIndex + 1)
    }

    function end() {
        pageIndex = -1
        waiting = false
        skipEmpty = false
        if (progress)
            progress.finish()
        if (activeBefore >= 0 && activeBefore < converter.fileCount)
            converter.activeFileIndex = activeBefore
        converter.refreshActiveViewAfterGeneration()
    }

    Connections {
        target: batch.converter
        enabled: batch.running
        ignoreUnknownSignals: true

        // A page turned while the run waits (the popped-out preview stays in
        // reach of the user) would be made in its place, under its name or
        // its own earlier file. The run is put off at once and the batch's
        // page comes back once the turn is over.
        function onActiveFileIndexChanged(index) {
            if (!batch.waiting || index === batch.pageIndex)
                return
            console.info(batch.formatName, "batch took page", batch.pageIndex + 1, "back from page", index + 1)
            batch.startRun()
            Qt.callLater(batch.retakePage)
        }
        function onGcodeGenerated() {
            batch.waiting = false
            if (batch.exporting)
                return
            batch.writtenFiles = batch.writtenFiles.concat([batch.converter.outputFile])
            console.info("G-code saved:", batch.converter.outputFile)
            // The generation is still on the stack: the next page waits for it to return.
            Qt.callLater(batch.advance)
        }
        function onRenderedForExport() {
            batch.waiting = false
            if (!batch.exporting)
                return
            const path = batch.converter.outputFile
            const saved = batch.converter.writeRenderedTo(path, batch.format)
            batch.converter.outputFile = batch.pageOutputBefore
            if (!saved) {
                console.info(batch.formatName, "batch stopped at page", batch.pageIndex + 1, ": not written")
                batch.end()
                batch.stopped(batch.converter.renderedExportError())
                return
            }
            batch.writtenFiles = batch.writtenFiles.concat([path])
            console.info(batch.formatName, "saved:", path)
            Qt.callLater(batch.advance)
        }
        function onGenerationBlocked(reason) {
            batch.waiting = false
            // A page that draws nothing gets no file; the batch goes on.
            if (!batch.exporting && batch.converter.lastRunDrewNothing()) {
                batch.withoutDrawing += 1
                const row = batch.converter.snapshotMergeRowNumber(batch.pageIndex)
                const number = batch.merged() && row >= 0 ? row : batch.pageIndex + 1
                // Pages flowed from one row share its number.
                if (batch.withoutDrawingNumbers.indexOf(number) < 0)
                    batch.withoutDrawingNumbers = batch.withoutDrawingNumbers.concat([number])
                console.info(batch.formatName, "batch wrote nothing for page", batch.pageIndex + 1, ": nothing to draw")
                Qt.callLater(batch.advance)
                return
            }
            console.info(batch.formatName, "batch stopped at page", batch.pageIndex + 1, ":", reason)
            if (batch.exporting)
                batch.converter.outputFile = batch.pageOutputBefore
            batch.end()
            batch.stopped(reason)
        }
        function onGenerationCancelled() {
            batch.end()
            batch.stopped("")
        }
    }

    JFolderDialog {
        id: folderDialog
        objectName: batch.objectName + "FolderDialog"
        title: qsTr("Choose folder for the %1 files...").arg(batch.formatName)

        onAccepted: {
            batch.folder = LocalPath.fromUrl(selectedFolder.toString())
            if (batch.appSettings)
                batch.appSettings.exportFilesDialogPath = selectedFolder
            batch.prepare()
        }
        onRejected: batch.stopped("")
    }

    JModalRegistration {
        target: folderDialog
        registry: batch.registry
        shownLine: batch.formatName + " batch folder dialog shown"
    }

    MessageDialog {
        id: replaceDialog
        objectName: batch.objectName + "ReplaceDialog"
        title: qsTr("Replace %1 files?").arg(batch.formatName)
        buttons: MessageDialog.Yes | MessageDialog.No
        onAccepted: batch.run()
        onRejected: batch.stopped("")
    }
}
