pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The job queue: its banner, the active job, the waiting jobs and the failed
// ones, with the actions that work on all of them. Counts and lists are read
// again from the queue on each of its notifications.
ScrollView {
    id: panel

    property RvVantorJobQueue queue: App.vantorJobQueue

    readonly property var activeJob: queue ? queue.activeJob : null
    // A failed active job is listed with the failed ones only.
    readonly property bool activeRowShown: activeJob !== null && activeJob.stateInt !== RvVantorJobQueue.JobState.Failed
    readonly property bool bannerShown: queue !== null && queue.bannerActive
    readonly property string dismissMark: "[Dismiss]"
    readonly property bool bannerDismissible: bannerShown && queue.bannerReason.endsWith(dismissMark)

    objectName: "queuePanel"
    clip: true
    contentWidth: availableWidth

    ColumnLayout {
        width: panel.availableWidth
        spacing: 10

        Item {
            Layout.preferredHeight: 4
        }

        Rectangle {
            objectName: "queueBanner"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: panel.bannerShown
            implicitHeight: bannerRow.implicitHeight + 16
            radius: 6
            color: Qt.lighter(Theme.toneTangerine, 1.75)
            border.color: Theme.toneTangerine

            RowLayout {
                id: bannerRow

                anchors.fill: parent
                anchors.margins: 8
                spacing: 8

                JText {
                    objectName: "queueBannerText"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideNone
                    text: !panel.bannerShown ? ""
                          : panel.bannerDismissible
                            ? panel.queue.bannerReason.slice(0, -panel.dismissMark.length).trim()
                            : panel.queue.bannerReason
                }
                Button {
                    objectName: "queueBannerDismiss"
                    visible: panel.bannerDismissible
                    flat: true
                    text: panel.dismissMark
                    onClicked: panel.queue.dismissRestoreFailures()
                }
            }
        }

        JText {
            objectName: "queueEmptyText"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: panel.queue !== null && panel.queue.count === 0
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            color: Theme.toneD3
            text: qsTr("The queue is empty. Jobs waiting to be sent to the plotter are listed here.")
        }

        JText {
            Layout.leftMargin: 16
            visible: panel.activeRowShown
            font: Theme.sectionTitle
            text: qsTr("Now")
        }
        JQueueJobRow {
            objectName: "queueActiveRow"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: panel.activeRowShown
            job: panel.activeRowShown ? panel.activeJob : null
            queue: panel.queue
            active: true
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: panel.queue !== null && (panel.queue.pendingCount > 0 || panel.queue.readyToUploadCount > 0)
            spacing: 8

            JText {
                Layout.fillWidth: true
                font: Theme.sectionTitle
                text: qsTr("Waiting")
            }
            Button {
                objectName: "uploadAllUsbButton"
                visible: panel.queue !== null && panel.queue.readyToUploadCount > 0
                text: "Upload All Ready via USB"
                onClicked: panel.queue.uploadAllReady(0)
            }
            Button {
                objectName: "uploadAllWifiButton"
                visible: panel.queue !== null && panel.queue.readyToUploadCount > 0
                text: "Upload All Ready via WiFi"
                onClicked: panel.queue.uploadAllReady(1)
            }
        }
        // A positioner, not the layout, holds the repeated rows: Qt 6.4's
        // layouts lay out a row the repeater already deleted when their size
        // changes before the next frame (this page shown by its tab) and crash.
        Column {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            // Hidden when empty, so the layout adds no spacing for it.
            visible: waitingRows.count > 0
            spacing: 10

            Repeater {
                id: waitingRows
                objectName: "waitingRows"
                model: panel.queue ? panel.queue.pendingJobs : []

                JQueueJobRow {
                    required property var modelData
                    objectName: "queueWaitingRow"
                    width: parent ? parent.width : 0
                    job: modelData
                    queue: panel.queue
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: panel.queue !== null && panel.queue.failedCount > 0
            spacing: 8

            JText {
                objectName: "queueFailedHeading"
                Layout.fillWidth: true
                font: Theme.sectionTitle
                text: qsTr("Failed (%1)").arg(panel.queue ? panel.queue.failedCount : 0)
            }
            Button {
                objectName: "clearAllFailedButton"
                text: "Clear All Failed"
                onClicked: panel.queue.clearAllFailed()
            }
        }
        // A positioner, not the layout, holds the repeated rows: Qt 6.4's
        // layouts lay out a row the repeater already deleted when their size
        // changes before the next frame (this page shown by its tab) and crash.
        Column {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            // Hidden when empty, so the layout adds no spacing for it.
            visible: failedRows.count > 0
            spacing: 10

            Repeater {
                id: failedRows
                objectName: "failedRows"
                model: panel.queue ? panel.queue.failedJobs : []

                JQueueJobRow {
                    required property var modelData
                    objectName: "queueFailedRow"
                    width: parent ? parent.width : 0
                    job: modelData
                    queue: panel.queue
                }
            }
        }

        Item {
            Layout.preferredHeight: 12
        }
    }
}
