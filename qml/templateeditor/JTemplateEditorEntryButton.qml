import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi
import "TemplateEditorEntry.js" as TemplateEditorEntry

// The Text tab's way into the template editor. While it can't open, its
// tooltip says why, even with help tooltips switched off.
Item {
    id: entry

    property TemplateEditController controller: null
    property SvgConverter converter: null

    readonly property bool canOpen: TemplateEditorEntry.canOpen(controller, converter)
    readonly property string reason: canOpen || !controller || !converter ? "" : controller.quickUnavailableReason()
    readonly property alias button: button
    readonly property alias toolTip: tip

    signal clicked

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    Button {
        id: button

        objectName: "templateEditorEntryButton"
        implicitHeight: 36
        enabled: entry.canOpen
        focusPolicy: Qt.NoFocus
        text: TemplateEditorEntry.label(entry.converter, true)
        icon.source: "qrc:/qml/images/edit_document.svg"
        icon.width: 24
        icon.height: 24
        icon.color: enabled ? Theme.toneD1 : Theme.toneD3
        leftPadding: 12
        rightPadding: 14
        Accessible.name: text
        onClicked: entry.clicked()

        contentItem: Row {
            spacing: 6

            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: button.icon.source
                sourceSize.width: button.icon.width
                sourceSize.height: button.icon.height
                width: button.icon.width
                height: button.icon.height
                opacity: button.enabled ? 1 : 0.4
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: button.enabled ? Theme.toneD1 : Theme.toneD3
            }
        }

        background: Rectangle {
            radius: 4
            color: !button.enabled ? Theme.toneL1 : (button.down ? Qt.darker(Theme.toneL1, 1.2)
                                                                 : (button.hovered ? Qt.darker(Theme.toneL1, 1.08)
                                                                                   : Theme.toneL1))
            border.color: Theme.toneL3
        }
    }

    // Exactly over the button: a disabled button gets no hover of its own.
    MouseArea {
        id: hoverArea

        objectName: "templateEditorEntryHover"
        x: button.x
        y: button.y
        width: button.width
        height: button.height
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    JToolTip {
        id: tip

        objectName: "templateEditorEntryToolTip"
        active: hoverArea.containsMouse
        essential: !button.enabled
        delay: 750
        timeout: 5000
        text: {
            if (!button.enabled)
                return entry.reason;
            return entry.converter && entry.converter.loadedFileString
                ? "Set up text boxes and fields for this document's template." : "Set up a new template.";
        }
    }
}
