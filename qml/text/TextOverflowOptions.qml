// The choices of the Text view's overflow menu: what a text does when it
// doesn't fit its area, by the engine's overflow code.
pragma Singleton

import QtQuick

QtObject {
    readonly property var labels: ["Do not scale text", "Hide overflowing text", "Scale text down only",
        "Scale text to fit", "Use multiple pages"]
    // Flowing over several pages needs one document; a file batch has many.
    readonly property int multiplePagesCode: 4

    // The menu label of an overflow code; empty for a code without one.
    function labelFor(code) {
        return Number.isInteger(code) && code >= 0 && code < labels.length ? labels[code] : "";
    }

    // The codes the menu offers, in menu order.
    function codesFor(fileBatchOpen) {
        const codes = [];
        for (let code = 0; code < labels.length; ++code) {
            if (code !== multiplePagesCode || !fileBatchOpen)
                codes.push(code);
        }
        return codes;
    }
}
