import QtQuick
import QtTest
import RivvelVantorUi

TestCase {
    id: testCase

    name: "JKeyboardShortcutsContent"

    Component {
        id: contentComponent

        JKeyboardShortcutsContent {}
    }

    // Every key reaches the help in the platform's notation (glyphs on
    // macOS, key names elsewhere), never as text the parser could not read.
    function test_keysAreShownInThePlatformsNotation() {
        const content = createTemporaryObject(contentComponent, testCase);
        const mac = Qt.platform.os === "osx";
        const inputs = [];
        for (const section of content.sections)
            for (const row of section.rows)
                for (const input of row.inputs) {
                    verify(input.length > 0, row.action);
                    if (mac)
                        verify(!/Ctrl|Shift|Alt|Return/.test(input), row.action + ": " + input);
                    else
                        verify(!/[\u2318\u2325\u21e7\u21a9]/.test(input), row.action + ": " + input);
                    inputs.push(input);
                }
        const expected = mac ? ["\u2318+", "\u2318=", "\u2318-", "\u23180", "\u2325\u23181", "\u2318-scroll",
                                "\u21e7\u2190", "\u2318W", "\u2318\u21a9"]
                             : ["Ctrl++", "Ctrl+=", "Ctrl+-", "Ctrl+0", "Ctrl+Alt+1", "Ctrl+scroll",
                                "Shift+Left", "Ctrl+W", "Ctrl+Return"];
        for (const text of expected)
            verify(inputs.indexOf(text) >= 0, text + " in " + inputs.join(" "));
    }
}
