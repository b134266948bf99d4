import QtQuick
import QtQuick.Templates as T

// The contents of a popup that most sessions never open, made the first
// time the popup is about to show. Set as the popup's `contentItem`, with
// the contents as `sourceComponent`; they stay made after it closes. (A
// Loader can't make the components of a file that binds them to itself.)
Item {
    id: slot

    // The popup these contents belong to.
    required property T.Popup popup
    property Component sourceComponent
    // Null until the popup first shows.
    property Item item: null

    implicitWidth: item ? item.implicitWidth : 0
    implicitHeight: item ? item.implicitHeight : 0

    Connections {
        target: slot.popup

        function onAboutToShow() {
            if (slot.item || !slot.sourceComponent)
                return
            slot.item = slot.sourceComponent.createObject(slot)
            if (slot.item)
                slot.item.anchors.fill = slot
            else
                console.warn("Popup contents not made:", slot.sourceComponent.errorString())
        }
    }
}
