.pragma library

// Fills "%1".."%9" in one pass, so a value that itself holds "%2" (card
// file names can) is never filled again.
function fill(template, values) {
    return template.replace(/%([1-9])/g, (whole, digit) => {
        const index = Number(digit) - 1
        return index < values.length ? String(values[index]) : whole
    })
}

// The file list of the several-files question: the first five paths, one
// per line, and a count of the rest.
function pathLines(paths, moreTemplate) {
    const shown = paths.slice(0, 5).join("\n")
    const rest = paths.length - 5
    return rest > 0 ? shown + fill(moreTemplate, [rest]) : shown
}
