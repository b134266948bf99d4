.pragma library

// Colours as the backend stores them: upper-case "#RRGGBB".
function hex(color) {
    const channel = value => {
        const text = Math.round(Math.max(0, Math.min(1, value)) * 255).toString(16)
        return text.length < 2 ? "0" + text : text
    }
    return ("#" + channel(color.r) + channel(color.g) + channel(color.b)).toUpperCase()
}

// A bright colour for a new palette entry: hues a golden-ratio step from a
// random start spread well, saturation and value stay vivid.
function randomVibrant(random) {
    const hue = (random() + 0.618033988749895) % 1
    const saturation = 0.7 + random() * 0.25
    const value = 0.8 + random() * 0.2
    return hex(Qt.hsva(hue, saturation, value, 1))
}
