import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantorUi

// A labelled switch of a Prepare card. It shows `checked` and reports the
// user's choice through `toggled`; what it shows comes back from the owner.
RowLayout {
    id: row

    property string label
    property bool checked: false
    readonly property alias control: control

    signal toggled(bool checked)

    objectName: "switch"
    spacing: 8

    JText {
        Layout.fillWidth: true
        text: row.label
        textFormat: Text.PlainText
    }

    Switch {
        id: control

        objectName: "control"
        checked: row.checked
        onToggled: {
            const chosen = checked;
            checked = Qt.binding(() => row.checked);
            row.toggled(chosen);
        }
    }
}
