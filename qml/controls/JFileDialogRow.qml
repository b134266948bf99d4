import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Dialogs.quickimpl as DialogsQuickImpl

// One file of the built-in file dialog: its name, and under it the size at
// the left and the date at the right of the whole row, never drawn over each
// other. Shown in place of Qt's own row (see FileDialogRows.h), so the
// properties are the ones Qt's dialog sets.
Item {
    id: row

    required property DialogsQuickImpl.FileDialogDelegate delegate
    // Qt's dialog hands the filter box's width here; the row uses its own.
    required property int fileDetailRowWidth
    property color fileDetailRowTextColor

    implicitWidth: nameLine.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: row.width
        y: (row.height - height) / 2

        Row {
            id: nameLine
            spacing: row.delegate.spacing

            IconImage {
                id: icon
                source: row.delegate.icon.source
                sourceSize: Qt.size(row.delegate.icon.width, row.delegate.icon.height)
                width: row.delegate.icon.width
                height: row.delegate.icon.height
                color: row.delegate.icon.color
                y: (parent.height - height) / 2
            }
            Label {
                objectName: "fileDialogRowName"
                width: Math.min(implicitWidth, row.width - icon.width - nameLine.spacing)
                text: row.delegate.fileName
                color: row.delegate.icon.color
                elide: Text.ElideMiddle
                y: (parent.height - height) / 2
            }
        }

        Item {
            x: icon.width + row.delegate.spacing
            width: row.width - x
            implicitHeight: Math.max(size.implicitHeight, date.implicitHeight)

            Label {
                id: size
                objectName: "fileDialogRowSize"
                text: row.delegate.fileIsDir ? "" : Qt.locale().formattedDataSize(row.delegate.fileSize)
                font.pixelSize: row.delegate.font.pixelSize * 0.75
                color: row.fileDetailRowTextColor
            }
            Label {
                id: date
                objectName: "fileDialogRowDate"
                x: Math.max(size.implicitWidth + 16, parent.width - implicitWidth)
                width: parent.width - x
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
                text: row.delegate.fileModified.toLocaleString(Qt.locale(), Locale.ShortFormat)
                font.pixelSize: row.delegate.font.pixelSize * 0.75
                color: row.fileDetailRowTextColor
            }
        }
    }
}
