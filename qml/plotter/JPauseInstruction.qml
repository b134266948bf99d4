import QtQuick
import QtQuick.Layouts
import RivvelVantorUi

// What the controller asks the user to do while a plot is paused (a pen
// change, say). The text comes from the controller: plain text only.
RowLayout {
    id: instruction

    property bool paused: false
    property string instructionText: ""

    visible: paused && instructionText.length > 0
    spacing: 8

    JText {
        text: "\u270e"
        color: Theme.toneTangerine
    }

    JText {
        objectName: "pauseInstructionText"
        Layout.fillWidth: true
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        elide: Text.ElideNone
        text: instruction.instructionText
    }
}
