import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi
import "QueueText.js" as QueueText

// One job of the queue panel: its name, its state and the buttons its state
// offers. Job names come from outside (shop requests, card files): shown as
// plain text.
Rectangle {
    id: row

    required property RvVantorJob job
    property RvVantorJobQueue queue: null
    property bool active: false

    readonly property int jobState: job ? job.stateInt : -1
    readonly property string jobId: job ? job.idString : ""
    readonly property bool checkPending: job ? job.uploadCheckPending : false
    readonly property bool unverified: job ? job.requiresManualPlot : false
    readonly property bool cancellable: jobState !== RvVantorJobQueue.JobState.Failed
                                        && jobState !== RvVantorJobQueue.JobState.Done
                                        && jobState !== RvVantorJobQueue.JobState.Cancelled

    objectName: "queueRow"
    implicitHeight: content.implicitHeight + 16
    radius: 6
    color: active ? Theme.toneL1 : Theme.toneW
    border.color: active ? Theme.toneBlue : Theme.toneL3

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            JText {
                objectName: "queueRowName"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                font.weight: Font.DemiBold
                text: row.job ? row.job.metaLabel : ""
            }
            JText {
                objectName: "queueRowState"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                color: row.jobState === RvVantorJobQueue.JobState.Failed
                       || (row.jobState === RvVantorJobQueue.JobState.AwaitingPlot && row.unverified)
                       ? Theme.toneTangerine : Theme.toneD2
                font.pixelSize: 12
                text: QueueText.stateLabel(row.jobState, row.checkPending, row.unverified)
            }
            JText {
                objectName: "queueRowDetail"
                Layout.fillWidth: true
                visible: text !== ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideNone
                color: Theme.toneD3
                font.pixelSize: 12
                text: !row.job ? ""
                      : row.jobState === RvVantorJobQueue.JobState.Failed ? row.job.failureReason
                      : row.jobState === RvVantorJobQueue.JobState.WaitingForPlotter
                        ? QueueText.waitingForPlotterText(row.queue !== null && row.queue.transportAvailable)
                      : row.jobState === RvVantorJobQueue.JobState.AwaitingPlot
                        ? QueueText.verificationText(row.checkPending, row.unverified)
                      : row.job.holdReason
            }
        }

        Button {
            objectName: "queueRowUsb"
            visible: row.jobState === RvVantorJobQueue.JobState.ReadyToUpload
            text: "USB"
            onClicked: row.queue.uploadJob(row.jobId, 0)
        }
        Button {
            objectName: "queueRowWifi"
            visible: row.jobState === RvVantorJobQueue.JobState.ReadyToUpload
            text: "WiFi"
            onClicked: row.queue.uploadJob(row.jobId, 1)
        }
        Button {
            objectName: "queueRowPlotNow"
            visible: row.jobState === RvVantorJobQueue.JobState.Queued
            text: "Plot Now"
            onClicked: row.queue.plotNow(row.jobId)
        }
        Button {
            objectName: "queueRowPlot"
            // An upload whose check is still due is not offered.
            visible: row.jobState === RvVantorJobQueue.JobState.AwaitingPlot && !row.checkPending
            text: "Plot"
            onClicked: row.queue.plotAwaitingNow(row.jobId)
        }
        Button {
            objectName: "queueRowRetry"
            visible: row.jobState === RvVantorJobQueue.JobState.Failed
            text: "Retry"
            onClicked: row.queue.retry(row.jobId)
        }
        Button {
            objectName: "queueRowDismiss"
            visible: row.jobState === RvVantorJobQueue.JobState.Failed
            text: "Dismiss"
            onClicked: row.queue.dismissFailed(row.jobId)
        }
        Button {
            objectName: "queueRowCancel"
            visible: row.cancellable
            text: "Cancel"
            onClicked: row.queue.cancel(row.jobId)
        }
    }
}
