import QtQuick
import RivvelVantor
import RivvelVantorUi

// The image tool as the main window holds it: its window, the question
// before a raster image opens in it, its sample on the Prepare view, and the
// drawing it hands back as the document.
Item {
    id: host

    // The window whose messages these show.
    required property var window
    // The drawing comes back through the window's one open route.
    required property var openRoute
    // The views whose Prepare view lists the sample.
    required property var views

    // Null until made: see toolWindow().
    readonly property PictorineWindow pictorineWindow: pictorineLoader.item

    // The window and its backend, made on first use (the main window asks
    // once it has shown itself).
    function toolWindow() {
        pictorineLoader.active = true
        return pictorineLoader.item
    }

    // By its file, so that the window's many files are read only when it is made.
    Loader {
        id: pictorineLoader

        objectName: "pictorineLoader"
        active: false
        source: "PictorineWindow.qml"
        onLoaded: {
            item.objectName = "pictorineWindow"
            item.internalBuild = FeatureLevel.current === FeatureLevel.Dev
        }

        Connections {
            target: pictorineLoader.item
            ignoreUnknownSignals: true

            function onOpenSVGInVantor(filePath) {
                host.openPictorineResult(filePath)
            }
        }
    }

    // The Prepare view is loaded by then.
    Component.onCompleted: Qt.callLater(host.addImageProcessorSample)

    readonly property string imageProcessorSample: "qrc:/test-images/PAROT_TEST.png"
    function addImageProcessorSample() {
        const prepare = host.views.viewItem("prepare")
        if (!prepare || !prepare.samplesCard)
            return
        prepare.samplesCard.addEntry({
            "id": "imageProcessor",
            "label": qsTr("Image Processor (Parrot)"),
            "handler": () => host.toolWindow().openWithImage(host.imageProcessorSample)
        })
    }

    // Paths that hold images go to the image tool, one at a time; true when
    // they were images (and so were handled here).
    function openImages(paths) {
        const images = paths.filter(path => RvOpenableTypes.isImage(path))
        if (images.length === 0)
            return false
        if (images.length > 1)
            host.window.showMessage(qsTr("Multiple Image Files"),
                                    qsTr("Only one image file can be opened at a time in Image Processor. "
                                         + "Please select a single image file."))
        else if (paths.length > 1)
            host.window.showMessage(qsTr("Mixed File Types"),
                                    qsTr("An image can't be opened together with other files. Open it alone."))
        else
            imageOpenDialog.ask(images[0])
        return true
    }

    JQuestionDialog {
        id: imageOpenDialog

        property string path: ""

        function ask(pathOrUrl) {
            if (App.settings && App.settings.skipImageOpenConfirmation) {
                host.toolWindow().openWithImage(pathOrUrl)
                return
            }
            path = pathOrUrl
            skipChecked = false
            open()
        }

        objectName: "imageOpenDialog"
        title: qsTr("Open in Image Processor?")
        onOpened: console.info("Image Processor offered:", path)
        text: qsTr("You have opened an image file with raster graphics. "
                   + "Would you like to open it in Image Processor?")
        skipObjectName: "skipImageOpenConfirmation"
        footer: JDialogFooter {
            rejectName: "imageOpenCancelButton"
            rejectText: qsTr("Cancel")

            acceptName: "imageOpenAcceptButton"
            acceptText: qsTr("Open")
        }
        onAccepted: {
            if (imageOpenDialog.skipChecked && App.settings)
                App.settings.skipImageOpenConfirmation = true
            host.toolWindow().openWithImage(path)
        }
    }

    // The image tool saved a drawing to be opened as the document. While the
    // template editor is open it waits for the editor to close.
    function openPictorineResult(filePath) {
        if (host.openRoute.request("pictorine", [filePath]))
            host.pictorineWindow.hide()
    }
}
