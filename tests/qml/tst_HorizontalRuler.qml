import QtQuick
import QtTest
import RivvelVantorUi
import "../../qml/preview/RulerMath.js" as RulerMath

TestCase {
    id: testCase

    name: "HorizontalRuler"

    // A 457.2 mm paper at 1.5 px/mm, its left edge 15 px into a 720 px ruler:
    // 480 mm visible.
    function standardInput(overrides) {
        const input = {
            "paperWidthMM": 457.2,
            "useMetricUnits": true,
            "inDegrees": false,
            "pixelsPerMM": 1.5,
            "viewScale": 1,
            "viewOffsetX": 15,
            "viewportWidth": 720
        };
        for (const key in overrides)
            input[key] = overrides[key];
        return input;
    }

    function test_wholePaperInMillimetres() {
        const layout = RulerMath.layout(standardInput({}));
        compare(layout.paperWidthUnits, 457);
        // Three ticks fit at 200; 1000 and 500 give one.
        compare(layout.majorInterval, 200);
        // 300 px between majors: quarters, with the half as the medium tick.
        compare(layout.scheme.offsets, [0.25, 0.5, 0.75]);
        verify(layout.scheme.hasMedium);
        // Counts 3 (major), 5 (medium), 9 (minor): the minor count is nearest to ten.
        compare(layout.gridIntervalMM, 50);
    }

    function test_majorInterval_data() {
        return [
            {tag: "90 mm visible", kind: "mm", visible: 90, paper: 457, interval: 25},
            {tag: "480 mm visible", kind: "mm", visible: 480, paper: 457, interval: 200},
            {tag: "nothing fits: the smallest", kind: "mm", visible: 1.5, paper: 457, interval: 1},
            {tag: "no visible width: the paper", kind: "mm", visible: 0, paper: 457, interval: 200},
            {tag: "no width at all", kind: "mm", visible: 0, paper: 0, interval: 10},
            {tag: "degrees", kind: "deg", visible: 380, paper: 360, interval: 90},
            {tag: "inches", kind: "in", visible: 18.9, paper: 18, interval: 6}
        ];
    }

    function test_majorInterval(data) {
        compare(RulerMath.majorInterval(data.kind, data.visible, data.paper), data.interval);
    }

    // Zooming in takes the next interval whose tick count fits and the grid follows.
    function test_zoomRaisesTheDensity_data() {
        return [
            {tag: "x1", scale: 1, interval: 200, grid: 50},
            {tag: "x2", scale: 2, interval: 100, grid: 50},
            {tag: "x8", scale: 8, interval: 25, grid: 25}
        ];
    }

    function test_zoomRaisesTheDensity(data) {
        const layout = RulerMath.layout(standardInput({"viewScale": data.scale}));
        compare(layout.majorInterval, data.interval);
        compare(layout.gridIntervalMM, data.grid);
    }

    // A tie between the major and the medium count keeps the major interval.
    function test_gridTieKeepsTheMajorInterval() {
        const halves = RulerMath.minorScheme("mm", 2, 16);
        compare(halves, {"offsets": [0.5], "hasMedium": true});
        // 600 / 100: 7 majors and 13 mediums, both 3 from ten.
        compare(RulerMath.gridIntervalMM("mm", 600, 100, halves), 100);
        // 12 / 2 likewise; 10 / 2 gives 6 majors against 11 mediums.
        compare(RulerMath.gridIntervalMM("mm", 12, 2, halves), 2);
        compare(RulerMath.gridIntervalMM("mm", 10, 2, halves), 1);
        const none = RulerMath.minorScheme("deg", 15, 1000);
        compare(none.offsets, []);
        compare(RulerMath.gridIntervalMM("deg", 360, 15, none), 15);
    }

    function test_inches() {
        const layout = RulerMath.layout(standardInput({"useMetricUnits": false}));
        compare(layout.kind, "in");
        compare(layout.paperWidthUnits, 18);
        compare(layout.majorInterval, 6);
        // 228.6 px a major: sixths; 4 majors, 7 mediums, 19 minors: the 3 inch medium.
        compare(layout.scheme.offsets.length, 5);
        fuzzyCompare(layout.gridIntervalMM, 76.2, 1e-9);
        // Ticks every 6 inches from -6, with the medium midpoints between them.
        compare(layout.labels.map(l => l.text).slice(0, 5), ["-6", "-3", "0", "3", "6"]);
        compare(RulerMath.labelText(2.5, "in", 18), "2.5");
        compare(RulerMath.labelText(3.004, "in", 18), "3");
    }

    // The egg machine's 360 degree paper reads -180 to 180 whatever the units.
    function test_degreesAreCentredOnThePaper_data() {
        return [{tag: "metric", metric: true}, {tag: "inches", metric: false}];
    }

    function test_degreesAreCentredOnThePaper(data) {
        const layout = RulerMath.layout({
            "paperWidthMM": 360,
            "useMetricUnits": data.metric,
            "inDegrees": true,
            "pixelsPerMM": 2,
            "viewScale": 1,
            "viewOffsetX": 20,
            "viewportWidth": 760
        });
        compare(layout.kind, "deg");
        const byText = {};
        for (const label of layout.labels)
            byText[label.text] = label.x;
        compare(byText["-180\u00b0"], 20);
        compare(byText["180\u00b0"], 20 + 720);
        compare(byText["0\u00b0"], 20 + 360);
        compare(RulerMath.unitKind(true, true), "deg");
        compare(RulerMath.unitKind(false, false), "in");
    }

    // Labels never crowd, at any zoom or pan.
    function test_labelsStayApart_data() {
        const cases = [];
        for (const scale of [0.1, 0.37, 1, 1.7, 3.3, 10])
            for (const metric of [true, false])
                cases.push({tag: scale + (metric ? " mm" : " in"), scale: scale, metric: metric});
        return cases;
    }

    function test_labelsStayApart(data) {
        for (const offset of [-500, 15, 333]) {
            const layout = RulerMath.layout(standardInput({"viewScale": data.scale, "useMetricUnits": data.metric,
                                                           "viewOffsetX": offset}));
            verify(layout.labels.length >= 1);
            for (let i = 1; i < layout.labels.length; ++i)
                verify(layout.labels[i].x - layout.labels[i - 1].x >= 33 - 1e-9,
                       "labels " + (i - 1) + " and " + i + " at offset " + offset);
        }
    }

    function test_ticksOnlyNearTheViewport() {
        const layout = RulerMath.layout(standardInput({"viewScale": 3, "viewOffsetX": -400}));
        verify(layout.majorX.length > 0);
        verify(layout.minor.length > 0);
        for (const x of layout.majorX)
            verify(x >= -2 && x <= 722, "major at " + x);
        for (const tick of layout.minor)
            verify(tick.x >= -1 && tick.x <= 721, "minor at " + tick.x);
    }

    function test_withoutAViewTheWholePaperIsVisible() {
        compare(RulerMath.visibleRangeMM(457.2, 1.5, 1, 15, 0), {"start": 0, "end": 457.2});
        compare(RulerMath.visibleRangeMM(457.2, 0, 1, 15, 720), {"start": 0, "end": 457.2});
    }

    Component {
        id: rulerComponent

        HorizontalRuler {
            width: 720
            paperWidthMM: 457.2
            pixelsPerMM: 1.5
            viewOffsetX: 15
        }
    }

    // The preview makes the ruler transparent while it is switched off; the
    // grids still take their interval from it.
    function test_gridIntervalWhileHidden() {
        const ruler = createTemporaryObject(rulerComponent, testCase, {"opacity": 0});
        compare(ruler.height, 32);
        compare(ruler.gridIntervalMM, 50);
        ruler.viewScale = 8;
        compare(ruler.gridIntervalMM, 25);
    }
}
