import QtQuick
import QtQuick.Dialogs
import Rivvel.Vantor 1.0
import LocalPath 1.0

// The G-code of every open page, one file per page in a folder the user
// picks: page after page becomes active, gets its file name and is
// generated; the next page starts when the previous program is written.
Item {
    id: batch
    objectName: "gcodeBatch"

    // Collaborators, the application's context properties unless a host sets them.
    property var converter: typeof svgConverter !== "undefined" ? svgConverter : null
    property var appSettings: typeof Settings !== "undefined" ? Settings : null
    property var progress: typeof loadProgress !== "undefined" ? loadProgress : null
    property var registry: typeof modalRegistry !== "undefined" ? modalRegistry : null

    readonly property bool running: pageIndex >= 0
    property string folder: ""
    property int pageIndex: -1
    property int activeBefore: -1
    property int written: 0
    property int withoutDrawing: 0
    // Pages without anything to draw get no file; for one run, set before run().
    property bool skipEmpty: false

    // Every page written; `emptyPages` of them draw nothing.
    signal finished(int count, int emptyPages)
    // Stopped before the last page; `reason` is empty when the user cancelled.
    signal stopped(string reason)

    function start() {
        if (running || !converter || converter.fileCount < 1)
            return
        if (appSettings && appSettings.exportFilesDialogPath.toString() !== "")
            folderDialog.currentFolder = appSettings.exportFilesDialogPath
        folderDialog.open()
    }

    // The page's file: its document's name, the page's batch suffix, ".gcode".
    function outputPathFor(index) {
        const source = LocalPath.fromUrl(converter.inputFile)
        let base = source.substring(source.lastIndexOf("/") + 1)
        const dot = base.lastIndexOf(".")
        if (dot > 0)
            base = base.substring(0, dot)
        base = converter.fileNameTag(base)
        return folder + "/" + (base !== "" ? base : "page") + converter.batchPageSuffix(index)
            + converter.exportFileSuffix("gcode")
    }

    // Names of the pages' files that are on disk already. Visiting each page
    // is what gives its name, so the page shown before is made active again.
    function existingOutputs() {
        const before = converter.activeFileIndex
        const names = []
        for (let i = 0; i < converter.fileCount; ++i) {
            converter.activeFileIndex = i
            const path = outputPathFor(i)
            if (converter.fileExists(path))
                names.push(path.substring(path.lastIndexOf("/") + 1))
        }
        converter.activeFileIndex = before
        return names
    }

    function prepare() {
        // Flowed pages are laid out to the end first; a refusal ends here.
        if (converter.documentMode >= 3 && !converter.completeMatrixForGenerate()) {
            converter.refreshActiveViewAfterGeneration()
            stopped("")
            return
        }
        const existing = existingOutputs()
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
        written = 0
        withoutDrawing = 0
        converter.beginBatchSummaryPass()
        if (progress)
            progress.configureBatch(converter.fileCount)
        console.info("G-code batch started:", converter.fileCount, "pages", skipEmpty ? "(empty ones skipped)" : "")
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
            console.info("G-code batch skipped page", next + 1, ": nothing to draw")
        }
        if (next < converter.fileCount) {
            generate(next)
            return
        }
        const count = written
        const empty = withoutDrawing
        end()
        console.info("G-code batch finished:", count, "files")
        finished(count, empty)
    }

    function generate(index) {
        pageIndex = index
        converter.activeFileIndex = index
        const path = outputPathFor(index)
        converter.outputFile = path
        if (progress) {
            progress.setBatchIndex(index)
            progress.heading = qsTr("Generating: %1 (file %2 of %3)")
                .arg(path.substring(path.lastIndexOf("/") + 1)).arg(index + 1).arg(converter.fileCount)
        }
        converter.convertSvgOnTimer()
    }

    function advance() {
        generateFrom(pageIndex + 1)
    }

    function end() {
        pageIndex = -1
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

        function onGcodeGenerated() {
            batch.written += 1
            if (batch.converter.lastGCodeWriteDistanceMM <= 0)
                batch.withoutDrawing += 1
            console.info("G-code saved:", batch.converter.outputFile)
            // The generation is still on the stack: the next page waits for it to return.
            Qt.callLater(batch.advance)
        }
        function onGenerationBlocked(reason) {
            console.info("G-code batch stopped at page", batch.pageIndex + 1, ":", reason)
            batch.end()
            batch.stopped(reason)
        }
        function onGenerationCancelled() {
            batch.end()
            batch.stopped("")
        }
    }

    FolderDialog {
        id: folderDialog
        objectName: "gcodeBatchFolderDialog"
        title: qsTr("Choose folder for the G-code files...")

        onVisibleChanged: {
            if (!batch.registry)
                return
            if (visible) {
                batch.registry.registerModal(folderDialog, RvModalRegistry.ModalKind.UserReview)
                console.info("G-code batch folder dialog shown")
            } else {
                batch.registry.unregister(folderDialog)
            }
        }
        onAccepted: {
            batch.folder = LocalPath.fromUrl(selectedFolder.toString())
            if (batch.appSettings)
                batch.appSettings.exportFilesDialogPath = selectedFolder
            batch.prepare()
        }
        onRejected: batch.stopped("")
    }

    MessageDialog {
        id: replaceDialog
        objectName: "gcodeBatchReplaceDialog"
        title: qsTr("Replace G-code files?")
        buttons: MessageDialog.Yes | MessageDialog.No
        onAccepted: batch.run()
        onRejected: batch.stopped("")
    }
}
