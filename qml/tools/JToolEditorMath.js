.pragma library

// The tool form's arithmetic: units, bounds, labels and change rows. Plain
// functions over plain values, so the form and its tests share them.

// An edit copy holds this for a setting its toolset's tools differ in.
const variousMarker = -999999;

function isVariousNumber(value) {
    return typeof value === "number" && value < -999000;
}

// Kinds of numeric field: how the stored value (mm, mm/min, mm/s²) is shown.
// "plain" and "count" are shown as stored.
function toDisplay(kind, value, unitsInMM) {
    if (kind === "length" || kind === "speed" || kind === "accel")
        return unitsInMM ? value : value / 25.4;
    if (kind === "distance")
        return unitsInMM ? value / 1000 : value / 25.4;
    return value;
}

function toStored(kind, value, unitsInMM) {
    if (kind === "length" || kind === "speed" || kind === "accel")
        return unitsInMM ? value : value * 25.4;
    if (kind === "distance")
        return unitsInMM ? value * 1000 : value * 25.4;
    return value;
}

function decimals(kind, unitsInMM) {
    switch (kind) {
    case "length":
        return unitsInMM ? 2 : 3;
    case "speed":
    case "accel":
        return unitsInMM ? 0 : 1;
    case "distance":
        return unitsInMM ? 3 : 1;
    case "count":
        return 0;
    default:
        return 1;
    }
}

function unitText(kind, unitsInMM) {
    switch (kind) {
    case "length":
        return unitsInMM ? "mm" : "in";
    case "speed":
        return unitsInMM ? "mm/min" : "in/min";
    case "accel":
        return unitsInMM ? "mm/s²" : "in/s²";
    case "distance":
        return unitsInMM ? "m" : "in";
    case "angle":
        return "°";
    default:
        return "";
    }
}

function formatNumber(kind, value, unitsInMM) {
    if (isVariousNumber(value))
        return "";
    return Number(toDisplay(kind, value, unitsInMM)).toFixed(decimals(kind, unitsInMM));
}

// The typed text as a stored value, or null when it is no number. Accepts
// a comma as the decimal mark.
function parseTyped(kind, text, unitsInMM) {
    const trimmed = String(text).trim().replace(",", ".");
    if (trimmed.length === 0 || !/^[-+]?(\d+\.?\d*|\.\d+)$/.test(trimmed))
        return null;
    const stored = toStored(kind, Number(trimmed), unitsInMM);
    return kind === "count" || kind === "accel" ? Math.round(stored) : stored;
}

// Inside the range, up to half a step of the shown precision: a value the
// field itself showed at its bound must be accepted again.
function inRange(kind, stored, min, max, unitsInMM) {
    const slack = toStored(kind, 0.5 * Math.pow(10, -decimals(kind, unitsInMM)), unitsInMM);
    return stored >= min - slack && stored <= max + slack;
}

// The motion limits of the machine, in stored units.
function motionBounds(machine) {
    if (!machine)
        return {"xyFeed": Infinity, "xyAccel": Infinity, "zFeed": Infinity, "zAccel": Infinity};
    return {
        "xyFeed": Math.min(machine.motionAxis1SpeedMax, machine.motionAxis2SpeedMax),
        "xyAccel": Math.min(machine.motionAxis1AccelMax, machine.motionAxis2AccelMax),
        "zFeed": machine.zSpeedMax,
        "zAccel": machine.zAccelMax
    };
}

// The machine's names for the XY settings, from the letters of its two
// drawing axes ("XY", "AB", ...).
function axisLabel(key, letters) {
    switch (key) {
    case "xyFeedrate":
        return letters + " Feedrate";
    case "xAccel":
        return letters[0] + " Acceleration";
    case "yAccel":
        return letters[1] + " Acceleration";
    }
    return "";
}

// One field sets both XY accelerations: "X/Y Acceleration" on most machines.
function xyAccelLabel(letters) {
    return letters[0] + "/" + letters[1] + " Acceleration";
}

// The setting a written property counts as in the toolset's various map.
const variousKeyOf = {
    "displayPenUpHeight": "penUpHeight",
    "displayPenDownHeight": "drawDepth",
    "displaySetupHeight": "setupBlockHeight",
    "displayWaterHeight": "waterDishZOffset",
    "displayPaintHeight": "paintPanZOffset",
    "userCanvasZ": "zOffset",
    "displayPrimeZ": "primeCustomZ",
    "displayPreRefillZ": "preRefillCustomZ",
    "displayRefillZ": "refillCustomZ",
    "displayPostRefillZ": "postRefillCustomZ"
};

function variousKey(property) {
    return variousKeyOf[property] || property;
}

// The various map once the user set a property: the setting is no longer
// various, so saving writes it to every tool. A new object, for bindings.
function withoutVarious(various, property) {
    const key = variousKey(property);
    const next = Object.assign({}, various);
    delete next[key];
    if (key === "xAccel" || key === "yAccel") {
        delete next["xAccel"];
        delete next["yAccel"];
    }
    return next;
}

// The confirmation rows: the tool form shows the name above the list.
function confirmationRows(changes, toolsetMode) {
    const rows = Array.from(changes || []);
    return toolsetMode ? rows : rows.filter(row => row.settingName !== "Tool Name");
}

// A swatch colour for the "Color" row's old or new side, or null.
function rowSwatch(row, side) {
    if (!row || row.settingName !== "Color")
        return null;
    const r = row[side + "ColorR"], g = row[side + "ColorG"], b = row[side + "ColorB"], a = row[side + "ColorA"];
    if (r === undefined || r < 0)
        return null;
    return Qt.rgba(r / 255, g / 255, b / 255, a / 255);
}
