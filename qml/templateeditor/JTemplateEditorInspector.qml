pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi
import "TemplateSizeFieldEscape.js" as SizeFieldEscape

// The right-hand panel of the template editor: what is selected, its place
// and size, rotate and delete, align and distribute, the text formatting of
// selected text boxes, and the window's Export…, Cancel and Apply at its foot.
Rectangle {
    id: inspector

    property TemplateEditSession session: null
    property TemplateEditorSupport support: null
    property var canvas: null
    property bool unitsMm: false

    readonly property alias model: inspectorModel
    // The actions at the foot never scroll away.
    readonly property real pinnedHeight: actions.height + 32

    signal exportRequested()
    signal cancelRequested()
    signal applyRequested()

    readonly property int _selectionCount: session ? session.selectionCount : 0
    readonly property string _heading: {
        if (_selectionCount > 1)
            return "%1 items selected".arg(_selectionCount);
        if (!session)
            return "";
        return session.selectedKind === "svg" ? "SVG object" : "Text box";
    }
    // The single selected item's quarter turns, 0 to 3.
    readonly property int _quarterTurns: {
        if (!session || _selectionCount !== 1 || session.revision < 0)
            return 0;
        const turns = Number(session.itemProperties(session.selectedId).quarterTurns) || 0;
        return ((turns % 4) + 4) % 4;
    }
    readonly property int _alignReference: support ? support.alignReference : TemplateEditSession.AlignToSelection
    readonly property var _alignButtons: [
        { name: "alignLeftButton", icon: "qrc:/qml/images/align_horizontal_left.svg",
          tip: "Align left edges", edge: TemplateEditSession.Left },
        { name: "alignHCenterButton", icon: "qrc:/qml/images/align_horizontal_center.svg",
          tip: "Align horizontal centers", edge: TemplateEditSession.HCenter },
        { name: "alignRightButton", icon: "qrc:/qml/images/align_horizontal_right.svg",
          tip: "Align right edges", edge: TemplateEditSession.Right },
        { name: "alignTopButton", icon: "qrc:/qml/images/align_vertical_top.svg",
          tip: "Align top edges", edge: TemplateEditSession.Top },
        { name: "alignVCenterButton", icon: "qrc:/qml/images/align_vertical_center.svg",
          tip: "Align vertical centers", edge: TemplateEditSession.VCenter },
        { name: "alignBottomButton", icon: "qrc:/qml/images/align_vertical_bottom.svg",
          tip: "Align bottom edges", edge: TemplateEditSession.Bottom }
    ]
    readonly property var _distributeButtons: [
        { name: "distributeHButton", icon: "qrc:/qml/images/horizontal_distribute.svg",
          tip: "Distribute horizontally", axis: TemplateEditSession.Horizontal },
        { name: "distributeVButton", icon: "qrc:/qml/images/vertical_distribute.svg",
          tip: "Distribute vertically", axis: TemplateEditSession.Vertical }
    ]

    // An open text edit ends first (its typing is its own undo step); the
    // edit then opens again on the same box.
    function rotateSelection(direction) {
        if (!session)
            return;
        const editedId = canvas && canvas.editing ? session.editingBoxId : "";
        if (editedId !== "")
            canvas.endEditing();
        session.rotateSelected(direction);
        if (editedId !== "" && session.selectedId === editedId)
            canvas.beginEditingSelected();
    }

    function deleteSelection() {
        if (!session)
            return;
        if (canvas)
            canvas.endEditing();
        session.deleteSelected();
    }

    function _rotateTip(base) {
        return _selectionCount > 1 ? base : "%1 (now %2°)".arg(base).arg(90 * _quarterTurns);
    }

    implicitWidth: 280
    width: 280
    implicitHeight: column.height + 32 + actions.height + 16
    color: Theme.toneD2

    TemplateInspectorModel {
        id: inspectorModel
        session: inspector.session
        unitsInMM: inspector.unitsMm
    }

    // The choice lasts across sessions: the support remembers it.
    Binding {
        target: inspector.session
        property: "alignReference"
        value: inspector._alignReference
        when: !!inspector.session
    }

    // The platform's name of the Backspace key, for the Delete tooltip.
    Shortcut {
        id: backspaceKey
        sequence: "Backspace"
        enabled: false
    }

    Flickable {
        id: flick
        objectName: "inspectorFlickable"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: actions.top
        anchors.bottomMargin: 16
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        contentHeight: column.height + 32
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            x: 16
            y: 16
            width: inspector.width - 32
            spacing: 12

            JText {
                objectName: "emptySelectionHint"
                width: parent.width
                visible: inspector._selectionCount === 0
                text: "Select an item to edit its properties."
                wrapMode: Text.WordWrap
                elide: Text.ElideNone
                color: Theme.toneL3
            }

            Column {
                id: selectionSettings
                objectName: "selectionSettings"
                width: parent.width
                spacing: 12
                visible: inspector._selectionCount > 0

                JText {
                    objectName: "selectionHeading"
                    width: parent.width
                    text: inspector._heading
                    font: Theme.sectionTitle
                    color: Theme.toneW
                }

                GridLayout {
                    id: sizeGrid
                    // Two columns (X beside Y, W beside H) when both pairs fit.
                    readonly property bool _pairsFit: {
                        if (sizeRepeater.count < 4)
                            return true;
                        const w = i => sizeRepeater.itemAt(i).implicitWidth;
                        return w(0) + w(1) + columnSpacing <= parent.width
                            && w(2) + w(3) + columnSpacing <= parent.width;
                    }
                    columns: _pairsFit ? 2 : 1
                    columnSpacing: 8
                    rowSpacing: 8

                    Repeater {
                        id: sizeRepeater
                        model: [
                            { title: "X", property: "xMm" },
                            { title: "Y", property: "yMm" },
                            { title: "W", property: "wMm" },
                            { title: "H", property: "hMm" }
                        ]
                        delegate: RowLayout {
                            id: boxField
                            required property var modelData
                            spacing: 6

                            JText {
                                text: boxField.modelData.title
                                color: Theme.toneW
                                Layout.preferredWidth: 12
                            }
                            JSizeFieldHover {
                                id: sizeField
                                objectName: boxField.modelData.property + "Field"
                                target: inspectorModel
                                propertyName: boxField.modelData.property
                                unitsInMM: inspector.unitsMm
                                positiveOnly: true
                                inputWidth: 72
                                inputHeight: 32
                                showUnitText: false
                                showToolTip: false
                                enabled: inspectorModel.hasSelection
                                Keys.onShortcutOverride: event => SizeFieldEscape.claimEscapeShortcut(sizeField, event)
                                Keys.onEscapePressed: event => SizeFieldEscape.escapeInSizeField(sizeField, event)
                            }
                        }
                    }
                }

                JText {
                    objectName: "sizeLimitNote"
                    width: parent.width
                    visible: text !== ""
                    text: inspectorModel.limitNote
                    wrapMode: Text.WordWrap
                    elide: Text.ElideNone
                    color: Theme.toneTangerine
                }

                RowLayout {
                    width: parent.width
                    spacing: 8

                    JText {
                        text: "Rotate"
                        color: Theme.toneW
                        Layout.fillWidth: true
                    }
                    JTemplateIconButton {
                        objectName: "rotateLeftButton"
                        iconSource: "qrc:/images/rotate_ccw.svg"
                        tooltipText: inspector._rotateTip("Rotate left")
                        onClicked: inspector.rotateSelection(-1)
                    }
                    JTemplateIconButton {
                        objectName: "rotateRightButton"
                        iconSource: "qrc:/images/rotate_cw.svg"
                        tooltipText: inspector._rotateTip("Rotate right")
                        onClicked: inspector.rotateSelection(1)
                    }
                }

                JDialogButtonHover {
                    id: deleteButton
                    objectName: "deleteButton"
                    width: parent.width
                    height: 36
                    focusPolicy: Qt.NoFocus
                    text: "Delete"
                    onClicked: inspector.deleteSelection()

                    JToolTip {
                        objectName: "deleteToolTip"
                        text: "Delete (%1)".arg(backspaceKey.nativeText)
                        active: deleteButton.hovered
                        delay: 750
                        timeout: 5000
                    }
                }
            }

            Column {
                objectName: "alignSettings"
                width: parent.width
                spacing: 12
                topPadding: 8
                visible: inspector._selectionCount > 0

                JText {
                    width: parent.width
                    text: "Align and distribute"
                    font: Theme.sectionTitle
                    color: Theme.toneW
                }

                RowLayout {
                    width: parent.width
                    spacing: 8

                    JText {
                        text: "Align to"
                        color: Theme.toneW
                    }
                    JComboBoxHover {
                        id: alignToCombo
                        objectName: "alignToCombo"
                        Layout.fillWidth: true
                        focusPolicy: Qt.NoFocus
                        model: ["Selection", "Margins", "Page"]
                        currentIndex: inspector._alignReference
                        onActivated: index => {
                            if (inspector.support)
                                inspector.support.alignReference = index;
                            currentIndex = Qt.binding(() => inspector._alignReference);
                        }

                        Connections {
                            target: alignToCombo.popup
                            function onClosed() {
                                if (inspector.canvas)
                                    inspector.canvas._restoreKeyFocus();
                            }
                        }
                    }
                }

                Row {
                    spacing: 8

                    Repeater {
                        model: inspector._alignButtons
                        delegate: JTemplateIconButton {
                            required property var modelData
                            objectName: modelData.name
                            iconSource: modelData.icon
                            tooltipText: modelData.tip
                            enabled: !!inspector.session && inspector.session.canAlign
                            onClicked: {
                                const s = inspector.session;
                                if (s && s.canAlign)
                                    s.alignSelected(modelData.edge, s.alignReference);
                            }
                        }
                    }
                }

                Row {
                    spacing: 8

                    Repeater {
                        model: inspector._distributeButtons
                        delegate: JTemplateIconButton {
                            required property var modelData
                            objectName: modelData.name
                            iconSource: modelData.icon
                            tooltipText: modelData.tip
                            enabled: !!inspector.session && inspector.session.canDistribute
                            onClicked: {
                                const s = inspector.session;
                                if (s && s.canDistribute)
                                    s.distributeSelected(modelData.axis, s.alignReference);
                            }
                        }
                    }
                }
            }

            Column {
                objectName: "textFormattingSection"
                width: parent.width
                spacing: 12
                topPadding: 8
                visible: !!inspector.session && inspector.session.selectedTextBoxCount >= 1

                JText {
                    width: parent.width
                    text: "Text formatting"
                    font: Theme.sectionTitle
                    color: Theme.toneW
                }

                JTemplateTextFormatting {
                    objectName: "textFormatting"
                    width: parent.width
                    session: inspector.session
                    support: inspector.support
                    canvas: inspector.canvas
                }
            }
        }
    }

    ColumnLayout {
        id: actions
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 8

        JDialogButtonHover {
            id: exportButton
            objectName: "exportButton"
            Layout.fillWidth: true
            focusPolicy: Qt.NoFocus
            text: "Export…"
            enabled: !!inspector.session
            onClicked: inspector.exportRequested()

            JToolTip {
                text: "Save a copy of this template as an SVG file."
                active: exportButton.hovered
                delay: 750
                timeout: 5000
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            JDialogButtonHover {
                objectName: "cancelButton"
                Layout.fillWidth: true
                focusPolicy: Qt.NoFocus
                text: "Cancel"
                onClicked: inspector.cancelRequested()
            }
            JDialogButtonHover {
                objectName: "applyButton"
                Layout.fillWidth: true
                focusPolicy: Qt.NoFocus
                text: "Apply"
                buttonBackgroundColor: Theme.primaryButtonEnabledColor
                onClicked: inspector.applyRequested()
            }
        }
    }
}
