import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import RivvelVantor
import RivvelVantorUi

// The template editor's window for one edit session: the left panel, the
// canvas over its status strip, and the inspector. It owns the units shown,
// the export dialog and what happens to unapplied changes when the user
// closes it or quits the application.
JModalWindow {
    id: window

    property TemplateEditSession session: null
    property TemplateEditorSupport support: null
    property bool quitInProgress: false
    property string documentLabel: ""
    property bool unitsMm: false
    readonly property bool promptOpen: prompt.visible
    readonly property bool quitPending: _quitPending

    readonly property alias canvas: canvas
    readonly property alias leftPanel: leftPanel
    readonly property alias statusStrip: statusStrip
    readonly property alias prompt: prompt
    readonly property alias exportDialog: exportDialog
    readonly property alias inspector: inspectorPanel

    readonly property int naturalMinimumWidth: Math.max(720, Math.ceil(leftPanel.implicitWidth
        + inspector.implicitWidth + 300 + 2 * contentPadding))
    readonly property int naturalMinimumHeight: Math.max(480, Math.ceil(contentItemArea.y
        + inspector.pinnedHeight
        + canvas.zoomBarHeight + 240 + statusStrip.height + contentPadding))

    signal quitHandlingStarted
    signal quitResolved(bool proceed)
    signal sessionEnded(bool applied)

    property bool _quitPending: false
    property bool _answering: false
    property bool _windowed: true
    property rect _normalGeometry: Qt.rect(0, 0, 0, 0)
    property rect _pendingGeometry: Qt.rect(0, 0, 0, 0)
    property bool _hasPending: false
    property rect _restoredRect: Qt.rect(0, 0, 0, 0)
    readonly property int _uncapped: 1000000
    property int _capWidth: _uncapped
    property int _capHeight: _uncapped

    function showForSession(s, label) {
        _quitPending = false;
        prompt.close();
        dismissSaveDialog();
        session = s;
        documentLabel = label;
        _restoreGeometry();
        showNormal();
        _announceShown();
        requestActivate();
        secondRestore.start();
        canvas.fitPage();
        canvas._restoreKeyFocus();
    }

    // The quit path: true when the window closed without asking; false when
    // the prompt is open, and `quitResolved` tells the outcome.
    function closeForQuit() {
        quitHandlingStarted();
        if (prompt.visible) {
            _quitPending = true;
            return false;
        }
        _prepareForDecision();
        if (!session || !session.hasUnappliedChanges) {
            _endSession(false);
            return true;
        }
        _quitPending = true;
        _openPrompt();
        return false;
    }

    function dismissSaveDialog() {
        if (exportDialog.visible)
            exportDialog.close();
    }

    function openExportDialog() {
        if (!session)
            return;
        const folder = _settings() ? _settings().exportFilesDialogPath.toString() : "";
        if (folder !== "")
            exportDialog.currentFolder = folder;
        exportDialog.selectedFile = (folder !== "" ? folder + "/" : "") + session.templateSvgFileName();
        exportDialog.open();
    }

    function apply() {
        _prepareForDecision();
        if (!session)
            return;
        if (session.apply()) {
            _endSession(true);
            _resolveQuit(true);
        } else {
            _resolveQuit(false);
        }
    }

    // Escape's ladder: the open text edit, the gesture or tool, the
    // selection, and only then the close.
    function escapeLadder() {
        if (session && session.editingBoxId !== "") {
            if (!canvas.textEditor._escapeFromKey() && session && session.editingBoxId !== "") {
                session.endTextEdit();
                canvas.textEditor._teardown();
            }
            return true;
        }
        if (canvas._escapeFromKey())
            return true;
        if (session && session.selectionCount > 0) {
            session.clearSelection();
            return true;
        }
        requestClose();
        return true;
    }

    function _escapeFromKey() {
        escapeLadder();
    }

    function _settings() {
        return App.settings;
    }

    // A drag never released is not committed, and typed text counts as a
    // change only once its edit ends.
    function _prepareForDecision() {
        canvas._cancelGesture();
        canvas.endEditing();
    }

    function _openPrompt() {
        if (_answering)
            reopenPrompt.start();
        else
            prompt.open();
    }

    function _resolveQuit(proceed) {
        if (!_quitPending)
            return;
        _quitPending = false;
        quitResolved(proceed);
    }

    function _endSession(applied) {
        dismissSaveDialog();
        const s = session;
        if (s) {
            if (applied)
                s.close();
            else
                s.cancel();
        }
        if (applied)
            accept();
        else
            reject();
        _announceHidden();
        sessionEnded(applied);
    }

    // Made by a loader, the window may not pass its visible changes on to
    // QML; `shown` and `hidden` then come from here, still once each.
    function _announceShown() {
        if (visible && !_shownOnce) {
            _shownOnce = true;
            shown();
        }
    }

    function _announceHidden() {
        if (!visible && _shownOnce) {
            _shownOnce = false;
            hidden();
        }
    }

    function _answer(action) {
        _answering = true;
        try {
            action();
        } finally {
            _answering = false;
        }
    }

    function _restoreGeometry() {
        const r = support ? support.restoredEditorGeometry(window, Qt.size(naturalMinimumWidth, naturalMinimumHeight))
                          : null;
        if (!r || r.width <= 0 || r.height <= 0) {
            _capWidth = _uncapped;
            _capHeight = _uncapped;
            _restoredRect = Qt.rect(0, 0, 0, 0);
            return;
        }
        _capWidth = r.width;
        _capHeight = r.height;
        x = r.x;
        y = r.y;
        width = r.width;
        height = r.height;
        _hasPending = false;
        settleTimer.stop();
        _normalGeometry = Qt.rect(r.x, r.y, r.width, r.height);
        _restoredRect = _normalGeometry;
    }

    function _trackGeometry() {
        if (!visible)
            return;
        if (_windowed) {
            _pendingGeometry = Qt.rect(x, y, width, height);
            _hasPending = true;
            settleTimer.restart();
        } else {
            _hasPending = false;
            settleTimer.stop();
        }
    }

    function _saveGeometry() {
        if (_hasPending && _windowed)
            _normalGeometry = _pendingGeometry;
        _hasPending = false;
        settleTimer.stop();
        if (support && _normalGeometry.width > 0 && _normalGeometry.height > 0)
            support.saveEditorGeometry(_normalGeometry);
    }

    objectName: "templateEditorWindow"
    dialogTitle: "Template Editor — %1".arg(documentLabel)
    showButtons: false
    buttonType: 5
    width: 1200
    height: 800
    minimumWidth: Math.min(naturalMinimumWidth, _capWidth)
    minimumHeight: Math.min(naturalMinimumHeight, _capHeight)

    onSessionChanged: unitsMm = !!_settings() && !!_settings().unitsInMM
    Component.onCompleted: unitsMm = !!_settings() && !!_settings().unitsInMM

    onXChanged: _trackGeometry()
    onYChanged: _trackGeometry()
    onWidthChanged: _trackGeometry()
    onHeightChanged: _trackGeometry()
    onVisibilityChanged: {
        if (window.visibility !== Window.Hidden)
            _windowed = window.visibility === Window.Windowed || window.visibility === Window.AutomaticVisibility;
        _trackGeometry();
    }
    // The canvas takes the keys whenever nothing else in the window has them.
    onActiveChanged: {
        if (active && (!activeFocusItem || activeFocusItem === contentItem))
            canvas._restoreKeyFocus();
    }

    onHidden: {
        _saveGeometry();
        dismissSaveDialog();
        prompt.close();
    }

    onCloseRequested: {
        if (quitInProgress) {
            if (closeForQuit())
                quitResolved(true);
            return;
        }
        if (prompt.visible)
            return;
        _prepareForDecision();
        if (!session || !session.hasUnappliedChanges)
            _endSession(false);
        else
            _openPrompt();
    }

    Connections {
        target: window.session

        function onClosed() {
            window.session = null;
        }
    }

    Timer {
        id: settleTimer

        interval: 250
        onTriggered: {
            if (window._hasPending && window._windowed && window.visible) {
                window._normalGeometry = window._pendingGeometry;
                window._hasPending = false;
            }
        }
    }

    // The frame margins are known only once the window is on screen.
    Timer {
        id: secondRestore

        interval: 0
        onTriggered: {
            if (window.visible && window._windowed && window._restoredRect.width > 0
                    && window._restoredRect.height > 0)
                window._restoreGeometry();
        }
    }

    // A prompt answered inside its own handler closes after it; it can be
    // opened again only on the next turn.
    Timer {
        id: reopenPrompt

        interval: 0
        onTriggered: {
            if (window.visible && window.session && !prompt.visible)
                prompt.open();
        }
    }

    Shortcut {
        objectName: "undoShortcut"
        sequences: [StandardKey.Undo]
        enabled: !!window.session && !canvas.editing
        onActivated: window.session.undo()
    }

    Shortcut {
        objectName: "redoShortcut"
        // Where the platform's Redo lacks Ctrl+Shift+Z it is added; listed
        // twice, the key would be ambiguous and fire nothing.
        sequences: Qt.platform.os === "osx" || ShortcutText.isBound(StandardKey.Redo, "Ctrl+Shift+Z")
                   ? [StandardKey.Redo] : [StandardKey.Redo, "Ctrl+Shift+Z"]
        enabled: !!window.session && !canvas.editing
        onActivated: window.session.redo()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        JTemplateEditorLeftPanel {
            id: leftPanel

            objectName: "templateEditorLeftPanel"
            Layout.preferredWidth: implicitWidth
            Layout.fillHeight: true
            session: window.session
            support: window.support
            canvas: canvas
            unitsMm: window.unitsMm
            onUnitsChangeRequested: mm => window.unitsMm = mm
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            JTemplateEditorCanvas {
                id: canvas

                objectName: "templateEditorCanvas"
                Layout.fillWidth: true
                Layout.fillHeight: true
                session: window.session
                support: window.support
                escapeLadder: window.escapeLadder
            }

            JTemplateEditorStatusStrip {
                id: statusStrip

                objectName: "templateEditorStatusStrip"
                Layout.fillWidth: true
                Layout.preferredHeight: 32
                session: window.session
                support: window.support
                unitsMm: window.unitsMm
            }
        }

        JTemplateEditorInspector {
            id: inspectorPanel

            objectName: "templateEditorInspector"
            Layout.preferredWidth: implicitWidth
            Layout.fillHeight: true
            session: window.session
            support: window.support
            canvas: canvas
            unitsMm: window.unitsMm
            onExportRequested: window.openExportDialog()
            onCancelRequested: window.requestClose()
            onApplyRequested: window.apply()
        }
    }

    JMessageDialog {
        id: prompt

        objectName: "unappliedChangesPrompt"
        width: 600
        // Focused, so that Escape reaches it: Escape keeps editing.
        focus: true
        closePolicy: Popup.CloseOnEscape
        title: "Apply your changes?"
        text: "Your Template Editor changes haven't been applied to this document yet."
        // Applying and discarding both change the document: no key answers for the user.
        enterPressesDefault: false
        textFormat: Text.PlainText

        // The buttons take no focus: the dialog keeps it, for Escape.
        footer: JDialogFooter {
            spacing: 30

            rejectName: "promptKeepButton"
            rejectText: "Keep editing"
            rejectButton.focusPolicy: Qt.NoFocus

            acceptName: "promptApplyButton"
            acceptText: "Apply"
            acceptButton.focusPolicy: Qt.NoFocus

            JDialogButtonHover {
                objectName: "promptDiscardButton"
                text: "Discard"
                focusPolicy: Qt.NoFocus
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            }
        }

        onAccepted: window._answer(() => window.apply())
        onDiscarded: window._answer(() => {
            window._endSession(false);
            window._resolveQuit(true);
        })
        onRejected: window._answer(() => window._resolveQuit(false))
    }

    JSaveFileDialog {
        id: exportDialog

        objectName: "exportDialog"
        title: "Export Template as SVG"
        acceptLabel: qsTr("Save")
        defaultSuffix: "svg"
        nameFilters: ["SVG files (*.svg)"]

        onVisibleChanged: {
            if (!App.modalRegistry)
                return;
            if (visible)
                App.modalRegistry.registerModal(exportDialog, RvModalRegistry.ModalKind.UserReview);
            else
                App.modalRegistry.unregister(exportDialog);
        }
        Component.onDestruction: {
            if (App.modalRegistry)
                App.modalRegistry.unregister(exportDialog);
        }
        onChosen: path => {
            const settings = window._settings();
            if (settings)
                settings.exportFilesDialogPath = LocalPath.toUrl(path.substring(0, path.lastIndexOf("/")));
            if (window.session)
                window.session.saveTemplateSnapshot(path);
        }
    }

    Connections {
        target: App.modalRegistry
        ignoreUnknownSignals: true

        function onDismissUserReviewModalsRequested() {
            exportDialog.close();
        }
    }
}
