import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi
import "../document/BlockingErrorText.js" as BlockingErrorText

// What the main window holds: its menu bar, the views and the preview, the
// dialogs and the actions they share. The window is drawn first and this is
// read in the background and made right after its first frame; the window
// hands what is asked of it on to here.
Item {
    id: contents

    // The main window, with the state it keeps for its title and its shortcuts.
    readonly property var window: JMainWindowHandle.window

    // The parts the window's own code and its tests reach by name.
    readonly property alias mainMenuBar: mainMenuBar
    readonly property alias mainViews: mainViews
    readonly property alias previewHost: previewHost
    readonly property alias openRoute: openRoute
    readonly property alias recentFiles: recentFiles
    readonly property alias documentDialogs: documentDialogs
    readonly property alias projectDialogs: projectDialogs
    readonly property alias generationDialogs: generationDialogs
    readonly property alias plotterDialogs: plotterDialogs
    readonly property alias queueDialogs: queueDialogs
    readonly property alias imageToolHost: imageToolHost
    readonly property alias templateEditorHost: templateEditorHost
    readonly property alias toast: toast
    readonly property alias messageDialog: messageDialog
    readonly property alias processAndSaveAction: processAndSaveAction
    readonly property alias generateAndUploadAction: generateAndUploadAction
    readonly property alias generateBatchAndUploadAction: generateBatchAndUploadAction
    readonly property alias undoLayoutAction: undoLayoutAction
    readonly property alias redoLayoutAction: redoLayoutAction

    // A document named on the command line, exactly as it was given.
    function loadFileFromStartup(filePath) {
        openRoute.request("fileOpen", [filePath])
    }

    // One document as the only page, listed under Open Recent when `remember` is set.
    function openDocument(pathOrUrl, remember) {
        documentDialogs.openDocument(pathOrUrl, remember)
    }

    // Several documents at once become a file batch, one page each.
    function openDocuments(pathsOrUrls) {
        documentDialogs.openDocuments(pathsOrUrls)
    }

    // ---- Layout undo ----
    Action {
        id: undoLayoutAction
        objectName: "undoLayoutAction"
        text: contents.window.layoutHistoryAvailable && App.layoutHistory.canUndo
              ? qsTr("Undo %1").arg(App.layoutHistory.undoText) : qsTr("Undo")
        shortcut: StandardKey.Undo
        enabled: contents.window.layoutHistoryAvailable && App.layoutHistory.canUndo && contents.window.layoutUndoAllowed
        onTriggered: App.layoutHistory.undo()
    }

    Action {
        id: redoLayoutAction
        objectName: "redoLayoutAction"
        text: contents.window.layoutHistoryAvailable && App.layoutHistory.canRedo
              ? qsTr("Redo %1").arg(App.layoutHistory.redoText) : qsTr("Redo")
        shortcut: StandardKey.Redo
        enabled: contents.window.layoutHistoryAvailable && App.layoutHistory.canRedo && contents.window.layoutUndoAllowed
        onTriggered: App.layoutHistory.redo()
    }
    // ---- end of layout undo ----

    // ---- Preparation area: toolset changes stop mattering once the window closes ----
    // Whether the window may close now.
    function allowClose() {
        // The template editor asks about its changes before anything else.
        const editor = templateEditorHost.editorWindow
        if (editor && editor.visible && !editor.closeForQuit())
            return false
        if (contents.holdQuitForUnsavedWork())
            return false
        if (generationDialogs.holdQuitForRunningSave())
            return false
        const prepare = mainViews.viewItem("prepare")
        if (prepare)
            prepare.shuttingDown = true
        return true
    }
    // ---- end of the preparation area ----

    // A project bundle named on the command line, as a "file://" URL text;
    // the project manager's two-phase load takes it.
    function loadProjectFromStartup(fileUrl) {
        openProject(fileUrl)
    }

    // Whether the views on screen and the preview have arrived.
    readonly property bool viewsAndPreviewMade: mainViews.startViewsMade && previewHost.previewMade

    // Finishes the views on screen and the preview, now.
    function completeContents() {
        mainViews.completeStartViews()
        previewHost.completePreview()
    }

    // What isn't on screen at start is made once the window is complete.
    function loadHiddenParts() {
        mainViews.loadHiddenViews(() => Qt.callLater(() => imageToolHost.toolWindow()))
    }

    function showToast(text, durationMs) {
        toast.show(text, durationMs)
    }

    // The plotter setup wizard, made on first use.
    function openPlotterSetupWizard() {
        plotterDialogs.openSetupWizard()
    }

    function showMessage(title, text) {
        messageDialog.title = title
        messageDialog.text = text
        messageDialog.open()
    }

    // Restarts for a new interface scale; when the program can't start itself
    // again the user is told to do it.
    function relaunchForNewScale() {
        if (App.relaunchRequest !== null && App.relaunchRequest.arm())
            Qt.quit()
        else
            cantRestartDialog.open()
    }

    function openRecentFile(index) {
        const path = recentFiles.getRecentFilePath(index)
        if (RvOpenableTypes.isProject(path))
            loadProjectFromStartup(recentFiles.getRecentFileUrl(index).toString())
        else
            openRoute.request("fileOpen", [path])
    }

    // Every open of a document, project or merge request passes here; see
    // JDocumentOpenRoute. `openNow` carries one out once it may run.
    JDocumentOpenRoute {
        id: openRoute
        objectName: "openRoute"
        registry: App.modalRegistry
        projects: App.projectManager
        clipboardSource: App.clipboardOpener
        settings: App.settings
        isImage: path => RvOpenableTypes.isImage(path)
        onOpen: (kind, args) => contents.openNow(kind, args)
    }

    function openNow(kind, args) {
        // What an open changes must find the views and the preview there.
        completeContents()
        if (kind === "fileOpen") {
            if (!openImages(args))
                openDocument(args[0], true)
        } else if (kind === "folderOpen") {
            if (!openImages(args))
                openDocuments(args)
        } else if (kind === "clipboard") {
            openDocument(args[0], false)
        } else if (kind === "pictorine") {
            documentDialogs.fitNextLoadedDocument = true
            openDocument(LocalPath.toUrl(args[0]), true)
            mainViews.showView("prepare")
        } else if (kind === "projectOpen") {
            openProject(args[0])
        } else if (kind === "mergeCsv" && contents.window.vantorQueue) {
            contents.window.vantorQueue.enqueueCsvOnly(args[0], args[1], args[2], args[3], 1)
        } else if (kind === "mergePackage" && contents.window.vantorQueue) {
            contents.window.vantorQueue.enqueueMergePackage(args[0], args[1], args[2], args[3], args[4], args[5], args[6],
                                            args[7], args[8], args[9], args[10], 1)
        }
    }

    function openSupportBundleDialog() {
        supportBundleSave.open()
    }

    JMainMenuBar {
        id: mainMenuBar
        window: contents.window
        documents: documentDialogs
        projects: projectDialogs
        generation: generationDialogs
        plotter: plotterDialogs
        openRoute: openRoute
        recentFiles: recentFiles
        saveAction: processAndSaveAction
        uploadAction: generateAndUploadAction
        batchUploadAction: generateBatchAndUploadAction
        undoAction: undoLayoutAction
        redoAction: redoLayoutAction
        templateEditorAvailable: contents.window.templateEditorAvailable
    }

    RecentFilesMenu {
        id: recentFiles
        objectName: "recentFiles"
    }

    JSupportBundleSave {
        id: supportBundleSave
    }

    // ---- opening documents: the dialogs and what hands files over ----
    JDocumentDialogs {
        id: documentDialogs
        window: contents.window
        openRoute: openRoute
        views: mainViews
        recentFiles: recentFiles
        projects: projectDialogs
    }
    // ---- end of opening documents ----

    // ---- the project: its save, the unsaved-work questions and its open ----
    JProjectDialogs {
        id: projectDialogs
        window: contents.window
        openRoute: openRoute
    }

    function holdQuitForUnsavedWork() {
        return projectDialogs.holdQuitForUnsavedWork()
    }

    // Unsaved project work is confirmed away before another project is read.
    function openProject(fileUrl) {
        projectDialogs.openProject(fileUrl)
    }
    // ---- end of the project ----

    // ---- G-code save: the loaded document's program, written where the user says ----

    // The one way to the save: the menu, Ctrl+Return and the popped-out
    // preview's button. While the document is blocked the action carries the
    // reason in its texts.
    Action {
        id: processAndSaveAction
        objectName: "processAndSaveAction"
        readonly property string toolTip: contents.window.blockingKind !== ""
            ? BlockingErrorText.tooltip(contents.window.blockingKind, App.svgConverter.blockingErrorMessage)
            : qsTr("Create G-Code for plotter from loaded input file and current settings.\nShortcut: %1")
                  .arg(ShortcutText.text("Ctrl+Return"))
        text: contents.window.blockingKind !== "" ? BlockingErrorText.buttonLabel(contents.window.blockingKind) : "PROCESS AND SAVE"
        enabled: contents.window.documentLoaded && App.svgConverter.canGenerate
        // Several open pages are saved together, one file per page.
        onTriggered: generationDialogs.saveLoadedDocument()
    }

    // From the main window and from the popped-out preview alike.
    Shortcut {
        sequence: "Ctrl+Return"
        context: Qt.ApplicationShortcut
        enabled: processAndSaveAction.enabled
        onActivated: processAndSaveAction.trigger()
    }

    JGenerationDialogs {
        id: generationDialogs
        window: contents.window
        toastHeight: toast.visible ? toast.height + 20 : 0
        previewRenderer: contents.previewRenderer
    }
    // ---- end of the G-code save ----

    // ---- Plotter control and link notices ----
    // The window holds the flag for the machine panel, which finds it there.
    Binding {
        target: contents.window
        property: "selectUploadAfterListing"
        value: plotterDialogs.selectUploadAfterListing
    }
    Connections {
        target: contents.window
        function onSelectUploadAfterListingChanged() {
            plotterDialogs.selectUploadAfterListing = contents.window.selectUploadAfterListing
        }
    }

    function openUploadFilePicker() {
        plotterDialogs.openUploadFilePicker()
    }

    JPlotterDialogs {
        id: plotterDialogs
        window: contents.window
        onToastRequested: text => contents.showToast(text)
    }
    // ---- end of plotter control ----

    // ---- Job queue: its toasts and questions, and generating for an upload ----
    function openQueueUnplottedDialog() {
        queueDialogs.openUnplottedDialog()
    }

    JQueueDialogs {
        id: queueDialogs
        window: contents.window
        onBatchGenerationRequested: (fileCount, skipEmpty, outputFolder) => generationDialogs.runQueueBatch(fileCount, skipEmpty, outputFolder)
    }

    // Generating and uploading in one go: the generated file (or each file
    // of a batch) becomes a queued upload.
    readonly property bool uploadOffered: contents.window.vantorQueue !== null
                                          && contents.window.vantorQueue.canAcceptUserUpload
                                          && App.settings.showControl && !App.modalRegistry.hasEditorSession
                                          && processAndSaveAction.enabled

    Action {
        id: generateAndUploadAction
        objectName: "generateAndUploadAction"
        text: qsTr("Generate G-Code and Upload")
        enabled: contents.uploadOffered && App.svgConverter.fileCount === 1
        onTriggered: generationDialogs.generateAndUpload(false)
    }

    Action {
        id: generateBatchAndUploadAction
        objectName: "generateBatchAndUploadAction"
        text: qsTr("Generate Batch and Upload")
        enabled: contents.uploadOffered && App.svgConverter.fileCount > 1
        onTriggered: generationDialogs.generateAndUpload(true)
    }

    // ---- end of the job queue ----

    // Failed saves, each with a message that names the file and the cause.
    JFailedSaveMessages {
        window: contents.window
    }

    // A change of machine brings its paper, material and palette defaults.
    JMachineDefaults {
        window: contents.window
    }

    SplitView {
        id: splitView
        objectName: "mainSplit"
        anchors.fill: parent
        orientation: Qt.Horizontal

        Item {
            id: controlsColumn
            objectName: "controlsColumn"
            SplitView.preferredWidth: 560
            SplitView.minimumWidth: 420
            // A popped-out preview leaves the whole window to the controls.
            SplitView.fillWidth: previewHost.previewState === "window"

            JMainViews {
                id: mainViews
                objectName: "mainViews"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: processBar.top
                onRelaunchRequested: contents.relaunchForNewScale()
                onTemplateEditorRequested: contents.openTemplateEditor()
                onSupportBundleRequested: contents.openSupportBundleDialog()
                onOpenDocumentRequested: path => contents.openDocument(path, false)
                onUpdateWindowRequested: {
                    updateWindow.show()
                    updateWindow.raise()
                }
            }

            // The save always in sight under the views.
            JProcessBar {
                id: processBar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                saveAction: processAndSaveAction
            }
        }

        // The preview column; the preview itself lives in the preview host
        // below, here or in its own window.
        Item {
            id: previewColumn
            objectName: "previewColumn"
            SplitView.fillWidth: true
            visible: previewHost.previewState === "inline"
        }
    }

    // ---- Preview host ----
    // The preview, inline or popped out, and its render timer.
    JPreviewHost {
        id: previewHost
        column: previewColumn
        pageGrouping: App.bezierGrouping
        saveAction: processAndSaveAction
        views: mainViews
    }

    readonly property Item previewView: previewHost.previewView
    readonly property BezierRenderer previewRenderer: previewHost.previewRenderer
    // ---- end of the preview host ----

    // ---- the image tool: its window, raster images opened, its drawings loaded ----
    JImageToolHost {
        id: imageToolHost
        window: contents.window
        openRoute: openRoute
        views: mainViews
    }

    // Paths that hold images go to the image tool; true when they were images.
    function openImages(paths) {
        return imageToolHost.openImages(paths)
    }

    // The image tool saved a drawing to be opened as the document.
    function openPictorineResult(filePath) {
        imageToolHost.openPictorineResult(filePath)
    }
    // ---- end of the image tool ----

    JMessageDialog {
        id: messageDialog
        objectName: "messageDialog"
    }

    JMessageDialog {
        id: cantRestartDialog
        objectName: "cantRestartDialog"
        title: qsTr("Can't Restart Vantor")
        text: qsTr("Vantor couldn't restart itself. Quit and reopen Vantor to apply the new interface scale.")
    }

    JToast {
        id: toast
        window: contents.window
    }

    // ---- Template editor ----
    readonly property var templateEditorWindow: templateEditorHost.editorWindow

    function openTemplateEditor() {
        templateEditorHost.open()
    }

    JTemplateEditorHost {
        id: templateEditorHost
        window: contents.window
        available: contents.window.templateEditorAvailable
    }
    // ---- end of the template editor ----

    LoadingProgressDialog {
        id: loadingProgressDialog
        objectName: "loadingProgressDialog"
        progress: App.loadProgress
    }

    UpdateWindow {
        id: updateWindow
        objectName: "updateWindow"
        updater: App.versionUpdater
        opener: App.urlOpener
    }
}
