import QtQuick
import QtQuick.Controls
import QtTest
import RivvelVantorUi

TestCase {
    id: testCase
    name: "JMessageDialog"
    when: windowShown
    width: 800
    height: 600

    // The three-way prompt an editor shows before closing with unapplied work.
    Component {
        id: promptComponent
        JMessageDialog {
            title: "Apply your changes?"
            text: "Changes not applied yet."
            width: 600
            footer: DialogButtonBox {
                JDialogButtonHover {
                    objectName: "applyButton"
                    text: "Apply"
                    DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                }
                JDialogButtonHover {
                    objectName: "discardButton"
                    text: "Discard"
                    DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                }
                JDialogButtonHover {
                    objectName: "keepButton"
                    text: "Keep editing"
                    DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                }
            }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function openPrompt() {
        const dialog = createTemporaryObject(promptComponent, testCase)
        dialog.open()
        tryVerify(() => dialog.opened)
        return dialog
    }

    function test_eachWayOutEmitsOneSignal_data() {
        return [
            { "tag": "Apply", "button": "applyButton", "expected": [1, 0, 0] },
            { "tag": "Discard", "button": "discardButton", "expected": [0, 0, 1] },
            { "tag": "Keep editing", "button": "keepButton", "expected": [0, 1, 0] },
            { "tag": "Escape", "button": "", "expected": [0, 1, 0] }
        ]
    }

    function test_eachWayOutEmitsOneSignal(data) {
        const dialog = openPrompt()
        const spies = ["accepted", "rejected", "discarded"].map(name =>
            createTemporaryObject(spyComponent, testCase, { "target": dialog, "signalName": name }))
        if (data.button.length > 0)
            mouseClick(findChild(dialog.footer, data.button))
        else
            keyClick(Qt.Key_Escape)
        compare(spies.map(spy => spy.count), data.expected)
        tryVerify(() => !dialog.visible)
    }

    function test_defaultFooterAndCloseButton() {
        const dialog = createTemporaryObject(plainComponent, testCase,
                                             { "closeButtonVisible": true })
        dialog.open()
        tryVerify(() => dialog.opened)
        compare(findChild(dialog.footer, "messageOkButton").text, "OK")
        const rejected = createTemporaryObject(spyComponent, testCase, { "target": dialog, "signalName": "rejected" })
        mouseClick(findChild(dialog.header, "messageCloseButton"))
        compare(rejected.count, 1)
        tryVerify(() => !dialog.visible)
    }

    Component {
        id: plainComponent
        JMessageDialog {
            title: "No File Loaded"
            text: "Open a drawing first."
        }
    }
}
