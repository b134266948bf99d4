import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The palette library page: the selected palette's description, the tools
// of the current toolset that use it, and the map of its wells.
ColumnLayout {
    id: editor

    property RvToolLibrary library: App.toolLibrary
    readonly property RvPaletteWrapper paletteObject: library ? library.selectedPalette : null
    readonly property RvToolGrouping toolset: library ? library.selectedGrouping : null
    readonly property string toolsetName: toolset ? toolset.name : "no toolset selected"
    property var summaries: []
    readonly property alias preview: preview
    readonly property alias saveDialog: saveDialog

    signal importRequested
    signal exportRequested

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
    }

    function refreshSummaries() {
        summaries = paletteObject && library ? library.getPaletteToolSummaries("" + paletteObject.uuid(), paletteObject.locationCount) : [];
    }

    function saveGeneratedSvg(path) {
        if (!paletteObject)
            return false;
        const ok = paletteObject.generateAndSaveSvg(path);
        if (ok)
            console.info("Palette preview saved:", path);
        else
            console.warn("Palette preview not saved:", path);
        return ok;
    }

    spacing: 10
    onPaletteObjectChanged: refreshSummaries()
    Component.onCompleted: refreshSummaries()

    Connections {
        target: editor.paletteObject
        ignoreUnknownSignals: true

        function onLocationsChanged() {
            editor.refreshSummaries();
        }
    }

    Connections {
        target: editor.library
        ignoreUnknownSignals: true

        function onPaletteRolesInvalidated() {
            Qt.callLater(editor.refreshSummaries);
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Text {
            text: "Palette Library"
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.toneD1
        }
        JRichToolTip {
            tooltipId: "palette-preview"
        }
        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "importPalette"
            text: "IMPORT"
            onClicked: editor.importRequested()
        }
        JRichToolTip {
            tooltipId: "palette-import"
        }
        Button {
            objectName: "exportPalette"
            text: "EXPORT"
            enabled: editor.paletteObject !== null
            onClicked: editor.exportRequested()
        }
        JRichToolTip {
            tooltipId: "palette-export"
        }
    }

    Text {
        objectName: "paletteDescription"
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        textFormat: Text.StyledText
        font: Theme.descriptionText
        color: Theme.toneD1
        text: editor.paletteObject
              ? "<b>%1</b> — %2 locations. A palette stores positions, not colors: each location shows the color of the tool that refills there. To change what appears here, open the Tools tab, select a tool, and click a location under Tool Macro Setup.".replace("%2", editor.paletteObject.locationCount).replace("%1", editor.escaped(editor.paletteObject.name))
                + "<br><br>" + "Showing assignments for toolset: %1.".replace("%1", editor.escaped(editor.toolsetName))
                + "<br>" + "Selecting a palette also makes it the active palette used for plotting."
              : "Select a palette from the left panel to preview it."
    }

    Rectangle {
        objectName: "toolsBox"
        Layout.fillWidth: true
        visible: editor.paletteObject !== null
        implicitHeight: toolsColumn.implicitHeight + 20
        radius: 4
        color: Theme.toneL1
        border.color: Theme.toneL3

        ColumnLayout {
            id: toolsColumn

            anchors.fill: parent
            anchors.margins: 10
            spacing: 4

            Text {
                text: "Tools using this palette"
                font: Theme.sectionTitle
                color: Theme.toneD2
            }
            Text {
                objectName: "toolsNote"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                font: Theme.descriptionText
                color: Theme.toneD2
                text: (editor.summaries.length > 0
                       ? "In the current toolset (\"%1\") only. Tools in other toolsets may also use this palette."
                       : "No tools in the current toolset (\"%1\") use this palette. Tools in other toolsets might.").replace("%1", editor.toolsetName)
            }
            Repeater {
                model: editor.summaries

                Text {
                    required property var modelData

                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    font: Theme.descriptionText
                    color: Theme.toneD1
                    text: modelData.name + " — " + modelData.summary
                }
            }
        }
    }

    JPaletteRoleLegend {
        visible: editor.paletteObject !== null
    }

    JPalettePreview {
        id: preview

        objectName: "palettePreview"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 240
        paletteObject: editor.paletteObject
        library: editor.library
        forceGenerated: true
    }

    Button {
        id: saveButton

        objectName: "saveAsSvg"
        Layout.alignment: Qt.AlignHCenter
        visible: preview.showsGeneratedMap && !preview.pictureValid
        text: "SAVE AS SVG"
        hoverEnabled: true
        onClicked: saveDialog.open()

        JToolTip {
            text: "Save the generated preview as an SVG file"
            active: saveButton.hovered
        }
    }

    JSaveFileDialog {
        id: saveDialog

        objectName: "savePaletteSvgDialog"
        title: "Save Palette Preview as SVG"
        acceptLabel: qsTr("Save")
        defaultSuffix: "svg"
        nameFilters: ["SVG files (*.svg)"]
        onChosen: path => editor.saveGeneratedSvg(path)
    }
}
