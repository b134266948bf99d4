import QtQuick
import QtTest
import RivvelVantorUi

TestCase {
    id: testCase

    name: "JPreviewStatusText"
    when: windowShown
    visible: true
    width: 400
    height: 200

    Component {
        id: statusComponent

        JPreviewStatusText {
            width: 300
            height: 20
        }
    }

    function findMessage(item) {
        return findChild(item, "statusMessage");
    }

    function test_priority_data() {
        const warnings = ["Layer \"A\" has no tool", "second"];
        return [
            {tag: "error over everything", error: "Font missing", pending: true, rendering: "Rendering: 1 of 4 pages",
                warnings: warnings, shown: "Font missing", isError: true},
            {tag: "rendering over warnings", error: "", pending: true, rendering: "Rendering: 1 of 4 pages",
                warnings: warnings, shown: "Rendering: 1 of 4 pages", isError: false},
            {tag: "pending without text: first warning", error: "", pending: true, rendering: "",
                warnings: warnings, shown: warnings[0], isError: false},
            {tag: "rendering text while idle: first warning", error: "", pending: false,
                rendering: "Rendering: 4 of 4 pages", warnings: warnings, shown: warnings[0], isError: false},
            {tag: "nothing: hidden", error: "", pending: true, rendering: "", warnings: [], shown: "", isError: false}
        ];
    }

    function test_priority(data) {
        const status = createTemporaryObject(statusComponent, testCase, {
            "blockingError": data.error,
            "backgroundWorkPending": data.pending,
            "renderingText": data.rendering,
            "warnings": data.warnings
        });
        compare(status.message, data.shown);
        compare(status.visible, data.shown.length > 0);
        const text = findMessage(status);
        compare(text.text, data.shown);
        compare(Qt.colorEqual(text.color, data.isError ? "#FF8800" : "#BBC1C4"), true);
    }

    // Document text (layer and font names) is never read as markup, and a
    // long message never grows the toolbar.
    function test_plainTextInAFixedHeight() {
        const markup = "<b>Layer</b> &amp; <font color='red'>font</font> " + "long ".repeat(80);
        const status = createTemporaryObject(statusComponent, testCase, {"warnings": [markup]});
        const text = findMessage(status);
        compare(text.textFormat, Text.PlainText);
        compare(text.text, markup);
        compare(status.height, 20);
        verify(status.clip);
        verify(text.implicitHeight > status.height);
    }
}
