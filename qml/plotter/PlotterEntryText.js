.pragma library

// One found plotter as a row shows it: its friendly name (else its host
// name), two spaces and its address in parentheses.
function rowText(entry) {
    const name = entry.friendlyName ? entry.friendlyName : entry.hostname
    return name + "  (" + entry.ipAddress + ")"
}
