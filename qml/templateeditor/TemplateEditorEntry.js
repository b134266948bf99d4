// The entry points' shared texts and state: the Text tab's button and the
// open-file menu item show the same label and open on the same condition.
.pragma library

function label(converter, upperCase) {
    const fresh = !converter || !converter.loadedFileString;
    if (upperCase)
        return fresh ? "NEW TEMPLATE" : "EDIT TEMPLATE";
    return fresh ? "New template" : "Edit template";
}

// Reads every value the quick refusal depends on, so that a binding on it is
// evaluated again when any of them changes (the refusal has no signal).
function canOpen(controller, converter) {
    if (!controller || !converter)
        return false;
    void converter.documentMode;
    void converter.activeFileIndex;
    void converter.loadedFileString;
    void controller.sessionOpen;
    return controller.quickUnavailableReason() === "";
}
