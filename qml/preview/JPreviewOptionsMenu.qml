import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi

// The preview's rendering options. Entries that don't apply to the machine,
// the document or the build are hidden, with the line after them.
JMenu {
    id: menu

    // The preview area whose options these are.
    required property var view

    readonly property JSettings settings: view.settings
    readonly property SvgConverter converter: view.converter
    readonly property BezierGrouping grouping: view.grouping
    readonly property bool fileLoaded: view.fileLoaded
    readonly property bool rerollShown: converter !== null && converter.hasRenderableText
    readonly property bool flowDocument: converter !== null
        && (converter.documentMode === converter.documentModeFlowDocument()
            || converter.documentMode === converter.documentModeFlowMerge())
    readonly property var palette: view.selectedPalette
    readonly property var assignments: view.library ? view.library.toolAssignmentManager : null

    function repaint() {
        view.repaint();
    }

    objectName: "renderingOptionsMenu"

    // Hidden rows take no room.
    component Entry: MenuItem {
        property bool on: false

        height: visible ? implicitHeight : 0
        checked: on
        // A click flips `checked`; the setting decides what is shown.
        onTriggered: checked = Qt.binding(() => on)
    }

    component Line: MenuSeparator {
        height: visible ? implicitHeight : 0
    }

    Entry {
        objectName: "popOutEntry"
        text: menu.view.detached ? "Close Pop Out" : "Pop Out Preview"
        onTriggered: menu.view.detached ? menu.view.attach() : menu.view.detach()
    }
    Line {}

    Entry {
        objectName: "rerenderAllEntry"
        visible: menu.rerollShown && menu.view.pageCount > 1 && !menu.flowDocument
        text: "Re-render all pages"
        onTriggered: menu.converter.rerollAllSeeds()
    }
    Line {
        visible: menu.rerollShown && menu.view.pageCount > 1 && !menu.flowDocument
    }

    Entry {
        objectName: "showPlotterEntry"
        visible: menu.view.plotter !== null && menu.view.plotter.plotterPictureOptional
        enabled: menu.view.plotter !== null && menu.view.plotter.svgFile !== ""
        text: "Show Plotter"
        checkable: true
        on: menu.settings.showPlotter
        onTriggered: menu.settings.showPlotter = !menu.settings.showPlotter
    }
    Entry {
        objectName: "showGridEntry"
        text: "Show Grid"
        checkable: true
        on: menu.settings.showPreviewGrid
        onTriggered: {
            menu.settings.showPreviewGrid = !menu.settings.showPreviewGrid;
            menu.repaint();
        }
    }
    Entry {
        objectName: "whiteBackgroundEntry"
        visible: menu.view.featureLevel >= FeatureLevel.Private
        text: "White Background"
        checkable: true
        on: menu.settings.paperBackgroundColor.toUpperCase() === "#FFFFFF"
        onTriggered: {
            menu.settings.paperBackgroundColor = "#FFFFFF";
            menu.repaint();
        }
    }
    Entry {
        objectName: "blackBackgroundEntry"
        visible: menu.view.featureLevel >= FeatureLevel.Private
        text: "Black Background"
        checkable: true
        on: menu.settings.paperBackgroundColor === "#000000"
        onTriggered: {
            menu.settings.paperBackgroundColor = "#000000";
            menu.repaint();
        }
    }
    Entry {
        objectName: "customBackgroundEntry"
        visible: menu.view.featureLevel >= FeatureLevel.Private
        text: "Custom Background Color..."
        onTriggered: menu.view.chooseBackgroundColor()
    }
    Line {}

    Entry {
        objectName: "showAxesEntry"
        text: "Show Axes Label"
        checkable: true
        on: menu.settings.showPreviewAxes
        onTriggered: menu.settings.showPreviewAxes = !menu.settings.showPreviewAxes
    }
    Entry {
        objectName: "showRulerEntry"
        text: "Show Ruler"
        checkable: true
        on: menu.settings.showPreviewRuler
        onTriggered: menu.settings.showPreviewRuler = !menu.settings.showPreviewRuler
    }
    Line {}

    Entry {
        objectName: "eggPreviewEntry"
        visible: menu.view.eggMachine
        text: "3D Egg Preview"
        checkable: true
        on: menu.settings.showEggPreview3D
        onTriggered: menu.settings.showEggPreview3D = !menu.settings.showEggPreview3D
    }
    Line {
        visible: menu.view.eggMachine
    }

    Entry {
        objectName: "sphereShapeEntry"
        visible: menu.view.eggMode
        text: "Sphere Shape"
        checkable: true
        on: menu.settings.eggPreviewShape === "sphere"
        onTriggered: menu.settings.eggPreviewShape = "sphere"
    }
    Entry {
        objectName: "eggShapeEntry"
        visible: menu.view.eggMode
        text: "Egg Shape"
        checkable: true
        on: menu.settings.eggPreviewShape === "egg"
        onTriggered: menu.settings.eggPreviewShape = "egg"
    }
    Line {
        visible: menu.view.eggMode
    }

    Entry {
        objectName: "thinLinesEntry"
        text: "Thin Lines (Better Performance)"
        checkable: true
        on: menu.grouping !== null && !menu.grouping.renderStrokeWidth
        onTriggered: {
            menu.grouping.renderStrokeWidth = false;
            menu.repaint();
        }
    }
    Entry {
        objectName: "strokeWidthEntry"
        text: "Render SVG Stroke Width"
        checkable: true
        on: menu.grouping !== null && menu.grouping.renderStrokeWidth
        onTriggered: {
            menu.grouping.renderStrokeWidth = true;
            menu.repaint();
        }
    }
    Line {}

    Entry {
        objectName: "svgColorsEntry"
        text: "Use SVG Colors"
        checkable: true
        on: menu.grouping !== null && !menu.grouping.useToolColors
        onTriggered: {
            menu.grouping.useToolColors = false;
            if (menu.fileLoaded)
                menu.converter.reinitRender();
            menu.repaint();
        }
    }
    Entry {
        objectName: "toolColorsEntry"
        text: "Use Tool Colors"
        enabled: menu.assignments !== null && menu.assignments.hasAssignments
        checkable: true
        on: menu.grouping !== null && menu.grouping.useToolColors
        onTriggered: {
            menu.grouping.useToolColors = true;
            if (menu.fileLoaded)
                menu.converter.reinitRender();
            menu.repaint();
        }
    }
    Line {
        visible: menu.view.plotter !== null && menu.view.plotter.enablePalettes
    }

    Entry {
        objectName: "builtInPaletteEntry"
        visible: menu.view.plotter !== null && menu.view.plotter.enablePalettes
        enabled: menu.palette !== null && menu.palette.svgFile !== ""
        text: "Use Built-in Palette SVG (artwork only)"
        checkable: true
        on: menu.view.useBuiltInPalettePicture
        onTriggered: menu.view.useBuiltInPalettePicture = true
    }
    Entry {
        objectName: "generatedPaletteEntry"
        visible: menu.view.plotter !== null && menu.view.plotter.enablePalettes
        enabled: menu.palette !== null && menu.palette.locationCount > 0
        text: "Use Generated Palette Preview (shows locations)"
        checkable: true
        on: !menu.view.useBuiltInPalettePicture
        onTriggered: menu.view.useBuiltInPalettePicture = false
    }

    Entry {
        objectName: "neatenPileEntry"
        visible: menu.view.pageCount > 1
        text: "Multipage: Neaten Preview Pile"
        checkable: true
        on: menu.settings.neatenMultipagePile
        onTriggered: menu.settings.neatenMultipagePile = !menu.settings.neatenMultipagePile
    }
}
