import QtQuick
import QtQuick.Controls
import QtTest
import RivvelVantorUi

// Leaving a tool with unsaved changes: each button runs its own way out once
// and closes the dialog.
TestCase {
    id: testCase
    name: "JToolLeaveDialog"
    when: windowShown
    width: 800
    height: 600

    Component {
        id: dialogComponent
        JToolLeaveDialog {}
    }

    function test_eachChoiceRunsItsWayOut_data() {
        return [
            { "tag": "Save", "button": "saveButton", "expected": { "saved": 1, "left": 0, "stayed": 0 } },
            { "tag": "Discard", "button": "discardButton", "expected": { "saved": 0, "left": 1, "stayed": 0 } },
            { "tag": "Cancel", "button": "cancelButton", "expected": { "saved": 0, "left": 0, "stayed": 1 } }
        ]
    }

    function test_eachChoiceRunsItsWayOut(data) {
        const dialog = createTemporaryObject(dialogComponent, testCase)
        const counts = { "saved": 0, "left": 0, "stayed": 0 }
        const leave = () => counts.left++
        dialog.saveChosen.connect(action => {
            compare(action, leave)
            counts.saved++
        })
        dialog.ask("Fine liner", leave, () => counts.stayed++)
        tryVerify(() => dialog.opened)
        compare(dialog.contentItem.text, "Save the changes to \"Fine liner\" before leaving?")
        mouseClick(findChild(dialog.footer, data.button))
        compare(counts, data.expected)
        tryVerify(() => !dialog.visible)
    }
}
