import QtQuick
import RivvelVantorUi

// Told after "Load All" when a kind of key still exceeds the 512 the preview keeps.
JMessageDialog {
    id: dialog

    property int count: 0
    property string typeName: ""

    function tell(groupingCount, groupingTypeName) {
        count = groupingCount
        typeName = groupingTypeName
        open()
    }

    title: qsTr("Grouping Limit Reached")
    text: qsTr("This file contains %1 %2. The maximum supported is 512. "
               + "Groupings beyond 512 have been merged into 'Other'.").arg(count).arg(typeName)
    textFormat: Text.PlainText
}
