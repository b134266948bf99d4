import QtQuick
import QtTest
import RivvelVantor
import RivvelVantorUi

// The plotter card and the upload dialog driven as a user drives them,
// against the real link manager ("networkManager"), the real job queue and
// the simulated controller behind a socat pty ("rig").
Item {
    id: root
    width: 900
    height: 1100

    property var toasts: []
    property bool hostCanHome: true
    property bool hostSelectAfterListing: false

    JPlotterCard {
        id: card
        width: 860
        machineCanHome: root.hostCanHome
        selectUploadAfterListing: launcher.selectUploadAfterListing
        onUploadSelectionDone: launcher.selectUploadAfterListing = false
        onToastRequested: text => root.toasts = root.toasts.concat([text])
    }

    JUSBUploadDialogLauncher {
        id: launcher
        onToastRequested: text => root.toasts = root.toasts.concat([text])
    }

    JRestartConfirmDialog {
        id: restartDialog
    }

    // The machine page as the control tab holds it, on a stand-in main window.
    QtObject {
        id: fakeHost
        property bool machineCanHome: true
        property bool selectUploadAfterListing: false
        property var toasts: []
        property var calls: []
        function showToast(text) { toasts = toasts.concat([text]) }
        function openUploadFilePicker() { calls = calls.concat(["picker"]) }
        function openQueueUnplottedDialog() { calls = calls.concat(["unplotted"]) }
    }

    JMachinePanel {
        id: machinePanel
        y: 1100
        width: 860
        host: fakeHost
    }

    Component {
        id: noticeComponent
        JFirmwareUpdateNoticeDialog {}
    }

    Component {
        id: restartComponent
        JRestartConfirmDialog {}
    }

    SignalSpy {
        id: replaceAsked
        target: App.vantorJobQueue
        signalName: "replaceQueuedFileConfirmationRequired"
    }

    SignalSpy {
        id: deleteFinished
        target: App.networkManager.sdDeleteBatch
        signalName: "finished"
    }

    TestCase {
        id: testCase
        name: "PlotterCard"
        when: windowShown

        function item(name) {
            const found = findChild(card, name)
            verify(found, name)
            return found
        }

        function button(name) {
            return item(name).button
        }

        function linesMatching(regex) {
            return rig.usbLines().filter(line => regex.test(line))
        }

        function connect() {
            rig.plugPlotter()
            tryCompare(App.networkManager, "serialOpen", true, 20000)
            tryCompare(App.networkManager, "machineStat", "Idle", 20000)
        }

        function listCard(paths) {
            rig.clearCard()
            for (const path of paths)
                rig.addCardFile(path)
            App.networkManager.filemodel.navigateTo("")
            tryVerify(() => App.networkManager.canRefresh, 15000, "the card can be listed")
            App.networkManager.sdList()
            tryVerify(() => App.networkManager.filemodel.rowCount() >= Math.min(paths.length, 1)
                      && App.networkManager.filemodel.listingState === 2, 15000, "the listing arrives")
            App.networkManager.filemodel.clearSelection()
        }

        function row(name) {
            const list = item("sdFileList")
            list.forceLayout()
            for (let i = 0; i < list.count; ++i) {
                const entry = list.itemAtIndex(i)
                if (entry && entry.filename === name)
                    return entry
            }
            return null
        }

        function clickRow(name, buttonKind, modifiers) {
            let entry = null
            tryVerify(() => (entry = row(name)) !== null, 5000, "row " + name)
            mouseClick(entry, 40, entry.height / 2, buttonKind || Qt.LeftButton, modifiers || Qt.NoModifier)
            wait(0)
        }

        function init() {
            root.toasts = []
            App.settings.skipSdDeleteConfirmation = false
            App.settings.offerPlotAfterUpload = true
            root.hostCanHome = true
            // The sort mode is stored between runs.
            App.networkManager.filemodel.setSortMode(SdFilesModel.NameAsc)
            App.networkManager.filemodel.setShowPlottedFiles(true)
            connect()
        }

        function cleanup() {
            const dialog = findChild(card, "sdDeleteDialog")
            if (dialog && dialog.visible)
                dialog.close()
            if (launcher.dialog && launcher.dialog.visible)
                launcher.dialog.visible = false
            // The test window takes the keyboard back from the upload dialog.
            wait(20)
            root.Window.window.requestActivate()
            tryVerify(() => root.Window.window.active, 5000, "the test window takes the keyboard")
            item("sdFileList").fileMenu.close()
            item("sdFileList").folderMenu.close()
            tryCompare(App.networkManager.sdDeleteBatch, "busy", false, 20000)
            App.vantorJobQueue.clearAllJobs()
            if (App.networkManager.serialOpen)
                tryCompare(App.networkManager, "machineStat", "Idle", 20000)
        }

        function test_a_titleAndHomedStatus() {
            tryCompare(App.networkManager, "homed", true, 10000)
            compare(card.title, "USB Serial")
            compare(item("statusLine").text, "Status: Idle  (homed)")
            root.hostCanHome = false
            compare(item("statusLine").text, "Status: Idle")
            verify(!findChild(card, "clearAlarmButton").visible, "CLEAR ALARM shows only in Alarm")
        }

        function test_b_plotPauseContinueCancel() {
            rig.setRunMs(20000)
            listCard(["job.gcode"])
            clickRow("job.gcode", Qt.RightButton)
            const menu = item("sdFileList").fileMenu
            tryCompare(menu, "opened", true)
            const begin = findChild(menu.contentItem, "beginPlotItem") || menu.itemAt(0)
            verify(begin.enabled, "Begin Plot is enabled while a plot can start")
            begin.triggered()
            menu.close()
            tryVerify(() => linesMatching(/^\$SD\/Run=.*job\.gcode\n$/).length === 1, 10000, "the run command")
            tryCompare(App.networkManager, "machineStat", "Plotting", 10000)
            compare(item("plotProgressBar").opacity, 1)

            mouseClick(button("pauseButton"))
            tryVerify(() => rig.usbLines().indexOf("!\n") >= 0, 5000, "the feed hold")
            tryCompare(App.networkManager, "machineStat", "Paused", 10000)
            verify(!item("pauseButton").visible)
            verify(item("continueButton").visible)

            mouseClick(button("continueButton"))
            tryVerify(() => rig.usbLines().indexOf("~\n") >= 0, 5000, "the resume")
            tryCompare(App.networkManager, "machineStat", "Plotting", 10000)

            mouseClick(button("cancelButton"))
            tryVerify(() => rig.usbLines().some(line => line.indexOf("\x18") >= 0), 5000, "the reset byte")
            tryCompare(App.networkManager, "machineStat", "Idle", 15000)
            rig.setRunMs(600)
        }

        function test_b_alarmIsClearedFromTheCard() {
            rig.setAlarmMidRun(true)
            listCard(["alarm.gcode"])
            clickRow("alarm.gcode")
            verify(item("beginSelectedButton").available)
            mouseClick(button("beginSelectedButton"))
            tryCompare(App.networkManager, "machineStat", "Alarm", 15000)
            rig.setAlarmMidRun(false)
            verify(item("clearAlarmButton").visible)
            compare(item("statusLine").text, App.networkManager.homed ? "Status: Alarm  (homed)" : "Status: Alarm  (unhomed)")
            verify(!item("homeButton").available, "no homing outside Idle")
            mouseClick(button("clearAlarmButton"))
            tryVerify(() => rig.usbLines().indexOf("$X\n") >= 0, 5000, "the alarm is cleared")
            tryCompare(App.networkManager, "machineStat", "Idle", 10000)
            verify(!item("clearAlarmButton").visible)
        }

        function test_c_homeOncePerWindow() {
            const before = linesMatching(/^\$[hH]\n$/).length
            verify(item("homeButton").available)
            mouseClick(button("homeButton"))
            verify(!item("homeButton").available, "a home was just asked for")
            card.home()
            tryVerify(() => linesMatching(/^\$[hH]\n$/).length === before + 1, 5000, "one home")
            tryCompare(App.networkManager, "machineStat", "Idle", 15000)
            wait(300)
            compare(linesMatching(/^\$[hH]\n$/).length, before + 1, "the second click did nothing")
            tryVerify(() => item("homeButton").available, 5000, "Home comes back after the window")
        }

        function test_d_deleteTwoSelectedFiles() {
            listCard(["a.gcode", "b.gcode", "c.gcode"])
            clickRow("a.gcode")
            clickRow("c.gcode", Qt.LeftButton, Qt.ControlModifier)
            compare(App.networkManager.filemodel.selectionCount, 2)
            compare(item("deleteSelectedButton").tooltipText, "Delete the 2 selected files")
            mouseClick(button("deleteSelectedButton"))
            const dialog = item("sdDeleteDialog")
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Confirm File Delete")
            compare(dialog.text, "Delete 2 files from the plotter?\n\na.gcode\nc.gcode\n\nThis cannot be undone.")
            const finished = deleteFinished
            finished.clear()
            dialog.accept()
            tryCompare(finished, "count", 1, 20000)
            const outcome = finished.signalArguments[0]
            verify(outcome[0] === 2 && outcome[1] === 0, "both files deleted")
            compare(root.toasts, [App.vantorJobQueue.sdDeleteOutcomeMessage(outcome[0], outcome[1], outcome[2], outcome[3])])
            verify(!rig.cardHas("a.gcode") && !rig.cardHas("c.gcode") && rig.cardHas("b.gcode"))
        }

        // A listed name the controller's command line can't carry: the delete
        // is refused with its reason and nothing reaches the plotter.
        function test_d_deleteOfAnUnusableNameSaysWhy() {
            App.settings.skipSdDeleteConfirmation = true
            listCard(["a\tb.gcode", "c.gcode"])
            clickRow("a\tb.gcode")
            const before = linesMatching(/^\$SD\/Delete=/).length
            mouseClick(button("deleteSelectedButton"))
            tryVerify(() => root.toasts.length === 1, 5000, "the refusal is shown")
            compare(root.toasts[0], "\"a\tb.gcode\" isn't a usable name on the plotter's card.")
            wait(200)
            compare(linesMatching(/^\$SD\/Delete=/).length, before)
            verify(rig.cardHas("a\tb.gcode"))
        }

        function test_e_clicksSelectAsTheModifiersSay() {
            listCard(["a.gcode", "b.gcode", "c.gcode", "jobs/d.gcode"])
            const model = App.networkManager.filemodel
            clickRow("a.gcode")
            clickRow("c.gcode", Qt.LeftButton, Qt.ShiftModifier)
            compare(model.selectionCount, 3, "Shift extends over b")
            clickRow("b.gcode", Qt.LeftButton, Qt.ControlModifier)
            compare(model.selectedPaths, ["a.gcode", "c.gcode"])
            clickRow("c.gcode", Qt.RightButton)
            compare(model.selectionCount, 2, "a right click on a selected file keeps the selection")
            item("sdFileList").fileMenu.close()
            model.setSelection(0)
            clickRow("b.gcode", Qt.RightButton)
            compare(model.selectedPaths, ["b.gcode"], "a right click on another file selects it alone")
            item("sdFileList").fileMenu.close()
            clickRow("jobs", Qt.RightButton)
            compare(model.selectionCount, 0, "a right click on a folder clears the selection")
            item("sdFileList").folderMenu.close()

            compare(item("beginSelectedButton").tooltipText,
                    "Select a single file to start a plot,\nor use Queue Selected.")
            clickRow("jobs")
            tryCompare(model, "currentPath", "jobs")
            verify(item("sdBreadcrumb").visible)
            clickRow("d.gcode")
            verify(!item("queueSelectedButton").available, "no queueing inside a folder")
            compare(item("queueSelectedButton").tooltipText,
                    "Queueing files from inside a folder is not\nsupported yet. Go to the top level to queue.")
            model.navigateTo("")
            verify(!item("sdBreadcrumb").visible)
            clickRow("a.gcode")
            verify(item("queueSelectedButton").available)
            mouseClick(button("queueSelectedButton"))
            tryCompare(App.vantorJobQueue, "count", 1, 5000)
            compare(App.vantorJobQueue.queuedNamesForSdPaths(["a.gcode", "b.gcode"], false), ["a.gcode"])
            compare(item("sdDeleteDialog").queueNote(["a.gcode"], false),
                    "\n\nIt is in the queue; deleting it also removes it from the queue.")
        }

        function test_f_deleteQuestionTexts_data() {
            const seven = ["1.gcode", "2.gcode", "3.gcode", "4.gcode", "5.gcode", "6.gcode", "7.gcode"]
            return [
                { "tag": "one file", "paths": ["<b>x</b>.gcode"], "folder": false, "queued": [],
                  "text": "Delete \"<b>x</b>.gcode\" from the plotter?\n\nThis cannot be undone." },
                { "tag": "one queued file", "paths": ["a.gcode"], "folder": false, "queued": ["a.gcode"],
                  "text": "Delete \"a.gcode\" from the plotter?\n\nThis cannot be undone."
                          + "\n\nIt is in the queue; deleting it also removes it from the queue." },
                { "tag": "seven files, one queued", "paths": seven, "folder": false, "queued": ["7.gcode"],
                  "text": "Delete 7 files from the plotter?\n\n1.gcode\n2.gcode\n3.gcode\n4.gcode\n5.gcode"
                          + "\n...and 2 more\n\nThis cannot be undone."
                          + "\n\n1 of these is in the queue; deleting it also removes it from the queue." },
                { "tag": "two queued", "paths": ["%2.gcode", "b.gcode"], "folder": false,
                  "queued": ["%2.gcode", "b.gcode"],
                  "text": "Delete 2 files from the plotter?\n\n%2.gcode\nb.gcode\n\nThis cannot be undone."
                          + "\n\n2 of these are in the queue; deleting them also removes them from the queue." },
                { "tag": "folder", "paths": ["jobs"], "folder": true, "queued": [],
                  "text": "Delete the folder \"jobs\" and everything in it from the plotter?\n\nThis cannot be undone, "
                          + "and it also removes files this list does not show, such as configuration files." }
            ]
        }

        function test_f_deleteQuestionTexts(data) {
            if (data.queued.length > 0) {
                listCard(data.queued)
                App.vantorJobQueue.queueSelectedSdFiles(data.queued)
                tryCompare(App.vantorJobQueue, "count", data.queued.length, 5000)
            }
            compare(item("sdDeleteDialog").questionText(data.paths, data.folder), data.text)
        }

        function test_g_folderAlwaysAsksOneFileMayNot() {
            listCard(["a.gcode", "jobs/d.gcode"])
            const dialog = item("sdDeleteDialog")
            clickRow("a.gcode")
            mouseClick(button("deleteSelectedButton"))
            tryCompare(dialog, "opened", true)
            dialog.dontAskAgain.checked = true
            dialog.accept()
            verify(App.settings.skipSdDeleteConfirmation, "Don't ask again is stored")
            tryCompare(App.networkManager.sdDeleteBatch, "busy", false, 20000)
            tryVerify(() => !rig.cardHas("a.gcode"), 10000)

            rig.addCardFile("b.gcode")
            listCard(["b.gcode", "jobs/d.gcode"])
            clickRow("b.gcode")
            mouseClick(button("deleteSelectedButton"))
            verify(!dialog.visible, "one file goes without asking")
            tryVerify(() => !rig.cardHas("b.gcode"), 10000)
            tryCompare(App.networkManager.sdDeleteBatch, "busy", false, 20000)

            clickRow("jobs", Qt.RightButton)
            const menu = item("sdFileList").folderMenu
            tryCompare(menu, "opened", true)
            menu.itemAt(0).triggered()
            menu.close()
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Confirm Folder Delete")
            verify(!dialog.dontAskAgain.visible)
            dialog.reject()
        }

        function test_h_sortMenuAndRefresh() {
            const menu = findChild(card, "sortMenu")
            const texts = []
            for (let i = 0; i < menu.count; ++i)
                if (menu.itemAt(i).text)
                    texts.push(menu.itemAt(i).text)
            compare(texts, ["A \u2192 Z", "Z \u2192 A", "Firmware Order", "Show Plotted Files"])
            // Each choice checks itself alone, whatever was chosen before.
            const model = App.networkManager.filemodel
            for (const index of [1, 0, 2, 1]) {
                // As a click does: the check flips, then the item triggers.
                menu.itemAt(index).toggle()
                menu.itemAt(index).triggered()
                const checks = [0, 1, 2].map(i => menu.itemAt(i).checked)
                compare(checks, [0, 1, 2].map(i => i === index), "after choice " + index)
            }
            compare(model.sortMode, SdFilesModel.NameDesc)
            compare([card.sortModes.asListed, card.sortModes.nameAsc, card.sortModes.nameDesc],
                    [SdFilesModel.AsListed, SdFilesModel.NameAsc, SdFilesModel.NameDesc])
            tryVerify(() => App.networkManager.canRefresh, 15000)
            compare(item("refreshButton").tooltipText, "Refresh the file list")
        }

        function test_h_machinePageAsksTheMainWindow() {
            fakeHost.calls = []
            const panelCard = machinePanel.card
            verify(panelCard.machineCanHome, "the homing capability comes from the main window")
            mouseClick(findChild(panelCard, "uploadFileButton").button)
            listCard(["u.gcode"])
            const unplotted = findChild(panelCard, "queueUnplottedButton")
            tryVerify(() => unplotted.available, 10000, "the card holds an unplotted file")
            mouseClick(unplotted.button)
            compare(fakeHost.calls, ["picker", "unplotted"])
        }

        function test_h_expandStoresAndLists() {
            verify(machinePanel.card.visible, "the card shows while the port is open")
            const header = item("cardHeaderArea")
            mouseClick(header)
            verify(!card.expanded)
            verify(!App.settings.controlPanelCardExpanded)
            tryVerify(() => App.networkManager.canRefresh, 15000)
            const before = linesMatching(/^\$SD\/ListMenu/).length
            mouseClick(header)
            verify(card.expanded)
            verify(App.settings.controlPanelCardExpanded)
            tryVerify(() => linesMatching(/^\$SD\/ListMenu/).length === before + 1, 10000, "expanding lists the card")
        }

        function test_i_uploadPlotNow() {
            rig.clearCard()
            const path = rig.localFile("<b>art<b>.gcode", 120000)
            verify(launcher.uploadChosenFile(path) > 0)
            const dialog = launcher.dialog
            verify(dialog.visible)
            tryVerify(() => App.modalRegistry.hasSystemBusyModal, 2000, "queued jobs wait behind the dialog")
            compare(dialog.title, "USB File Upload")
            compare(findChild(dialog.contentItem, "uploadFileName").text, "<b>art<b>.gcode")
            compare(findChild(dialog.contentItem, "uploadFileName").textFormat, Text.PlainText)
            const percent = findChild(dialog.contentItem, "uploadPercentText")
            tryVerify(() => percent.visible && percent.text !== "0%", 30000, "the progress shows")
            tryCompare(dialog, "successView", true, 30000)
            compare(findChild(dialog.contentItem, "uploadCompleteText").text, "Upload complete.")
            tryCompare(dialog, "released", true, 2000)
            compare(dialog.successPath, "<b>art<b>.gcode")
            tryCompare(App.networkManager.filemodel, "selectedPaths", ["<b>art<b>.gcode"], 10000)
            verify(!launcher.selectUploadAfterListing, "the listing after the upload selected the file")
            const plot = findChild(dialog.contentItem, "plotNowButton")
            tryVerify(() => plot.available, 10000, "Plot Now once the plotter is idle")
            mouseClick(plot.button)
            verify(!dialog.visible)
            tryVerify(() => !App.modalRegistry.hasSystemBusyModal, 2000, "the dialog lets the queue go on")
            tryVerify(() => linesMatching(/^\$SD\/Run=.*<b>art<b>\.gcode\n$/).length === 1, 10000)
            tryCompare(App.networkManager, "machineStat", "Plotting", 10000)
            tryCompare(App.networkManager, "machineStat", "Idle", 20000)
        }

        // A file whose name a queued job holds on the card: the queue asks
        // whether to replace it instead of sending, and no dialog opens.
        function test_j_zeroIdOpensNothing() {
            listCard(["none.gcode"])
            App.vantorJobQueue.queueSelectedSdFiles(["none.gcode"])
            tryCompare(App.vantorJobQueue, "count", 1, 5000)
            replaceAsked.clear()
            compare(launcher.uploadChosenFile(rig.localFile("none.gcode", 10)), 0)
            compare(replaceAsked.count, 1)
            App.vantorJobQueue.declineReplaceQueued(replaceAsked.signalArguments[0][1])
            verify(!launcher.dialog || !launcher.dialog.visible)
            verify(!launcher.selectUploadAfterListing)
            const picker = launcher.picker
            compare(picker.title, "Select File to Upload")
            compare(picker.acceptLabel, "Upload")
            compare(picker.nameFilters, ["All files (*)", "G-Code files (*.gcode)",
                                         "Config files (*.yaml *.yml)", "Firmware files (*.bin)"])
            launcher.openPicker()
            tryVerify(() => App.modalRegistry.hasUserReviewModal, 5000, "the picker is a review modal")
            App.modalRegistry.dismissUserReviewModalsRequested()
            tryVerify(() => !picker.visible && !App.modalRegistry.hasUserReviewModal, 5000, "the picker closes when asked")
        }

        // The firmware notice waits for a connected plotter, then shows once.
        function test_k_firmwareNoticeOnceAPlotterIsConnected() {
            App.settings.shownFirmwareUpdateNotice = false
            rig.unplugPlotter()
            tryCompare(App.networkManager, "connectionUiState", "disconnected", 10000)
            const notice = createTemporaryObject(noticeComponent, root)
            verify(!notice.offerOnce(), "not before a plotter is connected")
            verify(!App.settings.shownFirmwareUpdateNotice)
            connect()
            tryCompare(notice, "opened", true, 10000)
            verify(App.settings.shownFirmwareUpdateNotice)
            compare(findChild(notice.contentItem, "firmwareNoticeText").text,
                    "This version of Vantor pairs with a firmware update (" + App.networkManager.minFirmwareVersionForProvisioning
                    + "). If your machine's firmware is out of date, you may see unexpected warnings or behavior.")
            notice.close()
            tryCompare(notice, "visible", false)
            verify(!notice.offerOnce(), "the notice shows once")
        }

        // The link asks before it restarts the controller: a declined or a
        // withdrawn question sends nothing, a confirmed one the restart.
        function test_y_restartAsksFirst() {
            const dialog = createTemporaryObject(restartComponent, root)
            const sent = linesMatching(/^\$ESP444=Restart\n$/).length
            const restarts = () => linesMatching(/^\$ESP444=Restart\n$/).length - sent
            App.networkManager.requestMachineRestart()
            tryCompare(dialog, "opened", true)
            compare(dialog.title, "Reboot plotter?")
            compare(dialog.text, "This restarts the plotter's controller board. The connection will drop and recover in about 15 seconds.")
            compare(dialog.textFormat, Text.PlainText)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            App.networkManager.confirmPendingRestart()
            wait(200)
            compare(restarts(), 0, "declined: a later confirmation finds nothing to confirm")

            App.networkManager.requestMachineRestart()
            tryCompare(dialog, "opened", true)
            rig.unplugPlotter()
            tryCompare(dialog, "visible", false)
            connect()
            App.networkManager.confirmPendingRestart()
            wait(200)
            compare(restarts(), 0, "withdrawn with the plotter's line")

            App.networkManager.requestMachineRestart()
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.footer, "restartConfirmButton"))
            tryCompare(dialog, "visible", false)
            tryCompare(dialog, "answered", true)
            tryVerify(() => restarts() === 1, 5000, "the confirmed restart is sent")
            // The simulated controller doesn't restart: the next test starts on a new line.
            rig.unplugPlotter()
        }

        // Last: the line stays cut.
        function test_z_lineCutMidUpload() {
            const dialog = launcher.uploadDialog()
            let sawSuccess = false
            const watch = () => { if (dialog.successView) sawSuccess = true }
            dialog.successViewChanged.connect(watch)
            verify(launcher.uploadChosenFile(rig.localFile("big.gcode", 400000)) > 0)
            tryVerify(() => App.networkManager.isUploading && App.networkManager.uploadPercent > 0, 30000, "bytes flow")
            rig.cutLine()
            tryVerify(() => findChild(dialog.contentItem, "uploadErrorBlock").visible, 30000, "the error shows")
            const error = App.networkManager.lastUploadError
            compare(findChild(dialog.contentItem, "uploadRecoveryHint").text, dialog.recoveryHint(error))
            verify(findChild(dialog.contentItem, "uploadRetryButton").visible)
            verify(!sawSuccess && !dialog.successView, "never the success view")
            dialog.successViewChanged.disconnect(watch)
            findChild(dialog.contentItem, "uploadCloseButton").clicked()
            verify(!dialog.visible)
        }

        function test_l_unknownState() {
            rig.unplugPlotter()
            tryCompare(App.networkManager, "serialOpen", false, 10000)
            tryCompare(App.networkManager, "machineStat", "Unknown", 10000)
            compare(card.title, "")
            verify(!item("controlPanel").enabled)
            verify(!item("sortButton").visible)
            verify(!item("refreshButton").visible)
            verify(!item("sdBreadcrumb").visible)
            verify(!machinePanel.card.visible, "no card without a plotter")
            verify(findChild(machinePanel, "discoveredPlotters").visible)
        }

        function test_m_quarantineBanner() {
            rig.unplugPlotter()
            tryCompare(App.networkManager, "serialOpen", false, 10000)
            verify(rig.setAnswering(false))
            rig.plugPlotter()
            // The mute controller's reset is asked for; Escape declines it.
            tryCompare(restartDialog, "opened", true, 30000)
            compare(restartDialog.title, "Plotter not responding")
            keyClick(Qt.Key_Escape)
            tryCompare(restartDialog, "visible", false)
            tryVerify(() => App.networkManager.connectionErrorNeedsAttention, 30000, "the port is quarantined")
            compare(App.networkManager.lastConnectionErrorCode, 203)
            const banner = item("cardErrorBanner")
            compare(findChild(banner, "connectionErrorText").text,
                    "RV-203 \u2014 " + App.networkManager.lastConnectionErrorSummary)
            compare(findChild(banner, "connectionErrorText").textFormat, Text.PlainText)
            verify(!machinePanel.card.visible)
            verify(findChild(machinePanel, "loneErrorBanner").visible, "the banner stands alone while the card is hidden")
            mouseClick(findChild(banner, "connectionErrorCopy"))
            compare(rig.clipboardText(), App.networkManager.connectionDiagnosticsText())
            rig.setAnswering(true)
            const before = rig.usbLines().length
            mouseClick(findChild(banner, "connectionErrorRetry"))
            tryVerify(() => rig.usbLines().length > before, 10000, "the re-probe asks the port again")
            tryCompare(App.networkManager, "serialOpen", true, 30000)
        }
    }
}
