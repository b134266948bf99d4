pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The artwork card of the Prepare view: where the open drawing lies on the
// paper (scale, offsets, rotation), the placement commands, and the rules
// the automatic placement follows. A typed value is one undo step.
JPrepareCard {
    id: card

    property SvgConverter converter: App.svgConverter
    property LayoutHistory history: App.layoutHistory
    readonly property bool documentLoaded: converter !== null && converter.loadedFileString !== ""

    // One undo step, kept with the page.
    function recordPlacement(label) {
        if (history)
            history.recordChange(label);
        if (converter)
            converter.syncActivePositioningToSnapshot();
    }

    function writePlacement(property, value, label) {
        if (!settings)
            return;
        settings[property] = value;
        recordPlacement(label);
    }

    function setSwitch(property, value, label) {
        if (!settings)
            return;
        settings[property] = value;
        if (label !== "" && history)
            history.recordChange(label);
    }

    objectName: "artworkCard"
    title: "ARTWORK"
    openSetting: "cardArtworkOpen"
    visible: documentLoaded

    // The percentage and the offsets as the controller reports them.
    JCardNumberField {
        objectName: "scale"
        Layout.fillWidth: true
        label: "Scale"
        kind: "percent"
        positiveOnly: true
        value: card.settings ? Math.floor(card.settings.svgScale * 100 + 0.5) : 100
        onCommitted: value => card.writePlacement("svgScale", value / 100, "Scale")
    }

    JCardNumberField {
        objectName: "xOffset"
        Layout.fillWidth: true
        label: "X Offset"
        value: card.settings ? Math.floor(card.settings.svgXoffset * 100 + 0.5) / 100 : 0
        onCommitted: value => card.writePlacement("svgXoffset", value, "Move")
    }

    JCardNumberField {
        objectName: "yOffset"
        Layout.fillWidth: true
        label: "Y Offset"
        value: card.settings ? Math.floor(card.settings.svgYoffset * 100 + 0.5) / 100 : 0
        onCommitted: value => card.writePlacement("svgYoffset", value, "Move")
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        JText {
            Layout.fillWidth: true
            text: "Rotation"
        }
        Button {
            objectName: "rotateLeft"
            text: "\u27F2"
            onClicked: card.converter.userRotate(-1)
        }
        JText {
            objectName: "rotation"
            Layout.preferredWidth: 48
            horizontalAlignment: Text.AlignHCenter
            text: card.converter && card.settings ? card.converter.rotationToString(card.settings.svgRotation) : ""
        }
        Button {
            objectName: "rotateRight"
            text: "\u27F3"
            onClicked: card.converter.userRotate(1)
        }
    }

    Flow {
        Layout.fillWidth: true
        spacing: 6

        Button {
            objectName: "fitAndCenter"
            text: "Fit and Center"
            onClicked: card.converter.userFitAndCenter()
        }
        Button {
            objectName: "fitToMargins"
            text: "Fit to Margins"
            onClicked: card.converter.userFitToMargins()
        }
        Button {
            objectName: "center"
            text: "Center"
            onClicked: card.converter.userCenter(card.settings.centerToPage)
        }
        Button {
            objectName: "rotateToFit"
            text: "Rotate to Fit"
            onClicked: {
                card.converter.svgAutoRotateToFit();
                card.recordPlacement("Rotate");
            }
        }
    }

    Repeater {
        model: [{
                "property": "scaleToMaterial",
                "label": "Scale to Material",
                "step": ""
            }, {
                "property": "centerOnMaterial",
                "label": "Center on Material",
                "step": ""
            }, {
                "property": "autoScaleAlsoCenters",
                "label": "Auto-Scale Also Centers",
                "step": ""
            }, {
                "property": "useDocumentBounds",
                "label": "Use Document Bounds",
                "step": "Bounds"
            }, {
                "property": "centerToPage",
                "label": "Center to Page",
                "step": ""
            }]

        JCardSwitch {
            required property var modelData

            objectName: modelData.property
            Layout.fillWidth: true
            label: modelData.label
            checked: card.settings !== null && card.settings[modelData.property] === true
            onToggled: checked => card.setSwitch(modelData.property, checked, modelData.step)
        }
    }

    Button {
        objectName: "applyToAllPages"
        visible: card.converter !== null && card.converter.fileCount >= 2
        text: "Apply to All Pages"
        onClicked: card.converter.applyCurrentPageDimensionsToAllPages()
    }

    Button {
        objectName: "illustratorRescale"
        visible: card.converter !== null && card.converter.illustratorRescaleOffered
        enabled: card.converter !== null && card.converter.illustratorRescaleAvailable
        text: "Rescale from 72 DPI"
        onClicked: card.converter.applyIllustratorRescale()
    }
}
