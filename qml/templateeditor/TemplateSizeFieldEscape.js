.pragma library

// Escape in one of the editor's size fields (JSizeFieldHover): the first
// Escape after typing puts the field back to the value it shows and keeps
// the focus there; otherwise Escape goes on to the window's Escape ladder.
function escapeInSizeField(field, event) {
    const input = field.textField;
    const shown = field.isVarious ? "" : field._displayText();
    if (!input.activeFocus || input.text === shown) {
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
