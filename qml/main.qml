import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi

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

    // ---- Start-up: the window first, its contents right after ----
    // The first frame shows the bare window. Its contents are read in the
    // background and made right after that frame, or at once when something
    // needs them first: a call from outside, a request handed to the
    // program, the user's first key or click.
    readonly property bool contentsMade: contentsLoader.status === Loader.Ready
                                         && contentsLoader.item.viewsAndPreviewMade

    function completeWindow() {
        contentsLoader.asynchronous = false
        if (contentsLoader.item)
            contentsLoader.item.completeContents()
    }

    // The contents, finished first if they are still being made.
    function contentsNow() {
        completeWindow()
        return contentsLoader.item
    }

    menuBar: mainMenuBar

    Loader {
        id: contentsLoader
        objectName: "mainWindowContents"
        anchors.fill: parent
        asynchronous: true

        Component.onCompleted: {
            JMainWindowHandle.window = root
            source = "shell/JMainWindowContents.qml"
        }
    }

    Connections {
        id: startFrames

        target: root

        // Set in the frame that first draws every content, read when it is out.
        property bool completeFrameSynced: false

        function onAfterAnimating() {
            startFrames.completeFrameSynced = root.contentsMade
        }

        function onFrameSwapped() {
            if (!startFrames.completeFrameSynced) {
                root.completeWindow()
                return
            }
            startFrames.enabled = false
            console.info("Window complete")
            contentsLoader.item.loadHiddenParts()
        }
    }
    // ---- end of start-up ----

    // ---- What the rest of the program and the tests ask of the window ----
    readonly property var mainMenuBar: contentsLoader.item ? contentsLoader.item.mainMenuBar : null
    readonly property var mainViews: contentsLoader.item ? contentsLoader.item.mainViews : null
    readonly property var previewHost: contentsLoader.item ? contentsLoader.item.previewHost : null
    readonly property var openRoute: contentsLoader.item ? contentsLoader.item.openRoute : null
    readonly property var recentFiles: contentsLoader.item ? contentsLoader.item.recentFiles : null
    readonly property var documentDialogs: contentsLoader.item ? contentsLoader.item.documentDialogs : null
    readonly property var projectDialogs: contentsLoader.item ? contentsLoader.item.projectDialogs : null
    readonly property var generationDialogs: contentsLoader.item ? contentsLoader.item.generationDialogs : null
    readonly property var plotterDialogs: contentsLoader.item ? contentsLoader.item.plotterDialogs : null
    readonly property var queueDialogs: contentsLoader.item ? contentsLoader.item.queueDialogs : null
    readonly property var imageToolHost: contentsLoader.item ? contentsLoader.item.imageToolHost : null
    readonly property var templateEditorHost: contentsLoader.item ? contentsLoader.item.templateEditorHost : null
    readonly property var toast: contentsLoader.item ? contentsLoader.item.toast : null
    readonly property var messageDialog: contentsLoader.item ? contentsLoader.item.messageDialog : null
    readonly property var processAndSaveAction: contentsLoader.item ? contentsLoader.item.processAndSaveAction
                                                                    : null
    readonly property var generateAndUploadAction: contentsLoader.item
                                                   ? contentsLoader.item.generateAndUploadAction : null
    readonly property var generateBatchAndUploadAction: contentsLoader.item
                                                        ? contentsLoader.item.generateBatchAndUploadAction : null
    readonly property var undoLayoutAction: contentsLoader.item ? contentsLoader.item.undoLayoutAction : null
    readonly property var redoLayoutAction: contentsLoader.item ? contentsLoader.item.redoLayoutAction : null

    // A document named on the command line, exactly as it was given.
    function loadFileFromStartup(filePath) {
        contentsNow().loadFileFromStartup(filePath)
    }

    // One document as the only page, listed under Open Recent when `remember` is set.
    function openDocument(pathOrUrl, remember) {
        contentsNow().openDocument(pathOrUrl, remember)
    }

    // Several documents at once become a file batch, one page each.
    function openDocuments(pathsOrUrls) {
        contentsNow().openDocuments(pathsOrUrls)
    }

    // A project bundle named on the command line, as a "file://" URL text;
    // the project manager's two-phase load takes it.
    function loadProjectFromStartup(fileUrl) {
        contentsNow().loadProjectFromStartup(fileUrl)
    }

    function openRecentFile(index) {
        contentsNow().openRecentFile(index)
    }

    function openNow(kind, args) {
        contentsNow().openNow(kind, args)
    }

    function showToast(text, durationMs) {
        contentsNow().showToast(text, durationMs)
    }

    function showMessage(title, text) {
        contentsNow().showMessage(title, text)
    }

    // Closes the rich tooltips open in the main window.
    signal closeRichToolTips

    function openPlotterSetupWizard() {
        contentsNow().openPlotterSetupWizard()
    }

    function relaunchForNewScale() {
        contentsNow().relaunchForNewScale()
    }

    function openSupportBundleDialog() {
        contentsNow().openSupportBundleDialog()
    }

    function holdQuitForUnsavedWork() {
        return contentsNow().holdQuitForUnsavedWork()
    }

    function openProject(fileUrl) {
        contentsNow().openProject(fileUrl)
    }

    function openUploadFilePicker() {
        contentsNow().openUploadFilePicker()
    }

    function openQueueUnplottedDialog() {
        contentsNow().openQueueUnplottedDialog()
    }

    // Paths that hold images go to the image tool; true when they were images.
    function openImages(paths) {
        return contentsNow().openImages(paths)
    }

    function openPictorineResult(filePath) {
        contentsNow().openPictorineResult(filePath)
    }

    function openTemplateEditor() {
        contentsNow().openTemplateEditor()
    }
    // ---- end of what is asked of the window ----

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
    // ---- end of layout undo ----

    onClosing: close => {
        if (!contentsNow().allowClose())
            close.accepted = false
    }

    // ---- G-code save ----
    readonly property bool documentLoaded: App.svgConverter !== null
                                           && App.svgConverter.fileCount > 0
    // Reloading every page is offered for a batch of files only.
    readonly property bool fileBatchOpen: documentLoaded
                                          && App.svgConverter.documentMode === App.svgConverter.documentModeFileBatch()
    readonly property string blockingKind: documentLoaded && App.svgConverter.blockingErrorKind !== "None"
                                           ? App.svgConverter.blockingErrorKind : ""
    // ---- end of the G-code save ----

    // ---- Plotter control ----
    // The machine panel asks the window; the plotter dialogs keep it in step.
    property bool selectUploadAfterListing: false
    // ---- end of plotter control ----

    // ---- Job queue ----
    readonly property RvVantorJobQueue vantorQueue: App.vantorJobQueue
    readonly property bool uploadOffered: contentsLoader.item ? contentsLoader.item.uploadOffered : false
    // ---- end of the job queue ----

    // ---- Preview ----
    readonly property Item previewView: contentsLoader.item ? contentsLoader.item.previewView : null
    readonly property BezierRenderer previewRenderer: contentsLoader.item ? contentsLoader.item.previewRenderer : null
    // ---- end of the preview ----

    // ---- Template editor ----
    // Whether this build offers the template editor; tests turn it off.
    property bool templateEditorAvailable: FeatureLevel.templateEditor
    readonly property var templateEditorWindow: contentsLoader.item ? contentsLoader.item.templateEditorWindow : null
    // ---- end of the template editor ----
}
