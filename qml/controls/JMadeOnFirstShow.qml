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

    // Also for a popup's own handler of aboutToShow, which runs before this
    // slot hears the signal.
    function make() {
        if (item || !sourceComponent)
            return item
        item = sourceComponent.createObject(slot)
        if (item)
            item.anchors.fill = slot
        else
            console.warn("Popup contents not made:", sourceComponent.errorString())
        return item
    }

    Connections {
        target: slot.popup

        function onAboutToShow() {
            slot.make()
        }
    }
}
