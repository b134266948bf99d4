pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import "JPlotterCardText.js" as CardText
import RivvelVantorUi

// The plotter on the control tab: its state with the plot controls, the
// connection error banner and the card's files with plotting, queueing and
// deletion. Every decision is the link manager's or the job queue's; the
// card shows their properties and calls them.
RVCardView {
    id: card

    property JNetworkManager manager: App.networkManager
    property RvVantorJobQueue queue: App.vantorJobQueue
    property JSettings settings: App.settings
    property JPlotterDiscovery discovery: App.plotterDiscovery
    // Names the plotter in the title when the network does not.
    property PlotterConfigManager machine: App.plotterConfig
    // From the main window.
    property bool machineCanHome: false
    // The file model's sort modes by number, as the stored setting keeps them.
    readonly property var sortModes: ({ "asListed": 0, "nameAsc": 1, "nameDesc": 2 })
    // Set by the main window after it started an upload: the next listing
    // selects the uploaded file.
    property bool selectUploadAfterListing: false
    property int homeCooldownMs: 2000

    readonly property string machineStat: manager ? manager.machineStat : "Unknown"
    readonly property bool known: machineStat !== "Unknown"
    readonly property bool idle: machineStat === "Idle"
    readonly property SdFilesModel fileModel: manager ? manager.filemodel : null
    readonly property bool deleteBusy: manager !== null && manager.sdDeleteBatch.busy
    readonly property int selectionCount: fileModel ? fileModel.selectionCount : 0
    readonly property bool atTopLevel: !fileModel || fileModel.currentPath === ""
    readonly property bool homeCoolingDown: homeCooldown.running
    // The last card path an upload reported; the link manager forgets it
    // when the upload dialog lets go.
    property string lastUploadedPath: ""

    readonly property string cardTitle: manager
        ? CardText.cardTitle(manager.serialOpen, machineStat, settings ? settings.plotterIP : "",
                             discovery ? discovery.discoveredPlotters : [], qsTr("USB Serial"),
                             machine ? machine.machineName : "")
        : ""

    readonly property string statusText: {
        let line = qsTr("Status: ") + machineStat
        if (machineCanHome && (machineStat === "Idle" || machineStat === "Alarm"))
            line += manager.homed ? qsTr("  (homed)") : qsTr("  (unhomed)")
        return line
    }

    readonly property bool canBeginSelected: selectionCount === 1 && idle && manager.canStartPlot && !deleteBusy
    readonly property string beginSelectedTip: deleteBusy ? qsTr("Waiting for the delete to finish.")
        : selectionCount !== 1 ? qsTr("Select a single file to start a plot,\nor use Queue Selected.")
        : !canBeginSelected ? qsTr("The plotter is busy with another operation.")
        : qsTr("Start plotting the selected file from\nthe plotter's microSD card.")
    readonly property bool canQueueSelected: selectionCount > 0 && queue !== null && queue.transportAvailable
                                             && atTopLevel && !deleteBusy
    readonly property bool canQueueUnplotted: queue !== null && queue.canQueueUnplotted
    readonly property bool canDeleteSelected: selectionCount > 0 && idle && !deleteBusy
    readonly property string deleteTip: deleteBusy ? qsTr("A delete is already running.")
        : selectionCount > 1 ? qsTr("Delete the %1 selected files").arg(selectionCount)
        : qsTr("Delete the selected file")

    signal uploadFileRequested
    signal queueUnplottedRequested
    signal toastRequested(string text)
    signal uploadSelectionDone

    // Delete: one file goes at once when the user turned the question off;
    // several files and every folder ask.
    function requestDelete(paths, isFolder) {
        if (!isFolder && paths.length === 1 && settings && settings.skipSdDeleteConfirmation) {
            manager.sdDeleteBatch.start(paths)
            return
        }
        deleteDialog.ask(paths, isFolder)
    }

    function home() {
        if (homeCooldown.running)
            return
        homeCooldown.restart()
        manager.sendHome()
    }

    function uploadedPath() {
        return manager.uploadSdRelName !== "" ? manager.uploadSdRelName : lastUploadedPath
    }

    // A new upload's path replaces the last one's.
    onSelectUploadAfterListingChanged: {
        if (selectUploadAfterListing)
            lastUploadedPath = ""
    }
    objectName: "plotterCard"
    title: cardTitle
    expanded: settings ? settings.controlPanelCardExpanded : true
    onExpandedByUser: isExpanded => {
        if (settings)
            settings.controlPanelCardExpanded = isExpanded
        if (isExpanded)
            manager.sdList()
    }
    headerItems: [
        JConnectionDot {
            objectName: "cardConnectionDot"
            connectionState: card.manager ? card.manager.connectionUiState : "disconnected"
        }
    ]

    Timer {
        id: homeCooldown
        interval: card.homeCooldownMs
    }

    Connections {
        target: card.manager

        function onUploadSdRelNameChanged() {
            if (card.manager.uploadSdRelName !== "")
                card.lastUploadedPath = card.manager.uploadSdRelName
        }

        // Listings also come before the upload knows its card path and
        // before the file is there: wait for one that holds it, or for the
        // upload's end.
        function onFilelistCompleted() {
            const path = card.uploadedPath()
            if (!card.selectUploadAfterListing || path === "")
                return
            if (card.fileModel.containsPath(path))
                card.fileModel.selectPath(path)
            else if (card.manager.uploadActive)
                return
            card.uploadSelectionDone()
        }

        function onUploadCompleted(result) {
            if (result)
                card.fileModel.selectPath(card.uploadedPath())
        }
    }

    Connections {
        target: card.manager ? card.manager.sdDeleteBatch : null

        function onFinished(ok, failed, failedNames, verified) {
            if (card.queue)
                card.toastRequested(card.queue.sdDeleteOutcomeMessage(ok, failed, failedNames, verified))
        }

        function onRefused(reason) {
            card.toastRequested(reason)
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 10

        // ---- Control panel ----
        ColumnLayout {
            objectName: "controlPanel"
            Layout.fillWidth: true
            enabled: card.known
            spacing: 8

            RowLayout {
                Layout.fillWidth: true

                JText {
                    objectName: "statusLine"
                    Layout.fillWidth: true
                    text: card.statusText
                }

                JPlotterCardButton {
                    objectName: "clearAlarmButton"
                    visible: card.machineStat === "Alarm"
                    available: visible
                    text: qsTr("CLEAR ALARM")
                    tooltipText: qsTr("Clear the alarm state and return plotter to idle.\nResolve the cause of the alarm before clearing.")
                    onClicked: card.manager.clearAlarmState()
                }
            }

            // The progress keeps its room while hidden, so the buttons below
            // stay where they are when a plot starts and ends.
            JPlotProgressBar {
                objectName: "plotProgressBar"
                Layout.fillWidth: true
                opacity: card.machineStat === "Plotting" || card.machineStat === "Paused" ? 1 : 0
                value: card.manager ? card.manager.drawProgress / 100 : 0
                indeterminate: card.manager !== null && card.manager.drawProgressIndeterminate
            }

            JText {
                objectName: "plotProgressText"
                opacity: card.machineStat === "Plotting" ? 1 : 0
                text: card.manager ? card.manager.plotProgressText : ""
            }

            JPauseInstruction {
                Layout.fillWidth: true
                paused: card.machineStat === "Paused"
                instructionText: card.manager ? card.manager.pauseInstruction : ""
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8

                JPlotterCardButton {
                    objectName: "homeButton"
                    text: qsTr("Home")
                    available: card.idle && card.machineCanHome && !card.manager.uploadActive
                               && !card.homeCoolingDown
                    tooltipText: qsTr("Move plotter to its home position to establish\na reference point. Required before plotting on\nmachines with homing capability.")
                    onClicked: card.home()
                }

                JPlotterCardButton {
                    objectName: "pauseButton"
                    visible: card.machineStat !== "Paused"
                    available: card.machineStat === "Plotting"
                    text: "\u275a\u275a"
                    accessibleName: qsTr("Pause")
                    tooltipText: qsTr("Pause the current plot. Press Resume\nto continue from the paused position.")
                    onClicked: card.manager.filePause()
                }

                JPlotterCardButton {
                    objectName: "continueButton"
                    visible: card.machineStat === "Paused"
                    available: visible
                    text: qsTr("Continue")
                    tooltipText: qsTr("Resume plotting from the paused position.")
                    onClicked: card.manager.fileResume()
                }

                JPlotterCardButton {
                    objectName: "cancelButton"
                    available: card.known
                    text: qsTr("Cancel")
                    tooltipText: qsTr("Cancel the current plot job and return\nplotter to idle state.")
                    onClicked: card.manager.cancelJob()
                }

                JPlotterCardButton {
                    objectName: "rebootButton"
                    available: card.known
                    text: qsTr("Reboot")
                    tooltipText: qsTr("Reboot the plotter's controller board.")
                    onClicked: card.manager.requestMachineRestart()
                }
            }
        }

        JConnectionErrorBanner {
            objectName: "cardErrorBanner"
            Layout.fillWidth: true
            manager: card.manager
        }

        // ---- Files ----
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            JText {
                Layout.fillWidth: true
                text: qsTr("Files")
                font: Theme.sectionTitle
            }

            JPlotterCardButton {
                objectName: "uploadFileButton"
                text: qsTr("Upload File")
                available: card.idle
                tooltipText: qsTr("Upload a file to the plotter's microSD card.\nSupports G-Code, config, firmware, and other files.")
                onClicked: card.uploadFileRequested()
            }

            JPlotterCardButton {
                objectName: "sortButton"
                visible: card.known
                text: "\u21c5"
                accessibleName: qsTr("Sort files")
                tooltipText: qsTr("Sort files")
                onClicked: sortMenu.popup()
            }

            JPlotterCardButton {
                objectName: "refreshButton"
                visible: card.known
                available: card.manager !== null && card.manager.canRefresh
                text: "\u21bb"
                accessibleName: qsTr("Refresh")
                tooltipText: card.manager && card.manager.refreshBlockedReason !== ""
                             ? card.manager.refreshBlockedReason : qsTr("Refresh the file list")
                onClicked: card.manager.sdList()
            }
        }

        JFileBreadcrumb {
            objectName: "sdBreadcrumb"
            visible: card.known && !atRoot
            path: card.fileModel ? card.fileModel.currentPath : ""
            onNavigate: target => card.fileModel.navigateTo(target)
        }

        JText {
            objectName: "listingStateText"
            Layout.fillWidth: true
            visible: text.length > 0
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            color: Theme.toneD2
            text: card.fileModel ? card.fileModel.listingStateText : ""
        }

        JPlotterCardFileList {
            id: fileList
            Layout.fillWidth: true
            Layout.preferredHeight: 240
            manager: card.manager
            onDeleteRequested: (paths, isFolder) => card.requestDelete(paths, isFolder)
        }

        // ---- Action bar ----
        Flow {
            objectName: "actionBar"
            Layout.fillWidth: true
            spacing: 8

            JPlotterCardButton {
                objectName: "beginSelectedButton"
                text: qsTr("Begin Selected")
                available: card.canBeginSelected
                tooltipText: card.beginSelectedTip
                onClicked: card.manager.sdRun(card.fileModel.selectedPaths[0])
            }

            JPlotterCardButton {
                objectName: "queueSelectedButton"
                text: qsTr("Queue Selected")
                available: card.canQueueSelected
                tooltipText: card.atTopLevel ? qsTr("Add the selected files to the plotting queue.")
                    : qsTr("Queueing files from inside a folder is not\nsupported yet. Go to the top level to queue.")
                onClicked: card.queue.queueSelectedSdFiles(card.fileModel.selectedPaths)
            }

            JPlotterCardButton {
                objectName: "queueUnplottedButton"
                text: qsTr("Queue Unplotted")
                available: card.canQueueUnplotted
                tooltipText: card.queue && card.queue.queueUnplottedBlockedReason !== ""
                    ? card.queue.queueUnplottedBlockedReason
                    : qsTr("Queue every file on the plotter's microSD card that hasn't yet been plotted.")
                onClicked: card.queueUnplottedRequested()
            }

            JPlotterCardButton {
                objectName: "deleteSelectedButton"
                text: "\u2715"
                accessibleName: qsTr("Delete")
                available: card.canDeleteSelected
                tooltipText: card.deleteTip
                onClicked: card.requestDelete(card.fileModel.selectedPaths, false)
            }
        }
    }

    JMenu {
        id: sortMenu

        objectName: "sortMenu"

        Instantiator {
            model: [
                { "name": "sortNameAsc", "text": qsTr("A \u2192 Z"), "mode": card.sortModes.nameAsc },
                { "name": "sortNameDesc", "text": qsTr("Z \u2192 A"), "mode": card.sortModes.nameDesc },
                { "name": "sortAsListed", "text": qsTr("Firmware Order"), "mode": card.sortModes.asListed }
            ]
            onObjectAdded: (index, object) => sortMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => sortMenu.removeItem(object)

            delegate: MenuItem {
                id: sortItem

                required property var modelData
                readonly property bool current: card.fileModel !== null
                                                && card.fileModel.sortMode === modelData.mode

                objectName: modelData.name
                text: modelData.text
                checkable: true
                checked: current
                // A click toggles the check; the model's sort mode decides it.
                onTriggered: {
                    card.fileModel.setSortMode(modelData.mode)
                    checked = Qt.binding(() => sortItem.current)
                }
            }
        }

        MenuSeparator {}

        MenuItem {
            objectName: "showPlottedFiles"
            text: qsTr("Show Plotted Files")
            checkable: true
            checked: card.fileModel !== null && card.fileModel.showPlottedFiles
            onTriggered: {
                card.fileModel.setShowPlottedFiles(checked)
                checked = Qt.binding(() => card.fileModel !== null && card.fileModel.showPlottedFiles)
            }
        }
    }

    JPlotterCardDeleteDialog {
        id: deleteDialog
        manager: card.manager
        queue: card.queue
        settings: card.settings
    }
}
