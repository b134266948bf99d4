import QtQuick
import QtQuick.Layouts
import RivvelVantorUi

// A square icon button of the editor's panels. It never takes the focus, so
// the canvas or an open text edit keeps the keys.
JToolButton {
    id: button

    implicitWidth: 32
    implicitHeight: 32
    width: 32
    height: 32
    Layout.preferredWidth: 32
    Layout.preferredHeight: 32
    iconSourceSize: 20
    focusPolicy: Qt.NoFocus
    Accessible.name: tooltipText
}
