import QtQuick
import QtTest
import RivvelVantor
import "../qml/Typing.js" as Typing
import RivvelVantorUi

// The Text view against the real settings and a real document controller,
// over letters and CSV files of this folder: a letter merged with a CSV of
// ten people opens before each test.
TestCase {
    id: testCase

    property var panel: null
    readonly property var document: documents.make()
    readonly property SvgConverter converter: document.converter
    // The page as the other test files left it.
    property var keptPage: ({})

    name: "TextPanel"
    when: windowShown
    visible: true
    width: 640
    height: 1400

    Component {
        id: panelComponent

        JTextPanel {
            width: 620
            height: 1380
            converter: testCase.converter
        }
    }

    // Every render of the options tells the template editor's context.
    SignalSpy {
        id: renders

        target: testCase.converter
        signalName: "templateEditContextChanged"
    }

    function dataPath(name) {
        return LocalPath.fromUrl(Qt.resolvedUrl("data/" + name));
    }

    function open(...names) {
        converter.loadDocuments(names.map(name => Qt.resolvedUrl("data/" + name)));
        verify(converter.loadedFileString !== "", names.join());
    }

    function initTestCase() {
        for (const key of ["paperX", "paperY"])
            keptPage[key] = App.settings[key];
    }

    function init() {
        for (const key of ["cardTextFontOpen", "cardTextSpacingOpen", "cardTextDefectsOpen", "cardTextSignatureOpen",
                           "cardTextMergeOpen"])
            App.settings[key] = true;
        for (const key in keptPage)
            App.settings[key] = keptPage[key];
        App.settings.textPanelCurrentTab = "text";
        App.settings.textFontSelection = "";
        App.settings.textAdditionalFontsPath = "";
        App.settings.textOverflow = 0;
        App.settings.textRenderingEnabled = true;
        App.settings.textPreviewMerge = false;
        App.settings.textDataMergeEnabled = true;
        App.settings.textCsvFilePath = dataPath("people.csv");
        App.settings.textDataRowStart = 1;
        App.settings.textDataRowEnd = 1;
        App.settings.textDefectsDetailOpen = true;
        App.settings.csvPreviewCardOpen = false;
        App.settings.csvPreviewPanelExpanded = false;
        App.settings.signaturePath = "";
        App.settings.resetTextDefectValues();
        open("letter.txt");
        compare(converter.documentMode, converter.documentModeMergeBatch());
        panel = createTemporaryObject(panelComponent, testCase);
        verify(panel);
        panel.renderTimer.interval = 0;
        renders.clear();
    }

    function named(name, within) {
        const found = findChild(within || panel, name);
        verify(found, name);
        return found;
    }

    function showTab(tab) {
        mouseClick(named("textTab_" + tab));
        compare(App.settings.textPanelCurrentTab, tab);
        wait(0);
    }

    function typeValue(spinName, text) {
        Typing.typeInto(testCase, named("spinBoxField", named(spinName)), text);
    }

    // Every control writes its own setting: (control, setting) pairs, with the
    // tab that shows the control.
    function test_switchesWriteTheirSettings_data() {
        return [
            {tag: "textRenderingEnabled", tab: "text"},
            {tag: "textDefectsEnabled", tab: "text"},
            {tag: "textDataMergeEnabled", tab: "merge"},
            {tag: "textStripWhitespace", tab: "merge"},
            {tag: "textPreviewMerge", tab: "merge"},
            {tag: "csvPreviewCardOpen", tab: "merge"}
        ];
    }

    function test_switchesWriteTheirSettings(data) {
        showTab(data.tab);
        const toggle = named(data.tag);
        const before = App.settings[data.tag];
        mouseClick(toggle.control);
        compare(App.settings[data.tag], !before);
        App.settings[data.tag] = before;
        compare(toggle.control.checked, before);
    }

    function test_numberFieldsWriteTheirSettings_data() {
        return [
            {tag: "fontSize", setting: "textDefaultFontSize", tab: "text", typed: "36.5", expected: 36.5},
            {tag: "textLetterSpacing", setting: "textLetterSpacing", tab: "text", typed: "120", expected: 120},
            {tag: "textWordSpacing", setting: "textWordSpacing", tab: "text", typed: "80", expected: 80},
            {tag: "textDefectKerning", setting: "textDefectKerning", tab: "text", typed: "55", expected: 55},
            {tag: "textDefectScrunch", setting: "textDefectScrunch", tab: "text", typed: "5", expected: 5},
            {tag: "signatureScale", setting: "signatureScale", tab: "text", typed: "2.25", expected: 2.25},
            {tag: "rowEnd", setting: "textDataRowEnd", tab: "merge", typed: "7", expected: 7}
        ];
    }

    function test_numberFieldsWriteTheirSettings(data) {
        showTab(data.tab);
        const before = App.settings[data.setting];
        typeValue(data.tag, data.typed);
        compare(App.settings[data.setting], data.expected);
        // The page follows through a render.
        tryVerify(() => renders.count > 0);
        App.settings[data.setting] = before;
    }

    function test_cardsAndTabsAreRemembered_data() {
        return [
            {tag: "fontCard", setting: "cardTextFontOpen", tab: "text"},
            {tag: "spacingCard", setting: "cardTextSpacingOpen", tab: "text"},
            {tag: "handwritingCard", setting: "cardTextDefectsOpen", tab: "text"},
            {tag: "signatureCard", setting: "cardTextSignatureOpen", tab: "text"},
            {tag: "mergeCard", setting: "cardTextMergeOpen", tab: "merge"}
        ];
    }

    function test_cardsAndTabsAreRemembered(data) {
        showTab(data.tab);
        const card = named(data.tag);
        mouseClick(named("cardHeader", card));
        compare(App.settings[data.setting], false);
        verify(!card.open);
        mouseClick(named("cardHeader", card));
        compare(App.settings[data.setting], true);
    }

    function test_choicesWriteTheirSettings() {
        App.settings.textOverflow = 4;
        const breaks = named("textBreakPolicy");
        breaks.control.currentIndex = 2;
        breaks.control.activated(2);
        compare(App.settings.textBreakPolicy, 2);
        App.settings.textBreakPolicy = 0;

        showTab("merge");
        const naming = named("mergeBatchNamingMode");
        compare(naming.control.model, ["Sequential: 1, 2, 3...", "Data row number", "First CSV column"]);
        compare(naming.tooltipId, "merge-file-naming");
        naming.control.activated(1);
        compare(App.settings.mergeBatchNamingMode, 1);
        App.settings.mergeBatchNamingMode = 0;
    }

    function test_overflowLabels() {
        compare([0, 1, 2, 3, 4].map(code => TextOverflowOptions.labelFor(code)),
                ["Do not scale text", "Hide overflowing text", "Scale text down only", "Scale text to fit",
                 "Use multiple pages"]);
        compare(TextOverflowOptions.labelFor(5), "");
        compare(TextOverflowOptions.labelFor(-1), "");
    }

    // The menu offers "Use multiple pages" except in a file batch, and a choice
    // goes through the undoable command, not straight into the settings; the
    // page break policy only matters when text flows over pages.
    function test_overflowMenu() {
        const box = named("overflowBox");
        compare(box.model.length, 5);
        open("letter.txt", "plain.txt");
        compare(converter.documentMode, converter.documentModeFileBatch());
        compare(box.model, ["Do not scale text", "Hide overflowing text", "Scale text down only", "Scale text to fit"]);
        open("letter.txt");
        compare(box.model.length, 5);

        verify(!document.history.canUndo);
        box.activated(3);
        compare(App.settings.textOverflow, 3);
        compare(document.history.undoText, "Text overflow");
        document.history.undo();
        compare(App.settings.textOverflow, 0);

        const breaks = named("textBreakPolicy");
        verify(!breaks.visible);
        App.settings.textOverflow = 4;
        verify(breaks.visible);
        compare(box.displayText, "Use multiple pages");
    }

    // The font box: the engine's default face while nothing is stored, stored
    // internal names shown by their display names, a font file installed and
    // selected, removable only while its font is selected.
    // A font file of the user's own, with one stroked glyph.
    readonly property string fontFile: '<svg xmlns="http://www.w3.org/2000/svg"><defs>'
        + '<font id="MyHand" horiz-adv-x="600"><font-face font-family="MyHand" units-per-em="1000" ascent="800" descent="-200"/>'
        + '<glyph unicode="a" horiz-adv-x="600" d="M100 0 L300 700 L500 0"/></font></defs></svg>'

    function test_fontBox() {
        const card = named("fontCard");
        const box = named("fontBox");
        const builtIn = box.model;
        // The default face shows as the face that stands in for it.
        compare(box.displayText, "EMS Allure");
        compare(box.currentIndex, builtIn.indexOf("EMS Allure"));

        App.settings.textFontSelection = "HersheySans1";
        compare(box.displayText, "Hershey Sans 1-stroke");
        compare(box.currentIndex, builtIn.indexOf("Hershey Sans 1-stroke"));

        box.activated(builtIn.indexOf("EMS Felix"));
        compare(App.settings.textFontSelection, "EMS Felix");

        verify(!named("removeFontButton").visible);
        const path = testFolder + "/MyHand.svg";
        verify(panelFiles.write(path, fontFile));
        card.installFont(path);
        compare(App.settings.textAdditionalFontsPath, path);
        compare(App.settings.textFontSelection, "MyHand");
        compare(box.model, builtIn.concat(["MyHand"]));
        compare(box.displayText, "MyHand");
        verify(named("removeFontButton").visible);

        mouseClick(named("removeFontButton"));
        compare(App.settings.textAdditionalFontsPath, "");
        compare(box.model, builtIn);
        verify(App.settings.textFontSelection !== "MyHand");
        compare(box.displayText, converter.resolveDisplayName(App.settings.textFontSelection));
        verify(builtIn.indexOf(box.displayText) >= 0, box.displayText);
        verify(!named("removeFontButton").visible);

        // Names from font files are never read as markup.
        box.popup.open();
        tryVerify(() => box.popup.opened);
        tryVerify(() => box.popup.contentItem.itemAtIndex(0) !== null);
        compare(box.popup.contentItem.itemAtIndex(0).contentItem.textFormat, Text.PlainText);
        box.popup.close();
    }

    function test_unavailableFontIsMarked() {
        const mark = named("fontUnavailableMark");
        App.settings.textFontSelection = "EMS Felix";
        converter.onRenderOptionsChanged();
        verify(!mark.visible);
        App.settings.textFontSelection = "Gone Font";
        converter.onRenderOptionsChanged();
        tryVerify(() => mark.visible);
        compare(named("fontBox").displayText, "Gone Font");
    }

    // A committed row range rebuilds the pages, then renders them.
    function test_rowsCommitRebuildThenRender() {
        showTab("merge");
        typeValue("rowEnd", "3");
        compare(App.settings.textDataRowStart, 1);
        compare(App.settings.textDataRowEnd, 3);
        compare(converter.fileCount, 3);
        compare(converter.displayRow, 1);
        verify(renders.count > 0);

        // A start past the end takes the end along.
        renders.clear();
        typeValue("rowStart", "5");
        compare(App.settings.textDataRowEnd, 5);
        compare(converter.fileCount, 1);
        compare(converter.displayRow, 5);
        verify(renders.count > 0);
    }

    function test_mergeSummary() {
        showTab("merge");
        const summary = named("mergeSummary");
        compare(summary.text, "1 document");
        App.settings.textDataRowEnd = 3;
        compare(summary.text, "3 documents");
        App.settings.textDataRowEnd = 20;
        compare(summary.text, "10 documents (the CSV has 10 rows)");

        // Only merge fields take data from the CSV.
        open("plain.txt");
        compare(summary.text, "No merge fields in this document: it stays one page");

        // A document takes three rows here: what is left over is not used.
        open("threes.txt");
        App.settings.textDataRowEnd = 6;
        verify(!named("mergeUnusedRows").visible);
        App.settings.textDataRowEnd = 7;
        compare(named("mergeUnusedRows").text, "Row 7 is not used");
        App.settings.textDataRowEnd = 8;
        compare(named("mergeUnusedRows").text, "Rows 7-8 are not used");

        // The CSV's error only while the CSV is invalid.
        open("letter.txt");
        verify(!named("csvError").visible);
        const missing = testFolder + "/no such <b>people</b>.csv";
        named("mergeCard").chooseCsv(missing);
        tryVerify(() => named("csvError").visible);
        compare(named("csvError").text, "CSV file not found: " + missing);
        compare(named("csvError").textFormat, Text.PlainText);

        verify(!named("missingFields").visible);
        named("mergeCard").chooseCsv(dataPath("names.csv"));
        tryVerify(() => named("missingFields").visible);
        compare(named("missingFields").text, "Data merge error: CSV file missing column: city");
    }

    // More rows than the merge makes documents of.
    function test_mergeSummaryOfALongCsv() {
        showTab("merge");
        let csv = "name,city\n";
        for (let row = 1; row <= 300; ++row)
            csv += "Person" + row + ",Town" + row + "\n";
        const path = testFolder + "/crowd.csv";
        verify(panelFiles.write(path, csv));
        named("mergeCard").chooseCsv(path);
        App.settings.textDataRowEnd = 300;
        tryCompare(named("mergeSummary"), "text", "250 documents (at most 250)");
    }

    function test_defectMasterMovesTheSixAsOneAdjustment() {
        const slider = named("defectAmount");
        compare(slider.value, 20);
        const spy = signalSpy.createObject(testCase, {target: App.settings, signalName: "textDefectAmountChanged"});
        mouseDrag(slider, slider.leftPadding + 2, slider.height / 2, slider.availableWidth * 0.6, 0);
        verify(spy.count > 0);
        verify(App.settings.textDefectAmount > 40, App.settings.textDefectAmount);
        for (const key of ["textDefectLeading", "textDefectBaseline", "textDefectIndent", "textDefectKerning",
                           "textDefectLetterSize", "textDefectScrunch"])
            compare(App.settings[key], App.settings.textDefectAmount, key);
        tryVerify(() => renders.count > 0);
        wait(50);
        compare(renders.count, 1, "one render for the whole drag");

        mouseClick(named("resetDefects"));
        compare(App.settings.textDefectAmount, 20);
    }

    Component {
        id: signalSpy

        SignalSpy {}
    }

    function test_signature() {
        const card = named("signatureCard");
        const path = dataPath("sig name.svg");
        card.chooseSignature(path);
        compare(App.settings.signaturePath, path);
        compare(named("signatureFileName").text, "sig name.svg");
        tryVerify(() => renders.count > 0);

        mouseClick(named("clearSignature"));
        compare(App.settings.signaturePath, "");
        compare(named("signatureFileName").text, "None");

        const missing = testFolder + "/gone <b>sig</b>.svg";
        card.chooseSignature(missing);
        compare(App.settings.signaturePath, "");
        const dialog = card.rejectedDialog;
        tryVerify(() => dialog.opened);
        compare(dialog.text, "Signature file rejected: Could not open signature file: " + missing);
        compare(dialog.textFormat, Text.PlainText);
        dialog.close();
    }

    // Over a letter flowed over pages, a document per row: new seeds for the
    // shown document are kept as the user's, and new seeds for all leave
    // every other page to be drawn again.
    function test_rerollAndCsvButtons() {
        App.settings.paperX = 100;
        App.settings.paperY = 70;
        App.settings.textOverflow = 4;
        App.settings.textPreviewMerge = true;
        App.settings.textDataRowEnd = 3;
        open("letter.txt");
        compare(converter.documentMode, converter.documentModeFlowMerge());
        verify(converter.completeMatrixForGenerate());
        converter.navGoToDocument(2);
        const fresh = 2, stale = 3;
        compare([0, 1, 2].map(cell => converter.cellRenderState(cell)), [fresh, fresh, fresh]);

        showTab("merge");
        mouseClick(named("rerollCurrent"));
        compare(converter.seedOverridesAsVariant().map(entry => entry.row), [2]);
        mouseClick(named("rerollAll"));
        compare(converter.seedOverridesAsVariant().map(entry => entry.row), [2]);
        compare([0, 2].map(cell => converter.cellRenderState(cell)), [stale, stale]);

        compare(named("csvFileName").text, "people.csv");
        mouseClick(named("clearCsv"));
        compare(App.settings.textCsvFilePath, "");
        compare(named("csvFileName").text, "None");
    }

    // Rows in the range are marked, the page's rows more strongly, and rows
    // left over at the end of the range not at all.
    function test_csvPreviewMarksRows() {
        // A page takes two rows here.
        open("pairs.txt");
        showTab("merge");
        App.settings.csvPreviewCardOpen = true;
        const preview = named("csvPreview");
        verify(preview.visible);
        App.settings.textDataRowStart = 1;
        App.settings.textDataRowEnd = 5;
        converter.updatePageStateFromRowRange(1, 5);
        compare(converter.fileCount, 2);
        converter.activeFileIndex = 1;
        compare(converter.displayRow, 3);
        compare([1, 2, 3, 4, 5, 6].map(row => preview.rowRole(row)),
                ["selected", "selected", "displayed", "displayed", "unused", ""]);
        compare(preview.rowColor("unused"), preview.rowColor(""));

        // Cells are shown as written, never as markup.
        tryVerify(() => findChild(preview, "csvRow_2") !== null);
        const cell = named("csvCell", named("csvRow_2"));
        compare(cell.text, "<b>Bo</b>");
        compare(cell.textFormat, Text.PlainText);
    }

    // The handle sets the preview's width, kept between the minimum sizes.
    function test_csvPreviewWidthAndExpansion() {
        showTab("merge");
        App.settings.csvPreviewPanelWidth = 200;
        App.settings.csvPreviewCardOpen = true;
        const preview = named("csvPreview");
        tryCompare(preview, "width", 200);
        // Dragged in the panel's frame: the handle moves along with the pointer.
        const handle = named("csvPreviewHandle");
        mouseDrag(panel, handle.mapToItem(panel, 3, 0).x, 100, -30, 0);
        compare(App.settings.csvPreviewPanelWidth, 230);
        tryCompare(preview, "width", 230);

        App.settings.csvPreviewPanelWidth = 5000;
        tryCompare(preview, "width", panel.width - panel.minimumColumnWidth - handle.width);

        mouseClick(named("csvPreviewExpand"));
        compare(App.settings.csvPreviewPanelExpanded, true);
        verify(!named("textColumn").visible);
        tryCompare(preview, "width", panel.width);
        mouseClick(named("csvPreviewClose"));
        compare(App.settings.csvPreviewCardOpen, false);
        verify(named("textColumn").visible);
    }

    function test_headerHasTheEditorEntryAndSignal() {
        const loader = named("templateEditorEntryLoader");
        verify(loader !== null);
        compare(loader.active, panel.templateEditorAvailable);
        verify(panel.templateEditorRequested !== undefined);
    }
}
