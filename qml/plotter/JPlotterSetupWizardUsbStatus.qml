import QtQuick
import QtQuick.Layouts
import RivvelVantorUi

// The plotter's USB readiness for the setup wizard: looking for it, checking
// its firmware, ready, or held back for a firmware update.
ColumnLayout {
    id: status

    required property var wizard
    readonly property string readiness: wizard.usbReadiness
    readonly property bool needsUpdate: readiness === "firmwareUpdateRequired" || readiness === "heldForFirmwareUpdate"
    readonly property string shownVersion: {
        if (!wizard.manager)
            return ""
        return readiness === "heldForFirmwareUpdate" ? wizard.manager.usbHoldFirmwareVersion
                                                      : wizard.manager.detectedFirmwareVersion
    }

    spacing: 8

    JText {
        objectName: "usbStatusText"
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font.bold: status.needsUpdate
        text: {
            switch (status.readiness) {
            case "checkingFirmware":
                return qsTr("Plotter connected. Checking its firmware…")
            case "ready":
                return qsTr("Plotter connected via USB — firmware %1").arg(status.shownVersion)
            case "firmwareUpdateRequired":
            case "heldForFirmwareUpdate":
                return qsTr("Firmware update required.")
            default:
                return qsTr("Looking for your plotter on USB… Connect it with a USB cable.")
            }
        }
    }

    JText {
        objectName: "firmwareVersionText"
        Layout.fillWidth: true
        visible: status.needsUpdate
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: qsTr("Your plotter runs firmware %1. Setting up WiFi over USB needs %2 or newer.")
              .arg(status.shownVersion.length > 0 ? status.shownVersion : qsTr("(unknown)"))
              .arg(status.wizard.manager ? status.wizard.manager.minFirmwareVersionForProvisioning : "")
    }

    JText {
        objectName: "usbReleasedText"
        Layout.fillWidth: true
        visible: status.readiness === "heldForFirmwareUpdate"
        wrapMode: Text.Wrap
        text: qsTr("Vantor has released its USB connection so the firmware updater can use it.") + " "
              + qsTr("Update the firmware with the updater, then select Check Again.")
    }

    JText {
        objectName: "firmwareUpdateLink"
        visible: status.needsUpdate
        textFormat: Text.StyledText
        linkColor: Theme.toneBlue
        text: "<a href=\"update\">" + qsTr("How to update your plotter's firmware") + "</a>"
        onLinkActivated: status.wizard.openFirmwareUpdatePage()

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }

    JDialogButtonHover {
        objectName: "checkAgainButton"
        visible: status.readiness === "heldForFirmwareUpdate"
        text: qsTr("Check Again")
        onClicked: status.wizard.manager.releaseUsbHold(true)
    }
}
