import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The page navigator against the real document controller ("svgConverter")
// for a file batch, and against a stand-in for the flow-merge matrix, whose
// pages only the text engine's background rendering makes.
TestCase {
    id: testCase

    name: "JPageNavControl"
    when: windowShown
    visible: true
    width: 900
    height: 200

    Component {
        id: navComponent

        JPageNavControl {
            width: 900
            availableWidth: 900
        }
    }

    function part(item, path) {
        let found = item;
        for (const name of path.split("/")) {
            found = findChild(found, name);
            verify(found !== null, name);
        }
        return found;
    }

    function typeNumber(field, text) {
        field.forceActiveFocus();
        field.selectAll();
        for (const c of text)
            keyClick(c);
        keyClick(Qt.Key_Return);
    }

    // ---- A batch of three files, the middle one with nothing to draw ----

    function test_fileBatchPages() {
        const nav = createTemporaryObject(navComponent, testCase);
        verify(!nav.visible, "hidden without a multi-page document");

        App.svgConverter.loadDocuments([Qt.resolvedUrl("data/pages/red.svg"), Qt.resolvedUrl("data/pages/blank.svg"),
                                    Qt.resolvedUrl("data/pages/green.svg")]);
        compare(App.svgConverter.displayedFileCount, 3);
        verify(nav.visible);
        verify(part(nav, "pageNavigator").visible);
        verify(!part(nav, "matrixNavigators").visible);
        compare(part(nav, "pageNavigator/count").text, "of 3");
        compare(part(nav, "pageNavigator/number").text, "1");
        verify(!part(nav, "pageNavigator/first").enabled);
        verify(!part(nav, "pageNavigator/previous").enabled);
        compare(part(nav, "pageStatus").text, "");

        mouseClick(part(nav, "pageNavigator/next"));
        compare(App.svgConverter.activeFileIndex, 1);
        compare(part(nav, "pageNavigator/number").text, "2");
        compare(part(nav, "pageStatus").text, "No plottable content on this page");

        mouseClick(part(nav, "pageNavigator/last"));
        compare(App.svgConverter.activeFileIndex, 2);
        verify(!part(nav, "pageNavigator/next").enabled);
        verify(!part(nav, "pageNavigator/last").enabled);
        compare(part(nav, "pageStatus").text, "");

        mouseClick(part(nav, "pageNavigator/previous"));
        compare(App.svgConverter.activeFileIndex, 1);

        // Typed numbers past the ends go to the ends.
        const field = part(nav, "pageNavigator/number");
        typeNumber(field, "9");
        compare(App.svgConverter.activeFileIndex, 2);
        compare(field.text, "3");
        typeNumber(field, "0");
        compare(App.svgConverter.activeFileIndex, 0);
        typeNumber(field, "2");
        compare(App.svgConverter.activeFileIndex, 1);
        compare(field.text, "2");

        mouseClick(part(nav, "pageNavigator/first"));
        compare(App.svgConverter.activeFileIndex, 0);
    }

    // ---- The flow-merge matrix ----

    component FlowMergeStandIn: QtObject {
        property int documentMode: 4
        property int documentCount: 3
        property int currentDocNumber: 1
        property int currentDocPage: 1
        property int currentDocPageCount: 2
        property bool currentDocPageCountExact: false
        property int estimatedDocPageCount: 4
        property int overallPagePosition: 1
        property int estimatedTotalPages: 12
        property bool totalPagesExact: false
        property int displayedFileCount: 6
        property int activeFileIndex: 0
        property bool hasPlottableContent: true
        property bool navFillPending: false
        property var renderStates: ({})
        property var calls: []

        signal cellRenderStateChanged(int flatIndex)
        signal matrixNavStateChanged

        function documentModeFlowMerge() { return 4; }
        function cellRenderState(index) { return renderStates[index] || 0; }
        function record(call) { calls = calls.concat([call]); }
        function navDocFirst() { record("navDocFirst"); }
        function navDocPrev() { record("navDocPrev"); }
        function navDocNext() { record("navDocNext"); }
        function navDocLast() { record("navDocLast"); }
        function navGoToDocument(n) { record("navGoToDocument " + n); }
        function navPageFirst() { record("navPageFirst"); }
        function navPagePrev() { record("navPagePrev"); }
        function navPageNext() { record("navPageNext"); }
        function navPageLast() { record("navPageLast"); }
        function navGoToDocPage(n) { record("navGoToDocPage " + n); }
    }

    Component {
        id: standInComponent

        FlowMergeStandIn {}
    }

    function matrixNav(properties) {
        const converter = createTemporaryObject(standInComponent, testCase, properties || {});
        return createTemporaryObject(navComponent, testCase, {"converter": converter});
    }

    function test_matrixShowsThreeNavigators() {
        const nav = matrixNav();
        verify(part(nav, "matrixNavigators").visible);
        verify(!part(nav, "pageNavigator").visible);
        compare(part(nav, "documentNavigator/count").text, "of 3");
        // Until the document is fully paged its estimate is the count.
        compare(part(nav, "docPageNavigator/count").text, "of ~4");
        compare(part(nav, "overallNavigator/count").text, "of ~12");
        verify(part(nav, "overallNavigator/number").readOnly);
        verify(!part(nav, "overallNavigator/next").visible);
    }

    // A flow merge of one document, and any other multi-page document, has one navigator.
    function test_singleDocumentMatrixHasOneNavigator() {
        const nav = matrixNav({"documentCount": 1});
        verify(!part(nav, "matrixNavigators").visible);
        verify(part(nav, "pageNavigator").visible);
        compare(part(nav, "pageNavigator/count").text, "of 6");
    }

    function test_matrixButtons_data() {
        return [
            {tag: "document first", path: "documentNavigator/first", call: "navDocFirst"},
            {tag: "document previous", path: "documentNavigator/previous", call: "navDocPrev"},
            {tag: "document next", path: "documentNavigator/next", call: "navDocNext"},
            {tag: "document last", path: "documentNavigator/last", call: "navDocLast"},
            {tag: "page first", path: "docPageNavigator/first", call: "navPageFirst"},
            {tag: "page previous", path: "docPageNavigator/previous", call: "navPagePrev"},
            {tag: "page next", path: "docPageNavigator/next", call: "navPageNext"},
            {tag: "page last", path: "docPageNavigator/last", call: "navPageLast"}
        ];
    }

    function test_matrixButtons(data) {
        const nav = matrixNav({"currentDocNumber": 2, "currentDocPage": 2});
        mouseClick(part(nav, data.path));
        compare(nav.converter.calls, [data.call]);
    }

    // Typed numbers: documents up to their count, pages up to the larger of
    // the found and the estimated count.
    function test_matrixTypedNumbers() {
        const nav = matrixNav();
        typeNumber(part(nav, "documentNavigator/number"), "3");
        typeNumber(part(nav, "documentNavigator/number"), "4");
        typeNumber(part(nav, "docPageNavigator/number"), "4");
        typeNumber(part(nav, "docPageNavigator/number"), "5");
        compare(nav.converter.calls, ["navGoToDocument 3", "navGoToDocument 3", "navGoToDocPage 4", "navGoToDocPage 4"]);
    }

    // Pages run on across documents: only the first page of the first
    // document and the last page of the last, once counted, stop them.
    function test_matrixPageEnds_data() {
        return [
            {tag: "first page of the first document", doc: 1, page: 1, count: 2, exact: true, back: false, forward: true},
            {tag: "first page of a later document", doc: 2, page: 1, count: 2, exact: true, back: true, forward: true},
            {tag: "last page of a middle document", doc: 2, page: 2, count: 2, exact: true, back: true, forward: true},
            {tag: "last page of the last document", doc: 3, page: 2, count: 2, exact: true, back: true, forward: false},
            {tag: "last found page, still counting", doc: 3, page: 2, count: 2, exact: false, back: true, forward: true}
        ];
    }

    function test_matrixPageEnds(data) {
        const nav = matrixNav({"currentDocNumber": data.doc, "currentDocPage": data.page,
                               "currentDocPageCount": data.count, "currentDocPageCountExact": data.exact,
                               "estimatedDocPageCount": data.count});
        compare(part(nav, "docPageNavigator/previous").enabled, data.back);
        compare(part(nav, "docPageNavigator/first").enabled, data.back);
        compare(part(nav, "docPageNavigator/next").enabled, data.forward);
        compare(part(nav, "docPageNavigator/last").enabled, data.forward);
        compare(part(nav, "documentNavigator/previous").enabled, data.doc > 1);
        compare(part(nav, "documentNavigator/next").enabled, data.doc < 3);
    }

    // The shown page's state, read again when the controller says it may have changed.
    function test_pageStatus_data() {
        return [
            {tag: "fresh", content: true, state: 2, fill: false, text: "", warning: false},
            {tag: "empty", content: false, state: 2, fill: false, text: "No plottable content on this page", warning: false},
            {tag: "failed", content: false, state: 4, fill: false, text: "This page failed to render", warning: true},
            {tag: "rendering", content: true, state: 1, fill: false, text: "Rendering\u2026", warning: false},
            {tag: "filling", content: true, state: 2, fill: true, text: "Rendering\u2026", warning: false},
            {tag: "stale", content: true, state: 3, fill: false, text: "Updating\u2026", warning: false}
        ];
    }

    function test_pageStatus(data) {
        const nav = matrixNav({"activeFileIndex": 3, "hasPlottableContent": data.content,
                               "navFillPending": data.fill});
        nav.converter.renderStates = {3: data.state};
        nav.converter.cellRenderStateChanged(3);
        const status = part(nav, "pageStatus");
        compare(status.text, data.text);
        compare(Qt.colorEqual(status.color, nav.warningColor), data.warning);
    }

    function test_spacingFollowsTheFreeWidth() {
        const nav = matrixNav();
        const row = part(nav, "matrixNavigators");
        nav.availableWidth = 5000;
        compare(row.spacing, 200);
        nav.availableWidth = 100;
        compare(row.spacing, 24);
        const used = part(nav, "documentNavigator").width + part(nav, "docPageNavigator").width
            + part(nav, "overallNavigator").width;
        nav.availableWidth = used + 100;
        fuzzyCompare(row.spacing, 40, 1e-6);
    }
}
