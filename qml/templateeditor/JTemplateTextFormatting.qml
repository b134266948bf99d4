pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The text formatting controls of the editor's right panel: font, size,
// alignment, pen and overflow. While the canvas has a text edit open, font,
// size and alignment change the selected range of the edited text;
// otherwise every control shows the selected text boxes merged and changes
// all of them in one undo step. Pen and overflow are per box and wait while
// a text edit is open.
ColumnLayout {
    id: formatting

    property TemplateEditSession session: null
    property TemplateEditorSupport support: null
    property var canvas: null

    readonly property bool editing: !!canvas && canvas.editing
    readonly property bool hasTextBox: !!session && session.selectedTextBoxCount >= 1
    readonly property bool formatEnabled: hasTextBox || editing
    readonly property bool boxEnabled: hasTextBox && !editing
    // Range commands change the edited document, not the session's revision.
    property int formatRevision: 0

    readonly property var selection: session && session.revision >= 0 && session.selectedIds
                                     ? session.selectionProperties() : ({})
    readonly property var format: {
        if (editing && canvas.textEditor && session) {
            const editor = canvas.textEditor;
            if (session.revision < 0 || formatRevision < 0)
                return ({});
            return session.textFormatForRange(editor.selectionStart, editor.selectionEnd);
        }
        return hasTextBox ? selection : ({});
    }
    readonly property var box: editing && session && session.revision >= 0
                               ? session.itemProperties(session.editingBoxId) : selection
    readonly property string family: format.fontFamily || ""
    readonly property real size: _sizeIn(format)
    readonly property int alignment: format.alignment === undefined ? -1 : Number(format.alignment)
    readonly property string penColor: box.penColor || ""
    readonly property int overflow: box.overflow === undefined ? -1 : Number(box.overflow)
    property var fontEntries: support ? support.fontEntries() : []
    readonly property var penColors: session && support && session.toolsetPenColors
                                     ? support.usedPenColors(session) : []

    function _sizeIn(f) {
        const pt = Number(f.fontSizePt);
        return pt > 0 ? pt : 0;
    }

    // The entries name families by display name; the template keeps the
    // font's own name.
    function _internalName(displayName) {
        for (let i = 0; i < fontEntries.length; ++i) {
            if (fontEntries[i].displayName === displayName)
                return fontEntries[i].internalName;
        }
        return displayName;
    }

    function setFont(displayName) {
        if (!session)
            return;
        const family = _internalName(displayName);
        if (editing && canvas.textEditor && session) {
            session.setFontForRange(canvas.textEditor.selectionStart, canvas.textEditor.selectionEnd, family);
            ++formatRevision;
        } else if (hasTextBox) {
            session.setSelectedFontFamily(family);
        }
    }

    function setSize(pt) {
        // A step from the mixed state computes nothing: there is no size to apply.
        if (!session || !isFinite(pt)) {
            showSize();
            return;
        }
        if (editing && canvas.textEditor && session) {
            session.setSizeForRange(canvas.textEditor.selectionStart, canvas.textEditor.selectionEnd, pt);
            ++formatRevision;
        } else if (hasTextBox) {
            session.setSelectedFontSize(pt);
        }
        showSize();
    }

    function setAlignment(value) {
        if (!session)
            return;
        if (editing && canvas.textEditor && session) {
            session.setAlignmentForRange(canvas.textEditor.selectionStart, canvas.textEditor.selectionEnd, value);
            ++formatRevision;
        } else {
            session.setSelectedAlignment(value);
        }
    }

    function setOverflow(value) {
        if (session && hasTextBox && !editing)
            session.setSelectedOverflow(value);
    }

    function setPen(color) {
        if (session && hasTextBox && !editing)
            session.setSelectedPenColor(color);
    }

    // The spin box has no placeholder of its own: a mixed size empties its
    // field and shows "Various" with the steppers off.
    function showSize() {
        // Read from the format itself: this runs from the format's change
        // signal, possibly before the size binding has followed it.
        const pt = _sizeIn(format);
        if (pt > 0) {
            sizeSpin.value = pt;
            sizeSpin.textField.text = Qt.binding(() => sizeSpin._format(sizeSpin.value));
        } else {
            sizeSpin.value = NaN;
            sizeSpin.textField.text = "";
        }
    }

    onFormatChanged: showSize()
    Component.onCompleted: showSize()

    spacing: 4

    Connections {
        target: formatting.support
        ignoreUnknownSignals: true
        function onFontsChanged() {
            formatting.fontEntries = formatting.support.fontEntries();
        }
    }

    TextMetrics {
        id: defaultFamilyWidth
        font: fontCombo.font
        text: "Hershey Sans 1-stroke"
    }

    JText {
        text: "Font face"
        color: Theme.toneW
    }
    JTemplateFontCombo {
        id: fontCombo
        readonly property real _minimum: defaultFamilyWidth.advanceWidth + leftPadding + rightPadding + 2
        Layout.fillWidth: true
        Layout.minimumWidth: _minimum
        Layout.preferredWidth: Math.max(220, _minimum)
        inputHeight: 32
        entries: formatting.fontEntries
        currentFamily: formatting.family === "" ? ""
                       : (formatting.support ? formatting.support.displayNameFor(formatting.family)
                                             : formatting.family)
        enabled: formatting.formatEnabled
        onFamilyChosen: family => formatting.setFont(family)

        JToolTip {
            text: "Font face"
            active: fontCombo.hovered && !fontCombo.popup.visible
            delay: 750
            timeout: 5000
        }
    }

    JText {
        Layout.topMargin: 8
        text: "Font size"
        color: Theme.toneW
    }
    JSpinBox {
        id: sizeSpin
        objectName: "fontSizeSpin"
        Layout.fillWidth: true
        inputHeight: 32
        from: 4
        to: 144
        stepSize: 1
        decimals: 1
        unitText: "pt"
        presets: [8, 10, 12, 14, 18, 24, 36, 48]
        enabled: formatting.formatEnabled
        onValueModified: pt => formatting.setSize(pt)

        JToolTip {
            text: "Font size"
            active: sizeSpin.textField.hovered
            delay: 750
            timeout: 5000
        }
    }
    Binding {
        target: sizeSpin.textField
        property: "placeholderText"
        value: formatting._sizeIn(formatting.format) > 0 ? "" : "Various"
    }
    // The spin box puts its formatted value back when it reverts its field;
    // while mixed that is "NaN", which goes back to the empty field.
    Connections {
        target: sizeSpin.textField
        function onTextChanged() {
            if (formatting._sizeIn(formatting.format) <= 0 && sizeSpin.textField.text === sizeSpin._format(NaN))
                sizeSpin.textField.text = "";
        }
        function onActiveFocusChanged() {
            if (formatting._sizeIn(formatting.format) <= 0 && sizeSpin.textField.text === sizeSpin._format(NaN))
                sizeSpin.textField.text = "";
        }
    }

    JText {
        Layout.topMargin: 8
        text: "Align"
        color: Theme.toneW
    }
    Row {
        spacing: 4

        Repeater {
            model: [
                { name: "alignTextLeftButton", tip: "Align left", icon: "qrc:/qml/images/format_align_left.svg",
                  value: TemplateEditSession.AlignLeft },
                { name: "alignTextCenterButton", tip: "Align center",
                  icon: "qrc:/qml/images/format_align_center.svg", value: TemplateEditSession.AlignCenter },
                { name: "alignTextRightButton", tip: "Align right", icon: "qrc:/qml/images/format_align_right.svg",
                  value: TemplateEditSession.AlignRight }
            ]
            delegate: JTemplateIconButton {
                required property var modelData
                objectName: modelData.name
                iconSource: modelData.icon
                tooltipText: modelData.tip
                checkable: true
                checked: formatting.alignment === modelData.value
                enabled: formatting.formatEnabled
                onClicked: {
                    formatting.setAlignment(modelData.value);
                    checked = Qt.binding(() => formatting.alignment === modelData.value);
                }
            }
        }
    }

    JText {
        Layout.topMargin: 8
        text: "Pen"
        color: Theme.toneW
    }
    JComboBoxHover {
        id: penCombo
        objectName: "penCombo"
        Layout.fillWidth: true
        Layout.minimumWidth: 120
        Layout.preferredWidth: 130
        inputHeight: 32
        focusPolicy: Qt.NoFocus
        model: formatting.penColors
        enabled: formatting.boxEnabled && formatting.penColors.length > 0
        currentIndex: _indexOfPen()
        // A pen outside the toolset shows its value; a mixed pen shows nothing.
        displayText: currentIndex >= 0 ? currentText : formatting.penColor

        function _indexOfPen() {
            const pen = formatting.penColor.toLowerCase();
            for (let i = 0; i < formatting.penColors.length; ++i) {
                if (String(formatting.penColors[i]).toLowerCase() === pen)
                    return i;
            }
            return -1;
        }

        onActivated: index => {
            formatting.setPen(formatting.penColors[index]);
            currentIndex = Qt.binding(() => penCombo._indexOfPen());
        }

        delegate: ItemDelegate {
            id: penRow
            required property var modelData
            width: ListView.view ? ListView.view.width : penCombo.width
            height: 36
            hoverEnabled: true
            focusPolicy: Qt.NoFocus
            highlighted: penCombo.highlightedIndex === index
            required property int index

            contentItem: Row {
                spacing: 8
                leftPadding: 4
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    radius: 3
                    color: penRow.modelData
                    border.width: 1
                    border.color: Theme.toneD3
                }
                JText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: penRow.modelData
                    textFormat: Text.PlainText
                }
            }
            background: Rectangle {
                color: penRow.hovered || penRow.highlighted ? Theme.toneL1 : "transparent"
            }
        }

        JToolTip {
            text: "Pen"
            active: penCombo.hovered && !penCombo.popup.visible
            delay: 750
            timeout: 5000
        }
    }

    JText {
        Layout.topMargin: 8
        text: "Text overflow"
        color: Theme.toneW
    }
    JComboBoxHover {
        id: overflowCombo
        objectName: "overflowCombo"
        Layout.fillWidth: true
        Layout.preferredWidth: 160
        inputHeight: 32
        focusPolicy: Qt.NoFocus
        // The Text view's own words for the engine's codes 2 and 0.
        model: [TextOverflowOptions.labelFor(2), TextOverflowOptions.labelFor(0)]
        enabled: formatting.boxEnabled
        currentIndex: formatting.overflow
        displayText: currentIndex >= 0 ? currentText : ""
        onActivated: index => {
            formatting.setOverflow(index === 0 ? TemplateEditSession.OverflowShrink : TemplateEditSession.OverflowAllow);
            currentIndex = Qt.binding(() => formatting.overflow);
        }

        JToolTip {
            text: "Text overflow"
            active: overflowCombo.hovered && !overflowCombo.popup.visible
            delay: 750
            timeout: 5000
        }
    }
}
