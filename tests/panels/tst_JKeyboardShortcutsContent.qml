import QtQuick
import QtTest
import "../../qml/components"

TestCase {
    id: testCase

    name: "JKeyboardShortcutsContent"

    Component {
        id: contentComponent

        JKeyboardShortcutsContent {}
    }

    // Every key reaches the help as the glyphs menus show, never as raw
    // sequence text that the glyph form could not read.
    function test_keysAreShownAsGlyphs() {
        const content = createTemporaryObject(contentComponent, testCase);
        const inputs = [];
        for (const section of content.sections)
            for (const row of section.rows)
                for (const input of row.inputs) {
                    verify(input.length > 0, row.action);
                    verify(!/Ctrl|Shift|Alt|Return/.test(input), row.action + ": " + input);
                    inputs.push(input);
                }
        for (const expected of ["\u2318+", "\u2318=", "\u2318-", "\u23180", "\u2325\u23181", "\u2318-scroll",
                                "\u21e7\u2190", "\u2318W", "\u2318\u21a9"])
            verify(inputs.indexOf(expected) >= 0, expected);
    }
}
