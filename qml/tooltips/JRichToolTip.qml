pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import RivvelVantorUi

// A help marker that shows the rich tooltip of `tooltipId`: hovering shows
// the heading and short text, a click (or hovering a tooltip without a short
// text) the full explanation.
Item {
    id: marker

    property string tooltipId
    readonly property bool known: contentFiles.hasOwnProperty(tooltipId)
    // Made for a known tooltip only: most markers of a panel stand for none.
    property Popup popup: null
    readonly property Item content: popup ? popup.contentItem.item : null
    // Opened by a click: stays until closed.
    property bool pinned: false
    readonly property bool highlighted: hover.hovered || (popup !== null && popup.visible)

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
        if (!popup)
            return;
        pinned = true;
        if (content)
            content.expanded = true;
        popup.open();
    }

    function makePopup() {
        if (known && !popup)
            popup = tipPopup.createObject(marker);
    }
    onTooltipIdChanged: makePopup()
    Component.onCompleted: makePopup()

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
            if (hovered && marker.popup && !marker.popup.visible)
                marker.popup.open();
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
            if (marker.popup)
                marker.popup.close();
        }
    }

    Component {
        id: tipPopup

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
}
