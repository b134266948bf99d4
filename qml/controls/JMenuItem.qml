import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor

// A menu entry that shows its action's key on the right, as the platform
// writes it ("Ctrl+O"): the stock entry shows none. A submenu's title shows
// without its mnemonic mark ("Open &Recent" reads "Open Recent").
MenuItem {
    id: item

    contentItem: RowLayout {
        spacing: 32

        Label {
            objectName: "nameText"
            leftPadding: item.indicator && item.checkable ? item.indicator.width + item.spacing : 0
            text: item.text.replace(/&(.)/g, "$1")
            font: item.font
            color: item.palette.windowText
            opacity: item.enabled ? 1 : 0.5
            Layout.fillWidth: true
        }
        Label {
            objectName: "shortcutText"
            text: {
                const key = item.action ? item.action.shortcut : undefined
                if (typeof key === "number")
                    return ShortcutText.standard(key)
                return key ? ShortcutText.text(String(key)) : ""
            }
            visible: text !== ""
            font: item.font
            color: item.palette.windowText
            opacity: item.enabled ? 1 : 0.5
        }
    }
}
