import QtQuick
import QtQuick.Controls
import "../controls"

// A help marker that shows the rich tooltip of `tooltipId`: hovering shows
// the heading and short text, a click (or hovering a tooltip without a short
// text) the full explanation.
Item {
    id: marker

    property string tooltipId
    readonly property bool known: contentFiles.hasOwnProperty(tooltipId)
    readonly property alias popup: popup
    readonly property alias content: loader.item
    // Opened by a click: stays until closed.
    property bool pinned: false
    readonly property bool highlighted: hover.hovered || popup.visible

    // The contents, by tooltip id.
    readonly property var contentFiles: ({
            "hidden-line-removal": "content/HiddenLineRemoval.qml",
            "connect-nearby-ends": "content/ConnectNearbyEnds.qml",
            "randomize-closed-starts": "content/RandomizeClosedStarts.qml",
            "path-reordering": "content/PathReordering.qml",
            "preserve-path-orientation": "content/PreservePathOrientation.qml",
            "split-by-toolset": "content/SplitByToolset.qml",
            "index-paper-at-start": "content/IndexPaperAtStart.qml",
            "eject-at-end": "content/EjectAtEnd.qml",
            "connection-error-codes": "content/ConnectionErrorCodes.qml",
            "show-machine-control-tab": "content/ShowMachineControlTab.qml",
            "verify-upload-checksum": "content/VerifyUploadChecksum.qml",
            "plotter-not-found": "content/PlotterNotFound.qml",
            "wifi-vs-usb-speed": "content/WifiVsUsbSpeed.qml",
            // The palette library.
            "palette-duplicate": "content/PaletteDuplicate.qml",
            "palette-preview": "content/PalettePreview.qml",
            "palette-import": "content/PaletteImport.qml",
            "palette-export": "content/PaletteExport.qml",
            // The data merge.
            "merge-file-naming": "content/MergeFileNaming.qml"
        })

    function showFull() {
        pinned = true;
        if (loader.item)
            loader.item.expanded = true;
        popup.open();
    }

    implicitWidth: 18
    implicitHeight: 18
    visible: known

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: marker.highlighted ? Theme.toneBlue : "transparent"
        border.color: marker.highlighted ? Theme.toneBlue : Theme.toneD3

        Text {
            anchors.centerIn: parent
            text: "?"
            font.family: Theme.descriptionText.family
            font.pixelSize: 12
            font.bold: true
            color: marker.highlighted ? Theme.toneW : Theme.toneD3
        }
    }

    HoverHandler {
        id: hover

        onHoveredChanged: {
            if (hovered && !popup.visible)
                popup.open();
        }
    }

    TapHandler {
        onTapped: marker.showFull()
    }

    // A window closes the rich tooltips open in it through its closeRichToolTips signal.
    Connections {
        target: marker.Window.window
        ignoreUnknownSignals: true

        function onCloseRichToolTips() {
            popup.close();
        }
    }

    Popup {
        id: popup

        x: marker.width + 6
        y: -8
        padding: 12
        width: (loader.item ? loader.item.preferredWidth : 0) + leftPadding + rightPadding
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: {
            marker.pinned = false;
            if (loader.item)
                loader.item.expanded = loader.item.shortText.length === 0;
        }

        background: Rectangle {
            color: Theme.toneW
            border.color: Theme.toneL3
            radius: 6

            HoverHandler {
                id: popupHover
            }
        }

        contentItem: Loader {
            id: loader

            active: marker.known
            source: marker.known ? Qt.resolvedUrl(marker.contentFiles[marker.tooltipId]) : ""
        }

        // A hover-only tooltip goes away with the mouse.
        Timer {
            interval: 300
            running: popup.visible && !hover.hovered && !popupHover.hovered && !marker.pinned
            onTriggered: popup.close()
        }
    }
}
