import QtQuick
import RivvelVantor
import RivvelVantorUi

// The support bundle's save as the main window holds it: the dialog, proposed
// in the logger's folder under today's name, kept in the modal registry.
Item {
    id: supportBundle

    function fileName() {
        return "RivvelVantor-support-" + new Date().toISOString().substring(0, 10) + ".zip"
    }

    function open() {
        const folder = App.sessionLogger.defaultSavePath()
        supportBundleDialog.currentFolder = LocalPath.toUrl(folder)
        supportBundleDialog.selectedFile = LocalPath.toUrl(folder + "/" + fileName())
        supportBundleDialog.open()
    }

    JSaveFileDialog {
        id: supportBundleDialog
        objectName: "supportBundleDialog"
        title: qsTr("Save Support Bundle")
        acceptLabel: qsTr("Save")
        nameFilters: [qsTr("Support bundle (*.zip)")]
        defaultSuffix: "zip"
        // A failure comes back through the logger's operationFailed.
        onChosen: path => App.sessionLogger.saveSupportBundleTo(path, App.plotterConfig.machineName)
    }

    JModalRegistration {
        target: supportBundleDialog
    }

    Connections {
        target: App.modalRegistry
        function onDismissUserReviewModalsRequested() {
            supportBundleDialog.close()
        }
    }
}
