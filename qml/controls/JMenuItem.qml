import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A menu entry that shows its action's key on the right, as the platform
// writes it ("Ctrl+O"): the stock entry shows none.
MenuItem {
    id: item

    contentItem: RowLayout {
        spacing: 32

        Label {
            leftPadding: item.indicator && item.checkable ? item.indicator.width + item.spacing : 0
            text: item.text
            font: item.font
            color: item.palette.windowText
            opacity: item.enabled ? 1 : 0.5
            Layout.fillWidth: true
        }
        Label {
            objectName: "shortcutText"
            text: keyText.nativeText
            visible: text !== ""
            font: item.font
            color: item.palette.windowText
            opacity: item.enabled ? 1 : 0.5
        }
    }

    // Only to read the key's text: the action itself listens for the key.
    Shortcut {
        id: keyText

        sequence: item.action && item.action.shortcut !== undefined ? item.action.shortcut : ""
        enabled: false
    }
}
