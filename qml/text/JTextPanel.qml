pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The Text view: how text documents are set (font, spacing, handwriting,
// signature) on the "text" tab and the data merge on the "merge" tab, which
// the settings remember. The CSV preview opens beside the cards, as wide as
// the user dragged it. The header's right end is left free for the template
// editor's entry.
Item {
    id: panel

    property SvgConverter converter: App.svgConverter
    property JSettings settings: App.settings
    readonly property string currentTab: settings && settings.textPanelCurrentTab === "merge" ? "merge" : "text"
    readonly property bool previewShown: settings !== null && settings.csvPreviewCardOpen && currentTab === "merge"
    readonly property bool previewExpanded: previewShown && settings.csvPreviewPanelExpanded
    // What the merge card needs beside the CSV preview: its row range and buttons whole.
    readonly property int minimumColumnWidth: 380
    readonly property int minimumPreviewWidth: 200
    // The preview's width while its handle is dragged; -1 otherwise.
    property real draggedPreviewWidth: -1
    readonly property real previewWidth: {
        const wanted = draggedPreviewWidth >= 0 ? draggedPreviewWidth : (settings ? settings.csvPreviewPanelWidth : 0);
        const room = width - minimumColumnWidth - handle.width;
        return Math.max(minimumPreviewWidth, Math.min(wanted, room));
    }
    readonly property alias editorEntrySlot: editorEntrySlot
    // Whether this build offers the template editor; tests turn it off.
    property bool templateEditorAvailable: FeatureLevel.templateEditor
    readonly property alias renderTimer: renderTimer

    signal templateEditorRequested

    function showTab(tab) {
        if (settings)
            settings.textPanelCurrentTab = tab;
    }

    // A refusal the controller reported before this view was made.
    function showSignatureRejection(reason) {
        signatureCard.showRejection(reason);
    }

    // A CSV the user chose to merge, on the Merge tab.
    function useCsvForMerge(path) {
        showTab("merge");
        mergeCard.chooseCsv(path);
    }

    // Text settings reach the page through a render; a run of quick edits
    // (steppers held down) makes one.
    function requestRender() {
        renderTimer.restart();
    }

    Timer {
        id: renderTimer

        interval: 150
        onTriggered: {
            if (panel.converter && panel.converter.hasRenderableText)
                panel.converter.onRenderOptionsChanged();
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            objectName: "textColumn"
            Layout.fillWidth: true
            // The cards' own widths follow the column, not the other way round.
            Layout.preferredWidth: panel.minimumColumnWidth
            Layout.fillHeight: true
            Layout.margins: 12
            visible: !panel.previewExpanded
            spacing: 12

            RowLayout {
                objectName: "textHeader"
                Layout.fillWidth: true
                spacing: 8

                Row {
                    objectName: "textTabs"
                    Layout.fillWidth: true

                    Repeater {
                        model: [{
                                "id": "text",
                                "label": "Text"
                            }, {
                                "id": "merge",
                                "label": "Merge"
                            }]

                        JUnderlineTab {
                            id: tab

                            required property var modelData

                            current: panel.currentTab === modelData.id
                            objectName: "textTab_" + modelData.id
                            width: 120
                            height: 36
                            restingUnderlineColor: Theme.toneL3
                            text: modelData.label
                            onClicked: panel.showTab(modelData.id)
                        }
                    }
                }

                // The template editor's entry goes here.
                Item {
                    id: editorEntrySlot

                    objectName: "templateEditorEntrySlot"
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    implicitWidth: childrenRect.width
                    implicitHeight: childrenRect.height

                    Loader {
                        id: editorEntryLoader

                        objectName: "templateEditorEntryLoader"
                        active: panel.templateEditorAvailable
                        visible: active

                        // By its file, with what it takes given from here: Qt
                        // 6.4's Loader can't make a component bound to this
                        // file's scope.
                        source: "../templateeditor/JTemplateEditorEntryButton.qml"

                        Binding {
                            target: editorEntryLoader.item
                            property: "objectName"
                            value: "templateEditorEntry"
                            when: editorEntryLoader.item !== null
                        }
                        Binding {
                            target: editorEntryLoader.item
                            property: "controller"
                            value: App.templateEditController
                            when: editorEntryLoader.item !== null
                        }
                        Binding {
                            target: editorEntryLoader.item
                            property: "converter"
                            value: panel.converter
                            when: editorEntryLoader.item !== null
                        }
                        Connections {
                            target: editorEntryLoader.item
                            function onClicked() {
                                panel.templateEditorRequested()
                            }
                        }
                    }
                }
            }

            ScrollView {
                id: scroller

                objectName: "textCards"
                Layout.fillWidth: true
                Layout.fillHeight: true
                // Its content follows its width: no size hint from there.
                Layout.preferredWidth: 1
                Layout.preferredHeight: 1
                contentWidth: availableWidth
                clip: true

                ColumnLayout {
                    width: scroller.availableWidth
                    spacing: 12

                    JTextFontCard {
                        Layout.fillWidth: true
                        visible: panel.currentTab === "text"
                        settings: panel.settings
                        converter: panel.converter
                        onRenderRequested: panel.requestRender()
                    }
                    JTextSpacingCard {
                        Layout.fillWidth: true
                        visible: panel.currentTab === "text"
                        settings: panel.settings
                        onRenderRequested: panel.requestRender()
                    }
                    JTextHandwritingCard {
                        Layout.fillWidth: true
                        visible: panel.currentTab === "text"
                        settings: panel.settings
                        onRenderRequested: panel.requestRender()
                    }
                    JTextSignatureCard {
                        id: signatureCard

                        Layout.fillWidth: true
                        visible: panel.currentTab === "text"
                        settings: panel.settings
                        converter: panel.converter
                        onRenderRequested: panel.requestRender()
                    }
                    JTextMergeCard {
                        id: mergeCard
                        Layout.fillWidth: true
                        visible: panel.currentTab === "merge"
                        settings: panel.settings
                        converter: panel.converter
                        onRenderRequested: panel.requestRender()
                    }
                }
            }
        }

        // Dragged to share the width between the cards and the preview.
        Rectangle {
            id: handle

            objectName: "csvPreviewHandle"
            Layout.fillHeight: true
            Layout.preferredWidth: 6
            visible: panel.previewShown && !panel.previewExpanded
            color: dragArea.containsMouse || dragArea.pressed ? Theme.toneL3 : Theme.toneL1

            MouseArea {
                id: dragArea

                property real pressX: 0
                property real pressWidth: 0

                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.SplitHCursor
                onPressed: mouse => {
                    pressX = mapToItem(panel, mouse.x, 0).x;
                    pressWidth = panel.previewWidth;
                    panel.draggedPreviewWidth = pressWidth;
                }
                onPositionChanged: mouse => {
                    if (pressed)
                        panel.draggedPreviewWidth = pressWidth - (mapToItem(panel, mouse.x, 0).x - pressX);
                }
                onReleased: {
                    const chosen = Math.round(panel.previewWidth);
                    panel.draggedPreviewWidth = -1;
                    if (panel.settings)
                        panel.settings.csvPreviewPanelWidth = chosen;
                }
            }
        }

        JCsvPreview {
            Layout.fillHeight: true
            Layout.fillWidth: panel.previewExpanded
            Layout.preferredWidth: panel.previewExpanded ? -1 : panel.previewWidth
            visible: panel.previewShown
            settings: panel.settings
            converter: panel.converter
        }
    }
}
