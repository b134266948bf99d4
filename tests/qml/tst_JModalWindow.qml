import QtQuick
import QtTest
import RivvelVantorUi

TestCase {
    id: testCase
    name: "JModalWindow"
    when: windowShown

    Component {
        id: modalComponent
        JModalWindow {
            dialogTitle: "Probe"
        }
    }

    // A host that handles Escape itself, as an editor with an edit in progress does.
    Component {
        id: escapeOverrideComponent
        JModalWindow {
            property int escapesSeen: 0
            function _escapeFromKey() {
                ++escapesSeen
            }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function spyOn(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { "target": target, "signalName": signalName })
    }

    function showModal(component, properties) {
        const modal = createTemporaryObject(component || modalComponent, testCase, properties || {})
        verify(modal)
        modal.show()
        modal.requestActivate()
        const keys = findChild(modal.contentItem, "modalKeyHandler")
        tryVerify(() => modal.active && keys.activeFocus, 5000, "the modal window takes the keyboard")
        return modal
    }

    function test_closeWaysOnlyRequest_data() {
        return [
            { "tag": "Escape", "way": modal => keyClick(Qt.Key_Escape) },
            { "tag": "standard Close key", "way": modal => keySequence(StandardKey.Close) },
            { "tag": "header button", "way": modal => mouseClick(findChild(modal.contentItem, "modalCloseButton")) },
            { "tag": "window system", "way": modal => modal.close() }
        ]
    }

    function test_closeWaysOnlyRequest(data) {
        const modal = showModal()
        const requested = spyOn(modal, "closeRequested")
        const rejected = spyOn(modal, "rejected")
        data.way(modal)
        compare(requested.count, 1)
        compare(rejected.count, 0)
        verify(modal.visible, "the host decides whether to hide")
    }

    function test_systemCloseWhileQuittingCloses() {
        const modal = showModal(modalComponent, { "hostIsQuitting": true })
        const requested = spyOn(modal, "closeRequested")
        modal.close()
        compare(requested.count, 0)
        verify(!modal.visible)
    }

    function test_returnAcceptsOnlyTypesOneToFour_data() {
        const rows = []
        for (let type = 0; type <= 5; ++type) {
            for (const key of [Qt.Key_Return, Qt.Key_Enter])
                rows.push({ "tag": "type " + type + (key === Qt.Key_Enter ? " Enter" : " Return"), "type": type, "key": key,
                            "accepts": type >= 1 && type <= 4 })
        }
        return rows
    }

    function test_returnAcceptsOnlyTypesOneToFour(data) {
        const modal = showModal(modalComponent, { "buttonType": data.type })
        const accepted = spyOn(modal, "accepted")
        keyClick(data.key)
        compare(accepted.count, data.accepts ? 1 : 0)
        compare(modal.visible, !data.accepts)
    }

    function test_returnWithoutFooterFollowsTheType() {
        const modal = showModal(modalComponent, { "buttonType": 5, "showButtons": false })
        const accepted = spyOn(modal, "accepted")
        verify(!findChild(modal.contentItem, "modalFooter").visible)
        keyClick(Qt.Key_Return)
        compare(accepted.count, 0)
    }

    function test_escapeGoesThroughTheHook() {
        const modal = showModal(escapeOverrideComponent)
        const requested = spyOn(modal, "closeRequested")
        keyClick(Qt.Key_Escape)
        compare(modal.escapesSeen, 1)
        compare(requested.count, 0)
    }

    function test_footerButtonsAcceptAndReject() {
        const modal = showModal(modalComponent, { "buttonType": 5 })
        compare(findChild(modal.contentItem, "modalAcceptButton").text, "Apply")
        const accepted = spyOn(modal, "accepted")
        mouseClick(findChild(modal.contentItem, "modalAcceptButton"))
        compare(accepted.count, 1)
        verify(!modal.visible)

        modal.show()
        const rejected = spyOn(modal, "rejected")
        mouseClick(findChild(modal.contentItem, "modalRejectButton"))
        compare(rejected.count, 1)
        verify(!modal.visible)
    }

    function test_shownAndHidden() {
        const modal = createTemporaryObject(modalComponent, testCase)
        const shown = spyOn(modal, "shown")
        const hidden = spyOn(modal, "hidden")
        compare(modal.minimumWidth, 720)
        compare(modal.minimumHeight, 480)
        compare(modal.title, "Probe")
        modal.show()
        tryCompare(shown, "count", 1)
        modal.reject()
        tryCompare(hidden, "count", 1)
        modal.show()
        tryCompare(shown, "count", 2)
        modal.destroy()
        tryCompare(hidden, "count", 2)
    }

    function test_hiddenWithoutShowingIsSilent() {
        const modal = createTemporaryObject(modalComponent, testCase)
        const hidden = spyOn(modal, "hidden")
        modal.destroy()
        wait(0)
        compare(hidden.count, 0)
    }
}
