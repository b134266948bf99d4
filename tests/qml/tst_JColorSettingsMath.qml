import QtQuick
import QtTest
import "../../qml/tools/JColorSettingsMath.js" as DragMath

TestCase {
    name: "JColorSettingsMath"

    function test_mergedOrder_data() {
        return [
            { "tag": "stored keys first, unknown dropped, new appended", "stored": ["B", "A", "X"], "current": ["A", "B", "C"], "merged": ["B", "A", "C"] },
            { "tag": "nothing stored keeps the page order", "stored": [], "current": ["A", "B"], "merged": ["A", "B"] },
            { "tag": "a key stored twice counts once", "stored": ["B", "B", "A"], "current": ["A", "B"], "merged": ["B", "A"] },
            { "tag": "no current keys", "stored": ["A"], "current": [], "merged": [] }
        ]
    }

    function test_mergedOrder(data) {
        compare(DragMath.mergedOrder(data.stored, data.current), data.merged)
    }

    // Rows are 44 px: the gap below a row is taken once the pointer passes
    // its middle; the result stays within 0 … rows.
    function test_insertionIndex_data() {
        return [
            { "tag": "top", "y": 0, "scroll": 0, "rows": 4, "index": 0 },
            { "tag": "exactly half a row stays above", "y": 22, "scroll": 0, "rows": 4, "index": 0 },
            { "tag": "past half a row", "y": 22.5, "scroll": 0, "rows": 4, "index": 1 },
            { "tag": "scroll counts", "y": 10, "scroll": 88, "rows": 4, "index": 2 },
            { "tag": "below the last row clamps", "y": 400, "scroll": 0, "rows": 4, "index": 4 },
            { "tag": "above the list clamps", "y": -60, "scroll": 0, "rows": 4, "index": 0 },
            { "tag": "bottom of the last row", "y": 175, "scroll": 0, "rows": 4, "index": 4 }
        ]
    }

    function test_insertionIndex(data) {
        compare(DragMath.insertionIndex(data.y, data.scroll, data.rows), data.index)
    }

    function test_insertionLine() {
        compare(DragMath.insertionLineY(0), -1.5)
        compare(DragMath.insertionLineY(3), 130.5)
    }

    function test_dropDestination_data() {
        return [
            { "tag": "first row below the last of four", "insertion": 4, "source": 0, "destination": 3, "moves": true },
            { "tag": "onto its own place", "insertion": 1, "source": 1, "destination": 1, "moves": false },
            { "tag": "into the gap just below itself", "insertion": 2, "source": 1, "destination": 1, "moves": false },
            { "tag": "last row to the top", "insertion": 0, "source": 3, "destination": 0, "moves": true }
        ]
    }

    function test_dropDestination(data) {
        compare(DragMath.dropDestination(data.insertion, data.source), data.destination)
        compare(DragMath.dropMoves(data.insertion, data.source, 4), data.moves)
    }

    function test_dragStartsPastFivePixels() {
        verify(!DragMath.pastDragThreshold(10, 10, 15, 10))
        verify(!DragMath.pastDragThreshold(10, 10, 13, 14))
        verify(DragMath.pastDragThreshold(10, 10, 10, 15.5))
    }

    function test_toolEntry_data() {
        const ids = ["{AAAAAAAA-0000-0000-0000-000000000001}", "{BBBBBBBB-0000-0000-0000-000000000002}"]
        return [
            { "tag": "second tool is entry 2", "ids": ids, "id": "{bbbbbbbb-0000-0000-0000-000000000002}", "entry": 2 },
            { "tag": "null UUID", "ids": ids, "id": "{00000000-0000-0000-0000-000000000000}", "entry": -1 },
            { "tag": "unknown tool", "ids": ids, "id": "{CCCCCCCC-0000-0000-0000-000000000003}", "entry": -1 },
            { "tag": "empty", "ids": ids, "id": "", "entry": -1 }
        ]
    }

    function test_toolEntry(data) {
        compare(DragMath.entryForToolId(data.ids, data.id), data.entry)
    }

    function test_textsByGrouping_data() {
        return [
            { "tag": "colours", "grouping": 0, "title": "Color in SVG:", "tip": "Color assigned in loaded SVG file", "word": "Colors", "noun": "color" },
            { "tag": "layers", "grouping": 1, "title": "Layer in SVG:", "tip": "Layer assigned in loaded SVG file", "word": "Layers", "noun": "layer" },
            { "tag": "groups", "grouping": 2, "title": "Group in SVG:", "tip": "Group assigned in loaded SVG file", "word": "Groups", "noun": "group" },
            { "tag": "anything else", "grouping": 7, "title": "Color in SVG:", "tip": "Color assigned in loaded SVG file", "word": "Colors", "noun": "color" }
        ]
    }

    function test_textsByGrouping(data) {
        compare(DragMath.keyColumnTitle(data.grouping), data.title)
        compare(DragMath.keyColumnTooltip(data.grouping), data.tip)
        compare(DragMath.chooserTooltip(data.grouping),
                "Select which Tool to use for this " + data.noun + ".\nSet to 'None; skip this task' to skip plotting.")
        compare(DragMath.footerText(data.grouping),
                data.word + " plot in the order shown, top to bottom.\nTo re-order items, drag them with the handle on the left.\n"
                + data.word + " assigned together with the same tool plot together.")
    }

    function test_locationList() {
        compare(DragMath.locationList([]), "None")
        compare(DragMath.locationList(null), "None")
        compare(DragMath.locationList([3, 5]), "3, 5")
    }
}
