import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The tool assignment panel against stand-ins for the document controller,
// its key model, the assignment manager, the preview and a toolset, which
// record what the panel asks of them; the settings and the colour names are
// the real ones.
Item {
    id: stage

    width: 700
    height: 500

    readonly property string nullId: "{00000000-0000-0000-0000-000000000000}"

    component StubTool: QtObject {
        property string name
        property string uniqueID
        property var color: ({ "a": 255, "b": 0, "c": 0, "alpha": 255 })
        property bool enableMacros: false
        signal toolChanged
        function getPalettePrimeLocations(palette) { return [1] }
        function getPalettePreRefillLocations(palette) { return [] }
        function getPaletteRefillLocations(palette) { return [3, 5] }
        function getPalettePostRefillLocations(palette) { return [] }
    }

    StubTool { id: red; name: "Red"; uniqueID: "{11111111-0000-0000-0000-000000000001}" }
    StubTool { id: blue; name: "Blue"; uniqueID: "{22222222-0000-0000-0000-000000000002}" }
    StubTool { id: green; name: "Green"; uniqueID: "{33333333-0000-0000-0000-000000000003}" }

    component StubToolModel: QtObject {
        property var tools: []
        signal modelReset
        function numTools() { return tools.length }
        function getTool(row) { return tools[row] }
    }

    StubToolModel { id: redBlue; tools: [red, blue] }
    StubToolModel { id: greenOnly; tools: [green] }

    QtObject {
        id: keyModel

        property var keys: []
        property var moves: []
        signal modelReset
        signal rowsMoved

        function rowCount() { return keys.length }
        function getCollectionString(row) { return keys[row] }
        function replaceIfDifferent(newKeys) {
            if (JSON.stringify(newKeys) === JSON.stringify(keys))
                return false
            keys = newKeys
            modelReset()
            return true
        }
        function moveRow(source, destination) {
            const next = keys.slice()
            const key = next.splice(source, 1)[0]
            next.splice(destination, 0, key)
            keys = next
            moves.push([source, destination])
            rowsMoved()
            return true
        }
    }

    QtObject {
        id: manager

        property var order: []
        property var assignments: ({})
        property var skipped: ({})
        property bool resolvable: true
        property var restoreTimes: []
        property var orderUpdates: []
        signal toolAssignmentsRestored

        function getGroupingOrder(grouping) {
            restoreTimes.push(Date.now())
            return order
        }
        function isSkipped(key) { return skipped[key] === true }
        function getToolAssignment(key) { return assignments[key] || stage.nullId }
        function createToolAssignment(key, tool) {
            assignments[key] = tool.uniqueID
            delete skipped[key]
        }
        function hasResolvableAssignments(tools) { return resolvable }
        function updateGroupingOrder(grouping, source, destination) { orderUpdates.push([grouping, source, destination]) }
    }

    QtObject {
        id: stubLibrary

        property var toolAssignmentManager: manager
        property string selectedPaletteID: ""
    }

    QtObject {
        id: stubConverter

        property string loadedFileString: "/tmp/four.svg"
        property int groupingInt: 0
        property var activeCollectionModel: keyModel
        property var fills: []
        property var skipCalls: []
        property int renders: 0

        function groupingIntToString(grouping) { return ["Colors", "Layers", "Groups"][grouping] }
        function fillUnassignedKeys(force) { fills.push(force); return 0 }
        function setKeySkipped(key, skip) {
            skipCalls.push([key, skip])
            if (skip)
                manager.skipped[key] = true
            else
                delete manager.skipped[key]
        }
        function reinitRender() { renders += 1 }
        function collectionDisplayName(key) { return "Layer " + key }
    }

    QtObject {
        id: preview

        property bool useToolColors: false
        property var hiddenKeys: ({})
        property var enabledKeys: []

        function setRenderEnablement(key, value) {
            if (value === 1) {
                delete hiddenKeys[key]
                enabledKeys.push(key)
            }
        }
        function toggleGroupingVisibility(key) {
            if (hiddenKeys[key])
                delete hiddenKeys[key]
            else
                hiddenKeys[key] = true
        }
        function getGroupingVisibility(key) { return hiddenKeys[key] !== true }
    }

    Component {
        id: panelComponent

        JColorSettings {
            width: 680
            height: 480
            converter: stubConverter
            library: stubLibrary
            grouping: preview
            renderer: null
        }
    }

    TestCase {
        id: testCase

        name: "JColorSettings"
        when: windowShown

        property var panel: null

        function init() {
            keyModel.keys = ["FF0000", "00FF00", "0000FF", "FFFF00"]
            keyModel.moves = []
            manager.order = []
            manager.assignments = {}
            manager.skipped = {}
            manager.resolvable = true
            manager.orderUpdates = []
            stubConverter.loadedFileString = "/tmp/four.svg"
            stubConverter.groupingInt = 0
            stubConverter.fills = []
            stubConverter.skipCalls = []
            stubConverter.renders = 0
            preview.useToolColors = false
            preview.hiddenKeys = {}
            preview.enabledKeys = []
            App.settings.allowMulticolor = true
            App.settings.autoAssignOnToolsetChange = false
            panel = createTemporaryObject(panelComponent, stage)
            verify(panel)
        }

        // A panel on its way out must not restore into the next test.
        function cleanup() {
            panel.restoreTimer.stop()
        }

        // Sets the toolset and lets its restore run.
        function chooseToolset(model) {
            panel.selectedModel = model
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

        function chooserText(row) {
            return findChild(rowItem(row), "chooserText").text
        }

        function test_restoreRunsOnce150msAfterTheLastRequest() {
            compare(panel.restoreTimer.interval, 150)
            verify(!panel.restoreTimer.repeat)
            panel.selectedModel = redBlue
            panel.restoreTimer.stop()
            manager.restoreTimes = []
            panel.requestRestore()
            wait(40)
            panel.requestRestore()
            wait(40)
            panel.requestRestore()
            wait(100)
            compare(manager.restoreTimes.length, 0)
            tryCompare(manager.restoreTimes, "length", 1, 1000)
            wait(300)
            compare(manager.restoreTimes.length, 1)
        }

        // Stored B, A, X against the page's A, B, C gives B, A, C.
        function test_restoreMergesTheStoredOrder() {
            keyModel.keys = ["A", "B", "C"]
            manager.order = ["B", "A", "X"]
            chooseToolset(redBlue)
            compare(keyModel.keys, ["B", "A", "C"])
            compare(rowKeys(), ["B", "A", "C"])
        }

        function test_restoreSetsChoosersFromTheManager() {
            manager.assignments = {
                "FF0000": blue.uniqueID.toLowerCase(),
                "00FF00": stage.nullId,
                "0000FF": "{99999999-0000-0000-0000-000000000009}"
            }
            manager.skipped = { "FFFF00": true }
            manager.assignments["FFFF00"] = red.uniqueID
            chooseToolset(redBlue)
            // A chooser the manager can't resolve keeps its entry.
            panel.rowModel.setProperty(1, "entry", 1)
            settle()
            compare(chooserText(0), "Blue")
            compare(panel.rowModel.get(1).entry, 1)
            compare(panel.rowModel.get(2).entry, 0)
            compare(chooserText(3), "None; skip this task")
            verify(panel.rowModel.get(3).hidden)
            const name = findChild(rowItem(3), "keyName")
            verify(name.font.strikeout)
            compare(findChild(rowItem(3), "toolChooser").parent.opacity, 0.4)
        }

        function test_toolsetChangeFillsOrRestores_data() {
            return [
                { "tag": "auto-assign on", "auto": true, "resolvable": true, "loaded": true, "fills": [false] },
                { "tag": "stranded assignments fill with auto-assign off", "auto": false, "resolvable": false, "loaded": true, "fills": [false] },
                { "tag": "resolvable and auto-assign off restores", "auto": false, "resolvable": true, "loaded": true, "fills": [] },
                { "tag": "no document", "auto": true, "resolvable": false, "loaded": false, "fills": [] }
            ]
        }

        function test_toolsetChangeFillsOrRestores(data) {
            App.settings.autoAssignOnToolsetChange = data.auto
            manager.resolvable = data.resolvable
            stubConverter.loadedFileString = data.loaded ? "/tmp/four.svg" : ""
            panel.selectedModel = redBlue
            compare(stubConverter.fills, data.fills)
            verify(panel.restoreTimer.running)
        }

        function test_fillInToolColorsReRenders() {
            preview.useToolColors = true
            manager.resolvable = false
            panel.selectedModel = redBlue
            compare(stubConverter.fills, [false])
            compare(stubConverter.renders, 1)
            panel.autoAssignTools(true)
            compare(stubConverter.fills, [false, true])
            compare(stubConverter.renders, 2)
        }

        function test_shuttingDownIgnoresToolsetChanges() {
            panel.isShuttingDown = true
            manager.resolvable = false
            panel.selectedModel = redBlue
            compare(stubConverter.fills, [])
            compare(panel.rowModel.count, 4)
            compare(panel.toolEntries.count, 1)
        }

        function test_choosingSkipAndATool() {
            chooseToolset(redBlue)
            panel.choose(0, 0)
            compare(stubConverter.skipCalls, [["FF0000", true]])
            verify(panel.rowModel.get(0).hidden)
            preview.useToolColors = true
            panel.choose(0, 2)
            compare(manager.assignments["FF0000"], blue.uniqueID)
            verify(!manager.isSkipped("FF0000"))
            verify(preview.enabledKeys.indexOf("FF0000") >= 0)
            verify(!panel.rowModel.get(0).hidden)
            compare(chooserText(0), "Blue")
            compare(stubConverter.renders, 1)
        }

        // Hiding remembers the tool and skips; showing gives the tool back.
        function test_hideAndShowKeepsTheTool() {
            manager.assignments = { "00FF00": blue.uniqueID }
            chooseToolset(redBlue)
            mouseClick(findChild(rowItem(1), "nameArea"))
            verify(preview.hiddenKeys["00FF00"])
            compare(stubConverter.skipCalls, [["00FF00", true]])
            compare(chooserText(1), "None; skip this task")
            mouseClick(findChild(rowItem(1), "nameArea"))
            verify(!preview.hiddenKeys["00FF00"])
            compare(manager.assignments["00FF00"], blue.uniqueID)
            verify(!manager.isSkipped("00FF00"))
            compare(chooserText(1), "Blue")
        }

        function test_showingAKeyWhoseToolLeftUnskips() {
            manager.assignments = { "00FF00": blue.uniqueID }
            chooseToolset(redBlue)
            panel.toggleVisibility(1)
            chooseToolset(greenOnly)
            stubConverter.skipCalls = []
            panel.toggleVisibility(1)
            compare(stubConverter.skipCalls, [["00FF00", false]])
            verify(panel.restoreTimer.running)
        }

        function test_assignToAllUnskipsEveryKey() {
            manager.skipped = { "0000FF": true }
            preview.hiddenKeys = { "0000FF": true }
            preview.useToolColors = true
            chooseToolset(redBlue)
            panel.assignToAll(red)
            for (const key of keyModel.keys) {
                compare(manager.assignments[key], red.uniqueID, key)
                verify(!manager.isSkipped(key), key)
            }
            for (let row = 0; row < 4; ++row)
                compare(chooserText(row), "Red")
            compare(stubConverter.renders, 1)
        }

        function test_dropMovesAndUpdatesTheStoredOrder() {
            chooseToolset(redBlue)
            verify(!panel.drop(1, 1))
            verify(!panel.drop(1, 2))
            compare(keyModel.moves, [])
            verify(panel.drop(0, 4))
            compare(keyModel.moves, [[0, 3]])
            compare(manager.orderUpdates, [[0, 0, 3]])
            compare(rowKeys(), ["00FF00", "0000FF", "FFFF00", "FF0000"])
        }

        // A real drag on the handle: the first row dropped below the last.
        function test_dragWithTheHandle() {
            chooseToolset(redBlue)
            const handle = findChild(rowItem(0), "dragHandle")
            mousePress(handle, 5, 20)
            for (let step = 1; step <= 8; ++step)
                mouseMove(handle, 5, 20 + step * 20)
            compare(panel.insertionIndex, 4)
            const line = findChild(panel, "insertionLine")
            verify(line.visible)
            compare(line.y, 4 * 44 - 1.5)
            mouseRelease(handle, 5, 180)
            compare(keyModel.moves, [[0, 3]])
            compare(panel.dragSource, -1)
        }

        // A small wobble on the name is a click, not a drag.
        function test_nameDragNeedsFivePixels() {
            chooseToolset(redBlue)
            const name = findChild(rowItem(2), "nameArea")
            mousePress(name, 10, 20)
            mouseMove(name, 13, 23)
            compare(panel.dragSource, -1)
            mouseMove(name, 10, 60)
            compare(panel.dragSource, 2)
            mouseMove(name, 10, 80)
            mouseRelease(name, 10, 80)
            compare(keyModel.moves, [[2, 3]])
            compare(stubConverter.skipCalls, [])
        }

        function test_textsFollowTheGrouping() {
            stubConverter.groupingInt = 1
            chooseToolset(redBlue)
            compare(findChild(panel, "keyColumnTitle").text, "Layer in SVG:")
            compare(findChild(rowItem(0), "keyName").text, "Layer FF0000")
            verify(!findChild(rowItem(0), "keySwatch").visible)
            compare(findChild(panel, "footer").text,
                    "Layers plot in the order shown, top to bottom.\nTo re-order items, drag them with the handle on the left.\n"
                    + "Layers assigned together with the same tool plot together.")
            stubConverter.groupingInt = 0
            compare(findChild(rowItem(0), "keyName").text, App.colorMap.getColorName("FF0000"))
        }

        function test_disabledWithoutMulticolor() {
            verify(panel.enabled)
            App.settings.allowMulticolor = false
            verify(!panel.enabled)
        }

        function test_toolOptionsMenuListsMacroLocations() {
            manager.assignments = { "FF0000": red.uniqueID }
            chooseToolset(redBlue)
            red.enableMacros = true
            stubLibrary.selectedPaletteID = "{00000404-0000-0000-0000-000000000001}"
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
            stubLibrary.selectedPaletteID = ""
            red.enableMacros = false
        }

        // The colour name dialog stores a non-empty name for the key's colour
        // and the row reads its name again.
        function test_colorNameDialog() {
            const before = App.colorMap.getColorName("FF0000")
            chooseToolset(redBlue)
            mouseClick(findChild(rowItem(0), "swatchArea"))
            compare(stubConverter.skipCalls, [])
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
            manager.assignments = { "FF0000": blue.uniqueID }
            chooseToolset(redBlue)
            blue.name = "Navy"
            blue.toolChanged()
            compare(chooserText(0), "Navy")
            blue.name = "Blue"
        }
    }
}
