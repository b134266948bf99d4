import QtQuick
import QtQuick.Controls
import RivvelVantorUi

// Asked while a document loads with more than 100 colours, layers or groups.
// The load waits for the answer, so the dialog only closes through a choice.
JMessageDialog {
    id: dialog

    property int count: 0
    property string typeName: ""

    // true: keep up to 512 keys; false: the first 100, the rest as "Other".
    signal answered(bool loadAll)

    function ask(groupingCount, groupingTypeName) {
        count = groupingCount
        typeName = groupingTypeName
        open()
    }

    title: qsTr("Large Number of Groupings Detected")
    text: qsTr("This file contains %1 %2. Loading this many may impact application performance.\n\n"
               + "Would you like to limit to the first 100?").arg(count).arg(typeName)
    textFormat: Text.PlainText
    closePolicy: Popup.NoAutoClose

    footer: JDialogFooter {
        rejectName: "groupingLoadAllButton"
        rejectText: qsTr("Load All")

        acceptName: "groupingLimitButton"
        acceptText: qsTr("Limit to 100")
    }

    onAccepted: answered(false)
    onRejected: answered(true)
}
