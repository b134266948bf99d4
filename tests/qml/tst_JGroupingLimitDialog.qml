import QtQuick
import QtQuick.Controls
import QtTest
import RivvelVantorUi

TestCase {
    id: testCase
    name: "JGroupingLimitDialog"
    when: windowShown
    width: 800
    height: 600

    Component {
        id: questionComponent
        JGroupingLimitDialog {}
    }

    Component {
        id: noticeComponent
        JGroupingHardLimitDialog {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function ask() {
        const dialog = createTemporaryObject(questionComponent, testCase)
        dialog.ask(150, "colors")
        tryVerify(() => dialog.opened)
        return dialog
    }

    function test_questionTextAndAnswers_data() {
        return [
            { "tag": "Limit to 100", "button": "groupingLimitButton", "loadAll": false },
            { "tag": "Load All", "button": "groupingLoadAllButton", "loadAll": true }
        ]
    }

    function test_questionTextAndAnswers(data) {
        const dialog = ask()
        compare(dialog.title, "Large Number of Groupings Detected")
        compare(dialog.text, "This file contains 150 colors. Loading this many may impact application performance."
                + "\n\nWould you like to limit to the first 100?")
        const answered = createTemporaryObject(spyComponent, testCase, { "target": dialog, "signalName": "answered" })
        const button = findChild(dialog.footer, data.button)
        compare(button.text, data.tag)
        mouseClick(button)
        compare(answered.count, 1)
        compare(answered.signalArguments[0][0], data.loadAll)
        tryVerify(() => !dialog.visible)
    }

    // The load waits for the answer: Escape and clicks outside don't close it.
    function test_closesOnlyThroughAChoice() {
        const dialog = ask()
        const answered = createTemporaryObject(spyComponent, testCase, { "target": dialog, "signalName": "answered" })
        keyClick(Qt.Key_Escape)
        mouseClick(testCase, 5, 5)
        wait(50)
        verify(dialog.visible)
        compare(answered.count, 0)
        dialog.close()
    }

    function test_hardLimitNotice() {
        const dialog = createTemporaryObject(noticeComponent, testCase)
        dialog.tell(600, "colors")
        tryVerify(() => dialog.opened)
        compare(dialog.title, "Grouping Limit Reached")
        compare(dialog.text, "This file contains 600 colors. The maximum supported is 512. "
                + "Groupings beyond 512 have been merged into 'Other'.")
        mouseClick(findChild(dialog.footer, "messageOkButton"))
        tryVerify(() => !dialog.visible)
    }
}
