pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import RivvelVantor

// Picks a folder. The folder shown is named in an editable path field:
// typing a path and Return goes there, Up goes to the folder above. Open
// takes the highlighted subfolder, or the folder shown when none is
// highlighted (a folder without subfolders can be picked too), or a typed
// path that names a folder. Double-click (or Return on a highlighted row)
// goes into a subfolder. A folder is never made: one that doesn't exist is
// said and not taken; a start folder that doesn't exist starts the picker
// in the nearest folder above it that does.
Dialog {
    id: picker

    // Where the list starts; follows the user's moves while open.
    property url currentFolder
    // The chosen folder, set just before `accepted`.
    property url selectedFolder
    // The folder shown, as a local path.
    readonly property string shownPath: LocalPath.fromUrl(currentFolder.toString())
    // Why the typed path was not taken; empty while nothing is wrong.
    property string problem: ""

    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: parent ? Math.min(560, parent.width - 40) : 560
    height: parent ? Math.min(460, parent.height - 40) : 460
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 12

    // The list and its folder model, made when the picker first shows.
    readonly property var browser: content.item

    function goInto(folder) {
        currentFolder = folder
        problem = ""
        browser.folders.folder = folder
        browser.folderList.currentIndex = -1
        browser.pathField.text = shownPath
    }

    function goUp() {
        const above = LocalPath.parentFolder(shownPath)
        if (above !== "")
            goInto(LocalPath.toUrl(above))
    }

    // The typed path, when it names a folder, is gone into; else it is said why not.
    function goToTyped() {
        const path = LocalPath.typedFolder(browser.pathField.text)
        const why = path === "" ? qsTr("Type the path of a folder.") : LocalPath.folderProblem(path)
        if (why !== "") {
            problem = why
            return false
        }
        goInto(LocalPath.toUrl(path))
        return true
    }

    function choose() {
        if (browser.pathField.text !== shownPath && !goToTyped())
            return
        const list = browser.folderList
        selectedFolder = list.currentIndex >= 0 ? browser.folders.get(list.currentIndex, "fileUrl") : currentFolder
        accept()
    }

    onAboutToShow: {
        content.make()
        goInto(LocalPath.toUrl(LocalPath.nearestExistingFolder(shownPath)))
        browser.folderList.forceActiveFocus()
    }

    header: Label {
        padding: 12
        bottomPadding: 0
        text: picker.title
        font.bold: true
        elide: Text.ElideRight
    }

    // Most sessions never pick a folder; the window holds a few pickers.
    contentItem: JMadeOnFirstShow {
        id: content

        popup: picker
        sourceComponent: ColumnLayout {
            readonly property alias folders: folders
            readonly property alias folderList: folderList

            spacing: 8

            readonly property alias pathField: pathField

            RowLayout {
                Layout.fillWidth: true
                Button {
                    objectName: "folderUpButton"
                    text: qsTr("Up")
                    enabled: LocalPath.parentFolder(picker.shownPath) !== ""
                    onClicked: picker.goUp()
                }
                TextField {
                    id: pathField
                    objectName: "folderPathField"
                    Layout.fillWidth: true
                    selectByMouse: true
                    placeholderText: qsTr("Folder path")
                    onAccepted: picker.goToTyped()
                    onTextEdited: picker.problem = ""
                }
            }

            Label {
                objectName: "folderProblemText"
                Layout.fillWidth: true
                visible: picker.problem !== ""
                text: picker.problem
                wrapMode: Text.Wrap
                color: Theme.toneTangerine
            }

            ListView {
                id: folderList
                objectName: "folderList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                currentIndex: -1
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                model: FolderListModel {
                    id: folders
                    showFiles: false
                    showDotAndDotDot: false
                    sortCaseSensitive: false
                }

                delegate: ItemDelegate {
                    required property int index
                    required property string fileName
                    required property url fileUrl
                    width: ListView.view.width
                    text: fileName
                    highlighted: ListView.isCurrentItem
                    onClicked: folderList.currentIndex = index
                    onDoubleClicked: picker.goInto(fileUrl)
                }

                Keys.onReturnPressed: picker.choose()
                Keys.onEnterPressed: picker.choose()
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Backspace) {
                        picker.goUp()
                        event.accepted = true
                    }
                }

                Label {
                    anchors.centerIn: parent
                    visible: folderList.count === 0
                    text: qsTr("No subfolders: Open picks this folder.")
                    color: Theme.toneD3
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "folderCancelButton"
            Layout.bottomMargin: 12
            text: qsTr("Cancel")
            onClicked: picker.reject()
        }
        Button {
            objectName: "folderOpenButton"
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            text: qsTr("Open")
            highlighted: true
            onClicked: picker.choose()
        }
    }
}
