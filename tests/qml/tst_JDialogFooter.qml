import QtQuick
import QtQuick.Controls
import QtTest
import RivvelVantorUi

TestCase {
    id: testCase
    name: "JDialogFooter"
    when: windowShown
    width: 800
    height: 600

    // Reject, a host's own button and an accept whose role the host may change.
    Component {
        id: dialogComponent
        JMessageDialog {
            property alias footerBox: box
            property int extraClicks: 0
            property int acceptClicks: 0
            property alias acceptRole: box.acceptRole
            property alias acceptEnabled: box.acceptEnabled
            title: "Question"
            text: "Which way?"
            footer: JDialogFooter {
                id: box
                rejectName: "noButton"
                rejectText: "Cancel"
                acceptName: "yesButton"
                acceptText: "OK"
                onAcceptClicked: ++acceptClicks

                JDialogButtonHover {
                    objectName: "otherButton"
                    text: "Other"
                    onClicked: ++extraClicks
                }
            }
        }
    }

    Component {
        id: acceptOnlyComponent
        JMessageDialog {
            footer: JDialogFooter {
                acceptName: "gotIt"
                acceptText: "Got it"
            }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function spy(target, signal) {
        return createTemporaryObject(spyComponent, testCase, { "target": target, "signalName": signal })
    }

    function opened(component) {
        const dialog = createTemporaryObject(component, testCase)
        dialog.open()
        tryVerify(() => dialog.opened)
        return dialog
    }

    // The same buttons written out by hand, in the order the footer's doc gives.
    Component {
        id: handWrittenComponent
        DialogButtonBox {
            property int acceptRole: DialogButtonBox.AcceptRole
            JDialogButtonHover {
                objectName: "noButton"
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            JDialogButtonHover {
                objectName: "otherButton"
                text: "Other"
            }
            JDialogButtonHover {
                objectName: "yesButton"
                text: "OK"
                DialogButtonBox.buttonRole: acceptRole
            }
        }
    }

    function order(box) {
        const names = []
        for (let i = 0; i < box.count; ++i)
            names.push(box.itemAt(i).objectName)
        return names
    }

    // The box sorts its buttons by role; a host button with the accept
    // button's role must still stand before it.
    function test_orderMatchesTheHandWrittenBox_data() {
        return [
            { "tag": "accept role", "role": DialogButtonBox.AcceptRole },
            { "tag": "no role, like the host button", "role": DialogButtonBox.InvalidRole }
        ]
    }

    function test_orderMatchesTheHandWrittenBox(data) {
        const dialog = createTemporaryObject(dialogComponent, testCase, { "acceptRole": data.role })
        dialog.open()
        tryVerify(() => dialog.opened)
        const reference = createTemporaryObject(handWrittenComponent, testCase, { "acceptRole": data.role })
        compare(dialog.footerBox.count, 3)
        compare(order(dialog.footerBox), order(reference))
        compare(findChild(dialog.footerBox, "yesButton").buttonBackgroundColor, Theme.primaryButtonEnabledColor)
    }

    function test_emptyTextLeavesTheButtonOut() {
        const dialog = opened(acceptOnlyComponent)
        compare(dialog.footer.count, 1)
        compare(dialog.footer.itemAt(0).text, "Got it")
        const accepted = spy(dialog, "accepted")
        mouseClick(findChild(dialog.footer, "gotIt"))
        compare(accepted.count, 1)
    }

    // What each button does to the dialog, by the role the host gives it.
    function test_rolesDecideHowTheDialogEnds_data() {
        return [
            { "tag": "accept", "button": "yesButton", "role": DialogButtonBox.AcceptRole,
              "accepted": 1, "rejected": 0, "acceptClicks": 1, "open": false },
            { "tag": "accept without role", "button": "yesButton", "role": DialogButtonBox.InvalidRole,
              "accepted": 0, "rejected": 0, "acceptClicks": 1, "open": true },
            { "tag": "reject", "button": "noButton", "role": DialogButtonBox.AcceptRole,
              "accepted": 0, "rejected": 1, "acceptClicks": 0, "open": false },
            { "tag": "host button", "button": "otherButton", "role": DialogButtonBox.AcceptRole,
              "accepted": 0, "rejected": 0, "acceptClicks": 0, "open": true }
        ]
    }

    function test_rolesDecideHowTheDialogEnds(data) {
        const dialog = opened(dialogComponent)
        dialog.acceptRole = data.role
        const accepted = spy(dialog, "accepted")
        const rejected = spy(dialog, "rejected")
        mouseClick(findChild(dialog.footer, data.button))
        compare(accepted.count, data.accepted)
        compare(rejected.count, data.rejected)
        compare(dialog.acceptClicks, data.acceptClicks)
        compare(dialog.extraClicks, data.button === "otherButton" ? 1 : 0)
        tryCompare(dialog, "visible", data.open)
    }

    function test_disabledAcceptDoesNotAccept() {
        const dialog = opened(dialogComponent)
        dialog.acceptEnabled = false
        const accepted = spy(dialog, "accepted")
        mouseClick(findChild(dialog.footer, "yesButton"))
        compare(accepted.count, 0)
        verify(dialog.opened)
    }
}
