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

// The card's title: `usbTitle` while the USB port is open; nothing while the
// machine state is unknown; else the saved plotter's name and address, the
// name taken from the discovered entry of that address (friendly name, host
// name) or, when nothing names it, the machine's model; the address alone
// when there is neither, rather than twice.
function cardTitle(serialOpen, machineStat, address, discovered, usbTitle, modelName) {
    if (serialOpen)
        return usbTitle
    if (machineStat === "Unknown")
        return ""
    const entry = (discovered || []).find(e => e.ipAddress === address)
    const name = (entry ? (entry.friendlyName || entry.hostname) : "") || modelName || ""
    return name && name !== address ? name + " \u2014 " + address : address
}
