pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel

// Picks a folder. Open takes the highlighted subfolder, or the folder shown
// when none is highlighted: a folder without subfolders can be picked too.
// Double-click (or Return on a highlighted row) goes into a subfolder.
Dialog {
    id: picker

    // Where the list starts; follows the user's moves while open.
    property url currentFolder
    // The chosen folder, set just before `accepted`.
    property url selectedFolder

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
        browser.folders.folder = folder
        browser.folderList.currentIndex = -1
    }

    function goUp() {
        if (browser.folders.parentFolder.toString() !== "")
            goInto(browser.folders.parentFolder)
    }

    function choose() {
        const list = browser.folderList
        selectedFolder = list.currentIndex >= 0 ? browser.folders.get(list.currentIndex, "fileUrl") : currentFolder
        accept()
    }

    onAboutToShow: {
        content.make()
        if (currentFolder.toString() === "")
            currentFolder = browser.folders.folder
        goInto(currentFolder)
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

            RowLayout {
                Layout.fillWidth: true
                Button {
                    objectName: "folderUpButton"
                    text: qsTr("Up")
                    enabled: folders.parentFolder.toString() !== ""
                    onClicked: picker.goUp()
                }
                Label {
                    objectName: "folderPathText"
                    Layout.fillWidth: true
                    text: folders.folder.toString().replace(/^file:\/\//, "")
                    elide: Text.ElideMiddle
                }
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
