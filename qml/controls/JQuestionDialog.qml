import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A message with a "Don't show this again" box under it. The host gives the
// text, the box's object name and the footer, and reads `skipChecked` when
// the dialog is answered.
JMessageDialog {
    id: dialog

    property string skipObjectName: ""
    property bool offerSkip: true
    property alias skipChecked: skipBox.checked

    contentItem: ColumnLayout {
        spacing: 12

        JText {
            objectName: "messageText"
            Layout.fillWidth: true
            Layout.preferredWidth: 440
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            textFormat: dialog.textFormat
            text: dialog.text
        }
        CheckBox {
            id: skipBox

            objectName: dialog.skipObjectName
            visible: dialog.offerSkip
            text: qsTr("Don't show this again")
            font: Theme.descriptionText
        }
    }
}
