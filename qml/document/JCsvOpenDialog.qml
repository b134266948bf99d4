import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../controls"

// Asked when a CSV file is opened: CSV files aren't documents, but one can
// be the data of the text merge. "Don't show this again" answers yes from
// then on.
JMessageDialog {
    id: dialog

    property var settings: null
    property string path: ""

    // The user agreed (or agreed for good earlier): the CSV becomes the merge data.
    signal useForMerge(string path)

    function ask(csvPath) {
        if (settings && settings.skipCsvOpenConfirmation) {
            useForMerge(csvPath)
            return
        }
        path = csvPath
        skipBox.checked = false
        open()
    }

    objectName: "csvOpenDialog"
    title: qsTr("Use CSV for Data Merge?")
    closePolicy: Popup.CloseOnEscape

    contentItem: ColumnLayout {
        spacing: 12

        JText {
            objectName: "messageText"
            Layout.fillWidth: true
            Layout.preferredWidth: 440
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            textFormat: Text.PlainText
            text: qsTr("\"%1\" is a CSV file. Use it as the data for the text merge?")
                  .arg(dialog.path.substring(dialog.path.lastIndexOf("/") + 1))
        }
        CheckBox {
            id: skipBox

            objectName: "skipConfirmation"
            text: qsTr("Don't show this again")
            font: Theme.descriptionText
        }
    }

    footer: JDialogFooter {
        rejectName: "csvOpenCancelButton"
        rejectText: qsTr("Cancel")

        acceptName: "csvOpenUseButton"
        acceptText: qsTr("Use for Merge")
    }

    onAccepted: {
        if (skipBox.checked && settings)
            settings.skipCsvOpenConfirmation = true
        useForMerge(path)
    }
}
