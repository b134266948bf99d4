.pragma library

// The arithmetic of the preview ruler: units, tick intervals, subdivisions,
// labels and the grid interval that the preview's grids share. Positions are
// in ruler pixels, values in the ruler's units (degrees, millimetres or
// inches); degrees count one for one as millimetres of the paper.

const MM_PER_INCH = 25.4;
// An assumed label width of 25 pixels plus 8 of air.
const MIN_LABEL_SPACING = 33;
const MAX_TICKS = 10000;

const MAJOR_CANDIDATES = {
    "deg": [90, 45, 30, 15, 10, 5],
    "mm": [1000, 500, 200, 100, 50, 25, 20, 10, 5, 2, 1],
    "in": [24, 12, 6, 5, 2, 1, 0.5]
};

// Subdivisions of one major interval, tried in order: the first whose
// divided spacing reaches the minimum is taken.
const SIXTHS = {parts: 6, min: 3};
const THIRDS = {parts: 3, min: 5};
const HALF = {parts: 2, min: 8};
const SUBDIVISIONS = {
    "deg": {90: [SIXTHS, THIRDS, HALF], 45: [SIXTHS, THIRDS, HALF], 30: [SIXTHS, THIRDS, HALF]},
    "mm": {
        1000: [{parts: 10, min: 3}, HALF],
        500: [{parts: 5, min: 3}, HALF],
        200: [{parts: 4, min: 3}, HALF],
        100: [{parts: 10, min: 2}, {parts: 4, min: 3}, HALF],
        50: [{parts: 5, min: 2}, HALF],
        25: [{parts: 5, min: 2}],
        20: [{parts: 4, min: 2}, HALF],
        10: [{parts: 10, min: 2}, HALF],
        5: [{parts: 5, min: 2}],
        2: [HALF],
        1: [HALF]
    },
    "in": {
        24: [{parts: 12, min: 3}, {parts: 4, min: 5}, HALF],
        12: [{parts: 12, min: 3}, {parts: 4, min: 5}, HALF],
        6: [SIXTHS, THIRDS, HALF],
        5: [{parts: 5, min: 3}, HALF],
        2: [{parts: 4, min: 3}, HALF],
        1: [{parts: 4, min: 3}, HALF],
        0.5: [HALF]
    }
};

// "deg" where the machine's rulers are in degrees, else "mm" or "in".
function unitKind(inDegrees, useMetricUnits) {
    if (inDegrees)
        return "deg";
    return useMetricUnits ? "mm" : "in";
}

function toMM(value, kind) {
    return kind === "in" ? value * MM_PER_INCH : value;
}

function paperWidthInUnits(paperWidthMM, kind) {
    if (kind === "in")
        return Math.round(paperWidthMM / MM_PER_INCH * 100) / 100;
    return Math.round(paperWidthMM);
}

// The millimetres seen across the ruler; the whole paper while the view has no size.
function visibleRangeMM(paperWidthMM, pixelsPerMM, viewScale, viewOffsetX, viewportWidth) {
    const e = pixelsPerMM * viewScale;
    if (viewportWidth > 0 && e > 0)
        return {start: -viewOffsetX / e, end: (viewportWidth - viewOffsetX) / e};
    return {start: 0, end: paperWidthMM};
}

function majorInterval(kind, visibleWidthUnits, paperWidthUnits) {
    let width = visibleWidthUnits;
    if (!(width > 0))
        width = paperWidthUnits;
    if (!(width > 0))
        return 10;
    const candidates = MAJOR_CANDIDATES[kind];
    for (const candidate of candidates) {
        const count = Math.floor(width / candidate) + 1;
        if (count >= 3 && count <= 12)
            return candidate;
    }
    return candidates[candidates.length - 1];
}

// {offsets, hasMedium}: the minor ticks as fractions of the major interval,
// for a major spacing of spacingPx pixels.
function minorScheme(kind, interval, spacingPx) {
    const rules = (SUBDIVISIONS[kind] || {})[interval] || [];
    for (const rule of rules) {
        if (spacingPx / rule.parts >= rule.min) {
            const offsets = [];
            for (let i = 1; i < rule.parts; ++i)
                offsets.push(i / rule.parts);
            return {offsets: offsets, hasMedium: offsets.some(o => Math.abs(o - 0.5) < 0.001)};
        }
    }
    return {offsets: [], hasMedium: false};
}

// Major tick values covering [startUnits, endUnits].
function majorTickValues(startUnits, endUnits, interval) {
    const values = [];
    const first = Math.floor(startUnits / interval) * interval;
    const last = Math.ceil(endUnits / interval) * interval + 0.001;
    for (let v = first; v <= last && values.length < MAX_TICKS; v = first + values.length * interval)
        values.push(v);
    return values;
}

function labelText(value, kind, paperWidthUnits) {
    if (kind === "deg")
        return Math.round(value - paperWidthUnits / 2) + "\u00b0";
    if (Math.abs(value - Math.round(value)) < 0.01)
        return String(Math.round(value));
    return value.toFixed(1);
}

// The ticks that carry labels, as {value, x}, sorted by position.
function labelledTicks(ticks, hasMedium) {
    if (ticks.length === 0)
        return [];
    const last = ticks[ticks.length - 1];
    if (ticks.length === 1 || last.x - ticks[0].x < MIN_LABEL_SPACING)
        return [last];
    const spacing = ticks[1].x - ticks[0].x;
    let stride = 1;
    while (spacing * stride < MIN_LABEL_SPACING && stride < ticks.length)
        ++stride;
    const labels = [];
    for (let i = 0; i < ticks.length - 1; i += stride)
        labels.push(ticks[i]);
    if (last.x - labels[labels.length - 1].x >= MIN_LABEL_SPACING)
        labels.push(last);
    if (!hasMedium)
        return labels;
    const withMidpoints = labels.slice();
    for (let i = 1; i < labels.length; ++i) {
        const a = labels[i - 1], b = labels[i];
        if (b.x - a.x >= 2 * MIN_LABEL_SPACING)
            withMidpoints.push({value: (a.value + b.value) / 2, x: (a.x + b.x) / 2});
    }
    return withMidpoints.sort((a, b) => a.x - b.x);
}

// The grid interval in millimetres: the ruler division (major, medium or
// minor) that puts the count of lines across the paper nearest to ten.
function gridIntervalMM(kind, paperWidthUnits, interval, scheme) {
    if (!(paperWidthUnits > 0) || !(interval > 0))
        return 100;
    const majorCount = Math.floor(paperWidthUnits / interval) + 1;
    const mediumCount = scheme.hasMedium ? 2 * majorCount - 1 : majorCount;
    const minorCount = majorCount + (majorCount - 1) * scheme.offsets.length;
    // In order of preference, so a tie keeps the earlier one.
    const choices = [
        {count: majorCount, step: interval},
        {count: mediumCount, step: interval / 2},
        {count: minorCount, step: scheme.offsets.length > 0 ? interval * scheme.offsets[0] : interval}
    ];
    let best = choices[0];
    for (const choice of choices) {
        if (Math.abs(choice.count - 10) < Math.abs(best.count - 10))
            best = choice;
    }
    return toMM(best.step, kind);
}

// Everything the ruler draws, from its inputs (see HorizontalRuler.qml).
function layout(input) {
    const kind = unitKind(input.inDegrees, input.useMetricUnits);
    const paperMM = Math.max(1, input.paperWidthMM);
    const paperUnits = paperWidthInUnits(paperMM, kind);
    const e = input.pixelsPerMM * input.viewScale;
    const range = visibleRangeMM(paperMM, input.pixelsPerMM, input.viewScale, input.viewOffsetX, input.viewportWidth);
    const perUnit = toMM(1, kind);
    const start = range.start / perUnit, end = range.end / perUnit;
    const interval = majorInterval(kind, end - start, paperUnits);
    const spacing = toMM(interval, kind) * e;
    const scheme = minorScheme(kind, interval, spacing);
    const xOf = value => toMM(value, kind) * e + input.viewOffsetX;
    const width = input.viewportWidth;

    const ticks = majorTickValues(start, end, interval).map(v => ({value: v, x: xOf(v)}));
    const majorX = ticks.map(t => t.x).filter(x => x >= -2 && x <= width + 2);
    const minor = [];
    for (const tick of ticks) {
        for (const offset of scheme.offsets) {
            const x = xOf(tick.value + interval * offset);
            if (x >= -1 && x <= width + 1)
                minor.push({x: x, medium: Math.abs(offset - 0.5) < 0.001});
        }
    }
    const labels = labelledTicks(ticks, scheme.hasMedium).map(t => ({x: t.x, text: labelText(t.value, kind, paperUnits)}));

    return {
        kind: kind,
        paperWidthUnits: paperUnits,
        majorInterval: interval,
        scheme: scheme,
        majorX: majorX,
        minor: minor,
        labels: labels,
        gridIntervalMM: gridIntervalMM(kind, paperUnits, interval, scheme)
    };
}
