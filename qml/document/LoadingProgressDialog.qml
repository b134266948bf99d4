import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import RivvelVantor

// The modal dialog that follows the load-progress object while documents
// load, pages render and batches are generated. The user can't dismiss it.
Dialog {
    id: dialog

    // The LoadProgressHelper to follow.
    property LoadProgressHelper progress: null
    // Polled while visible: the object announces the stage clock only when a stage begins.
    property real elapsedSecs: 0
    readonly property bool stageRunning: progress !== null && progress.currentStage >= 0
    // The stage part of the overall formula only; the batch shows in the heading.
    readonly property real stageFraction: {
        if (!progress)
            return 0
        const stages = progress.stages
        const current = progress.currentStage
        let total = 0
        for (let i = 0; i < stages.length; ++i)
            total += stages[i].weight
        if (total <= 0 || current < 0)
            return 0
        if (current >= stages.length)
            return 1
        let done = 0
        for (let i = 0; i < current; ++i)
            done += stages[i].weight
        const sub = progress.subProgress
        return (done + (sub > 0 ? sub * stages[current].weight : 0)) / total
    }

    title: "Loading Progress"
    modal: true
    closePolicy: Popup.NoAutoClose
    standardButtons: Dialog.NoButton
    anchors.centerIn: Overlay.overlay
    width: Overlay.overlay ? Overlay.overlay.width / 2 : 400
    height: Overlay.overlay ? Overlay.overlay.height / 4 : 200

    function followActive() {
        if (progress && progress.active)
            open()
        else
            close()
    }

    Component.onCompleted: followActive()

    Connections {
        target: dialog.progress
        function onActiveChanged() { dialog.followActive() }
        function onElapsedStageSecsChanged() { dialog.elapsedSecs = dialog.progress.elapsedStageSecs }
    }

    Timer {
        interval: 100
        repeat: true
        running: dialog.visible && dialog.progress !== null
        onTriggered: dialog.elapsedSecs = dialog.progress.elapsedStageSecs
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Label {
            objectName: "loadingHeading"
            Layout.fillWidth: true
            text: dialog.progress ? dialog.progress.heading : ""
            visible: text.length > 0
            font.bold: true
            elide: Text.ElideMiddle
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 24

            Rectangle {
                id: track
                anchors.fill: parent
                radius: 4
                color: dialog.palette.mid
                clip: true

                Rectangle {
                    id: fill
                    width: track.width * dialog.stageFraction
                    height: track.height
                    radius: track.radius
                    color: dialog.palette.highlight
                    clip: true

                    Behavior on width {
                        NumberAnimation { duration: 200 }
                    }

                    // Shows that work goes on while the stage can't say how far it is.
                    Rectangle {
                        id: sweep
                        objectName: "loadingSweep"
                        width: Math.max(track.width / 5, 1)
                        height: parent.height
                        x: -width
                        visible: sweepAnimation.running
                        opacity: 0.5
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0.0; color: "transparent" }
                            GradientStop { position: 0.5; color: "white" }
                            GradientStop { position: 1.0; color: "transparent" }
                        }
                    }

                    SequentialAnimation {
                        id: sweepAnimation
                        running: dialog.visible && dialog.stageRunning && dialog.progress.subProgress < 0
                        loops: Animation.Infinite
                        NumberAnimation {
                            target: sweep
                            property: "x"
                            from: -sweep.width
                            to: fill.width
                            duration: 1500
                        }
                        PauseAnimation { duration: 300 }
                    }
                }
            }

            Label {
                objectName: "loadingPercent"
                anchors.centerIn: parent
                text: Math.round(dialog.stageFraction * 100) + "%"
            }
        }

        Label {
            objectName: "loadingStageText"
            Layout.fillWidth: true
            elide: Text.ElideRight
            text: {
                const stage = dialog.progress ? dialog.progress.stageText : ""
                if (dialog.elapsedSecs < 0.5)
                    return stage
                return stage + " (" + dialog.elapsedSecs.toFixed(1) + "s)"
            }
        }

        Item { Layout.fillHeight: true }
    }
}
