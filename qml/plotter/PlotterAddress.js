.pragma library

// A plotter address the user typed: an IPv4 address or a host name. It goes
// into the link's URLs, so anything else (ports, paths, spaces) is refused.

function trimmed(text) {
    return String(text).trim()
}

function isIPv4(text) {
    const parts = text.split(".")
    return parts.length === 4 && parts.every(part => /^\d{1,3}$/.test(part) && Number(part) <= 255)
}

function isHostName(text) {
    if (text.length > 253 || /^[\d.]+$/.test(text))
        return false
    return text.split(".").every(label => /^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$/.test(label))
}

// Why the text is not an address to connect to; empty when it is one.
function problem(text) {
    const address = trimmed(text)
    if (address.length === 0)
        return qsTr("Enter your plotter's IP address.")
    if (address === "0.0.0.0" || !(isIPv4(address) || isHostName(address)))
        return qsTr("Enter an address like 192.168.1.100 or myplotter.local.")
    return ""
}
