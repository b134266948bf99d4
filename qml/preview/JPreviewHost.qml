import QtQuick
import RivvelVantor

// The page preview as the main window holds it: the view, inline in the
// preview column or popped out into its own window, and the render timer
// that reads layout and placement changes once they have all arrived.
Item {
    id: host

    // Where the inline preview sits.
    required property Item column
    // The active page's curves, which the preview draws.
    required property BezierGrouping pageGrouping
    // The "PROCESS AND SAVE" action whose button a popped-out preview shows.
    required property var saveAction
    // The views whose Prepare view redraws the page preview.
    required property var views

    // "inline" or "window".
    readonly property string previewState: previewLoader.state
    readonly property Item previewView: previewLoader.item
    readonly property BezierRenderer previewRenderer: previewView ? previewView.renderer : null
    readonly property alias resizeTimer: resizeTimer
    readonly property alias previewWindow: previewWindow

    // On the next turn: the request comes from inside the view being replaced.
    function popOutPreview() {
        Qt.callLater(setPreviewState, "window")
    }

    function dockPreview() {
        Qt.callLater(setPreviewState, "inline")
    }

    // Whether the view has arrived; the first is read in the background and
    // made right after the window's first frame.
    readonly property bool previewMade: previewLoader.status !== Loader.Loading

    // Finishes the first view, now.
    function completePreview() {
        previewLoader.asynchronous = false
    }

    // Docking or popping out makes a fresh view.
    function setPreviewState(name) {
        if (previewLoader.state === name)
            return
        completePreview()
        previewLoader.active = false
        previewLoader.state = name
        previewLoader.active = true
        if (name === "window") {
            previewWindow.show()
            previewWindow.raise()
        } else {
            previewWindow.hide()
        }
    }

    Loader {
        id: previewLoader
        objectName: "previewLoader"
        anchors.fill: parent
        asynchronous: true
        state: "inline"
        states: [
            State {
                name: "inline"
                ParentChange { target: previewLoader; parent: host.column }
            },
            State {
                name: "window"
                ParentChange { target: previewLoader; parent: previewWindow.contentItem }
            }
        ]

        // By its file, so that the view's types are read off the window's
        // start as well.
        source: "JPreviewArea.qml"

        // What the view takes from here is given from here: Qt 6.4's Loader
        // can't make a component bound to this file's scope.
        Binding {
            target: previewLoader.item
            property: "renderTimer"
            value: resizeTimer
            when: previewLoader.item !== null
        }
        Binding {
            target: previewLoader.item
            property: "detached"
            value: previewLoader.state === "window"
            when: previewLoader.item !== null
        }
        Binding {
            target: previewLoader.item
            property: "saveAction"
            value: host.saveAction
            when: previewLoader.item !== null
        }
        Connections {
            target: previewLoader.item
            function onCurrentPageChanged() {
                const page = previewLoader.item.currentPage
                if (App.svgConverter && App.svgConverter.activeFileIndex !== page - 1)
                    App.svgConverter.activeFileIndex = page - 1
            }
            function onAttach() {
                host.dockPreview()
            }
            function onDetach() {
                host.popOutPreview()
            }
        }

        onLoaded: {
            const view = item
            view.objectName = "previewArea"
            if (App.svgConverter) {
                App.svgConverter.setPreviewRenderer(view.renderer)
                view.pageCount = Qt.binding(() => App.svgConverter.displayedFileCount)
                view.currentPage = App.svgConverter.activeFileIndex + 1
            }
            view.renderer.bezierGrouping = host.pageGrouping
            // The visibility bits drawn are those of the kind the page's grouping addresses.
            view.renderer.renderGroup = Qt.binding(() => host.pageGrouping ? host.pageGrouping.renderGroup : 0)
            if (App.svgConverter && App.svgConverter.loadedFileString !== "")
                App.svgConverter.reinitRender()
            // ---- Preparation area: the assignment panel redraws the page preview ----
            const prepare = host.views.viewItem("prepare")
            if (prepare)
                prepare.previewRenderer = view.renderer
            // ---- end of the preparation area ----
            resizeTimer.restart()
        }
    }

    Window {
        id: previewWindow
        objectName: "previewWindow"
        title: qsTr("Preview")
        width: 900
        height: 800
        minimumWidth: 500
        minimumHeight: 400
        transientParent: null
        onClosing: host.dockPreview()

        Shortcut {
            sequences: [StandardKey.Close]
            onActivated: host.dockPreview()
        }
    }

    Connections {
        target: host.pageGrouping
        function onRenderGroupChanged() {
            if (host.previewRenderer)
                host.previewRenderer.update()
        }
    }

    Connections {
        target: App.svgConverter
        function onActiveFileIndexChanged(index) {
            const view = host.previewView
            if (!view)
                return
            if (view.currentPage !== index + 1)
                view.currentPage = index + 1
            view.repaint()
        }
    }

    // Layout changes of the preview and placement changes reach the renderer
    // together: one change arrives as several signals (scale, x and y
    // offset, the paper's size and place), so they are read once, after the last.
    Timer {
        id: resizeTimer
        objectName: "resizeTimer"
        interval: 10
        onTriggered: {
            // A reload in progress restarts the timer when it ends.
            if (App.svgConverter && App.svgConverter.svgReloadInProgress)
                return
            if (!host.previewRenderer)
                return
            if (App.svgConverter)
                App.svgConverter.calculateTargetCenter()
            host.previewRenderer.updateRenderSettings()
            host.previewRenderer.update()
        }
    }

    Connections {
        target: App.svgConverter
        function onDocumentOpened() { resizeTimer.restart() }
        function onScaleUpdated(percent) { resizeTimer.restart() }
        function onXOffsetUpdated(offset) { resizeTimer.restart() }
        function onYOffsetUpdated(offset) { resizeTimer.restart() }
        function onSvgReloadInProgressChanged(inProgress) {
            if (!inProgress)
                resizeTimer.restart()
        }
    }

    // Typed placements reach the preview like dragged ones.
    Connections {
        target: App.settings
        function onSvgScaleChanged() { resizeTimer.restart() }
        function onSvgXoffsetChanged() { resizeTimer.restart() }
        function onSvgYoffsetChanged() { resizeTimer.restart() }
    }
}
