import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantorUi

// The setup wizard's second page: the WiFi network's name and password,
// checked as the user types.
ColumnLayout {
    id: page

    required property var wizard

    spacing: 12

    Connections {
        target: page.wizard
        function onPagesReset() {
            ssidField.text = page.wizard.ssidField
            passwordField.text = ""
            showPassword.checked = false
        }
    }

    Text {
        Layout.fillWidth: true
        text: qsTr("Enter your WiFi details")
        font: Theme.sectionTitle
        color: Theme.toneD1
    }

    JText {
        text: qsTr("WiFi Name (SSID)")
    }

    TextField {
        id: ssidField
        objectName: "ssidField"
        Layout.fillWidth: true
        selectByMouse: true
        font: Theme.descriptionText
        onTextChanged: page.wizard.ssidField = text
    }

    JText {
        text: qsTr("WiFi Password")
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        TextField {
            id: passwordField
            objectName: "passwordField"
            Layout.fillWidth: true
            selectByMouse: true
            font: Theme.descriptionText
            echoMode: showPassword.checked ? TextInput.Normal : TextInput.Password
            onTextChanged: page.wizard.passwordField = text
        }

        Button {
            id: showPassword
            objectName: "showPasswordButton"
            checkable: true
            focusPolicy: Qt.NoFocus
            text: checked ? qsTr("Hide") : qsTr("Show")
        }
    }

    JText {
        objectName: "credentialsProblemText"
        Layout.fillWidth: true
        visible: text.length > 0
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: Theme.toneTangerine
        text: page.wizard.credentialsProblem
    }

    JText {
        objectName: "wifiPageFirmwareBlock"
        Layout.fillWidth: true
        visible: page.wizard.usbBlocked
        wrapMode: Text.Wrap
        color: Theme.toneTangerine
        text: qsTr("Firmware update required. Go back to the first page for details.")
    }

    Item {
        Layout.fillHeight: true
    }
}
