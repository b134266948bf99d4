pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Dialogs
import QtQuick.Window
import RivvelVantor
import RivvelVantorUi

// The main window's upload: the file picker, the hand-over to the job queue
// and the upload dialog, opened only when the queue sent the request.
Item {
    id: launcher

    property JNetworkManager manager: App.networkManager
    property RvVantorJobQueue queue: App.vantorJobQueue
    property RvModalRegistry registry: App.modalRegistry
    // Read by the plotter card: select the uploaded file after the next listing.
    property bool selectUploadAfterListing: false
    readonly property alias picker: picker
    // Made at the first upload from here (see uploadDialog()); null until then.
    property JUSBUploadDialog dialog: null

    signal toastRequested(string text)

    function openPicker() {
        picker.open()
    }

    // The file the user chose goes to the card folder the browser shows.
    // Returns the request id; 0 means the queue asked or refused instead.
    function uploadChosenFile(localPath) {
        if (!queue || !manager)
            return 0
        // Asked first: the request can name the card path at once.
        selectUploadAfterListing = true
        const requestId = queue.uploadFileFromControls(localPath, manager.filemodel.currentPath)
        if (!requestId) {
            selectUploadAfterListing = false
            return 0
        }
        uploadDialog().openFor(localPath.substring(localPath.lastIndexOf("/") + 1), requestId,
                               manager.uploadSessionIsWifi())
        return requestId
    }

    visible: false

    FileDialog {
        id: picker

        objectName: "uploadFilePicker"
        // The launcher may join its window after it was made.
        parentWindow: launcher.Window.window
        title: qsTr("Select File to Upload")
        acceptLabel: qsTr("Upload")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("All files (*)"), qsTr("G-Code files (*.gcode)"),
            qsTr("Config files (*.yaml *.yml)"), qsTr("Firmware files (*.bin)")]
        onAccepted: launcher.uploadChosenFile(LocalPath.fromUrl(selectedFile.toString()))
    }

    JModalRegistration {
        target: picker
        registry: launcher.registry
    }

    Connections {
        target: launcher.registry
        ignoreUnknownSignals: true

        function onDismissUserReviewModalsRequested() {
            picker.close()
        }
    }

    // A window of its own with a long list of states: most sessions never
    // upload from here.
    function uploadDialog() {
        if (!dialog)
            dialog = uploadDialogComponent.createObject(launcher)
        return dialog
    }

    Component {
        id: uploadDialogComponent

        JUSBUploadDialog {
            manager: launcher.manager
            registry: launcher.registry
            onToastRequested: text => launcher.toastRequested(text)
        }
    }
}
