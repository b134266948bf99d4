pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import RivvelVantorUi

// The font picker of the template editor. Font names come from user font
// folders, so every name shows as plain text.
JComboBoxHover {
    id: combo

    // The rows App.templateEditorSupport.fontEntries() gives.
    property var entries: []
    // The family of the current text; empty when the range mixes families.
    property string currentFamily: ""
    // Shown without a current entry: a family outside the list still shows its name.
    readonly property string placeholder: currentFamily === "" ? qsTr("Various") : currentFamily

    signal familyChosen(string family)

    function indexOfFamily() {
        if (currentFamily === "")
            return -1
        for (let i = 0; i < entries.length; ++i) {
            if (entries[i].displayName === currentFamily)
                return i
        }
        return -1
    }

    objectName: "templateFontCombo"
    focusPolicy: Qt.NoFocus
    model: entries
    textRole: "displayName"
    currentIndex: indexOfFamily()
    displayText: currentIndex >= 0 ? currentText : placeholder

    onActivated: index => {
        familyChosen(entries[index].displayName)
        currentIndex = Qt.binding(() => combo.indexOfFamily())
    }

    delegate: ItemDelegate {
        id: row

        required property var modelData
        required property int index

        width: ListView.view ? ListView.view.width : combo.width
        height: 36
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        padding: 0

        contentItem: Text {
            leftPadding: 4
            text: row.modelData.displayName
            textFormat: Text.PlainText
            font: Theme.descriptionText
            color: Theme.toneW
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }

        background: Rectangle {
            radius: 4
            color: row.hovered ? Theme.toneD3 : "transparent"
        }
    }
}
