pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The CSV preview beside the Text view's cards: the merge CSV's rows as the
// controller read them, with the rows the merge uses marked and the rows of
// the page on screen marked more strongly. Rows left over at the end of the
// range (too few for another document) get neither mark.
Rectangle {
    id: preview

    property SvgConverter converter: null
    property JSettings settings: null
    readonly property var columns: converter ? converter.csvPreviewColumns : []
    readonly property var rows: converter ? converter.csvPreviewRows : []
    readonly property int firstRow: converter ? converter.csvPreviewFirstRowIndex : 1
    readonly property int totalRows: converter ? converter.csvPreviewTotalRows : 0
    readonly property bool expanded: settings !== null && settings.csvPreviewPanelExpanded
    readonly property int cellWidth: 140
    readonly property int numberWidth: 48

    // "unused", "displayed", "selected" or "" for a 1-based CSV row.
    function rowRole(row) {
        if (!converter || !settings)
            return "";
        // Read first: the unused rows change with the range without a signal.
        const start = settings.textDataRowStart, end = settings.textDataRowEnd;
        const unusedFirst = converter.mergeUnusedRowFirst;
        if (unusedFirst > 0 && row >= unusedFirst && row <= converter.mergeUnusedRowLast)
            return "unused";
        const shown = converter.displayRow;
        if (row >= shown && row < shown + Math.max(1, converter.stepSize))
            return "displayed";
        if (row >= start && row <= end)
            return "selected";
        return "";
    }

    function rowColor(role) {
        if (role === "displayed")
            return Qt.rgba(Theme.toneBlue.r, Theme.toneBlue.g, Theme.toneBlue.b, 0.25);
        if (role === "selected")
            return Qt.rgba(Theme.toneBlue.r, Theme.toneBlue.g, Theme.toneBlue.b, 0.08);
        return "transparent";
    }

    objectName: "csvPreview"
    color: Theme.toneW
    border.color: Theme.toneL3

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 8

            JText {
                Layout.fillWidth: true
                text: preview.totalRows === 1 ? "CSV Preview: 1 row" : "CSV Preview: %1 rows".arg(preview.totalRows)
                font.weight: Font.DemiBold
            }
            Button {
                objectName: "csvPreviewExpand"
                text: preview.expanded ? "Narrow" : "Widen"
                onClicked: preview.settings.csvPreviewPanelExpanded = !preview.expanded
            }
            Button {
                objectName: "csvPreviewClose"
                text: "Close"
                onClicked: preview.settings.csvPreviewCardOpen = false
            }
        }

        ListView {
            id: table

            objectName: "csvPreviewRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: preview.numberWidth + Math.max(1, preview.columns.length) * preview.cellWidth
            flickableDirection: Flickable.HorizontalAndVerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            headerPositioning: ListView.OverlayHeader
            model: preview.rows
            ScrollBar.vertical: ScrollBar {}
            ScrollBar.horizontal: ScrollBar {}

            header: Rectangle {
                z: 2
                width: table.contentWidth
                height: 28
                color: Theme.toneL1

                Row {
                    x: preview.numberWidth

                    Repeater {
                        model: preview.columns

                        JText {
                            required property string modelData

                            width: preview.cellWidth
                            height: 28
                            leftPadding: 6
                            text: modelData
                            textFormat: Text.PlainText
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }

            delegate: Rectangle {
                id: rowItem

                required property var modelData
                required property int index
                readonly property int csvRow: preview.firstRow + index
                readonly property string role: preview.rowRole(csvRow)

                objectName: "csvRow_" + csvRow
                width: table.contentWidth
                height: 26
                color: preview.rowColor(role)

                Row {
                    JText {
                        width: preview.numberWidth
                        height: 26
                        horizontalAlignment: Text.AlignRight
                        rightPadding: 8
                        text: rowItem.csvRow
                        color: rowItem.role === "unused" ? Theme.toneD3 : Theme.toneD2
                    }
                    Repeater {
                        model: rowItem.modelData

                        JText {
                            required property string modelData

                            objectName: "csvCell"
                            width: preview.cellWidth
                            height: 26
                            leftPadding: 6
                            text: modelData
                            textFormat: Text.PlainText
                            color: rowItem.role === "unused" ? Theme.toneD3 : Theme.toneD1
                        }
                    }
                }
            }
        }
    }
}
