import QtQuick
import QtQuick.Controls
import RivvelVantor
import RivvelVantorUi

// The preview's toolbar: help, title, rendering options, zoom, the status
// line, the reroll button and, popped out, the save button.
Rectangle {
    id: bar

    // The preview area it serves.
    required property var view

    objectName: "previewToolbar"
    height: 62
    color: Theme.toneL1

    Row {
        id: toolbarRow

        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        ToolButton {
            objectName: "shortcutsHelpButton"
            text: "?"
            ToolTip.visible: hovered
            ToolTip.text: "Keyboard Shortcuts & Controls"
            onClicked: shortcutsPopup.open()
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "PREVIEW"
            font: Theme.sectionTitle
            color: Theme.toneD2
        }

        ToolButton {
            id: optionsButton

            objectName: "renderingOptionsButton"
            text: "\u2630"
            ToolTip.visible: hovered
            ToolTip.text: "Rendering options"
            onClicked: bar.view.optionsMenu.popup(optionsButton, optionsButton.width, 0)

            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: bar.view.optionsMenu.popup(optionsButton, optionsButton.width, 0)
            }
        }

        Text {
            objectName: "zoomPercentText"
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            horizontalAlignment: Text.AlignRight
            text: bar.view.zoomPercent + "%"
            font: Theme.descriptionText
            color: Theme.toneD2
        }

        ToolButton {
            objectName: "zoomOutButton"
            text: "\u2212"
            ToolTip.visible: hovered
            ToolTip.text: "Zoom Out (%1)".arg(ShortcutText.text("Ctrl+-"))
            onClicked: bar.view.zoomOut()
        }

        ToolButton {
            objectName: "zoomInButton"
            text: "+"
            ToolTip.visible: hovered
            ToolTip.text: "Zoom In (%1)".arg(ShortcutText.text("Ctrl++"))
            onClicked: bar.view.zoomIn()
        }

        ToolButton {
            objectName: "fitButton"
            text: "Fit"
            ToolTip.visible: hovered
            // The double click on the artwork is otherwise found only in the shortcuts help.
            ToolTip.text: "Fit to View (%1)\nDouble-click the artwork to fit and center it on the paper".arg(
                              ShortcutText.text("Ctrl+0"))
            onClicked: bar.view.resetView()
        }
    }

    JPreviewStatusText {
        objectName: "previewStatusText"
        anchors.left: toolbarRow.right
        anchors.leftMargin: 12
        anchors.right: rightButtons.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        height: 40
        blockingError: bar.view.converter ? bar.view.converter.blockingErrorMessage : ""
        backgroundWorkPending: bar.view.converter ? bar.view.converter.backgroundWorkPending : false
        renderingText: bar.view.renderingText
        warnings: bar.view.converter ? bar.view.converter.warningMessages : []
    }

    Row {
        id: rightButtons

        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        ToolButton {
            objectName: "rerollButton"
            visible: bar.view.converter !== null && bar.view.converter.hasRenderableText
            text: "\u21bb"
            ToolTip.visible: hovered
            ToolTip.text: "Re-render this page"
            onClicked: bar.view.converter.rerollCurrentSeed()
        }

        // The main window's save action, with its texts.
        Button {
            objectName: "processAndSaveButton"
            visible: bar.view.detached && bar.view.fileLoaded && bar.view.saveAction !== null
            width: 250
            height: 40
            enabled: bar.view.saveAction !== null && bar.view.saveAction.enabled
            text: bar.view.saveAction ? bar.view.saveAction.text : ""
            // A disabled button still explains itself.
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.text: bar.view.saveAction ? bar.view.saveAction.toolTip : ""
            onClicked: bar.view.saveAction.trigger()
        }
    }

    Popup {
        id: shortcutsPopup

        objectName: "shortcutsPopup"
        x: 8
        y: bar.height
        padding: 16
        contentItem: JMadeOnFirstShow {
            popup: shortcutsPopup
            sourceComponent: JKeyboardShortcutsContent {}
        }
    }
}
