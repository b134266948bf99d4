import QtQuick
import QtQuick.Controls

// A menu as wide as its widest item: the stock menu keeps a fixed width and
// cuts longer texts ("Open from Clipbo…"). Its actions' entries show their keys.
Menu {
    id: menu

    delegate: JMenuItem {}

    width: {
        let widest = implicitBackgroundWidth
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item)
                widest = Math.max(widest, item.implicitWidth)
        }
        return widest + leftPadding + rightPadding
    }
}
