import QtQuick
import RivvelVantor

// The plotter's dialogs in the main window: the upload picker and its
// overwrite question, the restart consent, the machine-control notice, the
// firmware dialogs, the moved or new plotter, the scan pop-up, the link that
// comes up from a known address, and the setup wizard, made on first use.
Item {
    id: dialogs

    // The window the wizard stays above and whose rich tooltips it closes.
    required property Window window

    readonly property alias scanPopup: plotterScanPopup
    readonly property alias uploadLauncher: uploadLauncher
    readonly property alias uploadOverwriteDialog: uploadOverwriteDialog
    property alias selectUploadAfterListing: uploadLauncher.selectUploadAfterListing

    signal toastRequested(string text)

    function openUploadFilePicker() {
        uploadLauncher.openPicker()
    }

    function openSetupWizard() {
        // Never shown with the main window: only from here.
        if (!plotterSetupWizardLoader.item)
            plotterSetupWizardLoader.setSource("JPlotterSetupWizard.qml",
                                               {"objectName": "plotterSetupWizard", "visible": false})
        const wizard = plotterSetupWizardLoader.item
        wizard.show()
        wizard.raise()
        wizard.requestActivate()
    }

    JUSBUploadDialogLauncher {
        id: uploadLauncher
        objectName: "uploadLauncher"
        onToastRequested: text => dialogs.toastRequested(text)
    }

    JUploadOverwriteDialog {
        id: uploadOverwriteDialog
    }

    JRestartConfirmDialog {}

    JControlOptInWarningDialog {}

    JFirmwareUpdateDialog {
        id: firmwareUpdateDialog
    }

    JFirmwareUpdateNoticeDialog {
        Component.onCompleted: Qt.callLater(offerOnce)
    }

    JWifiAddressChangedDialog {}

    JNewPlotterDetectedDialog {}

    JPlotterScanPopup {
        id: plotterScanPopup
    }

    JWifiLinkStarter {}

    Connections {
        target: App.networkManager
        ignoreUnknownSignals: true

        function onFirmwareOutdated(detected, latest) {
            firmwareUpdateDialog.offer(detected, latest)
        }
        function onConnectionErrorOccurred(code, displayCode, summary, detail, transport, toastWorthy) {
            if (toastWorthy)
                dialogs.toastRequested(displayCode + " — " + summary)
        }
        // Why a plot the user asked for did not start.
        function onPlotStartRefused(reason) {
            dialogs.toastRequested(reason)
        }
        // A plot that stopped part way with nobody here asking: said until
        // the user has seen it, as the plot may have run unattended.
        function onPlotInterrupted(fileName, text) {
            dialogs.window.showMessage(qsTr("Plot Did Not Finish"), text)
        }
        function onPlotEndUnknown(fileName, text) {
            dialogs.window.showMessage(qsTr("Plot May Not Have Finished"), text)
        }
    }

    // The upload chooser tells the user once when an upload takes the other transport.
    Connections {
        target: App.uploadTransportManager
        ignoreUnknownSignals: true

        function onFallbackToastRequested(text) {
            dialogs.toastRequested(text)
        }
    }

    // Given its file by openSetupWizard, so that the wizard's pages are read
    // only when it is made.
    Loader {
        id: plotterSetupWizardLoader
        objectName: "plotterSetupWizardLoader"

        // The window is given to the wizard from here: Qt 6.4's Loader can't
        // make a component bound to this file's scope.
        Binding {
            target: plotterSetupWizardLoader.item
            property: "transientParent"
            value: dialogs.window
            when: plotterSetupWizardLoader.item !== null
        }

        Connections {
            target: plotterSetupWizardLoader.item
            function onToastRequested(text) {
                dialogs.toastRequested(text)
            }
            function onHidden() {
                dialogs.window.closeRichToolTips()
            }
        }
    }
}
