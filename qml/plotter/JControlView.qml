pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import RivvelVantor
import RivvelVantorUi

// The Control view: the machine and the job queue, one page each under a
// small tab row. The queue's tab carries the number of its jobs.
Item {
    id: view

    property RvVantorJobQueue queue: App.vantorJobQueue
    property int currentPage: 0
    readonly property int jobCount: queue ? queue.count : 0

    objectName: "controlView"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            objectName: "controlTabs"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.topMargin: 8

            Repeater {
                model: [qsTr("MACHINE"), view.jobCount > 0 ? qsTr("QUEUE (%1)").arg(view.jobCount) : qsTr("QUEUE")]

                JUnderlineTab {
                    required property string modelData
                    required property int index

                    current: view.currentPage === index
                    objectName: index === 0 ? "machineTab" : "queueTab"
                    width: Math.max(96, implicitContentWidth + 24)
                    height: 34
                    text: modelData
                    onClicked: view.currentPage = index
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
            currentIndex: view.currentPage

            Item {
                JMachinePanel {
                    objectName: "machinePage"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 16
                }
            }

            JQueuePanel {
                objectName: "queuePage"
                queue: view.queue
            }
        }
    }
}
