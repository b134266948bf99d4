.pragma library

// The palette panels' geometry and texts, kept free of items so tests call
// them without a window. Lengths are millimetres of the palette's frame.

var cellMargin = 2.0;
var columnMargin = 4.0;
var edgeMargin = 3.0;
var cornerRadius = 3.0;
var wellPadding = 20.0;
// Two positions this close are the same column or row.
var sameLine = 0.01;
var maxBands = 4;
var bandFallback = "#808080";

// The overlay draws where the palette's own SVG preview puts its wells.
var previewPadding = 20;
var previewWellRadius = 10;
var physicalWellInset = 8;

// Distinct values, ascending; a value within `sameLine` of the current
// group's first value joins that group.
function distinctSorted(values) {
    const sorted = values.slice().sort((a, b) => a - b);
    const groups = [];
    for (const value of sorted) {
        if (groups.length === 0 || value - groups[groups.length - 1] > sameLine)
            groups.push(value);
    }
    return groups;
}

function groupOf(groups, value) {
    for (let i = 0; i < groups.length; ++i) {
        if (Math.abs(value - groups[i]) <= sameLine)
            return i;
    }
    return -1;
}

// A palette's wells as [{x, y}] in location order (number = index + 1).
function wellsOf(palette) {
    const list = [];
    const count = palette ? palette.locationCount : 0;
    for (let i = 0; i < count; ++i)
        list.push({
            "x": palette.getLocationX(i),
            "y": palette.getLocationY(i)
        });
    return list;
}

// What each well is used for by the selected toolset, from the library.
function rolesOf(library, palette) {
    return palette && library ? library.getPaletteLocationRoles("" + palette.uuid(), palette.locationCount) : [];
}

// The role of a well the library has not described (yet).
function unassignedRole(index) {
    return {
        "locationNumber": index + 1,
        "state": "unassigned",
        "refillTools": [],
        "waterRoles": []
    };
}

// wells: [{x, y}] in location order (location number = index + 1).
function extentOf(wells) {
    const xs = wells.map(w => w.x);
    const ys = wells.map(w => w.y);
    return {
        "minX": Math.min.apply(null, xs),
        "maxX": Math.max.apply(null, xs),
        "minY": Math.min.apply(null, ys),
        "maxY": Math.max.apply(null, ys)
    };
}

function hasPhysicalSize(realWidth, realHeight) {
    return realWidth > 0 && realHeight > 0;
}

// The generated map: the document box and one cell per well, inset by the
// cell margin, with Y growing upwards as in the palette's frame.
function mapLayout(wells, realWidth, realHeight) {
    if (!wells || wells.length === 0)
        return null;
    const extent = extentOf(wells);
    const physical = hasPhysicalSize(realWidth, realHeight);
    const doc = physical ? {
        "x": 0,
        "y": 0,
        "width": realWidth,
        "height": realHeight
    } : {
        "x": extent.minX - wellPadding,
        "y": extent.minY - wellPadding,
        "width": extent.maxX - extent.minX + 2 * wellPadding,
        "height": extent.maxY - extent.minY + 2 * wellPadding
    };
    const left = doc.x + edgeMargin;
    const bottom = doc.y + edgeMargin;
    const innerWidth = doc.width - 2 * edgeMargin;
    const innerHeight = doc.height - 2 * edgeMargin;

    const columns = distinctSorted(wells.map(w => w.x));
    const rowsOfColumn = columns.map(column => distinctSorted(wells.filter(w => Math.abs(w.x - column) <= sameLine)
                                                                   .map(w => w.y)));
    const cellWidth = (innerWidth - (columns.length - 1) * columnMargin) / columns.length;
    const cells = wells.map((well, index) => {
        const column = groupOf(columns, well.x);
        const rows = rowsOfColumn[column];
        const row = groupOf(rows, well.y);
        const cellHeight = innerHeight / rows.length;
        return {
            "number": index + 1,
            "column": column,
            "row": row,
            "x": left + column * (cellWidth + columnMargin) + cellMargin,
            "y": bottom + row * cellHeight + cellMargin,
            "width": cellWidth - 2 * cellMargin,
            "height": cellHeight - 2 * cellMargin
        };
    });
    return {
        "doc": doc,
        "columnCount": columns.length,
        "cells": cells,
        "showBackground": extent.maxX > extent.minX && extent.maxY > extent.minY
    };
}

// Uniform scale that fits a document into an area, centred.
function fit(docWidth, docHeight, areaWidth, areaHeight) {
    if (docWidth <= 0 || docHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return {
            "scale": 0,
            "x": 0,
            "y": 0
        };
    const scale = Math.min(areaWidth / docWidth, areaHeight / docHeight);
    return {
        "scale": scale,
        "x": (areaWidth - docWidth * scale) / 2,
        "y": (areaHeight - docHeight * scale) / 2
    };
}

// A document rectangle (Y up) in view pixels (Y down), with the largest Y at
// the top.
function toView(rect, doc, placement) {
    const top = doc.y + doc.height;
    return {
        "x": placement.x + (rect.x - doc.x) * placement.scale,
        "y": placement.y + (top - (rect.y + rect.height)) * placement.scale,
        "width": rect.width * placement.scale,
        "height": rect.height * placement.scale
    };
}

// Marker centres over the palette's picture, in its document units (Y down),
// and the document's size.
function overlayLayout(wells, realWidth, realHeight) {
    if (!wells || wells.length === 0)
        return null;
    const e = extentOf(wells);
    if (hasPhysicalSize(realWidth, realHeight)) {
        const left = Math.max(0, (realWidth - (e.maxX - e.minX + 2 * physicalWellInset)) / 2);
        const top = Math.max(0, (realHeight - (e.maxY - e.minY + 2 * physicalWellInset)) / 2);
        return {
            "width": realWidth,
            "height": realHeight,
            "points": wells.map(w => ({
                        "x": w.x - e.minX + physicalWellInset + left,
                        "y": e.maxY - w.y + physicalWellInset + top
                    }))
        };
    }
    const inset = previewPadding + previewWellRadius;
    return {
        "width": e.maxX - e.minX + 2 * inset,
        "height": e.maxY - e.minY + 2 * inset,
        "points": wells.map(w => ({
                    "x": w.x - e.minX + inset,
                    "y": e.maxY - w.y + inset
                }))
    };
}

// Puts values into %1, %2, … in one pass, so a tool name holding "%2" stays
// as it is.
function fill(template, values) {
    return template.replace(/%(\d)/g, (match, digit) => {
        const value = values[Number(digit) - 1];
        return value === undefined ? match : "" + value;
    });
}

// --- One well cell ---------------------------------------------------------

function bandColors(refillTools) {
    return (refillTools || []).slice(0, maxBands).map(tool => tool.colorHex ? tool.colorHex : bandFallback);
}

function markerSize(width, height) {
    return Math.max(3, 0.28 * Math.min(width, height));
}

function labelPixelSize(width, height, labelScale) {
    return Math.max(6, Math.min(width, height) * labelScale);
}

var waterRoleWordOf = {
    "prime": "priming/washing",
    "preRefill": "pre-refill",
    "postRefill": "post-refill"
};

function waterRoleWords(roles) {
    const words = (roles || []).map(role => waterRoleWordOf[role] || role);
    if (words.length === 0)
        return "water";
    if (words.length <= 2)
        return words.join(" and ");
    return words.slice(0, -1).join(", ") + ", and " + words[words.length - 1];
}

// The hover text of a well. `tool` is null or the selected tool as
// {name, isCustom, primes, preRefills, postRefills}, the last three saying
// whether it uses this well for that action. Returns {text, warning}.
function hoverText(role, tool) {
    const number = role.locationNumber;
    const names = (role.refillTools || []).map(t => t.name || "");
    if ((role.state === "paint" || role.state === "shared") && names.length > 0) {
        if (names.length === 1)
            return {
                "text": fill("Location %1 — %2 refills here.", [number, names[0]]),
                "warning": false
            };
        if (names.length === 2)
            return {
                "text": fill("Location %1 — %2 and %3 both refill here. Two tools will dip in the same well.", [number, names[0], names[1]]),
                "warning": true
            };
        return {
            "text": fill("Location %1 — %2 tools refill here: %3. They will all dip in the same well.", [number, names.length, names.join(", ")]),
            "warning": true
        };
    }
    if (role.state === "water") {
        if (tool && tool.primes)
            return {
                "text": fill("Location %1 — %2 primes/washes here (water).", [number, tool.name]),
                "warning": false
            };
        if (tool && tool.preRefills)
            return {
                "text": fill("Location %1 — pre-refill dip for %2 (water).", [number, tool.name]),
                "warning": false
            };
        if (tool && tool.postRefills)
            return {
                "text": fill("Location %1 — post-refill dip for %2 (water).", [number, tool.name]),
                "warning": false
            };
        return {
            "text": fill("Location %1 — used for %2 (water) by another tool.", [number, waterRoleWords(role.waterRoles)]),
            "warning": false
        };
    }
    if (tool && !tool.isCustom)
        return {
            "text": fill("Location %1 — unassigned. Changes to a preset tool last until you close Vantor. To keep them, use the three-dot menu and select \"Copy to\" to make an editable copy.", [number]),
            "warning": true
        };
    if (tool)
        return {
            "text": fill("Location %1 — unassigned. Click to use it for %2.", [number, tool.name]),
            "warning": false
        };
    return {
        "text": fill("Location %1 — unassigned. No tool dips here. Assign tools in the Tools tab.", [number]),
        "warning": false
    };
}
