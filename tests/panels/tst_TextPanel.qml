import QtQuick
import QtTest
import RivvelVantor
import "../qml/Typing.js" as Typing
import RivvelVantorUi

// The Text view against the real settings and a stand-in document
// controller that records what the panel asks of it.
TestCase {
    id: testCase

    property var panel: null

    name: "TextPanel"
    when: windowShown
    visible: true
    width: 640
    height: 1400

    QtObject {
        id: fakeConverter

        property var calls: []
        property int documentMode: 0
        property bool hasRenderableText: true
        property var builtInFonts: ["Hershey Sans 1-stroke", "EMS Allure", "EMS Felix"]
        property var additionalFonts: []
        property bool unavailable: false
        property int documentText: 2
        // Merge facts.
        property bool preflightHasRun: true
        property var preflightFieldNames: ["name"]
        property bool preflightCsvValid: true
        property string preflightCsvErrorMessage: "Data merge error: CSV file could not be loaded"
        property string preflightMissingFieldsMessage: ""
        property string preflightSignatureMessage: ""
        property int preflightCsvRowCount: 10
        property int mergeDocumentCount: 1
        property bool mergeDocumentCountCapped: false
        property bool mergeDocumentCountLimitedByCsv: false
        readonly property int maxMergeDocuments: 250
        property int mergeUnusedRowFirst: 0
        property int mergeUnusedRowLast: 0
        property int displayRow: 1
        property int stepSize: 1
        property var csvPreviewColumns: ["name", "city"]
        property var csvPreviewRows: []
        property int csvPreviewFirstRowIndex: 1
        property int csvPreviewTotalRows: 0

        signal fontListUpdated
        signal blockingErrorChanged
        signal signatureRejected(string reason)

        function record(name, args) {
            calls = calls.concat([[name].concat(args || [])]);
        }
        function callsTo(name) {
            return calls.filter(call => call[0] === name);
        }
        function getAvailableFontNames(path) {
            record("getAvailableFontNames", [path]);
            return builtInFonts.concat(additionalFonts);
        }
        function getDefaultFontFace() {
            return "PlumoSpeculation";
        }
        // Internal names become display names; a font file's stem names its font.
        function resolveDisplayName(name) {
            const table = {"PlumoSpeculation": "EMS Allure", "HersheySans1": "Hershey Sans 1-stroke",
                           "MyHand": "My Hand"};
            return table[name] !== undefined ? table[name] : name;
        }
        function isAdditionalFont(name) {
            return additionalFonts.indexOf(name) >= 0;
        }
        function refreshFontList(path) {
            record("refreshFontList", [path]);
            additionalFonts = ["My Hand"];
            fontListUpdated();
        }
        function clearAdditionalFonts() {
            record("clearAdditionalFonts");
            const wasAdditional = isAdditionalFont(App.settings.textFontSelection);
            additionalFonts = [];
            App.settings.textAdditionalFontsPath = "";
            if (wasAdditional)
                App.settings.textFontSelection = builtInFonts[0];
            fontListUpdated();
            return App.settings.textFontSelection;
        }
        function fontSelectionUnavailable() {
            return unavailable;
        }
        function userSetTextOverflow(code) {
            record("userSetTextOverflow", [code]);
        }
        function updatePageStateFromRowRange(start, end) {
            record("updatePageStateFromRowRange", [start, end]);
        }
        function onRenderOptionsChanged() {
            record("onRenderOptionsChanged");
        }
        function ingestSignatureFile(path) {
            record("ingestSignatureFile", [path]);
            App.settings.signaturePath = path;
        }
        function clearSignature() {
            record("clearSignature");
            App.settings.signaturePath = "";
        }
        function clearCsv() {
            record("clearCsv");
            App.settings.textCsvFilePath = "";
        }
        function rerollCurrentSeed() {
            record("rerollCurrentSeed");
        }
        function rerollAllSeeds() {
            record("rerollAllSeeds");
        }
    }

    Component {
        id: panelComponent

        JTextPanel {
            width: 620
            height: 1380
            converter: fakeConverter
        }
    }

    function init() {
        fakeConverter.calls = [];
        fakeConverter.documentMode = 0;
        fakeConverter.additionalFonts = [];
        fakeConverter.unavailable = false;
        fakeConverter.preflightCsvValid = true;
        fakeConverter.preflightMissingFieldsMessage = "";
        fakeConverter.mergeUnusedRowFirst = 0;
        fakeConverter.mergeUnusedRowLast = 0;
        fakeConverter.displayRow = 1;
        fakeConverter.stepSize = 1;
        for (const key of ["cardTextFontOpen", "cardTextSpacingOpen", "cardTextDefectsOpen", "cardTextSignatureOpen",
                           "cardTextMergeOpen"])
            App.settings[key] = true;
        App.settings.textPanelCurrentTab = "text";
        App.settings.textFontSelection = "";
        App.settings.textAdditionalFontsPath = "";
        App.settings.textOverflow = 0;
        App.settings.textDataMergeEnabled = true;
        App.settings.textCsvFilePath = "/tmp/people.csv";
        App.settings.textDataRowStart = 1;
        App.settings.textDataRowEnd = 1;
        App.settings.textDefectsDetailOpen = true;
        App.settings.csvPreviewCardOpen = false;
        App.settings.csvPreviewPanelExpanded = false;
        App.settings.signaturePath = "";
        App.settings.resetTextDefectValues();
        panel = createTemporaryObject(panelComponent, testCase);
        verify(panel);
        panel.renderTimer.interval = 0;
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
        tryVerify(() => fakeConverter.callsTo("onRenderOptionsChanged").length > 0);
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
        fakeConverter.documentMode = 1;
        compare(box.model, ["Do not scale text", "Hide overflowing text", "Scale text down only", "Scale text to fit"]);
        fakeConverter.documentMode = 0;

        box.activated(3);
        compare(fakeConverter.callsTo("userSetTextOverflow"), [["userSetTextOverflow", 3]]);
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
    function test_fontBox() {
        const card = named("fontCard");
        const box = named("fontBox");
        compare(box.displayText, "EMS Allure");
        compare(box.currentIndex, 1);

        App.settings.textFontSelection = "HersheySans1";
        compare(box.displayText, "Hershey Sans 1-stroke");
        compare(box.currentIndex, 0);

        box.activated(2);
        compare(App.settings.textFontSelection, "EMS Felix");

        verify(!named("removeFontButton").visible);
        card.installFont("/tmp/fonts/MyHand.svg");
        compare(App.settings.textAdditionalFontsPath, "/tmp/fonts/MyHand.svg");
        compare(fakeConverter.callsTo("refreshFontList"), [["refreshFontList", "/tmp/fonts/MyHand.svg"]]);
        compare(App.settings.textFontSelection, "My Hand");
        compare(box.model, ["Hershey Sans 1-stroke", "EMS Allure", "EMS Felix", "My Hand"]);
        verify(named("removeFontButton").visible);

        mouseClick(named("removeFontButton"));
        compare(fakeConverter.callsTo("clearAdditionalFonts").length, 1);
        compare(App.settings.textFontSelection, "Hershey Sans 1-stroke");
        compare(box.displayText, "Hershey Sans 1-stroke");
        verify(!named("removeFontButton").visible);

        // Names from font files are never read as markup.
        box.popup.open();
        tryVerify(() => box.popup.opened);
        tryVerify(() => box.popup.contentItem.itemAtIndex(0) !== null);
        compare(box.popup.contentItem.itemAtIndex(0).contentItem.textFormat, Text.PlainText);
        box.popup.close();
    }

    function test_unavailableFontIsMarked() {
        App.settings.textFontSelection = "Gone Font";
        const mark = named("fontUnavailableMark");
        verify(!mark.visible);
        fakeConverter.unavailable = true;
        fakeConverter.blockingErrorChanged();
        verify(mark.visible);
        compare(named("fontBox").displayText, "Gone Font");
    }

    // A committed row range rebuilds the pages, then renders them.
    function test_rowsCommitRebuildThenRender() {
        showTab("merge");
        typeValue("rowEnd", "3");
        compare(App.settings.textDataRowStart, 1);
        compare(App.settings.textDataRowEnd, 3);
        const calls = fakeConverter.calls.filter(call => call[0] !== "getAvailableFontNames");
        compare(calls, [["updatePageStateFromRowRange", 1, 3], ["onRenderOptionsChanged"]]);

        // A start past the end takes the end along.
        fakeConverter.calls = [];
        typeValue("rowStart", "5");
        compare(App.settings.textDataRowEnd, 5);
        compare(fakeConverter.callsTo("updatePageStateFromRowRange"), [["updatePageStateFromRowRange", 5, 5]]);
    }

    function test_mergeSummary() {
        showTab("merge");
        fakeConverter.mergeDocumentCount = 3;
        compare(named("mergeSummary").text, "3 documents");
        fakeConverter.mergeDocumentCountLimitedByCsv = true;
        compare(named("mergeSummary").text, "3 documents (the CSV has 10 rows)");
        fakeConverter.mergeDocumentCountCapped = true;
        compare(named("mergeSummary").text, "3 documents (at most 250)");
        fakeConverter.mergeDocumentCountCapped = false;
        fakeConverter.mergeDocumentCountLimitedByCsv = false;
        // Only merge fields take data from the CSV.
        fakeConverter.preflightFieldNames = [];
        compare(named("mergeSummary").text, "No merge fields in this document: it stays one page");
        fakeConverter.preflightFieldNames = ["name"];

        verify(!named("mergeUnusedRows").visible);
        fakeConverter.mergeUnusedRowFirst = 7;
        fakeConverter.mergeUnusedRowLast = 7;
        compare(named("mergeUnusedRows").text, "Row 7 is not used");
        fakeConverter.mergeUnusedRowLast = 8;
        compare(named("mergeUnusedRows").text, "Rows 7-8 are not used");

        // The CSV's error only while the CSV is invalid.
        verify(!named("csvError").visible);
        fakeConverter.preflightCsvValid = false;
        verify(named("csvError").visible);
        compare(named("csvError").text, "Data merge error: CSV file could not be loaded");
        compare(named("csvError").textFormat, Text.PlainText);

        fakeConverter.preflightMissingFieldsMessage = "Data merge error: CSV file missing column: name";
        verify(named("missingFields").visible);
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
        tryVerify(() => fakeConverter.callsTo("onRenderOptionsChanged").length === 1);

        mouseClick(named("resetDefects"));
        compare(App.settings.textDefectAmount, 20);
    }

    Component {
        id: signalSpy

        SignalSpy {}
    }

    function test_signature() {
        const card = named("signatureCard");
        card.chooseSignature("/tmp/sig name.svg");
        compare(fakeConverter.callsTo("ingestSignatureFile"), [["ingestSignatureFile", "/tmp/sig name.svg"]]);
        compare(named("signatureFileName").text, "sig name.svg");
        tryVerify(() => fakeConverter.callsTo("onRenderOptionsChanged").length === 1);

        mouseClick(named("clearSignature"));
        compare(fakeConverter.callsTo("clearSignature").length, 1);
        compare(named("signatureFileName").text, "None");

        fakeConverter.signatureRejected("ZIP must contain exactly one SVG file, found 2.");
        const dialog = card.rejectedDialog;
        tryVerify(() => dialog.opened);
        compare(dialog.text, "Signature file rejected: ZIP must contain exactly one SVG file, found 2.");
        compare(dialog.textFormat, Text.PlainText);
        dialog.close();
    }

    function test_rerollAndCsvButtons() {
        showTab("merge");
        mouseClick(named("rerollCurrent"));
        mouseClick(named("rerollAll"));
        compare(fakeConverter.callsTo("rerollCurrentSeed").length, 1);
        compare(fakeConverter.callsTo("rerollAllSeeds").length, 1);
        compare(named("csvFileName").text, "people.csv");
        mouseClick(named("clearCsv"));
        compare(fakeConverter.callsTo("clearCsv").length, 1);
        compare(App.settings.textCsvFilePath, "");
    }

    // Rows in the range are marked, the page's rows more strongly, and rows
    // left over at the end of the range not at all.
    function test_csvPreviewMarksRows() {
        showTab("merge");
        App.settings.csvPreviewCardOpen = true;
        const preview = named("csvPreview");
        verify(preview.visible);
        App.settings.textDataRowStart = 1;
        App.settings.textDataRowEnd = 5;
        fakeConverter.stepSize = 2;
        fakeConverter.displayRow = 3;
        fakeConverter.mergeUnusedRowFirst = 5;
        fakeConverter.mergeUnusedRowLast = 5;
        compare([1, 2, 3, 4, 5, 6].map(row => preview.rowRole(row)),
                ["selected", "selected", "displayed", "displayed", "unused", ""]);
        compare(preview.rowColor("unused"), preview.rowColor(""));

        // Cells are shown as written, never as markup.
        fakeConverter.csvPreviewRows = [["Ann", "Oslo"], ["<b>Bo</b>", "Rome"]];
        fakeConverter.csvPreviewTotalRows = 2;
        tryVerify(() => findChild(preview, "csvRow_2") !== null);
        const cell = named("csvCell", named("csvRow_2"));
        compare(cell.text, "<b>Bo</b>");
        compare(cell.textFormat, Text.PlainText);
        fakeConverter.csvPreviewRows = [];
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
