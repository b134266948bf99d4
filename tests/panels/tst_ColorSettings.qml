import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The tool assignment panel over a real document controller that has opened
// a drawing in four colours, the real tool library's assignments and two of
// the machine's built-in toolsets, and the preview grouping the controller
// draws into.
Item {
    id: stage

    width: 700
    height: 500

    readonly property var pageKeys: ["FF0000", "00FF00", "0000FF", "FFFF00"]
    readonly property RvToolLibrary library: App.toolLibrary
    readonly property RvToolAssignmentManager manager: library.toolAssignmentManager
    // The first toolset's tools are the stand-ins "first" and "second";
    // the other toolset shares none of them.
    readonly property RvToolGrouping firstSet: library.defaultGroupingModel.getGroupingAt(0)
    readonly property RvToolGrouping otherSet: library.defaultGroupingModel.getGroupingAt(1)
    readonly property RvTool first: firstSet.toolModel.getTool(0)
    readonly property RvTool second: firstSet.toolModel.getTool(1)

    property var document: null

    Component {
        id: panelComponent

        JColorSettings {
            width: 680
            height: 480
            renderer: null
        }
    }

    SignalSpy {
        id: restoredSpy

        target: stage.manager
        signalName: "toolAssignmentsRestored"
    }

    TestCase {
        id: testCase

        name: "ColorSettings"
        when: windowShown

        property JColorSettings panel: null

        function initTestCase() {
            verify(stage.library.defaultGroupingModel.numGroupings() >= 2, "two built-in toolsets")
            verify(stage.firstSet.toolModel.numTools() >= 2)
            const others = stage.otherSet.toolModel
            for (let row = 0; row < others.numTools(); ++row)
                verify(stage.firstSet.toolModel.getToolByID(others.getTool(row).uniqueID) === null, "no shared tool")
        }

        // A new controller opens the drawing with the first toolset chosen;
        // the assignments, skips and key order of earlier tests are undone.
        function init() {
            App.settings.allowMulticolor = true
            App.settings.autoAssignOnToolsetChange = false
            stage.library.setSelectedPaletteID("")
            selectToolset(stage.firstSet)
            stage.manager.setGroupingStrategy(0)
            stage.manager.clearAllToolAssignments()
            stage.document = documents.make()
            stage.document.converter.loadDocuments([Qt.resolvedUrl("data/four.svg")])
            const model = stage.document.converter.activeCollectionModel
            tryVerify(() => model.rowCount() === 4)
            for (let row = 0; row < stage.pageKeys.length; ++row) {
                const from = currentKeys().indexOf(stage.pageKeys[row])
                if (from !== row) {
                    model.moveRow(from, row)
                    stage.manager.updateGroupingOrder(0, from, row)
                }
            }
            compare(currentKeys(), stage.pageKeys)
            stage.manager.clearAllToolAssignments()
            for (const key of stage.pageKeys)
                stage.document.grouping.setRenderEnablement(key, 1)
            panel = createTemporaryObject(panelComponent, stage, {
                "converter": stage.document.converter,
                "grouping": stage.document.grouping
            })
            verify(panel)
            restoredSpy.clear()
        }

        // A panel on its way out must not restore into the next test.
        function cleanup() {
            panel.restoreTimer.stop()
            stage.document.grouping.useToolColors = false
        }

        function selectToolset(set) {
            stage.library.setSelectedGroupingID("" + set.uuid())
        }

        function currentKeys() {
            const model = stage.document.converter.activeCollectionModel
            const keys = []
            for (let row = 0; row < model.rowCount(); ++row)
                keys.push(model.getCollectionString(row))
            return keys
        }

        function assigned(key) {
            return "" + stage.manager.getToolAssignment(key)
        }

        function hasTool(key) {
            return stage.manager.getToolAssignment(key).toString() !== "{00000000-0000-0000-0000-000000000000}"
        }

        function shown(key) {
            return stage.document.grouping.getGroupingVisibility(key)
        }

        // Chooses the toolset as the tool settings do and lets its restore run.
        function chooseToolset(set) {
            selectToolset(set)
            panel.selectedModel = set.toolModel
            settle()
        }

        function settle() {
            panel.restoreTimer.stop()
            panel.restore()
        }

        function rowKeys() {
            const keys = []
            for (let i = 0; i < panel.rowModel.count; ++i)
                keys.push(panel.rowModel.get(i).key)
            return keys
        }

        function rowItem(row) {
            tryVerify(() => panel.list.itemAtIndex(row) !== null, 1000, "row " + row)
            const item = panel.list.itemAtIndex(row)
            verify(item, "row " + row)
            return item
        }

        function menuItem(menu, name) {
            for (let i = 0; i < menu.count; ++i) {
                const item = menu.itemAt(i)
                if (item && item.objectName === name)
                    return item
            }
            fail("no menu item " + name)
        }

        // Renames a tool as the tool form saves an edit.
        function rename(tool, name) {
            const copy = stage.library.replaceEditCopy(null, tool)
            copy.name = name
            verify(stage.library.updateToolFromTool(tool, copy))
            stage.library.releaseEditCopy(copy)
        }

        function chooserText(row) {
            return findChild(rowItem(row), "chooserText").text
        }

        // The rows read the manager once, 150 ms after the last request.
        function test_restoreRunsOnce150msAfterTheLastRequest() {
            compare(panel.restoreTimer.interval, 150)
            verify(!panel.restoreTimer.repeat)
            chooseToolset(stage.firstSet)
            const before = panel.rowModel.get(0).entry
            const after = before === 1 ? 2 : 1
            stage.manager.createToolAssignment("FF0000", panel.toolAt(after - 1))
            panel.requestRestore()
            wait(40)
            panel.requestRestore()
            wait(40)
            panel.requestRestore()
            wait(100)
            compare(panel.rowModel.get(0).entry, before)
            tryVerify(() => panel.rowModel.get(0).entry === after, 1000)
            stage.manager.createToolAssignment("FF0000", panel.toolAt(before - 1))
            wait(300)
            compare(panel.rowModel.get(0).entry, after, "no second restore")
        }

        // Keys the model lists out of the stored order are put back in it.
        function test_restoreMergesTheStoredOrder() {
            chooseToolset(stage.firstSet)
            verify(panel.drop(0, 2))
            const stored = stage.manager.getGroupingOrder(0)
            compare(stored, ["00FF00", "FF0000", "0000FF", "FFFF00"])
            stage.document.converter.activeCollectionModel.moveRow(3, 0)
            settle()
            compare(currentKeys(), stored)
            compare(rowKeys(), stored)
        }

        function test_restoreSetsChoosersFromTheManager() {
            stage.manager.createToolAssignment("FF0000", stage.second)
            stage.manager.createToolAssignment("0000FF", stage.otherSet.toolModel.getTool(0))
            stage.manager.skipKey("FFFF00")
            chooseToolset(stage.firstSet)
            // A chooser the manager can't resolve keeps its entry.
            panel.rowModel.setProperty(1, "entry", 1)
            settle()
            compare(chooserText(0), stage.second.name)
            compare(panel.rowModel.get(1).entry, 1)
            compare(panel.rowModel.get(2).entry, 0)
            compare(chooserText(3), "None; skip this task")
            verify(panel.rowModel.get(3).hidden)
            const name = findChild(rowItem(3), "keyName")
            verify(name.font.strikeout)
            compare(findChild(rowItem(3), "toolChooser").parent.opacity, 0.4)
        }

        // One key without a tool shows whether the toolset change filled.
        function test_toolsetChangeFillsOrRestores_data() {
            return [
                { "tag": "auto-assign on", "auto": true, "stranded": false, "loaded": true, "fills": true },
                { "tag": "stranded assignments fill with auto-assign off", "auto": false, "stranded": true, "loaded": true, "fills": true },
                { "tag": "resolvable and auto-assign off restores", "auto": false, "stranded": false, "loaded": true, "fills": false },
                { "tag": "no document", "auto": true, "stranded": true, "loaded": false, "fills": false }
            ]
        }

        function test_toolsetChangeFillsOrRestores(data) {
            if (!data.loaded) {
                stage.document = documents.make()
                panel = createTemporaryObject(panelComponent, stage, {
                    "converter": stage.document.converter,
                    "grouping": stage.document.grouping
                })
            }
            const set = data.stranded ? stage.otherSet : stage.firstSet
            for (const key of ["FF0000", "0000FF", "FFFF00"])
                stage.manager.createToolAssignment(key, stage.first)
            App.settings.autoAssignOnToolsetChange = data.auto
            selectToolset(set)
            panel.selectedModel = set.toolModel
            compare(hasTool("00FF00"), data.fills)
            if (data.fills)
                verify(set.toolModel.getToolByID(assigned("00FF00")) !== null, "filled from the new toolset")
            verify(panel.restoreTimer.running)
        }

        // In tool colours a fill draws the page again, which the manager
        // announces as one more restore.
        function test_fillInToolColorsReRenders() {
            stage.manager.createToolAssignment("FF0000", stage.first)
            panel.selectedModel = stage.firstSet.toolModel
            restoredSpy.clear()
            panel.autoAssignTools(false)
            const plain = restoredSpy.count
            stage.manager.removeToolAssignment("00FF00")
            stage.document.grouping.useToolColors = true
            restoredSpy.clear()
            panel.autoAssignTools(false)
            compare(restoredSpy.count, plain + 1)
            verify(hasTool("00FF00"))
            restoredSpy.clear()
            panel.autoAssignTools(true)
            compare(restoredSpy.count, plain + 1, "a forced fill announces itself once, then draws")
        }

        function test_shuttingDownIgnoresToolsetChanges() {
            panel.isShuttingDown = true
            stage.manager.createToolAssignment("FF0000", stage.first)
            selectToolset(stage.otherSet)
            panel.selectedModel = stage.otherSet.toolModel
            verify(!hasTool("00FF00"))
            compare(panel.rowModel.count, 4)
            compare(panel.toolEntries.count, 1)
        }

        function test_choosingSkipAndATool() {
            chooseToolset(stage.firstSet)
            panel.choose(0, 0)
            verify(stage.manager.isSkipped("FF0000"))
            verify(!shown("FF0000"))
            verify(panel.rowModel.get(0).hidden)
            stage.document.grouping.useToolColors = true
            restoredSpy.clear()
            panel.choose(0, 2)
            compare(assigned("FF0000"), stage.second.uniqueID)
            verify(!stage.manager.isSkipped("FF0000"))
            verify(shown("FF0000"))
            verify(!panel.rowModel.get(0).hidden)
            compare(restoredSpy.count, 1, "drawn again in tool colours")
            // The new drawing lists its keys anew; the rows then read the manager.
            tryCompare(findChild(rowItem(0), "chooserText"), "text", stage.second.name)
        }

        // Hiding remembers the tool and skips; showing gives the tool back.
        function test_hideAndShowKeepsTheTool() {
            stage.manager.createToolAssignment("00FF00", stage.second)
            chooseToolset(stage.firstSet)
            mouseClick(findChild(rowItem(1), "nameArea"))
            verify(!shown("00FF00"))
            verify(stage.manager.isSkipped("00FF00"))
            compare(chooserText(1), "None; skip this task")
            mouseClick(findChild(rowItem(1), "nameArea"))
            verify(shown("00FF00"))
            compare(assigned("00FF00"), stage.second.uniqueID)
            verify(!stage.manager.isSkipped("00FF00"))
            compare(chooserText(1), stage.second.name)
        }

        // The remembered tool is not in the toolset now: the controller
        // un-skips the key and fills it from the toolset.
        function test_showingAKeyWhoseToolLeftUnskips() {
            stage.manager.createToolAssignment("00FF00", stage.second)
            chooseToolset(stage.firstSet)
            panel.toggleVisibility(1)
            verify(stage.manager.isSkipped("00FF00"))
            chooseToolset(stage.otherSet)
            verify(stage.manager.isSkipped("00FF00"), "the toolset change leaves a hidden key skipped")
            panel.toggleVisibility(1)
            verify(!stage.manager.isSkipped("00FF00"))
            verify(shown("00FF00"))
            verify(stage.otherSet.toolModel.getToolByID(assigned("00FF00")) !== null)
            verify(panel.restoreTimer.running)
        }

        function test_assignToAllUnskipsEveryKey() {
            stage.manager.skipKey("0000FF")
            stage.document.grouping.toggleGroupingVisibility("0000FF")
            stage.document.grouping.useToolColors = true
            chooseToolset(stage.firstSet)
            restoredSpy.clear()
            panel.assignToAll(stage.first)
            for (const key of stage.pageKeys) {
                compare(assigned(key), stage.first.uniqueID, key)
                verify(!stage.manager.isSkipped(key), key)
                verify(shown(key), key)
            }
            compare(restoredSpy.count, 1, "drawn again once")
            for (let row = 0; row < 4; ++row)
                tryCompare(findChild(rowItem(row), "chooserText"), "text", stage.first.name)
        }

        function test_dropMovesAndUpdatesTheStoredOrder() {
            chooseToolset(stage.firstSet)
            verify(!panel.drop(1, 1))
            verify(!panel.drop(1, 2))
            compare(currentKeys(), stage.pageKeys)
            verify(panel.drop(0, 4))
            const moved = ["00FF00", "0000FF", "FFFF00", "FF0000"]
            compare(currentKeys(), moved)
            compare(stage.manager.getGroupingOrder(0), moved)
            compare(rowKeys(), moved)
        }

        // A real drag on the handle: the first row dropped below the last.
        function test_dragWithTheHandle() {
            chooseToolset(stage.firstSet)
            const handle = findChild(rowItem(0), "dragHandle")
            mousePress(handle, 5, 20)
            for (let step = 1; step <= 8; ++step)
                mouseMove(handle, 5, 20 + step * 20)
            compare(panel.insertionIndex, 4)
            const line = findChild(panel, "insertionLine")
            verify(line.visible)
            compare(line.y, 4 * 44 - 1.5)
            mouseRelease(handle, 5, 180)
            compare(currentKeys(), ["00FF00", "0000FF", "FFFF00", "FF0000"])
            compare(panel.dragSource, -1)
        }

        // A small wobble on the name is a click, not a drag.
        function test_nameDragNeedsFivePixels() {
            chooseToolset(stage.firstSet)
            const name = findChild(rowItem(2), "nameArea")
            mousePress(name, 10, 20)
            mouseMove(name, 13, 23)
            compare(panel.dragSource, -1)
            mouseMove(name, 10, 60)
            compare(panel.dragSource, 2)
            mouseMove(name, 10, 80)
            mouseRelease(name, 10, 80)
            compare(currentKeys(), ["FF0000", "00FF00", "FFFF00", "0000FF"])
            for (const key of stage.pageKeys) {
                verify(!stage.manager.isSkipped(key), key)
                verify(shown(key), key)
            }
        }

        function test_textsFollowTheGrouping() {
            stage.document.converter.groupingInt = 1
            chooseToolset(stage.firstSet)
            compare(findChild(panel, "keyColumnTitle").text, "Layer in SVG:")
            compare(findChild(rowItem(0), "keyName").text, stage.document.converter.collectionDisplayName(panel.rowModel.get(0).key))
            verify(!findChild(rowItem(0), "keySwatch").visible)
            compare(findChild(panel, "footer").text,
                    "Layers plot in the order shown, top to bottom.\nTo re-order items, drag them with the handle on the left.\n"
                    + "Layers assigned together with the same tool plot together.")
            stage.document.converter.groupingInt = 0
            // The rows are made anew for the colour keys.
            const colorName = App.colorMap.getColorName("FF0000")
            tryVerify(() => {
                const item = panel.list.itemAtIndex(0)
                return item !== null && findChild(item, "keyName").text === colorName
            }, 1000, "the colour's name")
        }

        function test_disabledWithoutMulticolor() {
            verify(panel.enabled)
            App.settings.allowMulticolor = false
            verify(!panel.enabled)
            App.settings.allowMulticolor = true
        }

        function test_toolOptionsMenuListsMacroLocations() {
            const palette = "{00000404-0000-0000-0000-000000000001}"
            stage.manager.createToolAssignment("FF0000", stage.first)
            chooseToolset(stage.firstSet)
            const macros = stage.first.enableMacros
            stage.first.enableMacros = true
            stage.first.togglePalettePrimeLocation(palette, 1, 8)
            stage.first.togglePaletteRefillLocation(palette, 3, 8)
            stage.first.togglePaletteRefillLocation(palette, 5, 8)
            stage.library.setSelectedPaletteID(palette)
            const options = findChild(rowItem(0), "toolOptions")
            verify(options.enabled)
            verify(!findChild(rowItem(1), "toolOptions").enabled)
            mouseClick(options)
            const menu = findChild(panel, "toolOptionsMenu")
            tryCompare(menu, "opened", true)
            compare(menuItem(menu, "macro_Prime").text, "Prime/Wash: 1")
            compare(menuItem(menu, "macro_Refill").text, "Refill: 3, 5")
            compare(menuItem(menu, "macro_PreRefill").text, "Pre-Refill: None")
            verify(menuItem(menu, "macroHeading").visible)
            compare(menuItem(menu, "assignToAll").text, "Assign this tool to all")
            menu.close()
            stage.first.clearPaletteMacroLocations(palette)
            stage.first.enableMacros = macros
        }

        // The colour name dialog stores a non-empty name for the key's colour
        // and the row reads its name again.
        function test_colorNameDialog() {
            const before = App.colorMap.getColorName("FF0000")
            chooseToolset(stage.firstSet)
            mouseClick(findChild(rowItem(0), "swatchArea"))
            verify(!stage.manager.isSkipped("FF0000"), "a click on the swatch is no skip")
            const dialog = findChild(panel, "colorNameDialog")
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Color Name")
            compare(findChild(dialog, "hexValue").text, "FF0000")
            compare(findChild(dialog, "currentName").text, before)
            const field = findChild(dialog, "newName")
            field.text = "   "
            mouseClick(findChild(dialog, "save"))
            compare(App.colorMap.getColorName("FF0000"), before, "a blank name changes nothing")
            tryCompare(dialog, "visible", false)
            const revision = panel.namesRevision
            panel.openColorName("#ff0000")
            tryCompare(dialog, "opened", true)
            field.text = "Signal Red"
            mouseClick(findChild(dialog, "save"))
            compare(App.colorMap.getColorName("FF0000"), "Signal Red")
            compare(panel.namesRevision, revision + 1)
        }

        // An edited tool's row follows it: new name, same tool.
        function test_rowFollowsAnEditedTool() {
            stage.manager.createToolAssignment("FF0000", stage.second)
            chooseToolset(stage.firstSet)
            const name = stage.second.name
            rename(stage.second, "Navy")
            compare(chooserText(0), "Navy")
            rename(stage.second, name)
        }
    }
}
