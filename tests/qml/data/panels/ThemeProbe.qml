import QtQuick
import "../components"

// A panel outside the components folder, loaded from the resources.
Item {
    readonly property color panelTone: Theme.toneTangerine
    readonly property color componentTone: text.color

    JText {
        id: text
        text: "probe"
    }
}
