import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The card's file list wired as the plotter panel wires it: a click on a
// folder enters it; on a file a plain click selects, Ctrl toggles, Shift
// extends; the breadcrumb navigates back up.
Item {
    id: root
    width: 400
    height: 400

    function activate(index, isDirectory, filename, modifiers) {
        if (isDirectory)
            cardModel.enterFolder(filename)
        else if (modifiers & Qt.ShiftModifier)
            cardModel.extendSelectionTo(index)
        else if (modifiers & Qt.ControlModifier)
            cardModel.toggleSelection(index)
        else
            cardModel.setSelection(index)
    }

    JFileBreadcrumb {
        id: crumbs
        path: cardModel.currentPath
        onNavigate: target => cardModel.navigateTo(target)
    }

    Text {
        id: stateText
        y: 24
        text: cardModel.listingStateText
    }

    ListView {
        id: list
        y: 48
        width: 400
        height: 340
        model: cardModel
        delegate: Rectangle {
            required property int index
            required property string filename
            required property bool isDirectory
            required property bool selected
            width: ListView.view.width
            height: 20
            color: selected ? "lightblue" : "white"
            Text {
                textFormat: Text.PlainText
                text: filename
            }
            MouseArea {
                anchors.fill: parent
                // Entering a folder replaces this delegate: leave its handler first.
                onClicked: mouse => Qt.callLater(root.activate, index, isDirectory, filename, mouse.modifiers)
            }
        }
    }

    TestCase {
        name: "CardBrowser"
        when: windowShown

        function init() {
            cardSetup.reload()
        }

        function names() {
            list.forceLayout()
            const out = []
            for (let i = 0; i < list.count; ++i)
                out.push(list.itemAtIndex(i).filename)
            return out
        }

        // A click as a user makes it: the pointer comes onto the row and leaves
        // again (a row that replaced the one under a resting pointer has not
        // seen the pointer arrive).
        function clickRow(row, modifiers) {
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            list.forceLayout()
            mouseMove(list.itemAtIndex(row), 12, 10)
            mouseClick(list.itemAtIndex(row), 12, 10, Qt.LeftButton, modifiers === undefined ? Qt.NoModifier : modifiers)
            mouseMove(root, root.width - 1, root.height - 1)
            wait(0)
        }

        function test_foldersFirstAndSorted() {
            compare(names(), ["zeta", "Alpha", "b.gcode", "<b>bold.gcode", "a.gcode", "c.gcode"])
            cardModel.sortMode = SdFilesModel.NameAsc
            compare(names(), ["Alpha", "zeta", "<b>bold.gcode", "a.gcode", "b.gcode", "c.gcode"])
            cardModel.sortMode = SdFilesModel.NameDesc
            compare(names(), ["zeta", "Alpha", "c.gcode", "b.gcode", "a.gcode", "<b>bold.gcode"])
            compare(stateText.text, "")
        }

        function test_clickCtrlAndShiftSelection() {
            cardModel.sortMode = SdFilesModel.NameAsc
            clickRow(3)
            compare(cardModel.selectedPaths, ["a.gcode"])
            clickRow(5, Qt.ControlModifier)
            compare(cardModel.selectedPaths, ["a.gcode", "\u2713c.gcode"])
            verify(list.itemAtIndex(5).selected)
            clickRow(3, Qt.ControlModifier)
            compare(cardModel.selectedPaths, ["\u2713c.gcode"])
            clickRow(2, Qt.ShiftModifier)
            compare(cardModel.selectedPaths, ["<b>bold.gcode", "a.gcode", "b.gcode", "\u2713c.gcode"])
            verify(!list.itemAtIndex(0).selected)
            clickRow(4)
            compare(cardModel.selectionCount, 1)
        }

        function test_breadcrumb() {
            verify(crumbs.atRoot)
            clickRow(0)
            compare(cardModel.currentPath, "zeta")
            clickRow(0)
            compare(cardModel.currentPath, "zeta/deep")
            compare(names(), ["inner.gcode"])
            verify(!crumbs.atRoot)
            compare(findChild(crumbs, "crumb0").text, "SD")
            const lastCrumb = findChild(crumbs, "crumb2")
            compare(lastCrumb.text, "deep")
            compare(lastCrumb.textFormat, Text.PlainText)
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)  // also lets the new crumbs take their places
            mouseClick(lastCrumb)
            compare(cardModel.currentPath, "zeta/deep")
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            mouseClick(findChild(crumbs, "crumb1"))
            compare(cardModel.currentPath, "zeta")
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            mouseClick(findChild(crumbs, "crumb0"))
            compare(cardModel.currentPath, "")
            verify(crumbs.atRoot)
        }

        function test_stateTexts() {
            cardModel.showPlottedFiles = false
            compare(names(), ["zeta", "Alpha", "b.gcode", "<b>bold.gcode", "a.gcode"])
            cardModel.showPlottedFiles = true
            cardSetup.clear()
            compare(cardModel.listingState, SdFilesModel.NeverLoaded)
            compare(stateText.text, "File list not loaded yet.")
            cardSetup.beginLoading(2)
            compare(stateText.text, "Loading the file list...")
            cardSetup.finishLoading(2, false, false)
            compare(stateText.text, "Could not load the file list.")
            verify(cardModel.listingStateIsWarning)
        }
    }
}
