pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The tool settings card of the Prepare view: which toolset the document is
// prepared with (its tools are what the assignment offers) and which palette
// plots use. The choices are remembered per machine in the settings and
// written back into the tool library, which keeps them only for the run.
JPrepareCard {
    id: card

    objectName: "toolSettings"
    title: "TOOLS"
    openSetting: "cardToolsOpen"

    property RvToolLibrary library: App.toolLibrary
    property PlotterConfigManager machine: App.plotterConfig
    property SvgConverter converter: App.svgConverter

    readonly property string noPaletteID: "{00000000-0000-0000-0000-000000000000}"
    readonly property int machineType: machine ? machine.machineType : 0
    // "Ungrouped Tools" first, then the built-in and the user toolsets.
    property var toolsets: []
    readonly property var currentToolset: chooser.currentIndex >= 0 && chooser.currentIndex < toolsets.length
                                          ? toolsets[chooser.currentIndex] : null
    // The chosen toolset's UUID text; empty for "Ungrouped Tools".
    readonly property string selectedGroupingId: currentToolset ? currentToolset.id : ""
    // The chosen toolset's tools: what the assignment panel offers.
    readonly property RvToolModel toolModel: currentToolset ? currentToolset.tools : null
    readonly property RvToolAssignmentManager assignmentManager: library ? library.toolAssignmentManager : null
    readonly property bool modelsAreReady: assignmentManager !== null && assignmentManager.modelsAreReady
    readonly property string itemWord: ["colors", "layers", "groups"][converter ? converter.groupingInt : 0] || "colors"
    // The stored palette is restored once a run, when the first file is open.
    property bool paletteRestored: false
    readonly property alias toolsetChooser: chooser
    readonly property alias paletteChooser: paletteBox

    // The assignment panel fills the keys with tools; forced replaces what
    // was assigned before.
    signal fillRequested(bool force)

    function sameId(a, b) {
        return a.toLowerCase() === b.toLowerCase();
    }

    function indexOfToolset(id) {
        return toolsets.findIndex(entry => sameId(entry.id, id));
    }

    function rebuild() {
        const list = [{
                "id": "",
                "name": "Ungrouped Tools",
                "tools": library ? library.model : null
            }];
        const combined = library ? library.combinedGroupingModel : null;
        const rows = combined ? combined.rowCount() : 0;
        for (let row = 0; row < rows; ++row) {
            const grouping = combined.groupingAt(row);
            if (grouping)
                list.push({
                    "id": "" + grouping.uuid(),
                    "name": grouping.name,
                    "tools": grouping.toolModel
                });
        }
        toolsets = list;
        restoreToolset();
    }

    // The machine's stored toolset, found by UUID and else by name. Without
    // one the library's own choice, and without that the toolset the machine
    // ships with, so a first start draws with real tools.
    function restoreToolset() {
        let index = -1;
        if (settings) {
            const storedId = settings.lastSelectedToolsetIDForID(machineType);
            if (storedId !== "")
                index = indexOfToolset(storedId);
            if (index < 0) {
                const storedName = settings.lastSelectedToolsetNameForID(machineType);
                if (storedName !== "")
                    index = toolsets.findIndex(entry => entry.name === storedName);
            }
        }
        if (index < 0 && library && library.selectedGroupingID !== "")
            index = indexOfToolset(library.selectedGroupingID);
        if (index < 0 && machine && machine.defaultToolsetName !== "")
            index = toolsets.findIndex(entry => entry.id !== "" && entry.name === machine.defaultToolsetName);
        index = Math.max(0, index);
        // The library first: the assignment panel fills from the library's
        // toolset as soon as the chooser shows another one.
        if (library && toolsets.length > 0)
            library.setSelectedGroupingID(toolsets[index].id);
        chooser.currentIndex = index;
    }

    function chooseToolset(index) {
        const entry = toolsets[index];
        if (!entry)
            return;
        if (settings)
            settings.setLastSelectedToolsetForID(machineType, entry.id, entry.name);
        if (library)
            library.setSelectedGroupingID(entry.id);
        chooser.currentIndex = index;
    }

    function paletteRowOf(paletteId) {
        const palettes = library ? library.combinedPaletteModel : null;
        if (!palettes)
            return -1;
        return palettes.findPaletteIndexByUuid(paletteId === "" ? noPaletteID : paletteId);
    }

    // "No Palette" is stored as the null UUID and selected as no palette.
    function choosePalette(row) {
        const palette = library ? library.combinedPaletteModel.paletteAt(row) : null;
        if (!palette)
            return;
        const id = "" + palette.uuid();
        const none = sameId(id, noPaletteID);
        library.setSelectedPaletteID(none ? "" : id);
        if (settings)
            settings.setLastSelectedPaletteForID(machineType, none ? noPaletteID : id);
    }

    function restorePalette() {
        if (paletteRestored || !library || !converter || converter.loadedFileString === "")
            return;
        paletteRestored = true;
        let stored = settings ? settings.lastSelectedPaletteIDForID(machineType) : "";
        if (stored === "" && machine)
            stored = machine.defaultPaletteUUID;
        library.setSelectedPaletteID(sameId(stored, noPaletteID) ? "" : stored);
    }

    spacing: 8
    Component.onCompleted: {
        rebuild();
        restorePalette();
    }

    Connections {
        target: card.library ? card.library.combinedGroupingModel : null

        function onRowsInserted() {
            Qt.callLater(card.rebuild);
        }
        function onRowsRemoved() {
            Qt.callLater(card.rebuild);
        }
        function onModelReset() {
            Qt.callLater(card.rebuild);
        }
        function onDataChanged() {
            Qt.callLater(card.rebuild);
        }
    }

    Connections {
        target: card.library

        function onUseToolsetRequested(groupingID) {
            const index = card.indexOfToolset(card.library.selectedGroupingID);
            if (index >= 0)
                chooser.currentIndex = index;
            card.fillRequested(false);
        }
    }

    Connections {
        target: card.machine

        function onMachineTypeChanged() {
            Qt.callLater(card.rebuild);
        }
    }

    Connections {
        target: card.converter
        ignoreUnknownSignals: true

        function onLoadedFileStringChanged() {
            card.restorePalette();
        }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 12
        rowSpacing: 8

        JText {
            text: "Toolset"
        }
        JComboBoxHover {
            id: chooser

            objectName: "toolsetChooser"
            Layout.fillWidth: true
            model: card.toolsets
            textRole: "name"
            // Names come from files.
            delegate: ItemDelegate {
                id: toolsetEntry
                required property var modelData
                required property int index

                width: chooser.width
                highlighted: chooser.highlightedIndex === index
                contentItem: Text {
                    text: toolsetEntry.modelData.name
                    textFormat: Text.PlainText
                    font: Theme.descriptionText
                    color: Theme.toneD1
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
            }
            contentItem: Text {
                leftPadding: 8
                text: chooser.displayText
                textFormat: Text.PlainText
                font: Theme.descriptionText
                color: Theme.toneD1
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
            onActivated: index => card.chooseToolset(index)
        }

        JText {
            visible: paletteBox.visible
            text: "Palette"
        }
        JComboBoxHover {
            id: paletteBox

            objectName: "paletteChooser"
            Layout.fillWidth: true
            visible: card.machine !== null && card.machine.enablePalettes
            model: card.library ? card.library.combinedPaletteModel : null
            textRole: "name"
            currentIndex: card.library ? card.paletteRowOf(card.library.selectedPaletteID) : -1
            delegate: ItemDelegate {
                id: paletteEntry
                required property string name
                required property int index

                width: paletteBox.width
                highlighted: paletteBox.highlightedIndex === index
                contentItem: Text {
                    text: paletteEntry.name
                    textFormat: Text.PlainText
                    font: Theme.descriptionText
                    color: Theme.toneD1
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
            }
            contentItem: Text {
                leftPadding: 8
                text: paletteBox.displayText
                textFormat: Text.PlainText
                font: Theme.descriptionText
                color: Theme.toneD1
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
            onActivated: index => {
                currentIndex = Qt.binding(() => card.library ? card.paletteRowOf(card.library.selectedPaletteID) : -1);
                card.choosePalette(index);
            }
        }
    }

    Button {
        id: autoAssign

        objectName: "autoAssignTools"
        Layout.alignment: Qt.AlignHCenter
        text: "AUTO-ASSIGN TOOLS"
        enabled: card.modelsAreReady
        hoverEnabled: true
        onClicked: card.fillRequested(true)

        JToolTip {
            text: "Automatically assign Tools to %1. Previously\nassigned Tools will be replaced.".arg(card.itemWord)
            active: autoAssign.hovered
        }
    }
}
