import QtQuick
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// Tells the user once that this version pairs with a firmware update.
JMessageDialog {
    id: dialog

    property JSettings settings: App.settings
    property JNetworkManager manager: App.networkManager
    property JUrlOpener opener: App.urlOpener

    // Opens the notice when it is due: once, and only with a plotter
    // connected, which is what it speaks of. Returns whether it opened.
    function offerOnce() {
        if (!settings || !manager || settings.shownFirmwareUpdateNotice || !settings.showControl
                || manager.connectionUiState !== "connected" || !manager.isCurrentMachineFirmwareSupported())
            return false
        settings.shownFirmwareUpdateNotice = true
        open()
        return true
    }

    objectName: "firmwareUpdateNoticeDialog"

    Connections {
        target: dialog.manager
        ignoreUnknownSignals: true

        function onConnectionUiStateChanged() {
            dialog.offerOnce()
        }
    }
    title: qsTr("Firmware Update Available")

    contentItem: ColumnLayout {
        spacing: 12

        Text {
            objectName: "firmwareNoticeText"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.descriptionText
            color: Theme.toneD1
            text: qsTr("This version of Vantor pairs with a firmware update (%1). If your machine's firmware is out of date, you may see unexpected warnings or behavior.")
                  .arg(dialog.manager ? dialog.manager.minFirmwareVersionForProvisioning : "")
        }

        JFirmwareUpdateLink {
            settings: dialog.settings
            opener: dialog.opener
        }
    }

    footer: JDialogFooter {
        acceptName: "firmwareNoticeGotIt"
        acceptText: qsTr("Got it")
    }
}
