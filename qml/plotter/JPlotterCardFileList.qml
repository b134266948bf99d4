import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The card's files and folders with their selection and context menus.
// Names come from the card: plain text everywhere.
ListView {
    id: list

    property JNetworkManager manager: App.networkManager
    readonly property SdFilesModel fileModel: manager ? manager.filemodel : null
    readonly property string machineStat: manager ? manager.machineStat : "Unknown"
    // Files of queued jobs whose upload the card did not confirm.
    readonly property var unverifiedNames: App.vantorJobQueue ? App.vantorJobQueue.unverifiedCardNames : []
    readonly property alias fileMenu: fileMenu
    readonly property alias folderMenu: folderMenu

    // Deleting asks the card for `paths`; a folder is always one path.
    signal deleteRequested(var paths, bool isFolder)

    // A left click: a folder is entered, a file selected by the modifiers.
    function activate(index, isDirectory, filename, modifiers) {
        if (isDirectory)
            fileModel.enterFolder(filename)
        else if (modifiers & Qt.ShiftModifier)
            fileModel.extendSelectionTo(index)
        else if (modifiers & Qt.ControlModifier)
            fileModel.toggleSelection(index)
        else
            fileModel.setSelection(index)
    }

    // A right click keeps a selection that holds the file, else selects it
    // alone (a folder clears it), then opens the row's menu.
    function openMenuFor(index, isDirectory, fullPath, filesize) {
        if (isDirectory) {
            fileModel.clearSelection()
            folderMenu.path = fullPath
            folderMenu.popup()
            return
        }
        if (!fileModel.isSelectedPath(fullPath))
            fileModel.setSelection(index)
        fileMenu.path = fullPath
        fileMenu.size = filesize
        fileMenu.popup()
    }

    // The file menu's "Delete": the whole selection when it holds the file
    // and more than one file, else the file alone.
    function pathsToDelete(path) {
        const selected = fileModel.selectedPaths
        return selected.length > 1 && selected.indexOf(path) >= 0 ? selected : [path]
    }

    objectName: "sdFileList"
    clip: true
    model: fileModel
    boundsBehavior: Flickable.StopAtBounds

    delegate: Rectangle {
        id: row

        required property int index
        required property string filename
        required property string fullPath
        required property string filesize
        required property bool isDirectory
        required property bool selected
        required property bool completed

        objectName: "sdRow_" + filename
        width: ListView.view.width
        height: 28
        color: selected ? "#dbe9fd" : "transparent"

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            spacing: 6

            JText {
                text: row.isDirectory ? "\ud83d\udcc1" : "\ud83d\udcc4"
            }

            JText {
                visible: row.completed
                text: "\u2713"
                color: Theme.toneBlue
            }

            JText {
                objectName: "sdRowName"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.filename
                font.family: Theme.descriptionText.family
                font.pixelSize: Theme.descriptionText.pixelSize
                font.weight: row.isDirectory ? Font.DemiBold : Font.Normal
            }

            JText {
                objectName: "sdRowUnverified"
                visible: !row.isDirectory && row.ListView.view.unverifiedNames.indexOf(row.fullPath) >= 0
                text: qsTr("not verified")
                color: Theme.toneTangerine
                font.pixelSize: 11
            }
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: mouse => {
                if (mouse.button === Qt.RightButton)
                    list.openMenuFor(row.index, row.isDirectory, row.fullPath, row.filesize)
                else
                    // Entering a folder replaces this delegate: leave its handler first.
                    Qt.callLater(list.activate, row.index, row.isDirectory, row.filename, mouse.modifiers)
            }
        }
    }

    JMenu {
        id: folderMenu

        property string path: ""

        objectName: "sdFolderMenu"

        MenuItem {
            objectName: "deleteFolderItem"
            text: qsTr("Delete Folder")
            enabled: list.machineStat === "Idle"
            onTriggered: list.deleteRequested([folderMenu.path], true)
        }
    }

    JMenu {
        id: fileMenu

        property string path: ""
        property string size: ""

        objectName: "sdFileMenu"

        MenuItem {
            objectName: "beginPlotItem"
            text: qsTr("Begin Plot")
            enabled: list.manager !== null && list.manager.canStartPlot
            onTriggered: list.manager.sdRun(fileMenu.path)
        }

        MenuItem {
            objectName: "deleteFileItem"
            text: qsTr("Delete")
            enabled: list.machineStat === "Idle"
            onTriggered: list.deleteRequested(list.pathsToDelete(fileMenu.path), false)
        }

        MenuItem {
            objectName: "fileSizeItem"
            enabled: false
            visible: fileMenu.size.length > 0
            height: visible ? implicitHeight : 0
            text: qsTr("Size: ") + fileMenu.size
        }
    }
}
