import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantorUi

// The setup wizard's first page: the plotter's name with its host name, and
// the route the WiFi settings take (USB cable or a file for the card).
ColumnLayout {
    id: page

    required property var wizard

    spacing: 12

    Connections {
        target: page.wizard
        function onPagesReset() {
            nameField.text = page.wizard.plotterName
            usbRoute.checked = true
        }
    }

    Text {
        Layout.fillWidth: true
        text: qsTr("Name your plotter")
        font: Theme.sectionTitle
        color: Theme.toneD1
    }

    TextField {
        id: nameField
        objectName: "plotterNameField"
        Layout.fillWidth: true
        maximumLength: page.wizard.maxNameLength
        selectByMouse: true
        font: Theme.descriptionText
        onTextEdited: page.wizard.plotterName = text
    }

    Text {
        objectName: "hostnamePreview"
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.descriptionText
        color: page.wizard.nameProblem.length > 0 ? Theme.toneTangerine : Theme.toneD2
        text: page.wizard.nameProblem.length > 0 ? page.wizard.nameProblem
                                                 : qsTr("Hostname: ") + page.wizard.hostnamePreview
    }

    ButtonGroup {
        id: routeGroup
    }

    RadioButton {
        id: usbRoute
        objectName: "usbRouteButton"
        checked: true
        ButtonGroup.group: routeGroup
        text: qsTr("Over a USB cable")
        font: Theme.descriptionText
        onToggled: page.wizard.useSDCard = !checked
    }

    RadioButton {
        objectName: "cardRouteButton"
        ButtonGroup.group: routeGroup
        text: qsTr("With a file on a microSD card")
        font: Theme.descriptionText
        onToggled: page.wizard.useSDCard = checked
    }

    JText {
        objectName: "cardRouteNote"
        Layout.fillWidth: true
        visible: page.wizard.useSDCard
        wrapMode: Text.Wrap
        text: qsTr("We'll create a WiFi setup file to copy onto the plotter's microSD card.")
    }

    JPlotterSetupWizardUsbStatus {
        Layout.fillWidth: true
        visible: !page.wizard.useSDCard
        wizard: page.wizard
    }

    Item {
        Layout.fillHeight: true
    }
}
