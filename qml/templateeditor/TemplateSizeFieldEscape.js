.pragma library

// Escape in one of the editor's size fields (JSizeFieldHover): the first
// Escape after typing puts the field back to the value it shows and keeps
// the focus there; otherwise Escape goes on to the window's Escape ladder.
function usesEscape(field) {
    const input = field.textField;
    const shown = field.isVarious ? "" : field._displayText();
    return input.activeFocus && input.text !== shown;
}

// Taken as a key rather than a shortcut when the field will use it, so a
// window-wide Escape shortcut waits for the next one.
function claimEscapeShortcut(field, event) {
    if (event.key === Qt.Key_Escape && usesEscape(field))
        event.accepted = true;
}

function escapeInSizeField(field, event) {
    const input = field.textField;
    if (!usesEscape(field)) {
        event.accepted = false;
        return;
    }
    // Rebinds the shown text with the field's programmatic-update flag set,
    // so nothing is written to the target.
    field._bindText();
    input.selectAll();
    input.forceActiveFocus();
    event.accepted = true;
}
