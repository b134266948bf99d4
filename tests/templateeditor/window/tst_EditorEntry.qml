import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi
import "../../../qml/templateeditor/TemplateEditorEntry.js" as TemplateEditorEntry

// The Text tab's entry button and the script it shares with the File menu,
// over stand-ins of the controller and the document controller.
TestCase {
    id: testCase

    name: "EditorEntry"
    when: windowShown
    visible: true
    width: 500
    height: 200

    // The refusal has no change signal: the stand-in keeps it where a
    // binding can't see it, as the real controller does.
    QtObject {
        id: controller

        property var hidden: ({
                "reason": ""
            })
        property bool sessionOpen: false

        function quickUnavailableReason() {
            return hidden.reason;
        }
        function canBegin() {
            throw new Error("the entry asks only the quick refusal");
        }
        function unavailableReason() {
            throw new Error("the entry asks only the quick refusal");
        }
    }

    QtObject {
        id: converter

        property int documentMode: 0
        property int activeFileIndex: 0
        property string loadedFileString: "/tmp/card.svg"
    }

    JTemplateEditorEntryButton {
        id: entry

        x: 20
        y: 20
        controller: controller
        converter: converter
    }

    SignalSpy {
        id: clicks

        target: entry
        signalName: "clicked"
    }

    function init() {
        controller.hidden.reason = "";
        controller.sessionOpen = false;
        converter.documentMode = 0;
        converter.loadedFileString = "/tmp/card.svg";
        App.settings.showTooltips = true;
        mouseMove(testCase, 400, 180);
        clicks.clear();
    }

    function test_labels_data() {
        return [{
                "tag": "no converter",
                "converter": null,
                "upper": "NEW TEMPLATE",
                "lower": "New template"
            }, {
                "tag": "nothing loaded",
                "converter": {
                    "loadedFileString": ""
                },
                "upper": "NEW TEMPLATE",
                "lower": "New template"
            }, {
                "tag": "a document",
                "converter": {
                    "loadedFileString": "/tmp/a.svg"
                },
                "upper": "EDIT TEMPLATE",
                "lower": "Edit template"
            }];
    }

    function test_labels(data) {
        compare(TemplateEditorEntry.label(data.converter, true), data.upper);
        compare(TemplateEditorEntry.label(data.converter, false), data.lower);
    }

    function test_canOpenNeedsBothObjects() {
        verify(!TemplateEditorEntry.canOpen(null, converter));
        verify(!TemplateEditorEntry.canOpen(controller, null));
        verify(TemplateEditorEntry.canOpen(controller, converter));
    }

    // The refusal has no signal; the entry follows it through the values
    // it depends on.
    function test_followsTheDocumentWithoutANotifyingRefusal() {
        verify(entry.canOpen);
        verify(entry.button.enabled);
        compare(entry.button.text, "EDIT TEMPLATE");

        controller.hidden.reason = "The Template Editor works on single-page templates, so it isn't available for flowed documents.";
        converter.documentMode = 3;
        verify(!entry.canOpen);
        verify(!entry.button.enabled);
        compare(entry.reason, controller.hidden.reason);

        controller.hidden.reason = "";
        converter.documentMode = 0;
        verify(entry.canOpen);
        compare(entry.reason, "");

        controller.hidden.reason = "busy";
        controller.sessionOpen = true;
        verify(!entry.canOpen);

        controller.hidden.reason = "";
        converter.loadedFileString = "";
        verify(entry.canOpen);
        compare(entry.button.text, "NEW TEMPLATE");
    }

    function hoverButton() {
        mouseMove(entry.button, entry.button.width / 2, entry.button.height / 2);
    }

    // A disabled button says why, even with help tooltips off; an enabled
    // one shows its help only while they are on.
    function test_toolTips() {
        hoverButton();
        compare(entry.toolTip.text, "Set up text boxes and fields for this document's template.");
        compare(entry.toolTip.delay, 750);
        compare(entry.toolTip.timeout, 5000);
        tryVerify(() => entry.toolTip.visible);

        mouseMove(testCase, 400, 180);
        tryVerify(() => !entry.toolTip.visible);
        converter.loadedFileString = "";
        hoverButton();
        compare(entry.toolTip.text, "Set up a new template.");

        App.settings.showTooltips = false;
        verify(!entry.toolTip.visible);

        mouseMove(testCase, 400, 180);
        controller.hidden.reason = "The Template Editor is not available in this build.";
        converter.documentMode = 1;
        hoverButton();
        compare(entry.toolTip.text, "The Template Editor is not available in this build.");
        tryVerify(() => entry.toolTip.visible);
    }

    function test_clickOnlyWhenEnabled() {
        mouseClick(entry.button);
        compare(clicks.count, 1);
        controller.hidden.reason = "no";
        converter.documentMode = 3;
        mouseClick(entry.button);
        compare(clicks.count, 1);
    }
}
