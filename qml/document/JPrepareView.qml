pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The Prepare view: the tool settings, paper, artwork and samples cards,
// then, while a document is open, the preparation area: the tool assignment ("setup") or the generation
// options ("generation"), chosen by a tab bar that the settings remember.
Item {
    id: view

    property SvgConverter converter: App.svgConverter
    property JSettings settings: App.settings
    readonly property bool documentLoaded: converter !== null && converter.loadedFileString !== ""
    // The toolset Prepare works with, for the Tools view's "Use This Toolset".
    readonly property string toolsetID: toolSettings.selectedGroupingId
    readonly property alias toolSettings: toolSettings
    readonly property alias colorSettings: colorSettings
    readonly property string currentTab: settings && settings.preparePanelCurrentTab === "generation" ? "generation" : "setup"
    // The page preview, redrawn after assignment changes; the window sets it.
    property BezierRenderer previewRenderer: null
    // Set by the window as it closes: toolset changes are then ignored.
    property bool shuttingDown: false

    // "View/Edit Tool" and "View/Edit Toolset" of the assignment panel.
    signal showToolRequested(string name, bool toolsetOnly)
    // A sample chosen in the samples card, copied out to this file.
    signal openDocumentRequested(string path)
    readonly property alias samplesCard: samplesCard

    function showTab(tab) {
        if (settings)
            settings.preparePanelCurrentTab = tab;
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        JToolSettings {
            id: toolSettings

            objectName: "toolSettings"
            Layout.fillWidth: true
            converter: view.converter
            onFillRequested: force => colorSettings.autoAssignTools(force)
        }

        // The cards scroll; with a document the preparation area below
        // keeps most of the column.
        ScrollView {
            id: cardsArea

            objectName: "prepareCards"
            Layout.fillWidth: true
            Layout.preferredHeight: view.documentLoaded ? Math.min(cards.implicitHeight, view.height * 0.45)
                                                        : cards.implicitHeight
            contentWidth: availableWidth
            contentHeight: cards.implicitHeight
            clip: true

            ColumnLayout {
                id: cards

                width: cardsArea.availableWidth
                spacing: 12

                JPaperCard {
                    Layout.fillWidth: true
                }

                JArtworkCard {
                    Layout.fillWidth: true
                }

                JSamplesCard {
                    id: samplesCard

                    Layout.fillWidth: true
                    onOpenRequested: path => view.openDocumentRequested(path)
                }
            }
        }

        Row {
            objectName: "prepareTabs"
            Layout.fillWidth: true
            visible: view.documentLoaded

            Repeater {
                model: [{
                        "id": "setup",
                        "label": "Tool Assignment"
                    }, {
                        "id": "generation",
                        "label": "Generation Options"
                    }]

                JUnderlineTab {
                    id: tab

                    required property var modelData

                    current: view.currentTab === modelData.id
                    objectName: "prepareTab_" + modelData.id
                    width: 170
                    height: 36
                    restingUnderlineColor: Theme.toneL3
                    text: modelData.label
                    onClicked: view.showTab(modelData.id)
                }
            }
        }

        // Kept while hidden: it follows the toolset and the page either way.
        JColorSettings {
            id: colorSettings

            objectName: "colorSettings"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.documentLoaded && view.currentTab === "setup"
            selectedModel: toolSettings.toolModel
            isShuttingDown: view.shuttingDown
            renderer: view.previewRenderer
            onViewToolRequested: (name, toolsetOnly) => view.showToolRequested(name, toolsetOnly)
        }

        JGenerationPanel {
            objectName: "generationPanel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.documentLoaded && view.currentTab === "generation"
        }

        Item {
            Layout.fillHeight: true
            visible: !view.documentLoaded
        }
    }
}
