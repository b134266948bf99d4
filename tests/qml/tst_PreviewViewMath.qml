import QtQuick
import QtTest
import "../../qml/preview/PreviewViewMath.js" as ViewMath
import "../../qml/document/BlockingErrorText.js" as BlockingErrorText

TestCase {
    name: "PreviewViewMath"

    // A 200 x 100 px paper at (20, 10) in a 400 x 300 px viewport.
    readonly property var smallPaper: Qt.rect(20, 10, 200, 100)
    readonly property var viewport: Qt.size(400, 300)

    function view(scale, x, y) {
        return {
            "scale": scale,
            "offsetX": x,
            "offsetY": y
        };
    }

    function test_zoomStepsAndLimits() {
        let v = view(1, 0, 0);
        v = ViewMath.zoomAbout(v, 200, 150, ViewMath.zoomStep, smallPaper, viewport);
        compare(Math.round(v.scale * 100), 110);
        v = ViewMath.zoomAbout(v, 200, 150, ViewMath.zoomStep, smallPaper, viewport);
        compare(Math.round(v.scale * 100), 121);

        const out = ViewMath.zoomAbout(view(0.11, 0, 0), 0, 0, 1 / ViewMath.zoomStep, smallPaper, viewport);
        compare(out.scale, 0.1);
        compare(ViewMath.zoomAbout(view(0.1, 0, 0), 0, 0, 1 / ViewMath.zoomStep, smallPaper, viewport), null,
            "nothing happens at the lower limit");
        compare(ViewMath.zoomAbout(view(10, 0, 0), 0, 0, ViewMath.zoomStep, smallPaper, viewport), null,
            "past 1000 % the scale stays");
    }

    // Zooming in on a large paper keeps the content point under the cursor.
    function test_pointUnderCursorStays() {
        const paper = Qt.rect(0, 0, 2000, 1500);
        const before = view(1, -300, -200);
        const px = 130, py = 70;
        const contentX = (px - before.offsetX) / before.scale;
        const contentY = (py - before.offsetY) / before.scale;
        const after = ViewMath.zoomAbout(before, px, py, 1.1, paper, viewport);
        fuzzyCompare(contentX * after.scale + after.offsetX, px, 1e-9);
        fuzzyCompare(contentY * after.scale + after.offsetY, py, 1e-9);
    }

    function test_clampKeepsSmallPaperInsideAndLargeWithoutGaps_data() {
        return [
            { "tag": "small, pushed right", "paper": Qt.rect(20, 10, 200, 100), "scale": 1, "x": 900, "y": -900,
              "expectX": 400 - 20 - 200, "expectY": -10 },
            { "tag": "small, pushed left", "paper": Qt.rect(20, 10, 200, 100), "scale": 1, "x": -900, "y": 900,
              "expectX": -20, "expectY": 300 - 10 - 100 },
            { "tag": "large, gap on the left", "paper": Qt.rect(20, 10, 200, 100), "scale": 4, "x": 100, "y": 100,
              "expectX": -80, "expectY": -40 },
            { "tag": "large, gap on the right", "paper": Qt.rect(20, 10, 200, 100), "scale": 4, "x": -2000, "y": -2000,
              "expectX": 400 - 80 - 800, "expectY": 300 - 40 - 400 }
        ];
    }

    function test_clampKeepsSmallPaperInsideAndLargeWithoutGaps(data) {
        const v = ViewMath.clampView(view(data.scale, data.x, data.y), data.paper, viewport);
        compare(v.offsetX, data.expectX);
        compare(v.offsetY, data.expectY);
    }

    function test_clampLeavesAnEmptyViewportAlone() {
        compare(ViewMath.clampAxis(55, 0, 100, 1, 0), 55);
        compare(ViewMath.clampAxis(55, 0, 0, 1, 300), 55);
    }

    function test_renderScale() {
        // A 1000 px paper on a 2x screen: 8192 / 2000 = 4.096 at most.
        const maximum = ViewMath.maxRenderScale(1000, 2);
        fuzzyCompare(maximum, 4.096, 1e-9);
        compare(ViewMath.targetRenderScale(3, maximum), 3);
        fuzzyCompare(ViewMath.targetRenderScale(9, maximum), 4.096, 1e-9);
        compare(ViewMath.targetRenderScale(0.5, maximum), 1);
        compare(ViewMath.maxRenderScale(0, 2), 8);
        compare(ViewMath.maxRenderScale(1000, undefined), 8);
        compare(ViewMath.maxRenderScale(20000, 1), 1);

        compare(ViewMath.rendererScale(2, false, 512), 2);
        compare(ViewMath.rendererScale(2, true, 512), 8, "the 3D texture wants 4096 px");
        compare(ViewMath.rendererScale(10, true, 512), 10);
        compare(ViewMath.thinLineScale(8, 2), 4);
        compare(ViewMath.thinLineScale(8, 0.5), 8);
    }

    function test_dragIsMillimetresWithYUp() {
        const mm = ViewMath.dragToMM(10, 10, 2);
        compare(mm.x, 5);
        compare(mm.y, -5);
    }

    readonly property var paper300: ({ "width": 300, "height": 200 })
    readonly property var mins: ({ "left": 5, "right": 6, "top": 7, "bottom": 8 })

    function test_marginLinePositions() {
        const m = { "left": 10, "right": 20, "top": 30, "bottom": 40 };
        compare(ViewMath.linePosition("left", paper300, m, 2), 20);
        compare(ViewMath.linePosition("top", paper300, m, 2), 60);
        compare(ViewMath.linePosition("right", paper300, m, 2), 600 - 40 - 1);
        compare(ViewMath.linePosition("bottom", paper300, m, 2), 400 - 80 - 1);
        // A position read back is the margin it came from.
        for (const side of ["left", "right", "top", "bottom"])
            fuzzyCompare(ViewMath.marginAt(side, ViewMath.linePosition(side, paper300, m, 2), paper300, 2, 0), m[side], 1e-9);
    }

    function test_linkedMarginsStopAtTheLimit() {
        const m = { "left": 10, "right": 10, "top": 10, "bottom": 10 };
        compare(ViewMath.lineLimitsMM("left", true, paper300, m, mins).high, 95);
        compare(ViewMath.lineLimitsMM("top", true, paper300, m, mins).high, 95);
        compare(ViewMath.lineLimitsMM("right", true, paper300, m, mins).low, 205);
        compare(ViewMath.lineLimitsMM("bottom", true, paper300, m, mins).low, 105);
        compare(ViewMath.lineLimitsMM("left", true, paper300, m, mins).low, 5, "the machine's minimum");
        compare(ViewMath.lineLimitsMM("right", true, paper300, m, mins).high, 294);
    }

    function test_unlinkedMarginsLeaveDrawingSpace() {
        const m = { "left": 10, "right": 20, "top": 30, "bottom": 40 };
        compare(ViewMath.lineLimitsMM("left", false, paper300, m, mins).high, 300 - 20 - 15);
        compare(ViewMath.lineLimitsMM("right", false, paper300, m, mins).low, 10 + 15);
        compare(ViewMath.lineLimitsMM("top", false, paper300, m, mins).high, 200 - 40 - 10);
        compare(ViewMath.lineLimitsMM("bottom", false, paper300, m, mins).low, 30 + 10);
    }

    function test_releasedMarginHeldAtMinimumAndZero() {
        compare(ViewMath.marginAt("left", 2, paper300, 2, 5), 5);
        compare(ViewMath.marginAt("right", 599 + 40, paper300, 2, 0), 0, "beyond the edge counts as 0");
    }

    function test_paperChangeScalesMargins() {
        const unlinked = ViewMath.marginsForPaper(false, { "width": 300, "height": 200 },
            { "left": 150, "right": 140, "top": 10, "bottom": 10 });
        fuzzyCompare(unlinked.left, 147.4, 0.05);
        fuzzyCompare(unlinked.right, 137.6, 0.05);
        fuzzyCompare(unlinked.left + unlinked.right, 285, 1e-6);
        compare(unlinked.top, 10);

        const linked = ViewMath.marginsForPaper(true, { "width": 300, "height": 200 },
            { "left": 120, "right": 120, "top": 120, "bottom": 120 });
        compare(linked.left, 95);
        compare(linked.bottom, 95);
        compare(ViewMath.marginsForPaper(true, paper300, { "left": 20, "right": 20, "top": 20, "bottom": 20 }), null);
    }

    function test_fitWithoutMachinePictureLeavesRoomForThePile() {
        const f = ViewMath.fitPaper(600, 400, 300, 200, null);
        const b = 2;
        const tilt = Math.sin(1.5 * Math.PI / 180);
        const allowX = 200 * b * tilt + 12;
        const allowY = 300 * b * tilt + 12;
        fuzzyCompare(f.scale, Math.min((600 - allowX) / 300, (400 - allowY) / 200), 1e-9);
        fuzzyCompare(f.x, allowX / 2, 1e-9);
        fuzzyCompare(f.y, allowY / 2, 1e-9);
    }

    function test_fitIntoTheMachinePicture() {
        const machine = { "showPicture": true, "pictureWidth": 800, "pictureHeight": 600, "leftIndent": 50,
            "bottomIndent": 40, "useTopIndent": false };
        const f = ViewMath.fitPaper(400, 400, 300, 200, machine);
        compare(f.scale, 0.5);
        compare(f.x, 25);
        compare(f.y, (600 - 200 - 40) * 0.5);
        machine.useTopIndent = true;
        compare(ViewMath.fitPaper(400, 400, 300, 200, machine).y, 20);
    }

    function test_fallbackGrid() {
        const plain = ViewMath.gridLines(100, 60, 25, false);
        compare(plain.vertical, [25, 50, 75]);
        compare(plain.horizontal, [35, 10]);
        const egg = ViewMath.gridLines(100, 60, 25, true);
        compare(egg.horizontal, [30, 5, 55]);
    }

    function test_eggCanvasHeight() {
        // Paper fit 1000 * 100 / 400 + 60 = 310 lies between 30 % and 50 % of 800.
        compare(ViewMath.eggCanvasHeight(800, 1000, 400, 100), 310);
        compare(ViewMath.eggCanvasHeight(800, 1000, 100, 400), 400);
        compare(ViewMath.eggCanvasHeight(800, 100, 400, 10), 240);
    }

    function test_backgroundColourText() {
        compare(ViewMath.colourText(1, 0.5, 0), "#ff8000");
        compare(ViewMath.colourText(0.02, 0, 1), "#0500ff");
    }

    function test_blockingTexts() {
        for (const kind of ["PageLimit", "MergeData", "Signature", "Font"]) {
            verify(BlockingErrorText.headline(kind).length > 0, kind);
            verify(BlockingErrorText.buttonLabel(kind).length > 0, kind);
            verify(BlockingErrorText.tooltip(kind, "merge failed: CSV has 0 rows").startsWith("merge failed"), kind);
        }
        verify(!BlockingErrorText.isBlocking("None"));
        compare(BlockingErrorText.buttonLabel(""), "");
    }
}
