import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi

// Asked when a CSV file is opened: CSV files aren't documents, but one can
// be the data of the text merge. "Don't show this again" answers yes from
// then on.
JQuestionDialog {
    id: dialog

    property JSettings settings: null
    property string path: ""

    // The user agreed (or agreed for good earlier): the CSV becomes the merge data.
    signal useForMerge(string path)

    function ask(csvPath) {
        if (settings && settings.skipCsvOpenConfirmation) {
            useForMerge(csvPath)
            return
        }
        path = csvPath
        skipChecked = false
        open()
    }

    objectName: "csvOpenDialog"
    title: qsTr("Use CSV for Data Merge?")
    closePolicy: Popup.CloseOnEscape

    textFormat: Text.PlainText
    text: qsTr("\"%1\" is a CSV file. Use it as the data for the text merge?")
          .arg(dialog.path.substring(dialog.path.lastIndexOf("/") + 1))
    skipObjectName: "skipConfirmation"

    footer: JDialogFooter {
        rejectName: "csvOpenCancelButton"
        rejectText: qsTr("Cancel")

        acceptName: "csvOpenUseButton"
        acceptText: qsTr("Use for Merge")
    }

    onAccepted: {
        if (skipChecked && settings)
            settings.skipCsvOpenConfirmation = true
        useForMerge(path)
    }
}
