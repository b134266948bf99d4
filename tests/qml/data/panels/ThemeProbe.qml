import QtQuick
import "../controls"

// A panel outside the controls folder, loaded from the resources.
Item {
    readonly property color panelTone: Theme.toneTangerine
    readonly property color componentTone: text.color

    JText {
        id: text
        text: "probe"
    }
}
