import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi
import "TemplateSizeFieldEscape.js" as TemplateSizeFieldEscape

// The editor window's left column: history and units, the page, the ways to
// add text boxes, Select All and the merge fields. No button takes the
// keyboard focus, so the canvas or an open text edit keeps the keys.
Item {
    id: panel

    property TemplateEditSession session: null
    property TemplateEditorSupport support: null
    property var canvas: null
    property bool unitsMm: false

    readonly property bool editing: !!canvas && !!canvas.editing
    readonly property var textEditor: canvas ? canvas.textEditor : null
    readonly property bool canUndo: !!session && (session.canUndo || (editing && !!textEditor && textEditor.canUndo))
    readonly property bool canRedo: !!session && session.canRedo && !editing
    readonly property alias pageModel: pageModel
    readonly property alias orientationToolTip: orientationTip
    readonly property alias newTextBoxToolTip: newTextBoxTip

    // Asks the window to show lengths in the other unit.
    signal unitsChangeRequested(bool mm)

    function undo() {
        if (!session)
            return;
        if (editing && textEditor && textEditor.canUndo)
            textEditor.undo();
        else
            session.undo();
    }

    function addTextBox() {
        if (!session)
            return;
        if (canvas) {
            canvas._cancelGesture();
            canvas.endEditing();
            canvas.tool = 0;
        }
        const id = session.addDefaultTextBox();
        if (!id)
            return;
        if (session.selectedId !== id || session.selectionCount !== 1)
            session.select(id);
        if (canvas)
            canvas.beginEditingSelected();
    }

    function _orientationTip() {
        if (!session)
            return "";
        if (Math.abs(session.pageWidthMm - session.pageHeightMm) <= 0.001)
            return "Square page: orientation doesn't apply";
        if (!session.canSwapPageOrientation)
            return "Margins don't fit the turned page";
        return "Switch portrait/landscape aspect ratio by swapping paper width and height values";
    }

    implicitWidth: 300
    width: 300

    TemplateInspectorModel {
        id: pageModel

        session: panel.session
    }

    ScrollView {
        id: scroller

        objectName: "leftPanelScroll"
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        clip: true

        ColumnLayout {
            x: 16
            y: 16
            width: scroller.availableWidth - 32
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 4

                JToolButton {
                    objectName: "undoButton"
                    iconSource: "qrc:/qml/images/undo.svg"
                    focusPolicy: Qt.NoFocus
                    enabled: panel.canUndo
                    tooltipText: "Undo " + ShortcutText.text("Ctrl+Z")
                    Accessible.name: "Undo"
                    onClicked: panel.undo()
                }
                JToolButton {
                    objectName: "redoButton"
                    iconSource: "qrc:/qml/images/redo.svg"
                    focusPolicy: Qt.NoFocus
                    enabled: panel.canRedo
                    tooltipText: "Redo " + ShortcutText.text("Ctrl+Shift+Z")
                    Accessible.name: "Redo"
                    onClicked: panel.session.redo()
                }
                Item {
                    Layout.fillWidth: true
                }
                JText {
                    text: "Units"
                    textFormat: Text.PlainText
                }
                Button {
                    id: unitsButton

                    objectName: "unitsButton"
                    Layout.minimumWidth: 56
                    focusPolicy: Qt.NoFocus
                    hoverEnabled: true
                    text: panel.unitsMm ? "mm" : "in"
                    font: Theme.descriptionText
                    onClicked: panel.unitsChangeRequested(!panel.unitsMm)

                    JToolTip {
                        text: panel.unitsMm ? "Switch to inches" : "Switch to millimeters"
                        active: unitsButton.hovered
                        delay: 750
                        timeout: 5000
                    }
                }
            }

            Label {
                text: "Page"
                textFormat: Text.PlainText
                font: Theme.sectionTitle
            }

            JComboBoxHover {
                id: presetBox

                readonly property var presets: panel.support ? panel.support.paperPresets() : []
                readonly property int matched: panel.session && panel.support
                    ? panel.support.presetIndexFor(panel.session.pageWidthMm, panel.session.pageHeightMm) : -1

                objectName: "pagePresetBox"
                Layout.fillWidth: true
                inputHeight: 32
                focusPolicy: Qt.NoFocus
                enabled: !!panel.session
                model: presets
                textRole: "name"
                currentIndex: matched
                displayText: matched >= 0 || !panel.session || !panel.support ? currentText
                    : panel.support.formatSize(panel.session.pageWidthMm, panel.session.pageHeightMm, panel.unitsMm)
                onActivated: index => {
                    const preset = presets[index];
                    if (panel.session && preset)
                        panel.session.setPageSize(preset.widthMm, preset.heightMm);
                    currentIndex = Qt.binding(() => presetBox.matched);
                    if (panel.canvas)
                        panel.canvas._restoreKeyFocus();
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                JText {
                    text: "W"
                    textFormat: Text.PlainText
                }
                JSizeFieldHover {
                    id: widthField

                    objectName: "pageWidthField"
                    target: panel.session ? pageModel : null
                    propertyName: "pageWidthMm"
                    unitsInMM: panel.unitsMm
                    positiveOnly: true
                    showUnitText: false
                    inputWidth: 80
                    inputHeight: 32
                    enabled: !!panel.session
                    // A typed value goes back on Escape, which goes no further.
                    Keys.onEscapePressed: event => TemplateSizeFieldEscape.escapeInSizeField(widthField, event)
                    textField.validator: DoubleValidator {
                        bottom: panel.session ? (panel.session.pageWidthMm - panel.session.marginRectMm.width + 2)
                                                / (panel.unitsMm ? 1 : 25.4) : 0
                        notation: DoubleValidator.StandardNotation
                        locale: "C"
                    }
                }
                JToolButton {
                    id: orientationButton

                    objectName: "orientationButton"
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 32
                    iconSource: "qrc:/qml/images/swap.svg"
                    focusPolicy: Qt.NoFocus
                    enabled: !!panel.session && panel.session.canSwapPageOrientation
                    Accessible.name: panel._orientationTip()
                    onClicked: panel.session.swapPageOrientation()
                }
                JText {
                    text: "H"
                    textFormat: Text.PlainText
                }
                JSizeFieldHover {
                    id: heightField

                    objectName: "pageHeightField"
                    target: panel.session ? pageModel : null
                    propertyName: "pageHeightMm"
                    unitsInMM: panel.unitsMm
                    positiveOnly: true
                    showUnitText: false
                    inputWidth: 80
                    inputHeight: 32
                    enabled: !!panel.session
                    // A typed value goes back on Escape, which goes no further.
                    Keys.onEscapePressed: event => TemplateSizeFieldEscape.escapeInSizeField(heightField, event)
                    textField.validator: DoubleValidator {
                        bottom: panel.session ? (panel.session.pageHeightMm - panel.session.marginRectMm.height + 2)
                                                / (panel.unitsMm ? 1 : 25.4) : 0
                        notation: DoubleValidator.StandardNotation
                        locale: "C"
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            Button {
                id: addButton

                objectName: "newTextBoxButton"
                Layout.fillWidth: true
                implicitHeight: 36
                focusPolicy: Qt.NoFocus
                text: "+ New Text Box"
                font: Theme.descriptionText
                enabled: !!panel.session && panel.session.canAddDefaultTextBox
                onClicked: panel.addTextBox()
            }

            Button {
                id: drawButton

                objectName: "drawTextBoxButton"
                Layout.fillWidth: true
                implicitHeight: 36
                focusPolicy: Qt.NoFocus
                checkable: true
                checked: !!panel.canvas && panel.canvas.tool === 1
                enabled: !!panel.session
                text: "Draw New Text Box"
                font: Theme.descriptionText
                icon.source: "qrc:/qml/images/text_fields.svg"
                onClicked: {
                    if (panel.canvas)
                        panel.canvas.tool = panel.canvas.tool === 1 ? 0 : 1;
                    checked = Qt.binding(() => !!panel.canvas && panel.canvas.tool === 1);
                }
            }

            Button {
                objectName: "selectAllButton"
                Layout.fillWidth: true
                implicitHeight: 36
                focusPolicy: Qt.NoFocus
                text: "Select All"
                font: Theme.descriptionText
                enabled: !!panel.session && panel.session.itemIds.length > 0 && !panel.editing
                onClicked: panel.session.selectAll()
            }

            JTemplateFieldsPanel {
                Layout.fillWidth: true
                session: panel.session
                canvas: panel.canvas
            }
        }
    }

    // Over the disabled buttons too, which get no hover of their own.
    MouseArea {
        id: orientationHover

        parent: orientationButton
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
    JToolTip {
        id: orientationTip

        objectName: "orientationToolTip"
        parent: orientationButton
        text: panel._orientationTip()
        active: orientationHover.containsMouse
        essential: !orientationButton.enabled
        delay: 750
        timeout: 5000
    }

    MouseArea {
        id: addHover

        parent: addButton
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
    JToolTip {
        id: newTextBoxTip

        objectName: "newTextBoxToolTip"
        parent: addButton
        text: addButton.enabled ? "" : "The page margins leave no room for a text box."
        active: addHover.containsMouse
        essential: true
        delay: 750
        timeout: 5000
    }
}
