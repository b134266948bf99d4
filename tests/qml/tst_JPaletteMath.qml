import QtQuick
import QtTest
import "../../qml/tools/JPaletteMath.js" as PaletteMath

TestCase {
    name: "JPaletteMath"

    function grid(columns, rows, spacing) {
        const wells = []
        for (let c = 0; c < columns; ++c)
            for (let r = 0; r < rows; ++r)
                wells.push({ "x": c * spacing, "y": r * spacing })
        return wells
    }

    // Without a physical size the document is the wells' box widened by 20;
    // a 4 x 4 grid at 30 mm spacing gives a 130 mm square, 124 mm inside the
    // edges: four columns of (124 - 3 x 4) / 4 = 28 mm and four rows of 31 mm.
    function test_gridWithoutPhysicalSize() {
        const layout = PaletteMath.mapLayout(grid(4, 4, 30), 0, 0)
        compare(layout.doc, { "x": -20, "y": -20, "width": 130, "height": 130 })
        compare(layout.columnCount, 4)
        const first = layout.cells[0]
        compare(first.x, -20 + 3 + 2)
        compare(first.y, -20 + 3 + 2)
        compare(first.width, 28 - 4)
        compare(first.height, 31 - 4)
        const columnTwoRowThree = layout.cells[1 * 4 + 3]
        compare(columnTwoRowThree.x, -17 + 32 + 2)
        compare(columnTwoRowThree.y, -17 + 3 * 31 + 2)
        verify(layout.showBackground)
    }

    function test_removedWellMakesItsColumnTaller() {
        const wells = grid(4, 4, 30)
        wells.splice(5, 1)  // column 1 loses its second well
        const layout = PaletteMath.mapLayout(wells, 0, 0)
        const columnOne = layout.cells.filter(cell => cell.column === 1)
        const columnZero = layout.cells.filter(cell => cell.column === 0)
        compare(columnOne.length, 3)
        compare(columnOne[0].height, 124 / 3 - 4)
        compare(columnZero[0].height, 31 - 4)
        compare(columnOne.map(cell => cell.row), [0, 1, 2])
    }

    function test_nearlyEqualXShareAColumn() {
        const layout = PaletteMath.mapLayout([{ "x": 10, "y": 0 }, { "x": 10.005, "y": 20 }, { "x": 40, "y": 0 }], 0, 0)
        compare(layout.columnCount, 2)
        compare(layout.cells[0].column, layout.cells[1].column)
        compare(layout.cells[1].row, 1)
    }

    // The physical size decides the drawn aspect, whatever the wells' spread.
    function test_physicalSizeSetsTheAspect() {
        const layout = PaletteMath.mapLayout([{ "x": 0, "y": 0 }, { "x": 5, "y": 90 }], 200, 100)
        compare(layout.doc, { "x": 0, "y": 0, "width": 200, "height": 100 })
        const placement = PaletteMath.fit(layout.doc.width, layout.doc.height, 400, 400)
        compare(placement.scale, 2)
        compare(placement.y, 100)
        const view = PaletteMath.toView(layout.doc, layout.doc, placement)
        compare(view.width / view.height, 2)
    }

    function test_yIsFlipped() {
        const layout = PaletteMath.mapLayout([{ "x": 0, "y": 0 }, { "x": 0, "y": 50 }], 0, 0)
        const placement = PaletteMath.fit(layout.doc.width, layout.doc.height, 100, 100)
        const low = PaletteMath.toView(layout.cells[0], layout.doc, placement)
        const high = PaletteMath.toView(layout.cells[1], layout.doc, placement)
        verify(high.y < low.y)
    }

    function test_singleWellHasNoBackground() {
        verify(!PaletteMath.mapLayout([{ "x": 5, "y": 5 }], 0, 0).showBackground)
        compare(PaletteMath.mapLayout([], 0, 0), null)
    }

    // Without a physical size the markers sit 30 (padding plus well radius)
    // inside the box; with one they are centred with an 8 mm inset.
    function test_overlay() {
        const free = PaletteMath.overlayLayout([{ "x": 10, "y": 10 }, { "x": 50, "y": 90 }], 0, 0)
        compare(free.width, 100)
        compare(free.height, 140)
        compare(free.points, [{ "x": 30, "y": 110 }, { "x": 70, "y": 30 }])

        const sized = PaletteMath.overlayLayout([{ "x": 9.5, "y": 14 }, { "x": 48.5, "y": 180 }], 80, 225)
        compare(sized.width, 80)
        compare(sized.points, [{ "x": 20.5, "y": 195.5 }, { "x": 59.5, "y": 29.5 }])

        const cramped = PaletteMath.overlayLayout([{ "x": 0, "y": 0 }, { "x": 100, "y": 0 }], 50, 50)
        compare(cramped.points[0].x, 8)
    }

    function test_cellSizes() {
        compare(PaletteMath.markerSize(40, 100), 11.2)
        compare(PaletteMath.markerSize(5, 8), 3)
        compare(PaletteMath.labelPixelSize(40, 100, 0.4), 16)
        compare(PaletteMath.labelPixelSize(10, 10, 0.4), 6)
    }

    function test_bandsStopAtFour() {
        const tools = ["#FF0000", "", "#00FF00", "#0000FF", "#FFFF00"].map((hex, i) => ({ "name": "T" + i, "colorHex": hex }))
        compare(PaletteMath.bandColors(tools), ["#FF0000", "#808080", "#00FF00", "#0000FF"])
    }

    function test_waterRoleWords_data() {
        return [
            { "tag": "none", "roles": [], "words": "water" },
            { "tag": "one", "roles": ["preRefill"], "words": "pre-refill" },
            { "tag": "two", "roles": ["prime", "postRefill"], "words": "priming/washing and post-refill" },
            { "tag": "three", "roles": ["prime", "preRefill", "postRefill"], "words": "priming/washing, pre-refill, and post-refill" }
        ]
    }

    function test_waterRoleWords(data) {
        compare(PaletteMath.waterRoleWords(data.roles), data.words)
    }

    function test_hoverText_data() {
        const tools = n => Array.from({ "length": n }, (_, i) => ({ "name": "Tool " + (i + 1), "colorHex": "#FF0000" }))
        const preset = { "name": "Red", "isCustom": false }
        const custom = { "name": "Mine", "isCustom": true }
        return [
            { "tag": "one refiller", "role": { "locationNumber": 3, "state": "paint", "refillTools": tools(1) }, "tool": null,
              "text": "Location 3 — Tool 1 refills here.", "warning": false },
            { "tag": "two refillers", "role": { "locationNumber": 4, "state": "shared", "refillTools": tools(2) }, "tool": null,
              "text": "Location 4 — Tool 1 and Tool 2 both refill here. Two tools will dip in the same well.", "warning": true },
            { "tag": "five refillers", "role": { "locationNumber": 5, "state": "shared", "refillTools": tools(5) }, "tool": null,
              "text": "Location 5 — 5 tools refill here: Tool 1, Tool 2, Tool 3, Tool 4, Tool 5. They will all dip in the same well.", "warning": true },
            { "tag": "a name holding a marker stays as it is", "role": { "locationNumber": 6, "state": "shared",
                  "refillTools": [{ "name": "A%3" }, { "name": "B" }] }, "tool": null,
              "text": "Location 6 — A%3 and B both refill here. Two tools will dip in the same well.", "warning": true },
            { "tag": "water for the selected tool's prime", "role": { "locationNumber": 1, "state": "water", "waterRoles": ["prime"] },
              "tool": { "name": "Brush", "primes": true },
              "text": "Location 1 — Brush primes/washes here (water).", "warning": false },
            { "tag": "water for the selected tool's pre-refill", "role": { "locationNumber": 1, "state": "water", "waterRoles": ["preRefill"] },
              "tool": { "name": "Brush", "preRefills": true },
              "text": "Location 1 — pre-refill dip for Brush (water).", "warning": false },
            { "tag": "water for the selected tool's post-refill", "role": { "locationNumber": 1, "state": "water", "waterRoles": ["postRefill"] },
              "tool": { "name": "Brush", "postRefills": true },
              "text": "Location 1 — post-refill dip for Brush (water).", "warning": false },
            { "tag": "pre-refill of another tool", "role": { "locationNumber": 2, "state": "water", "waterRoles": ["preRefill"] }, "tool": null,
              "text": "Location 2 — used for pre-refill (water) by another tool.", "warning": false },
            { "tag": "prime and post-refill of another tool", "role": { "locationNumber": 2, "state": "water", "waterRoles": ["prime", "postRefill"] },
              "tool": custom,
              "text": "Location 2 — used for priming/washing and post-refill (water) by another tool.", "warning": false },
            { "tag": "unassigned with a preset tool", "role": { "locationNumber": 7, "state": "unassigned" }, "tool": preset,
              "text": "Location 7 — unassigned. Changes to a preset tool last until you close Vantor. To keep them, use the three-dot menu and select \"Copy to\" to make an editable copy.", "warning": true },
            { "tag": "unassigned with a custom tool", "role": { "locationNumber": 7, "state": "unassigned" }, "tool": custom,
              "text": "Location 7 — unassigned. Click to use it for Mine.", "warning": false },
            { "tag": "unassigned without a tool", "role": { "locationNumber": 7, "state": "unassigned" }, "tool": null,
              "text": "Location 7 — unassigned. No tool dips here. Assign tools in the Tools tab.", "warning": false }
        ]
    }

    function test_hoverText(data) {
        const hover = PaletteMath.hoverText(data.role, data.tool)
        compare(hover.text, data.text)
        compare(hover.warning, data.warning)
    }
}
