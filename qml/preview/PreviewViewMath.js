.pragma library

// The preview area's arithmetic: fitting the paper, zoom and pan, the render
// oversampling, artwork drags and the margin lines. Plain functions over
// numbers, so the rules can be tested without a window.

var minZoom = 0.1
var maxZoom = 10.0
var zoomStep = 1.1
// Beyond this many device pixels the framebuffer stops growing.
var maxFramebufferPixels = 8192
var eggTextureWidth = 4096
var pileTiltDeg = 1.5
var maxMarginPercent = 0.475
var minDrawspacePercent = 0.05

function clampZoom(scale) {
    return Math.max(minZoom, Math.min(maxZoom, scale))
}

// One axis of the pan limits: a paper larger than the viewport leaves no gap
// at its edges; a smaller one stays inside.
function clampAxis(offset, paperOrigin, paperSize, scale, viewport) {
    if (viewport <= 0 || paperSize <= 0)
        return offset
    const size = paperSize * scale
    const origin = paperOrigin * scale
    const low = size >= viewport ? viewport - origin - size : -origin
    const high = size >= viewport ? -origin : viewport - origin - size
    return Math.max(low, Math.min(high, offset))
}

// view: {scale, offsetX, offsetY}; paper: {x, y, width, height} in unzoomed
// view pixels; viewport: {width, height}.
function clampView(view, paper, viewport) {
    return {
        scale: view.scale,
        offsetX: clampAxis(view.offsetX, paper.x, paper.width, view.scale, viewport.width),
        offsetY: clampAxis(view.offsetY, paper.y, paper.height, view.scale, viewport.height)
    }
}

// Zooms by `factor` about (px, py), keeping the content point there in
// place; null when the limits leave the scale as it was.
function zoomAbout(view, px, py, factor, paper, viewport) {
    const scale = clampZoom(view.scale * factor)
    if (scale === view.scale)
        return null
    return clampView({
        scale: scale,
        offsetX: px - (px - view.offsetX) / view.scale * scale,
        offsetY: py - (py - view.offsetY) / view.scale * scale
    }, paper, viewport)
}

// The paper in the preview rectangle P. With the machine picture the picture
// is fitted and the paper placed at its indents; otherwise room is left for
// the tilted sheets of a pile. Lengths in millimetres, results in pixels.
function fitPaper(viewportWidth, viewportHeight, paperXmm, paperYmm, machine) {
    const width = Math.max(paperXmm, 1)
    const height = Math.max(paperYmm, 1)
    if (machine && machine.showPicture && machine.pictureWidth > 0 && machine.pictureHeight > 0) {
        const k = Math.min(viewportWidth / machine.pictureWidth, viewportHeight / machine.pictureHeight)
        const top = machine.useTopIndent ? machine.bottomIndent
                                         : machine.pictureHeight - paperYmm - machine.bottomIndent
        return {
            scale: k,
            x: machine.leftIndent * k,
            y: top * k,
            pictureWidth: machine.pictureWidth * k,
            pictureHeight: machine.pictureHeight * k
        }
    }
    const b = Math.min(viewportWidth / width, viewportHeight / height)
    const tilt = Math.sin(pileTiltDeg * Math.PI / 180)
    const allowX = paperYmm * b * tilt + 12
    const allowY = paperXmm * b * tilt + 12
    const s = Math.max(0, Math.min((viewportWidth - allowX) / width, (viewportHeight - allowY) / height))
    return { scale: s, x: allowX / 2, y: allowY / 2, pictureWidth: 0, pictureHeight: 0 }
}

// The oversampling that keeps a zoomed view sharp without passing the
// framebuffer limit; `paperPx` is the paper's larger side in view pixels.
function maxRenderScale(paperPx, devicePixelRatio) {
    const device = paperPx * devicePixelRatio
    if (!(device > 0) || !isFinite(device))
        return 8
    return Math.max(1, maxFramebufferPixels / device)
}

function targetRenderScale(viewScale, maximum) {
    return Math.max(1, Math.min(viewScale, maximum))
}

// The renderer's own scale: the 3D view's texture wants 4096 pixels across.
function rendererScale(activeScale, eggMode, paperWidthPx) {
    if (!eggMode || paperWidthPx <= 0)
        return activeScale
    return Math.max(eggTextureWidth / paperWidthPx, activeScale)
}

function thinLineScale(rendererScaleValue, activeScale) {
    return rendererScaleValue / Math.max(activeScale, 1)
}

// A drag of the artwork in unzoomed paper pixels, in millimetres; y grows
// upward on the paper.
function dragToMM(dxPx, dyPx, pxPerMM) {
    if (pxPerMM <= 0)
        return { x: 0, y: 0 }
    return { x: dxPx / pxPerMM, y: -dyPx / pxPerMM }
}

// The margins and limits below use
//   p: {width, height} paper in mm,
//   m: {left, right, top, bottom} margins in mm (the settings),
//   mins: {left, right, top, bottom} the machine's minimums in mm.

function linkedLimit(p) {
    return Math.min(p.width, p.height) * maxMarginPercent
}

// Where a margin line lies in paper pixels at s pixels per millimetre: the
// right and bottom lines sit one unit inside the boundary.
function linePosition(side, p, m, s) {
    switch (side) {
    case "left": return m.left * s
    case "top": return m.top * s
    case "right": return p.width * s - m.right * s - 1
    case "bottom": return p.height * s - m.bottom * s - 1
    }
    return 0
}

// The range a line may be dragged in, as line positions in millimetres from
// the paper's left or top edge.
function lineLimitsMM(side, linked, p, m, mins) {
    const limit = linkedLimit(p)
    switch (side) {
    case "left":
        return { low: mins.left, high: linked ? limit : p.width - m.right - p.width * minDrawspacePercent }
    case "top":
        return { low: mins.top, high: linked ? limit : p.height - m.bottom - p.height * minDrawspacePercent }
    case "right":
        return { low: linked ? p.width - limit : m.left + p.width * minDrawspacePercent, high: p.width - mins.right }
    case "bottom":
        return { low: linked ? p.height - limit : m.top + p.height * minDrawspacePercent, high: p.height - mins.bottom }
    }
    return { low: 0, high: 0 }
}

// The same range as line positions in paper pixels.
function lineLimitsPx(side, linked, p, m, mins, s) {
    const mm = lineLimitsMM(side, linked, p, m, mins)
    const inset = side === "right" || side === "bottom" ? 1 : 0
    return { low: mm.low * s - inset, high: Math.max(mm.low, mm.high) * s - inset }
}

// The margin a line position stands for, held at the side's minimum and
// never below 0.
function marginAt(side, position, p, s, minimum) {
    if (s <= 0)
        return minimum
    let value
    if (side === "left" || side === "top")
        value = position / s
    else
        value = (side === "right" ? p.width : p.height) - (position + 1) / s
    return Math.max(0, Math.max(value, minimum))
}

// A new paper size keeps the margins inside it: linked margins fall to the
// linked limit; unlinked pairs are scaled together to leave the drawing
// space. Returns the margins to write, or null when nothing changes.
function marginsForPaper(linked, p, m) {
    if (linked) {
        const limit = linkedLimit(p)
        if (m.left <= limit)
            return null
        return { left: limit, right: limit, top: limit, bottom: limit }
    }
    // A pair whose sum passes the bound shrinks in proportion to meet it.
    const fitPair = (a, b, bound) => a + b > bound && a + b > 0 ? [a * bound / (a + b), b * bound / (a + b)] : null
    const x = fitPair(m.left, m.right, p.width * (1 - minDrawspacePercent))
    const y = fitPair(m.top, m.bottom, p.height * (1 - minDrawspacePercent))
    if (!x && !y)
        return null
    return {
        left: x ? x[0] : m.left,
        right: x ? x[1] : m.right,
        top: y ? y[0] : m.top,
        bottom: y ? y[1] : m.bottom
    }
}

// The paper canvas's share of the column in the 3D egg mode.
function eggCanvasHeight(availableHeight, columnWidth, paperXmm, paperYmm) {
    const fit = columnWidth * paperYmm / Math.max(paperXmm, 1) + 60
    return Math.max(0.3 * availableHeight, Math.min(fit, 0.5 * availableHeight))
}

// "#rrggbb" from a colour's channels (0 to 1).
function colourText(r, g, b) {
    const hex = v => {
        const text = Math.round(Math.max(0, Math.min(1, v)) * 255).toString(16)
        return text.length < 2 ? "0" + text : text
    }
    return "#" + hex(r) + hex(g) + hex(b)
}

// The fallback grid's lines in millimetres: vertical ones from the left
// edge, horizontal ones from the top (whole intervals above the bottom edge,
// or about the centre line for the egg machine).
function gridLines(widthMM, heightMM, interval, centred) {
    const vertical = []
    const horizontal = []
    if (interval <= 0 || widthMM <= 0 || heightMM <= 0)
        return { vertical: vertical, horizontal: horizontal }
    for (let x = interval; x < widthMM - 0.01 && vertical.length < 1000; x += interval)
        vertical.push(x)
    if (centred) {
        const mid = heightMM / 2
        horizontal.push(mid)
        for (let d = interval; mid - d > 0.01 && horizontal.length < 1000; d += interval)
            horizontal.push(mid - d, mid + d)
    } else {
        for (let y = heightMM - interval; y > 0.01 && horizontal.length < 1000; y -= interval)
            horizontal.push(y)
    }
    return { vertical: vertical, horizontal: horizontal }
}
