import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The Prepare view's paper, artwork and samples cards against the real
// settings and machine selection. The paper and artwork cards work on a
// real document controller with two drawings open, through its real layout
// edits and history; the samples card unpacks its files through one.
TestCase {
    id: testCase

    name: "PrepareCards"
    when: windowShown
    visible: true
    width: 600
    height: 1400

    // The controller with the drawings: one of 100 x 50 mm, then one sized
    // in pixels, which may be read as Illustrator's points.
    readonly property var paper: documents.make()
    readonly property var paperEdits: paper.edits

    Column {
        id: column

        width: 560

        JPaperCard {
            id: paperCard

            width: 560
            converter: testCase.paper.converter
            edits: testCase.paperEdits
        }
        JArtworkCard {
            id: artworkCard

            width: 560
            converter: testCase.paper.converter
            history: testCase.paper.history
        }
        JSamplesCard {
            id: samplesCard

            width: 560
            converter: documents.make().converter
        }
    }

    Component {
        id: bareArtworkCard

        JArtworkCard {}
    }

    SignalSpy {
        id: openSpy

        target: samplesCard
        signalName: "openRequested"
    }

    function initTestCase() {
        paper.converter.loadDocuments([Qt.resolvedUrl("../qml/data/pages/red.svg"), Qt.resolvedUrl("data/pixels.svg")]);
        compare(paper.converter.fileCount, 2);
    }

    function init() {
        App.versionManager.setSelectedMachine(1);
        App.settings.unitsInMM = true;
        App.settings.cardPaperOpen = true;
        App.settings.cardArtworkOpen = true;
        App.settings.cardSamplesOpen = true;
        App.settings.svgScale = 1;
        App.settings.svgXoffset = 0;
        App.settings.svgYoffset = 0;
        paperEdits.paperXuser = 210;
        paperEdits.paperYuser = 297;
        App.settings.svgRotation = 0;
        paper.converter.activeFileIndex = 0;
        openSpy.clear();
        waitForRendering(column);
    }

    function cleanupTestCase() {
        App.versionManager.setSelectedMachine(1);
    }

    function named(parent, name) {
        const found = findChild(parent, name);
        verify(found, name);
        return found;
    }

    function typeInto(field, text) {
        const input = named(field, "input");
        mouseClick(input);
        verify(input.activeFocus);
        input.selectAll();
        keySequence(StandardKey.Delete);
        for (const character of text)
            keyClick(character);
        keyClick(Qt.Key_Return);
    }

    // Each field and switch writes its own setting; the artwork's typed
    // values are one recorded step each, kept with the page.
    function test_controls_data() {
        return [
            {tag: "width", card: "paperCard", name: "paperWidth", text: "300", target: "edits", key: "paperXuser", value: 300},
            {tag: "height", card: "paperCard", name: "paperHeight", text: "400.5", target: "edits", key: "paperYuser", value: 400.5},
            {tag: "left margin", card: "paperCard", name: "marginLeft", text: "12", target: "edits", key: "xMargin", value: 12},
            {tag: "right margin", card: "paperCard", name: "marginRight", text: "13", target: "edits", key: "xMarginRight", value: 13},
            {tag: "top margin", card: "paperCard", name: "marginTop", text: "14", target: "edits", key: "yMargin", value: 14},
            {tag: "bottom margin", card: "paperCard", name: "marginBottom", text: "15", target: "edits", key: "yMarginBottom", value: 15},
            {tag: "link margins", card: "paperCard", name: "linkMargins", target: "edits", key: "linkMargins"},
            {tag: "material x", card: "paperCard", name: "materialXOffset", text: "-4.5", target: "settings", key: "xMaterialOffset", value: -4.5},
            {tag: "material y", card: "paperCard", name: "materialYOffset", text: "6", target: "settings", key: "yMaterialOffset", value: 6},
            {tag: "scale", card: "artworkCard", name: "scale", text: "50", target: "settings", key: "svgScale", value: 0.5, step: "Scale"},
            {tag: "x offset", card: "artworkCard", name: "xOffset", text: "20", target: "settings", key: "svgXoffset", value: 20, step: "Move"},
            {tag: "y offset", card: "artworkCard", name: "yOffset", text: "-7.25", target: "settings", key: "svgYoffset", value: -7.25, step: "Move"},
            {tag: "scale to material", card: "artworkCard", name: "scaleToMaterial", target: "settings", key: "scaleToMaterial"},
            {tag: "center on material", card: "artworkCard", name: "centerOnMaterial", target: "settings", key: "centerOnMaterial"},
            {tag: "auto-scale centers", card: "artworkCard", name: "autoScaleAlsoCenters", target: "settings", key: "autoScaleAlsoCenters"},
            {tag: "document bounds", card: "artworkCard", name: "useDocumentBounds", target: "settings", key: "useDocumentBounds", step: "Bounds"},
            {tag: "center to page", card: "artworkCard", name: "centerToPage", target: "settings", key: "centerToPage"}
        ];
    }

    function test_controls(data) {
        const card = data.card === "paperCard" ? paperCard : artworkCard;
        const target = data.target === "edits" ? paperEdits : App.settings;
        const control = named(card, data.name);
        if (data.text === undefined) {
            const before = target[data.key];
            mouseClick(named(control, "control"));
            compare(target[data.key], !before);
            mouseClick(named(control, "control"));
            compare(target[data.key], before);
            if (data.step !== undefined) {
                // Two steps, undone one by one.
                compare(paper.history.undoText, data.step);
                paper.history.undo();
                compare(target[data.key], !before);
                paper.history.undo();
                compare(target[data.key], before);
            }
        } else {
            const previous = target[data.key];
            typeInto(control, data.text);
            fuzzyCompare(target[data.key], data.value, 1e-5);
            if (data.step !== undefined) {
                // One step, which undoes to the value before.
                compare(paper.history.undoText, data.step);
                paper.history.undo();
                fuzzyCompare(target[data.key], previous, 1e-5);
                paper.history.redo();
                fuzzyCompare(target[data.key], data.value, 1e-5);
            }
            // Leaving the field without another edit writes nothing more.
            target[data.key] = data.value + 1;
            testCase.forceActiveFocus();
            fuzzyCompare(target[data.key], data.value + 1, 1e-5);
        }
    }

    // Millimetres show in inches with the inch setting; an untouched field
    // is never rewritten by the unit change.
    function test_unitsAndRounding() {
        App.settings.svgXoffset = 12.346;
        App.settings.svgScale = 0.4567;
        compare(named(named(artworkCard, "xOffset"), "input").text, "12.35");
        compare(named(named(artworkCard, "scale"), "input").text, "46");
        App.settings.unitsInMM = false;
        const width = named(paperCard, "paperWidth");
        compare(named(width, "input").text, "8.268");
        compare(named(width, "unit").text, "in");
        compare(paperEdits.paperXuser, 210);
        typeInto(width, "10");
        fuzzyCompare(paperEdits.paperXuser, 254, 1e-4);
        // Degrees on the machine that turns its drawing.
        App.versionManager.setSelectedMachine(4);
        compare(named(named(paperCard, "marginLeft"), "unit").text, "\u00B0");
    }

    // The paper card's buttons reset the margins to the machine's, turn the
    // paper and take the open drawing's size (100 x 50 mm).
    function test_paperCommands() {
        const margins = ["xMargin", "xMarginRight", "yMargin", "yMarginBottom"];
        for (const side of margins)
            paperEdits[side] = 33;
        mouseClick(named(paperCard, "resetMargins"));
        for (const side of margins)
            verify(paperEdits[side] !== 33, side);
        mouseClick(named(paperCard, "swapOrientation"));
        fuzzyCompare(paperEdits.paperXuser, 297, 1e-4);
        fuzzyCompare(paperEdits.paperYuser, 210, 1e-4);
        mouseClick(named(paperCard, "useDocumentSize"));
        fuzzyCompare(paperEdits.paperXuser, 100, 1e-4);
        fuzzyCompare(paperEdits.paperYuser, 50, 1e-4);
    }

    // The artwork card's buttons turn, fit and place the drawing through the
    // controller, each one step of the layout history. With two drawings the
    // page's placement goes to all pages, and the drawing sized in pixels may
    // be read in Illustrator's points.
    function test_artworkCommands() {
        App.settings.centerToPage = true;
        const press = name => {
            mouseClick(named(artworkCard, name));
            return paper.history.undoText;
        };
        compare(press("rotateLeft"), "Rotate");
        compare(App.settings.svgRotation, 3);
        compare(press("rotateRight"), "Rotate");
        compare(App.settings.svgRotation, 0);
        App.settings.svgScale = 0.2;
        compare(press("fitAndCenter"), "Fit and Center");
        verify(App.settings.svgScale > 0.2);
        App.settings.svgScale = 0.2;
        compare(press("fitToMargins"), "Fit to Margins");
        verify(App.settings.svgScale > 0.2);
        App.settings.svgXoffset = 0;
        compare(press("center"), "Center");
        verify(App.settings.svgXoffset !== 0);
        compare(App.settings.centerToPage, true);
        compare(press("rotateToFit"), "Rotate");
        verify(!named(artworkCard, "illustratorRescale").visible, "a drawing sized in millimetres");

        App.settings.svgScale = 0.3;
        mouseClick(named(artworkCard, "applyToAllPages"));
        paper.converter.activeFileIndex = 1;
        fuzzyCompare(App.settings.svgScale, 0.3, 1e-5);
        const rescale = named(artworkCard, "illustratorRescale");
        verify(rescale.visible);
        verify(rescale.enabled);
        mouseClick(rescale);
        tryVerify(() => paper.converter.illustratorRescaleApplied, 5000);
        verify(!rescale.visible);
        App.settings.centerToPage = false;
    }

    // The combo follows the paper: a standard size, turned or not, is
    // selected; any other size shows as custom. A pick sets the paper.
    function test_standardSizes() {
        const combo = named(paperCard, "standardSizes");
        const sizes = App.versionManager.materialExtentModel;
        compare(combo.currentIndex, sizes.findStandardSizeIndex(210, 297));
        compare(combo.displayText, "ISO A4 - 210 \u00D7 297 mm");
        paperEdits.paperXuser = 100;
        compare(combo.currentIndex, -1);
        compare(combo.displayText, "Custom Size");
        paperEdits.paperXuser = 420;
        paperEdits.paperYuser = 297;
        compare(combo.displayText, "ISO A3 - 297 \u00D7 420 mm");

        const letter = sizes.findStandardSizeIndex(215.9, 279.4);
        combo.activated(letter);
        fuzzyCompare(paperEdits.paperXuser, 215.9, 1e-3);
        fuzzyCompare(paperEdits.paperYuser, 279.4, 1e-3);

        // A machine change filters the list again and the paper it leaves is
        // found anew.
        App.versionManager.setSelectedMachine(11);
        compare(combo.displayText, "Arch A - 12 \u00D7 9\"");
        paperEdits.paperXuser = 297;
        paperEdits.paperYuser = 210;
        compare(combo.displayText, "ISO A4 - 297 \u00D7 210 mm");
        verify(named(paperCard, "standardSizesRow").visible);
        // The Flaskette has no standard sizes and a fixed paper.
        App.versionManager.setSelectedMachine(5);
        verify(!named(paperCard, "standardSizesRow").visible);
        verify(!named(paperCard, "paperWidth").visible);
    }

    // Palette rows only with palettes; a palette offset stays above the
    // machine's lowest position; material offsets only where used.
    function test_machineRows_data() {
        return [
            {tag: "Canvero 1824", type: 1},
            {tag: "Aquellon", type: 11},
            {tag: "Flaskette", type: 5}
        ];
    }

    function test_machineRows(data) {
        App.versionManager.setSelectedMachine(data.type);
        waitForRendering(column);
        compare(named(named(paperCard, "paperCardHeader"), "title").text,
                App.plotterConfig.getLabel("mediaPanelTitle", data.type));
        compare(named(paperCard, "paletteXOffset").visible, App.plotterConfig.enablePalettes);
        compare(named(paperCard, "addPaletteToPaper").visible, App.plotterConfig.enablePalettes);
        compare(named(paperCard, "materialXOffset").visible, App.plotterConfig.useMaterialOffsets);
        if (!App.plotterConfig.enablePalettes)
            return;
        typeInto(named(paperCard, "paletteXOffset"), "-100");
        compare(App.settings.paletteXoffset, App.plotterConfig.palettePositionXMin);
        typeInto(named(paperCard, "paletteYOffset"), "30");
        compare(App.settings.paletteYoffset, Math.max(30, App.plotterConfig.palettePositionYMin));
    }

    // A header click opens and closes its card through its setting; the
    // artwork card is there only with a document.
    function test_cardsCollapse_data() {
        return [
            {tag: "paper", card: "paperCard", setting: "cardPaperOpen"},
            {tag: "artwork", card: "artworkCard", setting: "cardArtworkOpen"},
            {tag: "samples", card: "samplesCard", setting: "cardSamplesOpen"}
        ];
    }

    function test_cardsCollapse(data) {
        const card = named(column, data.card);
        mouseClick(named(card, data.card + "Header"));
        compare(App.settings[data.setting], false);
        verify(!named(card, data.card + "Body").visible);
        mouseClick(named(card, data.card + "Header"));
        compare(App.settings[data.setting], true);
        compare(createTemporaryObject(bareArtworkCard, testCase, {"converter": documents.make().converter}).visible,
                false);
    }

    // The drawing opens as it is; the text sample brings its CSV with merge on.
    function test_samples() {
        App.settings.textDataMergeEnabled = false;
        App.settings.textCsvFilePath = "";
        mouseClick(named(samplesCard, "sample_layeredDrawing"));
        const drawing = openSpy.signalArguments[0][0];
        verify(drawing.endsWith("/layered-drawing.svg") && panelFiles.read(drawing).indexOf("<svg") >= 0, drawing);
        compare(App.settings.textDataMergeEnabled, false);
        mouseClick(named(samplesCard, "sample_mergeLetter"));
        const letter = openSpy.signalArguments[1][0];
        verify(letter.endsWith("/merge-letter.txt") && panelFiles.exists(letter), letter);
        const csv = App.settings.textCsvFilePath;
        verify(csv.endsWith("/merge-names.csv") && panelFiles.read(csv).length > 0, csv);
        compare(App.settings.textDataMergeEnabled, true);

        let called = 0;
        samplesCard.addEntry({id: "imageTool", label: "Image Processor", handler: () => ++called});
        waitForRendering(samplesCard);
        mouseClick(named(samplesCard, "sample_imageTool"));
        compare(called, 1);
        compare(openSpy.count, 2);
        App.settings.textDataMergeEnabled = false;
        App.settings.textCsvFilePath = "";
    }
}
