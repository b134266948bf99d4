import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// Renames a colour for the plotter's tool prompts. The name is kept in the
// user's colour names; an empty name changes nothing.
JMessageDialog {
    id: dialog

    property ColorMap colorNames: App.colorMap
    // Six hexadecimal digits, without "#".
    property string hexValue: ""
    readonly property string currentName: colorNames && hexValue !== "" ? colorNames.getColorName(hexValue) : ""

    // The new name was stored; the colour list shows it.
    signal nameSaved(string hexValue, string name)

    function ask(hex) {
        hexValue = hex;
        nameField.text = "";
        open();
        nameField.forceActiveFocus();
    }

    function save() {
        const name = nameField.text.trim();
        if (name !== "" && colorNames && colorNames.addCustomName(hexValue, name))
            nameSaved(hexValue, name);
        close();
    }

    objectName: "colorNameDialog"
    title: "Color Name"
    width: 440

    contentItem: ColumnLayout {
        spacing: 12

        Text {
            Layout.fillWidth: true
            text: "Your Rivvel plotter will display a prompt when you need to install or change a tool. "
                  + "You can change the name that is displayed for this particular color."
            wrapMode: Text.WordWrap
            font: Theme.descriptionText
            color: Theme.toneD1
        }

        GridLayout {
            columns: 2
            columnSpacing: 16
            rowSpacing: 8

            Text {
                text: "Color"
                font: Theme.descriptionText
                color: Theme.toneD2
            }
            Rectangle {
                objectName: "colorSwatch"
                implicitWidth: 21
                implicitHeight: 21
                color: "#" + dialog.hexValue
                border.color: Theme.toneL3
            }
            Text {
                text: "Hex Value"
                font: Theme.descriptionText
                color: Theme.toneD2
            }
            Text {
                objectName: "hexValue"
                text: dialog.hexValue
                font: Theme.descriptionText
                color: Theme.toneD1
            }
            Text {
                text: "Current Name"
                font: Theme.descriptionText
                color: Theme.toneD2
            }
            Text {
                objectName: "currentName"
                text: dialog.currentName
                textFormat: Text.PlainText
                font: Theme.descriptionText
                color: Theme.toneD1
            }
            Text {
                text: "New Name"
                font: Theme.descriptionText
                color: Theme.toneD2
            }
            TextField {
                id: nameField

                objectName: "newName"
                Layout.fillWidth: true
                font: Theme.descriptionText
                onAccepted: dialog.save()
            }
        }
    }

    footer: JDialogFooter {
        rejectName: "cancel"
        rejectText: "CANCEL"
        rejectRole: DialogButtonBox.InvalidRole
        onRejectClicked: dialog.close()

        acceptName: "save"
        acceptText: "SAVE"
        acceptRole: DialogButtonBox.InvalidRole
        onAcceptClicked: dialog.save()
    }
}
