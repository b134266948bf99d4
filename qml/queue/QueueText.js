.pragma library

// Texts of the queue panel and its dialogs that are worked out from values.

const awaitingPlotState = 6;

// A job's state as the row names it, by its JobState value; a job waiting to
// plot says when its upload was not verified on the card.
function stateLabel(state, checkPending, unverified) {
    if (state === awaitingPlotState && checkPending)
        return "Uploaded — not checked yet";
    if (state === awaitingPlotState && unverified)
        return "Ready to plot — not verified";
    const labels = ["Queued", "Waiting", "Generating G-code", "Ready to upload", "Waiting for plotter",
                    "Uploading", "Ready to plot", "Plotting", "Done", "Failed", "Cancelled"];
    return state >= 0 && state < labels.length ? labels[state] : "";
}

// Why a job waiting to plot is not verified, empty when it is.
function verificationText(checkPending, unverified) {
    if (checkPending)
        return "The link to the plotter was lost before the upload could be checked. It is checked on the "
            + "plotter's card once the plotter is back, before it can be plotted.";
    if (unverified)
        return "The plotter's card could not confirm this upload. Press Plot to plot it anyway.";
    return "";
}

// A UUID as text without braces, whichever form QML hands it in.
function idText(id) {
    return id === null || id === undefined ? "" : String(id).replace(/[{}]/g, "");
}

function sameId(a, b) {
    const left = idText(a);
    return left !== "" && left === idText(b);
}

// Millimetres as a plain number: whole numbers without decimals, others to
// at most two places (the queue hands 32-bit values, 3.2 arrives as 3.2000000476837).
function millimetres(value) {
    return String(Number(Number(value).toFixed(2)));
}

function marginTitle(jobId) {
    return "Margin violation on order #" + idText(jobId);
}

function marginText(machineName, violations) {
    const lines = ["The order requests margins below the " + machineName + " minimum:", ""];
    for (let i = 0; i < violations.length; ++i) {
        const v = violations[i];
        lines.push("• " + v.label + ": " + millimetres(v.requested) + " mm (min " + millimetres(v.minimum) + " mm)");
    }
    lines.push("", "Snap to minimum and continue, or cancel?");
    return lines.join("\n");
}

function marginsSnappedText(jobId, machineName) {
    return "Margins on order #" + idText(jobId) + " snapped to " + machineName + " minimum.";
}

// The batch's first names, one a line, and "…%1 more" for the rest.
function batchNamesText(names, count) {
    const lines = names.slice();
    if (count > names.length)
        lines.push("…" + (count - names.length) + " more");
    return lines.join("\n");
}

// The question about uploads of files that jobs already wait to send.
function duplicatesText(names) {
    if (names.length === 1)
        return "\"" + names[0] + "\" is already waiting in the queue. Replace the queued file with the new one?"
    return names.length + " files are already waiting in the queue:\n" + batchNamesText(names.slice(0, 5), names.length)
        + "\n\nReplace the queued files with the new ones?"
}

// Why a job waits for the plotter: none is linked, or it isn't ready yet.
function waitingForPlotterText(plotterLinked) {
    return plotterLinked ? "Waiting for the plotter to become ready."
                         : "No plotter connected — the upload starts when one connects over USB or WiFi."
}
