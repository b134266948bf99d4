import QtQuick
import QtTest
import RivvelVantorUi

// The template editor's font picker: the current entry and placeholder from
// the current family, choosing an entry by mouse, and rows that show font
// names as plain text.
TestCase {
    id: testCase

    name: "FontCombo"
    when: windowShown
    visible: true
    width: 400
    height: 500

    readonly property var fonts: [
        { displayName: "Hershey Sans 1-stroke", internalName: "HersheySans1" },
        { displayName: "EMS Allure", internalName: "EMSAllure" },
        { displayName: "<b>W</b>", internalName: "<b>W</b>" }
    ]

    Component {
        id: comboComponent

        JTemplateFontCombo {
            width: 240
            entries: testCase.fonts
        }
    }

    SignalSpy {
        id: chosen
        signalName: "familyChosen"
    }

    Text {
        id: oneW
        text: "W"
    }

    function createCombo() {
        const combo = createTemporaryObject(comboComponent, testCase)
        chosen.clear()
        chosen.target = combo
        return combo
    }

    function openRow(combo, index) {
        combo.popup.open()
        tryCompare(combo.popup, "opened", true)
        const list = combo.popup.contentItem
        list.positionViewAtIndex(index, ListView.Contain)
        const row = list.itemAtIndex(index)
        verify(row !== null)
        waitForItemPolished(list)
        return row
    }

    function test_currentEntryFollowsTheFamily_data() {
        return [
            { tag: "listed", family: "EMS Allure", index: 1, shown: "EMS Allure" },
            { tag: "mixed range", family: "", index: -1, shown: "Various" },
            { tag: "not listed", family: "Some Face", index: -1, shown: "Some Face" },
            { tag: "internal name is no display name", family: "HersheySans1", index: -1, shown: "HersheySans1" }
        ]
    }

    function test_currentEntryFollowsTheFamily(data) {
        const combo = createCombo()
        combo.currentFamily = data.family
        compare(combo.currentIndex, data.index)
        compare(combo.displayText, data.shown)
    }

    function test_choosingAnEntryEmitsItsNameAndFollowsTheFamilyAgain() {
        const combo = createCombo()
        combo.currentFamily = "Hershey Sans 1-stroke"
        combo.familyChosen.connect(family => combo.currentFamily = family)

        const row = openRow(combo, 1)
        mouseClick(row)
        compare(chosen.count, 1)
        compare(chosen.signalArguments[0][0], "EMS Allure")
        compare(combo.currentIndex, 1)
        verify(!combo.activeFocus)

        // Bound again: a change made elsewhere moves the entry.
        combo.currentFamily = "Hershey Sans 1-stroke"
        compare(combo.currentIndex, 0)
        combo.currentFamily = ""
        compare(combo.currentIndex, -1)
        compare(combo.displayText, "Various")
    }

    function test_rowsShowNamesAsPlainText() {
        const combo = createCombo()
        const row = openRow(combo, 2)
        compare(row.height, 36)
        compare(row.width, combo.popup.contentItem.width)
        // Markup in a name stays visible text: "<b>W</b>" is eight characters wide, not one.
        verify(row.contentItem.contentWidth > 4 * oneW.contentWidth)
        compare(row.contentItem.elide, Text.ElideRight)
        combo.popup.close()
    }
}
