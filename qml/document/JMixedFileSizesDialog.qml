import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../controls"

// Told when the files opened together differ in size: each page then got
// its own fit to the paper instead of sharing the current placement.
JMessageDialog {
    id: dialog

    property var converter: null
    property var settings: null

    function tell() {
        if (settings && settings.skipMixedFileSizesWarning)
            return
        skipBox.checked = false
        open()
    }

    objectName: "mixedFileSizesDialog"
    title: qsTr("Files of Different Sizes")

    contentItem: ColumnLayout {
        spacing: 12

        JText {
            objectName: "messageText"
            Layout.fillWidth: true
            Layout.preferredWidth: 440
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            text: qsTr("The files you opened have different page sizes, so each page was fitted to the paper "
                       + "on its own. Check the placement of each page before you plot.")
        }
        CheckBox {
            id: skipBox

            objectName: "skipMixedFileSizesWarning"
            text: qsTr("Don't show this again")
            font: Theme.descriptionText
        }
    }

    footer: JDialogFooter {
        acceptName: "mixedFileSizesOkButton"
        acceptText: qsTr("OK")
    }

    onClosed: {
        if (skipBox.checked && settings)
            settings.skipMixedFileSizesWarning = true
    }

    Connections {
        target: dialog.converter
        ignoreUnknownSignals: true
        function onMixedFileSizesDetected() {
            dialog.tell()
        }
    }
}
