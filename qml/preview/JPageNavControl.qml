import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi

// The preview's page navigator. A flow merge of several documents gets three
// navigators (document, page within it, and the read-only overall position);
// every other multi-page document one over its pages. Above them a line says
// how the shown page stands: empty, failed, rendering or being updated.
Item {
    id: nav

    property SvgConverter converter: App.svgConverter
    // The width the navigators are laid out in.
    property real availableWidth: parent ? parent.width : width
    property font textFont: Qt.font({
            "family": Theme.fontFamily,
            "pixelSize": 13
        })
    property color textColor: "#BBC1C4"
    property color warningColor: Theme.toneTangerine

    readonly property int pageCount: converter ? converter.displayedFileCount : 0
    readonly property int currentPage: converter ? converter.activeFileIndex + 1 : 0
    readonly property bool documentNavigation: converter !== null
        && converter.documentMode === converter.documentModeFlowMerge() && converter.documentCount > 1
    // The render state of the shown page (0 never rendered, 1 rendering,
    // 2 fresh, 3 stale, 4 failed), read again whenever one may have changed.
    property int activeRenderState: 0
    readonly property bool pageFailed: activeRenderState === 4
    readonly property string pageStatusText: {
        if (!converter)
            return "";
        if (!converter.hasPlottableContent && !pageFailed)
            return "No plottable content on this page";
        if (pageFailed)
            return "This page failed to render";
        if (converter.navFillPending || activeRenderState === 1)
            return "Rendering\u2026";
        if (activeRenderState === 3)
            return "Updating\u2026";
        return "";
    }

    function refreshRenderState() {
        activeRenderState = converter ? converter.cellRenderState(converter.activeFileIndex) : 0;
    }

    // Typed page numbers outside the document go to its nearest end.
    function goToPage(number) {
        if (!converter || pageCount < 1)
            return;
        converter.activeFileIndex = Math.max(1, Math.min(number, pageCount)) - 1;
    }

    visible: pageCount > 1
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    onConverterChanged: refreshRenderState()
    Component.onCompleted: refreshRenderState()

    Connections {
        target: nav.converter

        function onCellRenderStateChanged() {
            nav.refreshRenderState();
        }

        function onMatrixNavStateChanged() {
            nav.refreshRenderState();
        }

        function onActiveFileIndexChanged() {
            nav.refreshRenderState();
        }
    }

    // Inline components do not see this file's ids: colours and fonts are handed in.
    component NavButton: ToolButton {
        required property string glyph
        property string tip
        property color glyphColor

        text: glyph
        implicitWidth: 28
        implicitHeight: 28
        palette.buttonText: glyphColor
        ToolTip.visible: hovered && tip.length > 0
        ToolTip.text: tip
        ToolTip.delay: 600
    }

    // One navigator: a label, first and previous, the number (typed to go
    // there), "of" the count, next and last.
    component Navigator: Row {
        id: navigator

        property string label
        property int value
        property int count
        property bool approximate: false
        // The largest number that may be typed.
        property int inputLimit: count
        property bool readOnly: false
        property bool backEnabled: value > 1
        property bool forwardEnabled: value < count
        property font textFont
        property color textColor

        signal firstRequested
        signal previousRequested
        signal nextRequested
        signal lastRequested
        signal numberTyped(int number)

        spacing: 4

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: navigator.label
            font: navigator.textFont
            color: navigator.textColor
        }

        NavButton {
            objectName: "first"
            glyph: "\u00ab"
            tip: "First"
            font: navigator.textFont
            glyphColor: navigator.textColor
            visible: !navigator.readOnly
            enabled: navigator.backEnabled
            onClicked: navigator.firstRequested()
        }

        NavButton {
            objectName: "previous"
            glyph: "\u2039"
            tip: "Previous"
            font: navigator.textFont
            glyphColor: navigator.textColor
            visible: !navigator.readOnly
            enabled: navigator.backEnabled
            onClicked: navigator.previousRequested()
        }

        TextField {
            id: field

            objectName: "number"
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            readOnly: navigator.readOnly
            horizontalAlignment: TextInput.AlignHCenter
            font: navigator.textFont
            text: String(navigator.value)
            // Numbers past the ends are taken as the ends.
            validator: RegularExpressionValidator {
                regularExpression: /[0-9]{1,6}/
            }

            function showValue() {
                text = Qt.binding(() => String(navigator.value));
            }

            onAccepted: {
                const typed = parseInt(text, 10);
                showValue();
                if (!isNaN(typed) && navigator.inputLimit >= 1)
                    navigator.numberTyped(Math.max(1, Math.min(typed, navigator.inputLimit)));
            }
            onActiveFocusChanged: {
                if (!activeFocus)
                    showValue();
            }
        }

        Text {
            objectName: "count"
            anchors.verticalCenter: parent.verticalCenter
            text: "of " + (navigator.approximate ? "~" : "") + navigator.count
            font: navigator.textFont
            color: navigator.textColor
        }

        NavButton {
            objectName: "next"
            glyph: "\u203a"
            tip: "Next"
            font: navigator.textFont
            glyphColor: navigator.textColor
            visible: !navigator.readOnly
            enabled: navigator.forwardEnabled
            onClicked: navigator.nextRequested()
        }

        NavButton {
            objectName: "last"
            glyph: "\u00bb"
            tip: "Last"
            font: navigator.textFont
            glyphColor: navigator.textColor
            visible: !navigator.readOnly
            enabled: navigator.forwardEnabled
            onClicked: navigator.lastRequested()
        }
    }

    Column {
        id: column

        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4

        Text {
            objectName: "pageStatus"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: text.length > 0
            text: nav.pageStatusText
            textFormat: Text.PlainText
            font: nav.textFont
            color: nav.pageFailed ? nav.warningColor : nav.textColor
        }

        Navigator {
            objectName: "pageNavigator"
            textFont: nav.textFont
            textColor: nav.textColor
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !nav.documentNavigation
            label: "Page"
            value: nav.currentPage
            count: nav.pageCount
            onFirstRequested: nav.goToPage(1)
            onPreviousRequested: nav.goToPage(nav.currentPage - 1)
            onNextRequested: nav.goToPage(nav.currentPage + 1)
            onLastRequested: nav.goToPage(nav.pageCount)
            onNumberTyped: number => nav.goToPage(number)
        }

        Row {
            id: matrixRow

            objectName: "matrixNavigators"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: nav.documentNavigation
            spacing: {
                const free = nav.availableWidth - documentNavigator.width - docPageNavigator.width
                    - overallNavigator.width;
                return Math.max(24, Math.min(200, 0.4 * free));
            }

            Navigator {
                id: documentNavigator

                objectName: "documentNavigator"
                textFont: nav.textFont
                textColor: nav.textColor
                label: "Document"
                value: nav.converter ? nav.converter.currentDocNumber : 0
                count: nav.converter ? nav.converter.documentCount : 0
                onFirstRequested: nav.converter.navDocFirst()
                onPreviousRequested: nav.converter.navDocPrev()
                onNextRequested: nav.converter.navDocNext()
                onLastRequested: nav.converter.navDocLast()
                onNumberTyped: number => nav.converter.navGoToDocument(number)
            }

            Navigator {
                id: docPageNavigator

                readonly property bool firstDocument: nav.converter !== null && nav.converter.currentDocNumber <= 1
                readonly property bool lastDocument: nav.converter !== null
                    && nav.converter.currentDocNumber >= nav.converter.documentCount

                objectName: "docPageNavigator"
                textFont: nav.textFont
                textColor: nav.textColor
                label: "Page"
                value: nav.converter ? nav.converter.currentDocPage : 0
                approximate: nav.converter !== null && !nav.converter.currentDocPageCountExact
                // Until the document's pages are all found, its estimate stands for the count.
                count: !nav.converter ? 0 : approximate ? Math.max(nav.converter.currentDocPageCount,
                                                                   nav.converter.estimatedDocPageCount)
                                                        : nav.converter.currentDocPageCount
                // Pages run on across documents, so only the ends of the whole matrix stop.
                backEnabled: !(firstDocument && value <= 1)
                forwardEnabled: !(lastDocument && value >= count && !approximate)
                onFirstRequested: nav.converter.navPageFirst()
                onPreviousRequested: nav.converter.navPagePrev()
                onNextRequested: nav.converter.navPageNext()
                onLastRequested: nav.converter.navPageLast()
                onNumberTyped: number => nav.converter.navGoToDocPage(number)
            }

            Navigator {
                id: overallNavigator

                objectName: "overallNavigator"
                textFont: nav.textFont
                textColor: nav.textColor
                label: "Overall"
                readOnly: true
                value: nav.converter ? nav.converter.overallPagePosition : 0
                count: nav.converter ? nav.converter.estimatedTotalPages : 0
                approximate: nav.converter !== null && !nav.converter.totalPagesExact
            }
        }
    }
}
