import QtQuick
import RivvelVantorUi

// A panel outside the module, loaded from the resources.
Item {
    readonly property color panelTone: Theme.toneTangerine
    readonly property color componentTone: text.color

    JText {
        id: text
        text: "probe"
    }
}
