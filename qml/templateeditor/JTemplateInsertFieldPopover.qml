pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The Insert Field popover: the CSV file's columns with a search, the text
// written before and after a value that exists, and a preview of the field.
// Opened by the merge fields panel for the field at the caret, if any, which
// it then rewrites. Every text that comes from the CSV file shows as plain text.
Popup {
    id: popover

    property TemplateEditSession session: null
    property var canvas: null
    // The field it was opened for; empty for none.
    property var token: ({})
    property string highlightedKey: ""
    property string openedBoxId: ""

    readonly property bool editMode: !!token && token.kind === "column"
    readonly property var textEditor: canvas ? canvas.textEditor : null
    readonly property bool composing: !!textEditor && !!textEditor.composing
    readonly property bool canvasEditing: !!canvas && !!canvas.editing
    readonly property var csvEntries: session ? session.fieldEntries.filter(entry => entry.section === "csv") : []
    readonly property var allRows: buildRows("")
    readonly property var rows: buildRows(searchField.text)
    readonly property int highlightedIndex: highlightedKey.length === 0 ? -1
        : rows.findIndex(row => row.key === highlightedKey && choosable(row))
    readonly property bool canInsert: highlightedIndex >= 0 && !composing && canvasEditing
    readonly property string chosenColumn: {
        if (highlightedIndex < 0)
            return "";
        const row = rows[highlightedIndex];
        return editMode && row.key === keyOf(token.column) ? token.column : row.column;
    }
    readonly property string prefix: onlyIfHasData.checked ? beforeField.text : ""
    readonly property string suffix: onlyIfHasData.checked ? afterField.text : ""
    readonly property int rowOffset: editMode ? (token.rowOffset || 0) : 0
    readonly property string preview: highlightedIndex < 0 ? "" : fieldToken(chosenColumn, prefix, suffix, rowOffset)

    // The same key as the session's: trimmed, A to Z folded.
    function keyOf(text) {
        return String(text).trim().replace(/[A-Z]/g, letter => letter.toLowerCase());
    }

    function fieldToken(column, before, after, offset) {
        return "{{" + (before.length > 0 ? "[[" + before + "]]" : "") + column
            + (offset !== 0 ? "++" + offset : "") + (after.length > 0 ? "[[" + after + "]]" : "") + "}}";
    }

    function buildRows(search) {
        const needle = search.toLowerCase();
        const matches = text => needle.length === 0 || text.toLowerCase().indexOf(needle) >= 0;
        const out = [];
        if (editMode && !csvEntries.some(entry => keyOf(entry.label) === keyOf(token.column))
                && matches(token.column)) {
            out.push({ column: token.column, key: keyOf(token.column), insertable: true, reason: "",
                       notInCsv: true });
        }
        for (const entry of csvEntries) {
            if (matches(entry.label)) {
                out.push({ column: entry.label, key: keyOf(entry.label), insertable: entry.insertable,
                           reason: entry.reason, notInCsv: false });
            }
        }
        return out;
    }

    function choosable(row) {
        return row.insertable || (editMode && row.key === keyOf(token.column));
    }

    function openFor(field) {
        token = field || {};
        searchField.text = "";
        beforeField.text = editMode ? (token.prefix || "") : "";
        afterField.text = editMode ? (token.suffix || "") : "";
        onlyIfHasData.checked = beforeField.text.length > 0 || afterField.text.length > 0;
        highlightedKey = editMode ? keyOf(token.column) : "";
        openedBoxId = session ? session.editingBoxId : "";
        open();
        searchField.forceActiveFocus();
        if (highlightedIndex >= 0)
            fieldList.positionViewAtIndex(highlightedIndex, ListView.Contain);
    }

    function moveHighlight(step) {
        const choosableIndexes = [];
        for (let i = 0; i < rows.length; ++i) {
            if (choosable(rows[i]))
                choosableIndexes.push(i);
        }
        if (choosableIndexes.length === 0)
            return;
        let next;
        if (highlightedIndex < 0) {
            next = step > 0 ? choosableIndexes[0] : choosableIndexes[choosableIndexes.length - 1];
        } else {
            const at = choosableIndexes.indexOf(highlightedIndex);
            next = choosableIndexes[Math.max(0, Math.min(choosableIndexes.length - 1, at + step))];
        }
        highlightedKey = rows[next].key;
        fieldList.positionViewAtIndex(next, ListView.Contain);
    }

    function giveFocusBack(position) {
        const edit = textEditor ? textEditor.textEdit : null;
        if (!edit)
            return;
        if (position >= 0)
            edit.cursorPosition = position;
        edit.forceActiveFocus();
    }

    function cancel() {
        close();
        giveFocusBack(-1);
    }

    function insert() {
        if (!canInsert)
            return;
        const position = session.insertMergeField(chosenColumn, prefix, suffix, textEditor.cursorPosition,
                                                  textEditor.anchorPosition, composing);
        if (position < 0)
            return;
        close();
        giveFocusBack(position);
    }

    // Taken before the fields see them, so Escape never ends the text edit.
    function handleKey(event) {
        switch (event.key) {
        case Qt.Key_Escape:
            cancel();
            break;
        case Qt.Key_Up:
            moveHighlight(-1);
            break;
        case Qt.Key_Down:
            moveHighlight(1);
            break;
        case Qt.Key_Return:
        case Qt.Key_Enter:
            insert();
            break;
        default:
            return false;
        }
        event.accepted = true;
        return true;
    }

    // A changed CSV file may take the highlighted column away; a search never does.
    onAllRowsChanged: {
        if (highlightedKey.length > 0 && !allRows.some(row => row.key === highlightedKey && choosable(row)))
            highlightedKey = "";
    }
    onCanvasEditingChanged: {
        if (!canvasEditing)
            close();
    }
    onSessionChanged: {
        if (!session)
            close();
    }

    Connections {
        target: popover.session
        function onEditingChanged() {
            if (popover.session.editingBoxId !== popover.openedBoxId)
                popover.close();
        }
    }

    objectName: "insertFieldPopover"
    width: 320
    padding: 12
    modal: false
    closePolicy: Popup.CloseOnPressOutside

    background: Rectangle {
        color: Theme.toneW
        radius: 6
        border.width: 1
        border.color: Theme.toneL3
    }

    contentItem: ColumnLayout {
        spacing: 8

        Label {
            objectName: "insertFieldTitle"
            text: popover.editMode ? qsTr("Edit Field") : qsTr("Insert Field")
            textFormat: Text.PlainText
            font: Theme.sectionTitle
        }

        TextField {
            id: searchField

            objectName: "fieldSearch"
            Layout.fillWidth: true
            placeholderText: qsTr("Search columns…")
            Keys.priority: Keys.BeforeItem
            Keys.onPressed: event => popover.handleKey(event)
        }

        Label {
            objectName: "fieldSectionHeader"
            text: (qsTr("This merge file") + " (" + popover.csvEntries.length + ")").toUpperCase()
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }

        ListView {
            id: fieldList

            objectName: "fieldList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 240)
            clip: true
            model: popover.rows
            ScrollBar.vertical: ScrollBar {
                policy: fieldList.contentHeight > fieldList.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            delegate: Rectangle {
                id: row

                required property var modelData
                required property int index
                readonly property bool isChoosable: popover.choosable(modelData)
                readonly property bool highlighted: index === popover.highlightedIndex

                objectName: modelData.notInCsv ? "notInCsvRow" : "fieldRow_" + modelData.column
                width: ListView.view.width
                height: 28
                radius: 4
                color: highlighted ? Theme.toneBlue
                                   : (rowMouse.containsMouse && isChoosable ? Theme.toneL1 : "transparent")
                opacity: !modelData.insertable || modelData.notInCsv ? 0.5 : 1.0

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    spacing: 6

                    // The text-format mark of a column.
                    Text {
                        Layout.preferredWidth: 16
                        text: "T"
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 13
                        font.bold: true
                        color: row.highlighted ? Theme.toneW : Theme.toneD2
                    }

                    Text {
                        Layout.fillWidth: true
                        text: row.modelData.column
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: row.highlighted ? Theme.toneW : Theme.toneD1
                    }

                    Text {
                        visible: row.modelData.notInCsv
                        text: qsTr("Not in this CSV")
                        textFormat: Text.PlainText
                        color: Theme.toneTangerine
                    }

                    JTemplateWarningBadge {
                        visible: row.modelData.notInCsv
                    }
                }

                MouseArea {
                    id: rowMouse

                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        if (row.isChoosable)
                            popover.highlightedKey = row.modelData.key;
                    }
                    onDoubleClicked: {
                        if (!row.isChoosable)
                            return;
                        popover.highlightedKey = row.modelData.key;
                        popover.insert();
                    }
                }

                JTemplateFieldToolTip {
                    objectName: "fieldRowTip"
                    text: row.modelData.notInCsv ? qsTr("This CSV has no column named %1").arg(row.modelData.column)
                          : (!row.modelData.insertable ? row.modelData.reason : row.modelData.column)
                    active: rowMouse.containsMouse
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.toneL3
        }

        CheckBox {
            id: onlyIfHasData

            objectName: "onlyIfHasData"
            text: qsTr("Only if this has data")
            focusPolicy: Qt.NoFocus
        }

        Label {
            Layout.fillWidth: true
            visible: onlyIfHasData.checked
            text: qsTr("Before and After are written only when this field has a value.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }

        RowLayout {
            visible: onlyIfHasData.checked
            spacing: 6

            Label {
                text: qsTr("Before")
                textFormat: Text.PlainText
            }
            JTemplateDecorationField {
                id: beforeField

                objectName: "beforeField"
                keyHandler: popover.handleKey
            }
            Label {
                text: qsTr("After")
                textFormat: Text.PlainText
            }
            JTemplateDecorationField {
                id: afterField

                objectName: "afterField"
                keyHandler: popover.handleKey
            }
        }

        Label {
            objectName: "tokenPreview"
            Layout.fillWidth: true
            text: popover.preview
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            Button {
                objectName: "insertFieldCancel"
                text: qsTr("Cancel")
                focusPolicy: Qt.NoFocus
                onClicked: popover.cancel()
            }
            Button {
                objectName: "insertFieldConfirm"
                text: popover.editMode ? qsTr("Replace") : qsTr("Insert")
                focusPolicy: Qt.NoFocus
                enabled: popover.canInsert
                onClicked: popover.insert()
            }
        }
    }
}
