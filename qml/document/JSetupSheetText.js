.pragma library

// Texts and action rules of the setup-sheet dialog, apart from the view so
// that they can be tested without one.

// Whole seconds: "9 Seconds", "1:00 (Minutes, seconds)", "1:02:05 (Hours, minutes, seconds)".
function durationText(seconds) {
    const t = Math.round(seconds)
    const two = n => (n < 10 ? "0" : "") + n
    if (t < 60)
        return t + " Seconds"
    if (t < 3600)
        return Math.floor(t / 60) + ":" + two(t % 60) + " (Minutes, seconds)"
    return Math.floor(t / 3600) + ":" + two(Math.floor(t / 60) % 60) + ":" + two(t % 60)
            + " (Hours, minutes, seconds)"
}

function toolPlural(term) {
    return term === "Brush" ? "brushes" : term.toLowerCase() + "s"
}

// The term is the machine's name for its tools: "Tool", "Pen" or "Brush".
function toolListHeading(term, count) {
    if (count === 1)
        return term + " List:"
    return term + " List (" + count + " " + toolPlural(term) + " total):"
}

function operationsHeading(count) {
    return "Operations List (" + count + " operation" + (count === 1 ? "" : "s") + " total):"
}

// Lines of the behaviour narrative shown on screen; "Hold position" lines are left out.
function behaviorLines(narrative) {
    return (narrative || "").split("\n").filter(line => line.length > 0 && !line.startsWith("Hold position"))
}

function sumSeconds(rows, onlyHeaders) {
    let total = 0
    for (let i = 0; i < rows.length; ++i) {
        const row = rows[i]
        if (onlyHeaders && !row.isToolHeader)
            continue
        if (row.estimatedSeconds !== undefined)
            total += Number(row.estimatedSeconds)
    }
    return total
}

function actionLabel(index, batch) {
    switch (index) {
    case 0: return "DONE"
    case 1: return batch ? "SAVE BATCH SETUP SHEET" : "SAVE SETUP SHEET"
    case 2: return "SAVE SETUP SHEET PER FILE"
    case 3: return "OPEN FILE LOCATION"
    case 4: return batch ? "UPLOAD ALL VIA USB" : "UPLOAD VIA USB"
    case 5: return batch ? "UPLOAD ALL VIA WIFI" : "UPLOAD VIA WIFI"
    }
    return ""
}

function actionTooltip(index, batch, wifiAvailable, wifiReason) {
    switch (index) {
    case 0: return "Dismiss this setup sheet"
    case 1: return batch ? "Export batch summary as a PDF file" : "Export this setup sheet as a PDF file"
    case 2: return "Save a setup sheet PDF for each file in the batch"
    case 3: return "Open the folder where G-Code was saved"
    case 4: return "Upload via USB — connects automatically"
    case 5: return wifiAvailable ? "Upload G-Code to the configured plotter via WiFi" : wifiReason
    }
    return ""
}

// The menu: every action but the primary one; per-file saving only for a
// batch; the uploads only while plotter control is offered.
function menuActions(primary, batch, showControl) {
    const list = []
    for (let i = 0; i <= 5; ++i) {
        if (i === primary || (i === 2 && !batch) || ((i === 4 || i === 5) && !showControl))
            continue
        list.push(i)
    }
    return list
}

// The primary action after choosing an entry: revealing never becomes it,
// nor an upload, so each transport keeps its place in the menu and a second
// click on the button never sends the file again.
function primaryAfterChoice(primary, chosen) {
    return chosen >= 3 ? primary : chosen
}

// "A4 (Portrait)", "70 × 200°" on a machine whose media is sized in
// degrees, or the size with its unit.
function mediaText(standardName, width, height, inDegrees, useInches) {
    if (standardName)
        return standardName
    if (inDegrees)
        return width.toFixed(0) + " × " + height.toFixed(0) + "°"
    const w = useInches ? width / 25.4 : width
    const h = useInches ? height / 25.4 : height
    return w.toFixed(1) + " × " + h.toFixed(1) + (useInches ? "\"" : " mm")
            + (width > height ? " (Landscape)" : " (Portrait)")
}

// The proposed PDF name: the G-code file's extension replaced.
function proposedPdfUrl(outputFile) {
    const slash = outputFile.lastIndexOf("/")
    const dot = outputFile.lastIndexOf(".")
    const base = dot > slash ? outputFile.substring(0, dot) : outputFile
    return "file://" + base + ".pdf"
}

function batchPdfUrl(outputFile) {
    return "file://" + outputFile.substring(0, outputFile.lastIndexOf("/")) + "/batch_setup_sheet.pdf"
}
