import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The palette list and the palette library page side by side against the
// real tool library (Canvero 1824), with the palette requests carried out
// the way the tool library page does.
Item {
    id: stage

    width: 1000
    height: 900

    property var selection: null
    property var editor: null

    Component {
        id: pageComponent

        Row {
            property alias selection: selection
            property alias editor: editor

            spacing: 12

            JPaletteSelection {
                id: selection

                width: 300
                onPaletteSelected: paletteObject => App.toolLibrary.setSelectedPaletteID("" + paletteObject.uuid())
                onDuplicatePaletteRequested: paletteObject => App.toolLibrary.duplicatePalette(paletteObject)
                onRenamePaletteRequested: paletteObject => paletteObject.renameAndSave("Studio Pans")
                onDeletePaletteRequested: (paletteObject, row) => App.toolLibrary.userPalettesModel.removePalette(row)
            }
            JPaletteEditor {
                id: editor

                width: 660
                height: 880
            }
        }
    }

    TestCase {
        id: testCase

        name: "PaletteLibrary"
        when: windowShown

        readonly property string eightPan: "{00000404-0000-0000-0000-000000000001}"

        function init() {
            App.versionManager.setSelectedMachine(1)
            while (App.toolLibrary.userPalettesModel.rowCount() > 0)
                App.toolLibrary.userPalettesModel.removePalette(0)
            App.toolLibrary.setSelectedPaletteID("")
            const page = createTemporaryObject(pageComponent, stage)
            verify(page)
            selection = page.selection
            editor = page.editor
            waitForRendering(page)
        }

        function row(prefix, index) {
            const item = findChild(selection, prefix + index)
            verify(item, prefix + index)
            return item
        }

        function rowNamed(name) {
            for (const prefix of ["defaultPalette_", "userPalette_"]) {
                for (let i = 0; ; ++i) {
                    const item = findChild(selection, prefix + i)
                    if (!item)
                        break
                    if (findChild(item, "paletteName").text === name)
                        return item
                }
            }
            fail("no palette row " + name)
        }

        function menuItem(name) {
            const menu = findChild(selection, "paletteRowMenu")
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i).objectName === name)
                    return menu.itemAt(i)
            }
            fail("no menu item " + name)
        }

        function openMenuOf(item) {
            mouseClick(item, 20, item.height / 2, Qt.RightButton)
            const menu = findChild(selection, "paletteRowMenu")
            tryCompare(menu, "opened", true)
            return menu
        }

        function test_listShowsBothSectionsAndTheNote() {
            compare(findChild(row("defaultPalette_", 0), "paletteName").text, "No Palette")
            verify(!findChild(row("defaultPalette_", 0), "paletteMenuButton").visible)
            verify(findChild(rowNamed("8 Pan"), "paletteMenuButton").visible)
            verify(findChild(selection, "noUserPalettes").visible)
            compare(findChild(editor, "paletteDescription").text, "Select a palette from the left panel to preview it.")
            verify(!findChild(editor, "exportPalette").enabled)
            compare(findChild(editor, "palettePreview").message, "Select a palette to preview")
        }

        function test_noPaletteHasNoMenu() {
            mouseClick(row("defaultPalette_", 0), 20, 10, Qt.RightButton)
            verify(!findChild(selection, "paletteRowMenu").opened)
        }

        // Select, duplicate, rename and delete a user palette as a user would.
        function test_userPaletteLifecycle() {
            mouseClick(rowNamed("8 Pan"))
            compare(App.toolLibrary.selectedPaletteID.toLowerCase(), eightPan)
            verify(rowNamed("8 Pan").selected)
            verify(findChild(editor, "exportPalette").enabled)

            let menu = openMenuOf(rowNamed("8 Pan"))
            verify(menuItem("duplicate").visible)
            verify(!menuItem("rename").visible)
            verify(!menuItem("delete").visible)
            menuItem("duplicate").triggered()
            menu.close()
            tryCompare(selection, "userPaletteCount", 1)
            verify(!findChild(selection, "noUserPalettes").visible)
            const copy = row("userPalette_", 0)
            compare(findChild(copy, "paletteName").text, "8 Pan (Copy)")

            menu = openMenuOf(copy)
            verify(menuItem("rename").visible)
            verify(menuItem("delete").visible)
            menuItem("rename").triggered()
            menu.close()
            tryCompare(findChild(row("userPalette_", 0), "paletteName"), "text", "Studio Pans")

            menu = openMenuOf(row("userPalette_", 0))
            menuItem("delete").triggered()
            menu.close()
            tryCompare(selection, "userPaletteCount", 0)
            verify(findChild(selection, "noUserPalettes").visible)
        }

        function test_descriptionAndToolsBox() {
            App.toolLibrary.setSelectedPaletteID(eightPan)
            const description = findChild(editor, "paletteDescription").text
            verify(description.startsWith("<b>8 Pan</b> — 8 locations. A palette stores positions, not colors"), description)
            verify(description.indexOf("Showing assignments for toolset: ") > 0, description)
            verify(description.indexOf("Selecting a palette also makes it the active palette used for plotting.") > 0)
            verify(findChild(editor, "toolsBox").visible)
            const note = findChild(editor, "toolsNote").text
            verify(note.startsWith(editor.summaries.length > 0 ? "In the current toolset (\"" : "No tools in the current toolset (\""), note)
        }

        // The built-in palette's own picture is valid: no SVG export of the
        // generated map; a palette without a picture offers it and writes it.
        function test_saveAsSvgOnlyWithoutAPicture() {
            App.toolLibrary.setSelectedPaletteID(eightPan)
            const preview = findChild(editor, "palettePreview")
            tryCompare(preview, "pictureValid", true)
            verify(preview.showsGeneratedMap)
            verify(!findChild(editor, "saveAsSvg").visible)

            const copy = App.toolLibrary.duplicatePalette(App.toolLibrary.selectedPalette)
            verify(copy)
            copy.svgFile = ""
            App.toolLibrary.setSelectedPaletteID("" + copy.uuid())
            tryCompare(preview, "pictureValid", false)
            verify(findChild(editor, "saveAsSvg").visible)
            compare(editor.saveDialog.title, "Save Palette Preview as SVG")
            compare(editor.saveDialog.defaultSuffix, "svg")
            compare(editor.saveDialog.nameFilters, ["SVG files (*.svg)"])
            const path = App.toolLibrary.toolsLocation + "/preview-test.svg"
            verify(editor.saveGeneratedSvg(path))
        }

        // Two tools of the toolset refilling at well 3 share it: the map
        // shows both and the hover text warns.
        function test_sharedWellHover() {
            const toolset = App.toolLibrary.combinedGroupingModel.groupingAt(0)
            verify(toolset && toolset.toolModel.numTools() >= 2)
            App.toolLibrary.setSelectedGroupingID("" + toolset.uuid())
            App.toolLibrary.setSelectedPaletteID(eightPan)
            const first = toolset.toolModel.getTool(0)
            const second = toolset.toolModel.getTool(1)
            for (const tool of [first, second]) {
                if (!tool.usesPaletteRefillLocation(eightPan, 3))
                    tool.togglePaletteRefillLocation(eightPan, 3, 8)
            }
            tryVerify(() => findChild(editor, "well_3") && findChild(editor, "well_3").role.state === "shared")
            const well = findChild(editor, "well_3")
            compare(findChild(well, "bands").children.length >= 2, true)
            mouseMove(well, well.width / 2, well.height / 2)
            tryVerify(() => well.hovered)
            const tip = findChild(well, "hoverTip")
            tryCompare(tip, "visible", true)
            verify(well.hover.warning)
            compare(well.hover.text, "Location 3 — %1 and %2 both refill here. Two tools will dip in the same well."
                    .replace("%1", first.name).replace("%2", second.name))
            for (const tool of [first, second])
                tool.togglePaletteRefillLocation(eightPan, 3, 8)
        }

        // Over the palette's picture the markers sit where its wells are.
        function test_overlayOnThePicture() {
            App.toolLibrary.setSelectedPaletteID(eightPan)
            const preview = createTemporaryObject(Qt.createComponent("../../qml/tools/JPalettePreview.qml"), stage,
                                                  { "width": 160, "height": 450, "paletteObject": App.toolLibrary.selectedPalette })
            tryCompare(preview, "showsPicture", true)
            const marker = findChild(preview, "marker_1")
            verify(marker)
            // The 80 x 225 mm picture fills the area the image paints.
            const area = findChild(preview, "paletteOverlay").pictureArea
            verify(area.width > 150)
            const perMM = Math.min(area.width / 80, area.height / 225)
            const left = area.x + (area.width - 80 * perMM) / 2
            const top = area.y + (area.height - 225 * perMM) / 2
            fuzzyCompare(marker.x + marker.width / 2, left + 20.5 * perMM, 0.01)
            fuzzyCompare(marker.y + marker.height / 2, top + 195.5 * perMM, 0.01)
        }
    }
}
