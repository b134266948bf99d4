pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQml.Models
import RivvelVantor
import RivvelVantorUi

// The controls column of the main window: a tab bar over the views, each
// view loaded from its own file. A view is a list entry; a view whose panel
// is not part of the program yet has no file and is neither shown nor loaded.
Item {
    id: mainViews

    property JSettings settings: App.settings
    // The view on screen, by id.
    property string currentView: "prepare"
    // The toolset the Prepare view uses ("" for "Ungrouped Tools"); its tool
    // settings card keeps it here for the Tools view.
    property string prepareToolsetID: ""

    // Ctrl+1 to Ctrl+5 pick the views by their place in this list.
    readonly property var views: [
        {
            "id": "prepare",
            "label": "Prepare",
            "file": "../document/JPrepareView.qml",
            "shownWhen": () => true
        },
        {
            "id": "text",
            "label": "Text",
            "file": "../text/JTextPanel.qml",
            "shownWhen": () => true
        },
        {
            "id": "tools",
            "label": "Tools",
            "file": "../tools/JToolsView.qml",
            "shownWhen": () => true
        },
        {
            "id": "control",
            "label": "Control",
            "file": "../plotter/JControlView.qml",
            "shownWhen": () => mainViews.settings !== null && mainViews.settings.showControl
        },
        {
            "id": "settings",
            "label": "Settings",
            "file": "../settings/JSettingsPanel.qml",
            "shownWhen": () => true
        }
    ]
    readonly property int currentIndex: indexOf(currentView)
    // Views made from the start while shown: Prepare is the first on
    // screen, Control follows the link even while hidden. The others are
    // made when first asked for, or by loadHiddenViews once the window shows.
    readonly property var loadedWhenShown: ["prepare", "control"]

    signal relaunchRequested
    signal supportBundleRequested
    signal updateWindowRequested
    signal templateEditorRequested
    signal openDocumentRequested(string path)

    function indexOf(viewId) {
        return views.findIndex(entry => entry.id === viewId);
    }

    function isShown(entry) {
        return entry.file !== "" && entry.shownWhen();
    }

    function isViewShown(viewId) {
        const index = indexOf(viewId);
        return index >= 0 && isShown(views[index]);
    }

    // A hidden view can't be brought forward: nothing happens.
    function showView(viewId) {
        if (!isViewShown(viewId))
            return false;
        if (currentView !== viewId)
            console.info("Main window view:", viewId);
        currentView = viewId;
        const item = viewItem(viewId);
        if (item)
            item.forceActiveFocus();
        return true;
    }

    function viewItem(viewId) {
        const loader = loaders.itemAt(indexOf(viewId));
        if (!loader)
            return null;
        loader.wanted = true;
        return loader.item;
    }

    // Whether the views made from the start have all arrived.
    readonly property bool startViewsMade: {
        for (let i = 0; i < loaders.count; ++i) {
            const loader = loaders.itemAt(i);
            if (loader && loader.status === Loader.Loading)
                return false;
        }
        return true;
    }

    // Finishes the views still being made, now.
    function completeStartViews() {
        for (let i = 0; i < loaders.count; ++i) {
            const loader = loaders.itemAt(i);
            if (loader && loader.status === Loader.Loading)
                loader.wanted = true;
        }
    }

    // Makes the views not made yet, one per turn of the event loop so that
    // input keeps flowing, then calls `done`.
    function loadHiddenViews(done) {
        for (let i = 0; i < views.length; ++i) {
            const loader = loaders.itemAt(i);
            if (loader && !loader.item && isShown(views[i])) {
                loader.wanted = true;
                Qt.callLater(() => loadHiddenViews(done));
                return;
            }
        }
        if (done)
            done();
    }

    // The tool library page with the named tool picked; one event-loop turn
    // later, so the page is laid out before its cards open.
    function showTool(name, toolsetOnly) {
        if (!showView("tools"))
            return;
        Qt.callLater(() => {
            const tools = viewItem("tools");
            if (tools)
                tools.showTool(name, toolsetOnly);
        });
    }

    // A view that goes away while on screen hands over to the first one left.
    function ensureCurrentShown() {
        if (isViewShown(currentView))
            return;
        const first = views.find(entry => isShown(entry));
        if (first)
            showView(first.id);
    }

    Connections {
        target: mainViews.settings

        function onShowControlChanged() {
            mainViews.ensureCurrentShown();
        }
    }

    // The Text view's signature card says when a signature file is refused,
    // and a stored one can be refused by the first render, before the view
    // is made: the view is made then, and shown the refusal.
    Connections {
        target: App.svgConverter

        function onSignatureRejected(reason) {
            const loader = loaders.itemAt(mainViews.indexOf("text"));
            if (!loader || loader.item)
                return;
            loader.wanted = true;
            if (loader.item)
                loader.item.showSignatureRejection(reason);
        }
    }

    Instantiator {
        model: mainViews.views

        delegate: Shortcut {
            required property var modelData
            required property int index

            sequence: "Ctrl+" + (index + 1)
            enabled: mainViews.isShown(modelData)
            context: Qt.WindowShortcut
            onActivated: mainViews.showView(modelData.id)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            id: tabBar

            objectName: "viewTabs"
            Layout.fillWidth: true

            Repeater {
                model: mainViews.views

                JUnderlineTab {
                    id: tab

                    required property var modelData
                    required property int index

                    current: mainViews.currentView === modelData.id
                    objectName: "tab_" + modelData.id
                    visible: mainViews.isShown(modelData)
                    width: 104
                    height: 44
                    fontPixelSize: 15
                    underlineHeight: 3
                    text: modelData.label
                    onClicked: mainViews.showView(modelData.id)

                    JToolTip {
                        text: tab.text + " (" + ShortcutText.text("Ctrl+" + (tab.index + 1)) + ")"
                        active: tab.hovered
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.toneL3
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: mainViews.currentIndex

            Repeater {
                id: loaders

                model: mainViews.views

                Loader {
                    id: viewLoader

                    required property var modelData

                    // Which toolset properties the loaded view has, looked up
                    // once: a binding that read them would depend on its own target.
                    property bool publishesToolset: false
                    property bool readsPrepareToolset: false

                    // Asked for once: stays made.
                    property bool wanted: false

                    objectName: "view_" + modelData.id
                    // The views on screen at start are read in the background
                    // and made right after the window's first frame; a view
                    // asked for is made at once.
                    asynchronous: !wanted
                    active: mainViews.isShown(modelData) && (wanted || mainViews.currentView === modelData.id
                                                            || mainViews.loadedWhenShown.includes(modelData.id))
                    source: modelData.file
                    onLoaded: {
                        publishesToolset = item.toolsetID !== undefined;
                        readsPrepareToolset = item.prepareToolsetID !== undefined;
                    }

                    // What a view asks of the main window.
                    Connections {
                        target: viewLoader.item
                        ignoreUnknownSignals: true

                        function onShowViewRequested(viewId) {
                            mainViews.showView(viewId);
                        }
                        function onShowToolRequested(name, toolsetOnly) {
                            mainViews.showTool(name, toolsetOnly);
                        }
                        function onRelaunchRequested() {
                            mainViews.relaunchRequested();
                        }
                        function onSupportBundleRequested() {
                            mainViews.supportBundleRequested();
                        }
                        function onUpdateWindowRequested() {
                            mainViews.updateWindowRequested();
                        }
                        function onTemplateEditorRequested() {
                            mainViews.templateEditorRequested();
                        }
                        function onOpenDocumentRequested(path) {
                            mainViews.openDocumentRequested(path);
                        }
                    }

                    // The Prepare view publishes its toolset, the Tools view reads it.
                    Binding {
                        target: mainViews
                        property: "prepareToolsetID"
                        value: viewLoader.item ? viewLoader.item.toolsetID : ""
                        when: viewLoader.item !== null && viewLoader.publishesToolset
                    }
                    Binding {
                        target: viewLoader.item
                        property: "prepareToolsetID"
                        value: mainViews.prepareToolsetID
                        when: viewLoader.item !== null && viewLoader.readsPrepareToolset
                    }
                }
            }
        }
    }
}
