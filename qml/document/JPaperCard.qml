pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The paper card of the Prepare view: the paper size (typed, or picked from
// the machine's standard sizes), its orientation, the margins, and where
// the paper and the palette lie on the machine. Paper and margins go
// through the layout edits, so each change is one undo step.
JPrepareCard {
    id: card

    property PlotterConfigManager machine: App.plotterConfig
    property SvgConverter converter: App.svgConverter
    property LayoutEdits edits: App.layoutEdits
    property RvMaterialExtentListModel sizes: App.versionManager
                                          ? App.versionManager.materialExtentModel : null
    readonly property int machineType: machine ? machine.machineType : 0
    readonly property bool documentLoaded: converter !== null && converter.loadedFileString !== ""
    readonly property alias standardSizes: standardSizes

    function labelOf(name) {
        return machine ? machine.getLabel(name, machineType) : "";
    }

    // The standard size that matches the paper, turned or not; -1 for none.
    function reselectStandardSize() {
        if (!sizes || !edits)
            return;
        const row = sizes.findStandardSizeIndex(edits.paperXuser, edits.paperYuser);
        if (row >= 0)
            sizes.setCurrentIndex(row);
        standardSizes.currentIndex = row;
    }

    // Paper and margins only through the layout edits: a direct write
    // would clear the undo history.
    function edit(property, value) {
        if (edits)
            edits[property] = value;
    }

    function pickStandardSize(row) {
        if (!sizes || !converter)
            return;
        sizes.setCurrentIndex(row);
        converter.userSetStandardPaperSize(sizes.selectedWidth, sizes.selectedHeight);
        reselectStandardSize();
    }

    objectName: "paperCard"
    title: labelOf("mediaPanelTitle")
    openSetting: "cardPaperOpen"
    Component.onCompleted: reselectStandardSize()

    Connections {
        target: card.edits

        function onPaperXuserChanged() {
            card.reselectStandardSize();
        }
        function onPaperYuserChanged() {
            card.reselectStandardSize();
        }
    }

    Connections {
        target: card.sizes

        function onFilterChanged() {
            card.reselectStandardSize();
        }
    }

    RowLayout {
        objectName: "standardSizesRow"
        Layout.fillWidth: true
        visible: card.sizes !== null && card.sizes.rowCount > 0
        spacing: 6

        JText {
            Layout.fillWidth: true
            text: "Standard Sizes"
        }
        JComboBoxHover {
            id: standardSizes

            objectName: "standardSizes"
            Layout.preferredWidth: 260
            model: card.sizes
            textRole: "name"
            displayText: currentIndex >= 0 ? currentText : "Custom Size"
            onActivated: index => card.pickStandardSize(index)
        }
    }

    JCardNumberField {
        objectName: "paperWidth"
        Layout.fillWidth: true
        visible: card.machine !== null && !card.machine.fixedMediaSize
        label: card.labelOf("mediaWidth")
        positiveOnly: true
        value: card.edits ? card.edits.paperXuser : 0
        onCommitted: value => card.edit("paperXuser", value)
    }

    JCardNumberField {
        objectName: "paperHeight"
        Layout.fillWidth: true
        visible: card.machine !== null && !card.machine.fixedMediaSize
        label: card.labelOf("mediaHeight")
        positiveOnly: true
        value: card.edits ? card.edits.paperYuser : 0
        onCommitted: value => card.edit("paperYuser", value)
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        Button {
            objectName: "swapOrientation"
            text: "Swap Orientation"
            enabled: card.converter !== null
            visible: card.machine !== null && !card.machine.fixedMediaSize
            onClicked: card.converter.userSwapPaperOrientation()
        }
        Button {
            objectName: "useDocumentSize"
            text: "Use Document Size"
            enabled: card.documentLoaded
            visible: card.machine !== null && !card.machine.fixedMediaSize
            onClicked: card.converter.userUseDocumentSize()
        }
    }

    Repeater {
        model: [{
                "name": "marginLeft",
                "label": "Left Margin",
                "property": "xMargin"
            }, {
                "name": "marginRight",
                "label": "Right Margin",
                "property": "xMarginRight"
            }, {
                "name": "marginTop",
                "label": "Top Margin",
                "property": "yMargin"
            }, {
                "name": "marginBottom",
                "label": "Bottom Margin",
                "property": "yMarginBottom"
            }]

        JCardNumberField {
            required property var modelData

            objectName: modelData.name
            Layout.fillWidth: true
            label: modelData.label
            value: card.edits ? card.edits[modelData.property] : 0
            onCommitted: value => card.edit(modelData.property, value)
        }
    }

    RowLayout {
        Layout.fillWidth: true

        JCardSwitch {
            objectName: "linkMargins"
            Layout.fillWidth: true
            label: "Link Margins"
            checked: card.edits !== null && card.edits.linkMargins
            onToggled: checked => card.edit("linkMargins", checked)
        }
        Button {
            objectName: "resetMargins"
            text: "Reset Margins"
            enabled: card.converter !== null
            onClicked: card.converter.userResetMargins()
        }
    }

    JCardNumberField {
        objectName: "materialXOffset"
        Layout.fillWidth: true
        visible: card.machine !== null && card.machine.useMaterialOffsets
        label: "Material X Offset"
        value: card.settings ? card.settings.xMaterialOffset : 0
        onCommitted: value => card.settings.xMaterialOffset = value
    }

    JCardNumberField {
        objectName: "materialYOffset"
        Layout.fillWidth: true
        visible: card.machine !== null && card.machine.useMaterialOffsets
        label: "Material Y Offset"
        value: card.settings ? card.settings.yMaterialOffset : 0
        onCommitted: value => card.settings.yMaterialOffset = value
    }

    JCardSwitch {
        objectName: "addPaletteToPaper"
        Layout.fillWidth: true
        visible: card.machine !== null && card.machine.enablePalettes
        label: "Add Palette to Paper"
        checked: card.settings !== null && card.settings.addPaletteToPaper
        onToggled: checked => card.settings.addPaletteToPaper = checked
    }

    // The palette can't sit below the machine's lowest palette position.
    JCardNumberField {
        objectName: "paletteXOffset"
        Layout.fillWidth: true
        visible: card.machine !== null && card.machine.enablePalettes
        label: "Palette X Offset"
        value: card.settings ? card.settings.paletteXoffset : 0
        onCommitted: value => card.settings.paletteXoffset = Math.max(value, card.machine.palettePositionXMin)
    }

    JCardNumberField {
        objectName: "paletteYOffset"
        Layout.fillWidth: true
        visible: card.machine !== null && card.machine.enablePalettes
        label: "Palette Y Offset"
        value: card.settings ? card.settings.paletteYoffset : 0
        onCommitted: value => card.settings.paletteYoffset = Math.max(value, card.machine.palettePositionYMin)
    }
}
