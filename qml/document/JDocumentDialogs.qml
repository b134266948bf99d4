import QtQuick
import QtQuick.Dialogs
import RivvelVantor
import RivvelVantorUi

// Opening documents in the main window: the open dialog, the reload from
// disk, the note on files of different sizes, the grouping questions, the
// question a CSV file asks, and what the file handler, the clipboard opener
// and the modal registry hand over to the window's open route.
Item {
    id: documents

    // The window whose toasts and messages these show and whose image tool takes images.
    required property var window
    // Every open takes the window's one open route.
    required property JDocumentOpenRoute openRoute
    // The views the opened document or the CSV is shown on.
    required property JMainViews views
    // Where a successful open is listed under Open Recent.
    required property RecentFilesMenu recentFiles
    // The project dialogs, whose copied project the clipboard opener refuses.
    required property var projects

    readonly property alias openDocumentDialog: openDocumentDialog
    readonly property alias reloadFromDiskDialog: reloadFromDiskDialog
    readonly property alias csvOpenDialog: csvOpenDialog

    // Set for the open whose success is listed under Open Recent.
    property string recentCandidate: ""
    // The next document opened is the image tool's drawing: turned to fit
    // the paper and centred once it is in.
    property bool fitNextLoadedDocument: false

    // Opens one document as the only page. The controller loads it on its
    // own event-loop turn; a successful open is listed under Open Recent
    // when `remember` is set (files the clipboard opener wrote are not:
    // they go when the program quits).
    function openDocument(pathOrUrl, remember) {
        if (!App.svgConverter)
            return
        recentCandidate = remember ? pathOrUrl : ""
        App.svgConverter.inputFile = pathOrUrl
    }

    // Several documents at once become a file batch, one page each.
    function openDocuments(pathsOrUrls) {
        if (!App.svgConverter)
            return
        if (pathsOrUrls.length === 1) {
            openDocument(pathsOrUrls[0], true)
            return
        }
        recentCandidate = ""
        App.svgConverter.loadDocuments(pathsOrUrls)
    }

    // Opens the dialog where the current document is.
    function chooseDocuments() {
        if (App.svgConverter && App.svgConverter.fileCount > 0) {
            const path = App.svgConverter.loadedFileString
            openDocumentDialog.currentFolder = LocalPath.toUrl(path.substring(0, path.lastIndexOf("/")))
        }
        openDocumentDialog.open()
    }

    // A text document opens on the Text view while the settings ask for it.
    function showViewForOpenedDocument() {
        const toText = App.svgConverter.isTextDocument && App.settings
                       && App.settings.autoSwitchToTextTabOnOpen
        views.showView(toText ? "text" : "prepare")
    }

    FileDialog {
        id: openDocumentDialog
        objectName: "openDocumentDialog"
        title: qsTr("Open")
        fileMode: FileDialog.OpenFiles
        nameFilters: RvOpenableTypes.openDialogNameFilters()

        onAccepted: openChosen(selectedFiles)

        function openChosen(urls) {
            const paths = []
            for (let i = 0; i < urls.length; ++i)
                paths.push(urls[i].toString())
            documents.openRoute.request(paths.length === 1 ? "fileOpen" : "folderOpen", paths)
        }
    }

    JModalRegistration {
        target: openDocumentDialog
        shownLine: "Open dialog shown"
    }

    JReloadFromDiskDialog {
        id: reloadFromDiskDialog
        converter: App.svgConverter
        projects: App.projectManager
    }

    JMixedFileSizesDialog {
        converter: App.svgConverter
        settings: App.settings
    }

    JGroupingLimitDialog {
        id: groupingLimitDialog
        objectName: "groupingLimitDialog"
        onAnswered: loadAll => App.svgConverter.onGroupingLimitResponse(loadAll)
    }

    JGroupingHardLimitDialog {
        id: groupingHardLimitDialog
        objectName: "groupingHardLimitDialog"
    }

    JCsvOpenDialog {
        id: csvOpenDialog
        // Set while the clipboard opener's refusal of the same CSV is on its way.
        property bool refusalPending: false
        settings: App.settings
        onUseForMerge: path => {
            documents.views.showView("text")
            const textView = documents.views.viewItem("text")
            if (textView)
                textView.useCsvForMerge(path)
        }
    }

    Connections {
        target: App.modalRegistry
        function onDeferredLoadReady(kind, args) {
            if (kind === "pictorine")
                documents.window.openPictorineResult(args[0])
            else
                documents.openRoute.request(kind, args)
        }
        function onDeferredLoadsDropped(count) {
            documents.window.showToast(qsTr("While the Template Editor was open, %1 files were sent to Vantor. "
                                            + "Only the last one was opened.").arg(count + 1), 6000)
        }
    }

    // Merge requests handed over by links become shop jobs of the queue.
    Connections {
        target: App.fileOpenHandler
        ignoreUnknownSignals: true

        function onMergeCsvReady(csvFilePath, autoProcess, requestedFont, jobName) {
            documents.openRoute.request("mergeCsv", [csvFilePath, autoProcess, requestedFont, jobName])
        }
        function onMergePackageReady(csvFilePath, templateFilePath, paperW, paperH, marginTop, marginRight,
                                     marginBottom, marginLeft, autoProcess, requestedFont, jobName) {
            documents.openRoute.request("mergePackage", [csvFilePath, templateFilePath, paperW, paperH, marginTop,
                                                         marginRight, marginBottom, marginLeft, autoProcess,
                                                         requestedFont, jobName])
        }
    }

    Connections {
        target: App.fileOpenHandler
        function onUrlError(message) {
            documents.window.showToast(message)
        }
        function onFileOpenRequested(filePath) {
            documents.openRoute.request("fileOpen", [filePath])
        }
        function onFolderOpenRequested(svgPaths) {
            documents.openRoute.request("folderOpen", svgPaths)
        }
        function onMixedFileTypesDropped() {
            documents.window.showMessage(qsTr("Mixed File Types"),
                                         qsTr("SVG drawings and text documents can't be opened together. "
                                              + "Drop them separately."))
        }
    }

    Connections {
        target: App.clipboardOpener
        function onOpenSvgFile(fileUrl) {
            documents.openRoute.request("clipboard", [fileUrl])
        }
        function onOpenTextFile(fileUrl) {
            documents.openRoute.request("clipboard", [fileUrl])
        }
        function onOpenImageFile(fileUrl) {
            documents.window.openImages([fileUrl])
        }
        // A CSV isn't a document; it may become the merge data instead.
        // The question stands in for the opener's refusal that follows.
        function onOpenCsvFile(url) {
            csvOpenDialog.refusalPending = true
            csvOpenDialog.ask(LocalPath.fromUrl(url))
        }
        function onClipboardEmpty() {
            documents.window.showToast(qsTr("No openable content on clipboard."))
        }
        function onParseFailed(reason) {
            // A copied project opens through the project manager instead.
            if (documents.projects.clipboardProjectRefusalPending) {
                documents.projects.clipboardProjectRefusalPending = false
                return
            }
            if (csvOpenDialog.refusalPending) {
                csvOpenDialog.refusalPending = false
                return
            }
            console.warn("Clipboard not opened:", reason)
            documents.window.showMessage(qsTr("Can't Open Clipboard"), reason)
        }
    }

    Connections {
        target: App.svgConverter
        ignoreUnknownSignals: true
        function onDocumentOpened() {
            if (documents.fitNextLoadedDocument) {
                documents.fitNextLoadedDocument = false
                App.svgConverter.svgAutoRotateToFit()
                App.svgConverter.svgAutoCenter(App.settings ? App.settings.centerToPage : false)
            }
            console.info("Document opened:", App.svgConverter.loadedFileString, "output:", App.svgConverter.outputFile,
                         "files:", App.svgConverter.fileCount)
            if (documents.recentCandidate !== "") {
                documents.recentFiles.addRecentFile(App.svgConverter.loadedFileString)
                documents.recentCandidate = ""
            }
            documents.showViewForOpenedDocument()
        }
        function onLoadError(message) {
            documents.fitNextLoadedDocument = false
            documents.recentCandidate = ""
            documents.window.showMessage(qsTr("Can't Open Document"), message)
        }
        function onRequestToast(message) {
            documents.window.showToast(message)
        }
        function onGroupingLimitReached(count, typeName) {
            groupingLimitDialog.ask(count, typeName)
        }
        function onGroupingHardLimitReached(count, typeName) {
            groupingHardLimitDialog.tell(count, typeName)
        }
    }
}
