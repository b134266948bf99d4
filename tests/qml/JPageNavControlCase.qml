import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The page navigator against the real document controller ("svgConverter"):
// a file batch, and a flow merge of a letter over three CSV rows on a small
// page, whose pages the text engine's background rendering finds.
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

    function init() {
        App.settings.textDataMergeEnabled = false;
        App.settings.textOverflow = 0;
    }

    function test_fileBatchPages() {
        const nav = createTemporaryObject(navComponent, testCase);
        App.svgConverter.loadDocuments([Qt.resolvedUrl("data/pages/red.svg")]);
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

    readonly property SvgConverter converter: App.svgConverter

    function dataPath(name) {
        return LocalPath.fromUrl(Qt.resolvedUrl("data/pages/" + name));
    }

    // A letter of some pages per row, one document per row of the CSV.
    function openFlowMerge(text, csv, rows) {
        App.settings.paperX = 100;
        App.settings.paperY = 70;
        App.settings.textOverflow = 4;
        App.settings.textCsvFilePath = dataPath(csv);
        App.settings.textDataRowStart = 1;
        App.settings.textDataRowEnd = rows;
        App.settings.textDataMergeEnabled = true;
        App.settings.textPreviewMerge = true;
        converter.loadDocuments([Qt.resolvedUrl("data/pages/" + text)]);
        compare(converter.documentMode, converter.documentModeFlowMerge());
        compare(converter.documentCount, rows);
    }

    function matrixNav(rows) {
        openFlowMerge("letter.txt", "people.csv", rows === undefined ? 3 : rows);
        return createTemporaryObject(navComponent, testCase);
    }

    // Every page of every document found, as before a generation.
    function completeMatrix() {
        verify(converter.completeMatrixForGenerate());
        verify(converter.totalPagesExact);
    }

    function test_matrixShowsThreeNavigators() {
        const nav = matrixNav();
        verify(part(nav, "matrixNavigators").visible);
        verify(!part(nav, "pageNavigator").visible);
        compare(part(nav, "documentNavigator/count").text, "of 3");
        // Until the document is fully paged its estimate is the count.
        verify(!converter.currentDocPageCountExact);
        verify(converter.estimatedDocPageCount > converter.currentDocPageCount);
        compare(part(nav, "docPageNavigator/count").text, "of ~" + converter.estimatedDocPageCount);
        compare(part(nav, "overallNavigator/count").text, "of ~" + converter.estimatedTotalPages);
        verify(part(nav, "overallNavigator/number").readOnly);
        verify(!part(nav, "overallNavigator/next").visible);

        // Counted, the numbers lose their mark.
        completeMatrix();
        compare(part(nav, "docPageNavigator/count").text, "of " + converter.currentDocPageCount);
        compare(part(nav, "overallNavigator/count").text, "of " + converter.displayedFileCount);
        verify(converter.currentDocPageCount >= 3, "the letter needs three pages or more");
    }

    // A flow merge of one document, and any other multi-page document, has one navigator.
    function test_singleDocumentMatrixHasOneNavigator() {
        const nav = matrixNav(1);
        completeMatrix();
        verify(!part(nav, "matrixNavigators").visible);
        verify(part(nav, "pageNavigator").visible);
        verify(converter.displayedFileCount > 1);
        compare(part(nav, "pageNavigator/count").text, "of " + converter.displayedFileCount);
    }

    // From the second page of the second document: the document buttons
    // keep the page, the page buttons stay in the document.
    function test_matrixButtons_data() {
        return [
            {tag: "document first", path: "documentNavigator/first", doc: 1, page: 2},
            {tag: "document previous", path: "documentNavigator/previous", doc: 1, page: 2},
            {tag: "document next", path: "documentNavigator/next", doc: 3, page: 2},
            {tag: "document last", path: "documentNavigator/last", doc: 3, page: 2},
            {tag: "page first", path: "docPageNavigator/first", doc: 2, page: 1},
            {tag: "page previous", path: "docPageNavigator/previous", doc: 2, page: 1},
            {tag: "page next", path: "docPageNavigator/next", doc: 2, page: 3},
            {tag: "page last", path: "docPageNavigator/last", doc: 2, page: -1}
        ];
    }

    function test_matrixButtons(data) {
        const nav = matrixNav();
        completeMatrix();
        converter.navGoToDocument(2);
        converter.navPageNext();
        compare([converter.currentDocNumber, converter.currentDocPage], [2, 2]);
        mouseClick(part(nav, data.path));
        tryVerify(() => !converter.navFillPending);
        compare(converter.currentDocNumber, data.doc);
        compare(converter.currentDocPage, data.page > 0 ? data.page : converter.currentDocPageCount);
        compare(part(nav, "documentNavigator/number").text, String(converter.currentDocNumber));
        compare(part(nav, "docPageNavigator/number").text, String(converter.currentDocPage));
    }

    // Typed numbers: documents up to their count, pages up to the larger of
    // the found and the estimated count.
    function test_matrixTypedNumbers() {
        const nav = matrixNav();
        typeNumber(part(nav, "documentNavigator/number"), "3");
        compare(converter.currentDocNumber, 3);
        typeNumber(part(nav, "documentNavigator/number"), "1");
        compare(converter.currentDocNumber, 1);
        typeNumber(part(nav, "documentNavigator/number"), "4");
        compare(converter.currentDocNumber, 3);
        compare(part(nav, "documentNavigator/number").text, "3");

        typeNumber(part(nav, "docPageNavigator/number"), "2");
        tryVerify(() => !converter.navFillPending);
        compare(converter.currentDocPage, 2);
        const limit = Math.max(converter.currentDocPageCount, converter.estimatedDocPageCount);
        typeNumber(part(nav, "docPageNavigator/number"), "99");
        tryVerify(() => !converter.navFillPending);
        compare(converter.currentDocNumber, 3);
        verify(converter.currentDocPage > 2 && converter.currentDocPage <= limit, converter.currentDocPage);
        compare(part(nav, "docPageNavigator/number").text, String(converter.currentDocPage));
    }

    // Pages run on across documents: only the first page of the first
    // document and the last page of the last, once counted, stop them.
    function test_matrixPageEnds_data() {
        return [
            {tag: "first page of the first document", doc: 1, page: 1, counted: true, back: false, forward: true},
            {tag: "first page of a later document", doc: 2, page: 1, counted: true, back: true, forward: true},
            {tag: "last page of a middle document", doc: 2, page: -1, counted: true, back: true, forward: true},
            {tag: "last page of the last document", doc: 3, page: -1, counted: true, back: true, forward: false},
            {tag: "last found page, still counting", doc: 3, page: 1, counted: false, back: true, forward: true}
        ];
    }

    function test_matrixPageEnds(data) {
        const nav = matrixNav();
        if (data.counted)
            completeMatrix();
        converter.navGoToDocument(data.doc);
        if (data.page < 0)
            converter.navPageLast();
        tryVerify(() => !converter.navFillPending);
        compare(converter.currentDocPageCountExact, data.counted);
        if (!data.counted)
            compare(converter.currentDocPage, converter.currentDocPageCount);
        compare(part(nav, "docPageNavigator/previous").enabled, data.back);
        compare(part(nav, "docPageNavigator/first").enabled, data.back);
        compare(part(nav, "docPageNavigator/next").enabled, data.forward);
        compare(part(nav, "docPageNavigator/last").enabled, data.forward);
        compare(part(nav, "documentNavigator/previous").enabled, data.doc > 1);
        compare(part(nav, "documentNavigator/next").enabled, data.doc < 3);
    }

    // The shown page's state, read again when the controller says it may have changed.
    function test_pageStatus() {
        const nav = matrixNav();
        const status = part(nav, "pageStatus");
        compare(status.text, "");
        verify(!Qt.colorEqual(status.color, nav.warningColor));

        // A page far past the ones found waits for them.
        converter.navGoToDocPage(converter.estimatedDocPageCount);
        verify(converter.navFillPending);
        compare(status.text, "Rendering\u2026");
        tryVerify(() => !converter.navFillPending);
        compare(status.text, "");

        // A new text size leaves the pages out of date: the shown one says so
        // when idle rendering takes up its document, until it is drawn again.
        const seen = [];
        const note = () => seen.push(status.text);
        status.textChanged.connect(note);
        const size = App.settings.textDefaultFontSize;
        App.settings.textDefaultFontSize = size + 4;
        converter.onBackgroundRenderTick();
        status.textChanged.disconnect(note);
        App.settings.textDefaultFontSize = size;
        compare(seen, ["Updating\u2026", ""]);
    }

    function test_emptyAndFailedPages() {
        openFlowMerge("name.txt", "names.csv", 3);
        const nav = createTemporaryObject(navComponent, testCase);
        const status = part(nav, "pageStatus");
        converter.navGoToDocument(2);
        compare(status.text, "No plottable content on this page");
        verify(!Qt.colorEqual(status.color, nav.warningColor));

        // Without its fonts the engine draws nothing, and says so.
        textEngine.remove();
        converter.navGoToDocument(3);
        textEngine.restore();
        compare(status.text, "This page failed to render");
        verify(Qt.colorEqual(status.color, nav.warningColor));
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
