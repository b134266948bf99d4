import QtQuick
import RivvelVantor
import RivvelVantorUi

// Shown once, the first time the user turns on machine control.
JMessageDialog {
    id: dialog

    property JSettings settings: App.settings

    objectName: "controlOptInWarningDialog"
    title: qsTr("Plotter Control is Early Access")
    textFormat: Text.RichText
    text: qsTr("USB and WiFi plotter control are early access and may not work reliably with every USB hub or WiFi network.<br><br>We recommend confirming your machine works over SD card first, before relying on a live USB or WiFi connection.")

    Connections {
        target: dialog.settings

        function onShowControlChanged() {
            if (!dialog.settings.showControl || dialog.settings.shownControlWarning)
                return
            dialog.settings.shownControlWarning = true
            dialog.open()
        }
    }

    footer: JDialogFooter {
        acceptName: "optInGotItButton"
        acceptText: qsTr("Got it")
    }
}
