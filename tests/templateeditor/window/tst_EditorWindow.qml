import QtQuick
import QtQuick.Window
import QtTest
import RivvelVantor
import RivvelVantorUi

// The editor window over real sessions: closing with and without changes,
// the prompt, quitting, the Escape ladder, geometry, the export dialog, the
// status strip and the left panel, driven by object name.
TestCase {
    id: testCase

    name: "EditorWindow"
    when: windowShown
    visible: true
    width: 200
    height: 100

    property TemplateEditSession session: null

    JTemplateEditorWindow {
        id: editor

        support: App.templateEditorSupport
    }

    SignalSpy {
        id: ended

        target: editor
        signalName: "sessionEnded"
    }
    SignalSpy {
        id: resolved

        target: editor
        signalName: "quitResolved"
    }
    SignalSpy {
        id: quitStarted

        target: editor
        signalName: "quitHandlingStarted"
    }

    function init() {
        App.settings.showTooltips = true;
        App.settings.unitsInMM = true;
        App.settings.templateEditorGeometry = Qt.rect(0, 0, 0, 0);
        editor.quitInProgress = false;
        open(false);
        ended.clear();
        resolved.clear();
        quitStarted.clear();
    }

    function cleanup() {
        if (editor.promptOpen)
            editor.prompt.close();
        if (editor.visible)
            editor.reject();
        editor.session = null;
        windowFixture.close();
        session = null;
    }

    function open(tight) {
        session = windowFixture.open(tight);
        editor.showForSession(session, "card.svg");
        tryVerify(() => editor.visible && editor.active, 5000);
        // The window system's activation settles before the keys are sent.
        wait(100);
        tryVerify(() => editor.activeFocusItem !== null && editor.activeFocusItem !== editor.contentItem, 3000);
    }

    function named(name) {
        const found = findChild(editor.contentItem, name);
        verify(found, name);
        return found;
    }

    function changeSomething() {
        session.select("rv-tb-1");
        verify(session.nudgeSelected(1, 0));
        verify(session.hasUnappliedChanges);
    }

    // Types into box 1 through the window, the edit still open.
    function typeIntoBox(text) {
        session.select("rv-tb-1");
        verify(editor.canvas.beginEditingSelected());
        const textEditor = editor.canvas.textEditor;
        tryVerify(() => textEditor.strokeMode && textEditor.strokeEdit.geometryCurrent, 5000);
        tryVerify(() => textEditor.textEdit.activeFocus, 3000, "the edit has the keys");
        windowFixture.type(editor, text);
        tryVerify(() => plainText().indexOf(text) >= 0);
    }

    function plainText() {
        const edit = editor.canvas.textEditor.textEdit;
        return edit.getText(0, edit.length);
    }

    function test_titleUnitsAndMinimumSize() {
        compare(editor.title, "Template Editor — card.svg");
        compare(named("modalTitle").textFormat, Text.PlainText);
        verify(editor.unitsMm);
        compare(editor.leftPanel.implicitWidth, 300);
        compare(editor.naturalMinimumWidth, Math.max(720, Math.ceil(300 + editor.inspector.implicitWidth + 300 + 32)));
        compare(editor.naturalMinimumHeight, Math.max(480, Math.ceil(editor.contentItemArea.y
            + editor.inspector.pinnedHeight + editor.canvas.zoomBarHeight + 240 + 32 + 16)));
        // The restored rectangle caps the minimum on a small screen.
        compare(editor.minimumWidth, Math.min(editor.naturalMinimumWidth, editor.width));

        // Asked for the other unit, the window switches; a new session reads the setting again.
        mouseClick(named("unitsButton"));
        verify(!editor.unitsMm);
        compare(named("unitsButton").text, "in");
        editor.reject();
        open(false);
        verify(editor.unitsMm);
    }

    function test_closeWithoutChangesCancelsAndHides() {
        const closing = session;
        editor.requestClose();
        verify(!editor.visible);
        verify(!editor.promptOpen);
        compare(ended.count, 1);
        compare(ended.signalArguments[0][0], false);
        compare(editor.session, null, "the session's closed clears it");
        verify(!closing.isOpen);
    }

    function test_closeWithChangesAsksAndKeepsEditing() {
        changeSomething();
        editor.requestClose();
        verify(editor.visible);
        tryVerify(() => editor.promptOpen);
        compare(editor.prompt.title, "Apply your changes?");
        compare(editor.prompt.text, "Your Template Editor changes haven't been applied to this document yet.");
        compare(named("promptApplyButton").text, "Apply");
        compare(named("promptDiscardButton") ? 1 : 0, 1);

        // A second close while it is open does nothing more.
        editor.requestClose();
        verify(editor.promptOpen);

        // Return answers nothing; Escape keeps editing.
        windowFixture.key(editor, Qt.Key_Return);
        verify(editor.promptOpen);
        verify(editor.visible);
        windowFixture.key(editor, Qt.Key_Escape);
        tryVerify(() => !editor.promptOpen);
        verify(editor.visible);
        compare(ended.count, 0);
        verify(session.hasUnappliedChanges);
        compare(resolved.count, 0, "no quit to answer");
    }

    function test_promptAnswers_data() {
        return [{
                "tag": "Apply",
                "button": "promptApplyButton",
                "applied": 1,
                "ended": [true]
            }, {
                "tag": "Discard",
                "button": "promptDiscardButton",
                "applied": 0,
                "ended": [false]
            }];
    }

    function test_promptAnswers(data) {
        changeSomething();
        editor.requestClose();
        tryVerify(() => editor.promptOpen);
        mouseClick(findChild(editor.prompt.footer, data.button));
        tryVerify(() => !editor.visible);
        compare(windowFixture.appliedCount(), data.applied);
        compare(ended.count, 1);
        compare(ended.signalArguments[0][0], data.ended[0]);
        compare(editor.session, null);
    }

    // The text typed into an open edit is a change: closing at once asks.
    function test_typingThenClosingAsks() {
        typeIntoBox("xy");
        verify(!session.hasUnappliedChanges, "typing counts once the edit ends");
        editor.requestClose();
        compare(session.editingBoxId, "", "the edit ended first");
        verify(session.hasUnappliedChanges);
        tryVerify(() => editor.promptOpen);
        verify(editor.visible);
    }

    function test_escapeLadder() {
        typeIntoBox("q");
        windowFixture.key(editor, Qt.Key_Escape);
        compare(session.editingBoxId, "", "the edit ends");
        compare(session.selectionCount, 1, "the selection stays");
        verify(editor.visible);

        editor.canvas.tool = 1;
        windowFixture.key(editor, Qt.Key_Escape);
        compare(editor.canvas.tool, 0, "the tool goes back to select");
        compare(session.selectionCount, 1);

        windowFixture.key(editor, Qt.Key_Escape);
        compare(session.selectionCount, 0, "the selection clears");
        verify(editor.visible);

        windowFixture.key(editor, Qt.Key_Escape);
        tryVerify(() => editor.promptOpen, 3000, "the close asks about the typed text");
    }

    function test_escapeWithNothingLeftCloses() {
        windowFixture.key(editor, Qt.Key_Escape);
        verify(!editor.visible);
        compare(ended.count, 1);
    }

    // Return accepts nothing at window level either.
    function test_returnDoesNothing() {
        changeSomething();
        windowFixture.key(editor, Qt.Key_Return);
        verify(editor.visible);
        compare(windowFixture.appliedCount(), 0);
    }

    function test_quitWithoutChangesClosesAtOnce() {
        verify(editor.closeForQuit());
        compare(quitStarted.count, 1);
        verify(!editor.visible);
        compare(resolved.count, 0, "the caller goes on by itself");
    }

    function test_quitAnswers_data() {
        return [{
                "tag": "Discard lets the quit go on",
                "button": "promptDiscardButton",
                "proceed": true,
                "visible": false
            }, {
                "tag": "Keep editing cancels it",
                "button": "promptKeepButton",
                "proceed": false,
                "visible": true
            }, {
                "tag": "Apply lets it go on",
                "button": "promptApplyButton",
                "proceed": true,
                "visible": false
            }, {
                "tag": "a refused Apply cancels it",
                "button": "promptApplyButton",
                "refuse": true,
                "proceed": false,
                "visible": true
            }];
    }

    // A second quit while the prompt is open is answered by the same
    // answer, and the quit is answered exactly once.
    function test_quitAnswers(data) {
        changeSomething();
        if (data.refuse)
            windowFixture.refuseApply("The document changed <b>meanwhile</b>.");
        verify(!editor.closeForQuit());
        verify(editor.quitPending);
        tryVerify(() => editor.promptOpen);
        verify(!editor.closeForQuit(), "the second quit waits too");
        compare(quitStarted.count, 2);
        mouseClick(findChild(editor.prompt.footer, data.button));
        compare(resolved.count, 1);
        compare(resolved.signalArguments[0][0], data.proceed);
        verify(!editor.quitPending);
        compare(editor.visible, data.visible);
        if (data.refuse) {
            compare(named("statusLine").text, "The document changed <b>meanwhile</b>.");
            compare(named("statusLine").textFormat, Text.PlainText);
        }
        wait(50);
        compare(resolved.count, 1);
    }

    // With the quit under way the window system's close goes the quit's way.
    function test_closeDuringAQuit() {
        editor.quitInProgress = true;
        editor.requestClose();
        compare(resolved.count, 1);
        compare(resolved.signalArguments[0][0], true);
        verify(!editor.visible);

        open(false);
        changeSomething();
        editor.quitInProgress = true;
        editor.requestClose();
        compare(resolved.count, 1, "nothing yet: the prompt asks");
        tryVerify(() => editor.promptOpen);
        verify(editor.quitPending);
    }

    function test_applyButtonAndRefusal() {
        changeSomething();
        windowFixture.refuseApply("Disk full");
        editor.inspector.applyRequested();
        verify(editor.visible);
        compare(named("statusLine").text, "Disk full");
        compare(windowFixture.appliedCount(), 0);

        windowFixture.open(false);
        open(false);
        changeSomething();
        editor.inspector.applyRequested();
        verify(!editor.visible);
        compare(windowFixture.appliedCount(), 1);
        compare(ended.signalArguments[ended.count - 1][0], true);
    }

    // The inspector's Cancel is a close like any other.
    function test_cancelButtonAsks() {
        changeSomething();
        editor.inspector.cancelRequested();
        tryVerify(() => editor.promptOpen);
    }

    // Closed while maximised, the window saves the rectangle it had before.
    // (The offscreen screen leaves no room to move or grow the window.)
    function test_maximisedWindowSavesItsLastNormalRectangle() {
        wait(400);
        const normal = Qt.rect(editor.x, editor.y, editor.width, editor.height);
        editor.showMaximized();
        tryVerify(() => editor.visibility === Window.Maximized);
        wait(400);
        editor.requestClose();
        verify(!editor.visible);
        tryVerify(() => App.settings.templateEditorGeometry.width > 0);
        compare(App.settings.templateEditorGeometry, normal);
    }

    function test_closeStoppedAtThePromptSavesNothing() {
        editor.width = 1010;
        wait(400);
        changeSomething();
        editor.requestClose();
        tryVerify(() => editor.promptOpen);
        wait(300);
        compare(App.settings.templateEditorGeometry.width, 0);
    }

    function test_undoAndRedoShortcuts() {
        changeSomething();
        const x = session.itemRectMm("rv-tb-1").x;
        windowFixture.key(editor, Qt.Key_Z, Qt.ControlModifier);
        compare(session.itemRectMm("rv-tb-1").x, x - 1);
        windowFixture.key(editor, Qt.Key_Z, Qt.ControlModifier | Qt.ShiftModifier);
        compare(session.itemRectMm("rv-tb-1").x, x, "Ctrl+Shift+Z redoes, not ambiguous");

        // During an edit the text editor keeps the keys for its own history.
        typeIntoBox("ab");
        windowFixture.key(editor, Qt.Key_Z, Qt.ControlModifier);
        compare(session.itemRectMm("rv-tb-1").x, x);
        verify(session.editingBoxId !== "");
    }

    function test_exportDialog() {
        const folder = "file://" + windowFixture.tempFolder();
        App.settings.exportFilesDialogPath = folder;
        editor.inspector.exportRequested();
        const dialog = editor.exportDialog;
        tryVerify(() => dialog.visible);
        compare(dialog.title, "Export Template as SVG");
        compare(dialog.defaultSuffix, "svg");
        compare(dialog.nameFilters, ["SVG files (*.svg)"]);
        compare(dialog.selectedFile.toString(), folder + "/template.svg");
        verify(App.modalRegistry.hasUserReviewModal);

        App.settings.exportFilesDialogPath = "file:///elsewhere";
        dialog.accept();
        tryVerify(() => !dialog.visible);
        verify(!App.modalRegistry.hasUserReviewModal);
        compare(App.settings.exportFilesDialogPath.toString(), folder);
        verify(windowFixture.readFile(windowFixture.tempFolder() + "/template.svg").indexOf("<svg") >= 0);
        verify(editor.visible, "exporting neither applies nor closes");
        verify(session.isOpen);

        editor.openExportDialog();
        tryVerify(() => dialog.visible);
        App.modalRegistry.dismissUserReviewModalsRequested();
        tryVerify(() => !dialog.visible);
    }

    // ---- The left panel ----

    function test_undoWhileTypingUndoesTheTypingFirst() {
        changeSomething();
        const x = session.itemRectMm("rv-tb-1").x;
        typeIntoBox("ab");
        const undo = named("undoButton");
        verify(undo.enabled);
        verify(!named("redoButton").enabled);
        mouseClick(undo);
        verify(session.editingBoxId !== "", "the edit stays open");
        verify(plainText().indexOf("ab") < 0);
        compare(session.itemRectMm("rv-tb-1").x, x);
    }

    function test_newTextBox() {
        const before = session.itemIds.length;
        mouseClick(named("newTextBoxButton"));
        compare(session.itemIds.length, before + 1);
        compare(session.selectionCount, 1);
        compare(session.editingBoxId, session.selectedId, "the new box is in edit");
    }

    function test_newTextBoxDisabledSaysWhyWithTooltipsOff() {
        editor.reject();
        open(true);
        App.settings.showTooltips = false;
        const button = named("newTextBoxButton");
        verify(!button.enabled);
        mouseMove(button, button.width / 2, button.height / 2);
        const tip = editor.leftPanel.newTextBoxToolTip;
        compare(tip.text, "The page margins leave no room for a text box.");
        tryVerify(() => tip.visible);
    }

    function test_presetInLandscapeSetsTheStoredSize() {
        verify(session.pageWidthMm > session.pageHeightMm);
        const box = named("pagePresetBox");
        compare(box.currentIndex, -1);
        compare(box.displayText, App.templateEditorSupport.formatSize(200, 150, true));
        box.activated(0);
        compare(session.pageWidthMm, 210);
        compare(session.pageHeightMm, 297);
        compare(box.currentIndex, 0);
        mouseClick(named("orientationButton"));
        compare(session.pageWidthMm, 297);
    }

    function test_orientationToolTips() {
        const tip = editor.leftPanel.orientationToolTip;
        compare(tip.text, "Switch portrait/landscape aspect ratio by swapping paper width and height values");
        verify(session.setPageSize(150, 150));
        compare(tip.text, "Square page: orientation doesn't apply");
    }

    function test_toolAndSelectAll() {
        const draw = named("drawTextBoxButton");
        mouseClick(draw);
        compare(editor.canvas.tool, 1);
        verify(draw.checked);
        mouseClick(draw);
        compare(editor.canvas.tool, 0);

        mouseClick(named("selectAllButton"));
        compare(session.selectionCount, session.itemIds.length);
        typeIntoBox("z");
        verify(!named("selectAllButton").enabled);
    }

    function test_pageFieldEscapeRevertsTypedValue() {
        const field = named("pageWidthField");
        compare(field.textField.text, "200.00");
        field.textField.forceActiveFocus();
        field.textField.text = "250";
        windowFixture.key(editor, Qt.Key_Escape);
        compare(field.textField.text, "200.00");
        verify(field.textField.activeFocus);
        verify(editor.visible);
        compare(session.pageWidthMm, 200);
    }
}
