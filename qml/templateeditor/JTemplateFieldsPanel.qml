import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The Merge fields panel: the fields message, the Insert Field button that
// opens the popover, and the built-in fields. The canvas gives the text edit
// state: `editing`, and `textEditor` with `cursorPosition`, `anchorPosition`,
// `composing` and its `textEdit`. No button takes the keyboard focus, so
// the text edit keeps the keys.
ColumnLayout {
    id: panel

    property TemplateEditSession session: null
    property var canvas: null

    readonly property bool editing: !!canvas && !!canvas.editing
    readonly property var textEditor: canvas ? canvas.textEditor : null
    readonly property int caret: textEditor ? textEditor.cursorPosition : 0
    readonly property int anchor: textEditor ? textEditor.anchorPosition : 0
    readonly property bool composing: !!textEditor && !!textEditor.composing
    readonly property var entries: session ? session.fieldEntries : []
    readonly property bool hasCsvEntries: entries.some(entry => entry.section === "csv")
    readonly property bool hasSpecialEntries: entries.some(entry => entry.section === "special")
    // Read again whenever the caret, the anchor or the fields of the text change.
    readonly property var caretToken: tokenAt(caret, anchor, session ? session.editTokens : [])

    function tokenAt(cursorPos, anchorPos, tokens) {
        return editing && session ? session.fieldTokenAt(cursorPos, anchorPos) : ({});
    }

    function giveFocusBack(position) {
        const edit = textEditor ? textEditor.textEdit : null;
        if (!edit)
            return;
        if (position >= 0)
            edit.cursorPosition = position;
        edit.forceActiveFocus();
    }

    spacing: 6

    Label {
        objectName: "fieldsHeading"
        text: qsTr("Merge fields")
        textFormat: Text.PlainText
        font: Theme.sectionTitle
    }

    Label {
        objectName: "fieldsMessage"
        Layout.fillWidth: true
        text: panel.session ? panel.session.fieldsMessage : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        visible: text.length > 0
    }

    // Hover reaches a disabled button through its frame.
    Item {
        Layout.fillWidth: true
        implicitWidth: insertButton.implicitWidth
        implicitHeight: insertButton.implicitHeight

        Button {
            id: insertButton

            objectName: "insertFieldButton"
            anchors.fill: parent
            focusPolicy: Qt.NoFocus
            text: panel.caretToken.kind === "column" ? qsTr("Edit Field…") : qsTr("Insert Field…")
            enabled: panel.editing && (panel.hasCsvEntries || panel.caretToken.kind === "column")
            onClicked: popover.openFor(panel.session.fieldTokenAt(panel.caret, panel.anchor))
        }

        HoverHandler {
            id: insertHover
        }

        JTemplateFieldToolTip {
            objectName: "insertFieldTip"
            text: !panel.editing ? qsTr("Click into a text box to insert a field.")
                                 : (panel.session ? panel.session.fieldsMessage : "")
            active: insertHover.hovered && !insertButton.enabled
        }
    }

    Label {
        objectName: "specialHeading"
        Layout.topMargin: 6
        text: qsTr("Special")
        textFormat: Text.PlainText
        font: Theme.sectionTitle
        visible: panel.hasSpecialEntries
    }

    Repeater {
        model: panel.entries

        delegate: Item {
            id: entryFrame

            required property var modelData
            required property int index

            Layout.fillWidth: true
            visible: modelData.section === "special"
            implicitWidth: entryButton.implicitWidth
            implicitHeight: entryButton.implicitHeight

            Button {
                id: entryButton

                objectName: "fieldEntry_" + entryFrame.index
                anchors.fill: parent
                focusPolicy: Qt.NoFocus
                // Only the built-in fields have a button here; CSV columns are the popover's.
                text: entryFrame.visible ? entryFrame.modelData.label : ""
                enabled: entryFrame.modelData.insertable && panel.editing
                contentItem: Text {
                    text: entryButton.text
                    textFormat: Text.PlainText
                    font: entryButton.font
                    color: entryButton.enabled ? Theme.toneD1 : Theme.toneD3
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                onClicked: {
                    const position = panel.session.insertFieldToken(entryFrame.modelData.token, panel.caret,
                                                                    panel.anchor, panel.composing);
                    if (position >= 0)
                        panel.giveFocusBack(position);
                }
            }

            HoverHandler {
                id: entryHover
            }

            JTemplateFieldToolTip {
                objectName: "fieldEntryTip"
                text: !entryFrame.modelData.insertable ? entryFrame.modelData.reason
                      : (!panel.editing ? qsTr("Double-click a text box, then choose a field to insert it.")
                                        : entryFrame.modelData.token)
                active: entryHover.hovered
            }
        }
    }

    JTemplateInsertFieldPopover {
        id: popover

        session: panel.session
        canvas: panel.canvas
    }
}
