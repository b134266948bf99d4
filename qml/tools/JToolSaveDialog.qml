import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantorUi
import "JToolEditorMath.js" as ToolMath

// Asks before a save, listing every changed setting with its old and new
// value. The toolset form may turn the question off for good.
Dialog {
    id: dialog

    property string subject: ""
    property var rows: []
    property bool offerSkip: false

    signal confirmed(bool skipFromNowOn)

    function ask(heading, name, changeRows, skippable) {
        title = heading;
        subject = name;
        rows = changeRows;
        offerSkip = skippable;
        skipBox.checked = false;
        open();
    }

    objectName: "toolSaveDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 520
    closePolicy: Popup.CloseOnEscape

    component Swatch: Rectangle {
        property var swatch: null

        implicitWidth: 14
        implicitHeight: 14
        visible: swatch !== null
        color: swatch !== null ? swatch : "transparent"
        border.color: Theme.toneD3
    }

    contentItem: ColumnLayout {
        spacing: 6

        JText {
            objectName: "subject"
            Layout.fillWidth: true
            text: dialog.subject
            textFormat: Text.PlainText
            font.bold: true
        }

        RowLayout {
            Layout.fillWidth: true

            JText {
                Layout.preferredWidth: 200
                text: "Setting"
                font.bold: true
            }
            JText {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "Old"
                font.bold: true
            }
            JText {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "New"
                font.bold: true
            }
        }

        Repeater {
            objectName: "rows"
            model: dialog.rows

            RowLayout {
                id: settingRow
                required property var modelData

                objectName: "row"
                Layout.fillWidth: true

                JText {
                    Layout.preferredWidth: 200
                    text: settingRow.modelData.settingName
                    textFormat: Text.PlainText
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1

                    Swatch {
                        swatch: ToolMath.rowSwatch(settingRow.modelData, "orig")
                    }
                    JText {
                        Layout.fillWidth: true
                        text: settingRow.modelData.originalValue
                        textFormat: Text.PlainText
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1

                    Swatch {
                        swatch: ToolMath.rowSwatch(settingRow.modelData, "new")
                    }
                    JText {
                        Layout.fillWidth: true
                        text: settingRow.modelData.newValue
                        textFormat: Text.PlainText
                    }
                }
            }
        }

        CheckBox {
            id: skipBox

            objectName: "skipConfirmation"
            visible: dialog.offerSkip
            text: "Don't show this again"
            font: Theme.descriptionText
        }
    }

    footer: JDialogFooter {
        rejectName: "cancelButton"
        rejectText: "Cancel"

        acceptName: "confirmButton"
        acceptText: "Save"
    }

    onAccepted: confirmed(offerSkip && skipBox.checked)
}
