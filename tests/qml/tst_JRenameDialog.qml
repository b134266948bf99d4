import QtQuick
import QtQuick.Controls
import QtTest
import RivvelVantorUi

TestCase {
    id: testCase
    name: "JRenameDialog"
    when: windowShown
    width: 800
    height: 600

    Component {
        id: dialogComponent
        JRenameDialog {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    // The field starts with the old name selected, so typing replaces it.
    function opened() {
        const dialog = createTemporaryObject(dialogComponent, testCase)
        const item = { "name": "Inks" }
        dialog.ask(item)
        tryVerify(() => dialog.opened)
        const field = findChild(dialog.contentItem, "nameField") || dialog.contentItem
        compare(field.text, "Inks")
        compare(field.selectedText, "Inks")
        verify(field.activeFocus)
        return { "dialog": dialog, "item": item }
    }

    function test_eachWayOutRenamesOrNot_data() {
        return [
            { "tag": "Enter", "key": Qt.Key_Return, "button": "", "renamed": 1 },
            { "tag": "Rename button", "key": 0, "button": "rename", "renamed": 1 },
            { "tag": "Escape", "key": Qt.Key_Escape, "button": "", "renamed": 0 }
        ]
    }

    function test_eachWayOutRenamesOrNot(data) {
        const o = opened()
        const renamed = createTemporaryObject(spyComponent, testCase, { "target": o.dialog, "signalName": "renamed" })
        keyClick(Qt.Key_P)
        keyClick(Qt.Key_E)
        keyClick(Qt.Key_N)
        if (data.button !== "")
            mouseClick(findChild(o.dialog.footer, data.button))
        else
            keyClick(data.key)
        compare(renamed.count, data.renamed)
        if (data.renamed) {
            verify(renamed.signalArguments[0][0] === o.item)
            compare(renamed.signalArguments[0][1], "pen")
        }
        tryCompare(o.dialog, "visible", false)
    }
}
