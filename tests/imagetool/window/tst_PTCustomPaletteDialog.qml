import QtQuick
import QtTest
import RivvelVantorUi

// The custom palette editor: its start colours, the 16-colour cap, new
// random colours, hex entry, presets and removal; every edit is handed on.
TestCase {
    id: testCase

    name: "PTCustomPaletteDialog"
    when: windowShown
    width: 700
    height: 700

    Component {
        id: dialogComponent

        PTCustomPaletteDialog {
            property var edits: []

            onColorsEdited: colors => edits = edits.concat([colors])
        }
    }

    property var dialog: null

    // Popups and list views keep their items out of findChild's reach.
    function itemNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const below = item.contentItem !== undefined && item.contentItem !== item ? [item.contentItem] : []
        for (const child of below.concat(item.children ? Array.from(item.children) : [])) {
            const found = itemNamed(child, name)
            if (found)
                return found
        }
        return null
    }

    function init() {
        dialog = createTemporaryObject(dialogComponent, testCase)
    }

    function test_emptyPaletteStartsFromEightColoursAndHandsThemOn() {
        dialog.openWith([])
        tryCompare(dialog, "opened", true)
        const start = ["#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#FF00FF", "#00FFFF", "#000000", "#FFFFFF"]
        compare(dialog.colors, start)
        compare(dialog.edits, [start])
        compare(findChild(dialog, "paletteCountText").text, "8 / 16 colors")
    }

    function test_existingPaletteOpensAsItIs() {
        dialog.openWith(["#123456"])
        compare(dialog.colors, ["#123456"])
    }

    function test_newColoursAreVividUpperCaseAndCappedAtSixteen() {
        // hue = (0 + 0.618…) mod 1, saturation 0.7, value 0.8: a mid blue.
        dialog.random = () => 0
        dialog.openWith(["#000000"])
        dialog.addColor()
        const added = dialog.colors[1]
        verify(/^#[0-9A-F]{6}$/.test(added), added)
        const channels = [0x3D, 0x67, 0xCC]
        for (let i = 0; i < 3; ++i)
            verify(Math.abs(parseInt(added.substr(1 + 2 * i, 2), 16) - channels[i]) <= 1, added)

        dialog.random = Math.random
        for (let i = 0; i < 20; ++i)
            dialog.addColor()
        compare(dialog.colors.length, 16)
        verify(!findChild(dialog, "addColorButton").enabled)
        for (const color of dialog.colors) {
            const c = Qt.color(color)
            if (color === "#000000")
                continue
            verify(c.hsvSaturation >= 0.69 && c.hsvSaturation <= 0.96, color)
            verify(c.hsvValue >= 0.79, color)
        }
        compare(dialog.edits[dialog.edits.length - 1].length, 16)
    }

    function test_hexEntryStoresOnlyCompleteValues() {
        dialog.openWith(["#112233", "#445566"])
        tryCompare(dialog, "opened", true)
        const field = itemNamed(dialog, "hexField1")
        verify(field)
        field.forceActiveFocus()
        field.selectAll()
        keyClick(Qt.Key_Backspace)
        for (const key of [Qt.Key_NumberSign, Qt.Key_A, Qt.Key_B, Qt.Key_C])
            keyClick(key)
        compare(dialog.colors[1], "#445566")
        for (const key of [Qt.Key_D, Qt.Key_E, Qt.Key_F])
            keyClick(key)
        compare(dialog.colors, ["#112233", "#ABCDEF"])
        // An incomplete value goes back to the stored one.
        const other = itemNamed(dialog, "hexField0")
        other.forceActiveFocus()
        keyClick(Qt.Key_Backspace)
        itemNamed(dialog, "hexField1").forceActiveFocus()
        compare(other.text, "#112233")
    }

    function test_presetsReplaceAndRemovalEmpties() {
        dialog.openWith(["#112233"])
        tryCompare(dialog, "opened", true)
        dialog.applyPreset("Earth")
        compare(dialog.colors, ["#8B4513", "#A0522D", "#D2691E", "#CD853F", "#DEB887", "#BC8F8F"])
        dialog.applyPreset("Monochrome")
        compare(dialog.colors[1], "#4F4F4F")
        while (dialog.colors.length > 0)
            dialog.removeColor(0)
        verify(findChild(dialog, "emptyPaletteText").visible)
        compare(dialog.edits[dialog.edits.length - 1], [])
    }
}
