import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi
import "../../../qml/templateeditor/TemplateEditorEntry.js" as TemplateEditorEntry

// The Text tab's entry button and the script it shares with the File menu,
// over a real document controller with the editor's controller on it.
TestCase {
    id: testCase

    property var document: null

    name: "EditorEntry"
    when: windowShown
    visible: true
    width: 500
    height: 200

    Component {
        id: entryComponent

        JTemplateEditorEntryButton {
            x: 20
            y: 20
        }
    }

    property JTemplateEditorEntryButton entry: null

    SignalSpy {
        id: clicks

        target: testCase.entry
        signalName: "clicked"
    }

    function open(name) {
        document.converter.loadDocuments([Qt.resolvedUrl("data/" + name)]);
        verify(document.converter.loadedFileString !== "");
    }

    // The window's tests see the settings as they were.
    readonly property var pageSettings: ["paperX", "paperY", "textOverflow"]
    property var keptSettings: ({})

    function initTestCase() {
        for (const key of pageSettings)
            keptSettings[key] = App.settings[key];
    }

    function cleanupTestCase() {
        for (const key of pageSettings)
            App.settings[key] = keptSettings[key];
    }

    function init() {
        App.settings.showTooltips = true;
        // A small page, over which a letter flows.
        App.settings.paperX = 100;
        App.settings.paperY = 70;
        App.settings.textOverflow = 4;
        document = entryDocuments.make();
        entry = createTemporaryObject(entryComponent, testCase,
                                      {"controller": document.controller, "converter": document.converter});
        mouseMove(testCase, 400, 180);
        clicks.clear();
    }

    function cleanup() {
        if (document.controller.session)
            document.controller.session.close();
    }

    function test_labels() {
        for (const upper of [true, false]) {
            const fresh = upper ? "NEW TEMPLATE" : "New template";
            compare(TemplateEditorEntry.label(null, upper), fresh);
            compare(TemplateEditorEntry.label(document.converter, upper), fresh, "nothing loaded");
        }
        open("card.svg");
        compare(TemplateEditorEntry.label(document.converter, true), "EDIT TEMPLATE");
        compare(TemplateEditorEntry.label(document.converter, false), "Edit template");
    }

    function test_canOpenNeedsBothObjects() {
        verify(!TemplateEditorEntry.canOpen(null, document.converter));
        verify(!TemplateEditorEntry.canOpen(document.controller, null));
        verify(TemplateEditorEntry.canOpen(document.controller, document.converter));
    }

    // The refusal has no signal; the entry follows it through the values
    // it depends on.
    function test_followsTheDocumentWithoutANotifyingRefusal() {
        verify(entry.canOpen);
        compare(entry.button.text, "NEW TEMPLATE");

        open("card.svg");
        verify(entry.canOpen);
        verify(entry.button.enabled);
        compare(entry.button.text, "EDIT TEMPLATE");

        open("letter.txt");
        compare(document.converter.documentMode, document.converter.documentModeFlowDocument());
        verify(!entry.canOpen);
        verify(!entry.button.enabled);
        compare(entry.reason,
                "The Template Editor works on single-page templates, so it isn't available for flowed documents.");

        open("card.svg");
        verify(entry.canOpen);
        compare(entry.reason, "");

        const session = document.controller.begin(0);
        verify(session !== null, document.controller.lastError);
        verify(!entry.canOpen);
        compare(entry.reason, "The Template Editor is already open.");
        session.close();
        verify(entry.canOpen);
    }

    function hoverButton() {
        mouseMove(entry.button, entry.button.width / 2, entry.button.height / 2);
    }

    // A disabled button says why, even with help tooltips off; an enabled
    // one shows its help only while they are on.
    function test_toolTips() {
        open("card.svg");
        hoverButton();
        compare(entry.toolTip.text, "Set up text boxes and fields for this document's template.");
        compare(entry.toolTip.delay, 750);
        compare(entry.toolTip.timeout, 5000);
        tryVerify(() => entry.toolTip.visible);

        mouseMove(testCase, 400, 180);
        tryVerify(() => !entry.toolTip.visible);
        entry.converter = entryDocuments.make().converter;
        hoverButton();
        compare(entry.toolTip.text, "Set up a new template.");

        App.settings.showTooltips = false;
        verify(!entry.toolTip.visible);

        mouseMove(testCase, 400, 180);
        entry.controller = document.controllerWithoutEditor;
        hoverButton();
        compare(entry.toolTip.text, "The Template Editor is not available in this build.");
        tryVerify(() => entry.toolTip.visible);
    }

    function test_clickOnlyWhenEnabled() {
        mouseClick(entry.button);
        compare(clicks.count, 1);
        open("letter.txt");
        mouseClick(entry.button);
        compare(clicks.count, 1);
    }
}
