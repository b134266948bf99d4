import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// Tells the user that the plotter's firmware is older than the latest known
// one, unless they dismissed this very version before.
JMessageDialog {
    id: dialog

    property JSettings settings: App.settings
    property JUrlOpener opener: App.urlOpener
    property string detectedVersion: ""
    property string latestVersion: ""

    // Returns whether the dialog opened.
    function offer(detected, latest) {
        if (settings && settings.dismissedFwVersion === detected)
            return false
        detectedVersion = detected
        latestVersion = latest
        dontShowAgain.checked = false
        open()
        return true
    }

    objectName: "firmwareUpdateDialog"
    title: qsTr("Firmware Update Available")
    onAccepted: {
        if (dontShowAgain.checked && settings)
            settings.dismissedFwVersion = detectedVersion
    }

    contentItem: ColumnLayout {
        spacing: 12

        Text {
            objectName: "firmwareUpdateText"
            Layout.fillWidth: true
            // Versions come from the plotter.
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.descriptionText
            color: Theme.toneD1
            text: qsTr("Your current firmware (%1) is out of date. The latest is (%2).")
                  .arg(dialog.detectedVersion).arg(dialog.latestVersion)
        }

        JFirmwareUpdateLink {
            settings: dialog.settings
            opener: dialog.opener
        }

        CheckBox {
            id: dontShowAgain
            objectName: "firmwareDontShowAgain"
            text: qsTr("Don't show again for this version")
        }
    }

    footer: JDialogFooter {
        acceptName: "firmwareDismissButton"
        acceptText: qsTr("Dismiss")
    }
}
