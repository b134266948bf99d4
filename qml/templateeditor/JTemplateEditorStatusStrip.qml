import QtQuick
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// One row under the canvas: the first status line (the rest in its tooltip)
// and the page size. The lines carry file names, CSV column names and error
// texts from outside, so every text here is plain, never markup.
Item {
    id: strip

    property TemplateEditSession session: null
    property TemplateEditorSupport support: null
    property bool unitsMm: false

    property var lines: []
    readonly property string firstLine: lines.length > 0 ? lines[0].text : ""
    readonly property bool firstIsWarning: lines.length > 0 && !!lines[0].warning
    readonly property string otherLines: lines.slice(1).map(line => line.text).join("\n")
    readonly property string pageText: {
        if (!session || !support)
            return "";
        void session.pageWidthMm;
        void session.pageHeightMm;
        return support.pageLabel(session, unitsMm);
    }

    function refresh() {
        lines = session && support ? support.statusLines(session, unitsMm) : [];
    }

    implicitHeight: 32
    onSessionChanged: refresh()
    onSupportChanged: refresh()
    onUnitsMmChanged: refresh()
    Component.onCompleted: refresh()

    Connections {
        target: strip.session
        ignoreUnknownSignals: true

        function onRenderStatusChanged() {
            strip.refresh();
        }
        function onItemsChanged() {
            strip.refresh();
        }
        function onLastErrorChanged() {
            strip.refresh();
        }
        function onEditingChanged() {
            strip.refresh();
        }
        function onFieldsChanged() {
            strip.refresh();
        }
        function onPageChanged() {
            strip.refresh();
        }
        function onEditTokensChanged() {
            strip.refresh();
        }
    }

    Connections {
        target: strip.session ? strip.session.strokeEdit : null
        ignoreUnknownSignals: true

        function onModeChanged() {
            strip.refresh();
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 8

        Text {
            id: statusText

            objectName: "statusLine"
            Layout.fillWidth: true
            text: strip.firstLine
            textFormat: Text.PlainText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            font: Theme.descriptionText
            color: strip.firstIsWarning ? Theme.toneTangerine : Theme.toneD1

            MouseArea {
                id: statusHover

                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
            }

            JToolTip {
                objectName: "statusToolTip"
                text: strip.otherLines
                active: statusHover.containsMouse
                essential: true
                delay: 500

                contentItem: Text {
                    text: strip.otherLines
                    textFormat: Text.PlainText
                    font: Theme.descriptionText
                    color: Theme.toneW
                    wrapMode: Text.Wrap
                }
            }
        }

        Text {
            objectName: "pageLabel"
            text: strip.pageText
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            font: Theme.descriptionText
            color: Theme.toneD2
        }
    }
}
