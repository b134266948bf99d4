pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import "JSetupSheetText.js" as SheetText
import RivvelVantorUi

// The review screen after a manual G-code generation: what the setup-sheet
// PDFs hold, with saving them, revealing the G-code and uploading it.
Dialog {
    id: sheet
    objectName: "setupSheet"

    // Collaborators, the application's (App) unless a host sets them.
    property SvgConverter converter: App.svgConverter
    property JSettings appSettings: App.settings
    property UnitFormatter formatter: App.unitFormatter
    property PlotterConfigManager machine: App.plotterConfig
    property VersionManager versions: App.versionManager
    property RvToolLibrary tools: App.toolLibrary
    property RvUploadTransportManager transports: App.uploadTransportManager
    property RvVantorJobQueue queue: App.vantorJobQueue
    property JNetworkManager link: App.networkManager
    property RvClipboardOpener clipboard: App.clipboardOpener
    property RvModalRegistry registry: App.modalRegistry
    property string versionText: App.versionText

    // The host's toast and "No File Loaded" message.
    signal toastRequested(string text)
    signal noFileLoaded()

    property int primaryAction: 0
    property var batchSummaries: []
    property var batchToolRows: []
    property var warnings: []
    property var toolRows: []
    property var operationRows: []

    readonly property bool batch: converter !== null && converter.fileCount > 1
    readonly property bool useInches: appSettings !== null && !appSettings.unitsInMM
    readonly property bool showControl: appSettings !== null && appSettings.showControl
    readonly property bool wifiAvailable: transports !== null && transports.wifiAvailable
    readonly property string toolTerm: machine ? machine.toolTerm : "Tool"
    readonly property var menuActions: SheetText.menuActions(primaryAction, batch, showControl)

    x: 25
    y: 15
    // Wider where the window has room, so that names and colours show whole;
    // in a narrow window they elide.
    width: Math.max(700, Math.min(980, (parent ? parent.width : 0) - 2 * x))
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 16

    function actionEnabled(index) {
        return index !== 5 || wifiAvailable
    }
    function actionTooltip(index) {
        return SheetText.actionTooltip(index, batch, wifiAvailable,
                                       transports ? transports.wifiUnavailableReason : "")
    }

    function refreshWarnings() {
        // A batch names the row or file of each warning.
        warnings = !converter ? [] : batch ? converter.getBatchWarnings() : converter.getGenerationErrors()
        console.info("Setup Sheet: Refreshing warnings list, found " + warnings.length + " warning(s)")
        for (let i = 0; i < warnings.length; ++i)
            console.info(warnings[i])
    }
    function refreshTools() {
        toolRows = converter ? converter.getDetailedToolList() : []
        operationRows = converter ? converter.getSortedToolOperations() : []
    }
    function refresh() {
        if (batch) {
            batchSummaries = converter.getBatchSummaryData()
            batchToolRows = converter.getBatchToolSummary()
        }
        refreshTools()
        refreshWarnings()
    }

    function chooseAction(index) {
        primaryAction = SheetText.primaryAfterChoice(primaryAction, index)
        runAction(index)
    }

    function runAction(index) {
        if (!actionEnabled(index)) {
            toastRequested(actionTooltip(index))
            return
        }
        switch (index) {
        case 0:
            accept()
            break
        case 1:
            if (batch) {
                pdfDialog.batchSheet = true
                pdfDialog.title = qsTr("Save Batch Summary as PDF...")
                pdfDialog.selectedFile = SheetText.batchPdfUrl(converter.outputFile)
            } else {
                pdfDialog.batchSheet = false
                pdfDialog.title = qsTr("Save Setup Sheet as PDF...")
                pdfDialog.selectedFile = SheetText.proposedPdfUrl(converter.outputFile)
            }
            pdfDialog.open()
            break
        case 2:
            if (appSettings && appSettings.exportFilesDialogPath.toString() !== "")
                folderDialog.currentFolder = appSettings.exportFilesDialogPath
            folderDialog.open()
            break
        case 3:
            converter.revealFile(converter.outputFile)
            break
        case 4:
        case 5:
            upload(index === 4 ? 0 : 1)
            break
        }
    }

    // Only a plotter port that is there is opened: without one the queued
    // file waits, and no upload starts on a line with nothing behind it.
    function openUsbLink() {
        if (link && !link.serialOpen && link.usbAvailable)
            link.initSerialConnection()
    }

    function upload(transport) {
        if (!queue)
            return
        const usb = transport === 0
        if (batch) {
            const files = converter.getBatchOutputFilesForUpload()
            if (files.length === 0) {
                toastRequested(qsTr("No batch files available to upload."))
                return
            }
            // The queue's toast named the files it refused and why; one that
            // says what was queued would hide it, so it names them too.
            const queued = queue.enqueueBatchUploadList(files, transport)
            if (queued <= 0)
                return
            const refusals = queue.batchRefusals()
            const notQueued = refusals === "" ? "" : " " + refusals
            if (usb) {
                openUsbLink()
                if (transports && !transports.usbAvailable)
                    toastRequested((queued === 1
                                    ? qsTr("No plotter connected via USB. Your file is queued and will upload when a plotter connects.")
                                    : qsTr("No plotter connected via USB. Your files are queued and will upload when a plotter connects."))
                                   + notQueued)
            } else {
                toastRequested((queued === 1 ? qsTr("Queued 1 file for upload via Wi-Fi.")
                                             : qsTr("Queued %1 files for upload via Wi-Fi.").arg(queued))
                               + notQueued)
            }
            accept()
            return
        }
        if (converter.outputFile === "Unassigned") {
            noFileLoaded()
            return
        }
        if (!queue.beginUserUpload(1, transport)) {
            toastRequested(queue.uploadBlockReason() === 1
                           ? qsTr("A job is paused — resume or cancel it before uploading.")
                           : qsTr("An upload is already in progress."))
            return
        }
        // A file the queue refused is not said to wait: the refusal's toast stays.
        if (queue.completeUserUpload(converter.outputFile, false)) {
            if (usb) {
                openUsbLink()
                if (transports && !transports.usbAvailable)
                    toastRequested(qsTr("No plotter connected via USB. Your file is queued and will upload when a plotter connects."))
            } else if (!wifiAvailable) {
                toastRequested(qsTr("No plotter connected via WiFi. Your file is queued — upload it from the Vantor Queue when WiFi is available."))
            }
        }
        accept()
    }

    function formatDistance(mm) {
        return formatter ? formatter.formatDistance(mm, useInches) : ""
    }
    function mediaText() {
        const width = appSettings ? appSettings.paperXuser : 0
        const height = appSettings ? appSettings.paperYuser : 0
        const model = versions ? versions.materialExtentModel : null
        const name = model ? model.findStandardSizeName(width, height, 0.1) : ""
        return SheetText.mediaText(name, width, height, machine !== null && machine.mediaSizeInDegrees, useInches)
    }
    function flagText(on) {
        return on ? "true" : "false"
    }

    // Registered while shown, as the window's other review dialogs: the
    // registry's "a user review is open" then means one is on screen.
    onVisibleChanged: {
        if (registry) {
            if (visible)
                registry.registerModal(sheet, 0)  // UserReview
            else
                registry.unregister(sheet)
        }
        if (visible) {
            refresh()
        } else {
            // The menu is a popup of its own: it would stay on screen.
            if (content.item)
                content.item.actionMenu.close()
            if (converter)
                converter.clearPreviewImage()
            console.info("Setup sheet closed, clearing preview image from memory")
        }
    }

    Component.onDestruction: {
        if (registry)
            registry.unregister(sheet)
    }

    Connections {
        target: sheet.registry
        ignoreUnknownSignals: true
        function onDismissUserReviewModalsRequested() {
            if (sheet.visible)
                sheet.close()
        }
    }
    Connections {
        target: sheet.appSettings
        ignoreUnknownSignals: true
        function onUnitsInMMChanged() {
            sheet.refreshTools()
            if (sheet.batch)
                sheet.batchToolRows = sheet.converter.getBatchToolSummary()
        }
    }
    Connections {
        target: sheet.tools
        ignoreUnknownSignals: true
        function onMachineContextApplied() {
            if (sheet.visible)
                sheet.toolRows = sheet.converter.getDetailedToolList()
        }
    }

    JSaveFileDialog {
        id: pdfDialog
        objectName: "setupSheetPdfDialog"
        property bool batchSheet: false
        acceptLabel: qsTr("Save")
        defaultSuffix: "pdf"
        nameFilters: [qsTr("PDF files (*.pdf)")]
        onChosen: path => {
            const saved = batchSheet ? sheet.converter.saveBatchSummaryPDF(path) : sheet.converter.saveSetupPDF(path)
            if (!saved)
                sheet.toastRequested(qsTr("Could not save the setup sheet."))
        }
    }

    JFolderDialog {
        id: folderDialog
        objectName: "setupSheetFolderDialog"
        title: qsTr("Choose folder for per-file setup sheets...")
        onAccepted: {
            if (sheet.converter.savePerFilePDFs(selectedFolder.toString()))
                return
            // Some sheets may be written before one fails: the user is told which.
            const written = sheet.converter.perFileSheetsWritten()
            sheet.toastRequested(written.length === 0
                ? qsTr("Could not save the setup sheet.")
                : qsTr("Could not save every setup sheet. Saved to %1: %2. The others were not saved.")
                      .arg(LocalPath.fromUrl(selectedFolder.toString())).arg(written.join(", ")))
        }
    }

    // Many runs never show the sheet, and it is one of the window's largest parts.
    contentItem: JMadeOnFirstShow {
        id: content

        popup: sheet
        sourceComponent: ColumnLayout {
            readonly property alias actionMenu: actionMenu

            spacing: 6

            // ---- Single-file view ----
            ColumnLayout {
                visible: !sheet.batch
                Layout.fillWidth: true
                spacing: 4
                // A deep path keeps its folder's start and the file's name; the
                // whole path shows on hover.
                Label {
                    id: filePathLine
                    objectName: "filePathLine"
                    readonly property string path: sheet.converter ? sheet.converter.outputFile : ""
                    Layout.fillWidth: true
                    elide: Text.ElideMiddle
                    text: "File path: " + path
                    ToolTip.visible: truncated && filePathHover.hovered
                    ToolTip.text: path
                    HoverHandler { id: filePathHover }
                }
                SheetLine { text: "Date: " + (sheet.converter ? sheet.converter.lastStartTime : "") }
                SheetLine { text: "Number of Tools used:   " + (sheet.converter ? sheet.converter.lastNumPens : 0) }
                SheetLine {
                    readonly property int installations: sheet.visible && sheet.converter ? sheet.converter.toolInstallationCount() : 0
                    visible: sheet.converter !== null && installations > sheet.converter.lastNumPens
                    text: "Number of tool installations:   " + installations
                }
                SheetLine {
                    objectName: "penDownLine"
                    text: "Total pen-down distance:   "
                          + sheet.formatDistance(sheet.converter ? sheet.converter.lastGCodeWriteDistanceMM : 0)
                }
                SheetLine {
                    readonly property real seconds: SheetText.sumSeconds(sheet.operationRows, true)
                    visible: seconds > 0
                    text: "Total estimated time:   " + SheetText.durationText(seconds)
                }
                SheetLine { text: "Media Size: " + sheet.mediaText() }
            }

            // ---- Batch view ----
            ColumnLayout {
                visible: sheet.batch
                Layout.fillWidth: true
                spacing: 4
                SheetLine { text: "Total files: " + sheet.batchSummaries.length }
                SheetLine { text: "Date: " + (sheet.converter ? sheet.converter.lastStartTime : "") }
                SheetLine {
                    readonly property real seconds: SheetText.sumSeconds(sheet.batchSummaries, false)
                    readonly property real distance: {
                        let total = 0
                        for (let i = 0; i < sheet.batchSummaries.length; ++i)
                            total += Number(sheet.batchSummaries[i].drawDistanceMM || 0)
                        return total
                    }
                    text: "Total pen-down distance: " + sheet.formatDistance(distance)
                          + (seconds > 0 ? "    Total estimated time: " + SheetText.durationText(seconds) : "")
                }
            }

            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: 350
                clip: true

                ColumnLayout {
                    width: sheet.availableWidth - 20
                    spacing: 4

                    // Warnings
                    RowLayout {
                        visible: sheet.warnings.length > 0
                        Label { text: "WARNINGS:"; font.bold: true; color: Theme.toneTangerine }
                        Button {
                            objectName: "copyWarningsButton"
                            text: qsTr("Copy")
                            onClicked: if (sheet.clipboard) sheet.clipboard.copyText(sheet.warnings.join("\n"))
                        }
                    }
                    Repeater {
                        model: sheet.warnings
                        Label { required property var modelData; text: "• " + modelData; color: Theme.toneTangerine; wrapMode: Text.Wrap; Layout.fillWidth: true }
                    }

                    // Tool list
                    SheetLine {
                        visible: !sheet.batch
                        objectName: "toolListHeading"
                        font.bold: true
                        text: SheetText.toolListHeading(sheet.toolTerm, sheet.toolRows.length)
                    }
                    Repeater {
                        model: sheet.batch ? [] : sheet.toolRows
                        ColumnLayout {
                            id: toolCard
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            SheetLine { text: toolCard.modelData.name; font.bold: true; font.pixelSize: Theme.descriptionText.pixelSize + 1 }
                            RowLayout {
                                Layout.fillWidth: true
                                ColumnLayout {
                                    // Long values wrap inside the column instead of running under the next one.
                                    Layout.preferredWidth: 320
                                    Layout.maximumWidth: 320
                                    Layout.alignment: Qt.AlignTop
                                    Label { text: "Color name: " + toolCard.modelData.colorName; Layout.fillWidth: true; wrapMode: Text.Wrap }
                                    RowLayout {
                                        Label { text: "Color: " }
                                        Rectangle {
                                            width: 14; height: 14; border.color: "black"
                                            color: Qt.rgba(toolCard.modelData.colorR / 255, toolCard.modelData.colorG / 255, toolCard.modelData.colorB / 255, 1)
                                        }
                                        Label { text: "(" + toolCard.modelData.colorHex + ")" }
                                    }
                                    Label { text: "Distance: " + toolCard.modelData.distance; Layout.fillWidth: true; wrapMode: Text.Wrap }
                                    Label { objectName: "toolEstimatedTime"; visible: !!toolCard.modelData.estimatedTime; text: "Estimated time: " + toolCard.modelData.estimatedTime; Layout.fillWidth: true; wrapMode: Text.Wrap }
                                    Label { visible: !!toolCard.modelData.refillDistance; text: "Refill: " + toolCard.modelData.refillDistance; Layout.fillWidth: true; wrapMode: Text.Wrap }
                                    Label { text: toolCard.modelData.xyFeedrateLabel + ": " + toolCard.modelData.xyFeedrate; Layout.fillWidth: true; wrapMode: Text.Wrap }
                                    Label { text: toolCard.modelData.accelerationLabel + ": " + toolCard.modelData.acceleration; Layout.fillWidth: true; wrapMode: Text.Wrap }
                                }
                                ColumnLayout {
                                    Layout.alignment: Qt.AlignTop
                                    Layout.fillWidth: true
                                    Repeater {
                                        model: ["penUp", "water", "paint", "setupBlock", "drawDepth", "zOffset"]
                                        SheetLine {
                                            required property string modelData
                                            readonly property var row: toolCard.modelData
                                            visible: !!row[modelData + "Visible"]
                                            text: row[modelData + "Label"] + ": " + row[modelData + "Value"]
                                        }
                                    }
                                    SheetLine { objectName: "toolZFeedrate"; text: "Z Feedrate: " + toolCard.modelData.zFeedrate }
                                    SheetLine { visible: !!toolCard.modelData.showZAccel; text: "Z Acceleration: " + toolCard.modelData.zAcceleration }
                                }
                            }
                            Label {
                                readonly property var lines: SheetText.behaviorLines(toolCard.modelData.behaviorNarrative)
                                visible: lines.length > 0
                                text: "Behavior:\n" + lines.join("\n")
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            Rectangle {
                                visible: toolCard.index + 1 < sheet.toolRows.length
                                color: "black"; height: 1
                                Layout.preferredWidth: sheet.availableWidth / 2
                                Layout.alignment: Qt.AlignHCenter
                            }
                        }
                    }

                    // Operations
                    SheetLine {
                        visible: !sheet.batch
                        font.bold: true
                        text: SheetText.operationsHeading(sheet.operationRows.filter(row => !row.isToolHeader).length)
                    }
                    SheetLine {
                        visible: !sheet.batch
                        text: "This is the sequence of tool installations and drawing operations."
                    }
                    Repeater {
                        model: sheet.batch ? [] : sheet.operationRows.filter(row => row.isToolHeader)
                        ColumnLayout {
                            id: installation
                            required property var modelData
                            Layout.fillWidth: true
                            SheetLine {
                                font.bold: true
                                text: "Installation " + installation.modelData.installationIndex + " of " + installation.modelData.totalInstallations
                                      + " (Tool: " + installation.modelData.name + ")"
                            }
                            SheetLine { visible: !!installation.modelData.colorName; text: "Color name: " + installation.modelData.colorName }
                            RowLayout {
                                visible: !!installation.modelData.colorName
                                Label { text: "Color: " }
                                Rectangle {
                                    width: 14; height: 14; border.color: "black"
                                    color: Qt.rgba(installation.modelData.colorR / 255, installation.modelData.colorG / 255, installation.modelData.colorB / 255, 1)
                                }
                                Label { text: "(" + installation.modelData.colorHex + ")" }
                            }
                        }
                    }

                    // Batch tools and files
                    SheetLine {
                        visible: sheet.batch && sheet.batchToolRows.length > 0
                        font.bold: true
                        text: "Tools used across this batch (%1 tools):".arg(sheet.batchToolRows.length)
                    }
                    Repeater {
                        model: sheet.batch ? sheet.batchToolRows : []
                        RowLayout {
                            id: batchTool
                            required property var modelData
                            Layout.fillWidth: true
                            Rectangle {
                                width: 14; height: 14; border.color: "black"
                                color: Qt.rgba(batchTool.modelData.colorR / 255, batchTool.modelData.colorG / 255, batchTool.modelData.colorB / 255, 1)
                            }
                            Label { text: batchTool.modelData.toolNumber + "." }
                            Label { text: batchTool.modelData.name; elide: Text.ElideRight; Layout.preferredWidth: 150 }
                            Label { text: batchTool.modelData.colorName + " (" + batchTool.modelData.colorHex + ")"; elide: Text.ElideRight; Layout.fillWidth: true }
                            Label { text: batchTool.modelData.distance; horizontalAlignment: Text.AlignRight; Layout.preferredWidth: 130 }
                            Label { text: batchTool.modelData.estimatedTimeCompact; horizontalAlignment: Text.AlignRight; Layout.preferredWidth: 130 }
                        }
                    }
                    // The file table's columns, each at least as wide as its heading.
                    QtObject {
                        id: fileColumns
                        readonly property real number: 30
                        readonly property real tools: Math.max(50, toolsHeading.implicitWidth)
                        readonly property real distance: Math.max(130, distanceHeading.implicitWidth)
                        readonly property real time: Math.max(130, timeHeading.implicitWidth)
                        readonly property real warnings: Math.max(80, warningsHeading.implicitWidth)
                    }
                    RowLayout {
                        objectName: "batchFileHeader"
                        visible: sheet.batch
                        Layout.fillWidth: true
                        Label { text: "#"; font.bold: true; Layout.preferredWidth: fileColumns.number }
                        Label { text: "Output File"; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
                        Label { id: toolsHeading; text: "Tools"; font.bold: true; Layout.minimumWidth: fileColumns.tools; horizontalAlignment: Text.AlignHCenter; Layout.preferredWidth: fileColumns.tools }
                        Label { id: distanceHeading; text: "Draw Distance"; font.bold: true; Layout.minimumWidth: fileColumns.distance; horizontalAlignment: Text.AlignRight; Layout.preferredWidth: fileColumns.distance }
                        Label { id: timeHeading; text: "Est. Time"; font.bold: true; Layout.minimumWidth: fileColumns.time; horizontalAlignment: Text.AlignRight; Layout.preferredWidth: fileColumns.time }
                        Label { id: warningsHeading; text: "Warnings"; font.bold: true; Layout.minimumWidth: fileColumns.warnings; horizontalAlignment: Text.AlignHCenter; Layout.preferredWidth: fileColumns.warnings }
                    }
                    Rectangle { visible: sheet.batch; height: 2; color: "black"; Layout.fillWidth: true }
                    Repeater {
                        model: sheet.batch ? sheet.batchSummaries : []
                        RowLayout {
                            id: fileRow
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            Label { text: fileRow.index + 1; Layout.preferredWidth: fileColumns.number }
                            Label { text: fileRow.modelData.fileName; elide: Text.ElideMiddle; Layout.fillWidth: true }
                            // As wide as their headings at least: a long name squeezes only itself.
                            Label { text: fileRow.modelData.toolCount; horizontalAlignment: Text.AlignHCenter; Layout.minimumWidth: fileColumns.tools; Layout.preferredWidth: fileColumns.tools }
                            Label {
                                text: sheet.formatDistance(fileRow.modelData.drawDistanceMM)
                                horizontalAlignment: Text.AlignRight; Layout.minimumWidth: fileColumns.distance; Layout.preferredWidth: fileColumns.distance
                            }
                            Label {
                                text: fileRow.modelData.estimatedTime ? fileRow.modelData.estimatedTime : "—"
                                horizontalAlignment: Text.AlignRight; Layout.minimumWidth: fileColumns.time; Layout.preferredWidth: fileColumns.time
                            }
                            Label {
                                text: fileRow.modelData.warningCount > 0 ? fileRow.modelData.warningCount : "—"
                                color: fileRow.modelData.warningCount > 0 ? Theme.toneTangerine : palette.text
                                horizontalAlignment: Text.AlignHCenter; Layout.minimumWidth: fileColumns.warnings; Layout.preferredWidth: fileColumns.warnings
                            }
                        }
                    }

                    // Settings
                    SheetLine { text: "Rivvel Vantor Settings:"; font.bold: true }
                    SheetLine { text: "Machine type: " + (sheet.machine ? sheet.machine.machineName : "") }
                    SheetLine { text: "<b>Document Setup:</b>"; textFormat: Text.StyledText }
                    SheetLine {
                        readonly property JSettings s: sheet.appSettings
                        readonly property string unit: sheet.useInches ? " in" : " mm"
                        function offset(mm) { return (sheet.useInches ? mm / 25.4 : mm).toFixed(2) + unit }
                        function length(mm) { return sheet.formatter ? sheet.formatter.formatLength(mm, sheet.useInches) : "" }
                        text: !s ? "" : "  Artwork scale: " + (s.svgScale * 100).toFixed(2) + " %\n"
                              + "  Artwork offsets: X " + offset(s.svgXoffset) + ", Y " + offset(s.svgYoffset) + "\n"
                              + "  Artwork rotation: " + sheet.converter.rotationToString(s.svgRotation) + "\n"
                              + "  Margins: Left " + length(s.xMargin) + ", Right " + length(s.xMarginRight)
                              + ", Top " + length(s.yMargin) + ", Bottom " + length(s.yMarginBottom) + "\n"
                              + "  Toolset: " + (sheet.tools && sheet.tools.selectedGrouping && sheet.tools.selectedGrouping.name
                                                 ? sheet.tools.selectedGrouping.name : "Ungrouped Tools")
                    }
                    RowLayout {
                        readonly property JSettings s: sheet.appSettings
                        Layout.fillWidth: true
                        SheetLine {
                            Layout.alignment: Qt.AlignTop
                            Layout.preferredWidth: 1
                            text: !parent.s ? "" : "Path Processing Options:\n"
                                  + "  Hidden line removal: " + sheet.flagText(parent.s.hiddenLineRemoval) + "\n"
                                  + "  Connect nearby ends: " + sheet.flagText(parent.s.connectNearbyEnds) + "\n"
                                  + "  Randomize closed paths: " + sheet.flagText(parent.s.randomizeClosedStarts) + "\n"
                                  + "  Reordering: " + (["Off", "Speed & Quality", "Speed Only"][parent.s.pathReorderMode] ?? "Unknown") + "\n"
                                  + "  Path orientation: " + (parent.s.hiddenLineRemoval ? "N/A" : parent.s.keepOrientation ? "Preserve" : "Flexible")
                        }
                        SheetLine {
                            Layout.alignment: Qt.AlignTop
                            Layout.preferredWidth: 1
                            text: !parent.s ? "" : "G-Code Generation Options:\n"
                                  + "  Minimize toolchanges: " + sheet.flagText(parent.s.groupByColor) + "\n"
                                  + "  Use curves: " + sheet.flagText(parent.s.useCurves && sheet.machine && sheet.machine.supportsCurves) + "\n"
                                  + "  Split by toolset: " + sheet.flagText(parent.s.splitColorFiles) + "\n"
                                  + "  Split long moves: " + sheet.flagText(parent.s.splitCommands) + "\n"
                                  + "  Disable rapids (all): " + sheet.flagText(parent.s.noRapids) + "\n"
                                  + "  Disable rapids (Z): " + sheet.flagText(parent.s.noRapidsZ) + "\n"
                                  + "  Precision: " + (sheet.formatter ? sheet.formatter.formatPrecision(parent.s.precision, sheet.useInches) : "")
                        }
                    }
                    SheetLine { text: qsTr("Generated by %1").arg(sheet.versionText) }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 0

                Button {
                    id: primaryButton
                    objectName: "primaryActionButton"
                    Layout.preferredWidth: Math.max(240, implicitWidth)
                    text: SheetText.actionLabel(sheet.primaryAction, sheet.batch)
                    ToolTip.visible: hovered
                    ToolTip.text: sheet.actionTooltip(sheet.primaryAction)
                    onClicked: sheet.runAction(sheet.primaryAction)
                }
                Button {
                    objectName: "actionMenuButton"
                    Layout.preferredWidth: 40
                    text: "▾"
                    onClicked: actionMenu.open()

                    // As wide as its longest entry ("UPLOAD ALL VIA WIFI"), opening
                    // leftwards from the button at the sheet's right edge.
                    JMenu {
                        id: actionMenu
                        objectName: "actionMenu"
                        x: parent.width - width
                        y: parent.height
                        Repeater {
                            model: sheet.menuActions
                            MenuItem {
                                required property int modelData
                                objectName: "action" + modelData
                                text: SheetText.actionLabel(modelData, sheet.batch)
                                enabled: sheet.actionEnabled(modelData)
                                ToolTip.visible: hovered
                                ToolTip.text: sheet.actionTooltip(modelData)
                                onTriggered: sheet.chooseAction(modelData)
                            }
                        }
                    }
                }
            }
        }
    }

    // A line of the sheet: as wide as the sheet, wrapped rather than cut.
    component SheetLine: Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.visible
        onActivated: sheet.accept()
    }
}
