import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../components"

// The Prepare view: the tool settings card, then, while a document is open,
// the generation options.
Item {
    id: view

    property var converter: typeof svgConverter !== "undefined" ? svgConverter : null
    readonly property bool documentLoaded: converter !== null && converter.loadedFileString !== ""
    // The toolset Prepare works with, for the Tools view's "Use This Toolset".
    readonly property string toolsetID: toolSettings.selectedGroupingId
    readonly property alias toolSettings: toolSettings

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        JToolSettings {
            id: toolSettings

            objectName: "toolSettings"
            Layout.fillWidth: true
            converter: view.converter
        }

        JGenerationPanel {
            objectName: "generationPanel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.documentLoaded
        }

        Item {
            Layout.fillHeight: true
            visible: !view.documentLoaded
        }
    }
}
