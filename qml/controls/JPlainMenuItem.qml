import QtQuick
import QtQuick.Controls

// A menu entry whose text may carry a name from a file: shown as written,
// never as markup. Hidden entries take no room.
MenuItem {
    id: item

    height: visible ? implicitHeight : 0

    contentItem: Text {
        leftPadding: item.indicator ? item.indicator.width + item.spacing : 0
        text: item.text
        textFormat: Text.PlainText
        font: item.font
        color: item.enabled ? Theme.toneD1 : Theme.toneD3
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
