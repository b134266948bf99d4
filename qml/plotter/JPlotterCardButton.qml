import QtQuick
import QtQuick.Controls
import RivvelVantorUi

// A card button whose tooltip also shows while it is disabled, where it
// says why.
Item {
    id: wrapper

    property alias text: button.text
    property bool available: true
    property string tooltipText: ""
    // Sets the button's accessible name when it shows a glyph only.
    property string accessibleName: ""
    readonly property alias button: button

    signal clicked

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    Button {
        id: button

        anchors.fill: parent
        enabled: wrapper.available
        focusPolicy: Qt.NoFocus
        Accessible.name: wrapper.accessibleName.length > 0 ? wrapper.accessibleName : text
        onClicked: wrapper.clicked()
    }

    HoverHandler {
        id: hover
    }

    JToolTip {
        text: wrapper.tooltipText
        essential: !wrapper.available
        active: hover.hovered
    }
}
