import QtQuick
import QtTest
import RivvelVantorUi

// Window pieces that take the keyboard, in the test's own window: the
// processing overlay's Escape and the brush-width text field.
Item {
    id: stage

    width: 800
    height: 700

    TestCase {
        id: testCase

        name: "PTPieces"
        when: windowShown

        Component {
            id: overlayComponent

            PTProcessingDialog {
                property int cancels: 0

                onCancelRequested: cancels += 1
            }
        }
        Component {
            id: toolComponent

            PTToolConfigSection {
                property var edits: []

                width: 375
                expanded: true
                renderMode: "paint-shades-v2"
                multiBrushEnabled: true
                onMultiBrushSizesEdited: sizes => edits = edits.concat([sizes])
            }
        }

        function test_overlayShowsProgressAndEscapeCancels() {
            const overlay = createTemporaryObject(overlayComponent, testCase);
            overlay.start();
            tryCompare(overlay, "opened", true);
            overlay.progress = 0.424;
            overlay.stage = "Tracing";
            overlay.status = "Building <b>paths</b>";
            compare(findChild(overlay, "processingPercentText").text, "42%");
            verify(findChild(overlay, "processingPercentText").visible);
            compare(findChild(overlay, "processingStageText").text, "Tracing");
            compare(findChild(overlay, "processingStatusText").textFormat, Text.PlainText);
            keyClick(Qt.Key_Escape);
            compare(overlay.cancels, 1);
            verify(overlay.visible, "the overlay stays until the run ends");
            // A new run starts from nothing.
            overlay.start();
            compare(findChild(overlay, "processingStageText").text, "Initializing...");
            compare(findChild(overlay, "processingStatusText").text, "Please wait...");
            verify(!findChild(overlay, "processingPercentText").visible);
        }

        function test_brushWidthsReachTheOwnerOnEveryKeystroke() {
            const section = createTemporaryObject(toolComponent, stage);
            const field = findChild(section, "multiBrushField");
            verify(field.visible);
            mouseClick(field);
            for (const key of [Qt.Key_1, Qt.Key_0, Qt.Key_Comma, Qt.Key_5])
                keyClick(key);
            compare(section.edits, ["1", "10", "10,", "10,5"]);
        }
    }
}
