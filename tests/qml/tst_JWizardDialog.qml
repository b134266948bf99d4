import QtQuick
import QtTest
import RivvelVantorUi

TestCase {
    id: testCase
    name: "JWizardDialog"
    when: windowShown

    Component {
        id: wizardComponent
        JWizardDialog {
            dialogTitle: "Probe"
            acceptButtonText: "CONNECT"
            Item { objectName: "page0" }
            Item { objectName: "page1" }
            Item { objectName: "page2" }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function spyOn(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { "target": target, "signalName": signalName })
    }

    function showWizard(properties) {
        const wizard = createTemporaryObject(wizardComponent, testCase, properties || {})
        verify(wizard)
        wizard.show()
        wizard.requestActivate()
        tryVerify(() => wizard.active, 5000, "the wizard takes the keyboard")
        return wizard
    }

    function button(wizard, name) {
        return findChild(wizard.contentItem, name)
    }

    function test_maskShowsTheOfferedButtons_data() {
        return [
            { "tag": "cancel and next", "mask": JWizardDialog.Cancel | JWizardDialog.Next,
              "shown": ["wizardCancelButton", "wizardNextButton"] },
            { "tag": "cancel, back and accept", "mask": JWizardDialog.Cancel | JWizardDialog.Back | JWizardDialog.Accept,
              "shown": ["wizardCancelButton", "wizardBackButton", "wizardAcceptButton"] },
            { "tag": "none", "mask": 0, "shown": [] }
        ]
    }

    function test_maskShowsTheOfferedButtons(data) {
        const wizard = showWizard({ "buttonMask": data.mask })
        for (const name of ["wizardCancelButton", "wizardBackButton", "wizardNextButton", "wizardAcceptButton"])
            compare(button(wizard, name).visible, data.shown.indexOf(name) >= 0, name)
        if (data.shown.indexOf("wizardAcceptButton") >= 0)
            compare(button(wizard, "wizardAcceptButton").text, "CONNECT")
    }

    // The buttons only report; the host moves the pages.
    function test_buttonsEmitAndPagesStayInRange() {
        const wizard = showWizard({ "buttonMask": 15 })
        const signalsByButton = { "wizardCancelButton": "cancelClicked", "wizardBackButton": "backClicked",
            "wizardNextButton": "nextClicked", "wizardAcceptButton": "acceptClicked" }
        for (const name in signalsByButton) {
            const spy = spyOn(wizard, signalsByButton[name])
            mouseClick(button(wizard, name))
            compare(spy.count, 1, name)
        }
        compare(wizard.currentIndex, 0)
        compare(wizard.visible, true)

        compare(wizard.pageCount, 3)
        wizard.previousPage()
        compare(wizard.currentIndex, 0)
        wizard.nextPage()
        wizard.nextPage()
        wizard.nextPage()
        compare(wizard.currentIndex, 2)
        wizard.previousPage()
        compare(wizard.currentIndex, 1)
    }

    function test_everyOtherCloseIsCancel() {
        const wizard = showWizard()
        const cancel = spyOn(wizard, "cancelClicked")
        keyClick(Qt.Key_Escape)
        mouseClick(findChild(wizard.contentItem, "modalCloseButton"))
        wizard.close()
        compare(cancel.count, 3)
        compare(wizard.visible, true)
    }

    function test_returnPressesAnOfferedNext_data() {
        return [
            { "tag": "Return, Next offered", "key": Qt.Key_Return, "mask": 5, "gate": true, "nexts": 1 },
            { "tag": "Enter, Next offered", "key": Qt.Key_Enter, "mask": 5, "gate": true, "nexts": 1 },
            { "tag": "Next not offered", "key": Qt.Key_Return, "mask": JWizardDialog.Cancel | JWizardDialog.Accept,
              "gate": true, "nexts": 0 },
            { "tag": "host holds Return back", "key": Qt.Key_Return, "mask": 5, "gate": false, "nexts": 0 }
        ]
    }

    function test_returnPressesAnOfferedNext(data) {
        const wizard = showWizard({ "buttonMask": data.mask, "returnPressesNext": data.gate })
        const next = spyOn(wizard, "nextClicked")
        const accepted = spyOn(wizard, "accepted")
        keyClick(data.key)
        compare(next.count, data.nexts)
        compare(accepted.count, 0)
        compare(wizard.visible, true)
    }
}
