.pragma library

// The tool assignment panel's arithmetic and texts, kept free of items so
// tests call them without a window.

var rowHeight = 44;
// A press on a key's name becomes a drag past this distance.
var dragThreshold = 5;
// The chooser's text for a key that is not plotted.
var skipText = "None; skip this task";
var nullUuidText = "{00000000-0000-0000-0000-000000000000}";

// 0 colours, 1 layers, 2 groups; anything else reads as colours.
function groupingIndex(grouping) {
    return grouping === 1 || grouping === 2 ? grouping : 0;
}

function keyColumnTitle(grouping) {
    return ["Color in SVG:", "Layer in SVG:", "Group in SVG:"][groupingIndex(grouping)];
}

function keyColumnTooltip(grouping) {
    return ["Color", "Layer", "Group"][groupingIndex(grouping)] + " assigned in loaded SVG file";
}

function itemWord(grouping) {
    return ["Colors", "Layers", "Groups"][groupingIndex(grouping)];
}

function itemNoun(grouping) {
    return ["color", "layer", "group"][groupingIndex(grouping)];
}

function chooserTooltip(grouping) {
    return "Select which Tool to use for this %1.\nSet to 'None; skip this task' to skip plotting.".arg(itemNoun(grouping));
}

function footerText(grouping) {
    const word = itemWord(grouping);
    return word + " plot in the order shown, top to bottom.\nTo re-order items, drag them with the handle on the left.\n"
            + word + " assigned together with the same tool plot together.";
}

// A tool's location numbers for one macro action, or "None".
function locationList(numbers) {
    return numbers && numbers.length > 0 ? Array.from(numbers).join(", ") : "None";
}

// The stored keys still on the page, in stored order, then every other
// current key in page order.
function mergedOrder(stored, current) {
    const merged = [];
    for (const key of stored) {
        if (current.indexOf(key) >= 0 && merged.indexOf(key) < 0)
            merged.push(key);
    }
    for (const key of current) {
        if (merged.indexOf(key) < 0)
            merged.push(key);
    }
    return merged;
}

// Where a row dropped at `y` (list coordinates, before scrolling) would go:
// a gap between rows, 0 … rowCount.
function insertionIndex(y, scroll, rowCount) {
    const position = y + scroll;
    let index = Math.floor(position / rowHeight);
    if (position - index * rowHeight > rowHeight / 2)
        index += 1;
    return Math.max(0, Math.min(rowCount, index));
}

// The 3-pixel insertion line is centred on the gap.
function insertionLineY(index) {
    return index * rowHeight - 1.5;
}

// The row the dragged one ends on: the gap below the source is one place up
// once the source has left its own.
function dropDestination(insertion, source) {
    return insertion > source ? insertion - 1 : insertion;
}

// Whether a drop from `source` at `insertion` moves anything.
function dropMoves(insertion, source, rowCount) {
    const destination = dropDestination(insertion, source);
    return destination !== source && destination >= 0 && destination < rowCount;
}

function pastDragThreshold(pressX, pressY, x, y) {
    return Math.hypot(x - pressX, y - pressY) > dragThreshold;
}

// Chooser entry of a tool: entry 0 is the skip entry, entry n + 1 the tool at
// row n. -1 when the text names no tool of the list (or the null UUID).
function entryForToolId(toolIds, idText) {
    if (!idText || idText.toLowerCase() === nullUuidText)
        return -1;
    const wanted = idText.toLowerCase();
    for (let row = 0; row < toolIds.length; ++row) {
        if (("" + toolIds[row]).toLowerCase() === wanted)
            return row + 1;
    }
    return -1;
}

// The swatch colour of a tool colour whose channels and alpha run 0-255.
function swatchColor(color) {
    if (!color)
        return "transparent";
    return "" + Qt.rgba(color.a / 255, color.b / 255, color.c / 255, color.alpha / 255);
}
