import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi
import "document/BlockingErrorText.js" as BlockingErrorText

ApplicationWindow {
    id: root

    readonly property bool machineCanHome: App.plotterConfig ? App.plotterConfig.canHome : false

    // The open document names the window, as on every desktop.
    title: documentLoaded ? qsTr("%1 — Rivvel Vantor").arg(LocalPath.fileName(App.svgConverter.loadedFileString))
                          : "Rivvel Vantor"
    width: 1280
    height: 800
    minimumWidth: 800
    minimumHeight: 600
    visible: true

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
    readonly property bool layoutHistoryAvailable: App.layoutHistory !== null
    // A focused text field undoes its own typing, and the template editor has its own history.
    readonly property bool layoutUndoAllowed: {
        const item = activeFocusItem
        const fieldHasOwnUndo = item !== null && item.canUndo !== undefined && item.readOnly !== true
        const editorOpen = App.modalRegistry !== null
                           && App.modalRegistry.hasEditorSession
        return !fieldHasOwnUndo && !editorOpen
    }

    Action {
        id: undoLayoutAction
        objectName: "undoLayoutAction"
        text: root.layoutHistoryAvailable && App.layoutHistory.canUndo
              ? qsTr("Undo %1").arg(App.layoutHistory.undoText) : qsTr("Undo")
        shortcut: StandardKey.Undo
        enabled: root.layoutHistoryAvailable && App.layoutHistory.canUndo && root.layoutUndoAllowed
        onTriggered: App.layoutHistory.undo()
    }

    Action {
        id: redoLayoutAction
        objectName: "redoLayoutAction"
        text: root.layoutHistoryAvailable && App.layoutHistory.canRedo
              ? qsTr("Redo %1").arg(App.layoutHistory.redoText) : qsTr("Redo")
        shortcut: StandardKey.Redo
        enabled: root.layoutHistoryAvailable && App.layoutHistory.canRedo && root.layoutUndoAllowed
        onTriggered: App.layoutHistory.redo()
    }
    // ---- end of layout undo ----

    // A project bundle named on the command line, as a "file://" URL text;
    // the project manager's two-phase load takes it.
    function loadProjectFromStartup(fileUrl) {
        openProject(fileUrl)
    }

    // ---- Preparation area: toolset changes stop mattering once the window closes ----
    onClosing: close => {
        // The template editor asks about its changes before anything else.
        const editor = templateEditorHost.editorWindow
        if (editor && editor.visible && !editor.closeForQuit()) {
            close.accepted = false
            return
        }
        if (root.holdQuitForUnsavedWork()) {
            close.accepted = false
            return
        }
        const prepare = mainViews.viewItem("prepare")
        if (prepare)
            prepare.shuttingDown = true
    }
    // ---- end of the preparation area ----

    // What isn't on screen at start is made once the window has been drawn.
    Connections {
        id: firstFrame

        target: root

        function onFrameSwapped() {
            firstFrame.enabled = false
            mainViews.loadHiddenViews(() => Qt.callLater(() => imageToolHost.toolWindow()))
        }
    }

    function showToast(text, durationMs) {
        toast.show(text, durationMs)
    }

    // Closes the rich tooltips open in the main window.
    signal closeRichToolTips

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
        onOpen: (kind, args) => root.openNow(kind, args)
    }

    function openNow(kind, args) {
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
        } else if (kind === "mergeCsv" && vantorQueue) {
            vantorQueue.enqueueCsvOnly(args[0], args[1], args[2], args[3], 1)
        } else if (kind === "mergePackage" && vantorQueue) {
            vantorQueue.enqueueMergePackage(args[0], args[1], args[2], args[3], args[4], args[5], args[6],
                                            args[7], args[8], args[9], args[10], 1)
        }
    }

    function openSupportBundleDialog() {
        supportBundleSave.open()
    }

    menuBar: JMainMenuBar {
        id: mainMenuBar
        window: root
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
        templateEditorAvailable: root.templateEditorAvailable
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
        window: root
        openRoute: openRoute
        views: mainViews
        recentFiles: recentFiles
        projects: projectDialogs
    }
    // ---- end of opening documents ----

    // ---- the project: its save, the unsaved-work questions and its open ----
    JProjectDialogs {
        id: projectDialogs
        window: root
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
    readonly property bool documentLoaded: App.svgConverter !== null
                                           && App.svgConverter.fileCount > 0
    // Reloading every page is offered for a batch of files only.
    readonly property bool fileBatchOpen: documentLoaded
                                          && App.svgConverter.documentMode === App.svgConverter.documentModeFileBatch()
    readonly property string blockingKind: documentLoaded && App.svgConverter.blockingErrorKind !== "None"
                                           ? App.svgConverter.blockingErrorKind : ""

    // The one way to the save: the menu, Ctrl+Return and the popped-out
    // preview's button. While the document is blocked the action carries the
    // reason in its texts.
    Action {
        id: processAndSaveAction
        objectName: "processAndSaveAction"
        readonly property string toolTip: root.blockingKind !== ""
            ? BlockingErrorText.tooltip(root.blockingKind, App.svgConverter.blockingErrorMessage)
            : qsTr("Create G-Code for plotter from loaded input file and current settings.\nShortcut: %1")
                  .arg(ShortcutText.text("Ctrl+Return"))
        text: root.blockingKind !== "" ? BlockingErrorText.buttonLabel(root.blockingKind) : "PROCESS AND SAVE"
        enabled: root.documentLoaded && App.svgConverter.canGenerate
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
        window: root
        toastHeight: toast.visible ? toast.height + 20 : 0
        previewRenderer: root.previewRenderer
    }
    // ---- end of the G-code save ----

    // ---- Plotter control and link notices ----
    property alias selectUploadAfterListing: plotterDialogs.selectUploadAfterListing

    function openUploadFilePicker() {
        plotterDialogs.openUploadFilePicker()
    }

    JPlotterDialogs {
        id: plotterDialogs
        window: root
        onToastRequested: text => root.showToast(text)
    }
    // ---- end of plotter control ----

    // ---- Job queue: its toasts and questions, and generating for an upload ----
    readonly property RvVantorJobQueue vantorQueue: App.vantorJobQueue

    function openQueueUnplottedDialog() {
        queueDialogs.openUnplottedDialog()
    }

    JQueueDialogs {
        id: queueDialogs
        window: root
        onBatchGenerationRequested: (fileCount, skipEmpty) => generationDialogs.runQueueBatch(fileCount, skipEmpty)
    }

    // Generating and uploading in one go: the generated file (or each file
    // of a batch) becomes a queued upload.
    readonly property bool uploadOffered: vantorQueue !== null && vantorQueue.canAcceptUserUpload
                                          && App.settings.showControl && !App.modalRegistry.hasEditorSession
                                          && processAndSaveAction.enabled

    Action {
        id: generateAndUploadAction
        objectName: "generateAndUploadAction"
        text: qsTr("Generate G-Code and Upload")
        enabled: root.uploadOffered && App.svgConverter.fileCount === 1
        onTriggered: generationDialogs.generateAndUpload(false)
    }

    Action {
        id: generateBatchAndUploadAction
        objectName: "generateBatchAndUploadAction"
        text: qsTr("Generate Batch and Upload")
        enabled: root.uploadOffered && App.svgConverter.fileCount > 1
        onTriggered: generationDialogs.generateAndUpload(true)
    }

    // ---- end of the job queue ----

    // Failed saves, each with a message that names the file and the cause.
    JFailedSaveMessages {
        window: root
    }

    // A change of machine brings its paper, material and palette defaults.
    JMachineDefaults {
        window: root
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
                onRelaunchRequested: root.relaunchForNewScale()
                onTemplateEditorRequested: root.openTemplateEditor()
                onSupportBundleRequested: root.openSupportBundleDialog()
                onOpenDocumentRequested: path => root.openDocument(path, false)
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
        window: root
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
        window: root
    }

    // ---- Template editor ----
    // Whether this build offers the template editor; tests turn it off.
    property bool templateEditorAvailable: FeatureLevel.templateEditor
    readonly property var templateEditorWindow: templateEditorHost.editorWindow

    function openTemplateEditor() {
        templateEditorHost.open()
    }

    JTemplateEditorHost {
        id: templateEditorHost
        window: root
        available: root.templateEditorAvailable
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
