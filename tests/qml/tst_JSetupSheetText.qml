import QtQuick
import QtTest
import "../../qml/document/JSetupSheetText.js" as SheetText

TestCase {
    name: "JSetupSheetText"

    function test_durations_data() {
        return [
            { tag: "rounds up to a minute", seconds: 59.6, text: "1:00 (Minutes, seconds)" },
            { tag: "hours", seconds: 3725, text: "1:02:05 (Hours, minutes, seconds)" },
            { tag: "seconds without a leading zero", seconds: 9.4, text: "9 Seconds" },
            { tag: "zero", seconds: 0, text: "0 Seconds" }
        ]
    }
    function test_durations(data) {
        compare(SheetText.durationText(data.seconds), data.text)
    }

    function test_headings() {
        compare(SheetText.toolListHeading("Tool", 1), "Tool List:")
        compare(SheetText.toolListHeading("Brush", 2), "Brush List (2 brushes total):")
        compare(SheetText.toolListHeading("Pen", 3), "Pen List (3 pens total):")
        compare(SheetText.toolListHeading("Tool", 0), "Tool List (0 tools total):")
        compare(SheetText.operationsHeading(1), "Operations List (1 operation total):")
        compare(SheetText.operationsHeading(3), "Operations List (3 operations total):")
    }

    function test_holdPositionLinesAreLeftOut() {
        compare(SheetText.behaviorLines("Hold position during all tool changes.\n\nHold position x"), [])
        compare(SheetText.behaviorLines("Do not hold position during tool changes.\n\nRefill every 1 m"),
                ["Do not hold position during tool changes.", "Refill every 1 m"])
    }

    function test_menuLeavesOutThePrimaryAndHiddenEntries() {
        compare(SheetText.menuActions(0, false, true), [1, 3, 4, 5])
        compare(SheetText.menuActions(0, true, true), [1, 2, 3, 4, 5])
        compare(SheetText.menuActions(4, true, false), [0, 1, 2, 3])
        compare(SheetText.primaryAfterChoice(1, 3), 1, "revealing never becomes the primary action")
        compare(SheetText.primaryAfterChoice(1, 4), 1, "nor an upload")
        compare(SheetText.primaryAfterChoice(1, 5), 1)
        compare(SheetText.primaryAfterChoice(0, 2), 2)
        compare(SheetText.actionLabel(4, true), "UPLOAD ALL VIA USB")
        compare(SheetText.actionTooltip(5, false, false, "WiFi is not set up"), "WiFi is not set up")
    }

    function test_mediaAndProposedNames() {
        compare(SheetText.mediaText("A4 (Portrait)", 210, 297, false, false), "A4 (Portrait)")
        compare(SheetText.mediaText("", 300, 200, false, false), "300.0 × 200.0 mm (Landscape)")
        compare(SheetText.mediaText("", 254, 508, false, true), "10.0 × 20.0\" (Portrait)")
        compare(SheetText.mediaText("", 70, 200, true, false), "70 × 200°")
        compare(SheetText.proposedPdfUrl("/out/job.nc"), "file:///out/job.pdf")
        compare(SheetText.proposedPdfUrl("/out/job.gcode"), "file:///out/job.pdf")
        compare(SheetText.batchPdfUrl("/out/a.gcode"), "file:///out/batch_setup_sheet.pdf")
    }
}
