.pragma library

// What the preview and the save button say when a document can't be
// generated, per kind of blocking error (the controller's `blockingErrorKind`).
// The controller's own message carries the detail; these texts frame it.

var texts = {
    "PageLimit": {
        headline: "Page limit reached",
        buttonLabel: "PAGE LIMIT REACHED",
        advice: "Shorten the text or enlarge the page, then process again."
    },
    "MergeData": {
        headline: "Merge data problem",
        buttonLabel: "FIX MERGE DATA",
        advice: "Check the CSV file and the merge fields in the Text view."
    },
    "Signature": {
        headline: "Signature problem",
        buttonLabel: "FIX SIGNATURE",
        advice: "Check the signature file chosen in the Text view."
    },
    "Font": {
        headline: "Font not available",
        buttonLabel: "FONT NOT AVAILABLE",
        advice: "Choose an installed font or install the missing one."
    }
}

function entry(kind) {
    return texts[kind] || null
}

function isBlocking(kind) {
    return entry(kind) !== null
}

function headline(kind) {
    const e = entry(kind)
    return e ? e.headline : ""
}

function buttonLabel(kind) {
    const e = entry(kind)
    return e ? e.buttonLabel : ""
}

// The controller's message, then what to do about it.
function tooltip(kind, message) {
    const e = entry(kind)
    if (!e)
        return ""
    return message && message.length > 0 ? message + "\n" + e.advice : e.advice
}
